// The exports of the window helpers: list and combo box loaders and edit
// binding, thin frames around list_loaders.h and edit_binding.h. The ones
// on a table handle check it through the exports (window::CheckTable); the
// ones without a user handle report nothing.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "platform/platform.h"
#include "window/edit_binding.h"
#include "window/engine_reads.h"
#include "window/list_loaders.h"

namespace {

using quil::Status;
using quil::frame::EngineCall;
using quil::frame::Session;
using quil::frame::UncheckedCall;
namespace window = quil::window;

}  // namespace

// ---- List and combo box loaders ---------------------------------------------------

QUIL_EXPORT int16_t DB_TABLETOLISTBOX(QXUSER user, QXTABLE table, HWND list_box, const char* tabs,
                                      int16_t clear) {
  // Serves both the frame and CheckTable, so a refused handle is reported under this export's
  // name.
  constexpr std::string_view kName = "DB_TableToListBox";
  return EngineCall(kName, user, [&](Session& session) -> Status {
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    return window::TableToListBox(session, user, table, list_box, tabs, clear != 0);
  });
}

QUIL_EXPORT int16_t DB_DATATOLISTBOX(const char* catalog_name, const char* catalog_file,
                                     const char* expression, HWND list_box, const char* tabs,
                                     int16_t clear) {
  // No handle means no CheckTable: the names go on as they came, null included, and the loader's
  // own result is the answer.
  return UncheckedCall(int16_t{0}, [&] {
    return window::DataToListBox(catalog_name, catalog_file, expression, list_box, tabs,
                                 clear != 0);
  });
}

QUIL_EXPORT int16_t DB_COLUMNTOCOMBOBOX(QXUSER user, QXTABLE table, const char* column,
                                        HWND combo_box, int16_t clear) {
  constexpr std::string_view kName = "DB_ColumnToComboBox";
  return EngineCall(kName, user, [&](Session& session) -> Status {
    // Only the table handle is checked here; the column name and the control are passed on
    // unchecked.
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    return window::ColumnToComboBox(session, user, table, column, combo_box, clear != 0);
  });
}

QUIL_EXPORT int16_t DB_DATACOLTOCOMBOBOX(const char* catalog_name, const char* catalog_file,
                                         const char* expression, const char* column, HWND combo_box,
                                         int16_t clear) {
  return UncheckedCall(int16_t{0}, [&] {
    return window::DataColumnToComboBox(catalog_name, catalog_file, expression, column, combo_box,
                                        clear != 0);
  });
}

QUIL_EXPORT int16_t DB_LOADLISTBOX_TABLES(const char* catalog_name, HWND list_box) {
  return UncheckedCall(int16_t{0}, [&] {
    // The loader's outcome is not looked at, so the 1 says that the call ran through, not that
    // names were added.
    window::LoadTableNames(catalog_name, list_box);
    return int16_t{1};
  });
}

QUIL_EXPORT int16_t DB_LOADLISTBOX_COLUMNS(const char* table_name, HWND list_box) {
  return UncheckedCall(int16_t{0}, [&] {
    window::LoadColumnNames(table_name, list_box);
    return int16_t{1};
  });
}

QUIL_EXPORT int16_t DB_GETLBITEMLENGTH(HWND list_box, int16_t item, int16_t field) {
  return UncheckedCall(int16_t{0}, [&] {
    // Counts the text untrimmed, while DB_GETLBITEM trims it: a field "  12 " has length 5 here
    // and is written there as "12". A missing field gives 0, as an empty one does.
    const std::optional<std::string> text = window::ListBoxField(list_box, item, field);
    // Capped before the cast: 40000 characters give 32767, where the bare cast would give -25536.
    return text.has_value() ? static_cast<int16_t>(std::min<std::size_t>(text->size(), INT16_MAX))
                            : int16_t{0};
  });
}

QUIL_EXPORT int16_t DB_GETLBITEM(HWND list_box, int16_t item, int16_t field, char* buffer) {
  return UncheckedCall(int16_t{0}, [&] {
    const std::optional<std::string> text = window::ListBoxField(list_box, item, field);
    // On 0 the buffer is left untouched. A field of blanks alone still gives 1 with an empty text,
    // which tells it from a missing field.
    if (!text.has_value() || buffer == nullptr) return int16_t{0};
    // A view into text, which therefore has to outlive the copy below.
    const std::string_view trimmed = quil::TrimLeadingSpaces(quil::TrimTrailingBlanks(*text));
    quil::CopyOut(trimmed, buffer, trimmed.size() + 1);
    return int16_t{1};
  });
}

// ---- Edit binding ------------------------------------------------------------------

QUIL_EXPORT int16_t DB_EDITATTACH(QXUSER user, QXTABLE table, const char* column, HWND edit) {
  constexpr std::string_view kName = "DB_EditAttach";
  return EngineCall(kName, user, [&](Session& session) -> Status {
    // Must precede EditAttach: BindingsOf makes an entry for whatever handle it is given, so a
    // closed one would get bindings.
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    // A column holds one control: attaching a second replaces the first. Binary columns are
    // refused.
    return window::EditAttach(session, user, table, column, edit);
  });
}

QUIL_EXPORT int16_t DB_EDITDETACH(QXUSER user, QXTABLE table, const char* column) {
  constexpr std::string_view kName = "DB_EditDetach";
  return EngineCall(kName, user, [&](Session& session) -> Status {
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    // A column that exists but has no control bound is no error; an unknown column is.
    return window::EditDetach(session, user, table, column);
  });
}

QUIL_EXPORT int16_t DB_EDITSDETACH(QXUSER user, QXTABLE table) {
  constexpr std::string_view kName = "DB_EditsDetach";
  return EngineCall(kName, user, [&](Session&) -> Status {
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    // Drops the bindings but leaves the texts in the controls. It returns nothing, so the handle
    // check is the one failure reported from this lambda.
    window::EditsDetach(user, table);
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_EDITSCLEAR(QXUSER user, QXTABLE table) {
  constexpr std::string_view kName = "DB_EditsClear";
  return EngineCall(kName, user, [&](Session&) -> Status {
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    // The reverse of DB_EDITSDETACH: the texts are emptied and the bindings stay for the next row.
    window::EditsClear(user, table);
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_EDITSADDTOTABLE(QXUSER user, QXTABLE table) {
  constexpr std::string_view kName = "DB_EditsAddToTable";
  return EngineCall(kName, user, [&](Session& session) -> Status {
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    // Calls the DB_ADDROW export from inside this frame and puts its causes before this function's
    // own "Error in" entry. Emptied controls leave their columns out of the new row.
    return window::EditsAddToTable(session, user, table);
  });
}

QUIL_EXPORT int16_t DB_EDITSUPDATEROW(QXUSER user, QXTABLE table) {
  constexpr std::string_view kName = "DB_EditsUpdateRow";
  return EngineCall(kName, user, [&](Session& session) -> Status {
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    // Here an emptied control is written as its column's default: a Numeric column without one is
    // set to 0. AutoKey columns are skipped.
    return window::EditsUpdateRow(session, user, table);
  });
}

QUIL_EXPORT int16_t DB_EDITSFROMROW(QXUSER user, QXTABLE table) {
  constexpr std::string_view kName = "DB_EditsFromRow";
  return EngineCall(kName, user, [&](Session& session) -> Status {
    QUIL_RETURN_IF_ERROR(window::CheckTable(user, table, kName));
    // A failure empties the controls from the failing one on: if the second of three fails, the
    // first shows the new row and the other two are blank. With no bindings it succeeds and does
    // nothing.
    return window::EditsFromRow(session, user, table);
  });
}
