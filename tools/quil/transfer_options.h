// What import and export both take on the command line: the catalog, the
// table, the text file and the file's layout (fixed widths, delimited or
// CSV).
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace quil::cli {

struct TransferOptions {
  std::string catalog;
  std::string table;
  std::string file;
  bool delimited = false;
  std::string delimiter;
  bool csv = false;

  // The delimiter character: the one --delimiter names, "," for
  // --delimited alone, '\0' for fixed widths.
  char DelimiterChar() const;
};

// Adds CATALOG, TABLE, FILE (described by `file_help`), --delimited,
// --delimiter and --csv (described by `csv_help`) to `command`.
void AddTransferOptions(CLI::App& command, TransferOptions& options, const char* file_help,
                        const char* csv_help);

}  // namespace quil::cli
