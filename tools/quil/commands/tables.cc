// quil tables: the tables of a catalog with their files and row counts.
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "../catalog.h"
#include "../command.h"
#include "../text.h"
#include "../text_table.h"
#include "dbcheck/files.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

// Prints one line for each table of a catalog. RunTables opens the catalog for reading, parses its
// schema listing and opens the tables in turn. A derived table is counted by walking its cursor, a
// base table from the bytes of its data file, and index files are found on disk by name. The lines
// collect in a text table that is printed after the last one, so a failure on one table ends the
// command without a listing.
constexpr const char* kDescription =
    "Lists every table of the catalog: its kind (base or derived), data file, the live rows\n"
    "and the rows marked deleted (until a pack removes them), and its index files.";

struct TablesOptions {
  std::string catalog;
};

// The index files on disk: the index name, three digits, ".NDX" or ".NTX".
std::string IndexFiles(const std::string& directory, const std::string& index_name) {
  std::vector<std::string> names;
  FindData found;
  FindHandle* search = nullptr;
  int code = FindFirst(directory + index_name + "*.*", 0, &found, &search);
  for (; code == kDosOk; code = FindNext(search, &found)) {
    const std::string name = Upper(found.name);
    const std::string stem = Upper(index_name);
    // Seven characters follow the index name: three digits and a four-character extension. For
    // CALLS, "calls001.ndx" has 5 + 7 = 12 and passes; "callsx001.ndx" has 13 and does not, though
    // the search pattern lets it in. The length test comes first, so the digit range cannot run
    // past the end of a short name.
    const bool numbered = name.size() == stem.size() + 7 && name.starts_with(stem) &&
                          std::all_of(name.begin() + static_cast<long>(stem.size()),
                                      name.begin() + static_cast<long>(stem.size()) + 3,
                                      [](char c) { return c >= '0' && c <= '9'; }) &&
                          (name.ends_with(".NDX") || name.ends_with(".NTX"));
    if (numbered) names.push_back(found.name);
  }
  FindClose(search);
  // Sorted so that the list does not depend on the order in which the search returns names.
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "" : " ") + name;
  return list;
}

// records is set for base tables and stays -1 for derived ones, whose Deleted cell is a dash.
struct Counts {
  long live = 0;
  std::int32_t records = -1;
};

// A derived table's rows are what its cursor yields.
bool CountDerivedRows(QXUSER user, QXTABLE table, Counts* counts) {
  // A table without rows is a success with live at 0: the return value tells of a failed call,
  // found of a row.
  std::uint8_t found = 0;
  if (DB_GETFIRSTROW(user, table, &found) == 0) return false;
  while (found != 0) {
    ++counts->live;
    if (DB_GETNEXTROW(user, table, &found) == 0) return false;
  }
  return true;
}

// A base table's rows are the data file's records, counted from its bytes,
// so that a damaged index cannot hide rows: the engine counts the records
// from the file size (after the catalog opening has finished any
// interrupted commit), the deletion flags say which are live.
bool CountBaseRows(QXUSER user, QXTABLE table, const std::string& data_file, Counts* counts) {
  if (DB_GETNUMROWS(user, table, &counts->records) == 0) return false;
  const std::optional<dbcheck::FileBytes> bytes = dbcheck::ReadWholeFile(data_file);
  // The header size and record length are 16-bit numbers at offsets 8 and 10, so 12 bytes must be
  // there.
  if (!bytes || !bytes->Has(0, 12)) return false;
  const std::size_t header = bytes->U16(8);
  const std::size_t length = bytes->U16(10);
  if (length == 0) return false;
  for (std::int32_t record = 0; record < counts->records; ++record) {
    // With a header of 66 bytes and records of 20, record 3 starts at 66 + 3 * 20 = 126. Its first
    // byte is the deletion flag.
    const std::size_t at = header + static_cast<std::size_t>(record) * length;
    if (bytes->Has(at, length) && bytes->U8(at) != '*') ++counts->live;
  }
  return true;
}

int RunTables(const TablesOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kRead)) return kExitEngineFailure;
  const auto listing = SchemaListing(catalog.user(), catalog.name());
  if (!listing) return kExitEngineFailure;
  std::vector<SchemaError> errors;
  const Schema schema = ParseSchemaText(*listing, &errors);
  const auto facts = ReadCatalogFacts(catalog.path());
  // Keeps the slash: "demo/srvca11.SC" gives "demo/". Without a slash, npos + 1 wraps to 0 and the
  // directory is empty.
  const std::string directory = catalog.path().substr(0, catalog.path().find_last_of("/\\") + 1);
  TextTable out;
  out.headers = {"Table", "Kind", "Data file", "Rows", "Deleted", "Index files"};
  out.right_aligned = {false, false, false, true, true, false};
  for (std::size_t i = 0; i < schema.tables.size(); ++i) {
    const SchemaTable& table = schema.tables[i];
    const TableScope handle(catalog.user(), table.name);
    if (!handle) return kExitEngineFailure;
    Counts counts;
    if (table.derived) {
      if (!CountDerivedRows(catalog.user(), handle.handle(), &counts)) return kExitEngineFailure;
      out.rows.push_back({table.name, "derived", "-", std::to_string(counts.live), "-", "-"});
      continue;
    }
    // Matched by position, so the facts must list the tables in the schema's order. Without facts
    // the name is empty and the index cell stays blank.
    const std::string index_name =
        facts && i < facts->tables.size() ? facts->tables[i].index_name : "";
    const std::optional<std::string> data_file = dbcheck::FindFile(directory, table.file_name);
    if (!data_file || !CountBaseRows(catalog.user(), handle.handle(), *data_file, &counts)) {
      PrintError("Cannot read the data file \"" + table.file_name + "\".");
      return kExitEngineFailure;
    }
    out.rows.push_back({table.name, "base", table.file_name, std::to_string(counts.live),
                        std::to_string(counts.records - counts.live),
                        index_name.empty() ? "" : IndexFiles(directory, index_name)});
  }
  PrintOut(FormatTextTable(out, 0));
  return kExitOk;
}

}  // namespace

void RegisterTables(CLI::App& app) {
  auto options = std::make_shared<TablesOptions>();
  CLI::App* tables = app.add_subcommand("tables", "List the tables of a catalog");
  tables->footer(kDescription);
  tables->add_option("CATALOG", options->catalog, "The catalog file")->required();
  tables->callback([options] { SetExitStatus(RunTables(*options)); });
}

}  // namespace quil::cli
