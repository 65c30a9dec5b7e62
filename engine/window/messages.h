// The window helpers' fixed texts.
#pragma once

#include <string_view>

namespace quil::window::msg {

// ---- List and combo box loaders --------------------------------------------
inline constexpr std::string_view kListBoxBinary =
    "\"DB_TableToListBox\" does not support tables with Binary columns.";
inline constexpr std::string_view kListBoxMemo =
    "\"DB_TableToListBox\" does not support tables with Memo columns.";
inline constexpr std::string_view kTooManyTabStops =
    "\"DB_TableToListBox\" can set at most 100 tab stops.";
inline constexpr std::string_view kComboBinary =
    "\"DB_ColumnToComboBox\" cannot display Binary fields.";
inline constexpr std::string_view kComboMemo =
    "\"DB_ColumnToComboBox\" cannot display Memo fields.";
inline constexpr std::string_view kColumnUnknown =
    "Column \"{column}\" does not exist in the table.";
inline constexpr std::string_view kOutOfMemory = "Out of memory.";
// The box of the step that splits an expression from its order clause.
inline constexpr std::string_view kSplitOutOfMemory = "Out of memory";
inline constexpr std::string_view kSplitCaption = "DBMS Error";

// The private session of the expression loaders, its derived tables, and
// the part of a name that marks the engine's private tables.
inline constexpr std::string_view kPrivateUser = "qxRDBMS@";
inline constexpr std::string_view kListBoxTable = "QX@@QX@4";
inline constexpr std::string_view kComboBoxTable = "QX@@QX@5";
inline constexpr std::string_view kPrivateTableMark = "qx@@qx@";
// The date a Date column's tab stop is measured with: 27 September 1993.
inline constexpr std::string_view kSampleDate = "19930927";

// ---- Edit binding ----------------------------------------------------------
inline constexpr std::string_view kAttachBinary =
    "\"DB_EditAttach\" does not support Binary columns.";
inline constexpr std::string_view kNotAValidDate =
    "\"{text}\" is not a valid date in the format \"{format}\"";
inline constexpr std::string_view kCaretInValue =
    "Column \"{column}\" cannot take a value that contains \"^\".";
inline constexpr std::string_view kNotANumber =
    "Column \"{column}\" takes a number; \"{text}\" is not one.";

// ---- Table viewer ----------------------------------------------------------
inline constexpr std::string_view kViewerOutOfMemory = "Out of memory";
inline constexpr std::string_view kViewerCaption = "Table Viewer";
inline constexpr std::string_view kBinaryData = "** data **";
// What DB_GETROWBYREF says of a reference whose row is gone.
inline constexpr std::string_view kRowGone =
    "Could not find a row in the table that matches the reference.";

}  // namespace quil::window::msg
