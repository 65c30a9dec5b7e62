// The wait dialog ("Please Wait") the sessions' own notify windows show
// while the database is busy (busy.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/api/types.h"

namespace quil::frame {

// The wait dialog, one for the whole library: two sessions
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

// Registers the engine's module "QUILBASE" with the dialog's template and
// pictures, and the dialog's class. Frame start runs it; false when any of
// it cannot be made.
bool RegisterWaitDialog();

}  // namespace quil::frame
