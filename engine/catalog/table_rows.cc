#include "catalog/table_rows.h"

#include <algorithm>
#include <string>

#include "storage/storage.h"

namespace quil::catalog {
namespace {

// The storage fault of a column the file lacks.
constexpr int kFaultNoSuchColumn = 1003;

storage::IndexFormat IndexFormatOf(const schema::TableDef& table) {
  return schema::IndexFormat(table.format()) == schema::kIndexNtx ? storage::IndexFormat::kNtx
                                                                  : storage::IndexFormat::kNdx;
}

}  // namespace

bool HasBinaryFile(const schema::TableDef& table) {
  return std::any_of(table.columns().begin(), table.columns().end(), [](const auto& column) {
    return column->type() == schema::ColumnType::kAutoKey ||
           column->type() == schema::ColumnType::kBinary;
  });
}

std::string WithoutExtension(std::string_view path) {
  const std::size_t name_start = path.find_last_of("/\\:") + 1;  // npos + 1 == 0.
  // A dot counts only inside the last name: for "A.B\ITEMS" the dot is at 1 and the name starts at
  // 4, so the path comes back whole, while "A.B\ITEMS.DBF" loses ".DBF".
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < name_start) return std::string(path);
  return std::string(path.substr(0, dot));
}

StatusOr<std::unique_ptr<TableRows>> TableRows::Open(frame::Handle user, std::string_view data_file,
                                                     const schema::TableDef& table) {
  storage::ScopedCurrentUser reporting(user);
  auto rows = std::make_unique<TableRows>(user, table);
  QUIL_ASSIGN_OR_RETURN(
      std::unique_ptr<storage::TableStore> store,
      storage::TableStore::OpenTable(WithoutExtension(data_file), IndexFormatOf(table)));
  rows->store_ = std::move(store);
  if (HasBinaryFile(table)) {
    rows->binary_ = std::make_unique<storage::BinaryColumnFile>();
    rows->binary_->Assign(user, data_file);
    QUIL_RETURN_IF_ERROR(rows->binary_->ReadHeader());
  }
  return rows;
}

// The status is dropped here, so a writer that must know its rows reached the file calls Close
// itself first; this second call then finds no store and does nothing.
TableRows::~TableRows() {
  (void)Close();
}

StatusOr<const storage::ColumnDescriptor*> TableRows::Field(const schema::ColumnDef& column) const {
  // The file's fields are the definition's columns in order when the file
  // was made from it; by name otherwise (an adopted or edited file).
  const auto& columns = table_->columns();
  const auto at = std::find_if(columns.begin(), columns.end(),
                               [&](const auto& each) { return each.get() == &column; });
  const int number = static_cast<int>(at - columns.begin()) + 1;
  if (const storage::ColumnDescriptor* field = store_->Column(number);
      field != nullptr && EqualsIgnoreCase(field->name, column.FieldName())) {
    return field;
  }
  if (const storage::ColumnDescriptor* field = store_->FindColumn(column.FieldName())) {
    return field;
  }
  return store_->Error(kFaultNoSuchColumn, 0);
}

// `found` is set only when the move succeeds; on an error it keeps its earlier value.
Status TableRows::First(bool* found) {
  QUIL_RETURN_IF_ERROR(store_->GoRecord(storage::DbfTable::kFirst));
  *found = !store_->at_end();
  return Status::Ok();
}

Status TableRows::Next(bool* found) {
  QUIL_RETURN_IF_ERROR(store_->GoRecord(storage::DbfTable::kNext));
  *found = !store_->at_end();
  return Status::Ok();
}

StatusOr<std::string> TableRows::Get(const schema::ColumnDef& column) {
  QUIL_ASSIGN_OR_RETURN(const storage::ColumnDescriptor* field, Field(column));
  switch (column.type()) {
    case schema::ColumnType::kMemo: return store_->GetMemoText(field->name);
    case schema::ColumnType::kBinary: {
      const std::string stored = store_->GetRaw(field->number);
      const auto reference = storage::BinaryColumnFile::DecodeReference(stored);
      if (!reference.has_value() || reference->length == 0) return std::string();
      std::string bytes(reference->length, '\0');
      QUIL_RETURN_IF_ERROR(binary_->GetData(
          *reference, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
      return bytes;
    }
    case schema::ColumnType::kDate: {
      std::string date = store_->GetRaw(field->number);
      std::erase(date, '/');
      if (date.size() > 8) date.resize(8);
      date = WithoutTrailingBlanks(std::move(date));
      if (date == "00000000") date.clear();
      return date;
    }
    default: return WithoutTrailingBlanks(store_->GetRaw(field->number));
  }
}

void TableRows::Blank() {
  store_->BlankRecord();
}

Status TableRows::Put(const schema::ColumnDef& column, std::string_view value) {
  QUIL_ASSIGN_OR_RETURN(const storage::ColumnDescriptor* found, Field(column));
  const storage::ColumnDescriptor& field = *found;
  switch (column.type()) {
    case schema::ColumnType::kMemo:
      if (value.empty()) return Status::Ok();
      return store_->PutMemoText(field.name, value);
    case schema::ColumnType::kBinary: {
      if (value.empty()) return Status::Ok();
      storage::BinaryReference reference;
      QUIL_RETURN_IF_ERROR(binary_->AddData(
          std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()),
          &reference));
      const auto bytes = storage::BinaryColumnFile::EncodeReference(reference);
      std::copy(bytes.begin(), bytes.end(),
                store_->mutable_record().begin() + static_cast<std::ptrdiff_t>(field.offset));
      return Status::Ok();
    }
    default: return store_->PutRaw(field.number, value);
  }
}

Status TableRows::Append() {
  return store_->AppendRecord();
}

std::int32_t TableRows::auto_key() const {
  return binary_ == nullptr ? 0 : binary_->auto_key();
}

// Without a binary-column file there is nowhere to keep a counter, so the call succeeds and stores
// nothing.
Status TableRows::WriteAutoKey(std::int32_t counter) {
  if (binary_ == nullptr) return Status::Ok();
  binary_->set_auto_key(counter);
  return binary_->WriteHeader();
}

Status TableRows::Close() {
  if (store_ == nullptr) return Status::Ok();
  storage::ScopedCurrentUser reporting(user_);
  // Flushed before closing: a temporary file replaces an original only once
  // its bytes are on the disk.
  Status done = store_->Flush();
  if (done.ok() && store_->memo() != nullptr) done = store_->memo()->Flush();
  // The store is closed even after a failed flush, but the closing status is taken only when
  // nothing failed earlier, so the first failure is returned.
  if (Status closed = store_->Close(); done.ok()) done = closed;
  store_.reset();
  return done;
}

}  // namespace quil::catalog
