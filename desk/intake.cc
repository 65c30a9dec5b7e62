// The request intake of the main window: the poll for requests the client
// sends (timer 1), the Answer button over the "later" table, and the end of
// an answered request once Save has stored it.
//
// 1. The poll never runs inside itself, nor while the desk shows a modal
//    dialog, a message box or a print job (any of its windows is disabled
//    then): their loops dispatch the timer, and a poll there would offer the
//    same request twice or change the fields under a command that is
//    asking. That tick is skipped; the next one polls.
// 2. A request's files are removed only after the dialog has put it in the
//    fields or in the "later" table (or a person closed the dialog), and
//    only when they were there when the poll began (RequestPoll).
// 3. A "later" row leaves the table only when Save has stored the request
//    it was answered into; Clear or another Answer leaves it waiting.
// 4. Without the "later" table (it would not open) nothing calls the engine
//    on it: the Answer button stays disabled.
#include <cstdlib>
#include <string>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"
#include "requests/requests.h"

namespace desk {
namespace {

constexpr UINT kShortestPollMilliseconds = 100;

// Whether a window of the desk is disabled: a modal dialog, a message box
// or a print job of the desk is up over it.
bool ModalUp(HWND main) {
  const Desk& desk = TheDesk();
  if (!IsWindowEnabled(main)) return true;
  for (HWND window : {desk.history_window, desk.equipment_window, desk.contacts_window}) {
    if (IsWindow(window) && !IsWindowEnabled(window)) return true;
  }
  return false;
}

// While a poll runs.
class PollScope {
 public:
  PollScope() { TheDesk().polling = true; }
  ~PollScope() { TheDesk().polling = false; }
  PollScope(const PollScope&) = delete;
  PollScope& operator=(const PollScope&) = delete;
};

// Makes current the first "later" row in the table's order that is not
// `skipped` (a row reference; "" skips none). False when there is none.
bool FirstLaterRowBut(const std::string& skipped) {
  Desk& desk = TheDesk();
  DB_GETFIRSTROW_C(desk.user, desk.later, &desk.result_flag);
  while (desk.result_flag != 0) {
    if (skipped.empty() || CurrentRowReference(desk.later) != skipped) return true;
    DB_GETNEXTROW_C(desk.user, desk.later, &desk.result_flag);
  }
  return false;
}

// Makes the "later" row with `reference` current, walking the table, so
// that a row another desk has taken meanwhile is simply not found.
bool FindLaterRow(const std::string& reference) {
  Desk& desk = TheDesk();
  DB_GETFIRSTROW_C(desk.user, desk.later, &desk.result_flag);
  while (desk.result_flag != 0) {
    if (CurrentRowReference(desk.later) == reference) return true;
    DB_GETNEXTROW_C(desk.user, desk.later, &desk.result_flag);
  }
  return false;
}

// The status line once the dialog has ended: emptied after an answer,
// the request's fate when it could not be stored; nullptr leaves it.
const char* StatusAfter(HelpRequestEnd end) {
  switch (end) {
    case HelpRequestEnd::kAnsweredNow:
    case HelpRequestEnd::kSavedForLater: return msg::kIntakeDone;
    case HelpRequestEnd::kNotSaved: return msg::kRequestKept;
    case HelpRequestEnd::kDismissed:
    case HelpRequestEnd::kNotShown: return nullptr;
  }
  return nullptr;
}

void SetAnswerEnabled(HWND main, bool enabled) {
  EnableWindow(GetDlgItem(main, kAnswerButton), enabled ? TRUE : FALSE);
}

}  // namespace

UINT PollPeriod() {
  const char* text = std::getenv(kPollPeriodVariable);
  if (text == nullptr) return kPollMilliseconds;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < static_cast<long>(kShortestPollMilliseconds) ||
      value > static_cast<long>(kPollMilliseconds)) {
    return kPollMilliseconds;
  }
  return static_cast<UINT>(value);
}

void RefreshAnswerButton(HWND main) {
  const Desk& desk = TheDesk();
  SetAnswerEnabled(main, desk.later != 0 && FirstLaterRowBut(desk.answered_later));
}

void PollForRequests(HWND main) {
  if (TheDesk().polling || ModalUp(main)) return;
  const PollScope scope;
  const requests::RequestPoll poll;
  HelpRequestEnd end = HelpRequestEnd::kDismissed;
  if (poll.waiting()) end = RunHelpRequestDialog(main, poll);
  if (IsWindow(main) && TheDesk().user != 0) {
    RefreshAnswerButton(main);
    // After the dialog has given the focus back, whose hint would cover it.
    if (const char* status = StatusAfter(end)) {
      SetWindowText(GetDlgItem(main, kStatusLine), status);
    }
  }
  // A request that is in neither the fields nor the "later" table stays
  // for the next poll.
  if (end == HelpRequestEnd::kNotSaved || end == HelpRequestEnd::kNotShown) return;
  poll.Remove();
}

void AnswerWaitingRequest(HWND main) {
  Desk& desk = TheDesk();
  // The row the fields show already is not offered again: another waits.
  if (desk.later == 0 || !FirstLaterRowBut(desk.answered_later)) {
    SetAnswerEnabled(main, false);
    return;
  }
  const std::string reference = CurrentRowReference(desk.later);
  const std::string name = ColumnText(desk.later, "name");
  const std::string category = ColumnText(desk.later, "catagory");
  const std::string problem = ColumnText(desk.later, "problem");
  QuilToolPressButton(GetDlgItem(main, kClearButton), 0, 0);
  SetWindowText(GetDlgItem(main, kOriginatorEdit), name.c_str());
  SetWindowText(GetDlgItem(main, kCategoryEdit), category.c_str());
  SetWindowText(GetDlgItem(main, kDescriptionEdit), problem.c_str());
  desk.answered_later = reference;
  RefreshAnswerButton(main);
}

void FinishAnsweredRequest(HWND main) {
  Desk& desk = TheDesk();
  if (desk.answered_later.empty() || desk.later == 0) return;
  if (FindLaterRow(desk.answered_later)) {
    DB_DELETEROW_C(desk.user, desk.later, &desk.result_flag);
  }
  desk.answered_later.clear();
  RefreshAnswerButton(main);
}

}  // namespace desk
