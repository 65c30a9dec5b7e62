// quil do: commands of the engine's command language -- given as arguments,
// or read from a script, one a line -- each saying what it changed, with
// --atomic all in one transaction.
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../catalog.h"
#include "../command.h"
#include "../text.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Runs each COMMAND in turn, or with -f the commands of FILE (\"-\": standard input), one a\n"
    "line (blank lines and lines that start with # or -- are passed over), and stops at the\n"
    "first that fails (the ones before it keep their changes, unless --atomic: then all run\n"
    "in one transaction that is rolled back when one fails). Each says what it changed:\n"
    "  UPDATE table [RESTRICT ( condition )] SET ( column = expression, ... )\n"
    "  DELETE table [RESTRICT ( condition )]\n"
    "  INSERT INTO table FROM ASCII FILE file BY COLUMNS | DELIMITED BY character\n"
    "  BEGIN WORK | COMMIT WORK | ROLLBACK WORK\n"
    "Text literals are written between ^ characters: Status = ^Closed^. A condition is\n"
    "predicates (column = ^text^, Qty > 5, Name ~ ^Sm*^ with * and ? as wildcards; the\n"
    "operators = <> < <= > >= ~) joined by .AND. and .OR., taken left to right. A command as\n"
    "an argument is quoted for the shell; in a script file it needs no quoting.";

struct DoOptions {
  std::string catalog;
  std::vector<std::string> commands;
  std::string file;
  bool atomic = false;
};

// A command with where it came from: "command 2" or "script.txt:4".
struct Numbered {
  std::string text;
  std::string where;
};

// What a command that succeeded changed, in words: "Updated 3 rows of
// "srvca"." ("" for the transaction statements).
std::string Changed(const std::string& command, std::int32_t rows) {
  std::vector<std::string> words;
  for (std::size_t at = 0; words.size() < 3;) {
    at = command.find_first_not_of(" \t", at);
    if (at == std::string::npos) break;
    const std::size_t end = std::min(command.find_first_of(" \t(", at), command.size());
    words.push_back(command.substr(at, end - at));
    at = end;
  }
  if (words.size() < 2) return {};
  const std::string verb = Upper(words[0]);
  const std::string counted = std::to_string(rows) + (rows == 1 ? " row" : " rows");
  if (verb == "UPDATE") return "Updated " + counted + " of \"" + words[1] + "\".";
  if (verb == "DELETE") return "Deleted " + counted + " of \"" + words[1] + "\".";
  if (verb == "INSERT" && words.size() == 3)
    return "Added " + counted + " to \"" + words[2] + "\".";
  return {};
}

// Runs one command; DB_DO opens the table it names for the command. The
// command's report comes out when it fails, also the entries the engine
// keeps for a later delivery.
bool RunOne(QXUSER user, const Numbered& command, bool several) {
  DB_ENABLEERRORHANDLING(user, 0);
  std::int32_t rows = 0;
  const bool ok = QUIL_DO(user, command.text.c_str(), &rows) != 0;
  std::string report;
  if (ok) {
    DB_CLEARWARNINGS(user);
  } else {
    ReportCapture capture;
    DB_WARNING(user);
    report = capture.text();
  }
  DB_ENABLEERRORHANDLING(user, 1);
  if (!ok) {
    PrintError((several ? "quil do: " + command.where + ": " : std::string("quil: ")) +
               Rendered(report) + "\n");
    return false;
  }
  if (const std::string changed = Changed(command.text, rows); !changed.empty())
    PrintOut(changed + "\n");
  return true;
}

// The commands of a script, one a line.
bool ReadScript(const std::string& file, std::vector<Numbered>* commands) {
  std::ifstream opened;
  std::istream* in = &std::cin;
  const std::string source = file == "-" ? "<stdin>" : file;
  if (file != "-") {
    opened.open(Utf8FromAnsi(file), std::ios::binary);
    if (!opened) {
      PrintError("quil do: cannot read \"" + file + "\".\n");
      return false;
    }
    in = &opened;
  }
  std::string line;
  for (long number = 1; std::getline(*in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string ansi;
    if (!AnsiFromUtf8Exact(line, &ansi)) ansi = line;  // Windows-1252 already.
    const std::string_view text = Trim(ansi);
    if (text.empty() || text.starts_with("#") || text.starts_with("--")) continue;
    commands->push_back({std::string(text), source + ":" + std::to_string(number)});
  }
  return true;
}

int RunDo(const DoOptions& options) {
  std::vector<Numbered> commands;
  for (std::size_t i = 0; i < options.commands.size(); ++i)
    commands.push_back({options.commands[i], "command " + std::to_string(i + 1)});
  if (!options.file.empty() && !ReadScript(options.file, &commands)) return kExitEngineFailure;
  if (commands.empty()) {
    PrintError("quil do: no command given (as arguments or with -f FILE).\n");
    return kExitUsage;
  }
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kWrite)) return kExitEngineFailure;
  const QXUSER user = catalog.user();
  if (options.atomic && DB_BEGINWORK(user) == 0) return kExitEngineFailure;
  const bool several = commands.size() > 1 || !options.file.empty();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (RunOne(user, commands[i], several)) continue;
    if (options.atomic) {
      DB_ROLLBACKWORK(user);
      PrintError("quil do: " + commands[i].where +
                 " failed; the transaction was rolled back, nothing changed.\n");
    } else if (several) {
      PrintError("quil do: " + commands[i].where + " failed; " +
                 (i == 0 ? "none ran before it" : "the commands before it ran") + ".\n");
    }
    return kExitEngineFailure;
  }
  if (options.atomic && DB_COMMITWORK(user) == 0) {
    DB_ROLLBACKWORK(user);
    return kExitEngineFailure;
  }
  return kExitOk;
}

}  // namespace

void RegisterDo(CLI::App& app) {
  auto options = std::make_shared<DoOptions>();
  CLI::App* run = app.add_subcommand("do", "Run commands of the command language");
  run->footer(kDescription);
  run->add_option("CATALOG", options->catalog, "The catalog file")->required();
  run->add_option("COMMAND", options->commands, "A command, one argument each");
  run->add_option("-f,--file", options->file, "Read the commands from this file, one a line");
  run->add_flag("--atomic", options->atomic, "Run all commands in one transaction");
  run->callback([options] { SetExitStatus(RunDo(*options)); });
}

}  // namespace quil::cli
