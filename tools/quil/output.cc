/*
 * Picks where rows go and remembers whether anybody still reads them. The constructor starts a
 * pager only when paging is asked for and standard output is a terminal, Write converts and sends
 * the text to it or to standard output, and the destructor closes or flushes.
 */
#include "output.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"

namespace quil::cli {
namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string dirs = path;
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string dir = dirs.substr(at, end - at);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

std::string PagerCommand() {
  if (const char* pager = std::getenv("PAGER"); pager != nullptr) {
    const std::string command = pager;
    // An empty PAGER also gives an empty command here; it does not fall back to less.
    return command == "cat" ? std::string() : command;
  }
  return OnPath("less") ? "less -FRSX" : "";
}

Output::Output(bool page) : terminal_(isatty(STDOUT_FILENO) != 0) {
  if (!page || !terminal_) return;
  const std::string pager = PagerCommand();
  if (pager.empty()) return;
  // Text still buffered for standard output must come out before the pager takes the terminal.
  std::fflush(stdout);
  pager_ = popen(pager.c_str(), "w");
  if (pager_ != nullptr) stream_ = pager_;
}

Output::~Output() {
  if (pager_ != nullptr) {
    pclose(pager_);
  } else if (std::fflush(stream_) != 0) {
    ok_ = false;
  }
}

bool Output::Write(std::string_view text) {
  if (!ok_) return false;
  const std::string utf8 = Utf8FromAnsi(text);
  // A person sees each line as it comes; a pipe gets whole buffers (a
  // reader that went away makes the next one fail).
  ok_ = std::fwrite(utf8.data(), 1, utf8.size(), stream_) == utf8.size() &&
        (pager_ != nullptr || !terminal_ || std::fflush(stream_) == 0);
  return ok_;
}

}  // namespace quil::cli
