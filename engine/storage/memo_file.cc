// MemoFile: the blocks of memo texts, their allocation in both layouts,
// and the lines of a text.
//
// What holds, also when a write fails:
//
//  (1) A text is written only into the blocks allocated to it, and those
//      always hold both end markers (memo_file.h), so no write, whole or
//      failed, reaches a neighbouring text.
//  (2) Every block allocated to a text is written whole, so a text placed at
//      the end of the file later goes after all of it.
//  (3) dBase III: a text that no longer fits its blocks moves to new blocks
//      at the end of the file, and its old blocks keep the old text, so the
//      row, which names its first block, reads the old text whole until the
//      row itself is rewritten. A text that fits is rewritten in place.
//  (4) dBase III: a header whose next free block points at the header
//      itself never has a text written over block 0.
//  (5) dBase IV: a free run is taken whole, or split with its rest linked
//      in before the list moves past it; a failing link write leaves the
//      list as it was, so the next text finds the same run.
//
// memo_file_test.cc checks (1) for every length around the block
// boundaries (TextsOfEveryLengthReadBackAndKeepTheirNeighbours), (3)
// (ALongerDbase3TextMovesOnAndItsOldBlocksStay), (4)
// (ADbase3HeaderPointingAtItselfDoesNotLoseTheHeader) and the runs of (5) on
// the success path (Dbase4TextsGiveTheirBlocksBackAndTakeTheFirstRunThatFits);
// file_write_fault_test.cc fails every write of a rewrite in turn and checks
// (1) (MemoWritesFailingAtAnyWriteNeverTouchANeighbour).
// FIXME: not kept, and no test says otherwise: a failed in-place rewrite of
// (3) can leave a dBase III text part old, part new; a dBase IV rewrite gives
// the old text's blocks back (writing the free run's header over the text's
// own) before the new text is written, so a failure after that leaves the
// row naming a block that no longer starts a text (fault 1005 on reading):
// the old text is lost. No test fails the link writes of (5), and nothing
// checks (2) on its own.
#include "storage/memo_file.h"

#include <algorithm>
#include <array>

#include "storage/dbf_format.h"
#include "storage/io_errors.h"
#include "storage/le_bytes.h"

namespace quil::storage {
namespace {

using Block = std::array<std::uint8_t, MemoFile::kBlockSize>;

enum Location : int { kAtInit = 1, kAtRead, kAtOpen };

// Header layout of block 0.
constexpr std::size_t kNextBlockAt = 0;  // dBase III next available / dBase IV first free.
constexpr std::size_t kNameAt = 8;
constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kDbase4HeaderSize = 24;
// dBase IV text and free-run headers.
constexpr std::size_t kTextHeaderSize = 8;
// The same offset has two meanings: in a text it holds a length in bytes, in a free run a length
// in blocks.
constexpr std::size_t kTextLengthAt = 4;
constexpr std::size_t kRunLengthAt = 4;

// Rounds up: 512 bytes need 1 block, 513 need 2. The 64-bit parameter keeps a caller's additions
// from wrapping.
constexpr std::uint32_t BlocksFor(std::uint64_t bytes) {
  return static_cast<std::uint32_t>((bytes + MemoFile::kBlockSize - 1) / MemoFile::kBlockSize);
}

}  // namespace

Status MemoFile::Create(std::string_view table_path, std::uint8_t version,
                        std::string_view base_name) {
  BlockFile file(std::string(table_path) + ".DBT");
  // Record size 1, so the write below can have any byte length, not just whole blocks.
  QUIL_RETURN_IF_ERROR(file.Rewrite(1));
  std::vector<std::uint8_t> bytes;
  const std::string_view name = base_name.substr(0, std::min(base_name.size(), kNameBytes));
  if (version == dbf::kVersionMemo4) {
    // Just the 24 header bytes are written; the first PrepareWrite4 extends block 0 to full size.
    bytes.assign(kDbase4HeaderSize, 0);
    StoreU32(bytes, kNextBlockAt, 1);
    bytes[18] = 0x02;
    bytes[19] = 0x01;
    StoreU16(bytes, 20, kBlockSize);
  } else {
    // One byte more than the header block: the end marker becomes the first byte of block 1, which
    // the header names as next available.
    bytes.assign(kBlockSize + 1, 0);
    StoreU32(bytes, kNextBlockAt, 1);
    bytes[kBlockSize] = kEndMarker;
  }
  std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kNameAt));
  QUIL_RETURN_IF_ERROR(file.WriteAt(0, bytes));
  return file.Close();
}

bool MemoFile::dbase4() const {
  return version_ == dbf::kVersionMemo4;
}

Status MemoFile::Init(std::string_view table_path, std::uint8_t version) {
  Begin();
  // Set before anything can fail, so that each early return leaves kNoFile.
  state_ = State::kNoFile;
  lines_.clear();
  version_ = version;
  if (!Assign(std::string(table_path) + ".DBT").ok()) return status();
  if (version != dbf::kVersionMemo3 && version != dbf::kVersionMemo4) {
    return Error(kFaultNoMemoLayout, kAtInit);
  }
  if (!exists()) return Error(kFaultFileNotFound, kAtInit);
  state_ = State::kClosed;
  line_width_ = kDefaultLineWidth;
  return status();
}

Status MemoFile::Open() {
  Begin();
  if (state_ == State::kOpen) return status();
  // Checked again because Open may run without a successful Init; version_ is then 0 or the
  // version Init refused.
  if (version_ != dbf::kVersionMemo3 && version_ != dbf::kVersionMemo4) {
    return Error(kFaultNoMemoLayout, kAtOpen);
  }
  if (!Reset(kBlockSize).ok()) return status();
  state_ = State::kOpen;
  return status();
}

Status MemoFile::Close() {
  lines_.clear();
  (void)BlockFile::Close();
  // A file that was never opened keeps its state, so kNoFile stays kNoFile.
  if (state_ == State::kOpen) state_ = State::kClosed;
  return status();
}

Status MemoFile::ReadBlock(std::uint32_t block, std::span<std::uint8_t, kBlockSize> out) {
  return ReadAt(block, out);
}

Status MemoFile::WriteBlock(std::uint32_t block, std::span<const std::uint8_t, kBlockSize> bytes) {
  return WriteAt(block, bytes);
}

StatusOr<std::uint32_t> MemoFile::BlocksInFile() {
  QUIL_ASSIGN_OR_RETURN(std::uint64_t blocks, FileSize());
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(blocks, 0xFFFFFFFF));
}

StatusOr<std::uint32_t> MemoFile::BlockCount(std::uint32_t first) {
  Begin();
  Block block{};
  if (dbase4()) {
    QUIL_RETURN_IF_ERROR(ReadBlock(first, block));
    if (block[0] != 0xFF || block[1] != 0xFF) return std::uint32_t{0};
    // The stored length includes the 8 header bytes. This must stay the same formula as in
    // PrepareWrite, or FreeBlocks would give back a run of the wrong size: a length of 511 gives 1
    // block, 512 gives 2.
    return LoadU32(block, kTextLengthAt) / kBlockSize + 1;
  }
  for (std::uint32_t count = 0;; ++count) {
    QUIL_RETURN_IF_ERROR(ReadBlock(first + count, block));
    const std::uint64_t arrived = transferred_bytes();
    if (arrived == 0) return count;
    // Searches just the bytes that arrived. A short or empty read also ends the count, so a text
    // without a marker cannot run on past the end of the file.
    const auto end = block.begin() + static_cast<std::ptrdiff_t>(arrived);
    if (std::find(block.begin(), end, kEndMarker) != end) return count + 1;
    if (arrived < kBlockSize) return count + 1;
  }
}

Status MemoFile::FreeBlocks(std::uint32_t first) {
  Begin();
  if (!dbase4() || first == 0) return status();
  QUIL_ASSIGN_OR_RETURN(std::uint32_t count, BlockCount(first));
  if (count == 0) return status();  // Not a text: nothing to give back.
  Block header{};
  QUIL_RETURN_IF_ERROR(ReadBlock(0, header));
  Block run{};
  QUIL_RETURN_IF_ERROR(ReadBlock(first, run));
  StoreU32(run, kNextBlockAt, LoadU32(header, kNextBlockAt));
  StoreU32(run, kRunLengthAt, count);
  QUIL_RETURN_IF_ERROR(WriteBlock(first, run));
  StoreU32(header, kNextBlockAt, first);
  StoreU32(header, 4, 0);
  return WriteBlock(0, header);
}

StatusOr<std::uint32_t> MemoFile::PrepareWrite(std::uint32_t old_first, std::uint32_t total) {
  Begin();
  if (dbase4()) {
    const auto blocks = static_cast<std::uint32_t>((total + kTextHeaderSize) / kBlockSize + 1);
    write_blocks_ = blocks;
    return PrepareWrite4(old_first, blocks);
  }
  // Room for both end markers, always: a text of 510 bytes and one of 1022
  // would otherwise lose one or both of them.
  const std::uint32_t blocks = BlocksFor(std::uint64_t{total} + 2);
  write_blocks_ = blocks;
  return PrepareWrite3(old_first, blocks);
}

StatusOr<std::uint32_t> MemoFile::PrepareWrite3(std::uint32_t old_first, std::uint32_t blocks) {
  if (old_first > 0) {
    QUIL_ASSIGN_OR_RETURN(std::uint32_t old_blocks, BlockCount(old_first));
    if (old_blocks >= blocks) return old_first;
  }
  Block header{};
  QUIL_RETURN_IF_ERROR(ReadBlock(0, header));
  std::uint32_t first = LoadU32(header, kNextBlockAt);
  if (first == 0) {
    // A header that points at itself would have the text overwrite it.
    QUIL_ASSIGN_OR_RETURN(std::uint32_t in_file, BlocksInFile());
    first = std::max<std::uint32_t>(in_file, 1);
  }
  StoreU32(header, kNextBlockAt, first + blocks);
  QUIL_RETURN_IF_ERROR(WriteBlock(0, header));
  return first;
}

StatusOr<std::uint32_t> MemoFile::PrepareWrite4(std::uint32_t old_first, std::uint32_t blocks) {
  if (old_first > 0) QUIL_RETURN_IF_ERROR(FreeBlocks(old_first));
  Block header{};
  QUIL_RETURN_IF_ERROR(ReadBlock(0, header));
  QUIL_ASSIGN_OR_RETURN(std::uint32_t in_file, BlocksInFile());
  std::uint32_t end = in_file;
  if (end == 0) {
    end = 1;  // Block 0 is completed to its full 512 bytes.
    QUIL_RETURN_IF_ERROR(WriteBlock(0, header));
  }
  std::uint32_t current = LoadU32(header, kNextBlockAt);
  std::uint32_t previous = 0;
  std::uint32_t link = 0;
  bool found = false;
  // A list that loops or leaves the file ends the search: the text then goes
  // to the end of the file like any text that fits no run.
  for (std::uint32_t steps = 0; current != end && steps <= end; ++steps) {
    if (current == 0 || current > end) break;
    Block run{};
    QUIL_RETURN_IF_ERROR(ReadBlock(current, run));
    const std::uint32_t next = LoadU32(run, kNextBlockAt);
    const std::uint32_t length = LoadU32(run, kRunLengthAt);
    if (length >= blocks) {
      link = next;
      if (length > blocks) {
        Block rest{};
        StoreU32(rest, kNextBlockAt, next);
        StoreU32(rest, kRunLengthAt, length - blocks);
        QUIL_RETURN_IF_ERROR(WriteBlock(current + blocks, rest));
        link = current + blocks;
      }
      found = true;
      break;
    }
    previous = current;
    current = next;
  }
  if (!found) {
    current = end;
    link = end + blocks;
  }
  if (previous == 0) {
    StoreU32(header, kNextBlockAt, link);
    QUIL_RETURN_IF_ERROR(WriteBlock(0, header));
  } else {
    Block before{};
    QUIL_RETURN_IF_ERROR(ReadBlock(previous, before));
    StoreU32(before, kNextBlockAt, link);
    QUIL_RETURN_IF_ERROR(WriteBlock(previous, before));
  }
  return current;
}

void MemoFile::AddLine(std::string& line, std::uint8_t terminator) {
  lines_.push_back({terminator, std::move(line)});
  line.clear();
}

void MemoFile::WrapIfLong(std::string& line) {
  // A width of at least 1 makes each cut shorten the line; with 0 the loop would never end.
  const std::size_t width = static_cast<std::size_t>(std::max(line_width_, 1));
  while (line.size() > width) {
    std::size_t cut = width;  // No space or hyphen: after the first `width` characters.
    // Searches back from the end of the line, so a space just past the width stays on the line.
    // With width 10, "hello world" becomes "hello " and "world".
    for (std::size_t i = line.size(); i-- > 0;) {
      if (line[i] == ' ' || line[i] == '-') {
        cut = i + 1;
        break;
      }
    }
    std::string rest = line.substr(cut);
    line.resize(cut);
    AddLine(line, kSoftReturn);
    line = std::move(rest);
  }
}

Status MemoFile::ReadMemo(std::uint32_t first) {
  Begin();
  lines_.clear();
  first_block_ = first;
  if (first == 0) return status();
  Block block{};
  QUIL_RETURN_IF_ERROR(ReadBlock(first, block));
  // A row pointing past the file has lost its text (a cut or foreign memo
  // file): saying so beats showing the row as if its text were empty.
  if (transferred_bytes() == 0) return Error(kFaultMemoPastEnd, kAtRead);
  std::size_t start = 0;
  std::uint64_t total = 0;
  std::uint64_t consumed = 0;
  if (dbase4()) {
    if (transferred_bytes() < kTextHeaderSize || block[0] != 0xFF || block[1] != 0xFF) {
      return Error(kFaultMemoBlock, kAtRead);
    }
    total = LoadU32(block, kTextLengthAt);
    start = kTextHeaderSize;
    consumed = kTextHeaderSize;
  }
  std::string line;
  for (std::uint32_t n = 0;; ++n) {
    if (n > 0) QUIL_RETURN_IF_ERROR(ReadBlock(first + n, block));
    const std::uint64_t arrived = transferred_bytes();
    for (std::size_t i = start; i < arrived; ++i) {
      if (dbase4() && consumed >= total) {
        if (!line.empty()) AddLine(line, kHardReturn);
        return status();
      }
      ++consumed;
      const std::uint8_t c = block[i];
      if (c == kEndMarker) {
        if (!line.empty()) AddLine(line, kHardReturn);
        return status();
      }
      if (c == kSoftReturn) {
        if (!line.empty() && line.back() != ' ' && line.back() != '-') line.push_back(' ');
      } else if (c == kHardReturn) {
        AddLine(line, kHardReturn);
      } else if (c != kLineFeed) {
        line.push_back(static_cast<char>(c));
      }
      WrapIfLong(line);
    }
    start = 0;
    if (arrived < kBlockSize) break;  // The end of the file.
  }
  if (!line.empty()) AddLine(line, kHardReturn);
  return status();
}

std::string MemoFile::GetLine(int index) {
  // An index out of range also leaves last_terminator_ as it was.
  if (index < 0 || index >= LineCount()) return {};
  const Line& line = lines_[static_cast<std::size_t>(index)];
  last_terminator_ = line.terminator;
  return line.text;
}

void MemoFile::PutLine(int index, std::string_view text) {
  Line line{kHardReturn, std::string(text)};
  if (index < 0) {
    lines_.push_back(std::move(line));
  } else if (index < LineCount()) {
    lines_.insert(lines_.begin() + index, std::move(line));
  }
}

StatusOr<std::uint32_t> MemoFile::WriteMemo(std::uint32_t old_first) {
  Begin();
  std::uint64_t total = 0;
  for (const Line& line : lines_)
    total += line.text.size() + 2;
  if (total == 0) return std::uint32_t{0};
  if (total > 0xFFFFFFFF - 2 * kBlockSize) {
    return Error(kFaultHeapOverflow, kAtRead);  // A text the length field cannot hold.
  }
  QUIL_ASSIGN_OR_RETURN(std::uint32_t first,
                        PrepareWrite(old_first, static_cast<std::uint32_t>(total)));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t{write_blocks_} * kBlockSize);
  if (dbase4()) {
    bytes.assign(kTextHeaderSize, 0);
    bytes[0] = 0xFF;
    bytes[1] = 0xFF;
    StoreU16(bytes, 2, kTextHeaderSize);
    StoreU32(bytes, kTextLengthAt, static_cast<std::uint32_t>(total + kTextHeaderSize));
  }
  for (const Line& line : lines_) {
    bytes.insert(bytes.end(), line.text.begin(), line.text.end());
    bytes.push_back(line.terminator);
    bytes.push_back(kLineFeed);
  }
  if (!dbase4()) {
    bytes.push_back(kEndMarker);
    bytes.push_back(kEndMarker);
  }
  // Every block allocated is written: a block left out past the end of the
  // file would be taken again by the next text.
  bytes.resize(std::size_t{write_blocks_} * kBlockSize, 0);
  QUIL_RETURN_IF_ERROR(WriteAt(first, bytes));
  first_block_ = first;
  return first;
}

std::string MemoFile::JoinedText() const {
  std::string text;
  text.reserve(JoinedLength());
  for (const Line& line : lines_)
    text += line.text;
  return text;
}

std::size_t MemoFile::JoinedLength() const {
  std::size_t length = 0;
  for (const Line& line : lines_)
    length += line.text.size();
  return length;
}

void MemoFile::SetText(std::string_view text) {
  lines_.clear();
  const auto piece = static_cast<std::size_t>(kStoreLineWidth);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    // Each piece ends in a hard return, which JoinedText leaves out: 600 characters become lines
    // of 250, 250 and 100 and join to the same text. An empty text gives no lines.
    PutLine(-1, text.substr(at, std::min(piece, text.size() - at)));
  }
}

}  // namespace quil::storage
