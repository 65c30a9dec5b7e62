// DerivedCursor: the cursor of a derived table's binary operator (PRODUCT,
// DIFFERENCE, INTERSECT, NJOIN, LOJOIN). It owns its two operand cursors
// (left and right, each a BaseCursor or a DerivedCursor again) and produces
// its rows by walking them; nothing is stored or sorted. RESTRICT and
// PROJECT make no cursor of their own: RESTRICT puts its condition into the
// restriction list of its operand's cursor, PROJECT hides columns.
//
// Rows, in the left operand's order (its order index, DB_SETORDER on the
// left-most base table):
//   PRODUCT     every (L, R) pair, L outer, R in its natural order.
//   INTERSECT   the L rows that have a linked R row; DIFFERENCE those that
//               have none. Only L's columns are the table's.
//   NJOIN       every linked (L, R) pair, R in the order of the index the
//               link names on R's side.
//   LOJOIN      as NJOIN, and an L row without a linked R row once, with R
//               on its empty partner row.
// A link is found in R through the index the link names on R's side (the
// parent's primary-key index or the child's foreign-key index), so a join
// costs one key search per L row and one step per matched row.
//
// The empty partner row. When R is itself derived, every base cursor under
// it is set to (and later cleared from) the null row, so that each of R's
// columns reads its default value, not only those of R's left-most table.
//
// Keyed fetch (FetchByKey): used when this derived table is an operand of a
// join or carries a restriction index. The operand that owns the index
// searches; each hit is paired with the other operand as the operator says.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frame/frame.h"
#include "query/base_cursor.h"
#include "query/cursor.h"
#include "query/open_table.h"
#include "query/relational_parser.h"
#include "schema/schema.h"

namespace quil::query {

class DerivedCursor : public BaseCursor {
 public:
  // `link` is needed by every operator but PRODUCT and must outlive the
  // cursor (it is a base table's). The cursor's own table definition (the
  // BaseCursor part) is the left-most base table, which outlives every
  // definition built over it; nothing reads a derived cursor's table file.
  DerivedCursor(RelationalOperator op, const schema::ForeignKeyDef* link,
                std::unique_ptr<Cursor> left, std::unique_ptr<Cursor> right);
  ~DerivedCursor() override;

  StatusOr<std::unique_ptr<Cursor>> Clone() const override;
  void SetOwner(OpenTable* owner) override;
  std::optional<ColumnLocation> LocateColumn(const schema::ColumnDef& column) override;
  const schema::TableDef* PrimaryTable() const override;
  BaseCursor* PrimaryCursor() override;
  void AddRefSize(std::size_t& total) const override;
  Status Fetch(const schema::IndexDef* order, FetchMode mode, bool* found) override;
  Status SeekByRef(std::string_view reference, std::size_t* position) override;
  Status FetchByKey(FetchMode mode, std::string_view key, const schema::IndexDef& index,
                    bool* found) override;
  Status Close() override;
  Status Open() override;
  Status OpenIndexes() override;
  void BlankRecord() override;
  Status Pack() override;
  Status Reindex() override;
  Status AppendRecord() override;
  Status WriteRecord() override;
  Status CreateIndexFile(const schema::IndexDef& index) override;
  BaseCursor* FindCursorForTable(const schema::TableDef& table) override;
  Status SetTransactionMode(bool on) override;
  Status LoadRowValues() override;
  Status StoreRowValues() override;
  Status AppendRowRef(std::string& reference) override;
  Status OpenBinaryFile() override;
  Status FetchFiltered(const schema::IndexDef* order, FetchMode mode, bool* found) override;
  Status LinkKey(const schema::ForeignKeyDef& link, const schema::IndexDef** index,
                 std::string* key) override;
  bool HasIndex(const schema::IndexDef& index) const override;

  RelationalOperator op() const { return op_; }
  const schema::ForeignKeyDef* link() const { return link_; }
  Cursor& left() { return *left_; }
  Cursor& right() { return *right_; }
  // The link key of the last row produced and the index it belongs to.
  const std::string& last_link_key() const { return last_link_key_; }
  const schema::IndexDef* last_link_index() const { return last_link_index_; }

 private:
  // The driving side of a step: the next (or first, ...) row of the
  // operand whose rows lead, by an ordered fetch or by a keyed fetch.
  using Drive = std::function<Status(FetchMode mode, bool* found)>;

  // One step of the operator, without this cursor's own restriction.
  Status Step(const Drive& drive, bool drive_left, FetchMode mode, bool* found);
  // Passes the current row through this cursor's own restriction list.
  StatusOr<bool> PassesRestriction();

  // Operator steps, `drive` moving the driving operand (cursor_product.cc,
  // cursor_set_ops.cc, cursor_join.cc).
  Status ProductStep(const Drive& drive, Cursor& partner, FetchMode mode, bool* found);
  Status SetOpStep(const Drive& drive, FetchMode mode, bool* found);
  Status JoinStep(const Drive& drive, Cursor& driver, Cursor& partner, bool outer, FetchMode mode,
                  bool* found);

  // Fetches L: a keyed fetch in the restriction range when it is usable,
  // else L's ordered fetch.
  Status FetchLeft(const schema::IndexDef* order, FetchMode mode, bool* found);
  // The row of `partner` linked to the current row of `driver`: first,
  // last, next or previous of those rows in the partner's link index.
  Status Probe(Cursor& driver, Cursor& partner, FetchMode mode, bool* found);
  // The index on `side`'s side of the link (cached per side).
  StatusOr<const schema::IndexDef*> LinkIndexOf(Cursor& side);
  // Sets or clears the empty partner row on R and every base cursor in it.
  void SetRightNullRow(bool on);

  RelationalOperator op_;
  const schema::ForeignKeyDef* link_;
  std::unique_ptr<Cursor> left_;
  std::unique_ptr<Cursor> right_;
  // The index on each side of the link (found on first use).
  const schema::IndexDef* left_index_ = nullptr;
  const schema::IndexDef* right_index_ = nullptr;
  std::string last_link_key_;
  const schema::IndexDef* last_link_index_ = nullptr;
  // LOJOIN: the current L row is being produced with the empty partner.
  bool on_empty_partner_ = false;
};

// A keyed fetch on `cursor` that skips rows its own restriction refuses
// (a base cursor's FetchByKey does not apply it; a derived one's does).
// `probed_only`: `cursor` is an operand whose order nothing walks, so a base
// cursor may keep `index` as its controlling index (FetchByKeyStaying).
Status KeyedFiltered(Cursor& cursor, FetchMode mode, std::string_view key,
                     const schema::IndexDef& index, bool* found, bool probed_only = false);
// The mode that goes on in the direction of `mode`: next after first and
// next, previous after last and previous.
FetchMode Onward(FetchMode mode);
// The mode that starts over in the direction of `mode`: first for first
// and next, last for last and previous.
FetchMode Restart(FetchMode mode);

// Sets the null row on every base cursor of a tree.
void SetNullRowDeep(Cursor& cursor, bool on);

// The table object of a derived definition: its prototype cursor and the
// columns a PROJECT hid. The definition's columns are its own records, each
// naming the base table that holds it (ColumnDef::table()), so bindings and
// qualified names ("Calls.CustNo") find the base table's column.
class DerivedTableObject : public TableObject {
 public:
  DerivedTableObject(std::unique_ptr<Cursor> prototype,
                     std::unordered_set<const schema::ColumnDef*> hidden)
      : TableObject(std::move(prototype)), hidden_(std::move(hidden)) {}
  bool IsVisible(const schema::ColumnDef& column) const override {
    return hidden_.count(&column) == 0;
  }
  const std::unordered_set<const schema::ColumnDef*>& hidden() const { return hidden_; }
  void Hide(const schema::ColumnDef& column) { hidden_.insert(&column); }

 private:
  std::unordered_set<const schema::ColumnDef*> hidden_;
};

// ---- Building derived definitions -------------------------------------------------
//
// Every operator makes a new definition from its operands' (derived_tables.cc
// for the binary ones, cursor_restrict.cc, cursor_project.cc); the last one
// made is copied into the definition the catalog keeps, and the others are
// destroyed. A definition's column records name their base table, so no
// definition refers to another derived one: destroying the intermediate
// definitions leaves the result whole.

// RESTRICT: compiles the condition at `start` of `text` against `operand`
// into the prototype cursor of `copy` (a copy of `operand`), with the index
// that serves it as a key range. Returns the position after the condition.
StatusOr<std::size_t> ApplyRestrict(frame::Session& session, const schema::TableDef& operand,
                                    schema::TableDef& copy, std::string_view text,
                                    std::size_t start);
// PROJECT: hides every visible column of `copy` that `columns` does not
// name. Failures carry the plain message (the parser adds the position).
Status ApplyProject(schema::TableDef& copy, const std::vector<std::string>& columns);

// ---- Derived tables, snapshots and import-from (snapshot.cc) -----------------------

// DB_CREATEDERIVEDTABLE's work.
Status CreateDerivedTable(frame::Session& session, std::string_view catalog_name,
                          std::string_view table_name, std::string_view expression);
// DB_CREATESNAPSHOTTABLE's work: a base table with the visible columns of
// the expression, flagged as a snapshot (DB_OPENTABLE creates its files).
// A source AutoKey column becomes a Numeric column of the same width, so
// that its values are copied as they are.
Status CreateSnapshotTable(frame::Session& session, std::string_view catalog_name,
                           std::string_view table_name, std::string_view expression,
                           std::uint16_t format);
// DB_IMPORTFROM's work: every row of the expression copied into `target`.
Status ImportFrom(frame::Session& session, OpenTable& target, std::string_view catalog_name,
                  std::string_view expression);
// Copy a row (DB_IMPORTROW and every row of DB_IMPORTFROM): the source's
// columns by plain name into the target's visible columns, added by the
// literal add path. Dates travel by value (the add reads them as YYYYMMDD
// whatever the session's default picture); the target's AutoKey columns
// take their own next numbers; Binary columns are left to their defaults.
Status CopyRow(frame::Session& session, OpenTable& target, OpenTable& source);
// DB_ERASESNAPSHOTTABLE's work.
Status EraseSnapshotTable(frame::Session& session, std::string_view table_name);

// Builds `table` (a new derived definition) from `expression` over the
// tables of `catalog`: columns, visible columns, keys, indexes and the
// prototype cursor. The schema layer's definition operations reach it
// through frame/upcalls.h (build_derived_table).
Status BuildDerivedTable(schema::CatalogRecord& catalog, schema::TableDef& table,
                         std::string_view expression);

}  // namespace quil::query
