// WarningList: the entries a session's failing calls leave for the caller.
//
// All entries live in one text. The first entry is stored as it is; every
// later one is preceded by CR LF, a line of 47 hyphen-minus characters and
// CR LF, so a person reading a message box sees each entry on its own. The
// buffer starts at 1000 bytes and grows in steps of 300 bytes before an entry
// (or appended text) would come within 150 (50) bytes of its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quil::frame {

class WarningList {
 public:
  static constexpr std::size_t kInitialSize = 1000;
  static constexpr std::size_t kGrowthStep = 300;
  static constexpr std::size_t kAddMargin = 150;
  static constexpr std::size_t kAppendMargin = 50;
  // An entry is added as at most this many characters; the rest of a longer
  // text is appended to it, so nothing is lost.
  static constexpr std::size_t kMaxEntryLength = 255;
  static constexpr std::string_view kSeparator =
      "\r\n-----------------------------------------------\r\n";

  WarningList();

  // Adds a new entry.
  void Add(std::string_view entry);
  // Appends text to the current entry, with no separator.
  void Append(std::string_view text);
  // Empties the list; the buffer keeps its size.
  void Clear();
  // The text of every entry, leaving the list empty.
  std::string Take();

  // Where the list stands, and back to there: the entries of a call that
  // is run again are taken back first.
  struct Mark {
    std::size_t length = 0;
    std::uint16_t count = 0;
  };
  Mark mark() const { return {text_.size(), count_}; }
  void TruncateTo(const Mark& mark);

  const std::string& text() const { return text_; }
  std::uint16_t count() const { return count_; }
  std::size_t buffer_size() const { return buffer_size_; }

 private:
  void GrowFor(std::size_t length, std::size_t margin);

  std::string text_;
  std::size_t buffer_size_ = kInitialSize;
  std::uint16_t count_ = 0;
};

}  // namespace quil::frame
