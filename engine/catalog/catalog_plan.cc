// The plan of a catalog opening: what the opening would do -- the tables it
// would create, restructure, convert or adopt, the index files it would
// build, the backup copy it would write -- said line by line without doing
// any of it. The rows a restructure would copy are read and converted as
// the copy would convert them, so the plan counts the values that would
// change and names the first one that would stop the copy.
//
// A session that reads only (Session::read_only) opens a catalog by its
// plan: when no table needs work the catalog is open at once; otherwise the
// opening fails with the plan in its report, and no file has changed.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_open.h"
#include "catalog/messages.h"
#include "catalog/opening.h"
#include "catalog/table_rows.h"
#include "query/query.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::catalog {
namespace {

using namespace opening;  // NOLINT(build/namespaces): the opening's own names.
using schema::ColumnDef;
using schema::ColumnType;
using schema::TableDef;

// "Character 40", "Numeric 8.2", "Date": how a person reads a column's type.
std::string ColumnText(const ColumnDef& column) {
  const std::string width = std::to_string(column.width());
  switch (column.type()) {
    case ColumnType::kCharacter: return "Character " + width;
    case ColumnType::kNumeric:
      return "Numeric " + width +
             (column.decimals() > 0 ? "." + std::to_string(column.decimals()) : "");
    case ColumnType::kAutoKey: return "AutoKey " + width;
    case ColumnType::kDate: return "Date";
    case ColumnType::kMemo: return "Memo";
    case ColumnType::kLogical: return "Logical";
    case ColumnType::kBinary: return "Binary";
  }
  return "type " + std::to_string(static_cast<int>(column.type()));
}

bool ShapeDiffers(const ColumnDef& before, const ColumnDef& now) {
  return before.type() != now.type() || before.width() != now.width() ||
         before.decimals() != now.decimals();
}

// What copying the rows of `old_file`, read through `old_table`, into
// `table`'s layout would do: the rows, each changed column with the number
// of its values that would change, the columns dropped and added, and the
// first value the copy could not convert.
StatusOr<std::vector<std::string>> Rehearse(frame::Session& session, const TableDef& table,
                                            const TableDef& old_table, const std::string& old_file,
                                            std::string* rows_text) {
  const Handle user = session.self();
  const std::vector<const ColumnDef*> old_columns = Pointers(old_table);
  struct Pair {
    const ColumnDef* before;
    const ColumnDef* now;
    long changed = 0;
  };
  std::vector<Pair> pairs;
  for (const auto& column : table.columns()) {
    if (const ColumnDef* before = ColumnWithId(old_columns, column->id())) {
      pairs.push_back({before, column.get()});
    }
  }
  // Reading every row takes time on a large table: a busy notification of
  // its own, when none is showing.
  struct Busy {
    explicit Busy(Handle who) : user(who), begun(!frame::BusyShown(who)) {
      if (begun) frame::BeginBusy(user, msg::kCheckingCatalog);
    }
    ~Busy() {
      if (begun) frame::EndBusy(user);
    }
    Handle user;
    bool begun;
  } busy(user);
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<TableRows> from,
                        TableRows::Open(user, old_file, old_table));
  std::string failure;
  long rows = 0;
  bool found = false;
  QUIL_RETURN_IF_ERROR(from->First(&found));
  while (found && failure.empty()) {
    ++rows;
    frame::TickBusy(user);
    for (Pair& pair : pairs) {
      QUIL_ASSIGN_OR_RETURN(std::string value, from->Get(*pair.before));
      StatusOr<std::string> converted =
          query::TryConvertValue(session, *pair.before, *pair.now, value);
      if (!converted.ok()) {
        const std::string reason = converted.status().message().empty()
                                       ? Fill(frame::msg::kFatalError, "number",
                                              std::to_string(converted.status().io_code()))
                                       : converted.status().message();
        failure = FillNames(msg::kPlanCopyFails, {{"row", std::to_string(rows)},
                                                  {"column", pair.now->name()},
                                                  {"value", query::ShownValue(value)},
                                                  {"reason", reason}});
        break;
      }
      if (TrimBlanks(converted.value()) != TrimBlanks(value)) ++pair.changed;
    }
    if (failure.empty()) QUIL_RETURN_IF_ERROR(from->Next(&found));
  }
  QUIL_RETURN_IF_ERROR(from->Close());

  *rows_text = std::to_string(rows);
  std::vector<std::string> lines;
  for (const auto& column : table.columns()) {
    const auto pair = std::find_if(pairs.begin(), pairs.end(),
                                   [&](const Pair& p) { return p.now == column.get(); });
    if (pair == pairs.end()) {
      lines.push_back(FillNames(msg::kPlanColumnAdded,
                                {{"column", column->name()}, {"new", ColumnText(*column)}}));
    } else if (ShapeDiffers(*pair->before, *column)) {
      lines.push_back(
          FillNames(msg::kPlanColumnChanged, {{"column", column->name()},
                                              {"old", ColumnText(*pair->before)},
                                              {"new", ColumnText(*column)},
                                              {"changed", std::to_string(pair->changed)},
                                              {"rows", *rows_text}}));
    }
  }
  for (const ColumnDef* before : old_columns) {
    if (std::none_of(pairs.begin(), pairs.end(),
                     [&](const Pair& p) { return p.before == before; })) {
      lines.push_back(FillNames(msg::kPlanColumnDropped,
                                {{"column", before->name()}, {"old", ColumnText(*before)}}));
    }
  }
  if (!failure.empty()) lines.push_back(failure);
  return lines;
}

// The lines of one table's data file work; empty when it has none.
StatusOr<std::vector<std::string>> DataFileWork(frame::Session& session, const Decision& decision,
                                                const TableDef& table) {
  const schema::CatalogRecord& catalog = *decision.catalog;
  const std::string file = schema::DataFileName(catalog, table);
  std::vector<std::string> lines;
  std::string rows;
  switch (table.restructure_status()) {
    case kStatusNoDataFile:
      lines.push_back(FillNames(msg::kPlanNoDataFile, {{"table", table.name()}, {"file", file}}));
      break;
    case kStatusChanged: {
      const TableDef* old =
          decision.backup == nullptr ? nullptr : decision.backup->FindTable(table.name());
      if (old == nullptr) break;  // The opening itself reports it (a fatal error).
      QUIL_ASSIGN_OR_RETURN(std::vector<std::string> columns,
                            Rehearse(session, table, *old, file, &rows));
      lines.push_back(
          FillNames(msg::kPlanChanged, {{"table", table.name()}, {"rows", rows}, {"file", file}}));
      lines.insert(lines.end(), columns.begin(), columns.end());
      break;
    }
    case kStatusPrevious:
      lines.push_back(
          FillNames(msg::kPlanPrevious, {{"table", table.name()},
                                         {"old", PreviousFormatFileName(catalog, table)},
                                         {"file", file}}));
      break;
    case kStatusAdopt: {
      QUIL_ASSIGN_OR_RETURN(std::unique_ptr<ScratchCatalog> scratch, ScratchCatalog::Make(catalog));
      QUIL_ASSIGN_OR_RETURN(TableDef * fields,
                            DefinitionFromFile(session.self(), *scratch, table, file));
      if (LayoutMatches(table, *fields, file)) {
        lines.push_back(FillNames(msg::kPlanAdoptKept, {{"table", table.name()}, {"file", file}}));
        break;
      }
      QUIL_ASSIGN_OR_RETURN(std::vector<std::string> columns,
                            Rehearse(session, table, *fields, file, &rows));
      lines.push_back(FillNames(msg::kPlanAdoptCopied,
                                {{"table", table.name()}, {"rows", rows}, {"file", file}}));
      lines.insert(lines.end(), columns.begin(), columns.end());
      break;
    }
    default: break;
  }
  return lines;
}

// The lines of one table: its data file's work, then its index files'.
StatusOr<std::vector<std::string>> TableWork(frame::Session& session, const Decision& decision,
                                             const TableDef& table) {
  QUIL_ASSIGN_OR_RETURN(std::vector<std::string> lines, DataFileWork(session, decision, table));
  const int status = table.restructure_status();
  if (status == kStatusNoDataFile) return lines;  // Its index files come with it.
  if (table.restructure_needed() || (status != kStatusPresent && status != kStatusUnchanged)) {
    lines.push_back(FillNames(msg::kPlanIndexesRebuilt, {{"table", table.name()}}));
    return lines;
  }
  for (const auto& index : table.indexes()) {
    const std::string file = schema::IndexFileName(*decision.catalog, table, index->number);
    if (!IsFile(file)) {
      lines.push_back(FillNames(msg::kPlanIndexMissing, {{"table", table.name()}, {"file", file}}));
    }
  }
  return lines;
}

StatusOr<OpeningPlan> PlanLocked(frame::Session& session, schema::CatalogRecord& catalog) {
  Decision decision(session.self(), catalog);
  QUIL_RETURN_IF_ERROR(Decide(decision));
  OpeningPlan plan;
  // Work a dead process left comes first: an opening that writes finishes
  // it before it looks at any file (and nothing is read half applied).
  for (const std::string& directory : TableDirectories(catalog)) {
    QUIL_ASSIGN_OR_RETURN(const bool unfinished, storage::LeftUnfinished(directory));
    if (!unfinished) continue;
    plan.tables_need_work = true;
    plan.lines.push_back(FillNames(msg::kPlanUnfinishedCommit, {{"directory", directory}}));
  }
  for (const TableDef* table : BaseTables(catalog)) {
    QUIL_ASSIGN_OR_RETURN(std::vector<std::string> lines, TableWork(session, decision, *table));
    plan.tables_need_work = plan.tables_need_work || !lines.empty();
    plan.lines.insert(plan.lines.end(), lines.begin(), lines.end());
  }
  if (decision.restructure) {
    plan.lines.push_back(
        FillNames(decision.backup_exists ? msg::kPlanBackupRewritten : msg::kPlanBackupMissing,
                  {{"catalog", catalog.name()}, {"file", BackupFileOf(catalog)}}));
  }
  return plan;
}

}  // namespace

StatusOr<OpeningPlan> PlanOpening(frame::Session& session, schema::CatalogRecord& catalog) {
  if (catalog.open()) return OpeningPlan{};
  if (OpeningInProgress(catalog)) {
    return Status::Busy(FillNames(msg::kCatalogBeingOpened, {{"catalog", catalog.name()}}));
  }
  for (TableDef* table : catalog.TableDefs())
    table->NumberIndexes();
  const Handle user = session.self();
  StatusOr<std::unique_ptr<schema::CatalogLock>> lock =
      schema::CatalogLock::Acquire(CatalogFileOf(catalog), [user] { frame::TickBusy(user); });
  if (!lock.ok()) return lock.status();
  return PlanLocked(session, catalog);
}

Status OpenForReading(frame::Session& session, schema::CatalogRecord& catalog) {
  StatusOr<OpeningPlan> plan = PlanOpening(session, catalog);
  if (plan.ok() && !plan->tables_need_work) {
    // What is left (a backup copy to write again) waits for an opening
    // that may write.
    catalog.set_open(true);
    return Status::Ok();
  }
  if (plan.ok()) {
    session.AddWarning(FillNames(msg::kReadOnlyNeedsWork, {{"catalog", catalog.name()}}));
    for (const std::string& line : plan->lines)
      session.AddWarning(line);
  } else {
    session.AddCause(plan.status());
  }
  return Status::Reported(FillNames(msg::kCouldNotOpenCatalog, {{"catalog", catalog.name()}}));
}

}  // namespace quil::catalog
