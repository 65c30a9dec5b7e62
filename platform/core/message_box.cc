// MessageBox: the test hook answers when set; otherwise a screen backend
// shows the box; with neither, the caption and the text go to standard error
// and the box's default button answers, so nothing waits for a person who is
// not there. While the hook answers, the windows a shown box would keep its
// input from are disabled as they would be, so that a hook that runs the
// queue before it answers (a person who waits) shows the program what a
// real box shows it.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/charset.h"
#include "platform/api/dialog.h"
#include "platform/api/input.h"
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

std::vector<HWND> DisableForMessageBox(HWND owner, UINT flags) {
  std::vector<HWND> disabled;
  const auto disable = [&disabled](HWND hwnd) {
    if (hwnd && IsWindowEnabled(hwnd)) {
      EnableWindow(hwnd, FALSE);
      disabled.push_back(hwnd);
    }
  };
  if ((flags & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0) {
    for (HWND top : TopLevelWindows())
      disable(top);
  } else {
    disable(TopLevelOf(owner));
  }
  return disabled;
}

void EnableAfterMessageBox(const std::vector<HWND>& disabled) {
  for (HWND hwnd : disabled) {
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  }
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
    const HWND focus_before = GetFocus();
    const std::vector<HWND> disabled = plat::DisableForMessageBox(owner, flags);
    const int answer = hook(call);
    plat::EnableAfterMessageBox(disabled);
    // Disabling a top-level window that held the focus itself took it away.
    if (GetFocus() == nullptr && IsWindow(focus_before)) SetFocus(focus_before);
    return answer;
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
