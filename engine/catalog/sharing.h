// Busy notification: while a call runs long (opening a catalog that must be
// restructured, building index files, packing, reindexing, importing), the
// session's notify window is told that the database is busy, gets the text
// as the work moves on and a tick per row, and is told when it is done.
//
// The session's own notify window answers by showing the library's one wait
// dialog; a program that names its own window (DB_SETNOTIFYWINDOW) receives
// the same four messages instead, and a notify window of 0 gets nothing.
#pragma once

#include <string>
#include <string_view>

#include "frame/frame.h"
#include "platform/api/types.h"

namespace quil::catalog {

using frame::Handle;

// The messages, sent (not posted) with a first parameter of 0.
inline constexpr UINT kBeginBusyMessage = 1526;  // LPARAM: the text, or 0 for the default.
inline constexpr UINT kBusyTickMessage = 1527;   // LPARAM: -1.
inline constexpr UINT kBusyTextMessage = 1528;   // LPARAM: the new text.
inline constexpr UINT kEndBusyMessage = 1529;    // LPARAM: -1.

// The operations other parts of the engine call. They take the user handle
// and look the session up again after each message, since a program's
// window may end the session while it answers. Nested long operations show
// one notification: a begin while one is showing is swallowed.
//
// Begin: when the session has a notify window and shows nothing yet, marks
// the notification shown and sends 1526 with `text` (null: the receiver
// shows "The database is busy.").
void BeginBusy(Handle user, const char* text);
// Tick: sends 1527 when the session has a notify window.
void TickBusy(Handle user);
// Change text: sends 1528 when `text` is not null and the session has a
// notify window.
void ChangeBusyText(Handle user, const char* text);
// End: sends 1529 when the session has a notify window, and marks the
// notification ended.
void EndBusy(Handle user);
// Whether the session has a notify window and a notification is showing.
bool BusyShown(Handle user);

// The wait dialog ("Please Wait"), one for the whole library: two sessions
// whose long operations overlap share it. It is a modeless dialog made from
// the engine's template "TIMER WAIT" (Helv 8, 164 x 83 dialog units at
// 10, 35, centred on the screen when it shows): the title, two black frames,
// the text (control 101), the picture (102) and the progress (103). Once a
// second its timer draws the next of the bitmaps "PC_1" to "PC_6" into the
// picture through the mask "PC_TIMER_MASK". Its state is what it shows, and
// tests read it here.
class WaitDialog {
 public:
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kFramePeriodMs = 1000;
  static constexpr int kFrameCount = 6;
  // Control ids of the template.
  static constexpr int kTextId = 101;
  static constexpr int kPictureId = 102;
  static constexpr int kProgressId = 103;

  bool shown() const { return window_ != nullptr; }
  HWND window() const { return window_; }
  // The current text (control 101).
  const std::string& text() const { return text_; }
  // The animation frame, 0 when shown, then 1 to 6 once a second.
  int frame() const { return frame_; }
  // The bitmap last drawn into the picture (control 102): "PC_1" to "PC_6".
  const std::string& picture() const { return picture_; }
  // The progress value, -1 for none, and the progress field (control 103).
  int progress() const { return progress_; }
  const std::string& progress_text() const { return progress_text_; }

  // Shows the dialog with `text`: the hourglass cursor (remembering the one
  // before it, the display count raised by one), no progress, frame 0, a
  // timer of one second. When it is already shown only the text changes.
  void Show(std::string_view text);
  // Stores the text and, when the dialog shows, puts it into control 101 and
  // repaints the dialog.
  void SetText(std::string_view text);
  // Stores the progress value, then handles at most one message waiting for
  // the dialog (so the animation moves on during long loops).
  void Tick(LPARAM progress);
  // Closes the dialog, releases its procedure instance and restores the
  // cursor and the display count.
  void Close();

  // The dialog's messages: initialisation, paint (the first frame's bitmap)
  // and timer (the next frame and the progress field).
  void OnInit(HWND dialog);
  void OnPaint();
  void OnTimer();

 private:
  void DrawFrame(const std::string& bitmap);

  HWND window_;
  LONG proc_instance_ = 0;
  HCURSOR previous_cursor_;
  std::string text_;
  int frame_ = 0;
  std::string picture_;
  int progress_ = -1;
  std::string progress_text_;
};
WaitDialog& TheWaitDialog();

// Makes the sessions' own notify windows answer the four messages by
// driving the wait dialog. Idempotent; the busy operations call it.
void InstallBusyHandler();

}  // namespace quil::catalog
