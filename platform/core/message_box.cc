// MessageBox: the test hook answers when set; otherwise a screen backend
// shows the box; with neither, the caption and the text go to standard error
// and the box's default button answers, so nothing waits for a person who is
// not there.
#include <cstdio>
#include <string>
#include <utility>

#include "platform/api/charset.h"
#include "platform/api/dialog.h"
#include "platform/api/test_hooks.h"
#include "platform/core/core.h"
#include "platform/core/message_box_text.h"

namespace plat {
namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

LPCSTR TextOrEmpty(LPCSTR text) {
  return text == nullptr ? "" : text;
}

}  // namespace

int DefaultButton(UINT flags) {
  struct ButtonSet {
    int buttons[3];
    int count;
  };
  static constexpr ButtonSet kSets[] = {
      {{IDOK, 0, 0}, 1},                  // MB_OK
      {{IDOK, IDCANCEL, 0}, 2},           // MB_OKCANCEL
      {{IDABORT, IDRETRY, IDIGNORE}, 3},  // MB_ABORTRETRYIGNORE
      {{IDYES, IDNO, IDCANCEL}, 3},       // MB_YESNOCANCEL
      {{IDYES, IDNO, 0}, 2},              // MB_YESNO
      {{IDRETRY, IDCANCEL, 0}, 2},        // MB_RETRYCANCEL
  };
  const UINT type = flags & MB_TYPEMASK;
  const ButtonSet& set = type < std::size(kSets) ? kSets[type] : kSets[0];
  const int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
  return index < set.count ? set.buttons[index] : set.buttons[0];
}

std::string FallbackReport(LPCSTR caption, LPCSTR text) {
  std::string report = Utf8FromAnsi(caption == nullptr ? "Error" : caption);
  report += ": ";
  report += Utf8FromAnsi(TextOrEmpty(text));
  std::erase(report, '\r');
  report += '\n';
  return report;
}

}  // namespace plat

void SetMessageBoxHook(MessageBoxHook hook) {
  plat::Hook() = std::move(hook);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  if (plat::Hook()) {
    MessageBoxCall call;
    call.owner = owner;
    call.text = plat::TextOrEmpty(text);
    call.caption = caption == nullptr ? "Error" : caption;
    call.flags = flags;
    // A copy, so a hook that removes itself is not destroyed while it runs.
    const MessageBoxHook hook = plat::Hook();
    return hook(call);
  }
  if (plat::WindowBackend* backend = plat::window_backend(); backend && backend->HasDisplay()) {
    const int answer = backend->ShowMessageBox(owner, plat::TextOrEmpty(text),
                                               caption == nullptr ? "Error" : caption, flags);
    if (answer != 0) return answer;
  }
  const std::string report = plat::FallbackReport(caption, text);
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  return plat::DefaultButton(flags);
}
