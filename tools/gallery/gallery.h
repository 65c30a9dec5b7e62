// The gallery: one window with every control kind, style and message the
// programs use, and one dialog from a template, built on the platform layer
// and the companion library exactly as the programs are. It writes what it
// hears (notifications, owner drawing, subclassed keys, dialog and box
// results) one line each, to standard output unless told otherwise, so that
// a person, a test or a script can follow it.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace gallery {

inline constexpr char kModuleName[] = "GALLERY";
inline constexpr char kMainClass[] = "GALLERYMainWindow Class";
inline constexpr char kTitle[] = "Quil Gallery";
inline constexpr char kDialogTemplate[] = "GALLERY DIALOG";
inline constexpr char kHelpFile[] = "gallery.hlp";

// The main window's controls.
enum ControlId : WORD {
  kNameEdit = 101,         // Single line, limited to 20 characters.
  kOemEdit = 102,          // ES_OEMCONVERT.
  kDescriptionEdit = 103,  // Multi-line, both scroll bars, limited to 249.
  kStatusLine = 104,       // Read-only, no border, not in the Tab order.
  kCategoryList = 201,     // Sorted, notifying.
  kKindCombo = 202,        // A drop-down list.
  kSoftwareRadio = 501,    // Plain radio buttons: the gallery checks them.
  kHardwareRadio = 502,
  kBoldCheck = 503,   // Automatic.
  kAsciiRadio = 504,  // Automatic, in the "Output" group.
  kDelimitedRadio = 505,
  kOutputGroup = 601,
  kCentredText = 602,
  kRightText = 603,
  kBlackFrame = 604,
  kGreyFrame = 605,
  kIcon = 606,
  kLeftText = 607,
  kValueScroll = 701,  // A scroll-bar control, 0 to 100.
  kValueText = 702,
  kSubmitButton = 301,
  kDialogButton = 303,
  kMessageButton = 304,
  kHelpButton = 305,
  kExitButton = 306,
  kPrintButton = 307,
  kCheckPicture = 401,  // Owner-drawn, 32 x 32.
  kCrossPicture = 402,  // Owner-drawn and disabled.
};

// The dialog's controls.
enum DialogId : WORD {
  kDialogName = 101,
  kDialogSoftware = 201,
  kDialogHardware = 202,
  kDialogRemember = 301,
};

// Where the lines go; an empty function puts them back on standard output.
void SetOutput(std::function<void(const std::string&)> sink);
void Say(const std::string& line);

// Called with the dialog each time the modal dialog's loop has nothing to
// do (the main window hears WM_ENTERIDLE); for tests that act inside it.
void SetDialogIdleHook(std::function<void(HWND dialog)> hook);

// Registers the gallery's classes and resources (once) and makes its main
// window (shown); nullptr when that fails.
HWND Start(HINSTANCE instance);

// The program: Start, the message loop, and the three-dimensional look's
// registration around them. Returns WM_QUIT's code.
int GalleryWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// Inside the gallery.
extern const DialogTemplate kOptionsTemplate;
void RegisterResources(HINSTANCE instance);
int RunOptionsDialog(HWND owner);
// Print...: the print dialog, then a test page on the printer chosen.
void OnPrint(HWND main);
// What the options dialog keeps between its runs.
struct Options {
  std::string name = "Gallery";
  WORD kind = kDialogSoftware;
  bool remember = false;
};
Options& CurrentOptions();

}  // namespace gallery
