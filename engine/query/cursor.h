// Cursor: how the engine reads an open table, base or derived. A table
// handle (open_table.h) owns one cursor tree: a single BaseCursor for a base
// table, or a DerivedCursor whose two children are cursors again for a
// derived table. Both classes implement the same table of operations below,
// in this order; a DerivedCursor "broadcasts" an operation when it applies it
// to its left child, then to its right child, failing at the first failure.
//
// Rows. A cursor stands on the row its last successful fetch returned; after
// a fetch that found nothing it stands wherever its table file left it
// (before the first or after the last row). Fetches take a mode
// (FetchMode) and, where it matters, the index the caller walks in (the
// table handle's order index; nullptr for the order currently in force).
//
// Failures. Every operation that can fail returns a Status; one whose cause
// was already added to the session's warnings (by the storage layer or by
// the operation itself) is kReported, so the export adds only its own
// "Error in" entry after it.
//
// Shape. A DerivedCursor carries every field of a BaseCursor as well (its
// restriction, restriction index and key, null row; its table file stays
// nil), so it derives from BaseCursor and overrides all of the operations:
// code that asks a prototype for its restriction index (DB_SETORDER) reads
// it through BaseCursor for either kind.
//
// Ownership. A cursor owns its children (DerivedCursor) and its table file
// (BaseCursor); it points at its table definition and at the table handle
// that owns the tree (SetOwner), both of which outlive it. Clone makes a
// fresh tree of the same shape with nothing open: table handles clone the
// prototype cursor their table definition keeps (open_table.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::query {

class BaseCursor;
class Cursor;
class OpenTable;

// The fetch modes of every fetch operation, with their stored numbers.
enum class FetchMode : std::uint8_t { kFirst = 1, kLast = 2, kNext = 3, kPrevious = 4 };

// Where a column lives in a cursor tree: the base cursor whose table holds
// it, and the column's 1-based byte position in that table's record (1 +
// the widths of all columns before it, the deletion flag not counted).
struct ColumnLocation {
  BaseCursor* cursor = nullptr;
  std::size_t position = 0;
};

// A compiled condition that a cursor applies to every row it fetches (the
// RESTRICT of a derived table). The condition language provides the
// implementations; a cursor only clones and tests them.
class Restriction {
 public:
  virtual ~Restriction() = default;
  virtual std::unique_ptr<Restriction> Clone() const = 0;
  // Whether the row `cursor` stands on passes; a failure to evaluate is
  // reported by the caller as "Error evaluating condition.".
  virtual StatusOr<bool> Test(BaseCursor& cursor) = 0;
};

// Read-ahead (storage/record_blocks.h) on the table file of every base
// cursor of a tree while it lives: a call that walks many rows holds it
// for the whole walk, so that the files are looked at once for the call.
class TreeReadAhead {
 public:
  explicit TreeReadAhead(Cursor& tree) { Hold(tree); }

 private:
  void Hold(Cursor& cursor);

  std::optional<storage::ReadAhead> first_;  // A base table's, without allocating.
  std::vector<storage::ReadAhead> others_;
};

class Cursor {
 public:
  virtual ~Cursor() = default;  // 1 Destroy: a DerivedCursor frees its children.
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // 2 A new cursor tree of the same shape: table definition, restriction
  // (each entry cloned), restriction index and key; for a DerivedCursor
  // also operator and link, and clones of both children. Nothing is open.
  virtual StatusOr<std::unique_ptr<Cursor>> Clone() const = 0;
  // 3 The table handle that owns the tree (broadcast).
  virtual void SetOwner(OpenTable* owner) = 0;
  // 4 The base cursor holding `column` and its byte position, or nothing
  // when no table of the tree has it.
  virtual std::optional<ColumnLocation> LocateColumn(const schema::ColumnDef& column) = 0;
  // 5 / 6 The left-most base table of the tree, and its cursor.
  virtual const schema::TableDef* PrimaryTable() const = 0;
  virtual BaseCursor* PrimaryCursor() = 0;
  // 7 Adds the primary-key width of every base table of the tree to
  // `total` (the size of a row reference, without its terminator).
  virtual void AddRefSize(std::size_t& total) const = 0;
  // 8 Fetches a row in `mode`, walking in `order` (nullptr: the controlling
  // index in force); *found says whether one was reached. A base cursor
  // first leaves the null row.
  virtual Status Fetch(const schema::IndexDef* order, FetchMode mode, bool* found) = 0;
  // 9 Positions every base cursor of the tree on the row whose primary-key
  // value is the next part of `reference`, from `*position` on (0-based),
  // and advances `*position` past it. No such row: "Could not find a row in
  // the table that matches the reference.".
  virtual Status SeekByRef(std::string_view reference, std::size_t* position) = 0;
  // 10 Keyed fetch by prefix: a row whose key value in `index` begins with
  // `key`, first, last, next or previous in that index.
  virtual Status FetchByKey(FetchMode mode, std::string_view key, const schema::IndexDef& index,
                            bool* found) = 0;
  // 11 Releases the work state, closes the binary column file and the
  // table file (broadcast). Closing a closed cursor does nothing.
  virtual Status Close() = 0;
  // 12 Opens the table file under the table's path (broadcast).
  virtual Status Open() = 0;
  // 13 Opens every index file of the table, in the definition's order, and
  // makes the primary-key index the controlling index (broadcast).
  virtual Status OpenIndexes() = 0;
  // 14 Blanks the record buffer (broadcast).
  virtual void BlankRecord() = 0;
  // 15 / 16 Pack and reindex the table file (broadcast).
  virtual Status Pack() = 0;
  virtual Status Reindex() = 0;
  // 17 / 18 The record buffer as a new row, or over the current row
  // (broadcast); the table file keeps its indexes up to date.
  virtual Status AppendRecord() = 0;
  virtual Status WriteRecord() = 0;
  // 19 Builds the file of `index` from its key expression (broadcast: the
  // cursor whose table owns the index builds it).
  virtual Status CreateIndexFile(const schema::IndexDef& index) = 0;
  // 20 The cursor that reads `table`, or nullptr.
  virtual BaseCursor* FindCursorForTable(const schema::TableDef& table) = 0;
  // 21 Makes every table file of the tree (and its indexes) join (on) or
  // leave (off) the owner's transaction; nothing when already so.
  virtual Status SetTransactionMode(bool on) = 0;
  // 22 For every column binding of the owner held by this tree: the current
  // row's value into the binding's value buffer (Binary columns as their
  // stored bytes, all others as text).
  virtual Status LoadRowValues() = 0;
  // 23 Blanks the record buffer, then writes every binding's value buffer
  // back into its column and frees the buffer.
  virtual Status StoreRowValues() = 0;
  // 24 Appends the primary-key value of the current row of every base
  // table of the tree to `reference`. A value longer than 255 characters
  // fails with "Key value greater than 255 characters.".
  virtual Status AppendRowRef(std::string& reference) = 0;
  // 25 Opens the binary column file when the table has Binary or AutoKey
  // columns (broadcast).
  virtual Status OpenBinaryFile() = 0;
  // 26 The fetch loop behind Fetch: base cursors walk their table file and
  // apply the restriction; derived cursors run their operator.
  virtual Status FetchFiltered(const schema::IndexDef* order, FetchMode mode, bool* found) = 0;
  // 27 The key value that links the current row to the other side of
  // `link`, and the index it is to be found in; *index stays nullptr (and
  // the key empty) when no table of the tree takes part in the link.
  virtual Status LinkKey(const schema::ForeignKeyDef& link, const schema::IndexDef** index,
                         std::string* key) = 0;
  // 28 Whether `index` belongs to a table of this tree.
  virtual bool HasIndex(const schema::IndexDef& index) const = 0;

 protected:
  Cursor() = default;
};

}  // namespace quil::query
