// EditModel: the text of an edit control and its selection, without any
// screen.
//
// The text is Windows-1252, as programs set and read it. In a multi-line
// edit "\r\n" breaks a line, and so does "\r\r\n" (the soft break of
// EM_FMTLINES), each as one unit: no position falls inside one, and one
// Backspace removes one whole. A lone "\r" or "\n" is a character like any
// other. Positions count the text's characters, breaks included.
//
// The display is the text as a screen shows it: each break one "\n", every
// other character one character, so a display position maps to exactly one
// model position and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class EditModel {
 public:
  explicit EditModel(bool multiline) : multiline_(multiline) {}

  bool multiline() const { return multiline_; }
  const std::string& text() const { return text_; }
  int size() const { return static_cast<int>(text_.size()); }

  // The selection runs from the anchor to the caret, either way round.
  int anchor() const { return anchor_; }
  int caret() const { return caret_; }
  int start() const { return anchor_ < caret_ ? anchor_ : caret_; }
  int end() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool has_selection() const { return anchor_ != caret_; }
  // Clamps both ends to the text and moves an end inside a break to the
  // break's start.
  void Select(int anchor, int caret);

  // Replaces the selection with `text`; the caret ends after it. With a
  // `limit` of 0 or more, the text is cut so the whole stays within that
  // many characters (never inside a break).
  struct Change {
    bool changed = false;
    bool cut = false;  // Some of `text` did not fit the limit.
  };
  Change Replace(std::string_view text, int limit);
  // The whole text, with nothing selected and the caret at the start.
  void SetText(std::string_view text);

  // The length of the break starting at `pos` (3, 2), or 0 when there is
  // none (and always 0 in a single-line edit).
  int BreakAt(int pos) const;
  // The position one character (or break) before and after `pos`.
  int Previous(int pos) const;
  int Next(int pos) const;
  // Where each line starts, counting breaks only (no wrapping).
  std::vector<int> HardLineStarts() const;

  // The display: breaks as '\n', a lone '\r' or '\n' as 0x7F (which a
  // screen shows as a box, as it shows every other control character).
  std::string DisplayText() const;
  int ToDisplay(int pos) const;
  int FromDisplay(int display_pos) const;

  // One level of undo: Undo goes back to the text and selection before the
  // last change, and a second Undo takes that back.
  bool CanUndo() const { return undo_.has_value(); }
  void Undo();
  void ForgetUndo() { undo_.reset(); }

 private:
  struct Snapshot {
    std::string text;
    int anchor = 0;
    int caret = 0;
  };

  int Snap(int pos) const;

  bool multiline_;
  std::string text_;
  int anchor_ = 0;
  int caret_ = 0;
  std::optional<Snapshot> undo_;
};

}  // namespace plat
