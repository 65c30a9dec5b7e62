// quil shell: the commands of quil on one catalog at a prompt, with line
// editing, history and completion of table and column names (GNU readline).
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <readline/history.h>
#include <readline/readline.h>

#include "../catalog.h"
#include "../command.h"
#include "../schema_text.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Opens CATALOG and reads commands at a prompt: every quil command that takes a\n"
    "catalog, written without it (\"show Calls --limit 5\", \"do UPDATE Calls SET ( ... )\"),\n"
    "and help and quit. The catalog stays open between commands, so BEGIN WORK in one\n"
    "\"do\" and COMMIT WORK in a later one make one transaction. Tab completes commands,\n"
    "keywords, table and column names; history is kept in ~/.quil_history; Ctrl-C stops a\n"
    "long listing and leaves the shell at its prompt. Standard input that is not a\n"
    "terminal is read line by line, without a prompt.";

const std::set<std::string> kCatalogCommands = {"tables",  "schema", "show",   "do",
                                                "add",     "import", "export", "pack",
                                                "reindex", "check",  "report"};

constexpr const char* kHelp =
    "Commands (the catalog is implied):\n"
    "  tables                          the tables with their files and row counts\n"
    "  schema [--full] [--pdf FILE]    the schema text, or the printed schema in a PDF file\n"
    "  show TABLE [--where C] [--order A,B] [--columns A,B] [--limit N] [--format F]\n"
    "                                  the rows (Ctrl-C stops a long listing)\n"
    "  do [--atomic] COMMAND           a command of the command language (the rest of\n"
    "                                  the line; quote each of several commands)\n"
    "  do [--atomic] -f FILE           the commands of a file, one a line\n"
    "  add TABLE VALUES                one row: the rest of the line, \"Name = ^x^, Qty = 2\"\n"
    "  import TABLE FILE [--delimited] [--delimiter C] [--csv] [--skip-header]\n"
    "                    [--date-format F]\n"
    "  export TABLE FILE [--delimited] [--delimiter C] [--csv]\n"
    "  pack TABLE, reindex TABLE\n"
    "  check [TABLE]                   verify the files of the tables\n"
    "  report TABLE [--columns A,B] [--where C] [--order A,B] [--title T] [-o FILE]\n"
    "                                  the table printed through the report writer\n"
    "  COMMAND --help                  the options of one command\n"
    "  quit                            leave (also Ctrl-D)\n";

struct ShellOptions {
  std::string catalog;
};

std::vector<std::string> g_words;  // What Tab completes.
std::set<std::string> g_columns;   // The column names among them.

// Splits a line into arguments: blanks separate them, single or double
// quotes hold blanks, a backslash takes the next character as it is.
bool SplitArguments(std::string_view line, std::vector<std::string>* args) {
  std::string current;
  // Tells an empty quoted argument from no argument at all: "" sets it without adding a character,
  // so an empty string is passed on, while a run of blanks yields nothing.
  bool in_word = false;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        // Inside quotes a backslash is an ordinary character; it escapes only outside them.
        current += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      // A backslash at the very end of the line has nothing to escape and falls through to the
      // last branch as a plain character.
      current += line[++i];
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) args->push_back(current);
      current.clear();
      in_word = false;
    } else {
      current += c;
      in_word = true;
    }
  }
  // The last word has no blank after it and is added here.
  if (in_word) args->push_back(current);
  return quote == 0;
}

// The rest of a line as the last argument, as typed, or as the quoted
// arguments it holds when it starts with a quote.
void AppendRestAsTyped(std::string_view rest, std::vector<std::string>* args) {
  if (rest.starts_with('"') || rest.starts_with('\'')) {
    std::vector<std::string> quoted;
    SplitArguments(rest, &quoted);
    args->insert(args->end(), quoted.begin(), quoted.end());
  } else {
    args->emplace_back(rest);
  }
}

// "do" takes the rest of the line as one command unless it is quoted, so
// the command language needs no shell quoting.
std::vector<std::string> DoArguments(std::string_view rest) {
  std::vector<std::string> args = {"do"};
  while (true) {
    const std::size_t from = rest.find_first_not_of(' ');
    if (from == std::string_view::npos) return args;
    rest.remove_prefix(from);
    if (!rest.starts_with("--atomic") && !rest.starts_with("--help")) break;
    const std::size_t end = std::min(rest.find(' '), rest.size());
    args.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  AppendRestAsTyped(rest, &args);
  return args;
}

// "add TABLE VALUES": the rest of the line after the table is the values,
// as typed (a set expression needs no shell quoting), unless it is quoted.
std::vector<std::string> AddArguments(std::string_view rest) {
  std::vector<std::string> args = {"add"};
  const std::size_t from = rest.find_first_not_of(' ');
  if (from == std::string_view::npos) return args;
  rest.remove_prefix(from);
  const std::size_t end = std::min(rest.find(' '), rest.size());
  args.emplace_back(rest.substr(0, end));
  rest.remove_prefix(end);
  const std::size_t values = rest.find_first_not_of(' ');
  if (values == std::string_view::npos) return args;
  rest.remove_prefix(values);
  AppendRestAsTyped(rest, &args);
  return args;
}

char* CompletionCandidate(const char* text, int state) {
  // Readline calls this with state 0 for a new word and then again until it gets null, so the
  // position has to survive between calls.
  static std::size_t next = 0;
  if (state == 0) next = 0;
  const std::size_t length = std::strlen(text);
  while (next < g_words.size()) {
    const std::string& word = g_words[next++];
    // Compares only the typed length and ignores case, so "cal" finds Calls.
    if (strncasecmp(word.c_str(), text, length) == 0) {
      const std::string utf8 = Utf8FromAnsi(word);
      // Readline frees each candidate itself, so it must be a malloc copy.
      return strdup(utf8.c_str());
    }
  }
  return nullptr;
}

char** Complete(const char* text, int /*start*/, int /*end*/) {
  rl_attempted_completion_over = 1;  // No file names unless asked for.
  char** matches = rl_completion_matches(text, &CompletionCandidate);
  // A column name is often followed by "," (--columns a,b) or an operator:
  // no blank after it. Commands, options and keywords get one.
  bool columns = matches != nullptr;
  for (int i = matches != nullptr && matches[1] != nullptr ? 1 : 0; columns && matches[i]; ++i)
    columns = g_columns.contains(AnsiFromUtf8(matches[i]));
  rl_completion_append_character = columns ? '\0' : ' ';
  return matches;
}

void CollectWords(QXUSER user, const std::string& catalog_name) {
  // The condition language has .AND. and .OR. and no other connective.
  g_words = {"tables",        "schema",    "show",        "do",          "add",     "import",
             "export",        "pack",      "reindex",     "check",       "report",  "help",
             "quit",          "--where",   "--order",     "--columns",   "--limit", "--format",
             "--full",        "--atomic",  "--delimited", "--delimiter", "--csv",   "--skip-header",
             "--date-format", "--verbose", "UPDATE",      "DELETE",      "INSERT",  "INTO",
             "FROM",          "ASCII",     "FILE",        "RESTRICT",    "SET",     "BEGIN",
             "COMMIT",        "ROLLBACK",  "WORK",        "DELIMITED",   "BY",      "COLUMNS",
             ".AND.",         ".OR."};
  g_columns.clear();
  const auto listing = SchemaListing(user, catalog_name);
  if (!listing) return;
  std::vector<SchemaError> errors;
  const Schema schema = ParseSchemaText(*listing, &errors);
  std::set<std::string> seen(g_words.begin(), g_words.end());
  for (const SchemaTable& table : schema.tables) {
    if (seen.insert(table.name).second) g_words.push_back(table.name);
    for (const SchemaColumn& column : table.columns) {
      g_columns.insert(column.name);
      if (seen.insert(column.name).second) g_words.push_back(column.name);
    }
  }
}

// Ctrl-C at the prompt: the line typed so far goes, and the prompt comes
// again (readline calls this when a signal interrupts its reading).
int OnSignalAtPrompt() {
  if (!Interrupted()) return 0;
  ClearInterrupt();
  rl_echo_signal_char(SIGINT);
  rl_replace_line("", 0);
  rl_crlf();
  rl_on_new_line();
  rl_redisplay();
  return 0;
}

std::string HistoryFile() {
  const char* home = std::getenv("HOME");
  // Without HOME the result is empty, and RunShell then neither reads nor writes a history.
  return home == nullptr ? std::string() : std::string(home) + "/.quil_history";
}

// One line from the person (readline) or from a pipe (no prompt, no
// editing); false at the end of input.
bool ReadLine(const std::string& prompt, bool interactive, std::string* line) {
  if (!interactive) return static_cast<bool>(std::getline(std::cin, *line));
  char* raw = readline(prompt.c_str());
  // Null is the end of input (Ctrl-D), whereas an empty line comes back as an empty string.
  if (raw == nullptr) return false;
  *line = raw;
  // Empty lines are kept out of the history.
  if (*raw != '\0') add_history(raw);
  std::free(raw);
  return true;
}

// Runs one line; false when the person asked to leave.
bool RunLine(const std::string& utf8_line, const std::string& catalog_path, int* status) {
  const std::string line = AnsiFromUtf8(utf8_line);
  std::vector<std::string> args;
  const std::size_t from = line.find_first_not_of(" \t");
  if (from == std::string::npos) return true;
  const std::string_view rest = std::string_view(line).substr(from);
  if (rest.starts_with("do ") || rest == "do") {
    args = DoArguments(rest.substr(2));
  } else if (rest.starts_with("add ")) {
    args = AddArguments(rest.substr(4));
  } else if (!SplitArguments(rest, &args)) {
    PrintError("quil: a quote is not closed.\n");
    *status = kExitUsage;
    return true;
  }
  const std::string& command = args[0];
  if (command == "quit" || command == "exit") return false;
  if (command == "help" || command == "?") {
    PrintOut(kHelp);
    return true;
  }
  if (command == "shell") {
    PrintError("quil: the shell is already running.\n");
    *status = kExitUsage;
    return true;
  }
  if (kCatalogCommands.contains(command)) args.insert(args.begin() + 1, catalog_path);
  *status = RunCommandLine(std::move(args));
  return true;
}

int RunShell(const ShellOptions& options) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kWrite)) return kExitEngineFailure;
  catalog.Hold();
  const bool interactive = isatty(STDIN_FILENO) != 0;
  const std::string history = HistoryFile();
  if (interactive) {
    CollectWords(catalog.user(), catalog.name());
    rl_readline_name = "quil";
    rl_attempted_completion_function = &Complete;
    rl_basic_word_break_characters = const_cast<char*>(" \t\n\"'(),=<>+^");
    if (!history.empty()) read_history(history.c_str());
    PrintOut("quil shell on catalog \"" + catalog.name() + "\"; help lists the commands.\n");
  }
  const std::string prompt = Utf8FromAnsi(catalog.name()) + "> ";
  const std::string path = catalog.path();
  const QXUSER user = catalog.user();
  int status = kExitOk;
  std::string line;
  // Ctrl-C stops the command that runs (a long show), not the shell; at
  // the prompt it throws the line away.
  if (interactive) {
    CatchInterrupts();
    rl_catch_signals = 0;
    rl_signal_event_hook = &OnSignalAtPrompt;
  }
  while (ReadLine(prompt, interactive, &line)) {
    ClearInterrupt();
    if (!RunLine(line, path, &status)) break;
    const bool ran = line.find_first_not_of(" \t") != std::string::npos;
    if (interactive && ran && Interrupted()) PrintError("(interrupted)\n");
  }
  if (interactive && !history.empty()) write_history(history.c_str());
  // An unfinished transaction does not outlive the shell.
  if (DB_TRANSACTIONINPROGRESS(user) != 0) {
    DB_ROLLBACKWORK(user);
    PrintError("quil shell: the transaction in progress was rolled back.\n");
  }
  ReleaseHeldCatalog(user);
  return interactive ? kExitOk : status;
}

}  // namespace

void RegisterShell(CLI::App& app) {
  // The options are shared with the callback, as it runs only once the arguments are parsed.
  auto options = std::make_shared<ShellOptions>();
  CLI::App* shell = app.add_subcommand("shell", "Work on a catalog at an interactive prompt");
  shell->footer(kDescription);
  shell->add_option("CATALOG", options->catalog, "The catalog file")->required();
  shell->callback([options] { SetExitStatus(RunShell(*options)); });
}

}  // namespace quil::cli
