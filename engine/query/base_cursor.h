// BaseCursor: the cursor over one base table. It holds the table's table
// store (its "table file", open from Open to Close) and, for tables with
// Binary or AutoKey columns, the binary column file; it walks the table in
// the controlling index's order, applies the restriction of a derived
// table's RESTRICT to every row it fetches, and finds rows by key prefix.
//
// Index positions. The table store's slots hold the table's index files in
// the definition's index order (OpenIndexes), so an index's 1-based
// position in the table definition's index list is its slot.
//
// Key values. The key value of a row for an index or the primary key is the
// stored bytes of the key's columns in key order, each exactly its stored
// width (blank-padded text, right-aligned numbers, a date as its eight
// characters YYYYMMDD): the form the index files keep, and the form of a
// table's part of a row reference.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/frame.h"
#include "query/cursor.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::query {

class BaseCursor : public Cursor {
 public:
  // A closed cursor over `table` with no restriction.
  explicit BaseCursor(const schema::TableDef& table) : table_(&table) {}
  ~BaseCursor() override;

  StatusOr<std::unique_ptr<Cursor>> Clone() const override;
  void SetOwner(OpenTable* owner) override { owner_ = owner; }
  std::optional<ColumnLocation> LocateColumn(const schema::ColumnDef& column) override;
  const schema::TableDef* PrimaryTable() const override { return table_; }
  BaseCursor* PrimaryCursor() override { return this; }
  void AddRefSize(std::size_t& total) const override { total += PrimaryKeyWidth(); }
  Status Fetch(const schema::IndexDef* order, FetchMode mode, bool* found) override;
  Status SeekByRef(std::string_view reference, std::size_t* position) override;
  Status FetchByKey(FetchMode mode, std::string_view key, const schema::IndexDef& index,
                    bool* found) override;
  // FetchByKey that leaves `index` the controlling index afterwards, for a
  // cursor whose order nothing walks: the right operand of a join or set
  // operation, which only key searches reach. Its next search in the same
  // index then needs no switch of order, and a key that is not there may
  // leave the table file at the next greater key rather than on its last
  // row.
  Status FetchByKeyStaying(FetchMode mode, std::string_view key, const schema::IndexDef& index,
                           bool* found);
  Status Close() override;
  Status Open() override;
  Status OpenIndexes() override;
  void BlankRecord() override;
  Status Pack() override;
  Status Reindex() override;
  Status AppendRecord() override;
  Status WriteRecord() override;
  Status CreateIndexFile(const schema::IndexDef& index) override;
  BaseCursor* FindCursorForTable(const schema::TableDef& table) override {
    return &table == table_ ? this : nullptr;
  }
  Status SetTransactionMode(bool on) override;
  Status LoadRowValues() override;
  Status StoreRowValues() override;
  Status AppendRowRef(std::string& reference) override;
  Status OpenBinaryFile() override;
  Status FetchFiltered(const schema::IndexDef* order, FetchMode mode, bool* found) override;
  Status LinkKey(const schema::ForeignKeyDef& link, const schema::IndexDef** index,
                 std::string* key) override;
  bool HasIndex(const schema::IndexDef& index) const override { return IndexPosition(index) > 0; }

  // ---- What column values and navigation use --------------------------------

  const schema::TableDef& table() const { return *table_; }
  OpenTable* owner() const { return owner_; }
  // The open table store; nullptr before Open and after Close.
  storage::TableStore* table_file() const { return table_file_.get(); }
  // The binary column file; nullptr when the table has neither Binary nor
  // AutoKey columns, or before OpenBinaryFile.
  storage::BinaryColumnFile* binary_file() const { return binary_file_.get(); }

  // The empty partner row of an outer join: while set, the typed reads give
  // each column's default value.
  bool null_row() const { return null_row_; }
  void set_null_row(bool on) { null_row_ = on; }

  // The restriction (cloned with the cursor) and the index that serves it
  // as a key range, with its key.
  std::vector<std::unique_ptr<Restriction>>& restriction() { return restriction_; }
  const std::vector<std::unique_ptr<Restriction>>& restriction() const { return restriction_; }
  const schema::IndexDef* restriction_index() const { return restriction_index_; }
  const std::string& restriction_key() const { return restriction_key_; }
  void SetRestrictionRange(const schema::IndexDef* index, std::string key);

  // 1-based position of `index` in the table definition's index list, 0
  // when it is not this table's.
  int IndexPosition(const schema::IndexDef& index) const;
  // The 1-based position of the controlling index (0: none or physical).
  int order_position() const;
  // Makes `index` the controlling index of the table file. REQUIRES: open.
  Status SetControllingIndex(const schema::IndexDef& index);

  // The key value of the current row for `columns` (see the top).
  std::string KeyValueOf(const std::vector<const schema::ColumnDef*>& columns) const;
  std::string PrimaryKeyValue() const { return KeyValueOf(table_->primary_key()); }
  // The same appended to `out`.
  void AppendKeyValue(const std::vector<const schema::ColumnDef*>& columns, std::string& out) const;
  // The stored bytes of `column` in the current row: "" when the table file
  // has no such field (or is not open).
  std::string_view FieldBytes(const schema::ColumnDef& column) const;
  // The stored width of the primary key: the sum of its columns' stored
  // widths (a Date counts 8).
  std::size_t PrimaryKeyWidth() const;
  // The stored width of one column in the data file.
  static std::size_t StoredWidth(const schema::ColumnDef& column);

 private:
  // Whether the current row's key value for `index` begins with `key`.
  bool RowKeyBegins(const schema::IndexDef& index, std::string_view key) const;
  Status FetchOne(FetchMode mode, bool use_range, bool* found);
  // `probed_only`: see FetchByKeyStaying.
  Status KeyedMove(FetchMode mode, std::string_view key, const schema::IndexDef& index, bool* found,
                   bool probed_only);
  // FetchByKey's work; `restore`: the controlling index before it again
  // afterwards.
  Status KeyedFetch(FetchMode mode, std::string_view key, const schema::IndexDef& index,
                    bool* found, bool restore);

  // The place of `column` in the table file's record, found once while the
  // file is open.
  const storage::ColumnDescriptor* FieldOf(const schema::ColumnDef& column) const;

  const schema::TableDef* table_;
  OpenTable* owner_ = nullptr;
  // FieldOf's places, by column, for the table file they were found in.
  mutable std::vector<std::pair<const schema::ColumnDef*, const storage::ColumnDescriptor*>>
      fields_;
  mutable const storage::TableStore* fields_file_ = nullptr;
  std::unique_ptr<storage::TableStore> table_file_;
  std::unique_ptr<storage::BinaryColumnFile> binary_file_;
  std::vector<std::unique_ptr<Restriction>> restriction_;
  const schema::IndexDef* restriction_index_ = nullptr;
  std::string restriction_key_;
  bool null_row_ = false;
};

}  // namespace quil::query
