// What the window helpers need of the engine, read through its C exports as
// an outside program reads it: the visible columns of a table handle with
// their types and widths, a column's text of the current row whatever its
// length, dates as the session's picture shows them, and calls made with
// immediate delivery off whose warning entries are taken back out of the
// session's list (probes, and inner calls whose causes the caller reports
// under its own name).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "include/quilbase.h"

namespace quil::window {

// One visible column of a table handle.
struct ColumnInfo {
  std::int16_t position = 0;  // Among the visible columns, from 1 (DB_GETTEXT_POS).
  std::string name;           // DB_COLUMNNAME.
  std::string qualified;      // DB_QUALIFIEDCOLUMNNAME: "{table}.{column}".
  std::int16_t type = 0;      // QXType_...
  std::int16_t width = 0;     // The reported width.
};

// The visible columns of an open table, in position order. Names count the
// visible columns but DB_COLUMNTYPE and DB_COLUMNWIDTH count the
// definition's list, which a PROJECT makes longer; so type and width are
// read from the definition of the table the qualified name names, at the
// column's own position there. nullopt after a failure an export reported.
std::optional<std::vector<ColumnInfo>> VisibleColumns(QXUSER user, QXTABLE table);

// The visible column `name` of an open table, found as DB_COLUMNPOS finds
// it (a qualified or a plain name, letter case ignored). nullopt when no
// visible column has the name, or the name is ambiguous: then the lookup's
// causes are added to the session's list and *ambiguous (when asked for)
// is set.
std::optional<ColumnInfo> FindVisibleColumn(frame::Session& session, QXUSER user, QXTABLE table,
                                            const char* name, bool* ambiguous = nullptr);

// Type code and width of every column of the table's definition, hidden
// ones included, found by probing positions quietly.
struct DefinitionColumn {
  std::int16_t type = 0;
  std::int16_t width = 0;
};
std::vector<DefinitionColumn> DefinitionColumns(QXUSER user, QXTABLE table);

// The text of the visible column at `position` of the current row, as
// DB_GETTEXT_POS reads it, at any length (QUIL_GETTEXTBOUNDED_POS); nullopt
// after a failure the export reported.
std::optional<std::string> ColumnText(QXUSER user, QXTABLE table, std::int16_t position);

// The session's default date picture; "" for a handle that is not a
// session's.
std::string DefaultDatePicture(QXUSER user);

// A date string as `picture` shows it: "" for no date (empty or blank);
// nullopt when the date cannot be shown that way, with the reason in
// *message when asked for.
std::optional<std::string> ShowDate(std::string_view date, std::string_view picture,
                                    std::string* message = nullptr);

// While alive, the session's immediate delivery is off; when it ends the
// caller's switch and the warning list are as they were before, so exactly
// the entries added meanwhile are gone. Added() says what they were.
class QuietCalls {
 public:
  explicit QuietCalls(QXUSER user);
  ~QuietCalls();
  QuietCalls(const QuietCalls&) = delete;
  QuietCalls& operator=(const QuietCalls&) = delete;

  // The entries added since the start, one string each.
  std::vector<std::string> Added() const;

 private:
  QXUSER user_;
  bool active_ = false;
  bool error_switch_ = true;
  frame::WarningList saved_;
};

// The entries of an inner export's report without its closing entries of
// the form "Error in "{function}"." and "Error in "{function}" for ...":
// the causes the calling export reports before its own "Error in" entry.
std::vector<std::string> CausesOf(std::vector<std::string> entries, std::string_view function);
// Adds every entry to the session's list.
void AddEntries(frame::Session& session, const std::vector<std::string>& entries);
// Adds the entries to the list of `user`'s session and flushes: delivered
// now when the session's switch is on, kept otherwise.
void ReportEntries(QXUSER user, const std::vector<std::string>& entries);

// Whether `table` is an open table handle of `user`, asked without leaving
// an entry.
bool TableIsOpen(QXUSER user, QXTABLE table);

// While alive, the exports called keep their entries in the session's list
// instead of delivering them; the caller's switch is back when it ends, so
// the calling export delivers everything in one report. Every window
// export that calls other exports runs them under one.
class DeliveryDeferred {
 public:
  explicit DeliveryDeferred(QXUSER user);
  ~DeliveryDeferred();
  DeliveryDeferred(const DeliveryDeferred&) = delete;
  DeliveryDeferred& operator=(const DeliveryDeferred&) = delete;

 private:
  QXUSER user_;
  bool error_switch_ = true;
};

// The table-handle check of the window helpers' exports, made through
// the exports without leaving an entry: the failure with the frame's text
// naming `function` when `table` is no open table handle of `user`.
Status CheckTable(QXUSER user, QXTABLE table, std::string_view function);

}  // namespace quil::window
