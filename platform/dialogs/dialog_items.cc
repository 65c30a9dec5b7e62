// The dialog-item calls: a dialog's controls by id, their texts and numbers,
// and the check state of its buttons. They work on any window's children,
// not only a dialog's, as on the original.
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/api/controls.h"
#include "platform/api/dialog.h"
#include "platform/core/core.h"

// Searches direct children only, in creation order, so the first of several equal ids wins. Ids
// compare as 16 bits: -1 finds a control stored as 65535. The other calls here find their control
// through this one.
HWND GetDlgItem(HWND dialog, int id) {
  const plat::WindowRecord* w = plat::FindWindowRecord(dialog);
  if (w == nullptr) return nullptr;
  const WORD wanted = static_cast<WORD>(id);
  for (HWND child : w->children) {
    const plat::WindowRecord* c = plat::FindWindowRecord(child);
    if (c != nullptr && c->id == wanted) return child;
  }
  return nullptr;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowText(control, text) : FALSE;
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  // Emptied first, so a missing control leaves an empty string instead of old contents.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  const HWND control = GetDlgItem(dialog, id);
  return control ? GetWindowText(control, buffer, size) : 0;
}

// Only the low 16 bits count: 65535 is written as "-1" when signed and "65535" when not.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  const std::string text = is_signed != FALSE
                               ? std::to_string(static_cast<std::int16_t>(value & 0xFFFFu))
                               : std::to_string(value & 0xFFFFu);
  return SetDlgItemText(dialog, id, text.c_str());
}

// The number must fill the text apart from blanks around it, and fit the
// 16 bits of the original's integers.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  // Stays FALSE on every early return; it alone tells a failure from a real 0.
  if (translated != nullptr) *translated = FALSE;
  char text[64] = "";
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, text, sizeof text);
  const std::string s(text);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ')
    ++i;
  bool negative = false;
  // In an unsigned read the minus is not consumed, so "-5" fails for having no digits.
  if (i < s.size() && s[i] == '-' && is_signed != FALSE) {
    negative = true;
    ++i;
  }
  const std::size_t digits_start = i;
  long value = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    value = value * 10 + (s[i] - '0');
    // Tested after each digit, so a long run of digits cannot overflow value.
    if (value > 65535) return 0;
    ++i;
  }
  if (i == digits_start) return 0;
  while (i < s.size() && s[i] == ' ')
    ++i;
  if (i != s.size()) return 0;
  if (negative) value = -value;
  // Signed 40000 passes the limit in the loop but fails here, while -32768 is accepted.
  if (is_signed != FALSE && (value < -32768 || value > 32767)) return 0;
  if (translated != nullptr) *translated = TRUE;
  return static_cast<UINT>(value);
}

// The result says whether the control exists, not whether it took the check.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  return TRUE;
}

// A missing control reads as 0, the same as an unchecked one.
UINT IsDlgButtonChecked(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

// Ids without a control are skipped. With 10 to 12 and check 11, 10 and 12 are cleared and 11 is
// set; a check outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return FALSE;
  for (int id = first; id <= last; ++id) {
    if (const HWND control = GetDlgItem(dialog, id)) {
      SendMessage(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  return TRUE;
}

// A result of 0 can be the control's answer or mean that there is no such control.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? SendMessage(control, message, wparam, lparam) : 0;
}
