#include "frame/session.h"

#include <string>

#include "frame/messages.h"
#include "platform/api/dialog.h"

namespace quil::frame {

void Session::AddCause(const Status& cause) {
  if (cause.code() != StatusCode::kReported || !cause.message().empty())
    AddWarning(cause.message());
}

void Session::Flush() {
  if (error_switch_) Deliver();
}

void Session::Deliver() {
  std::string text = warnings_.Take();
  if (text.empty()) text = msg::kNoErrors;
  const WarningProc proc = warning_proc_;
  // From here on `this` may die: the procedure or the box's nested loop can
  // end this very session.
  if (proc != nullptr) {
    proc(text.c_str());
  } else {
    const std::string caption(msg::kRdbmsCaption);
    MessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONSTOP);
  }
}

}  // namespace quil::frame
