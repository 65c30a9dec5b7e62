// The main window's commands whose intake comes later: the Answer button
// says so in a box instead of doing nothing, and the request poll does
// nothing yet. Each is replaced when the intake is built (beside the main
// window).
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

void AnswerWaitingRequest(HWND main) {
  NotYetAvailable(main, "Answering waiting requests");
}

// FIXME: the intake of requests sent by the client (the help-request
// dialog, the later table) lands with the request client.
void PollForRequests(HWND /*main*/) {}

}  // namespace desk
