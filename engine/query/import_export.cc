#include "query/import_export.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/api/file.h"
#include "platform/api/memory.h"
#include "platform/api/window.h"
#include "query/column_values.h"
#include "query/messages.h"
#include "query/navigation.h"
#include "query/row_changes.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::query {
namespace {

using schema::ColumnType;

constexpr int kDateWidthFatalError = 156;
constexpr DWORD kImportMemory = 11000;
constexpr std::uint32_t kReadBlock = 64 * 1024;
// A threshold, not a limit: the buffer is written once it reaches this size, so it can exceed it
// by part of a line.
constexpr std::size_t kWriteBlock = 64 * 1024;
constexpr std::string_view kLineEnd = "\r\n";

// The date whose width in the default picture is a Date field's width.
constexpr std::string_view kDateWidthSample = "19500416";

// One field of an imported line: the column's 0-based index among the
// table's bindings and the field's text, trailing blanks removed.
struct ImportField {
  std::size_t column = 0;
  std::string_view text;
};

Status Failure(std::string_view pattern, std::string_view file) {
  return Status::InvalidInput(Fill(pattern, "file", file));
}

// An open file of the platform layer, closed when it goes.
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // A close failure is lost here, so code that must know of it calls Close itself first.
  ~TextFile() { (void)Close(); }

  HFILE* out() { return &file_; }
  HFILE get() const { return file_; }
  int Close() {
    if (!open()) return kDosOk;
    const int code = FileClose(file_);
    // Cleared even when the close failed, so the destructor does not close the same handle again.
    file_ = HFILE{};
    return code;
  }

 private:
  bool open() const { return file_ != HFILE{}; }
  HFILE file_{};
};

// An export's file, written under a temporary name beside the target and
// renamed over it in one step once every byte is there: a failed export
// leaves an existing file as it was, and no other program ever reads half
// a file. A read-only target (or a directory) is refused before anything is
// written, as truncating it would be. The temporary file goes with the
// object unless it has replaced the target.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string_view target) : target_(target) {}
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() {
    if (!temporary_.empty()) (void)FileDelete(temporary_);
  }

  // Creates the temporary file, open for writing; false when the target
  // cannot be replaced or no temporary name is free.
  bool Create(HFILE* file) {
    UINT attributes = 0;
    if (FileGetAttributes(target_, &attributes) == kDosOk &&
        (attributes & (FA_READONLY | FA_DIRECTORY)) != 0) {
      return false;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      std::string name = target_ + ".~" + std::to_string(attempt);
      const int code = FileCreateNew(name, file);
      if (code == kDosFileExists) continue;
      if (code != kDosOk) return false;
      temporary_ = std::move(name);
      return true;
    }
    return false;
  }
  // The complete, closed temporary file takes the target's place.
  bool Replace() {
    if (FileReplace(temporary_, target_) != kDosOk) return false;
    temporary_.clear();
    return true;
  }

 private:
  static constexpr int kAttempts = 100;
  std::string target_;
  std::string temporary_;  // While it exists.
};

// The lines of a text file, each without its line end -- CR LF, or LF
// alone as files made on Linux end their lines -- read in blocks: a line
// may be of any length, and a CR LF may fall across two blocks.
class LineReader {
 public:
  explicit LineReader(HFILE file) : file_(file) {}

  // The next line into `line`; false at the end of the file. A failed read
  // is the platform's code.
  StatusOr<bool> Next(std::string& line) {
    for (;;) {
      const std::size_t end = buffer_.find('\n', searched_);
      if (end != std::string::npos) {
        const bool cr = end > start_ && buffer_[end - 1] == '\r';
        line.assign(buffer_, start_, end - start_ - (cr ? 1 : 0));
        start_ = searched_ = end + 1;
        return true;
      }
      searched_ = buffer_.size();
      if (at_end_) {
        if (start_ >= buffer_.size()) return false;
        line.assign(buffer_, start_);
        start_ = searched_ = buffer_.size();
        return true;
      }
      if (int code = ReadBlock(); code != kDosOk) return Status::IoError(code, {});
    }
  }

 private:
  int ReadBlock() {
    // Drops the lines already handed out, so the buffer holds one unfinished line plus a block.
    // `searched_` is at least `start_` here because Next has just set it so; otherwise the
    // subtraction would wrap.
    buffer_.erase(0, start_);
    searched_ -= start_;
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kReadBlock);
    std::uint32_t arrived = 0;
    const int code = FileRead(file_, buffer_.data() + had, kReadBlock, &arrived);
    // Cuts off the part the read did not fill, or the whole new block after a failure. A short
    // read does not count as the end; only a read of zero bytes does.
    buffer_.resize(had + (code == kDosOk ? arrived : 0));
    if (code == kDosOk && arrived == 0) at_end_ = true;
    return code;
  }

  HFILE file_;
  std::string buffer_;
  std::size_t start_ = 0;     // Where the next line begins.
  std::size_t searched_ = 0;  // Where the search for its CR LF goes on.
  bool at_end_ = false;
};

// Writes lines through a block buffer; the first failure sticks.
class LineWriter {
 public:
  explicit LineWriter(HFILE file) : file_(file) { buffer_.reserve(kWriteBlock); }

  // True may only mean that the line is buffered. A failure shows in the call that flushes, so the
  // caller has to finish with Flush. The class has no destructor that would do it.
  bool Write(std::string_view line) {
    buffer_.append(line);
    return buffer_.size() < kWriteBlock || Flush();
  }
  bool Flush() {
    if (buffer_.empty()) return ok_;
    std::uint32_t done = 0;
    const auto count = static_cast<std::uint32_t>(buffer_.size());
    // Once `ok_` is false, nothing more is written. A write that takes fewer bytes than asked
    // counts as a failure even if its code is good, as on a full disk.
    ok_ = ok_ && FileWrite(file_, buffer_.data(), count, &done) == kDosOk && done == count;
    buffer_.clear();
    return ok_;
  }

 private:
  HFILE file_;
  std::string buffer_;
  bool ok_ = true;
};

// The wait cursor for the lifetime of the object, then the one before it.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// The busy notification of an import, ended on every path.
class ImportBusy {
 public:
  explicit ImportBusy(frame::Handle user) : user_(user) {
    frame::BeginBusy(user_, msg::kImportBusyText.data());
  }
  ~ImportBusy() { frame::EndBusy(user_); }
  ImportBusy(const ImportBusy&) = delete;
  ImportBusy& operator=(const ImportBusy&) = delete;

 private:
  frame::Handle user_;
};

// A program's notify window answers the busy messages and may end the
// session or close the table meanwhile; the import stops then instead of
// going on with records that are gone.
Status StillThere(frame::Handle user, frame::Handle table, std::string_view function) {
  // Looks the table up by handle, not through a reference that may already dangle.
  StatusOr<OpenTable*> open = CheckTable(user, table, function);
  return open.ok() ? Status::Ok() : open.status();
}

// Splits `line` into the fields of the columns whose fields start before
// its end, one per column in order; `widths` holds the field widths (used
// by the fixed-width layout only, one per column). Empty fields are kept.
std::vector<ImportField> SplitLine(std::string_view line, char delimiter,
                                   const std::vector<std::size_t>& widths) {
  std::vector<ImportField> fields;
  std::size_t at = 0;
  for (std::size_t column = 0; column < widths.size() && at < line.size(); ++column) {
    std::size_t end = 0;
    std::size_t next = 0;
    if (delimiter == kFixedWidthLayout) {
      end = next = std::min(line.size(), at + widths[column]);
    } else {
      end = std::min(line.find(delimiter, at), line.size());
      next = end + 1;
    }
    fields.push_back({column, TrimTrailingSpaces(line.substr(at, end - at))});
    at = next;
  }
  return fields;
}

// The values of the non-empty fields of one line.
std::vector<ColumnValue> ValuesOf(OpenTable& table, std::string_view line, char delimiter,
                                  const std::vector<std::size_t>& widths) {
  std::vector<ColumnValue> values;
  for (const ImportField& field : SplitLine(line, delimiter, widths)) {
    if (field.text.empty()) continue;
    // The value points into the table's bindings but owns its text, so it does not depend on the
    // line buffer that the next read overwrites.
    values.push_back({&table.bindings()[field.column], std::string(field.text)});
  }
  return values;
}

Status CheckExportable(const OpenTable& table) {
  for (const ColumnBinding& binding : table.bindings()) {
    const ColumnType type = binding.column->type();
    if (type == ColumnType::kBinary) return Status::InvalidInput(std::string(msg::kExportBinary));
    if (type == ColumnType::kMemo) return Status::InvalidInput(std::string(msg::kExportMemo));
  }
  return Status::Ok();
}

// Appends one row's line, CR LF included, to `line`.
Status BuildLine(OpenTable& table, char delimiter, const std::vector<std::size_t>& widths,
                 std::string& line) {
  const bool fixed = delimiter == kFixedWidthLayout;
  std::vector<ColumnBinding>& bindings = table.bindings();
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    QUIL_ASSIGN_OR_RETURN(std::string text, TextOf(bindings[i]));
    if (fixed) {
      line.append(text);
      if (text.size() < widths[i]) line.append(widths[i] - text.size(), ' ');
    } else {
      if (i > 0) line.push_back(delimiter);
      line.append(TrimTrailingSpaces(text));
    }
  }
  line.append(kLineEnd);
  return Status::Ok();
}

// The field widths of the table's columns in binding order (see the top).
// Fails, when the default picture cannot write the sample date, with fatal
// error 156 added (kReported).
StatusOr<std::vector<std::size_t>> FieldWidths(frame::Session& session, OpenTable& table) {
  StatusOr<std::string> sample = frame::FormatDate(kDateWidthSample, session.default_date_format());
  if (!sample.ok()) {
    frame::FatalError(session.self(), kDateWidthFatalError);
    return Status::Reported();
  }
  std::vector<std::size_t> widths;
  widths.reserve(table.bindings().size());
  for (const ColumnBinding& binding : table.bindings()) {
    const schema::ColumnDef& column = *binding.column;
    widths.push_back(column.type() == ColumnType::kDate
                         ? sample.value().size()
                         : static_cast<std::size_t>(std::max<std::int16_t>(column.width(), 0)));
  }
  return widths;
}

}  // namespace

Status ImportAscii(frame::Session& session, OpenTable& table, std::string_view file, char delimiter,
                   std::string_view function) {
  if (!table.table().is_base()) return Status::InvalidInput(std::string(msg::kImportIntoDerived));
  TextFile text;
  if (FileOpen(file, OF_READ, text.out()) != kDosOk) return Failure(msg::kImportOpenFailed, file);
  std::vector<std::size_t> widths(table.bindings().size(), 0);
  if (delimiter == kFixedWidthLayout) {
    QUIL_ASSIGN_OR_RETURN(std::vector<std::size_t> fixed, FieldWidths(session, table));
    widths = std::move(fixed);
  }
  if (GetFreeSpace(0) < kImportMemory) return Status::OutOfMemory(std::string(msg::kOutOfMemory));

  const frame::Handle user = session.self();
  const frame::Handle handle = table.self();
  ImportBusy busy(user);
  QUIL_RETURN_IF_ERROR(StillThere(user, handle, function));
  LineReader reader(text.get());
  std::string line;
  for (;;) {
    StatusOr<bool> read = reader.Next(line);
    if (!read.ok()) return Failure(msg::kImportReadFailed, file);
    if (!read.value()) break;
    const std::vector<ColumnValue> values = ValuesOf(table, line, delimiter, widths);
    if (Status added = AddRowFromValues(session, table, values); !added.ok()) {
      return frame::Chain(session, added,
                          Status::Reported(Fill(msg::kImportAddFailed, "file", file)));
    }
    frame::TickBusy(user);
    QUIL_RETURN_IF_ERROR(StillThere(user, handle, function));
  }
  return Status::Ok();
}

Status ExportAscii(frame::Session& session, OpenTable& table, std::string_view file,
                   char delimiter) {
  QUIL_RETURN_IF_ERROR(CheckExportable(table));
  std::size_t room = 100;
  for (const ColumnBinding& binding : table.bindings()) {
    room += 2 * (static_cast<std::size_t>(std::max<std::int16_t>(binding.column->width(), 0)) + 5);
  }
  if (GetFreeSpace(0) < room) return Status::OutOfMemory(std::string(msg::kOutOfMemory));
  std::vector<std::size_t> widths;
  if (delimiter == kFixedWidthLayout) {
    QUIL_ASSIGN_OR_RETURN(std::vector<std::size_t> fixed, FieldWidths(session, table));
    widths = std::move(fixed);
  }

  WaitCursor wait;
  ReplacingFile target(file);
  TextFile text;
  if (!target.Create(text.out())) {
    return Status::InvalidInput(std::string(msg::kExportCreateFailed));
  }
  LineWriter writer(text.get());
  std::string line;
  bool found = false;
  QUIL_RETURN_IF_ERROR(MoveTo(table, FetchMode::kFirst, &found));
  while (found) {
    line.clear();
    QUIL_RETURN_IF_ERROR(BuildLine(table, delimiter, widths, line));
    if (!writer.Write(line)) return Failure(msg::kExportWriteFailed, file);
    QUIL_RETURN_IF_ERROR(MoveTo(table, FetchMode::kNext, &found));
  }
  if (!writer.Flush() || text.Close() != kDosOk) return Failure(msg::kExportWriteFailed, file);
  if (!target.Replace()) return Status::InvalidInput(std::string(msg::kExportCreateFailed));
  return Status::Ok();
}

}  // namespace quil::query
