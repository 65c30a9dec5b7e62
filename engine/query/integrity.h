// Integrity of row changes: the key check every add and update passes
// (primary-key columns given, primary key unique) and the referential
// actions the foreign keys of a catalog's tables declare for their parent
// rows (restrict, cascade, set default; on update and on delete).
//
// Linked rows. The linked rows of a parent row are the child rows whose
// foreign-key columns hold the parent's primary-key values, column by column
// by name. They are found in the foreign key's own index with the parent's
// values laid out in the child's columns (each at the child column's stored
// width), so a search visits exactly the linked rows -- never a scan, and
// never the rows of a parent whose key merely begins with this one's.
//
// One action at a time. A referential action first lists the record
// numbers of the linked rows, then changes them one by one, each after
// checking that it is still visible and still linked. Nothing is searched
// again after a change, so an action whose change leaves a row linked (a
// set-default value equal to the deleted key) ends all the same, and every
// linked row is changed once.
//
// Private tables. Actions reach the child tables through table handles of
// their own, which take part in the session's transaction; a ChangeRun
// keeps them open for the whole call (opened on first use, reused by later
// rows) and closes them when the call ends. A handle is never reused while
// an outer action still works with it, so foreign keys in a cycle cannot
// disturb each other's record buffers; they are stopped at kMaxDepth.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "query/open_table.h"
#include "schema/schema.h"

namespace quil::query {

// One top-level row change: its session, how deep the referential actions
// have gone, and the private table handles they opened.
class ChangeRun {
 public:
  static constexpr int kMaxDepth = 32;

  explicit ChangeRun(frame::Session& session) : session_(session) {}
  // Closes every private table handle.
  ~ChangeRun();
  ChangeRun(const ChangeRun&) = delete;
  ChangeRun& operator=(const ChangeRun&) = delete;

  frame::Session& session() { return session_; }
  int depth() const { return depth_; }

  // A private table handle on `table` with its indexes, joined to the
  // session's transaction when one is in progress, and not in use by an
  // outer action. Failure: "Indexing error opening table" after the cause.
  StatusOr<OpenTable*> Acquire(schema::TableDef& table);
  void Release(OpenTable* table);

  // One level deeper for the actions of a row changed by an action.
  class Deeper {
   public:
    explicit Deeper(ChangeRun& run) : run_(run) { ++run_.depth_; }
    ~Deeper() { --run_.depth_; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;

   private:
    ChangeRun& run_;
  };

 private:
  struct Private {
    frame::Handle handle = frame::kNoHandle;
    OpenTable* table = nullptr;
    bool in_use = false;
  };

  frame::Session& session_;
  int depth_ = 0;
  std::vector<Private> tables_;
};

// ---- The key check ---------------------------------------------------------------

// An added row: every primary-key column was given a value (or an auto
// key), else "One of the columns of the Primary Key is empty."; no other row
// has the record buffer's primary-key value, else "Primary Key value
// "{key}" is not unique.". The record buffer is what it was before.
Status CheckAddedKey(OpenTable& table);
// An updated row whose primary key changes (from the handle's current key,
// the key as fetched; none is fatal error 157): no other row has the record
// buffer's primary-key value, then the update actions of every foreign key
// that names the table. A row that keeps its key passes without a search.
// The table stands on the same row with the same record buffer afterwards.
Status CheckUpdatedKey(ChangeRun& run, OpenTable& table);

// ---- Delete actions ----------------------------------------------------------------

// The delete actions of every foreign key that names the table, for the row
// it stands on (whose record buffer holds the row as stored).
Status ApplyDeleteActions(ChangeRun& run, OpenTable& table);

// ---- What the actions need of the row changes (row_changes.cc) ------------------

// A column of a linked row and the value an action gives it (WriteWhole).
struct LinkedValue {
  const schema::ColumnDef* column = nullptr;
  std::string text;
};
// Updates the row `table` stands on as DB_UPDATEROW does -- the values
// written, its own key check and update actions, the row rewritten.
Status UpdateLinkedRow(ChangeRun& run, OpenTable& table, const std::vector<LinkedValue>& values);
// Deletes the row `table` stands on as DB_DELETEROW does, its own delete
// actions included.
Status DeleteLinkedRow(ChangeRun& run, OpenTable& table);

}  // namespace quil::query
