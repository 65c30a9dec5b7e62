#include "transfer_options.h"

#include "text_records.h"

namespace quil::cli {

char TransferOptions::DelimiterChar() const {
  if (!delimiter.empty()) return DelimiterNamed(delimiter);
  return delimited ? ',' : '\0';
}

void AddTransferOptions(CLI::App& command, TransferOptions& options, const char* file_help,
                        const char* csv_help) {
  command.add_option("CATALOG", options.catalog, "The catalog file")->required();
  command.add_option("TABLE", options.table, "The table")->required();
  command.add_option("FILE", options.file, file_help)->required();
  command.add_flag("--delimited", options.delimited, "Fields separated by \",\"");
  command
      .add_option("--delimiter", options.delimiter,
                  "Fields separated by this character (\\t or tab for a tab)")
      ->check(DelimiterProblem);
  command.add_flag("--csv", options.csv, csv_help);
}

}  // namespace quil::cli
