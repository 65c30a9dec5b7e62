// Where a command's rows go: standard output, or a pager when a person reads
// a table on a terminal -- $PAGER when it is set (an empty one or "cat"
// pages nowhere), else less when it is there. Text goes out as it comes, so
// that `quil show | head` ends as soon as head has its lines, and a pager
// quit early stops the command; either way the rest is not read.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quil::cli {

class Output {
 public:
  // `page`: through the pager when standard output is a terminal.
  explicit Output(bool page);
  // Closes the pager and waits until the person leaves it.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Writes Windows-1252 text as UTF-8; false once a write failed (nobody
  // reads any more), and from then on.
  bool Write(std::string_view text);

  // Standard output is a terminal (a pager or not): what is written is read
  // by a person.
  bool to_terminal() const { return terminal_; }

 private:
  std::FILE* stream_ = stdout;
  std::FILE* pager_ = nullptr;
  bool terminal_ = false;
  bool ok_ = true;
};

// The pager command for a terminal: $PAGER, or "less -FRSX" when less is
// on the PATH; empty for none.
std::string PagerCommand();

}  // namespace quil::cli
