// The main window's commands whose dialogs and intake come later: the
// print-report, search and maintenance dialogs, the about box and the
// Answer button say so in a box instead of doing nothing, and the request
// poll does nothing yet. Each is replaced by its own file when it is built
// (the dialogs as <dialog>_dialog.cc, the intake beside the main window).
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

void AnswerWaitingRequest(HWND main) {
  NotYetAvailable(main, "Answering waiting requests");
}

// FIXME: the intake of requests sent by the client (the help-request
// dialog, the later table) lands with the request client.
void PollForRequests(HWND /*main*/) {}

}  // namespace desk
