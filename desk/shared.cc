// What the desk's windows share: set expressions built from what the user
// typed, control texts, today's date, and the pass-on of subclassed
// controls. Every value of a set expression goes between carets: a value
// outside them ends at its first comma, so "Smith, John" could not be
// stored and "x,number=7" would set a column the user never meant to. A
// literal cannot hold a caret, so a value with one is refused by name
// rather than cut or changed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {

SetExpression QuotedSetExpression(const std::vector<SetValue>& values) {
  SetExpression expression;
  for (const SetValue& value : values) {
    if (value.value.find('^') != std::string::npos) {
      expression.text.clear();
      expression.refused_field = value.field;
      return expression;
    }
    if (!expression.text.empty()) expression.text += ',';
    expression.text += value.column;
    expression.text += "=^";
    expression.text += value.value;
    expression.text += '^';
  }
  return expression;
}

bool RefusedWithMessage(HWND owner, const SetExpression& expression) {
  if (expression.refused_field == nullptr) return false;
  const std::string text = Filled(msg::kCaretRefused, "field", expression.refused_field);
  MessageBox(owner, text.c_str(), msg::kServica, MB_OK | MB_ICONHAND);
  return true;
}

std::string ControlText(HWND control, int limit) {
  std::string text(static_cast<std::size_t>(limit) + 1, '\0');
  const int length = GetWindowText(control, text.data(), limit + 1);
  text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
  return text;
}

std::string Filled(std::string_view pattern, std::string_view name, std::string_view value) {
  std::string out(pattern);
  const std::string marker = "{" + std::string(name) + "}";
  if (const std::size_t at = out.find(marker); at != std::string::npos) {
    out.replace(at, marker.size(), value);
  }
  return out;
}

std::string TodaysDate() {
  const LocalDateTime now = GetLocalDateTime();
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.month % 100, now.day % 100,
                now.year % 100);
  return text;
}

void SetViewerTitle(HWND viewer, QXTABLE table, WPARAM column, const char* title) {
  SendMessage(viewer, TBV_SETTITLE, column, reinterpret_cast<LPARAM>(title));
  const QXUSER user = TheDesk().user;
  const auto position = static_cast<int16_t>(column + 1);
  int16_t width = 0;
  char name[82] = "";
  if (DB_COLUMNWIDTH(user, table, position, &width) == 0 ||
      DB_COLUMNNAME(user, table, position, name) == 0)
    return;
  const std::size_t shown =
      std::max<std::size_t>(static_cast<std::size_t>(width), std::strlen(name));
  // One character more: the titles are bold.
  const std::size_t needed = std::strlen(title) + 1;
  if (needed > shown) SendMessage(viewer, TBV_SETWIDTH, column, static_cast<LPARAM>(needed));
}

LRESULT SubclassedMessage(int slot, AltTable alt_table, HWND control, UINT message, WPARAM wparam,
                          LPARAM lparam) {
  const HWND parent = GetParent(control);
  const LONG previous = GetWindowLong(parent, slot);
  if (message == WM_SYSCHAR) alt_table(parent, wparam);
  return CallWindowProc(previous, control, message, wparam, lparam);
}

}  // namespace desk
