// NJOIN and LOJOIN, the link between the operands, keyed fetches on a
// derived table, and row references through joins.
#include <string>

#include "query/derived_cursors.h"
#include "query/messages.h"

namespace quil::query {

using schema::ForeignKeyDef;
using schema::IndexDef;

namespace {

// Fatal error number of an index that no operand of the tree has.
constexpr int kFatalIndexNotInTree = 23;

frame::Handle UserOf(const BaseCursor& cursor) {
  return cursor.owner() != nullptr ? cursor.owner()->user() : storage::CurrentUser();
}

}  // namespace

// ---- The link ------------------------------------------------------------------

Status DerivedCursor::LinkKey(const ForeignKeyDef& link, const IndexDef** index, std::string* key) {
  *index = nullptr;
  key->clear();
  QUIL_RETURN_IF_ERROR(left_->LinkKey(link, index, key));
  if (*index != nullptr) return Status::Ok();
  return right_->LinkKey(link, index, key);
}

StatusOr<const IndexDef*> DerivedCursor::LinkIndexOf(Cursor& side) {
  const IndexDef*& cached = &side == left_.get() ? left_index_ : right_index_;
  if (cached != nullptr) return cached;
  std::string unused;
  QUIL_RETURN_IF_ERROR(side.LinkKey(*link_, &cached, &unused));
  if (cached == nullptr) {
    frame::FatalError(UserOf(*this), kFatalIndexNotInTree);
    return Status::Reported();
  }
  return cached;
}

Status DerivedCursor::Probe(Cursor& driver, Cursor& partner, FetchMode mode, bool* found) {
  *found = false;
  // The key comes from the driver's row each time, so a step after
  // DB_GETROWBYREF goes on from the row the reference named.
  const IndexDef* driver_index = nullptr;
  std::string key;
  QUIL_RETURN_IF_ERROR(driver.LinkKey(*link_, &driver_index, &key));
  QUIL_ASSIGN_OR_RETURN(const IndexDef* index, LinkIndexOf(partner));
  last_link_key_ = std::move(key);
  last_link_index_ = index;
  // An empty key would match every row of the partner.
  if (last_link_key_.empty()) return Status::Ok();
  SetNullRowDeep(partner, false);
  return KeyedFiltered(partner, mode, last_link_key_, *last_link_index_, found);
}

void DerivedCursor::SetRightNullRow(bool on) {
  SetNullRowDeep(*right_, on);
}

// ---- NJOIN and LOJOIN ------------------------------------------------------------

Status DerivedCursor::JoinStep(const Drive& drive, Cursor& driver, Cursor& partner, bool outer,
                               FetchMode mode, bool* found) {
  *found = false;
  const bool starting = mode == FetchMode::kFirst || mode == FetchMode::kLast;
  if (starting) {
    on_empty_partner_ = false;
    QUIL_RETURN_IF_ERROR(drive(mode, found));
    if (!*found) return Status::Ok();
  } else if (!on_empty_partner_) {
    // The next (previous) partner row with the same link key.
    QUIL_RETURN_IF_ERROR(Probe(driver, partner, mode, found));
    if (*found) return Status::Ok();
    QUIL_RETURN_IF_ERROR(drive(mode, found));
    if (!*found) return Status::Ok();
  } else {
    on_empty_partner_ = false;
    SetRightNullRow(false);
    QUIL_RETURN_IF_ERROR(drive(mode, found));
    if (!*found) return Status::Ok();
  }
  // The driver stands on a new row: its first (last) partner, or for an
  // outer join the row once with the empty partner.
  for (;;) {
    QUIL_RETURN_IF_ERROR(Probe(driver, partner, Restart(mode), found));
    if (*found) return Status::Ok();
    if (outer) {
      on_empty_partner_ = true;
      SetRightNullRow(true);
      *found = true;
      return Status::Ok();
    }
    QUIL_RETURN_IF_ERROR(drive(Onward(mode), found));
    if (!*found) return Status::Ok();
  }
}

// ---- Keyed fetch ------------------------------------------------------------------

Status DerivedCursor::FetchByKey(FetchMode mode, std::string_view key, const IndexDef& index,
                                 bool* found) {
  *found = false;
  const bool hit_left = left_->HasIndex(index);
  if (!hit_left && !right_->HasIndex(index)) {
    frame::FatalError(UserOf(*this), kFatalIndexNotInTree);
    return Status::Reported();
  }
  Cursor& searched = hit_left ? *left_ : *right_;
  const std::string searched_key(key);
  const Drive drive = [&searched, &searched_key, &index](FetchMode step, bool* reached) {
    return KeyedFiltered(searched, step, searched_key, index, reached);
  };
  for (FetchMode step = mode;; step = Onward(mode)) {
    QUIL_RETURN_IF_ERROR(Step(drive, hit_left, step, found));
    if (!*found) return Status::Ok();
    StatusOr<bool> passes = PassesRestriction();
    if (!passes.ok()) {
      *found = false;
      return passes.status();
    }
    if (passes.value()) return Status::Ok();
  }
}

// ---- Row references ----------------------------------------------------------------
//
// A reference holds every base table's primary-key value. DIFFERENCE and
// INTERSECT rows stand on no R row, and a LOJOIN row with the empty partner
// on none either: R's part is then blanks of its width, and going back to
// such a reference positions L alone (and, for LOJOIN, R on the empty
// partner row again).

void DerivedCursor::AddRefSize(std::size_t& total) const {
  left_->AddRefSize(total);
  right_->AddRefSize(total);
}

Status DerivedCursor::AppendRowRef(std::string& reference) {
  QUIL_RETURN_IF_ERROR(left_->AppendRowRef(reference));
  const bool no_right_row = op_ == RelationalOperator::kDifference ||
                            op_ == RelationalOperator::kIntersect || on_empty_partner_;
  if (!no_right_row) return right_->AppendRowRef(reference);
  std::size_t width = 0;
  right_->AddRefSize(width);
  reference.append(width, ' ');
  return Status::Ok();
}

Status DerivedCursor::SeekByRef(std::string_view reference, std::size_t* position) {
  QUIL_RETURN_IF_ERROR(left_->SeekByRef(reference, position));
  std::size_t width = 0;
  right_->AddRefSize(width);
  const std::size_t from = std::min(*position, reference.size());
  const std::string_view part = reference.substr(from, width);
  const bool set_op =
      op_ == RelationalOperator::kDifference || op_ == RelationalOperator::kIntersect;
  if (set_op || (op_ == RelationalOperator::kLeftOuterJoin && IsAllSpaces(part))) {
    if (part.size() < width) return Status::NotFound(std::string(msg::kNoRowForReference));
    *position = from + width;
    on_empty_partner_ = op_ == RelationalOperator::kLeftOuterJoin;
    if (on_empty_partner_) SetRightNullRow(true);
    return Status::Ok();
  }
  on_empty_partner_ = false;
  SetRightNullRow(false);
  return right_->SeekByRef(reference, position);
}

}  // namespace quil::query
