// Send: the three request files from the window's fields (each cut to the
// length the desk takes), then a box that says whether the request went.
#include <string>

#include "client/client.h"
#include "client/messages.h"
#include "requests/requests.h"

namespace summona {
namespace {

std::string NotSentText(int code) {
  std::string text = msg::kNotSent;
  const std::size_t at = text.find("{code}");
  return text.replace(at, 6, std::to_string(code));
}

}  // namespace

void SendRequest(HWND main) {
  const requests::Request request{FieldText(main, kProblemEdit, requests::kMaxProblem),
                                  FieldText(main, kCategoryEdit, requests::kMaxCategory),
                                  FieldText(main, kFromEdit, requests::kMaxFrom)};
  const requests::SendOutcome sent = requests::SendRequest(request);
  switch (sent.result) {
    case requests::SendResult::kSent:
      MessageBox(main, msg::kSent, msg::kSendCaption, MB_OK);
      return;
    case requests::SendResult::kBusy:
      MessageBox(main, msg::kBusy, msg::kBusyCaption, MB_OK);
      return;
    case requests::SendResult::kNotSent:
      MessageBox(main, NotSentText(sent.code).c_str(), msg::kSendCaption, MB_OK | MB_ICONSTOP);
      return;
  }
}

}  // namespace summona
