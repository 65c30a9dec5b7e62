// LinkList: a doubly linked list of 32-bit values with a cursor, used by the
// expression evaluator, row changes, the catalog layer and the report
// writer. Each value lives in a node of its own.
//
// The cursor is the node the last first / next / previous / last stood on;
// before an iteration there is none. The direction flag says which way the
// iteration in progress goes (forward when the list is made, after next and
// after remove first; backward after previous; first and last leave it),
// so that removing the node under the cursor leaves the cursor where the
// next step of that iteration continues with the right node.
//
// Faults are fatal: a first, next, previous or last that meets a node whose
// value is 0 (faults 1, 2, 3, 4), removing the value 0 (fault 6) and
// removing a value the list does not hold (fault 7) show a task-modal box
// with the default caption, "<companion text 55> (<fault>)", and end the
// process with exit code 1. A node that cannot be allocated is reported in
// a box "thisPtr = NIL" with an empty caption; the append is dropped and
// the list stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>

namespace quil::storage {

class LinkList {
 public:
  // The memory a node takes: the value and its two links.
  static constexpr std::size_t kNodeBytes = 12;
  // The fault numbers of the fatal box.
  enum Fault : int {
    kFirstMetZero = 1,
    kNextMetZero = 2,
    kPreviousMetZero = 3,
    kLastMetZero = 4,
    kRemoveZero = 6,
    kRemoveAbsent = 7,
  };

  LinkList() = default;
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;

  // True when there is no first node, no last node or the count is 0.
  bool IsEmpty() const { return nodes_.empty(); }
  std::size_t count() const { return nodes_.size(); }
  bool forward() const { return forward_; }
  // Whether a cursor is set, and its value.
  bool has_cursor() const { return cursor_ != nodes_.end(); }

  // The first node's value (the cursor moves there); nothing for an empty
  // list.
  std::optional<std::uint32_t> First();
  // The node after the cursor (without a cursor: as First); nothing at the
  // end, the cursor staying. Direction forward.
  std::optional<std::uint32_t> Next();
  // The node before the cursor (without a cursor: as Last); nothing at the
  // start. Direction backward.
  std::optional<std::uint32_t> Previous();
  std::optional<std::uint32_t> Last();

  // Links a new node after the last one. False (after the box) when the
  // node cannot be allocated; the list is unchanged then.
  bool Append(std::uint32_t value);
  // Removes the first node holding `value`; see the top of the file for the
  // cursor and for 0 or an absent value.
  void Remove(std::uint32_t value);
  // Removes the first node; a cursor on it moves to the new first node.
  // Direction forward. Does nothing on an empty list.
  void RemoveFirst();
  void Clear();

 private:
  using Node = std::list<std::uint32_t>::iterator;

  // Reads the cursor's value, or ends the process with `fault` when it is 0.
  std::uint32_t ValueAtCursor(Fault fault) const;

  std::list<std::uint32_t> nodes_;
  Node cursor_ = nodes_.end();
  bool forward_ = true;
};

// Shows the fatal box of `fault` and ends the process (exit code 1).
[[noreturn]] void LinkListFault(int fault);

}  // namespace quil::storage
