#include "window/engine_reads.h"

#include <array>
#include <utility>

namespace quil::window {
namespace {

constexpr std::size_t kNameRoom = 41;       // A column name and its terminator.
constexpr std::size_t kQualifiedRoom = 82;  // "{table}.{column}" and its terminator.
constexpr std::size_t kDateRoom = 256;      // What QUIL_FORMATDATE writes at most.
constexpr std::int32_t kFirstTry = 256;     // Most texts fit; longer ones are read again.

// Type and width of the visible column named `qualified` (whose plain name
// is `name`) from the definition of its own table; false when that table or
// column cannot be found by name.
bool FromOwnDefinition(QXUSER user, const std::string& qualified, const std::string& name,
                       ColumnInfo& info) {
  if (qualified.size() <= name.size()) return false;
  const std::string table_name = qualified.substr(0, qualified.size() - name.size() - 1);
  const QXTABLEDEF definition = DB_QXTABLEHANDLE(table_name.c_str());
  if (definition == 0) return false;
  const std::int16_t at = DB_QXCOLPOS(user, definition, qualified.c_str());
  if (at == 0) return false;
  info.type = DB_QXCOLTYPE(user, definition, at);
  info.width = DB_QXCOLWIDTH(definition, at);
  return info.type != 0;
}

}  // namespace

std::optional<std::vector<ColumnInfo>> VisibleColumns(QXUSER user, QXTABLE table) {
  const std::int16_t count = DB_NUMCOLUMNS(user, table);
  if (count <= 0) return std::nullopt;
  std::vector<ColumnInfo> columns;
  columns.reserve(static_cast<std::size_t>(count));
  for (std::int16_t position = 1; position <= count; ++position) {
    ColumnInfo info;
    info.position = position;
    std::array<char, kNameRoom> name{};
    std::array<char, kQualifiedRoom> qualified{};
    if (DB_COLUMNNAME(user, table, position, name.data()) != 1) return std::nullopt;
    if (DB_QUALIFIEDCOLUMNNAME(user, table, position, qualified.data()) != 1) return std::nullopt;
    info.name = name.data();
    info.qualified = qualified.data();
    // A base table's positions are the same in both lists; this is also
    // the way when the column's table cannot be found by its name.
    if (!FromOwnDefinition(user, info.qualified, info.name, info)) {
      if (DB_COLUMNTYPE(user, table, position, &info.type) != 1) return std::nullopt;
      if (DB_COLUMNWIDTH(user, table, position, &info.width) != 1) return std::nullopt;
    }
    columns.push_back(std::move(info));
  }
  return columns;
}

std::optional<ColumnInfo> FindVisibleColumn(frame::Session& session, QXUSER user, QXTABLE table,
                                            const char* name, bool* ambiguous) {
  if (ambiguous != nullptr) *ambiguous = false;
  std::int16_t position = 0;
  std::vector<std::string> entries;
  bool looked_up = false;
  {
    QuietCalls quiet(user);
    looked_up = DB_COLUMNPOS(user, table, name, &position) == 1;
    entries = quiet.Added();
  }
  if (!looked_up) {
    // A name no column has fails with the "Error in" entry alone; an
    // ambiguous one has its cause before it.
    std::vector<std::string> causes = CausesOf(std::move(entries), "DB_ColumnPos");
    if (causes.empty()) return std::nullopt;
    AddEntries(session, causes);
    if (ambiguous != nullptr) *ambiguous = true;
    return std::nullopt;
  }
  // The position counts the definition's list, hidden columns included:
  // the visible column of that name, if there is one, is the answer.
  std::optional<std::vector<ColumnInfo>> columns = VisibleColumns(user, table);
  if (!columns.has_value()) return std::nullopt;
  const std::string_view wanted = name == nullptr ? "" : name;
  const bool qualified = wanted.find('.') != std::string_view::npos;
  for (const ColumnInfo& column : *columns) {
    if (EqualsIgnoreCase(qualified ? column.qualified : column.name, wanted)) return column;
  }
  return std::nullopt;
}

std::vector<DefinitionColumn> DefinitionColumns(QXUSER user, QXTABLE table) {
  std::vector<DefinitionColumn> columns;
  QuietCalls quiet(user);  // The position after the last one fails, and says so.
  for (std::int16_t position = 1; position < INT16_MAX; ++position) {
    DefinitionColumn column;
    if (DB_COLUMNTYPE(user, table, position, &column.type) != 1) break;
    if (DB_COLUMNWIDTH(user, table, position, &column.width) != 1) break;
    columns.push_back(column);
  }
  return columns;
}

std::optional<std::string> ColumnText(QXUSER user, QXTABLE table, std::int16_t position) {
  std::string text(static_cast<std::size_t>(kFirstTry), '\0');
  std::int32_t length = 0;
  if (QUIL_GETTEXTBOUNDED_POS(user, table, position, text.data(), kFirstTry, &length) != 1) {
    return std::nullopt;
  }
  if (length >= kFirstTry) {
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    if (QUIL_GETTEXTBOUNDED_POS(user, table, position, text.data(), length + 1, &length) != 1) {
      return std::nullopt;
    }
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string DefaultDatePicture(QXUSER user) {
  frame::Session* session = frame::FindSession(user);
  return session == nullptr ? std::string() : session->default_date_format();
}

std::optional<std::string> ShowDate(std::string_view date, std::string_view picture,
                                    std::string* message) {
  if (TrimTrailingBlanks(date).empty()) return std::string();
  const std::string date_text(date), picture_text(picture);
  std::array<char, kDateRoom> shown{};
  std::array<char, kDateRoom> why{};
  if (QUIL_FORMATDATE(date_text.c_str(), picture_text.c_str(), shown.data(), why.data()) != 1) {
    if (message != nullptr) *message = why.data();
    return std::nullopt;
  }
  return std::string(shown.data());
}

QuietCalls::QuietCalls(QXUSER user) : user_(user) {
  frame::Session* session = frame::FindSession(user);
  if (session == nullptr) return;
  active_ = true;
  error_switch_ = session->error_switch();
  saved_ = session->warnings();
  session->set_error_switch(false);
}

QuietCalls::~QuietCalls() {
  if (!active_) return;
  frame::Session* session = frame::FindSession(user_);  // Found again: a call may have ended it.
  if (session == nullptr) return;
  session->warnings() = saved_;
  session->set_error_switch(error_switch_);
}

DeliveryDeferred::DeliveryDeferred(QXUSER user) : user_(user) {
  frame::Session* session = frame::FindSession(user);
  if (session == nullptr) return;
  error_switch_ = session->error_switch();
  session->set_error_switch(false);
}

DeliveryDeferred::~DeliveryDeferred() {
  if (frame::Session* session = frame::FindSession(user_)) session->set_error_switch(error_switch_);
}

std::vector<std::string> QuietCalls::Added() const {
  std::vector<std::string> entries;
  frame::Session* session = frame::FindSession(user_);
  if (!active_ || session == nullptr) return entries;
  const std::string& now = session->warnings().text();
  const std::string& before = saved_.text();
  if (now.size() <= before.size() || now.compare(0, before.size(), before) != 0) return entries;
  std::string_view rest = std::string_view(now).substr(before.size());
  constexpr std::string_view kSeparator = frame::WarningList::kSeparator;
  if (!before.empty() && rest.starts_with(kSeparator)) rest.remove_prefix(kSeparator.size());
  for (std::size_t at = rest.find(kSeparator); at != std::string_view::npos;
       at = rest.find(kSeparator)) {
    entries.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
  entries.emplace_back(rest);
  return entries;
}

std::vector<std::string> CausesOf(std::vector<std::string> entries, std::string_view function) {
  const std::string plain = Fill(frame::msg::kErrorIn, "function", function);
  const std::string for_object = "Error in \"" + std::string(function) + "\" for ";
  while (!entries.empty() && (entries.back() == plain || entries.back().starts_with(for_object))) {
    entries.pop_back();
  }
  return entries;
}

void AddEntries(frame::Session& session, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries)
    session.AddWarning(entry);
}

void ReportEntries(QXUSER user, const std::vector<std::string>& entries) {
  frame::Session* session = frame::FindSession(user);
  if (session == nullptr || entries.empty()) return;
  AddEntries(*session, entries);
  session->Flush();
}

bool TableIsOpen(QXUSER user, QXTABLE table) {
  // A session that has ended has no open tables; asking the export about
  // its handle would only show the frame's box for an invalid handle.
  if (frame::FindSession(user) == nullptr) return false;
  QuietCalls quiet(user);
  return DB_OPENPHYSICALFILES(user, table) == 1;
}

Status CheckTable(QXUSER user, QXTABLE table, std::string_view function) {
  if (TableIsOpen(user, table)) return Status::Ok();
  return Status::InvalidInput(Fill(frame::msg::kInvalidTableHandle, "function", function));
}

}  // namespace quil::window
