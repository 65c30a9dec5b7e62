/*
 * Edits a string and its selection and translates between positions in that string and positions
 * in its on-screen form. BreakAt alone recognises a line break; the forward walks over the text
 * step by its result, or by one character where it returns 0, so line starts, display text and
 * position mapping count alike. Replace saves the text and selection before it alters them, Undo
 * swaps that saved state with the current one, and SetText drops it.
 */
#include "platform/controls/edit_model.h"

#include <algorithm>

namespace plat {

int EditModel::BreakAt(int pos) const {
  if (!multiline_ || pos < 0 || pos >= size()) return 0;
  const std::string_view rest = std::string_view(text_).substr(static_cast<std::size_t>(pos));
  if (rest.starts_with("\r\r\n")) return 3;
  if (rest.starts_with("\r\n")) return 2;
  return 0;
}

// A position inside a break moves back to where the break starts.
int EditModel::Snap(int pos) const {
  pos = std::clamp(pos, 0, size());
  for (int back = 1; back <= 2 && pos - back >= 0; ++back) {
    if (BreakAt(pos - back) > back) return pos - back;
  }
  return pos;
}

void EditModel::Select(int anchor, int caret) {
  anchor_ = Snap(anchor);
  caret_ = Snap(caret);
}

EditModel::Change EditModel::Replace(std::string_view text, int limit) {
  Change change;
  std::string insert(text);
  if (limit >= 0) {
    // The selected text is about to go, so its length counts as free: with 10 characters, 3 of
    // them selected, and a limit of 8, room is 8 - (10 - 3) = 1. A text already over the limit
    // gives 0.
    const int room = std::max(0, limit - (size() - (end() - start())));
    if (static_cast<int>(insert.size()) > room) {
      change.cut = true;
      insert.resize(static_cast<std::size_t>(room));
      // Never keep half a break: "\r" without its "\n" would be a character.
      if (multiline_ && !insert.empty() && insert.back() == '\r') insert.pop_back();
      if (multiline_ && insert.ends_with("\r\r")) insert.resize(insert.size() - 2);
    }
  }
  // Returning before the snapshot keeps the previous undo step when nothing would change.
  if (insert.empty() && !has_selection()) return change;
  undo_ = Snapshot{text_, anchor_, caret_};
  const auto at = static_cast<std::size_t>(start());
  text_.replace(at, static_cast<std::size_t>(end() - start()), insert);
  anchor_ = caret_ = Snap(start() + static_cast<int>(insert.size()));
  change.changed = true;
  return change;
}

void EditModel::SetText(std::string_view text) {
  text_.assign(text);
  anchor_ = caret_ = 0;
  undo_.reset();
}

int EditModel::Previous(int pos) const {
  pos = Snap(pos);
  if (pos == 0) return 0;
  const int before = Snap(pos - 1);
  return before;
}

int EditModel::Next(int pos) const {
  pos = Snap(pos);
  if (pos >= size()) return size();
  const int brk = BreakAt(pos);
  return pos + (brk > 0 ? brk : 1);
}

// "a\r\nb" gives {0, 3}. An empty text still has one line, and a break at the very end adds a
// start equal to size().
std::vector<int> EditModel::HardLineStarts() const {
  std::vector<int> starts{0};
  for (int i = 0; i < size();) {
    const int brk = BreakAt(i);
    if (brk > 0) {
      i += brk;
      starts.push_back(i);
    } else {
      ++i;
    }
  }
  return starts;
}

std::string EditModel::DisplayText() const {
  std::string out;
  out.reserve(text_.size());
  for (int i = 0; i < size();) {
    const int brk = BreakAt(i);
    if (brk > 0) {
      out += '\n';
      i += brk;
      continue;
    }
    const char c = text_[static_cast<std::size_t>(i)];
    out += (c == '\r' || c == '\n') ? '\x7F' : c;
    ++i;
  }
  return out;
}

int EditModel::ToDisplay(int pos) const {
  pos = Snap(pos);
  int display = 0;
  for (int i = 0; i < pos;) {
    const int brk = BreakAt(i);
    i += brk > 0 ? brk : 1;
    ++display;
  }
  return display;
}

// In "a\r\nb" display position 2 is model position 3. A position past the end stops at size().
int EditModel::FromDisplay(int display_pos) const {
  int i = 0;
  for (int d = 0; d < display_pos && i < size(); ++d) {
    const int brk = BreakAt(i);
    i += brk > 0 ? brk : 1;
  }
  return i;
}

void EditModel::Undo() {
  if (!undo_) return;
  Snapshot now{text_, anchor_, caret_};
  text_ = std::move(undo_->text);
  anchor_ = undo_->anchor;
  caret_ = undo_->caret;
  undo_ = std::move(now);
}

}  // namespace plat
