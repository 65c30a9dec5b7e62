// DerivedCursor: its shape (clone, owner, columns, broadcasts), the fetch
// loop with the cursor's own restriction, and PRODUCT.
#include <utility>

#include "query/derived_cursors.h"
#include "query/messages.h"

namespace quil::query {

using schema::ColumnDef;
using schema::IndexDef;
using schema::TableDef;

// Keeps a scan moving in the direction it began. The fetch loops start with the caller's mode and
// switch to this one after a refused row: kLast gives kPrevious, so the row before the last is
// tried next. Repeating kLast would return the same refused row forever.
FetchMode Onward(FetchMode mode) {
  return mode == FetchMode::kFirst || mode == FetchMode::kNext ? FetchMode::kNext
                                                               : FetchMode::kPrevious;
}

// Used for the inner operand each time the outer one has moved. With kPrevious it gives kLast, so
// the inner rows of the new outer row are also walked backwards, from their end.
FetchMode Restart(FetchMode mode) {
  return mode == FetchMode::kFirst || mode == FetchMode::kNext ? FetchMode::kFirst
                                                               : FetchMode::kLast;
}

namespace {

// Whether the row `cursor` stands on passes its restriction list; a failed
// evaluation is "Error evaluating condition.".
StatusOr<bool> PassesOwnRestriction(BaseCursor& cursor) {
  // The entries are joined by AND: the first one that fails ends the test, and an empty list lets
  // every row through.
  for (const auto& entry : cursor.restriction()) {
    StatusOr<bool> test = entry->Test(cursor);
    if (!test.ok()) return Status::InvalidInput(std::string(msg::kErrorEvaluatingCondition));
    if (!test.value()) return false;
  }
  return true;
}

}  // namespace

Status KeyedFiltered(Cursor& cursor, FetchMode mode, std::string_view key, const IndexDef& index,
                     bool* found) {
  auto* base = dynamic_cast<BaseCursor*>(&cursor);
  // The test is true only for a plain base cursor with restrictions. A DerivedCursor is also a
  // BaseCursor, but its FetchByKey already tests its own list, so it is left out here.
  const bool filter = base != nullptr && dynamic_cast<DerivedCursor*>(&cursor) == nullptr &&
                      !base->restriction().empty();
  for (FetchMode step = mode;; step = Onward(mode)) {
    QUIL_RETURN_IF_ERROR(cursor.FetchByKey(step, key, index, found));
    if (!*found || !filter) return Status::Ok();
    StatusOr<bool> passes = PassesOwnRestriction(*base);
    // The fetch has already set *found, so it is cleared: a row whose condition could not be
    // evaluated must not count as found.
    if (!passes.ok()) {
      *found = false;
      return passes.status();
    }
    if (passes.value()) return Status::Ok();
  }
}

void SetNullRowDeep(Cursor& cursor, bool on) {
  // The derived test has to come first, because a DerivedCursor also passes the BaseCursor cast
  // below and the walk would then stop before reaching its operands.
  if (auto* derived = dynamic_cast<DerivedCursor*>(&cursor); derived != nullptr) {
    derived->set_null_row(on);
    SetNullRowDeep(derived->left(), on);
    SetNullRowDeep(derived->right(), on);
    return;
  }
  if (auto* base = dynamic_cast<BaseCursor*>(&cursor); base != nullptr) base->set_null_row(on);
}

// ---- Shape ---------------------------------------------------------------------

DerivedCursor::DerivedCursor(RelationalOperator op, const schema::ForeignKeyDef* link,
                             std::unique_ptr<Cursor> left, std::unique_ptr<Cursor> right)
    : BaseCursor(*left->PrimaryTable()),
      op_(op),
      link_(link),
      left_(std::move(left)),
      right_(std::move(right)) {}

// A virtual call in a destructor runs this class's own Close, while left_ and right_ still exist.
// The status is dropped because a destructor cannot return it.
DerivedCursor::~DerivedCursor() {
  (void)Close();
}

// Copies the whole operand tree, the restriction entries and the key range. The link pointer is
// shared, not copied. Position state is left behind: the clone starts with no cached link indexes,
// no last link key and on_empty_partner_ false.
StatusOr<std::unique_ptr<Cursor>> DerivedCursor::Clone() const {
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<Cursor> left, left_->Clone());
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<Cursor> right, right_->Clone());
  auto clone = std::make_unique<DerivedCursor>(op_, link_, std::move(left), std::move(right));
  for (const auto& entry : restriction())
    clone->restriction().push_back(entry->Clone());
  clone->SetRestrictionRange(restriction_index(), restriction_key());
  return std::unique_ptr<Cursor>(std::move(clone));
}

void DerivedCursor::SetOwner(OpenTable* owner) {
  BaseCursor::SetOwner(owner);
  left_->SetOwner(owner);
  right_->SetOwner(owner);
}

// The left operand is asked first, so a column that both sides can locate resolves to the left
// one. The lookups below for table and cursor follow the same order.
std::optional<ColumnLocation> DerivedCursor::LocateColumn(const ColumnDef& column) {
  if (auto found = left_->LocateColumn(column); found.has_value()) return found;
  return right_->LocateColumn(column);
}

const TableDef* DerivedCursor::PrimaryTable() const {
  const TableDef* table = left_->PrimaryTable();
  return table != nullptr ? table : right_->PrimaryTable();
}

BaseCursor* DerivedCursor::PrimaryCursor() {
  BaseCursor* cursor = left_->PrimaryCursor();
  return cursor != nullptr ? cursor : right_->PrimaryCursor();
}

BaseCursor* DerivedCursor::FindCursorForTable(const TableDef& table) {
  BaseCursor* cursor = left_->FindCursorForTable(table);
  return cursor != nullptr ? cursor : right_->FindCursorForTable(table);
}

bool DerivedCursor::HasIndex(const IndexDef& index) const {
  return left_->HasIndex(index) || right_->HasIndex(index);
}

// Broadcasts: left, then right, failing at the first failure.
Status DerivedCursor::Close() {
  // Both operands are closed before either status is looked at, so a failure on the left does not
  // leave the right open. If both fail, the left's status is returned.
  Status left = left_->Close();
  Status right = right_->Close();
  restriction().clear();
  on_empty_partner_ = false;
  return left.ok() ? right : left;
}

Status DerivedCursor::Open() {
  QUIL_RETURN_IF_ERROR(left_->Open());
  return right_->Open();
}

Status DerivedCursor::OpenIndexes() {
  QUIL_RETURN_IF_ERROR(left_->OpenIndexes());
  return right_->OpenIndexes();
}

void DerivedCursor::BlankRecord() {
  left_->BlankRecord();
  right_->BlankRecord();
}

Status DerivedCursor::Pack() {
  QUIL_RETURN_IF_ERROR(left_->Pack());
  return right_->Pack();
}

Status DerivedCursor::Reindex() {
  QUIL_RETURN_IF_ERROR(left_->Reindex());
  return right_->Reindex();
}

Status DerivedCursor::AppendRecord() {
  QUIL_RETURN_IF_ERROR(left_->AppendRecord());
  return right_->AppendRecord();
}

Status DerivedCursor::WriteRecord() {
  QUIL_RETURN_IF_ERROR(left_->WriteRecord());
  return right_->WriteRecord();
}

Status DerivedCursor::CreateIndexFile(const IndexDef& index) {
  QUIL_RETURN_IF_ERROR(left_->CreateIndexFile(index));
  return right_->CreateIndexFile(index);
}

Status DerivedCursor::SetTransactionMode(bool on) {
  QUIL_RETURN_IF_ERROR(left_->SetTransactionMode(on));
  return right_->SetTransactionMode(on);
}

Status DerivedCursor::LoadRowValues() {
  QUIL_RETURN_IF_ERROR(left_->LoadRowValues());
  return right_->LoadRowValues();
}

Status DerivedCursor::StoreRowValues() {
  QUIL_RETURN_IF_ERROR(left_->StoreRowValues());
  return right_->StoreRowValues();
}

Status DerivedCursor::OpenBinaryFile() {
  QUIL_RETURN_IF_ERROR(left_->OpenBinaryFile());
  return right_->OpenBinaryFile();
}

// ---- Fetching --------------------------------------------------------------------

Status DerivedCursor::Fetch(const IndexDef* order, FetchMode mode, bool* found) {
  return FetchFiltered(order, mode, found);
}

// Tested on the joined row, after Step has placed both operands, so a condition may name columns
// of either side.
StatusOr<bool> DerivedCursor::PassesRestriction() {
  return PassesOwnRestriction(*this);
}

Status DerivedCursor::FetchLeft(const IndexDef* order, FetchMode mode, bool* found) {
  const IndexDef* range = restriction_index();
  // The range yields rows in its own index's order, so it serves only a caller who asks for no
  // order or for that same index. With another order L is walked in full, and the restriction test
  // in FetchFiltered drops the rows outside the range.
  if (range != nullptr && (order == nullptr || order == range)) {
    return KeyedFiltered(*left_, mode, restriction_key(), *range, found);
  }
  return left_->Fetch(order, mode, found);
}

Status DerivedCursor::FetchFiltered(const IndexDef* order, FetchMode mode, bool* found) {
  *found = false;
  const Drive drive = [this, order](FetchMode step, bool* reached) {
    return FetchLeft(order, step, reached);
  };
  // Step builds a combined row and the restriction decides on it. A refused row sends the loop on
  // with Onward(mode), so kFirst tries the first row, then each next one, until a row passes or
  // Step finds none.
  for (FetchMode step = mode;; step = Onward(mode)) {
    QUIL_RETURN_IF_ERROR(Step(drive, /*drive_left=*/true, step, found));
    if (!*found) return Status::Ok();
    StatusOr<bool> passes = PassesRestriction();
    if (!passes.ok()) {
      *found = false;
      return passes.status();
    }
    if (passes.value()) return Status::Ok();
  }
}

// Driver and partner swap when drive_left is false, which happens when FetchByKey searches an
// index that only the right operand has. The operator steps then run the same way with R leading.
// *found stays false for an operator not handled here.
Status DerivedCursor::Step(const Drive& drive, bool drive_left, FetchMode mode, bool* found) {
  *found = false;
  Cursor& driver = drive_left ? *left_ : *right_;
  Cursor& partner = drive_left ? *right_ : *left_;
  switch (op_) {
    case RelationalOperator::kProduct: return ProductStep(drive, partner, mode, found);
    case RelationalOperator::kDifference:
    case RelationalOperator::kIntersect:
      // Only L's rows are the table's: a hit in R has no row of its own.
      if (!drive_left) return Status::Ok();
      return SetOpStep(drive, mode, found);
    case RelationalOperator::kNaturalJoin:
      return JoinStep(drive, driver, partner, false, mode, found);
    case RelationalOperator::kLeftOuterJoin:
      // An R row reached by key always has its L partner: no empty rows.
      return JoinStep(drive, driver, partner, drive_left, mode, found);
    default: break;  // The parser refuses every other operator.
  }
  return Status::Ok();
}

// Works as a nested loop with the driver outside and the partner inside. With L rows a, b and R
// rows 1, 2, kFirst gives a1 and kNext a2; the next kNext exhausts R, moves L to b and restarts R,
// giving b1. kNext and kPrevious go on from where both operands stand, so an earlier step must
// have placed them.
Status DerivedCursor::ProductStep(const Drive& drive, Cursor& partner, FetchMode mode,
                                  bool* found) {
  *found = false;
  if (mode == FetchMode::kFirst || mode == FetchMode::kLast) {
    QUIL_RETURN_IF_ERROR(drive(mode, found));
    if (!*found) return Status::Ok();
    // If the partner has no row here, control falls into the loop below, which tries the remaining
    // driving rows.
    QUIL_RETURN_IF_ERROR(partner.Fetch(nullptr, mode, found));
    if (*found) return Status::Ok();
  } else {
    QUIL_RETURN_IF_ERROR(partner.Fetch(nullptr, mode, found));
    if (*found) return Status::Ok();
  }
  // The partner is exhausted for this driving row: the next driving row,
  // and the partner again from its start (or end).
  for (;;) {
    // The only way out without a row is the driver running dry. With an empty partner the loop
    // therefore walks every remaining driving row and then reports not found.
    QUIL_RETURN_IF_ERROR(drive(Onward(mode), found));
    if (!*found) return Status::Ok();
    QUIL_RETURN_IF_ERROR(partner.Fetch(nullptr, Restart(mode), found));
    if (*found) return Status::Ok();
  }
}

}  // namespace quil::query
