#include "query/command_language.h"

#include <utility>

#include "query/condition.h"
#include "query/messages.h"
#include "query/open_table.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::query {
namespace {

constexpr std::string_view kUpdate = "UPDATE";
constexpr std::string_view kDelete = "DELETE";
// Serves only as the command's name in messages. INSERT and INTO are read as two separate words,
// so this text is never compared with input.
constexpr std::string_view kInsertInto = "INSERT INTO";

bool IsWordChar(char c) {
  return c == '#' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

bool IsFileNameChar(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 33 && code <= 128;
}

Status Malformed(std::string_view pattern, std::string_view command) {
  return Status::InvalidInput(Fill(pattern, "command", command));
}

Status NotACommand(std::string_view rest) {
  return Status::InvalidInput(Fill(msg::kNotACommand, "word", rest));
}

// The command text with a read position. A zero byte ends the text as the
// end of a C string would.
class Reader {
 public:
  // Without a zero byte find gives npos and substr keeps the whole text. The Reader holds a view,
  // so the caller's text must outlive it; names and expressions are copied into strings when they
  // enter a Command.
  explicit Reader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

  // The text ends at its first NUL, so every blank here is a space or a
  // control character.
  void SkipBlanks() { at_ = quil::SkipBlanks(text_, at_); }
  bool AtEnd() const { return at_ >= text_.size(); }
  // The text after the read position, unchanged.
  std::string_view Rest() const { return text_.substr(at_); }

  // Skips blanks and reads a word; empty when none starts there.
  std::string_view Word() {
    SkipBlanks();
    return Run(IsWordChar);
  }
  // Skips blanks and reads a file name.
  std::string_view FileName() {
    SkipBlanks();
    return Run(IsFileNameChar);
  }
  // Skips blanks and reads one character; none at the end.
  std::optional<char> Character() {
    SkipBlanks();
    if (AtEnd()) return std::nullopt;
    return text_[at_++];
  }
  // Puts the last word back (RESTRICT is optional).
  void Unread(std::string_view word) { at_ -= word.size(); }

  // The text between "(" -- the next character after blanks -- and the
  // first ")" outside ^ literals; the position moves past the ")".
  // What stands between them may not be blank: `empty` says what belongs
  // there, in the syntax-error form at the "(".
  StatusOr<std::string> Enclosed(std::string_view command, std::string_view empty) {
    SkipBlanks();
    if (AtEnd() || text_[at_] != '(') return Malformed(msg::kOpenParenthesisExpected, command);
    const std::size_t open = at_;
    const std::size_t start = ++at_;
    bool in_literal = false;
    for (; at_ < text_.size(); ++at_) {
      if (text_[at_] == '^') {
        in_literal = !in_literal;
      } else if (text_[at_] == ')' && !in_literal) {
        std::string inside(text_.substr(start, at_ - start));
        ++at_;
        if (IsBlankCondition(inside)) return SyntaxErrorIn("command", text_, open, empty);
        return inside;
      }
    }
    // A "^" without its partner hides the ")" that follows it.
    if (const std::size_t literal = UnterminatedLiteral(text_, start);
        literal != std::string_view::npos) {
      return SyntaxErrorIn("command", text_, literal, msg::kUnterminatedLiteral);
    }
    return Malformed(msg::kCloseParenthesisExpected, command);
  }

  // Nothing but blanks may follow a whole command.
  Status End() {
    SkipBlanks();
    return AtEnd() ? Status::Ok() : NotACommand(Rest());
  }

 private:
  template <typename Accept>
  std::string_view Run(Accept accept) {
    const std::size_t start = at_;
    while (at_ < text_.size() && accept(text_[at_]))
      ++at_;
    return text_.substr(start, at_ - start);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The optional RESTRICT ( {condition} ) after the table word.
Status ReadRestriction(Reader& reader, std::string_view command, Command& out) {
  const std::string_view word = reader.Word();
  if (!EqualsIgnoreCase(word, "RESTRICT")) {
    reader.Unread(word);
    return Status::Ok();
  }
  QUIL_ASSIGN_OR_RETURN(std::string condition,
                        reader.Enclosed(command, msg::kRestrictConditionEmpty));
  out.condition = std::move(condition);
  return Status::Ok();
}

StatusOr<Command> ReadUpdate(Reader& reader) {
  Command command;
  command.kind = CommandKind::kUpdate;
  command.table = reader.Word();
  if (command.table.empty()) return Malformed(msg::kCommandTableNameExpected, kUpdate);
  QUIL_RETURN_IF_ERROR(ReadRestriction(reader, kUpdate, command));
  if (!EqualsIgnoreCase(reader.Word(), "SET"))
    return Status::InvalidInput(std::string(msg::kSetExpected));
  QUIL_ASSIGN_OR_RETURN(std::string set_expression,
                        reader.Enclosed(kUpdate, msg::kSetExpressionEmpty));
  command.set_expression = std::move(set_expression);
  QUIL_RETURN_IF_ERROR(reader.End());
  return command;
}

StatusOr<Command> ReadDelete(Reader& reader) {
  Command command;
  command.kind = CommandKind::kDelete;
  command.table = reader.Word();
  if (command.table.empty()) return Malformed(msg::kCommandTableNameExpected, kDelete);
  QUIL_RETURN_IF_ERROR(ReadRestriction(reader, kDelete, command));
  QUIL_RETURN_IF_ERROR(reader.End());
  return command;
}

// A word that must be `keyword`; otherwise the command is not one, and the
// message quotes what follows the wrong word.
Status Expect(Reader& reader, std::string_view keyword) {
  if (EqualsIgnoreCase(reader.Word(), keyword)) return Status::Ok();
  return NotACommand(reader.Rest());
}

// Tests a word as Expect does, but fails with a fixed message that names what was missing instead
// of quoting the rest of the text.
Status ExpectKeyword(Reader& reader, std::string_view keyword, std::string_view message) {
  if (EqualsIgnoreCase(reader.Word(), keyword)) return Status::Ok();
  return Status::InvalidInput(std::string(message));
}

// After the file name: BY COLUMNS, or DELIMITED BY {character}.
Status ReadLayout(Reader& reader, Command& command) {
  const std::string_view word = reader.Word();
  if (EqualsIgnoreCase(word, "BY")) {
    QUIL_RETURN_IF_ERROR(ExpectKeyword(reader, "COLUMNS", msg::kColumnsExpected));
    command.kind = CommandKind::kImportFixed;
    return Status::Ok();
  }
  if (!EqualsIgnoreCase(word, "DELIMITED")) return NotACommand(reader.Rest());
  QUIL_RETURN_IF_ERROR(ExpectKeyword(reader, "BY", msg::kByExpected));
  const std::optional<char> delimiter = reader.Character();
  if (!delimiter) return Status::InvalidInput(std::string(msg::kDelimiterExpected));
  // Character has skipped blanks, so a blank can never be the delimiter. One character is taken:
  // "DELIMITED BY ;x" reads ";" and leaves "x" for End to refuse.
  if (!IsFileNameChar(*delimiter)) return Status::InvalidInput(std::string(msg::kInvalidDelimiter));
  command.kind = CommandKind::kImportDelimited;
  command.delimiter = *delimiter;
  return Status::Ok();
}

StatusOr<Command> ReadInsert(Reader& reader) {
  QUIL_RETURN_IF_ERROR(Expect(reader, "INTO"));
  Command command;
  command.table = reader.Word();
  if (command.table.empty()) return Malformed(msg::kCommandTableNameExpected, kInsertInto);
  QUIL_RETURN_IF_ERROR(Expect(reader, "FROM"));
  QUIL_RETURN_IF_ERROR(ExpectKeyword(reader, "ASCII", msg::kAsciiExpected));
  QUIL_RETURN_IF_ERROR(ExpectKeyword(reader, "FILE", msg::kFileExpected));
  command.file = reader.FileName();
  if (command.file.empty()) return Status::InvalidInput(std::string(msg::kFileNameExpected));
  // The kind still has its default, kBeginWork, up to this call. ReadLayout sets the import kind,
  // so the Command must not be used when it fails.
  QUIL_RETURN_IF_ERROR(ReadLayout(reader, command));
  QUIL_RETURN_IF_ERROR(reader.End());
  return command;
}

StatusOr<Command> ReadTransaction(Reader& reader, CommandKind kind) {
  QUIL_RETURN_IF_ERROR(Expect(reader, "WORK"));
  QUIL_RETURN_IF_ERROR(reader.End());
  Command command;
  command.kind = kind;
  return command;
}

// The table named `name` in the session's open catalogs, first match in
// the order the catalogs were loaded.
const schema::TableDef* FindInOpenCatalogs(frame::Session& session, std::string_view name) {
  for (frame::Handle handle : session.loaded_catalogs().entries()) {
    const auto* record = frame::GlobalHandles().Find<schema::CatalogRecord>(handle);
    if (record == nullptr || !record->open()) continue;
    if (const schema::TableDef* table = record->FindTable(name)) return table;
  }
  return nullptr;
}

}  // namespace

StatusOr<Command> ParseCommand(std::string_view text) {
  Reader reader(text);
  const std::string_view word = reader.Word();
  // The word is also empty when the text starts with a character outside words, such as "(", so
  // that text gets the same message as a blank one.
  if (word.empty()) return Status::InvalidInput(std::string(msg::kNoCommand));
  if (EqualsIgnoreCase(word, kUpdate)) return ReadUpdate(reader);
  if (EqualsIgnoreCase(word, kDelete)) return ReadDelete(reader);
  if (EqualsIgnoreCase(word, "INSERT")) return ReadInsert(reader);
  if (EqualsIgnoreCase(word, "BEGIN")) return ReadTransaction(reader, CommandKind::kBeginWork);
  if (EqualsIgnoreCase(word, "COMMIT")) return ReadTransaction(reader, CommandKind::kCommitWork);
  if (EqualsIgnoreCase(word, "ROLLBACK")) {
    return ReadTransaction(reader, CommandKind::kRollbackWork);
  }
  return NotACommand(word);
}

StatusOr<CommandTable> CommandTable::Resolve(frame::Session& session, std::string_view name) {
  const frame::Handle user = session.self();
  if (const schema::TableDef* table = FindInOpenCatalogs(session, name)) {
    const frame::Handle held = TableHandleOf(user, *table);
    if (held != frame::kNoHandle) return CommandTable(user, held, false);
  }
  // The catalog layer opens it (frame/upcalls.h).
  QUIL_ASSIGN_OR_RETURN(frame::Handle opened, frame::TheUpcalls().open_table_named(session, name));
  return CommandTable(user, opened, true);
}

CommandTable::CommandTable(CommandTable&& other) noexcept
    : user_(other.user_), handle_(other.handle_), opened_here_(other.opened_here_) {
  // Exactly one object may close the handle. If the source kept its flag, its destructor would
  // close the handle that the new object still uses.
  other.opened_here_ = false;
}

// The outcome of the close is dropped here. A caller that has to report a failed close calls
// Release first, after which this does nothing.
CommandTable::~CommandTable() {
  (void)Release();
}

Status CommandTable::Release() {
  if (!opened_here_) return Status::Ok();
  // Cleared before the close is tried, so a failed close is not repeated by a second Release or by
  // the destructor.
  opened_here_ = false;
  // The session is looked up again by its handle because it may have ended since Resolve; a stored
  // pointer could dangle.
  frame::Session* session = frame::FindSession(user_);
  if (session == nullptr) return Status::Ok();  // Ended meanwhile: its tables went with it.
  storage::CallScope scope(user_);
  const Status closed = CloseTableHandle(*session, handle_);
  // Finish runs even when the close failed. The close's error takes precedence in the result, and
  // the scope's own error shows only after a successful close.
  const Status written = scope.Finish();
  return closed.ok() ? written : closed;
}

}  // namespace quil::query
