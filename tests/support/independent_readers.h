// Runs independent_readers.py (python3-dbfread, python3-dbf, perl XBase)
// under Debian's /usr/bin/python3 and returns what it printed.
#pragma once

#include <string>
#include <string_view>

namespace quil::test {

struct ReaderOutput {
  int exit_code = -1;
  std::string out;  // Standard output; standard error is appended after "stderr:".
};

// `tool` is "dbfread", "dbf", "xbase" or "write-dbf"; `input` goes to its
// standard input.
ReaderOutput RunIndependentReader(std::string_view tool, const std::string& path,
                                  const std::string& input = "");

}  // namespace quil::test
