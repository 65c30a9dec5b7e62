// The command language of DB_DO: one command per text, read into a Command
// here and run by DB_DO over the procedures the exports use (row_changes.h,
// the import exports, the transaction exports).
//
//   UPDATE {table} [RESTRICT ( {condition} )] SET ( {set expression} )
//   DELETE {table} [RESTRICT ( {condition} )]
//   INSERT INTO {table} FROM ASCII FILE {file name} BY COLUMNS
//   INSERT INTO {table} FROM ASCII FILE {file name} DELIMITED BY {character}
//   BEGIN WORK | COMMIT WORK | ROLLBACK WORK
//
// Lexical rules. A word is a run of "#", "0"-"9", "A"-"Z", "_", "a"-"z";
// blanks (the space and the control characters) before a word are skipped,
// and a word ends at the first other character. Keywords match without
// regard to case. A file name is a run of the characters 33 to 128. The
// text of RESTRICT and SET runs from "(" (the next character after blanks)
// to the first ")" outside ^ literals, so a condition cannot hold
// parentheses of its own.
//
// A command must end where its grammar ends: text left over after it (only
// blanks may follow) makes it "not a valid database command" instead of
// being ignored, so that a mistyped keyword ("DELETE Calls RESTRICTED (...)")
// can never turn into a change of every row.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/frame.h"

namespace quil::query {

enum class CommandKind {
  kUpdate,
  kDelete,
  kImportFixed,      // INSERT INTO ... BY COLUMNS
  kImportDelimited,  // INSERT INTO ... DELIMITED BY {character}
  kBeginWork,
  kCommitWork,
  kRollbackWork,
};

struct Command {
  CommandKind kind = CommandKind::kBeginWork;
  std::string table;  // UPDATE, DELETE, INSERT.
  // The RESTRICT text; none: every row.
  std::optional<std::string> condition;
  std::string set_expression;  // UPDATE.
  std::string file;            // INSERT.
  char delimiter = ' ';        // INSERT ... DELIMITED BY.
};

// Reads one command. A malformed one fails with kInvalidInput and its
// message ("No command has been specified.", "( expected in "UPDATE"
// command.", ""{word}" is not a valid database command.", ...). Nothing is
// looked up: table names and files are checked when the command runs.
StatusOr<Command> ParseCommand(std::string_view text);

// ---- The table a command works on ------------------------------------------------

// The table handle a command uses: the one the session holds on the table
// of that name in its open catalogs, or one opened for the command. A
// CommandTable that opened its handle closes it when it goes, on every path.
class CommandTable {
 public:
  // Finds or opens the table; the table-open step's failure (its entries
  // added, kReported) when it cannot be opened.
  static StatusOr<CommandTable> Resolve(frame::Session& session, std::string_view name);

  CommandTable(CommandTable&& other) noexcept;
  CommandTable& operator=(CommandTable&&) = delete;
  CommandTable(const CommandTable&) = delete;
  CommandTable& operator=(const CommandTable&) = delete;
  ~CommandTable();

  frame::Handle handle() const { return handle_; }
  bool opened_here() const { return opened_here_; }
  // Closes a handle opened for the command now, in a storage call scope of
  // its own, and returns the close's outcome; nothing for a handle the
  // session held already.
  Status Release();

 private:
  CommandTable(frame::Handle user, frame::Handle handle, bool opened_here)
      : user_(user), handle_(handle), opened_here_(opened_here) {}

  frame::Handle user_;
  frame::Handle handle_;
  bool opened_here_;
};

}  // namespace quil::query
