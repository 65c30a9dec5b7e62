// IndexFile: what the two index formats (NdxIndex, NtxIndex) offer the table
// store -- one B-tree of keys over the rows of one table, searched, walked
// in key order and kept up to date as rows are written.
//
// Position. An index is positioned on an entry (current_record() and
// current_key() describe it), past its last entry (after a Seek beyond every
// key), or nowhere. Writes drop the path to the entry but keep the current
// key and record; the next move finds the entry again by seeking its key and
// stepping over equal keys to its record. When that entry is gone, the move
// starts from where it stood: Next yields the first entry after its key,
// Previous the one before.
//
// Navigation codes (Navigate): kNext, kPrevious, kFirst, kLast, kCurrent.
// Each returns the record number of the entry it reached and makes it
// current, or 0 with at_end() (next, first, last) or at_start() (previous,
// first, last) set when there is none; next and previous then stay where
// they were. Next or previous from nowhere go to the first entry.
//
// Keys come in as key texts (EvaluateKey, key_expression.h); each format
// turns them into its stored form. Failures: input/output failures as every
// BlockFile reports them; damaged index bytes are fault 1020, a numeric key
// text that does not read fault 207, raised through Error.
//
// Cached state. The object keeps the header and the path to the current
// entry in memory and compares file_generation() before each operation:
// after a rollback (or a write through another object on the same file) it
// reads the header again and drops the path, keeping the current key and
// record.
//
// The walk. Everything above that only moves the position or changes the
// entry at it is written once, in IndexWalk below, over a narrow interface
// each format gives: its key encoding, a path from the root to a position
// (descend, step, settle) and the changes at that path (insert, delete).
// The formats keep what truly differs: page layouts, splits and merges, and
// the bulk build.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "storage/block_file.h"
#include "storage/io_errors.h"
#include "storage/key_expression.h"
#include "storage/key_sorter.h"

namespace quil::storage {

class IndexFile : public BlockFile {
 public:
  enum Move : int { kNext = -1, kPrevious = -2, kFirst = -3, kLast = -4, kCurrent = -5 };

  IndexFile() = default;
  ~IndexFile() override = default;

  // Names the file "<path>.NDX" or "<path>.NTX" (the format's extension),
  // which must exist (fault 2), reads and checks its header (fault 1020 when
  // it breaks the layout) and closes it again. The owner then compiles
  // expression() and hands the result to SetKey.
  virtual Status Init(std::string_view path) = 0;
  // Creates "<path>.<ext>" (replacing any file) for keys compiled as `key`,
  // with the empty tree; `expression` goes into the header as given. Leaves
  // the file closed, with SetKey done.
  virtual Status Create(std::string_view path, std::string_view expression,
                        const CompiledKey& key) = 0;
  // Opens the file for use (after Init or Create) and reads the header again.
  Status Open();
  Status Close() override;

  // Takes the key type letter (and the rest of the compiled key) from the
  // owner's compilation of expression(); fault 1020 when the header's key
  // does not fit it (a key kept by value needs 8-byte keys, and so on).
  virtual Status SetKey(const CompiledKey& key) = 0;

  // Positions on the first entry whose key is not less than `key` (see the
  // format for how a key text compares) and returns its record number when
  // an entry matched, else 0 (at_end() when no entry is that great).
  virtual StatusOr<std::uint32_t> Seek(std::string_view key) = 0;
  // Positions on the entry of `record`: at once when the current entry is
  // it, otherwise by walking from the first entry (the whole index, when
  // the record has no entry). Prefer FindEntry when the key is known.
  virtual StatusOr<bool> FindRecord(std::uint32_t record) = 0;
  // Positions on the entry of `record` under `key`: seeks the key and steps
  // over equal keys; false (and no position) when there is none.
  virtual StatusOr<bool> FindEntry(std::uint32_t record, std::string_view key) = 0;
  // Makes the entry of `record` under `key` the current one without
  // looking for it yet: at once when the path stands on it already,
  // otherwise the next move that needs the path finds it (as after a
  // write). For a row whose entry is there, every move then goes as after
  // FindEntry; a table store that switches between indexes pays a search
  // only in the index it walks.
  virtual Status Place(std::uint32_t record, std::string_view key) = 0;
  // Whether the path stands on the entry of `record` now (it is then the
  // current entry): Place needs no key for it.
  virtual StatusOr<bool> StandsOn(std::uint32_t record) = 0;
  virtual StatusOr<std::uint32_t> Navigate(int code) = 0;

  // A key sorter for Build, in this index's key order.
  // REQUIRES: SetKey done; the sorter does not outlive this object.
  virtual std::unique_ptr<KeySorter> CreateSorter() = 0;
  // The key_length() bytes of `stored` (a key as this index's file holds
  // it, current_key()) in the form its sorter keeps keys.
  virtual void SortFormOfStored(const std::string& stored, std::uint8_t* out) const = 0;
  // Loads the whole tree from `source` (sorted by CreateSorter's order),
  // replacing the tree the file holds. REQUIRES: the file is open.
  virtual Status Build(KeySorter& source) = 0;

  // The row `record` was written with key text `key`: a new row gets its
  // entry; for a rewritten row the entry moves when its key changed. How a
  // rewritten row is found, and what happens when it has no entry, differ
  // by format; this form finds it with FindRecord.
  virtual Status UpdateKey(std::uint32_t record, std::string_view key, bool new_row) = 0;
  // As UpdateKey, for a row whose key before the write was `old_key`: the
  // entry is found by seeking that key, so an update costs a few pages,
  // not a walk through the index.
  virtual Status UpdateKeyForRecord(std::uint32_t record, std::string_view old_key,
                                    std::string_view new_key, bool new_row) = 0;
  // Removes the entry of `record` under `key`, when there is one.
  virtual Status RemoveKey(std::uint32_t record, std::string_view key) = 0;

  std::uint32_t current_record() const { return current_record_; }
  // The current entry's key as stored (the format's bytes).
  const std::string& current_key() const { return current_key_; }
  bool at_end() const { return at_end_; }
  bool at_start() const { return at_start_; }

  // The key expression read from or written to the header.
  const std::string& expression() const { return expression_; }
  std::uint16_t key_length() const { return key_length_; }
  // The key type letter of the compiled key ('C' until SetKey).
  char key_type() const { return key_type_; }
  // The file's base name in upper case, at most 10 characters.
  const std::string& short_name() const { return short_name_; }

 protected:
  // Where the shared parts raise faults (for people reading the code; the
  // formats number their own places from these).
  enum SharedLocation : int { kLocInit = 1, kLocWalk = 3 };

  // The header again, and no path, when the file changed under the object.
  Status Refresh();
  // Records that the object's own view is current (after its own writes).
  void Settle() { generation_seen_ = file_generation(); }
  virtual Status ReadHeader() = 0;
  virtual void DropPath() = 0;
  // No path, no current entry, neither end.
  void ForgetPosition();
  // Init's work: names "<path><extension>", which must exist (fault 2),
  // reads the header and closes the file; the key waits for SetKey.
  Status InitExisting(std::string_view path, std::string_view extension);
  // The common refusals of Create: an empty key, a key longer than
  // `max_key_length`, an expression longer than `max_expression`.
  static Status RefuseNewKey(bool empty, std::size_t key_length, std::size_t max_key_length,
                             std::size_t expression_length, std::size_t max_expression);
  // Create's file work: "<path><extension>" made (replacing any file) with
  // `bytes` as its whole content, and closed again.
  Status WriteNewFile(std::string_view path, std::string_view extension,
                      std::span<const std::uint8_t> bytes);
  void SetShortName(std::string_view path);

  std::string expression_;
  std::uint16_t key_length_ = 0;
  char key_type_ = 'C';
  std::uint8_t decimals_ = 0;
  bool key_set_ = false;

  std::string current_key_;
  std::uint32_t current_record_ = 0;
  bool at_end_ = false;
  bool at_start_ = false;
  std::string short_name_;

 private:
  std::uint64_t generation_seen_ = 0;
};

// IndexWalk<Tree>: seek, navigate, find and reposition, and the bookkeeping
// around each change, written once for both formats. `Tree` is the format
// class itself, derived from IndexWalk<Tree> (the calls below are resolved
// when the format is compiled: no virtual call on the way). It gives:
//
//   Key encoding
//     Search                  what a search compares with, made from stored
//                             bytes (a string, or a view of them)
//     PrepareStored(text, &stored)   a key text as the file stores it
//     PrepareSearch(text, &search)   a key text as Seek compares it
//     SearchOfStored(stored)  the search form of stored bytes
//     Compare(stored, search) <0, 0, >0 as the index orders them
//   The path from the root to a position
//     HasPath()               whether there is one
//     Descend(search, bound, &matched)   to the leaf position of the first
//                             entry not less than (kLower) or greater than
//                             (kUpper) `search`; `matched` (may be null):
//                             whether Seek found the key there
//     DescendEdge(page, rightmost)   to the first or last entry below `page`
//     root()                  the page a descent starts from
//     OnEntry()               whether the path stands on an entry
//     EntryKey(), EntryRecord()      that entry's stored key and record
//     StepNext(), StepPrevious()     to the neighbouring entry; false when
//                             there is none
//     SettleForward()         from the end of a lower-bound descent on to
//                             the first entry at or after it; false when
//                             there is none
//     PlaceAfterLast()        after a failed step, the position past the
//                             last entry
//     MaxSteps()              more steps than the file has entries: a walk
//                             that takes more is going round in circles
//     ClearPath()             forgets the path, keeping what the format
//                             holds of pages it knows to be the file's
//                             (DropPath, IndexFile's, forgets that too)
//   Changes at the path (each writes the pages it changed)
//     InsertAtPath(record, stored)   the new entry at the path's position
//     DeleteAtPath()          the entry the path stands on
//   What differs by format
//     kExtension              the file's extension
//     kAddsMissingEntry       whether a rewritten row that has no entry
//                             gets one (otherwise it stays without)
template <typename Tree>
class IndexWalk : public IndexFile {
 public:
  Status Init(std::string_view path) final;
  StatusOr<std::uint32_t> Seek(std::string_view key) final;
  StatusOr<bool> FindRecord(std::uint32_t record) final;
  StatusOr<bool> FindEntry(std::uint32_t record, std::string_view key) final;
  Status Place(std::uint32_t record, std::string_view key) final;
  StatusOr<bool> StandsOn(std::uint32_t record) final;
  StatusOr<std::uint32_t> Navigate(int code) final;
  Status UpdateKey(std::uint32_t record, std::string_view key, bool new_row) final;
  Status UpdateKeyForRecord(std::uint32_t record, std::string_view old_key,
                            std::string_view new_key, bool new_row) final;
  Status RemoveKey(std::uint32_t record, std::string_view key) final;

 protected:
  enum class Bound { kLower, kUpper };

 private:
  Tree& tree() { return static_cast<Tree&>(*this); }
  const Tree& tree() const { return static_cast<const Tree&>(*this); }

  StatusOr<std::uint32_t> MoveToEdge(int code);
  StatusOr<std::uint32_t> MoveBy(int code);
  StatusOr<std::uint32_t> StayOnCurrent();
  void TakeCurrent();
  // From the path of a lower-bound descent: on to the first entry at or
  // after the position, stepping over entries whose key equals `key` until
  // the one of `record`. True when that entry is reached; otherwise the path
  // stands on the first entry after the equal keys, or after the last entry.
  StatusOr<bool> WalkEqualTo(std::string_view key, std::uint32_t record);
  // Finds the remembered entry (current key and record) again after the
  // path was dropped: true when it is there; otherwise the path stands where
  // it would be.
  StatusOr<bool> Reposition();
  Status InsertStored(std::uint32_t record, const std::string& stored);
  // `old_key` (when `know_old`) is the key text the row had before the
  // write: the entry is sought under it instead of by FindRecord.
  Status ChangeKey(std::uint32_t record, std::string_view old_key, bool know_old,
                   std::string_view new_key, bool new_row);
  // The path after a change: what the format keeps of the file stays after
  // a success; after a failure nothing read is trusted.
  void EndChange(const Status& outcome);
};

// ---- The walk ---------------------------------------------------------------
// Instantiated once per format, at the end of ndx_index.cc and ntx_index.cc,
// where the format's tree operations are in view.

template <typename Tree>
Status IndexWalk<Tree>::Init(std::string_view path) {
  return InitExisting(path, Tree::kExtension);
}

template <typename Tree>
void IndexWalk<Tree>::TakeCurrent() {
  current_record_ = tree().EntryRecord();
  current_key_.assign(reinterpret_cast<const char*>(tree().EntryKey()), key_length_);
}

template <typename Tree>
StatusOr<bool> IndexWalk<Tree>::WalkEqualTo(std::string_view key, std::uint32_t record) {
  StatusOr<bool> settled = tree().SettleForward();
  if (!settled.ok()) return settled.status();
  if (!settled.value()) return false;
  StatusOr<std::uint64_t> limit = tree().MaxSteps();
  if (!limit.ok()) return limit.status();
  for (std::uint64_t steps = 0;; ++steps) {
    if (steps > limit.value()) return Error(kFaultBadIndex, kLocWalk);
    if (tree().Compare(tree().EntryKey(), key) != 0) return false;
    if (tree().EntryRecord() == record) return true;
    StatusOr<bool> moved = tree().StepNext();
    if (!moved.ok()) return moved.status();
    if (!moved.value()) {
      QUIL_RETURN_IF_ERROR(tree().PlaceAfterLast());
      return false;
    }
  }
}

template <typename Tree>
StatusOr<bool> IndexWalk<Tree>::Reposition() {
  // Finding the entry again is no move: the descent's end flag is not the
  // caller's.
  const bool end = at_end_;
  const bool start = at_start_;
  const typename Tree::Search key = tree().SearchOfStored(current_key_);
  QUIL_RETURN_IF_ERROR(tree().Descend(key, Bound::kLower, nullptr));
  StatusOr<bool> found = WalkEqualTo(key, current_record_);
  at_end_ = end;
  at_start_ = start;
  return found;
}

template <typename Tree>
StatusOr<std::uint32_t> IndexWalk<Tree>::Seek(std::string_view key) {
  Begin();
  assert(key_set_ && "Seek before SetKey");
  QUIL_RETURN_IF_ERROR(Refresh());
  current_key_.clear();
  current_record_ = 0;
  at_start_ = false;
  std::string search;
  QUIL_RETURN_IF_ERROR(tree().PrepareSearch(key, &search));
  bool matched = false;
  QUIL_RETURN_IF_ERROR(tree().Descend(search, Bound::kLower, &matched));
  // At the end of a leaf the next entry, when there is one, is the first key
  // not less than the search key.
  StatusOr<bool> settled = tree().SettleForward();
  if (!settled.ok()) return settled.status();
  if (!settled.value()) {
    at_end_ = true;
    return 0u;
  }
  at_end_ = false;
  TakeCurrent();
  return matched ? current_record_ : 0u;
}

template <typename Tree>
StatusOr<std::uint32_t> IndexWalk<Tree>::Navigate(int code) {
  Begin();
  QUIL_RETURN_IF_ERROR(Refresh());
  at_end_ = at_start_ = false;
  switch (code) {
    case kFirst:
    case kLast: return MoveToEdge(code);
    case kNext:
    case kPrevious: return MoveBy(code);
    case kCurrent: return StayOnCurrent();
    default: assert(false && "unknown navigation code"); return 0u;
  }
}

template <typename Tree>
StatusOr<std::uint32_t> IndexWalk<Tree>::MoveToEdge(int code) {
  tree().ClearPath();  // What the format keeps stays: Refresh said the file is as read.
  QUIL_RETURN_IF_ERROR(tree().DescendEdge(tree().root(), code == kLast));
  if (!tree().OnEntry()) {
    // The edge leaf is empty: the entry nearest to it, if any.
    StatusOr<bool> moved = code == kLast ? tree().StepPrevious() : tree().SettleForward();
    if (!moved.ok()) return moved.status();
    if (!moved.value() || !tree().OnEntry()) {
      at_end_ = at_start_ = true;
      tree().DropPath();
      current_key_.clear();
      current_record_ = 0;
      return 0u;
    }
  }
  TakeCurrent();
  return current_record_;
}

template <typename Tree>
StatusOr<std::uint32_t> IndexWalk<Tree>::MoveBy(int code) {
  bool exact = true;
  if (!tree().HasPath()) {
    if (current_record_ == 0) return Navigate(kFirst);
    StatusOr<bool> placed = Reposition();
    if (!placed.ok()) return placed.status();
    exact = placed.value();
  }
  if (!exact || !tree().OnEntry()) {
    // Between entries: Next takes the entry after, Previous the one before.
    if (code == kNext && tree().OnEntry()) {
      TakeCurrent();
      return current_record_;
    }
    if (code == kNext) {
      at_end_ = true;
      return 0u;
    }
  }
  StatusOr<bool> moved = code == kNext ? tree().StepNext() : tree().StepPrevious();
  if (!moved.ok()) return moved.status();
  if (!moved.value() || !tree().OnEntry()) {
    (code == kNext ? at_end_ : at_start_) = true;
    if (!tree().OnEntry()) {
      // The walk ended on an empty page: back to the entry it left.
      tree().DropPath();
      if (current_record_ != 0) {
        StatusOr<bool> placed = Reposition();
        if (!placed.ok()) return placed.status();
      }
    }
    return 0u;
  }
  TakeCurrent();
  return current_record_;
}

template <typename Tree>
StatusOr<std::uint32_t> IndexWalk<Tree>::StayOnCurrent() {
  if (!tree().HasPath()) {
    if (current_record_ == 0) return 0u;
    StatusOr<bool> placed = Reposition();
    if (!placed.ok()) return placed.status();
  }
  if (!tree().OnEntry()) {
    at_end_ = true;
    return 0u;
  }
  TakeCurrent();
  return current_record_;
}

template <typename Tree>
StatusOr<bool> IndexWalk<Tree>::FindRecord(std::uint32_t record) {
  Begin();
  QUIL_RETURN_IF_ERROR(Refresh());
  if (current_record_ == record && record != 0 && tree().OnEntry()) return true;
  StatusOr<std::uint32_t> first = Navigate(kFirst);
  if (!first.ok()) return first.status();
  if (first.value() == 0) return false;
  StatusOr<std::uint64_t> limit = tree().MaxSteps();
  if (!limit.ok()) return limit.status();
  for (std::uint64_t steps = 0;; ++steps) {
    if (steps > limit.value()) return Error(kFaultBadIndex, kLocWalk);
    if (current_record_ == record) return true;
    StatusOr<bool> moved = tree().StepNext();
    if (!moved.ok()) return moved.status();
    if (!moved.value() || !tree().OnEntry()) {
      at_end_ = true;
      return false;
    }
    TakeCurrent();
  }
}

template <typename Tree>
StatusOr<bool> IndexWalk<Tree>::FindEntry(std::uint32_t record, std::string_view key) {
  Begin();
  QUIL_RETURN_IF_ERROR(Refresh());
  std::string stored;
  QUIL_RETURN_IF_ERROR(tree().PrepareStored(key, &stored));
  const typename Tree::Search search = tree().SearchOfStored(stored);
  QUIL_RETURN_IF_ERROR(tree().Descend(search, Bound::kLower, nullptr));
  StatusOr<bool> found = WalkEqualTo(search, record);
  if (!found.ok()) return found.status();
  if (!found.value()) {
    tree().DropPath();
    return false;
  }
  at_end_ = at_start_ = false;
  TakeCurrent();
  return true;
}

template <typename Tree>
StatusOr<bool> IndexWalk<Tree>::StandsOn(std::uint32_t record) {
  Begin();
  QUIL_RETURN_IF_ERROR(Refresh());
  if (!tree().HasPath() || !tree().OnEntry() || tree().EntryRecord() != record) return false;
  at_end_ = at_start_ = false;
  TakeCurrent();
  return true;
}

template <typename Tree>
Status IndexWalk<Tree>::Place(std::uint32_t record, std::string_view key) {
  StatusOr<bool> there = StandsOn(record);
  if (!there.ok()) return there.status();
  if (there.value()) return Status::Ok();
  at_end_ = at_start_ = false;
  std::string stored;
  QUIL_RETURN_IF_ERROR(tree().PrepareStored(key, &stored));
  // What the format knows of the file's pages stays: only the path goes.
  tree().ClearPath();
  current_key_ = std::move(stored);
  current_record_ = record;
  return Status::Ok();
}

template <typename Tree>
Status IndexWalk<Tree>::UpdateKey(std::uint32_t record, std::string_view key, bool new_row) {
  return ChangeKey(record, {}, /*know_old=*/false, key, new_row);
}

template <typename Tree>
Status IndexWalk<Tree>::UpdateKeyForRecord(std::uint32_t record, std::string_view old_key,
                                           std::string_view new_key, bool new_row) {
  return ChangeKey(record, old_key, /*know_old=*/true, new_key, new_row);
}

template <typename Tree>
Status IndexWalk<Tree>::ChangeKey(std::uint32_t record, std::string_view old_key, bool know_old,
                                  std::string_view new_key, bool new_row) {
  Begin();
  assert(key_set_ && "UpdateKey before SetKey");
  QUIL_RETURN_IF_ERROR(Refresh());
  // An old key that does not read fails the update before anything moves.
  std::string old_stored;
  if (know_old && !new_row) QUIL_RETURN_IF_ERROR(tree().PrepareStored(old_key, &old_stored));
  const std::string remembered_key = current_key_;
  const std::uint32_t remembered_record = current_record_;
  const bool remembered_end = at_end_;
  const bool remembered_start = at_start_;
  Status outcome = [&]() -> Status {
    std::string stored;
    QUIL_RETURN_IF_ERROR(tree().PrepareStored(new_key, &stored));
    if (new_row) return InsertStored(record, stored);
    // Where a row without an entry stays without one, an unchanged key
    // changes nothing either way: no need to look for the entry.
    if (!Tree::kAddsMissingEntry && know_old && old_stored == stored) return Status::Ok();
    bool found = false;
    if (know_old) {
      const typename Tree::Search search = tree().SearchOfStored(old_stored);
      QUIL_RETURN_IF_ERROR(tree().Descend(search, Bound::kLower, nullptr));
      StatusOr<bool> walked = WalkEqualTo(search, record);
      if (!walked.ok()) return walked.status();
      found = walked.value();
    } else {
      StatusOr<bool> walked = FindRecord(record);
      if (!walked.ok()) return walked.status();
      found = walked.value();
    }
    if (found) {
      if (std::memcmp(tree().EntryKey(), stored.data(), key_length_) == 0) return Status::Ok();
      QUIL_RETURN_IF_ERROR(tree().DeleteAtPath());
    } else if (!Tree::kAddsMissingEntry) {
      return Status::Ok();
    }
    return InsertStored(record, stored);
  }();
  EndChange(outcome);
  current_key_ = remembered_key;
  current_record_ = remembered_record;
  at_end_ = remembered_end;
  at_start_ = remembered_start;
  Settle();
  return outcome;
}

template <typename Tree>
Status IndexWalk<Tree>::RemoveKey(std::uint32_t record, std::string_view key) {
  Begin();
  QUIL_RETURN_IF_ERROR(Refresh());
  const std::string remembered_key = current_key_;
  const std::uint32_t remembered_record = current_record_;
  Status outcome = [&]() -> Status {
    StatusOr<bool> found = FindEntry(record, key);
    if (!found.ok()) return found.status();
    if (!found.value()) return Status::Ok();
    return tree().DeleteAtPath();
  }();
  EndChange(outcome);
  current_key_ = remembered_key;
  current_record_ = remembered_record;
  Settle();
  return outcome;
}

template <typename Tree>
Status IndexWalk<Tree>::InsertStored(std::uint32_t record, const std::string& stored) {
  // After every entry with the same key.
  QUIL_RETURN_IF_ERROR(tree().Descend(tree().SearchOfStored(stored), Bound::kUpper, nullptr));
  return tree().InsertAtPath(record, stored);
}

template <typename Tree>
void IndexWalk<Tree>::EndChange(const Status& outcome) {
  if (outcome.ok()) {
    tree().ClearPath();
  } else {
    tree().DropPath();
  }
}

}  // namespace quil::storage
