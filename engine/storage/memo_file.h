// MemoFile: the ".DBT" file beside a data file that holds the texts of its
// memo columns, in 512-byte blocks (block 0 is the header). The data file's
// memo column holds the number of a text's first block. One class serves
// both layouts, chosen by the table's version byte:
//
//  dBase III (0x83): a text runs from the start of its first block through
//    consecutive blocks and ends with 0x1A 0x1A, then zeros to the end of its
//    last block. Header: the next available block (uint32 at 0). Space of a
//    text that moves is never reused.
//  dBase IV (0x8B): a text's first block starts with FF FF 08 00 and the
//    text length + 8 (uint32); free runs of blocks form a list from the
//    header's first free block (uint32 at 0), each run starting with its next
//    run and its length in blocks.
//
// A text is a list of lines, each a text and its terminator: 0x0D (hard
// return, ends a paragraph) or 0x8D (a soft return where a long line was
// wrapped). On disk each line is followed by its terminator and 0x0A.
// Reading splits lines longer than the line width after their last space or
// hyphen (or at the width), and rejoins soft-broken words.
//
// Every text written, whatever its length, keeps both dBase III end markers
// inside the blocks allocated to it -- (length + 2 + 511) div 512 blocks --
// so no reader runs on into the next text and no rewrite in place reaches
// it.
//
// Faults (block_file.h): 2 the file does not exist, 1005 a dBase IV text
// that does not start with its block header, 1007 a table version (0xF5)
// without a memo layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "storage/block_file.h"

namespace quil::storage {

class MemoFile : public BlockFile {
 public:
  enum class State : std::uint8_t { kNoFile, kClosed, kOpen };
  struct Line {
    std::uint8_t terminator = kHardReturn;
    std::string text;
    friend bool operator==(const Line&, const Line&) = default;
  };
  static constexpr std::uint16_t kBlockSize = 512;
  static constexpr std::uint8_t kHardReturn = 0x0D;
  static constexpr std::uint8_t kSoftReturn = 0x8D;
  static constexpr std::uint8_t kLineFeed = 0x0A;
  static constexpr std::uint8_t kEndMarker = 0x1A;
  static constexpr int kDefaultLineWidth = 70;
  // The table store's line width, and the length of the pieces SetText cuts.
  static constexpr int kStoreLineWidth = 250;

  MemoFile() = default;

  // Makes a new, empty memo file "<table_path>.DBT" for a table of
  // `version` (0x83 or 0x8B), replacing any file of that name. `base_name`
  // (at most 8 characters are kept) goes into the header.
  static Status Create(std::string_view table_path, std::uint8_t version,
                       std::string_view base_name);

  // Names the file "<table_path>.DBT": state kClosed when it exists, else
  // kNoFile and fault 2. `version` is the table's version byte.
  Status Init(std::string_view table_path, std::uint8_t version);
  // In state kNoFile or kClosed: opens the file (record size 512); kOpen.
  Status Open();
  // Empties the line list and closes the file; kClosed.
  Status Close() override;

  // The first block for a text of `total` bytes (lines with terminators and
  // line feeds) replacing the text at `old_first` (0: none); dBase IV frees
  // the old text first, dBase III rewrites it in place when its blocks
  // suffice, otherwise takes new blocks at the end.
  StatusOr<std::uint32_t> PrepareWrite(std::uint32_t old_first, std::uint32_t total);
  // dBase IV: returns the text's blocks to the free list. dBase III: nothing.
  Status FreeBlocks(std::uint32_t first);
  // dBase III: blocks from `first` through the first one holding 0x1A (or
  // the end of the file). dBase IV: from the block header, 0 without one.
  StatusOr<std::uint32_t> BlockCount(std::uint32_t first);

  void ClearLines() { lines_.clear(); }
  // Replaces the line list with the text at `first`; 0 gives no lines.
  Status ReadMemo(std::uint32_t first);
  // The text of line `index` (0-based, < LineCount()); remembers its
  // terminator in last_terminator().
  std::string GetLine(int index);
  // A negative index appends a line ending in a hard return; an index below
  // LineCount() inserts before it; any other does nothing.
  void PutLine(int index, std::string_view text);
  int LineCount() const { return static_cast<int>(lines_.size()); }
  // Writes the line list as a text replacing the one at `old_first`, and
  // returns its first block; 0, writing nothing, when the list is empty.
  StatusOr<std::uint32_t> WriteMemo(std::uint32_t old_first);
  void SetLineWidth(int width) { line_width_ = width; }

  // The text the table store sees: every line, joined with nothing between.
  std::string JoinedText() const;
  std::size_t JoinedLength() const;
  // Replaces the lines with `text` cut into pieces of kStoreLineWidth.
  void SetText(std::string_view text);

  State state() const { return state_; }
  std::uint8_t version() const { return version_; }
  bool dbase4() const;
  const std::vector<Line>& lines() const { return lines_; }
  std::uint8_t last_terminator() const { return last_terminator_; }
  std::uint32_t first_block() const { return first_block_; }
  int line_width() const { return line_width_; }

 private:
  // One block at `block`; the bytes past the end of the file are zero.
  Status ReadBlock(std::uint32_t block, std::span<std::uint8_t, kBlockSize> out);
  Status WriteBlock(std::uint32_t block, std::span<const std::uint8_t, kBlockSize> bytes);
  StatusOr<std::uint32_t> BlocksInFile();
  StatusOr<std::uint32_t> PrepareWrite3(std::uint32_t old_first, std::uint32_t blocks);
  StatusOr<std::uint32_t> PrepareWrite4(std::uint32_t old_first, std::uint32_t blocks);
  // Adds `line` with `terminator`, then wraps what is left as the reading
  // rules say.
  void AddLine(std::string& line, std::uint8_t terminator);
  void WrapIfLong(std::string& line);

  State state_ = State::kNoFile;
  std::uint8_t version_ = 0;
  std::vector<Line> lines_;
  std::uint8_t last_terminator_ = kHardReturn;
  std::uint32_t first_block_ = 0;
  std::uint32_t write_blocks_ = 0;  // Blocks of the text being written.
  int line_width_ = kDefaultLineWidth;
};

}  // namespace quil::storage
