// The one engine session of a quil run, and terminal output.
#include <cstdio>
#include <string>

#include "command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

QXUSER g_user = 0;

void WarningToStderr(const char* text) {
  PrintError(text);
  PrintError("\n");
}

void Write(std::FILE* stream, std::string_view text) {
  const std::string utf8 = Utf8FromAnsi(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

}  // namespace

QXUSER Session() {
  if (g_user == 0) {
    g_user = DB_INIT("QUIL", 0);
    if (g_user != 0) DB_SETWARNINGPROC(g_user, &WarningToStderr);
  }
  return g_user;
}

void EndSession() {
  if (g_user != 0) DB_EXIT(g_user);
  g_user = 0;
}

void PrintOut(std::string_view text) {
  Write(stdout, text);
}
void PrintError(std::string_view text) {
  Write(stderr, text);
}

}  // namespace quil::cli
