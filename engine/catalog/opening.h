// What catalog opening decides before it does any work, shared by the
// opening itself (catalog_open.cc) and by its plan (catalog_plan.cc), which
// says what an opening would do without doing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "schema/schema.h"

namespace quil::catalog::opening {

using frame::Handle;

// Restructure statuses of a base table during an opening.
constexpr int kStatusNoDataFile = 1;  // Create an empty data file.
constexpr int kStatusPresent = 2;     // Provisional, before the comparison.
constexpr int kStatusUnchanged = 3;
constexpr int kStatusChanged = 4;   // Copy the rows into a new layout.
constexpr int kStatusPrevious = 5;  // Convert the previous release's file.
constexpr int kStatusAdopt = 6;     // A dBase file the backup copy does not know.

// The decision of one opening: every base table's status and needs-work
// flag are in its definition, the rest here.
struct Decision {
  Decision(Handle opener, schema::CatalogRecord& record) : user(opener), catalog(&record) {}
  ~Decision();  // Releases the catalog read from the backup copy.
  Decision(const Decision&) = delete;
  Decision& operator=(const Decision&) = delete;

  Handle user;
  schema::CatalogRecord* catalog;
  schema::CatalogRecord* backup = nullptr;  // Read from the ".sco" file, when it differs.
  bool backup_exists = false;
  bool restructure = false;  // The tables are compared and the backup copy written again.
};

// Decides, under the catalog's lock and without changing a file: classifies
// every base table by its data file, compares the catalog with its backup
// copy when their stamps or bytes differ (reading the backup into
// `decision.backup`), and checks previous-release files when there is no
// backup copy. Fails with the reading's or the check's messages.
Status Decide(Decision& decision);

std::vector<schema::TableDef*> BaseTables(const schema::CatalogRecord& catalog);
std::string CatalogFileOf(const schema::CatalogRecord& catalog);
std::string BackupFileOf(const schema::CatalogRecord& catalog);
std::string PreviousFormatFileName(const schema::CatalogRecord& catalog,
                                   const schema::TableDef& table);
// The directories of the catalog's data files, as the system names them
// (ending in "/"), each once: where their commit logs lie.
std::vector<std::string> TableDirectories(const schema::CatalogRecord& catalog);
bool IsFile(std::string_view path);
const schema::ColumnDef* ColumnWithId(const std::vector<const schema::ColumnDef*>& columns,
                                      std::uint32_t id);
std::vector<const schema::ColumnDef*> Pointers(const schema::TableDef& table);

// A catalog record outside every session's lists that holds table
// definitions made for one opening (an existing dBase file's fields).
class ScratchCatalog {
 public:
  static StatusOr<std::unique_ptr<ScratchCatalog>> Make(const schema::CatalogRecord& like);
  ScratchCatalog(Handle handle, schema::CatalogRecord& record)
      : handle_(handle), record_(&record) {}
  ~ScratchCatalog();
  ScratchCatalog(const ScratchCatalog&) = delete;
  ScratchCatalog& operator=(const ScratchCatalog&) = delete;
  schema::CatalogRecord& record() { return *record_; }

 private:
  Handle handle_;
  schema::CatalogRecord* record_;
};

// An existing dBase file's fields as a table definition in `scratch`:
// column ids 1, 2, 3 in field order.
StatusOr<schema::TableDef*> DefinitionFromFile(Handle user, ScratchCatalog& scratch,
                                               const schema::TableDef& table,
                                               const std::string& file);

// Whether `fields` (a file's, from DefinitionFromFile) are exactly the
// fields the catalog makes for `table` -- names, types, widths and
// decimals in order -- and the file has the companion files the table
// needs: adopting such a file needs no copy, and keeps its AutoKey counter
// and Binary values.
bool LayoutMatches(const schema::TableDef& table, const schema::TableDef& fields,
                   const std::string& file);

}  // namespace quil::catalog::opening
