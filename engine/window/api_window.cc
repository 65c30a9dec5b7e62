// The exports of the window helpers: list and combo box loaders and edit
// binding, thin frames around list_loaders.h and edit_binding.h.
#include <cstdint>
#include <new>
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
using quil::frame::Session;
namespace window = quil::window;

// Runs `body` for the exports without a user handle, which report nothing:
// nothing may leave them, and running out of memory is a failure.
template <typename Body>
int16_t Unreported(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// An export on a table handle whose work cannot fail.
template <typename Work>
int16_t AlwaysOk(std::string_view function, QXUSER user, QXTABLE table, Work&& work) {
  return window::TableCall(function, user, table, [&](Session&) {
    work();
    return Status::Ok();
  });
}

}  // namespace

// ---- List and combo box loaders ---------------------------------------------------

QUIL_EXPORT int16_t DB_TABLETOLISTBOX(QXUSER user, QXTABLE table, HWND list_box, const char* tabs,
                                      int16_t clear) {
  return window::TableCall("DB_TableToListBox", user, table, [&](Session& session) {
    return window::TableToListBox(session, user, table, list_box, tabs, clear != 0);
  });
}

QUIL_EXPORT int16_t DB_DATATOLISTBOX(const char* catalog_name, const char* catalog_file,
                                     const char* expression, HWND list_box, const char* tabs,
                                     int16_t clear) {
  return Unreported([&] {
    return window::DataToListBox(catalog_name, catalog_file, expression, list_box, tabs,
                                 clear != 0);
  });
}

QUIL_EXPORT int16_t DB_COLUMNTOCOMBOBOX(QXUSER user, QXTABLE table, const char* column,
                                        HWND combo_box, int16_t clear) {
  return window::TableCall("DB_ColumnToComboBox", user, table, [&](Session& session) {
    return window::ColumnToComboBox(session, user, table, column, combo_box, clear != 0);
  });
}

QUIL_EXPORT int16_t DB_DATACOLTOCOMBOBOX(const char* catalog_name, const char* catalog_file,
                                         const char* expression, const char* column, HWND combo_box,
                                         int16_t clear) {
  return Unreported([&] {
    return window::DataColumnToComboBox(catalog_name, catalog_file, expression, column, combo_box,
                                        clear != 0);
  });
}

QUIL_EXPORT int16_t DB_LOADLISTBOX_TABLES(const char* catalog_name, HWND list_box) {
  return Unreported([&] {
    window::LoadTableNames(catalog_name, list_box);
    return int16_t{1};
  });
}

QUIL_EXPORT int16_t DB_LOADLISTBOX_COLUMNS(const char* table_name, HWND list_box) {
  return Unreported([&] {
    window::LoadColumnNames(table_name, list_box);
    return int16_t{1};
  });
}

QUIL_EXPORT int16_t DB_GETLBITEMLENGTH(HWND list_box, int16_t item, int16_t field) {
  return Unreported([&] {
    const std::optional<std::string> text = window::ListBoxField(list_box, item, field);
    return text.has_value() ? static_cast<int16_t>(std::min<std::size_t>(text->size(), INT16_MAX))
                            : int16_t{0};
  });
}

QUIL_EXPORT int16_t DB_GETLBITEM(HWND list_box, int16_t item, int16_t field, char* buffer) {
  return Unreported([&] {
    const std::optional<std::string> text = window::ListBoxField(list_box, item, field);
    if (!text.has_value() || buffer == nullptr) return int16_t{0};
    const std::string_view trimmed = window::TrimLeadingBlanks(window::TrimTrailingControls(*text));
    quil::CopyOut(trimmed, buffer, trimmed.size() + 1);
    return int16_t{1};
  });
}

// ---- Edit binding ------------------------------------------------------------------

QUIL_EXPORT int16_t DB_EDITATTACH(QXUSER user, QXTABLE table, const char* column, HWND edit) {
  return window::TableCall("DB_EditAttach", user, table, [&](Session& session) {
    return window::EditAttach(session, user, table, column, edit);
  });
}

QUIL_EXPORT int16_t DB_EDITDETACH(QXUSER user, QXTABLE table, const char* column) {
  return window::TableCall("DB_EditDetach", user, table, [&](Session& session) {
    return window::EditDetach(session, user, table, column);
  });
}

QUIL_EXPORT int16_t DB_EDITSDETACH(QXUSER user, QXTABLE table) {
  return AlwaysOk("DB_EditsDetach", user, table, [&] { window::EditsDetach(user, table); });
}

QUIL_EXPORT int16_t DB_EDITSCLEAR(QXUSER user, QXTABLE table) {
  return AlwaysOk("DB_EditsClear", user, table, [&] { window::EditsClear(user, table); });
}

QUIL_EXPORT int16_t DB_EDITSADDTOTABLE(QXUSER user, QXTABLE table) {
  return window::TableCall("DB_EditsAddToTable", user, table, [&](Session& session) {
    return window::EditsAddToTable(session, user, table);
  });
}

QUIL_EXPORT int16_t DB_EDITSUPDATEROW(QXUSER user, QXTABLE table) {
  return window::TableCall("DB_EditsUpdateRow", user, table, [&](Session& session) {
    return window::EditsUpdateRow(session, user, table);
  });
}

QUIL_EXPORT int16_t DB_EDITSFROMROW(QXUSER user, QXTABLE table) {
  return window::TableCall("DB_EditsFromRow", user, table, [&](Session& session) {
    return window::EditsFromRow(session, user, table);
  });
}
