// quil check: an independent verifier of a catalog's table files. It reads
// the system catalog file and every data, memo, binary-column and index
// file with readers that share nothing with the engine (tools/dbcheck, and
// its own for the data, memo and binary-column files), so a fault of the
// engine's writers cannot hide itself behind the same code reading it back.
// It never writes.
//
//   table_check.h   the checks of one table: its data, memo and
//                   binary-column files, and its index files against them
//
// A new check of a table is one more Check... function there, called from
// CheckCatalog with the table's catalog definition and its DataFile.
#pragma once

#include <string>
#include <vector>

namespace quil::check {

// One thing wrong with one file of one table.
struct Finding {
  std::string file;   // The file's name as found in the directory.
  std::string table;  // The table the file belongs to.
  std::string what;   // What is wrong, as a sentence without a final full stop.
};

// "SRVCA.DBF: table "srvca": what".
std::string FormatFinding(const Finding& finding);

struct CheckResult {
  // Why the catalog could not be checked at all (unreadable catalog file,
  // unknown table); empty when the check ran.
  std::string error;
  // The findings printed: at most 20 for one file, then one line that
  // says how many more that file has.
  std::vector<Finding> findings;
  int fault_count = 0;  // Every fault found, the ones not printed included.
  int tables_checked = 0;
};

// Checks every file of every base table of the catalog in `catalog_file`,
// or of the one table named `table` (letter case ignored) when not empty.
CheckResult CheckCatalog(const std::string& catalog_file, const std::string& table);

}  // namespace quil::check
