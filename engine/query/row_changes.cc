#include "query/row_changes.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/api/memory.h"
#include "query/base_cursor.h"
#include "query/column_values.h"
#include "query/condition.h"
#include "query/integrity.h"
#include "query/messages.h"
#include "query/numbers.h"
#include "query/set_expression.h"

namespace quil::query {
namespace {

using storage::TableStore;

// Free memory the changes require before they start.
constexpr std::uint32_t kChangeMemory = 1000;
constexpr std::uint32_t kDeleteMemory = 500;

Status Refuse(std::string_view text) {
  return Status::InvalidInput(std::string(text));
}

// The free memory now, once per call: the reading is dear (the system is
// asked each time), so the guards of one call share it.
std::uint64_t FreeMemory() {
  return GetFreeSpace(0);
}

Status EnoughMemory(std::uint64_t free_memory, std::uint32_t bytes) {
  return free_memory < bytes ? Refuse(msg::kOutOfMemory) : Status::Ok();
}

Status EnoughMemory(std::uint32_t bytes) {
  return EnoughMemory(FreeMemory(), bytes);
}

BaseCursor& CursorOf(OpenTable& table) {
  return *table.cursor().PrimaryCursor();
}

TableStore& FileOf(OpenTable& table) {
  return *CursorOf(table).table_file();
}

// The cursor-on-a-row test of the changes of the current row: a row was
// reached, and the table file stands on it (not past an end, not on a row
// that is deleted already) -- a write there would append a row instead.
Status RequireCurrentRow(const OpenTable& table, std::string_view call, std::string_view lead_in) {
  QUIL_RETURN_IF_ERROR(table.RequireRow(call, lead_in));
  BaseCursor* cursor = table.cursor().PrimaryCursor();
  const TableStore* file = cursor != nullptr ? cursor->table_file() : nullptr;
  if (file == nullptr || file->at_end() || file->at_start() || file->deleted() ||
      file->current_record() < 1) {
    std::string text = Fill(Fill(msg::kNotOnRowLead, "call", call), "lead_in", lead_in);
    text += msg::kNotOnRowRest;
    return Status::InvalidInput(std::move(text));
  }
  return Status::Ok();
}

// Reads the current row again, so that the record buffer holds it as
// stored whatever puts were made since it was fetched.
Status ReadCurrentAgain(OpenTable& table) {
  TableStore& file = FileOf(table);
  return file.GoToRow(file.current_record());
}

// ---- Adding ---------------------------------------------------------------------------

// The common end of every add: defaults and auto keys, the key check, the
// append.
Status FinishAdd(frame::Session& session, OpenTable& table, bool keep_auto_keys = false) {
  QUIL_ASSIGN_OR_RETURN(bool assigned, keep_auto_keys ? FillDefaultsKeepingAutoKeys(table)
                                                      : FillDefaultsAndAutoKeys(table));
  if (Status checked = CheckAddedKey(table); !checked.ok()) {
    return frame::Chain(session, checked,
                        Status::Reported(Fill(msg::kAddViolates, "table", table.table().name())));
  }
  return AppendWithAutoKey(table, assigned);
}

template <typename Writes>
Status AddWith(frame::Session& session, OpenTable& table, Writes&& writes,
               bool keep_auto_keys = false) {
  BufferClear(table);
  if (Status written = writes(); !written.ok()) {
    return frame::Chain(session, written, frame::ErrorIn("DB_AddRow"));
  }
  return FinishAdd(session, table, keep_auto_keys);
}

Status RefuseAdd(OpenTable& table, std::uint64_t free_memory) {
  QUIL_RETURN_IF_ERROR(EnoughMemory(free_memory, kChangeMemory));
  if (!table.table().is_base()) return Refuse(msg::kAddToDerived);
  return Status::Ok();
}

// ---- Updating -----------------------------------------------------------------------

// The common part of every update of the current row: `writes` fills the
// record buffer, then the key check with the update actions, then the row
// is rewritten and its key becomes the current key. A failure to write
// names `function` (DB_UpdateRow unless told otherwise).
template <typename Writes>
Status UpdateWith(ChangeRun& run, OpenTable& table, Writes&& writes,
                  std::string_view function = "DB_UpdateRow") {
  frame::Session& session = run.session();
  if (Status written = writes(); !written.ok()) {
    return frame::Chain(session, written, frame::ErrorIn(function));
  }
  if (Status checked = CheckUpdatedKey(run, table); !checked.ok()) {
    return frame::Chain(
        session, checked,
        Status::Reported(Fill(msg::kUpdateViolates, "table", table.table().name())));
  }
  if (Status rewritten = table.cursor().WriteRecord(); !rewritten.ok()) {
    return frame::Chain(session, rewritten, frame::ErrorIn(function));
  }
  table.RecomputeCurrentKey();
  return Status::Ok();
}

// The set expression's items written in order on the current row.
Status WriteItems(frame::Session& session, OpenTable& table, const std::vector<SetItem>& items) {
  for (const SetItem& item : items)
    QUIL_RETURN_IF_ERROR(WriteEvaluated(session, table, item));
  return Status::Ok();
}

StatusOr<std::vector<SetItem>> ParseUpdate(frame::Session& session, OpenTable& table,
                                           std::string_view set_expression) {
  if (!table.table().is_base()) return Refuse(msg::kUpdateDerived);
  // All blanks is no set expression either (UPDATE ... SET ( ) of DB_DO).
  if (IsBlankCondition(set_expression)) return Refuse(msg::kUpdateValuesMissing);
  const std::uint64_t free_memory = FreeMemory();
  QUIL_RETURN_IF_ERROR(EnoughMemory(free_memory, kChangeMemory));
  return ParseSetExpression(session, table, set_expression, SetMode::kExpression, free_memory);
}

// ---- Deleting -----------------------------------------------------------------------

// Deletes the row the table stands on (read again): its delete actions, the
// deletion, the move to the next row. Returns whether there is one.
StatusOr<bool> DeleteCurrent(ChangeRun& run, OpenTable& table) {
  QUIL_RETURN_IF_ERROR(EnoughMemory(kDeleteMemory));
  if (!table.table().is_base()) return Refuse(msg::kDeleteDerived);
  QUIL_RETURN_IF_ERROR(ReadCurrentAgain(table));
  QUIL_RETURN_IF_ERROR(ApplyDeleteActions(run, table));
  TableStore& file = FileOf(table);
  if (Status deleted = file.DeleteCurrent(); !deleted.ok()) {
    return frame::Chain(run.session(), deleted,
                        Status::Reported(std::string(msg::kDeletePhysical)));
  }
  if (Status moved = file.Skip(1); !moved.ok()) return moved;
  const bool found = !file.at_end();
  if (found) table.RecomputeCurrentKey();
  return found;
}

// The record numbers of every row of `table` that satisfies `condition`,
// in the order the conditional walk visits them.
StatusOr<std::vector<std::int32_t>> SatisfyingRecords(frame::Session& session, OpenTable& table,
                                                      std::string_view condition) {
  std::vector<std::int32_t> records;
  bool found = false;
  QUIL_RETURN_IF_ERROR(FetchFirstWhere(session, table, condition, FetchMode::kFirst, &found));
  while (found) {
    records.push_back(FileOf(table).current_record());
    QUIL_RETURN_IF_ERROR(FetchNextWhere(session, table, FetchMode::kNext, &found));
  }
  return records;
}

// Puts the table on record `record` when that row is still visible and
// still satisfies the table's condition; whether it does.
StatusOr<bool> StandOnSatisfying(frame::Session& session, OpenTable& table, std::int32_t record) {
  TableStore& file = FileOf(table);
  QUIL_RETURN_IF_ERROR(file.GoToRow(record));
  if (file.current_record() != record || !file.IsVisible()) return false;
  table.RecomputeCurrentKey();
  table.set_positioned();
  const Condition* condition = ConditionOf(table);
  if (condition == nullptr) return true;
  return EvaluateCondition(session, table, *condition);
}

}  // namespace

// ---- Exported procedures --------------------------------------------------------------

Status AddRow(frame::Session& session, OpenTable& table, std::string_view set_expression) {
  const std::uint64_t free_memory = FreeMemory();
  QUIL_RETURN_IF_ERROR(RefuseAdd(table, free_memory));
  if (IsBlankCondition(set_expression)) return Refuse(msg::kAddValuesMissing);
  QUIL_ASSIGN_OR_RETURN(
      std::vector<SetItem> items,
      ParseSetExpression(session, table, set_expression, SetMode::kLiteral, free_memory));
  return AddWith(session, table, [&]() -> Status {
    for (const SetItem& item : items)
      QUIL_RETURN_IF_ERROR(WriteLiteral(session, *item.binding, item.text));
    return Status::Ok();
  });
}

Status AddRowFromValues(frame::Session& session, OpenTable& table,
                        std::span<const ColumnValue> values) {
  QUIL_RETURN_IF_ERROR(RefuseAdd(table, FreeMemory()));
  return AddWith(session, table, [&]() -> Status {
    for (const ColumnValue& value : values)
      QUIL_RETURN_IF_ERROR(WriteLiteral(session, *value.binding, value.text));
    return Status::Ok();
  });
}

Status AddRowFromTexts(frame::Session& session, OpenTable& table,
                       std::span<const ColumnValue> values, RowTexts how, std::size_t* failed) {
  *failed = values.size();
  QUIL_RETURN_IF_ERROR(RefuseAdd(table, FreeMemory()));
  const auto write = [&](const ColumnValue& value) -> Status {
    const schema::ColumnType type = value.binding->column->type();
    // Given as empty, not left out: the empty value, not the default.
    if (value.text.empty()) {
      if (type == schema::ColumnType::kAutoKey || type == schema::ColumnType::kBinary) {
        return Status::Ok();
      }
      return WriteWhole(*value.binding, "");
    }
    if (type == schema::ColumnType::kBinary && how.binary_bytes) {
      return PutBinary(
          *value.binding,
          std::span(reinterpret_cast<const std::uint8_t*>(value.text.data()), value.text.size()));
    }
    if (type == schema::ColumnType::kAutoKey && how.keep_auto_keys) {
      const std::optional<double> number = ReadNumber(TrimBlanks(value.text));
      if (!number.has_value() || *number < 1 || *number > INT32_MAX ||
          *number != std::floor(*number)) {
        return Refuse(msg::kSetInvalidNumeric);
      }
      return PutAutoKey(*value.binding, static_cast<std::int32_t>(*number));
    }
    return WriteLiteral(session, *value.binding, value.text);
  };
  return AddWith(
      session, table,
      [&]() -> Status {
        for (std::size_t i = 0; i < values.size(); ++i) {
          if (Status written = write(values[i]); !written.ok()) {
            *failed = i;
            return written;
          }
        }
        return Status::Ok();
      },
      how.keep_auto_keys);
}

Status BufferAdd(frame::Session& session, OpenTable& table) {
  if (!table.table().is_base()) return Refuse(msg::kAddToDerived);
  return FinishAdd(session, table);
}

Status UpdateRow(frame::Session& session, OpenTable& table, std::string_view set_expression) {
  QUIL_ASSIGN_OR_RETURN(std::vector<SetItem> items, ParseUpdate(session, table, set_expression));
  QUIL_RETURN_IF_ERROR(RequireCurrentRow(table, "DB_UpdateRow", msg::kLeadInUpdating));
  QUIL_RETURN_IF_ERROR(ReadCurrentAgain(table));
  ChangeRun run(session);
  return UpdateWith(run, table, [&] { return WriteItems(session, table, items); });
}

Status BufferUpdate(frame::Session& session, OpenTable& table) {
  if (!table.table().is_base()) return Refuse(msg::kUpdateDerived);
  QUIL_RETURN_IF_ERROR(RequireCurrentRow(table, "DB_BufferUpdate", msg::kLeadInUpdating));
  ChangeRun run(session);
  // The buffer already holds the row's new values: nothing to write first.
  return UpdateWith(
      run, table, [] { return Status::Ok(); }, "DB_BufferUpdate");
}

namespace {

// Runs `change(ChangeRun&) -> Status` on every row that meets `condition`,
// standing on each in turn; a row that no longer meets it when its turn
// comes is passed over. The first failure ends the run.
template <typename Change>
Status ChangeEverySatisfying(frame::Session& session, OpenTable& table, std::string_view condition,
                             std::int32_t* changed, Change&& change) {
  if (changed != nullptr) *changed = 0;
  QUIL_ASSIGN_OR_RETURN(std::vector<std::int32_t> records,
                        SatisfyingRecords(session, table, condition));
  ChangeRun run(session);
  for (std::int32_t record : records) {
    QUIL_ASSIGN_OR_RETURN(bool satisfies, StandOnSatisfying(session, table, record));
    if (!satisfies) continue;
    QUIL_RETURN_IF_ERROR(change(run));
    if (changed != nullptr) ++*changed;
  }
  return Status::Ok();
}

}  // namespace

Status UpdateRows(frame::Session& session, OpenTable& table, std::string_view condition,
                  std::string_view set_expression, std::int32_t* changed) {
  if (changed != nullptr) *changed = 0;
  if (!table.table().is_base()) return Refuse(msg::kUpdateRowsDerived);
  QUIL_ASSIGN_OR_RETURN(std::vector<SetItem> items, ParseUpdate(session, table, set_expression));
  return ChangeEverySatisfying(session, table, condition, changed, [&](ChangeRun& run) {
    return UpdateWith(run, table, [&] { return WriteItems(session, table, items); });
  });
}

StatusOr<bool> DeleteRow(frame::Session& session, OpenTable& table) {
  QUIL_RETURN_IF_ERROR(RequireCurrentRow(table, "DB_DeleteRow", msg::kLeadInDeleting));
  ChangeRun run(session);
  return DeleteCurrent(run, table);
}

Status DeleteRows(frame::Session& session, OpenTable& table, std::string_view condition,
                  std::int32_t* changed) {
  if (changed != nullptr) *changed = 0;
  if (!table.table().is_base()) return Refuse(msg::kDeleteDerived);
  return ChangeEverySatisfying(session, table, condition, changed,
                               [&](ChangeRun& run) { return DeleteCurrent(run, table).status(); });
}

// ---- What the referential actions call back ---------------------------------------

Status UpdateLinkedRow(ChangeRun& run, OpenTable& table, const std::vector<LinkedValue>& values) {
  return UpdateWith(run, table, [&]() -> Status {
    for (const LinkedValue& value : values) {
      ColumnBinding* binding = table.BindingOf(*value.column);
      if (binding == nullptr) continue;
      QUIL_RETURN_IF_ERROR(WriteWhole(*binding, value.text));
    }
    return Status::Ok();
  });
}

Status DeleteLinkedRow(ChangeRun& run, OpenTable& table) {
  StatusOr<bool> deleted = DeleteCurrent(run, table);
  return deleted.ok() ? Status::Ok() : deleted.status();
}

}  // namespace quil::query
