/*
 * Builds a catalog record in memory, defines tables on it, writes their empty files into a
 * temporary directory, and opens, fills and closes table handles on them. The order matters: a
 * test completes a table's columns, key and indexes, then calls CreateFiles, then Open, because
 * the files are laid out from the definition as it stands at that moment. The global handle
 * registry takes ownership of the record, while the fixture keeps a raw pointer for defining
 * tables and a handle for removing it. Handles opened here are entered in the session's
 * open-tables list, from which the destructor closes them.
 */
#include "tests/engine/query/query_fixture.h"

#include <utility>

#include "storage/storage.h"

namespace quil::query::test {
namespace {

using schema::ColumnType;

// Cuts at the last dot only if it follows the last slash, so "/tmp/a.b/CUST.DBF" becomes
// "/tmp/a.b/CUST" while "/tmp/a.b/CUST" stays whole.
std::string WithoutExtension(std::string name) {
  const auto dot = name.find_last_of('.');
  const auto slash = name.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  return name;
}

// Binary shares C with character columns and auto keys share N with numbers; CreateFiles tells
// them apart by writing the extra binary file.
char TypeLetter(ColumnType type) {
  switch (type) {
    case ColumnType::kNumeric:
    case ColumnType::kAutoKey: return 'N';
    case ColumnType::kDate: return 'D';
    case ColumnType::kMemo: return 'M';
    case ColumnType::kLogical: return 'L';
    case ColumnType::kCharacter:
    case ColumnType::kBinary: break;
  }
  return 'C';
}

}  // namespace

QueryTest::QueryTest() {
  auto record = std::make_unique<schema::CatalogRecord>();
  const Status started = schema::StartCatalog(*record, "SALES", dir_.file("SALES.SC"));
  EXPECT_TRUE(started.ok()) << started.message();
  // Taken before the move below, which leaves `record` empty.
  catalog_ = record.get();
  catalog_handle_ = frame::GlobalHandles().Add(std::move(record));
}

QueryTest::~QueryTest() {
  if (frame::Session* session = frame::FindSession(user_); session != nullptr) {
    // A local copy, so the loop does not depend on the session's own list while handles are
    // closed.
    const std::vector<frame::Handle> tables = session->open_tables().entries();
    for (frame::Handle table : tables)
      (void)CloseTableHandle(*session, table);
  }
  // Comes last, since the tables closed above were opened on this record's definitions.
  frame::GlobalHandles().Remove(catalog_handle_);
}

schema::TableDef& QueryTest::Table(std::string_view name, std::string_view file,
                                   std::uint16_t format) {
  StatusOr<schema::TableDef*> table =
      schema::AddBaseTable(*catalog_, name, file, "IX", format, std::nullopt);
  EXPECT_TRUE(table.ok()) << table.status().message();
  return *table.value();
}

void QueryTest::Column(schema::TableDef& table, std::string_view name, ColumnType type,
                       std::int16_t width, std::int16_t decimals, std::string_view default_text) {
  // The id counter belongs to the fixture, not the table: after a first table with three columns,
  // the next table starts at 4.
  const Status added = schema::AddColumn(table, name, static_cast<int>(type), width, decimals,
                                         default_text, next_id_++);
  EXPECT_TRUE(added.ok()) << added.message();
}

void QueryTest::PrimaryKey(schema::TableDef& table, std::string_view columns) {
  const Status set = schema::SetPrimaryKey(table, columns);
  EXPECT_TRUE(set.ok()) << set.message();
}

void QueryTest::Index(schema::TableDef& table, std::string_view columns) {
  const Status added = schema::AddIndex(table, "", columns);
  EXPECT_TRUE(added.ok()) << added.message();
}

// Indexes come last because they are created through a store opened on the finished data file. A
// failed ASSERT leaves only this function, and the calling test runs on.
void QueryTest::CreateFiles(schema::TableDef& table) {
  storage::ScopedCurrentUser current(user_);
  const std::string data = schema::DataFileName(*catalog_, table);
  const std::string stem = WithoutExtension(data);
  const bool dbase3 = schema::DataFormat(table.format()) == schema::kFormatDbase3;
  storage::DbfCreator creator(
      stem, dbase3 ? storage::MemoVariant::kDbase3 : storage::MemoVariant::kDbase4);
  bool binary = false;
  for (const auto& column : table.columns()) {
    const ColumnType type = column->type();
    // Auto keys count here too, although their column letter is that of a number.
    binary = binary || type == ColumnType::kBinary || type == ColumnType::kAutoKey;
    const Status added = creator.AddColumn(column->FieldName(), TypeLetter(type), column->width(),
                                           column->decimals());
    ASSERT_TRUE(added.ok()) << added.message();
  }
  const Status created = creator.Create();
  ASSERT_TRUE(created.ok()) << created.message();
  if (binary) {
    storage::BinaryColumnFile file;
    file.Assign(user_, data);
    ASSERT_TRUE(file.Create(0).ok());
  }
  // Must precede the loop below, which builds each index file's name from its number.
  table.NumberIndexes();
  if (table.indexes().empty()) return;
  const auto format = schema::IndexFormat(table.format()) == schema::kIndexNtx
                          ? storage::IndexFormat::kNtx
                          : storage::IndexFormat::kNdx;
  StatusOr<std::unique_ptr<storage::TableStore>> store =
      storage::TableStore::OpenTable(stem, format);
  ASSERT_TRUE(store.ok()) << store.status().message();
  for (const auto& index : table.indexes()) {
    StatusOr<std::string> expression = schema::IndexKeyExpression(*index);
    ASSERT_TRUE(expression.ok()) << expression.status().message();
    StatusOr<int> slot = store.value()->CreateIndex(
        schema::IndexFileStem(*catalog_, table, index->number), expression.value());
    ASSERT_TRUE(slot.ok()) << slot.status().message();
  }
}

// Uses EXPECT because ASSERT cannot return from a function with a result; a failed open yields 0.
QXTABLE QueryTest::Open(schema::TableDef& table) {
  storage::CallScope scope(user_);
  StatusOr<frame::Handle> handle = NewTableHandle(session(), table);
  EXPECT_TRUE(handle.ok()) << handle.status().message();
  if (!handle.ok()) return 0;
  const Status indexed = Record(handle.value()).OpenIndexes();
  EXPECT_TRUE(indexed.ok()) << indexed.message();
  session().open_tables().Append(handle.value());
  EXPECT_TRUE(scope.Finish().ok());
  return handle.value();
}

// Expects a handle still registered as an OpenTable, since the lookup result is dereferenced
// directly.
OpenTable& QueryTest::Record(QXTABLE table) {
  return *frame::GlobalHandles().Find<OpenTable>(table);
}

void QueryTest::Close(QXTABLE table) {
  storage::CallScope scope(user_);
  EXPECT_TRUE(CloseTableHandle(session(), table).ok());
  EXPECT_TRUE(scope.Finish().ok());
}

void QueryTest::AddBufferedRow(QXTABLE table) {
  storage::CallScope scope(user_);
  OpenTable& open = Record(table);
  StatusOr<bool> assigned = FillDefaultsAndAutoKeys(open);
  ASSERT_TRUE(assigned.ok()) << assigned.status().message();
  // Takes the flag returned by the filling step, so the two must run in this order.
  const Status appended = AppendWithAutoKey(open, assigned.value());
  ASSERT_TRUE(appended.ok()) << appended.message();
  ASSERT_TRUE(scope.Finish().ok());
}

}  // namespace quil::query::test
