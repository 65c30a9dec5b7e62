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
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "storage/block_file.h"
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
  virtual StatusOr<std::uint32_t> Navigate(int code) = 0;

  // A key sorter for Build, in this index's key order.
  // REQUIRES: SetKey done; the sorter does not outlive this object.
  virtual std::unique_ptr<KeySorter> CreateSorter() = 0;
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
  // The header again, and no path, when the file changed under the object.
  Status Refresh();
  // Records that the object's own view is current (after its own writes).
  void Settle() { generation_seen_ = file_generation(); }
  virtual Status ReadHeader() = 0;
  virtual void DropPath() = 0;
  // Assign + existence check (fault 2) for Init.
  Status AssignExisting(std::string_view path, std::string_view extension, int location);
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

}  // namespace quil::storage
