// BlockFile: blocks, positions and transfer counts, the status code and the
// warning each failure leaves, faults, and the live-object collection.
#include "storage/block_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/api/test_hooks.h"
#include "storage/io_errors.h"
#include "storage/messages.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/fault_files.h"

namespace quil::storage {
namespace {

// Drives BlockFile over files in the fixture's directory and compares what each operation leaves
// behind: the returned Status, status_code() and, where a user is present, the text from
// TakeWarnings(). Objects made under the fixture's session answer a failure with kReported and put
// its text in the warnings; objects made without a session return the text in the Status itself.
// File contents are checked from outside with test::ReadFile, and I/O errors are provoked with
// ScopedFileFault. Bytes and Text convert between string literals and the byte buffers that
// BlockFile takes.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string Text(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

using BlockFileTest = FileTest;

TEST_F(BlockFileTest, AMissingFileIsNotFoundOnResetWithItsWarning) {
  BlockFile file(Path("NONE.DAT"));
  EXPECT_FALSE(file.exists());
  const Status reset = file.Reset(1);
  EXPECT_EQ(reset.code(), StatusCode::kReported);
  EXPECT_EQ(file.status_code(), 2);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(TakeWarnings(), "File not found");
}

TEST_F(BlockFileTest, ReadingPastTheEndGivesAShortCountAndStillMovesThePosition) {
  test::WriteFile(Path("T.DAT"), "0123456789");
  struct Case {
    std::uint16_t record_size;
    std::int64_t block;
    std::size_t blocks;
    std::uint32_t whole_blocks;
    std::uint64_t bytes;
    std::string data;  // What the buffer holds afterwards.
  };
  // The file has ten bytes. With record size 4, block 1 and 2 blocks, the read starts at byte 4
  // and asks for 8 bytes; 6 remain, so transferred() is 1 whole block, transferred_bytes() is 6,
  // and the last two buffer bytes become zero.
  const Case kCases[] = {
      {1, 8, 4, 2, 2, std::string("89\0\0", 4)},
      {4, 2, 2, 0, 2, std::string("89\0\0\0\0\0\0", 8)},
      {4, 1, 2, 1, 6, std::string("456789\0\0", 8)},
      {1, 20, 3, 0, 0, std::string(3, '\0')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "record size " << c.record_size << ", block " << c.block);
    BlockFile file(Path("T.DAT"));
    ASSERT_TRUE(file.Reset(c.record_size).ok());
    // Filled with 'x' so that the zeros expected below prove that ReadAt clears the part it could
    // not fill.
    std::vector<std::uint8_t> buffer(c.blocks * c.record_size, 'x');
    EXPECT_TRUE(file.ReadAt(c.block, buffer).ok());
    EXPECT_EQ(file.transferred(), c.whole_blocks);
    EXPECT_EQ(file.transferred_bytes(), c.bytes);
    // The position moves by the blocks asked for, not by those found: reading 3 blocks at block 20
    // leaves it at 23.
    EXPECT_EQ(file.position(), c.block + static_cast<std::int64_t>(c.blocks));
    EXPECT_EQ(Text(buffer), c.data);
    EXPECT_EQ(file.status_code(), 0);
  }
  // A short read counts as success, so no case may have left a warning.
  EXPECT_EQ(TakeWarnings(), "");
}

TEST_F(BlockFileTest, WritesGoToBlocksAndTheCurrentPositionContinuesThem) {
  BlockFile file(Path("T.DAT"));
  // Blocks are two bytes from here on, so the four bytes "abcd" fill blocks 0 and 1 and leave the
  // position at 2.
  ASSERT_TRUE(file.Rewrite(2).ok());
  ASSERT_TRUE(file.WriteAt(0, Bytes("abcd")).ok());
  EXPECT_EQ(file.position(), 2);
  ASSERT_TRUE(file.WriteAt(kCurrentPosition, Bytes("ef")).ok());
  EXPECT_EQ(file.position(), 3);
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "abcdef");
  // The second argument counts blocks back from the end: 0 adds block 3 after "abcdef", while 1
  // below starts on that last block and overwrites it.
  ASSERT_TRUE(file.AppendAt(Bytes("gh"), 0).ok());
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "abcdefgh");
  ASSERT_TRUE(file.AppendAt(Bytes("XY"), 1).ok());  // Over the last block.
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "abcdefXY");
  StatusOr<std::uint64_t> size = file.FileSize();
  ASSERT_TRUE(size.ok());
  // The size is in blocks, not bytes: 8 bytes / 2 = 4.
  EXPECT_EQ(size.value(), 4u);
  ASSERT_TRUE(file.Truncate(1).ok());
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "ab");
}

TEST_F(BlockFileTest, AReadOnlyFileOpensForReadingAndRefusesWrites) {
  test::WriteFile(Path("RO.DAT"), "data");
  ASSERT_EQ(chmod(Path("RO.DAT").c_str(), 0444), 0);
  BlockFile file(Path("RO.DAT"));
  // Holds before Reset, so it does not depend on the file being open.
  EXPECT_TRUE(file.read_only());
  ASSERT_TRUE(file.Reset(1).ok());
  std::vector<std::uint8_t> buffer(4);
  ASSERT_TRUE(file.ReadAt(0, buffer).ok());
  EXPECT_EQ(Text(buffer), "data");
  // The refusal comes at the write, with code 5; Reset and ReadAt on the same object succeeded.
  EXPECT_FALSE(file.WriteAt(0, Bytes("X")).ok());
  EXPECT_EQ(file.status_code(), 5);
  EXPECT_EQ(TakeWarnings(), "File access denied");
  EXPECT_EQ(test::ReadFile(Path("RO.DAT")), "data");
}

TEST_F(BlockFileTest, EachFailureAddsTheTextOfItsCode) {
  test::WriteFile(Path("T.DAT"), "data");
  struct Case {
    int code;
    std::string text;
  };
  // Code 32 shows the fallback, the general text followed by the number; the others have texts of
  // their own.
  const Case kCases[] = {
      {32, "File I/O error 32"},
      {100, "Disk read error"},
      {5, "File access denied"},
      {6, "Invalid file handle"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    BlockFile file(Path("T.DAT"));
    ASSERT_TRUE(file.Reset(1).ok());
    std::vector<std::uint8_t> buffer(4);
    // Armed after Reset so that it hits ReadAt. It fires on the first read only, which is why the
    // second ReadAt succeeds while the fault object is still alive.
    test::ScopedFileFault fault(FileOp::kRead, 1, c.code);
    EXPECT_EQ(file.ReadAt(0, buffer).code(), StatusCode::kReported);
    EXPECT_TRUE(fault.fired());
    EXPECT_EQ(file.status_code(), c.code);
    EXPECT_EQ(TakeWarnings(), c.text);
    // The next operation starts from a clear status.
    EXPECT_TRUE(file.ReadAt(0, buffer).ok());
    EXPECT_EQ(file.status_code(), 0);
  }
}

TEST(IoErrorTextTest, CodesHaveTheirTextsAndOthersTheirNumber) {
  struct Case {
    int code;
    std::string text;
  };
  const Case kCases[] = {
      {1, "Invalid function number"},
      {17, "Cannot rename across drives"},
      {102, "File not assigned"},
      {106, "Invalid numeric format"},
      {216, "General protection fault"},
      {998, "Sharing violation - data is locked by another user."},
      {999, "Transaction error."},
      {7, "File I/O error 7"},
      {217, "File I/O error 217"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IoErrorText(c.code), c.text);
  }
}

// A plain TEST without the fixture, so there is no session to warn. The Status then has to carry
// the kind, the code and the text.
TEST(BlockFileWithoutSessionTest, FailuresCarryTheirTextWhenNobodyCanBeTold) {
  test::TempDir dir;
  BlockFile file(dir.file("NONE.DAT"));
  const Status reset = file.Reset(1);
  EXPECT_EQ(reset.code(), StatusCode::kIoError);
  EXPECT_EQ(reset.io_code(), 2);
  EXPECT_EQ(reset.message(), "File not found");
  const Status fault = file.Error(1001, 0);
  EXPECT_EQ(fault.code(), StatusCode::kCorruption);
  EXPECT_EQ(fault.message(), "Storage fault 1001 in file \"" + dir.file("NONE.DAT") +
                                 "\": not a data file of a known version.");
}

TEST_F(BlockFileTest, AFaultIsAWarningNamingItsCodeAndTheSessionGoesOn) {
  struct Case {
    int code;
    std::string reason;
  };
  // Code 2 reads differently here than after a failed Reset, which says "File not found". Code
  // 4711 gets the general reason.
  const Case kCases[] = {
      {2, "the file does not exist"},
      {1004, "the column has another type"},
      {1007, "its memo layout (version byte F5) cannot be read or written"},
      {207, "Invalid floating point operation"},
      {4711, "internal inconsistency"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    BlockFile file(Path("T.DBF"));
    // T.DBF is neither created nor opened: Error needs only the name. The location, 3, does not
    // appear in the warning.
    EXPECT_EQ(file.Error(c.code, 3).code(), StatusCode::kReported);
    EXPECT_EQ(file.status_code(), c.code);
    EXPECT_EQ(TakeWarnings(), "Storage fault " + std::to_string(c.code) + " in file \"" +
                                  Path("T.DBF") + "\": " + c.reason + ".");
  }
  EXPECT_NE(frame::FindSession(user_), nullptr);
}

TEST_F(BlockFileTest, TheFaultHookReplacesTheDefaultForEveryObject) {
  int seen = 0;
  // The hook is shared by all objects and this lambda refers to the local variable seen, so the
  // previous hook must be put back before the test ends.
  FaultHook previous = SetFaultHook([&seen](BlockFile&, int code, int location) {
    seen = code * 10 + location;
    return Status::InvalidInput("hooked");
  });
  BlockFile file(Path("T.DBF"));
  EXPECT_EQ(file.Error(1002, 4).message(), "hooked");
  // 1002 * 10 + 4: both the code and the location reach the hook.
  EXPECT_EQ(seen, 10024);
  // The status code is set even though the hook supplied the Status.
  EXPECT_EQ(file.status_code(), 1002);
  SetFaultHook(std::move(previous));
  EXPECT_EQ(file.Error(1002, 4).code(), StatusCode::kReported);
}

TEST_F(BlockFileTest, TransfersOnAClosedFileAreFileNotOpen) {
  test::WriteFile(Path("T.DAT"), "data");
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  ASSERT_TRUE(file.Close().ok());
  std::vector<std::uint8_t> buffer(1);
  EXPECT_FALSE(file.ReadAt(0, buffer).ok());
  EXPECT_EQ(file.status_code(), 103);
  EXPECT_EQ(TakeWarnings(), "File not open");
}

TEST_F(BlockFileTest, ANameLongerThanEightyCharactersIsRefused) {
  BlockFile file;
  // One character over the limit. The refused name is not kept, so name() stays empty.
  EXPECT_FALSE(file.Assign(std::string(81, 'a')).ok());
  EXPECT_EQ(file.status_code(), 3);
  EXPECT_EQ(file.name(), "");
  EXPECT_EQ(TakeWarnings(), "Path not found");
}

TEST_F(BlockFileTest, RenameCarriesTheNewNameAndEraseDeletes) {
  test::WriteFile(Path("A.DAT"), "data");
  BlockFile file(Path("A.DAT"));
  ASSERT_TRUE(file.Rename(Path("B.DAT")).ok());
  EXPECT_EQ(file.name(), Path("B.DAT"));
  EXPECT_EQ(test::ReadFile(Path("B.DAT")), "data");
  // Erase acts on the name Rename stored, so it is B.DAT that goes.
  ASSERT_TRUE(file.Erase().ok());
  EXPECT_FALSE(file.exists());
  EXPECT_FALSE(std::filesystem::exists(Path("B.DAT")));
  EXPECT_FALSE(file.Erase().ok());
  // Just one warning, from the second Erase; the successful calls before it added none.
  EXPECT_EQ(TakeWarnings(), "File not found");
}

TEST_F(BlockFileTest, LiveObjectsAreCollectedUntilTheyAreDestroyed) {
  // Other objects may already be alive, so the checks are relative to this count. It is also the
  // index of the next object, as new ones join at the end in order of creation.
  const std::size_t before = LiveBlockFiles().size();
  {
    BlockFile a(Path("A.DAT"));
    BlockFile b(Path("B.DAT"));
    ASSERT_EQ(LiveBlockFiles().size(), before + 2);
    EXPECT_EQ(LiveBlockFiles()[before], &a);
    EXPECT_EQ(LiveBlockFiles()[before + 1], &b);
  }
  EXPECT_EQ(LiveBlockFiles().size(), before);
}

TEST_F(BlockFileTest, FlushCommitsAndReportsAFailure) {
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Rewrite(1).ok());
  ASSERT_TRUE(file.WriteAt(0, Bytes("x")).ok());
  EXPECT_TRUE(file.Flush().ok());
  // Armed after the first Flush, so the next one fails.
  test::ScopedFileFault fault(FileOp::kFlush, 1, kDosDiskWriteError);
  EXPECT_FALSE(file.Flush().ok());
  EXPECT_EQ(TakeWarnings(), "Disk write error");
}

TEST_F(BlockFileTest, ObjectsRememberTheSessionCurrentWhenTheyWereMade) {
  BlockFile mine(Path("NONE.DAT"));
  // From here no session is current. The first object keeps the one it was made under, the second
  // gets kNoHandle, and that stored handle decides how each reports.
  current_.reset();
  BlockFile nobodys(Path("NONE.DAT"));
  EXPECT_EQ(mine.session(), user_);
  EXPECT_EQ(nobodys.session(), frame::kNoHandle);
  EXPECT_EQ(mine.Reset(1).code(), StatusCode::kReported);
  EXPECT_EQ(nobodys.Reset(1).code(), StatusCode::kIoError);
  // One text only: the object without a session returned its failure without adding a warning.
  EXPECT_EQ(TakeWarnings(), "File not found");
}

}  // namespace
}  // namespace quil::storage
