/*
 * Loads the catalog definition once, then runs each selected base table through its file checks,
 * which all add to one result.
 */
#include "check/check.h"

#include "check/table_check.h"
#include "dbcheck/catalog_file.h"

namespace quil::check {

std::string FormatFinding(const Finding& finding) {
  return finding.file + ": table \"" + finding.table + "\": " + finding.what;
}

CheckResult CheckCatalog(const std::string& catalog_file, const std::string& table) {
  CheckResult result;
  dbcheck::CatalogFile catalog;
  std::string error;
  if (!dbcheck::ReadCatalogFile(catalog_file, &catalog, &error)) {
    result.error = BaseName(catalog_file) + ": " + error;
    return result;
  }
  bool found = table.empty();
  for (const CatalogTable& entry : catalog.tables) {
    if (!table.empty() && !SameName(entry.name, table)) continue;
    // Set before the kind test, so naming a derived table gives no error, just zero tables
    // checked.
    found = true;
    if (entry.kind != 1) continue;  // A derived table has no files of its own.
    ++result.tables_checked;
    // Made anew for each table: per-file counts restart, while findings and faults add up in
    // result.
    Findings findings(&result.findings, &result.fault_count, entry.name);
    DataFile data;
    // Must run first: it fills the data the checks below take. On false they are skipped and the
    // next table follows.
    if (!CheckDataFile(entry, catalog.directory, &data, &findings)) continue;
    CheckPrimaryKey(entry, data, &findings);
    CheckMemoFile(entry, catalog.directory, data, &findings);
    CheckBinaryFile(entry, catalog.directory, data, &findings);
    CheckIndexFiles(entry, catalog.directory, data, &findings);
  }
  if (!found)
    result.error = "Table \"" + table + "\" does not exist in catalog \"" + catalog.name + "\".";
  return result;
}

}  // namespace quil::check
