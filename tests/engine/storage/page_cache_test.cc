// The page cache under BlockFile and the flush point of a call: what a
// scope holds back, what every object of the process sees, what it costs in
// system calls, and what a failed write-back leaves behind.
#include "storage/page_cache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/block_file.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/fault_files.h"

namespace quil::storage {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string Text(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

std::string ReadThrough(BlockFile& file, std::int64_t at, std::size_t count) {
  std::vector<std::uint8_t> buffer(count);
  EXPECT_TRUE(file.ReadAt(at, buffer).ok());
  return Text(buffer);
}

using PageCacheTest = FileTest;

TEST_F(PageCacheTest, InsideAScopeWritesReachTheFileWhenTheScopeFinishes) {
  test::WriteFile(Path("T.DAT"), "0123456789");
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  {
    CallScope scope(user_);
    ASSERT_TRUE(file.WriteAt(2, Bytes("ab")).ok());
    ASSERT_TRUE(file.AppendAt(Bytes("XYZ"), 0).ok());
    EXPECT_EQ(test::ReadFile(Path("T.DAT")), "0123456789");  // Held.
    EXPECT_EQ(ReadThrough(file, 0, 13), "01ab456789XYZ");    // Seen by the process.
    StatusOr<std::uint64_t> size = file.FileSize();
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value(), 13u);
    EXPECT_TRUE(scope.Finish().ok());
    EXPECT_EQ(test::ReadFile(Path("T.DAT")), "01ab456789XYZ");
  }
  EXPECT_EQ(TakeWarnings(), "");
}

TEST_F(PageCacheTest, EveryObjectOnTheFileSeesWhatAnotherWrote) {
  test::WriteFile(Path("T.DAT"), std::string(10000, '.'));
  BlockFile writer(Path("T.DAT"));
  BlockFile reader(Path("t.dat"));  // Another spelling of the same file.
  ASSERT_TRUE(writer.Reset(1).ok());
  ASSERT_TRUE(reader.Reset(1).ok());
  CallScope scope;
  EXPECT_EQ(ReadThrough(reader, 4095, 2), "..");
  const std::uint64_t generation = reader.file_generation();
  ASSERT_TRUE(writer.WriteAt(4095, Bytes("AB")).ok());  // Across two pages.
  EXPECT_NE(reader.file_generation(), generation);
  EXPECT_EQ(ReadThrough(reader, 4094, 4), ".AB.");
  ASSERT_TRUE(writer.WriteAt(12000, Bytes("Z")).ok());  // Past the end: a gap of zeros.
  EXPECT_EQ(ReadThrough(reader, 9999, 3), std::string(".\0\0", 3));
  EXPECT_EQ(ReadThrough(reader, 12000, 1), "Z");
  ASSERT_TRUE(scope.Finish().ok());
  const std::string on_disk = test::ReadFile(Path("T.DAT"));
  ASSERT_EQ(on_disk.size(), 12001u);
  EXPECT_EQ(on_disk.substr(4094, 4), ".AB.");
  EXPECT_EQ(on_disk.substr(9999, 3), std::string(".\0\0", 3));
}

TEST_F(PageCacheTest, RepeatedReadsInAndAcrossCallsCostNoSystemRead) {
  test::WriteFile(Path("T.DAT"), std::string(3 * 4096, 'x'));
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  const auto reads = [] { return CacheCounters().system_reads; };
  {
    CallScope scope;
    ReadThrough(file, 5000, 512);
    const std::uint64_t after_first = reads();
    ReadThrough(file, 5000, 512);
    ReadThrough(file, 4096, 100);
    EXPECT_EQ(reads(), after_first);
  }
  {
    CallScope next_call;  // The file is unchanged: its pages are still good.
    const std::uint64_t before = reads();
    ReadThrough(file, 5000, 512);
    EXPECT_EQ(reads(), before);
  }
}

TEST_F(PageCacheTest, AFileChangedByAnotherProgramIsReadAgainInTheNextCall) {
  test::WriteFile(Path("T.DAT"), "old bytes");
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  std::uint64_t generation = 0;
  {
    CallScope scope;
    EXPECT_EQ(ReadThrough(file, 0, 9), "old bytes");
    generation = file.file_generation();
  }
  test::WriteFile(Path("T.DAT"), "new bytes!");
  {
    CallScope scope;
    EXPECT_EQ(ReadThrough(file, 0, 10), "new bytes!");
    EXPECT_NE(file.file_generation(), generation);
  }
}

TEST_F(PageCacheTest, HeldPagesReachTheFilesInTheOrderOfTheirLastChange) {
  // A record far into the file first, then the header that counts it: a
  // write-back that fails half way must not leave a header counting a record
  // that is not there.
  test::WriteFile(Path("T.DAT"), std::string(10000, '.'));
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  CallScope scope(user_);
  ASSERT_TRUE(file.WriteAt(9000, Bytes("RECORD")).ok());
  ASSERT_TRUE(file.WriteAt(0, Bytes("HEADER")).ok());
  test::ScopedWriteFault fault(2);
  EXPECT_EQ(scope.Finish().code(), StatusCode::kReported);
  EXPECT_TRUE(fault.fired());
  const std::string on_disk = test::ReadFile(Path("T.DAT"));
  EXPECT_EQ(on_disk.substr(9000, 6), "RECORD");
  EXPECT_EQ(on_disk.substr(0, 6), "......");
  EXPECT_EQ(TakeWarnings(), "Disk write error");
  // What was not written is gone from the cache too: reads show the file.
  EXPECT_EQ(ReadThrough(file, 0, 6), "......");
}

TEST_F(PageCacheTest, ClosingTheLastHandleWritesItsHeldPagesBack) {
  BlockFile file(Path("T.DAT"));
  CallScope scope;
  ASSERT_TRUE(file.Rewrite(1).ok());
  ASSERT_TRUE(file.WriteAt(0, Bytes("kept")).ok());
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "");
  ASSERT_TRUE(file.Close().ok());
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "kept");
}

TEST_F(PageCacheTest, ASmallCacheStillAnswersEveryReadRight) {
  const std::size_t capacity = PageCacheCapacity();
  SetPageCacheCapacity(4);
  std::string contents;
  for (int page = 0; page < 20; ++page)
    contents += std::string(4096, static_cast<char>('a' + page));
  test::WriteFile(Path("T.DAT"), contents);
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  {
    CallScope scope;
    for (int round = 0; round < 2; ++round) {
      for (int page = 0; page < 20; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(ReadThrough(file, page * 4096 + 7, 1),
                  std::string(1, static_cast<char>('a' + page)));
      }
    }
    // Held pages beyond half of the cache are written back early.
    for (int page = 0; page < 6; ++page) {
      ASSERT_TRUE(file.WriteAt(page * 4096, Bytes("#")).ok());
    }
    EXPECT_EQ(test::ReadFile(Path("T.DAT"))[0], '#');
  }
  SetPageCacheCapacity(capacity);
  const std::string on_disk = test::ReadFile(Path("T.DAT"));
  for (int page = 0; page < 6; ++page)
    EXPECT_EQ(on_disk[static_cast<std::size_t>(page) * 4096], '#');
}

TEST_F(PageCacheTest, TruncateInAScopeCutsWhatIsHeldAndTheFile) {
  test::WriteFile(Path("T.DAT"), std::string(9000, 'x'));
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  CallScope scope;
  ASSERT_TRUE(file.WriteAt(8000, Bytes("tail")).ok());
  ASSERT_TRUE(file.Truncate(100).ok());
  StatusOr<std::uint64_t> size = file.FileSize();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value(), 100u);
  ASSERT_TRUE(file.WriteAt(102, Bytes("y")).ok());
  EXPECT_EQ(ReadThrough(file, 99, 4), std::string("x\0\0y", 4));
  ASSERT_TRUE(scope.Finish().ok());
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), std::string(100, 'x') + std::string(2, '\0') + "y");
}

}  // namespace
}  // namespace quil::storage
