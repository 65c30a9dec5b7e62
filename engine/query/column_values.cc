#include "query/column_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "query/base_cursor.h"
#include "query/messages.h"
#include "query/numbers.h"

namespace quil::query {
namespace {

using schema::ColumnDef;
using schema::ColumnType;
using storage::TableStore;

// Fatal error numbers of the binary column file's failures.
constexpr int kFatalBinaryRead = 27;
constexpr int kFatalBinaryWrite = 28;

constexpr std::size_t kMaxPutText = 255;
constexpr std::size_t kMaxMemoText = 32767;
constexpr std::string_view kDateStringPicture = "YYYYMMDD";

// REQUIRES: the source cursor is open, since its table store is nullptr before Open and after
// Close. The reads therefore test for the null row before they call this.
TableStore& FileOf(const ColumnBinding& binding) {
  return *binding.source->table_file();
}

// A cursor has no owner until SetOwner is called; its failures are then charged to the current
// user.
frame::Handle UserOf(const ColumnBinding& binding) {
  OpenTable* owner = binding.source->owner();
  return owner != nullptr ? owner->user() : storage::CurrentUser();
}

ColumnType TypeOf(const ColumnBinding& binding) {
  return binding.column->type();
}

Status Refuse(std::string_view text) {
  return Status::InvalidInput(std::string(text));
}

Status RefuseFor(std::string_view pattern, const ColumnDef& column) {
  return Status::InvalidInput(Fill(pattern, "column", column.name()));
}

// The outcome of a read through the table store, which leaves it in its
// status.
Status ReadOutcome(const TableStore& file) {
  return file.status();
}

// A date text as the engine keeps it: every "/" removed, cut to eight
// characters, trailing blanks removed; "00000000" is no date.
std::string DateStringOf(std::string_view text) {
  std::string date;
  for (char c : text) {
    if (c != '/') date.push_back(c);
  }
  if (date.size() > 8) date.resize(8);
  date = WithoutTrailingSpaces(std::move(date));
  if (date == "00000000") date.clear();
  return date;
}

bool IsTrueLetter(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// `value` into the column by its type, as text: memo text through the memo
// writer, anything else through the table store's display form (a text cut
// to 255 characters).
Status WriteText(ColumnBinding& binding, std::string_view value) {
  TableStore& file = FileOf(binding);
  const std::string field = binding.column->FieldName();
  if (TypeOf(binding) == ColumnType::kMemo) {
    // A longer text could not be read back: its length does not fit the
    // 16-bit length callers size their buffers by (DB_GETTEXTLENGTH).
    if (value.size() > kMaxMemoText) return RefuseFor(msg::kMemoTooLongForLength, *binding.column);
    return file.PutMemoText(field, value);
  }
  return file.PutDisplay(field, value.substr(0, std::min(value.size(), kMaxPutText)));
}

// A date string YYYYMMDD (or empty: no date) into a Date column.
Status WriteDate(ColumnBinding& binding, std::string_view date) {
  TableStore& file = FileOf(binding);
  const std::string field = binding.column->FieldName();
  if (TrimSpaces(date).empty()) return file.PutRaw(field, std::string(8, ' '));
  return file.PutDateText(field, date);
}

// The column's default into it, by type; AutoKey and Binary columns have
// none to write.
Status WriteDefault(ColumnBinding& binding) {
  switch (TypeOf(binding)) {
    case ColumnType::kAutoKey:
    case ColumnType::kBinary: return Status::Ok();
    // Dates go through WriteDate so that an empty default ends up as a blank date field.
    case ColumnType::kDate: return WriteDate(binding, binding.column->default_text());
    case ColumnType::kCharacter:
    case ColumnType::kNumeric:
    case ColumnType::kMemo:
    case ColumnType::kLogical: break;
  }
  return WriteText(binding, binding.column->default_text());
}

// A failure of the binary column file: the fatal error of the call site,
// then the column's name and a closing quote.
Status BinaryFileFailed(const ColumnBinding& binding, int number) {
  const frame::Handle user = UserOf(binding);
  frame::FatalError(user, number);
  frame::AppendText(user, binding.column->name() + "\".");
  return Status::Reported();
}

// Callers pass whole numbers, so the final cast drops no fraction. The range must be tested before
// it, because casting a double outside the target's range is undefined behavior. NaN and both
// infinities, negative infinity included, are reported as too large.
StatusOr<std::int32_t> ToInteger(double value) {
  if (!std::isfinite(value) || value > std::numeric_limits<std::int32_t>::max()) {
    return Refuse(msg::kLargerThanLong);
  }
  if (value < std::numeric_limits<std::int32_t>::min()) return Refuse(msg::kSmallerThanLong);
  return static_cast<std::int32_t>(value);
}

}  // namespace

// ---- Reads ------------------------------------------------------------------------

StatusOr<std::string> TextOf(ColumnBinding& binding) {
  const ColumnDef& column = *binding.column;
  if (binding.source->null_row()) return column.default_text();
  TableStore& file = FileOf(binding);
  const std::string field = column.FieldName();
  switch (column.type()) {
    case ColumnType::kMemo: return file.GetMemoText(field);
    case ColumnType::kDate: {
      std::string date = DateStringOf(file.GetDisplay(field));
      // GetDisplay returns a plain string, so a failed read shows only in the store's status,
      // which has to be asked before the text is handed out.
      QUIL_RETURN_IF_ERROR(ReadOutcome(file));
      return date;
    }
    case ColumnType::kCharacter:
    case ColumnType::kNumeric:
    case ColumnType::kAutoKey:
    case ColumnType::kLogical:
    case ColumnType::kBinary: break;
  }
  std::string text = file.GetDisplay(field);
  QUIL_RETURN_IF_ERROR(ReadOutcome(file));
  return text;
}

StatusOr<std::int32_t> IntegerOf(ColumnBinding& binding) {
  const ColumnDef& column = *binding.column;
  if (binding.source->null_row()) {
    const std::string_view text = TrimSpaces(column.default_text());
    if (text.empty()) return 0;
    const std::optional<std::int64_t> whole = ReadWholeNumber(text);
    if (!whole.has_value()) {
      return Status::InvalidInput(Fill(msg::kDefaultNotNumeric, "default", column.default_text()));
    }
    return ToInteger(static_cast<double>(*whole));
  }
  QUIL_ASSIGN_OR_RETURN(double number, FileOf(binding).GetNumber(column.FieldName()));
  // Halves away from zero, as std::round does.
  return ToInteger(std::round(number));
}

StatusOr<double> RealOf(ColumnBinding& binding) {
  const ColumnDef& column = *binding.column;
  if (binding.source->null_row()) {
    const std::string_view text = TrimSpaces(column.default_text());
    if (text.empty()) return 0.0;
    const std::optional<double> number = ReadNumber(text);
    if (!number.has_value()) {
      return Status::InvalidInput(Fill(msg::kDefaultNotNumeric, "default", column.default_text()));
    }
    return *number;
  }
  if (column.type() != ColumnType::kNumeric && column.type() != ColumnType::kAutoKey) {
    return Refuse(msg::kGetRealNotNumeric);
  }
  return FileOf(binding).GetNumber(column.FieldName());
}

StatusOr<std::string> DateOf(ColumnBinding& binding) {
  const ColumnDef& column = *binding.column;
  if (column.type() != ColumnType::kDate) return Refuse(msg::kGetDateNotDate);
  if (binding.source->null_row()) return DateStringOf(column.default_text());
  TableStore& file = FileOf(binding);
  std::string date = DateStringOf(file.GetDisplay(column.FieldName()));
  // The store's own status is replaced by this call's message, unlike in TextOf, which passes the
  // status on.
  if (!file.status().ok()) return Refuse(msg::kGetDateReadFailed);
  return date;
}

StatusOr<std::string> FormattedDateOf(ColumnBinding& binding, std::string_view picture) {
  StatusOr<std::string> date = DateOf(binding);
  if (!date.ok() || date.value().empty()) return date;
  if (EqualsIgnoreCase(picture, kDateStringPicture)) return date;
  StatusOr<std::string> shown = frame::FormatDate(date.value(), picture);
  if (!shown.ok()) {
    return Status::InvalidInput(
        Fill(Fill(msg::kDateNotFormatted, "date", date.value()), "column", binding.column->name()));
  }
  return shown;
}

StatusOr<bool> LogicalOf(ColumnBinding& binding) {
  const ColumnDef& column = *binding.column;
  if (column.type() != ColumnType::kLogical) return Refuse(msg::kGetLogicalNotLogical);
  if (binding.source->null_row()) {
    const std::string_view text = TrimSpaces(column.default_text());
    return !text.empty() && IsTrueLetter(text.front());
  }
  return FileOf(binding).GetLogical(column.FieldName());
}

StatusOr<std::size_t> TextLengthOf(ColumnBinding& binding) {
  const ColumnDef& column = *binding.column;
  // The width comes from the table definition, so this answer needs neither a row nor an open
  // file, and it ignores how much of the field is filled.
  if (column.type() != ColumnType::kMemo) return static_cast<std::size_t>(column.width());
  if (binding.source->null_row()) return column.default_text().size();
  return FileOf(binding).GetMemoLength(column.FieldName());
}

StatusOr<std::uint32_t> BinaryLengthOf(ColumnBinding& binding) {
  const ColumnDef& column = *binding.column;
  if (column.type() != ColumnType::kBinary) return Refuse(msg::kGetBinaryNotBinary);
  if (binding.source->null_row()) return 0u;
  // The length is taken from the reference stored in the column, so the binary column file is not
  // read and need not be open.
  return storage::BinaryColumnFile::DataLength(FileOf(binding).GetRaw(column.FieldName()));
}

StatusOr<std::vector<std::uint8_t>> BinaryOf(ColumnBinding& binding) {
  const ColumnDef& column = *binding.column;
  if (column.type() != ColumnType::kBinary) return Refuse(msg::kGetBinaryNotBinary);
  std::optional<storage::BinaryReference> reference;
  // On a null row the reference stays unset, so the caller gets the same refusal as for an empty
  // column.
  if (!binding.source->null_row()) {
    reference =
        storage::BinaryColumnFile::DecodeReference(FileOf(binding).GetRaw(column.FieldName()));
  }
  if (!reference.has_value()) return RefuseFor(msg::kBinaryEmpty, column);
  storage::BinaryColumnFile* file = binding.source->binary_file();
  if (file == nullptr) return BinaryFileFailed(binding, kFatalBinaryRead);
  // The buffer gets its full size first, because GetData fills the space it is given.
  std::vector<std::uint8_t> data(reference->length);
  if (!file->GetData(*reference, data).ok()) return BinaryFileFailed(binding, kFatalBinaryRead);
  return data;
}

// ---- Writes ------------------------------------------------------------------------

Status StoreValue(ColumnBinding& binding, std::string_view value) {
  switch (TypeOf(binding)) {
    case ColumnType::kDate: return WriteDate(binding, value);
    // The value is the stored reference, not the data it points to, so it goes back byte for byte
    // without conversion.
    case ColumnType::kBinary: return FileOf(binding).PutRaw(binding.column->FieldName(), value);
    case ColumnType::kCharacter:
    case ColumnType::kNumeric:
    case ColumnType::kAutoKey:
    case ColumnType::kMemo:
    case ColumnType::kLogical: break;
  }
  return WriteText(binding, value);
}

Status PutText(ColumnBinding& binding, std::string_view text, bool check_auto_key) {
  const ColumnDef& column = *binding.column;
  switch (column.type()) {
    case ColumnType::kDate: return Refuse(msg::kPutTextInDate);
    case ColumnType::kBinary:
      // Text in a binary column would later be read as a block reference.
      if (check_auto_key) return Refuse(msg::kPutTextInBinary);
      break;
    case ColumnType::kAutoKey:
      if (check_auto_key) return RefuseFor(msg::kAutoKeyColumn, column);
      break;
    case ColumnType::kCharacter:
    case ColumnType::kNumeric:
    case ColumnType::kMemo:
    case ColumnType::kLogical: break;
  }
  // An empty text counts as untouched even though the default is written at once;
  // FillDefaultsAndAutoKeys then writes that default again before an append.
  binding.untouched = text.empty();
  const std::string_view value = text.empty() ? std::string_view(column.default_text()) : text;
  if (column.type() == ColumnType::kBinary) {
    return FileOf(binding).PutRaw(column.FieldName(), value);
  }
  return WriteText(binding, value);
}

Status PutDate(frame::Session& session, ColumnBinding& binding, std::string_view text) {
  const ColumnDef& column = *binding.column;
  if (column.type() != ColumnType::kDate) return Refuse(msg::kPutDateNotDate);
  std::string date;
  if (text.empty()) {
    date = column.default_text();
  } else {
    const std::string& picture = session.default_date_format();
    StatusOr<std::string> parsed = frame::ParseDate(text, picture, frame::ThisYear());
    if (!parsed.ok()) {
      std::string message = Fill(msg::kDateFormatting, "text", text);
      message = Fill(message, "format", picture);
      return Status::InvalidInput(Fill(message, "reason", parsed.status().message()));
    }
    date = std::move(parsed).value();
  }
  QUIL_RETURN_IF_ERROR(WriteDate(binding, date));
  binding.untouched = false;
  return Status::Ok();
}

Status PutLogical(ColumnBinding& binding, bool value) {
  const ColumnDef& column = *binding.column;
  if (column.type() != ColumnType::kLogical) return Refuse(msg::kPutLogicalNotLogical);
  QUIL_RETURN_IF_ERROR(FileOf(binding).PutLogical(column.FieldName(), value));
  binding.untouched = false;
  return Status::Ok();
}

Status PutReal(ColumnBinding& binding, double value) {
  const ColumnDef& column = *binding.column;
  // Tested ahead of the Numeric check so that an AutoKey column gets its own message, with its
  // name, instead of the general one.
  if (column.type() == ColumnType::kAutoKey) return RefuseFor(msg::kAutoKeyColumn, column);
  if (column.type() != ColumnType::kNumeric) return Refuse(msg::kPutRealNotNumeric);
  QUIL_RETURN_IF_ERROR(FileOf(binding).PutNumber(column.FieldName(), value));
  binding.untouched = false;
  return Status::Ok();
}

Status PutAutoKey(ColumnBinding& binding, std::int32_t value) {
  const ColumnDef& column = *binding.column;
  if (column.type() != ColumnType::kAutoKey) return Refuse(msg::kPutRealNotNumeric);
  QUIL_RETURN_IF_ERROR(FileOf(binding).PutNumber(column.FieldName(), value));
  binding.untouched = false;
  return Status::Ok();
}

Status PutBinary(ColumnBinding& binding, std::span<const std::uint8_t> data) {
  const ColumnDef& column = *binding.column;
  if (column.type() != ColumnType::kBinary) return Refuse(msg::kPutBinaryNotBinary);
  storage::BinaryColumnFile* file = binding.source->binary_file();
  storage::BinaryReference reference;
  // The data goes into the binary column file first, since AddData supplies the reference that the
  // column must hold. That happens at once, while the reference waits in the record buffer for the
  // row to be written.
  if (file == nullptr || !file->AddData(data, &reference).ok()) {
    return BinaryFileFailed(binding, kFatalBinaryWrite);
  }
  const auto bytes = storage::BinaryColumnFile::EncodeReference(reference);
  QUIL_RETURN_IF_ERROR(FileOf(binding).PutRaw(
      column.FieldName(),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  binding.untouched = false;
  return Status::Ok();
}

Status ClearColumn(ColumnBinding& binding) {
  const ColumnType type = TypeOf(binding);
  // Returning here also leaves the untouched flag alone; WriteDefault would report success for
  // these types without writing anything.
  if (type == ColumnType::kAutoKey || type == ColumnType::kBinary) return Status::Ok();
  QUIL_RETURN_IF_ERROR(WriteDefault(binding));
  binding.untouched = true;
  return Status::Ok();
}

// Defaults are not written here. Marking each binding untouched leaves that to
// FillDefaultsAndAutoKeys, so a row appended without that call keeps blanks in the columns nobody
// set.
void BufferClear(OpenTable& table) {
  table.cursor().BlankRecord();
  for (ColumnBinding& binding : table.bindings())
    binding.untouched = true;
}

namespace {

StatusOr<bool> FillDefaults(OpenTable& table, bool keep_given) {
  bool assigned = false;
  // Each table's counter is read from its file once, then advanced for
  // each of its AutoKey columns.
  std::set<const BaseCursor*> counters_read;
  for (ColumnBinding& binding : table.bindings()) {
    switch (TypeOf(binding)) {
      case ColumnType::kBinary: break;
      case ColumnType::kAutoKey: {
        storage::BinaryColumnFile* file = binding.source->binary_file();
        if (file == nullptr) return Refuse(msg::kMissingBinaryFile);
        if (counters_read.insert(binding.source).second) QUIL_RETURN_IF_ERROR(file->ReadHeader());
        if (keep_given && !binding.untouched) {
          // The given value stands; later rows are numbered after it.
          QUIL_ASSIGN_OR_RETURN(std::int32_t given, IntegerOf(binding));
          file->set_auto_key(std::max(file->auto_key(), given));
          assigned = true;
          break;
        }
        if (file->auto_key() == std::numeric_limits<std::int32_t>::max()) {
          return RefuseFor(msg::kAutoKeyExhausted, *binding.column);
        }
        const std::int32_t next = file->auto_key() + 1;
        file->set_auto_key(next);
        QUIL_RETURN_IF_ERROR(FileOf(binding).PutNumber(binding.column->FieldName(), next));
        binding.untouched = false;
        assigned = true;
        break;
      }
      case ColumnType::kCharacter:
      case ColumnType::kNumeric:
      case ColumnType::kDate:
      case ColumnType::kMemo:
      case ColumnType::kLogical:
        if (binding.untouched) QUIL_RETURN_IF_ERROR(WriteDefault(binding));
        break;
    }
  }
  return assigned;
}

}  // namespace

StatusOr<bool> FillDefaultsAndAutoKeys(OpenTable& table) {
  return FillDefaults(table, /*keep_given=*/false);
}

StatusOr<bool> FillDefaultsKeepingAutoKeys(OpenTable& table) {
  return FillDefaults(table, /*keep_given=*/true);
}

Status AppendWithAutoKey(OpenTable& table, bool auto_key_assigned) {
  if (auto_key_assigned) {
    std::set<const BaseCursor*> written;
    for (ColumnBinding& binding : table.bindings()) {
      // The type test must stand before the insert: a Character column bound ahead of the AutoKey
      // column would otherwise enter its table in the set, and that table's header would be
      // skipped. The set limits each table to one header write, which covers all its keys because
      // the counter already holds the last one.
      if (TypeOf(binding) != ColumnType::kAutoKey || !written.insert(binding.source).second) {
        continue;
      }
      storage::BinaryColumnFile* file = binding.source->binary_file();
      if (file == nullptr) return Refuse(msg::kMissingBinaryFile);
      // With the counter saved before the row, a failed append leaves a gap in the numbering; in
      // the other order, a failed header write would leave a row whose key is given out again.
      QUIL_RETURN_IF_ERROR(file->WriteHeader());
    }
  }
  return table.cursor().AppendRecord();
}

}  // namespace quil::query
