// List and combo box loaders. They walk a table handle through the exports
// and fill a standard control with LB_ADDSTRING / CB_ADDSTRING while its
// redrawing is off; the expression loaders first make the table in a
// private session of their own.
#include "window/list_loaders.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "schema/schema.h"
#include "window/engine_reads.h"
#include "window/messages.h"

namespace quil::window {
namespace {

constexpr std::size_t kMaxTabStops = 100;
constexpr DWORD kRowBufferReserve = 501;
constexpr DWORD kValueBufferReserve = 10;

// Switches a control's redrawing off for its lifetime: every way out of a
// loader switches it back on.
class RedrawOff {
 public:
  explicit RedrawOff(HWND control) : control_(control) {
    SendMessage(control_, WM_SETREDRAW, 0, 0);
  }
  ~RedrawOff() { SendMessage(control_, WM_SETREDRAW, 1, 0); }
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;

 private:
  HWND control_;
};

// The engine's private tables ("qx@@qx@" in any letter case) are never
// listed.
bool IsPrivate(std::string_view name) {
  return UpperAscii(name).find(UpperAscii(msg::kPrivateTableMark)) != std::string::npos;
}

Status Refuse(std::string_view message) {
  return Status::InvalidInput(std::string(message));
}

// A column's text as the loaders show it: a date in the session's picture
// (as stored when the picture cannot show it), anything else as read.
std::optional<std::string> ShownText(QXUSER user, QXTABLE table, const ColumnInfo& column,
                                     std::string_view picture) {
  std::optional<std::string> text = ColumnText(user, table, column.position);
  if (!text.has_value() || column.type != QXType_Date) return text;
  std::optional<std::string> shown = ShowDate(*text, picture);
  return shown.has_value() ? shown : text;
}

// "40, 80,120": leading blanks of each item skipped, each item a whole
// decimal number; nullopt when an item is not one.
std::optional<std::vector<int>> ParseTabStops(std::string_view list) {
  std::vector<int> stops;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = TrimLeadingSpaces(list.substr(0, comma));
    int stop = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), stop);
    if (item.empty() || error != std::errc() || end != item.data() + item.size()) {
      return std::nullopt;
    }
    stops.push_back(stop);
    if (comma == std::string_view::npos) return stops;
    list.remove_prefix(comma + 1);
  }
}

// One stop per column from the list box's widest character: stop k is half
// the widest character's width times the widths of columns 1 to k, a Date
// column as wide as the sample date shown in the session's picture.
std::vector<int> MeasuredTabStops(HWND list_box, const std::vector<ColumnInfo>& columns,
                                  std::string_view picture) {
  TEXTMETRIC metrics;
  HDC dc = GetDC(list_box);
  GetTextMetrics(dc, &metrics);
  ReleaseDC(list_box, dc);
  std::int32_t widths = 0;
  std::vector<int> stops;
  for (const ColumnInfo& column : columns) {
    std::int32_t width = column.width;
    if (column.type == QXType_Date) {
      if (std::optional<std::string> sample = ShowDate(msg::kSampleDate, picture)) {
        width = static_cast<std::int32_t>(sample->size());
      }
    }
    widths += width;
    stops.push_back(metrics.tmMaxCharWidth * widths / 2);
  }
  return stops;
}

Status SetTabStops(HWND list_box, const char* tabs, const std::vector<ColumnInfo>& columns,
                   std::string_view picture) {
  std::vector<int> stops;
  if (*tabs != '\0') {
    std::optional<std::vector<int>> given = ParseTabStops(tabs);
    if (!given.has_value()) return Status::Reported();  // The frame delivers; no entry of ours.
    stops = std::move(*given);
  } else {
    // The row texts hold the visible columns, so the stops follow them.
    stops = MeasuredTabStops(list_box, columns, picture);
  }
  if (stops.size() > kMaxTabStops) return Refuse(msg::kTooManyTabStops);
  SendMessage(list_box, LB_SETTABSTOPS, static_cast<WPARAM>(stops.size()),
              reinterpret_cast<LPARAM>(stops.data()));
  return Status::Ok();
}

// The columns' texts of the current row, joined by tabs or not at all.
std::optional<std::string> RowText(QXUSER user, QXTABLE table,
                                   const std::vector<ColumnInfo>& columns, bool tabbed,
                                   std::string_view picture) {
  std::string row;
  for (const ColumnInfo& column : columns) {
    if (tabbed && column.position > 1) row += '\t';
    std::optional<std::string> text = ShownText(user, table, column, picture);
    if (!text.has_value()) return std::nullopt;
    row += *text;
  }
  return row;
}

// Adds one item per row from the first, `item(text)` making each text; the
// moves and reads report their own failures.
Status WalkRows(QXUSER user, QXTABLE table, const std::function<std::optional<std::string>()>& item,
                const std::function<LRESULT(const std::string&)>& add) {
  std::uint8_t found = 0;
  if (DB_GETFIRSTROW(user, table, &found) != 1) return Status::Reported();
  while (found != 0) {
    std::optional<std::string> text = item();
    if (!text.has_value()) return Status::Reported();
    if (add(*text) == LB_ERRSPACE) return Refuse(msg::kOutOfMemory);
    if (DB_GETNEXTROW(user, table, &found) != 1) return Status::Reported();
  }
  return Status::Ok();
}

// The expression loaders' private session, from DB_INIT to DB_EXIT. Its
// entries wait (immediate delivery off) and are delivered once, when
// something failed.
std::int16_t InPrivateSession(const char* catalog_name, const char* catalog_file,
                              const char* expression, std::string_view table_name,
                              const std::function<std::int16_t(QXUSER, QXTABLE)>& fill) {
  const std::string private_user(msg::kPrivateUser), name(table_name);
  const QXUSER user = DB_INIT(private_user.c_str(), 0);
  if (user == 0) return 0;
  DB_ENABLEERRORHANDLING(user, 0);
  std::int16_t result = 0;
  bool created = false;
  QXTABLE table = 0;
  [&] {
    if (DB_LOADCATALOG(user, catalog_name, catalog_file) != 1) return;
    if (DB_OPENCATALOG(user, catalog_name) != 1) return;
    OrderSplit split;
    try {
      split = SplitOrderClause(TextIn(expression));
    } catch (const std::bad_alloc&) {
      const std::string text(msg::kSplitOutOfMemory), caption(msg::kSplitCaption);
      MessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONSTOP);
      return;
    }
    if (DB_CREATEDERIVEDTABLE(user, catalog_name, name.c_str(), split.expression.c_str()) != 1) {
      return;
    }
    created = true;
    table = DB_OPENTABLE(user, name.c_str());
    if (table == 0 || DB_OPENPHYSICALFILES(user, table) != 1) return;
    if (!split.order.empty() && DB_SETORDER(user, table, split.order.c_str()) != 1) return;
    result = fill(user, table);
  }();
  if (table != 0) DB_CLOSETABLE(user, table);
  if (created) DB_DROPTABLE(user, name.c_str());
  frame::Session* session = frame::FindSession(user);
  if (result != 1 && session != nullptr && !session->warnings().text().empty()) DB_WARNING(user);
  DB_EXIT(user);
  return result;
}

}  // namespace

Status TableToListBox(frame::Session& /*session*/, QXUSER user, QXTABLE table, HWND list_box,
                      const char* tabs, bool clear) {
  const DeliveryDeferred deferred(user);
  const std::vector<DefinitionColumn> definition = DefinitionColumns(user, table);
  for (const DefinitionColumn& column : definition) {
    if (column.type == QXType_Binary) return Refuse(msg::kListBoxBinary);
    if (column.type == QXType_Memo) return Refuse(msg::kListBoxMemo);
  }
  if (clear) SendMessage(list_box, LB_RESETCONTENT, 0, 0);
  RedrawOff redraw(list_box);
  DWORD row_room = kRowBufferReserve;
  for (const DefinitionColumn& column : definition)
    row_room += static_cast<DWORD>(std::max<std::int16_t>(column.width, 0));
  if (row_room >= GetFreeSpace(0)) return Refuse(msg::kOutOfMemory);
  std::optional<std::vector<ColumnInfo>> columns = VisibleColumns(user, table);
  if (!columns.has_value()) return Status::Reported();
  const std::string picture = DefaultDatePicture(user);
  if (tabs != nullptr) QUIL_RETURN_IF_ERROR(SetTabStops(list_box, tabs, *columns, picture));
  return WalkRows(
      user, table, [&] { return RowText(user, table, *columns, tabs != nullptr, picture); },
      [&](const std::string& text) {
        return SendMessage(list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      });
}

Status ColumnToComboBox(frame::Session& session, QXUSER user, QXTABLE table, const char* column,
                        HWND combo_box, bool clear) {
  constexpr std::string_view kName = "DB_ColumnToComboBox";
  const DeliveryDeferred deferred(user);
  bool ambiguous = false;
  const std::optional<ColumnInfo> found =
      FindVisibleColumn(session, user, table, column, &ambiguous);
  if (!found.has_value()) {
    if (!ambiguous) session.AddWarning(Fill(msg::kColumnUnknown, "column", TextIn(column)));
    return frame::ErrorIn(kName);
  }
  const ColumnInfo& info = *found;
  if (info.type == QXType_Binary) return Refuse(msg::kComboBinary);
  if (info.type == QXType_Memo) return Refuse(msg::kComboMemo);
  const DWORD value_room =
      static_cast<DWORD>(std::max<std::int16_t>(info.width, 0)) + kValueBufferReserve;
  if (GetFreeSpace(0) <= value_room) return Refuse(msg::kOutOfMemory);
  if (clear) SendMessage(combo_box, CB_RESETCONTENT, 0, 0);
  RedrawOff redraw(combo_box);
  const std::string picture = DefaultDatePicture(user);
  return WalkRows(
      user, table, [&] { return ShownText(user, table, info, picture); },
      [&](const std::string& text) {
        const LRESULT added =
            SendMessage(combo_box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return added == CB_ERRSPACE ? LB_ERRSPACE : added;
      });
}

OrderSplit SplitOrderClause(std::string_view expression) {
  OrderSplit split{std::string(expression), {}};
  const std::string upper = UpperAscii(expression);
  const auto skip_blanks = [&](std::size_t at) {
    while (at < upper.size() && upper[at] == ' ')
      ++at;
    return at;
  };
  // The first "SET " that "ORDER" and then "(" follow, blanks between.
  for (std::size_t set = upper.find("SET "); set != std::string::npos;
       set = upper.find("SET ", set + 1)) {
    const std::size_t order = skip_blanks(set + 4);
    if (upper.compare(order, 5, "ORDER") != 0) continue;
    const std::size_t open = skip_blanks(order + 5);
    if (open >= upper.size() || upper[open] != '(') continue;
    const std::size_t close = upper.find(')', open + 1);
    if (close == std::string::npos) return split;
    split.order = std::string(expression.substr(open + 1, close - open - 1));
    split.expression =
        std::string(expression.substr(0, set)) + std::string(expression.substr(close + 1));
    return split;
  }
  return split;
}

std::int16_t DataToListBox(const char* catalog_name, const char* catalog_file,
                           const char* expression, HWND list_box, const char* tabs, bool clear) {
  return InPrivateSession(catalog_name, catalog_file, expression, msg::kListBoxTable,
                          [&](QXUSER user, QXTABLE table) {
                            return DB_TABLETOLISTBOX(user, table, list_box, tabs, clear ? 1 : 0);
                          });
}

std::int16_t DataColumnToComboBox(const char* catalog_name, const char* catalog_file,
                                  const char* expression, const char* column, HWND combo_box,
                                  bool clear) {
  return InPrivateSession(
      catalog_name, catalog_file, expression, msg::kComboBoxTable, [&](QXUSER user, QXTABLE table) {
        return DB_COLUMNTOCOMBOBOX(user, table, column, combo_box, clear ? 1 : 0);
      });
}

void LoadTableNames(const char* catalog_name, HWND list_box) {
  SendMessage(list_box, LB_RESETCONTENT, 0, 0);
  RedrawOff redraw(list_box);
  // No export lists a catalog's tables; the schema layer's catalogs do.
  const schema::CatalogRecord* catalog = schema::FindLoadedCatalog(TextIn(catalog_name));
  if (catalog == nullptr) return;
  for (const frame::Handle handle : catalog->tables().entries()) {
    const auto* table = frame::GlobalHandles().Find<schema::TableDef>(handle);
    if (table == nullptr || IsPrivate(table->name())) continue;
    SendMessage(list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(table->name().c_str()));
  }
}

void LoadColumnNames(const char* table_name, HWND list_box) {
  SendMessage(list_box, LB_RESETCONTENT, 0, 0);
  RedrawOff redraw(list_box);
  const QXTABLEDEF table = DB_QXTABLEHANDLE(table_name);  // Open catalogs first, then loaded ones.
  if (table == 0) return;
  const std::int16_t count = DB_QXNUMCOLUMNS(table);
  for (std::int16_t position = 1; position <= count; ++position) {
    char name[41] = "";
    DB_QXCOLNAME(table, position, name);
    SendMessage(list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
}

std::optional<std::string> ListBoxField(HWND list_box, std::int16_t item, std::int16_t field) {
  LRESULT index = item;
  if (item == -1) index = SendMessage(list_box, LB_GETCURSEL, 0, 0);
  if (index < 0) return std::nullopt;
  const LRESULT length = SendMessage(list_box, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return std::nullopt;
  if (static_cast<std::uint64_t>(GetFreeSpace(0)) + 100 < static_cast<std::uint64_t>(length) + 2) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(list_box, LB_GETTEXT, static_cast<WPARAM>(index),
              reinterpret_cast<LPARAM>(text.data()));
  text.resize(text.find('\0'));
  std::size_t from = 0;
  for (std::int16_t skipped = 0; skipped < field; ++skipped) {
    const std::size_t tab = text.find('\t', from);
    if (tab == std::string::npos) return std::nullopt;
    from = tab + 1;
  }
  const std::size_t end = text.find('\t', from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace quil::window
