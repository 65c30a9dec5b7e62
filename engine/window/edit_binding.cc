// Edit-control binding. The bindings of a table handle are kept here, by
// user and table handle, in column order: the engine's exports know the
// columns but nothing of controls, as for any program. A binding ends with
// its table handle: handles that no longer pass the table check are
// forgotten at the next binding call, and every call checks its own handle.
//
// Values travel as set expressions (DB_ADDROW, DB_UPDATEROW). A control's
// text is the user's, so it must never change what the expression says:
// every value but a Numeric one is a "^" literal, a text holding "^" is
// refused, and a Numeric text must be a plain number (otherwise, in an
// update, it could name a column or compute).
#include "window/edit_binding.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/engine_reads.h"
#include "window/messages.h"

namespace quil::window {
namespace {

constexpr DWORD kPerControlEstimate = 102;
constexpr DWORD kExpressionReserve = 1000;
constexpr std::size_t kDefaultRoom = 256;  // Defaults hold at most 40 characters.

struct EditBinding {
  std::int16_t position = 0;  // The column among the visible ones, from 1.
  HWND edit;
};

using BindingKey = std::pair<QXUSER, QXTABLE>;

std::map<BindingKey, std::vector<EditBinding>>& AllBindings() {
  static std::map<BindingKey, std::vector<EditBinding>> bindings;
  return bindings;
}

// Forgets the bindings of table handles that were closed (or whose session
// ended) since the last call.
void ForgetClosedTables() {
  auto& all = AllBindings();
  for (auto it = all.begin(); it != all.end();) {
    it = TableIsOpen(it->first.first, it->first.second) ? std::next(it) : all.erase(it);
  }
}

// The bindings of an open table handle, in column order.
std::vector<EditBinding>& BindingsOf(QXUSER user, QXTABLE table) {
  ForgetClosedTables();
  return AllBindings()[{user, table}];
}

std::string TextOf(HWND edit) {
  const int length = GetWindowTextLength(edit);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowText(edit, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

// A plain number: blanks around it, an optional sign, digits with at most
// one point among or after them.
bool IsPlainNumber(std::string_view text) {
  text = TrimLeadingSpaces(TrimTrailingBlanks(text));
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  int digits = 0, points = 0;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1;
}

// "{table}.{column} = {value}" for the set expression, or the refusal of a
// value that would change what the expression says.
StatusOr<std::string> Assignment(const ColumnInfo& column, const std::string& value) {
  if (column.type == QXType_Numeric) {
    if (!IsPlainNumber(value)) {
      return Status::InvalidInput(
          Fill(Fill(msg::kNotANumber, "column", column.qualified), "text", value));
    }
    return column.qualified + " = " + value;
  }
  if (value.find('^') != std::string::npos) {
    return Status::InvalidInput(Fill(msg::kCaretInValue, "column", column.qualified));
  }
  return column.qualified + " = ^" + value + "^";
}

enum class Mode { kAdd, kUpdate };

// The set expression of the bound controls. In an update an emptied control
// stands for its column's default ("0" for a Numeric column without one);
// in an add it leaves the column out. AutoKey columns are never set.
StatusOr<std::string> BuildSetExpression(QXUSER user, QXTABLE table,
                                         const std::vector<EditBinding>& bindings, Mode mode) {
  DWORD estimate = 0;
  for (const EditBinding& binding : bindings)
    estimate +=
        static_cast<DWORD>(std::max(GetWindowTextLength(binding.edit), 0)) + kPerControlEstimate;
  if (GetFreeSpace(0) < estimate + kExpressionReserve) {
    return Status::OutOfMemory(std::string(msg::kOutOfMemory));
  }
  std::optional<std::vector<ColumnInfo>> columns = VisibleColumns(user, table);
  if (!columns.has_value()) return Status::Reported();
  std::string expression;
  for (const EditBinding& binding : bindings) {
    const ColumnInfo& column = (*columns)[static_cast<std::size_t>(binding.position) - 1];
    if (column.type == QXType_AutoKey) continue;
    std::string value = TextOf(binding.edit);
    if (value.empty()) {
      if (mode == Mode::kAdd) continue;
      std::string default_text(kDefaultRoom, '\0');
      if (DB_GETDEFAULT_POS(user, table, binding.position, default_text.data()) != 1) {
        return Status::Reported();
      }
      value = default_text.c_str();
      if (column.type == QXType_Numeric && value.empty()) value = "0";
    }
    StatusOr<std::string> assignment = Assignment(column, value);
    if (!assignment.ok()) return assignment.status();
    if (!expression.empty()) expression += ", ";
    expression += assignment.value();
  }
  return expression;
}

// Runs the row change `change` (DB_ADDROW or DB_UPDATEROW, named
// `inner`) with the set expression of the controls; its causes come before
// the "Error in" entry of `function`, in one report.
template <typename Change>
Status ChangeRow(frame::Session& session, QXUSER user, QXTABLE table, Mode mode,
                 std::string_view function, std::string_view inner, Change&& change) {
  const DeliveryDeferred deferred(user);
  StatusOr<std::string> expression = BuildSetExpression(user, table, BindingsOf(user, table), mode);
  if (!expression.ok()) return frame::Chain(session, expression.status(), frame::ErrorIn(function));
  std::vector<std::string> entries;
  bool changed = false;
  {
    QuietCalls quiet(user);
    changed = change(expression.value().c_str()) == 1;
    entries = quiet.Added();
  }
  if (changed) return Status::Ok();
  AddEntries(session, CausesOf(std::move(entries), inner));
  return frame::ErrorIn(function);
}

// Empties the controls from `from` on: a fill that stops must not leave
// the previous row's texts where the next update would write them.
void EmptyFrom(const std::vector<EditBinding>& bindings, std::size_t from) {
  for (std::size_t i = from; i < bindings.size(); ++i)
    SetWindowText(bindings[i].edit, "");
}

// The text a control shows for a column's stored text, or the refusal of a
// date the session's picture cannot show.
StatusOr<std::string> ShownValue(const ColumnInfo& column, std::string_view stored,
                                 const std::string& picture) {
  std::string_view text = TrimTrailingBlanks(stored);
  if (column.type == QXType_Numeric) text = TrimLeadingSpaces(text);
  if (column.type != QXType_Date || text.empty()) return std::string(text);
  std::optional<std::string> shown = ShowDate(text, picture);
  if (!shown.has_value()) {
    return Status::InvalidInput(Fill(Fill(msg::kNotAValidDate, "text", text), "format", picture));
  }
  return *shown;
}

}  // namespace

Status EditAttach(frame::Session& session, QXUSER user, QXTABLE table, const char* column,
                  HWND edit) {
  constexpr std::string_view kName = "DB_EditAttach";
  const DeliveryDeferred deferred(user);
  std::optional<ColumnInfo> found = FindVisibleColumn(session, user, table, column);
  if (!found.has_value()) return frame::ErrorIn(kName);
  if (found->type == QXType_Binary) {
    return Status::InvalidInput(std::string(msg::kAttachBinary));
  }
  std::vector<EditBinding>& bindings = BindingsOf(user, table);
  auto at = std::find_if(bindings.begin(), bindings.end(),
                         [&](const EditBinding& b) { return b.position >= found->position; });
  if (at != bindings.end() && at->position == found->position) {
    at->edit = edit;  // A second control replaces the first.
  } else {
    bindings.insert(at, EditBinding{found->position, edit});
  }
  return Status::Ok();
}

Status EditDetach(frame::Session& session, QXUSER user, QXTABLE table, const char* column) {
  const DeliveryDeferred deferred(user);
  std::optional<ColumnInfo> found = FindVisibleColumn(session, user, table, column);
  if (!found.has_value()) return frame::ErrorIn("DB_EditDetach");
  std::vector<EditBinding>& bindings = BindingsOf(user, table);
  std::erase_if(bindings, [&](const EditBinding& b) { return b.position == found->position; });
  return Status::Ok();
}

void EditsDetach(QXUSER user, QXTABLE table) {
  BindingsOf(user, table).clear();
}

void EditsClear(QXUSER user, QXTABLE table) {
  for (const EditBinding& binding : BindingsOf(user, table))
    SetWindowText(binding.edit, "");
}

Status EditsAddToTable(frame::Session& session, QXUSER user, QXTABLE table) {
  return ChangeRow(session, user, table, Mode::kAdd, "DB_EditsAddToTable", "DB_AddRow",
                   [&](const char* expression) { return DB_ADDROW(user, table, expression); });
}

Status EditsUpdateRow(frame::Session& session, QXUSER user, QXTABLE table) {
  return ChangeRow(session, user, table, Mode::kUpdate, "DB_EditsUpdateRow", "DB_UpdateRow",
                   [&](const char* expression) { return DB_UPDATEROW(user, table, expression); });
}

Status EditsFromRow(frame::Session& session, QXUSER user, QXTABLE table) {
  constexpr std::string_view kName = "DB_EditsFromRow";
  const DeliveryDeferred deferred(user);
  const std::vector<EditBinding> bindings = BindingsOf(user, table);
  if (bindings.empty()) return Status::Ok();
  std::optional<std::vector<ColumnInfo>> columns = VisibleColumns(user, table);
  if (!columns.has_value()) {
    EmptyFrom(bindings, 0);
    return frame::ErrorIn(kName);
  }
  const std::string picture = DefaultDatePicture(user);
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const ColumnInfo& column = (*columns)[static_cast<std::size_t>(bindings[i].position) - 1];
    std::vector<std::string> entries;
    std::optional<std::string> stored;
    {
      QuietCalls quiet(user);
      stored = ColumnText(user, table, column.position);
      entries = quiet.Added();
    }
    if (!stored.has_value()) {
      EmptyFrom(bindings, i);
      AddEntries(session, CausesOf(std::move(entries), "QUIL_GetTextBounded_Pos"));
      return frame::ErrorIn(kName);
    }
    StatusOr<std::string> shown = ShownValue(column, *stored, picture);
    if (!shown.ok()) {
      EmptyFrom(bindings, i);
      return shown.status();
    }
    SetWindowText(bindings[i].edit, shown.value().c_str());
  }
  return Status::Ok();
}

}  // namespace quil::window
