// MessageBox: the test hook answers when set; otherwise a screen backend
// shows the box; with neither, the caption and the text go to standard error
// and the box's default button answers, so nothing waits for a person who is
// not there.
#include <cstdio>
#include <string>
#include <utility>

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

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Code points of 0x80-0x9F; 0 where the code page defines no character.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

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

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80 && byte < 0xA0) {
      const char16_t c = kHighControls[byte - 0x80];
      AppendUtf8(out, c != 0 ? c : 0xFFFD);
    } else {
      AppendUtf8(out, byte);  // ASCII, and Latin-1 from 0xA0 on.
    }
  }
  return out;
}

std::string FallbackReport(LPCSTR caption, LPCSTR text) {
  std::string report = Cp1252ToUtf8(caption == nullptr ? "Error" : caption);
  report += ": ";
  report += Cp1252ToUtf8(TextOrEmpty(text));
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
