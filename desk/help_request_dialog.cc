// The help-request dialog ("help_request"): a request sent by the client
// waits; Answer Now puts it into the main window's fields, Answer Later
// stores it in the "later" table, and after 21 seconds without an answer
// the dialog answers later by itself.
//
// The dialog answers once. Whichever comes first (a button, the timer,
// WM_CLOSE) kills the timer and marks the dialog answered before the answer
// runs, so the timer cannot fire inside Answer Later's own box and store the
// request a second time. An Answer Later that cannot store the request ends
// the dialog as kNotSaved: the poll then keeps the request's files, so the
// next poll offers it again.
#include <algorithm>
#include <string>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"
#include "requests/requests.h"

namespace desk {
namespace {

// The longest texts the "later" table keeps of a request.
constexpr std::size_t kLaterProblem = 250;
constexpr std::size_t kLaterCategory = 42;
constexpr std::size_t kLaterName = 35;

// The one help-request dialog that can be up (the poll does not run while
// it is): the request it offers and how far it got.
struct HelpRequest {
  HWND main;
  const requests::RequestPoll* poll;
  HWND dialog;
  bool automatic = false;  // The timer answered, not a person.
  bool answered = false;   // An answer has begun: nothing may start another.
};
HelpRequest* g_request = nullptr;

// Answer Now: the main window cleared (today's date, the next number), then
// the texts read into Description, Category and Originator; a file that
// could not be read leaves its field, and those after it, as Clear left them.
void AnswerNow(const HelpRequest& request) {
  const HWND main = request.main;
  QuilToolPressButton(GetDlgItem(main, kClearButton), 0, 0);
  const requests::RequestRead read = request.poll->Read();
  const WORD fields[] = {kDescriptionEdit, kCategoryEdit, kOriginatorEdit};
  const std::string* texts[] = {&read.request.problem, &read.request.category, &read.request.from};
  for (int i = 0; i < read.files_read; ++i) {
    SetWindowText(GetDlgItem(main, fields[i]), texts[i]->c_str());
  }
}

// A text as the "later" table keeps it: cut to `limit`, without carets (a
// literal of the set expression cannot hold one).
std::string LaterText(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  std::erase(text, '^');
  return text;
}

bool StoreForLater(const requests::Request& request) {
  const Desk& desk = TheDesk();
  if (desk.later == 0) return false;
  const std::string expression = "problem=^" + LaterText(request.problem, kLaterProblem) +
                                 "^,name=^" + LaterText(request.from, kLaterName) + "^,catagory=^" +
                                 LaterText(request.category, kLaterCategory) + "^";
  return DB_ADDROW(desk.user, desk.later, expression.c_str()) != 0;
}

// Answer Later: the request as a row of the "later" table. The boxes are a
// person's only; after a failure the poll keeps the request's files for the
// next poll.
HelpRequestEnd AnswerLater(const HelpRequest& request) {
  const bool stored = StoreForLater(request.poll->Read().request);
  if (!request.automatic) {
    MessageBox(request.dialog, stored ? msg::kLaterAdded : msg::kLaterAddError, msg::kServica,
               MB_OK);
  }
  return stored ? HelpRequestEnd::kSavedForLater : HelpRequestEnd::kNotSaved;
}

// The start of the one answer: false when one has begun already.
bool BeginAnswer(HelpRequest& request) {
  if (request.answered) return false;
  request.answered = true;
  KillTimer(request.dialog, kAutoAnswerTimer);
  return true;
}

void EndWith(const HelpRequest& request, HelpRequestEnd end) {
  EndDialog(request.dialog, static_cast<int>(end));
}

BOOL OnInitDialog(HWND dialog, LPARAM init) {
  g_request = reinterpret_cast<HelpRequest*>(init);
  g_request->dialog = dialog;
  g_request->automatic = false;
  QuilToolPrepareDialog(dialog, 0);
  if (SetTimer(dialog, kAutoAnswerTimer, kAutoAnswerMilliseconds, nullptr) == 0) {
    MessageBox(dialog, msg::kTimerError, msg::kAutoAnswerTimerCaption, MB_OK);
  }
  SetFocus(GetDlgItem(dialog, kAnswerNowButton));
  return TRUE;
}

void OnCommand(HelpRequest& request, WORD id) {
  if (id == kAnswerNowButton) {
    if (!BeginAnswer(request)) return;
    AnswerNow(request);
    EndWith(request, HelpRequestEnd::kAnsweredNow);
  } else if (id == kAnswerLaterButton) {
    if (!BeginAnswer(request)) return;
    EndWith(request, AnswerLater(request));
  }
}

// Nobody answered: Answer Later, pressed as a person presses it but
// without its boxes.
void OnTimer(HelpRequest& request) {
  if (request.answered) return;
  request.automatic = true;
  QuilToolPressButton(GetDlgItem(request.dialog, kAnswerLaterButton), 0, 0);
  if (BeginAnswer(request)) EndWith(request, AnswerLater(request));  // The button was disabled.
}

void OnClose(HelpRequest& request) {
  if (!BeginAnswer(request)) return;
  EndWith(request, HelpRequestEnd::kDismissed);
}

void OnPaint(HWND dialog) {
  ReleaseDC(dialog, GetDC(dialog));
}

}  // namespace

LRESULT DLGPROC_HELP_REQUEST(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return OnInitDialog(dialog, lparam);
  if (g_request == nullptr || g_request->dialog != dialog) return FALSE;
  switch (message) {
    case WM_PAINT: OnPaint(dialog); return FALSE;
    case WM_CLOSE: OnClose(*g_request); return TRUE;
    case WM_COMMAND:
      if (HIWORD(lparam) == BN_CLICKED) OnCommand(*g_request, wparam);
      return FALSE;
    case WM_TIMER:
      if (wparam == kAutoAnswerTimer) OnTimer(*g_request);
      return FALSE;
  }
  return FALSE;
}

HelpRequestEnd RunHelpRequestDialog(HWND main, const requests::RequestPoll& poll) {
  HelpRequest request{.main = main, .poll = &poll, .dialog = {}};
  const int result = RunDialog(main, kHelpRequestTemplate, &DLGPROC_HELP_REQUEST, &request);
  g_request = nullptr;
  if (result < 0) return HelpRequestEnd::kNotShown;
  return static_cast<HelpRequestEnd>(result);
}

}  // namespace desk
