#include "storage/link_list.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "companion/companion.h"
#include "platform/api/dialog.h"
#include "platform/api/memory.h"
#include "storage/messages.h"

namespace quil::storage {

void LinkListFault(int fault) {
  char title[QUILTOOL_MAX_TEXT + 1] = {};
  QuilToolGetText(title, kTextListFaultTitle);
  const std::string text = std::string(title) + " (" + std::to_string(fault) + ")";
  MessageBox(HWND{}, text.c_str(), nullptr, MB_OK | MB_TASKMODAL);
  // The list's links can no longer be trusted: end at once, without running
  // destructors over them.
  std::fflush(nullptr);
  std::_Exit(1);
}

std::uint32_t LinkList::ValueAtCursor(Fault fault) const {
  const std::uint32_t value = *cursor_;
  if (value == 0) LinkListFault(fault);
  return value;
}

std::optional<std::uint32_t> LinkList::First() {
  if (IsEmpty()) return std::nullopt;
  cursor_ = nodes_.begin();
  return ValueAtCursor(kFirstMetZero);
}

std::optional<std::uint32_t> LinkList::Last() {
  if (IsEmpty()) return std::nullopt;
  cursor_ = std::prev(nodes_.end());
  return ValueAtCursor(kLastMetZero);
}

std::optional<std::uint32_t> LinkList::Next() {
  if (IsEmpty()) return std::nullopt;
  forward_ = true;
  if (!has_cursor()) return First();
  if (std::next(cursor_) == nodes_.end()) return std::nullopt;
  ++cursor_;
  return ValueAtCursor(kNextMetZero);
}

std::optional<std::uint32_t> LinkList::Previous() {
  if (IsEmpty()) return std::nullopt;
  forward_ = false;
  if (!has_cursor()) return Last();
  if (cursor_ == nodes_.begin()) return std::nullopt;
  --cursor_;
  return ValueAtCursor(kPreviousMetZero);
}

bool LinkList::Append(std::uint32_t value) {
  if (GetFreeSpace(0) < kNodeBytes) {
    MessageBox(HWND{}, msg::kListNodeNotAllocated.data(), "", MB_OK);
    return false;
  }
  nodes_.push_back(value);
  return true;
}

void LinkList::Remove(std::uint32_t value) {
  if (value == 0) LinkListFault(kRemoveZero);
  Node node = nodes_.begin();
  while (node != nodes_.end() && *node != value)
    ++node;
  if (node == nodes_.end()) LinkListFault(kRemoveAbsent);
  if (node == cursor_) {
    // An iteration in progress goes on with the node it would reach next:
    // forward, the next step leaves the node before; backward, the node
    // after is the one the next step leaves.
    if (forward_) {
      cursor_ = node == nodes_.begin() ? nodes_.end() : std::prev(node);
    } else {
      cursor_ = std::next(node);
    }
  }
  nodes_.erase(node);
}

void LinkList::RemoveFirst() {
  forward_ = true;
  if (IsEmpty()) return;
  if (cursor_ == nodes_.begin()) cursor_ = std::next(cursor_);
  nodes_.pop_front();
}

void LinkList::Clear() {
  while (!IsEmpty())
    RemoveFirst();
}

}  // namespace quil::storage
