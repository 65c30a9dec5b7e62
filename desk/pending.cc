// The main window's commands whose dialogs come later: the print-report,
// search and maintenance dialogs and the about box say so in a box instead
// of doing nothing. Each is replaced by its own <dialog>_dialog.cc when it
// is built.
#include <string>

#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

void NotYetAvailable(HWND main, const char* what) {
  const std::string text = Filled(msg::kNotYetAvailable, "what", what);
  MessageBox(main, text.c_str(), msg::kServica, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void RunPrintReportDialog(HWND main) {
  NotYetAvailable(main, "Printing reports");
}

void RunSearchDialog(HWND main) {
  NotYetAvailable(main, "Searching");
}

void RunMaintenanceDialog(HWND main) {
  NotYetAvailable(main, "Maintenance of the category lists");
}

void RunAboutBox(HWND main) {
  NotYetAvailable(main, "The about box");
}

}  // namespace desk
