// The page cache under BlockFile and the transaction of a call: what a
// scope holds back, commits and takes back, what every object of the
// process sees, what it costs in system calls, and changes that outgrow the
// cache. (Other processes' commits: tests/engine/durability.)
#include "storage/page_cache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/block_file.h"
#include "tests/engine/storage/file_fixture.h"

namespace quil::storage {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string Text(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// Goes through the BlockFile, so it returns what the process sees, changes still held by an open
// scope included. The tests compare it with test::ReadFile, which shows what is on disk. A failed
// read is recorded, but the test goes on.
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
    // Ten bytes plus the three appended make 13; "ab" replaced bytes 2 and 3.
    EXPECT_EQ(ReadThrough(file, 0, 13), "01ab456789XYZ");    // Seen by the process.
    StatusOr<std::uint64_t> size = file.FileSize();
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value(), 13u);
    EXPECT_TRUE(scope.Finish().ok());
    // Checked while the scope is still alive, so it is Finish that wrote the file and not the end
    // of the scope.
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
  // Reads both pages through the second object before the write. A copy kept from this read would
  // show up below as ".." in place of "AB".
  EXPECT_EQ(ReadThrough(reader, 4095, 2), "..");
  const std::uint64_t generation = reader.file_generation();
  ASSERT_TRUE(writer.WriteAt(4095, Bytes("AB")).ok());  // Across two pages.
  EXPECT_NE(reader.file_generation(), generation);
  EXPECT_EQ(ReadThrough(reader, 4094, 4), ".AB.");
  ASSERT_TRUE(writer.WriteAt(12000, Bytes("Z")).ok());  // Past the end: a gap of zeros.
  // The length is given because a string built from the literal alone would stop at its first zero
  // byte.
  EXPECT_EQ(ReadThrough(reader, 9999, 3), std::string(".\0\0", 3));
  EXPECT_EQ(ReadThrough(reader, 12000, 1), "Z");
  ASSERT_TRUE(scope.Finish().ok());
  const std::string on_disk = test::ReadFile(Path("T.DAT"));
  // The byte at offset 12000 is the last one, so the file has 12001 bytes; 10000 to 11999 are the
  // gap.
  ASSERT_EQ(on_disk.size(), 12001u);
  EXPECT_EQ(on_disk.substr(4094, 4), ".AB.");
  EXPECT_EQ(on_disk.substr(9999, 3), std::string(".\0\0", 3));
}

TEST_F(PageCacheTest, RepeatedReadsInAndAcrossCallsCostNoSystemRead) {
  test::WriteFile(Path("T.DAT"), std::string(3 * 4096, 'x'));
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  // The tests compare differences of this counter, not its absolute value, since earlier reads
  // have already raised it.
  const auto reads = [] { return CacheCounters().system_reads; };
  {
    CallScope scope;
    ReadThrough(file, 5000, 512);
    const std::uint64_t after_first = reads();
    ReadThrough(file, 5000, 512);
    // Another range of the same page: 5000 to 5511 and 4096 to 4195 both lie in bytes 4096 to
    // 8191. What is kept is therefore the page, not just the range asked for.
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

TEST_F(PageCacheTest, AScopeThatEndsWithoutFinishingTakesItsChangesBack) {
  test::WriteFile(Path("T.DAT"), std::string(9000, '.'));
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  const std::uint64_t generation = file.file_generation();
  {
    CallScope scope(user_);  // The call fails: it never finishes.
    // Three kinds of change have to be undone together: this write grows the file from 9000 to
    // 9002 bytes, the next step cuts it to 5000, and the last overwrites its start.
    ASSERT_TRUE(file.WriteAt(8998, Bytes("ABCD")).ok());
    ASSERT_TRUE(file.Truncate(5000).ok());
    ASSERT_TRUE(file.WriteAt(0, Bytes("HEAD")).ok());
    EXPECT_EQ(ReadThrough(file, 0, 4), "HEAD");
  }
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), std::string(9000, '.'));
  // Anyone who remembers the generation from before the call must notice that it moved, even
  // though the bytes are the old ones again.
  EXPECT_NE(file.file_generation(), generation);
  CallScope next_call;
  EXPECT_EQ(ReadThrough(file, 0, 4), "....");
  StatusOr<std::uint64_t> size = file.FileSize();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value(), 9000u);
}

TEST_F(PageCacheTest, AFileClosedInsideACallKeepsItsChangesForTheCommit) {
  test::WriteFile(Path("T.DAT"), "abcdef");
  {
    CallScope scope;
    {
      BlockFile file(Path("T.DAT"));
      ASSERT_TRUE(file.Reset(1).ok());
      ASSERT_TRUE(file.WriteAt(2, Bytes("XY")).ok());
      ASSERT_TRUE(file.Close().ok());
    }
    EXPECT_EQ(test::ReadFile(Path("T.DAT")), "abcdef");
    // A new object finds the held bytes by path, so they belong to the file and outlive the object
    // that wrote them.
    BlockFile again(Path("T.DAT"));
    ASSERT_TRUE(again.Reset(1).ok());
    EXPECT_EQ(ReadThrough(again, 0, 6), "abXYef");  // The call sees its change.
    ASSERT_TRUE(scope.Finish().ok());
  }
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "abXYef");
}

// A file made anew (an index build's, a pack's) is written at once: nothing
// of it waits for a commit.
TEST_F(PageCacheTest, AFileMadeAnewInACallIsWrittenAtOnce) {
  CallScope scope;
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Rewrite(1).ok());
  ASSERT_TRUE(file.WriteAt(0, Bytes("kept")).ok());
  // Read before Finish: the same WriteAt on a file opened with Reset would still be held here.
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "kept");
  ASSERT_TRUE(file.Close().ok());
  ASSERT_TRUE(scope.Finish().ok());
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), "kept");
}

TEST_F(PageCacheTest, ASmallCacheStillAnswersEveryReadRight) {
  const std::size_t capacity = PageCacheCapacity();
  // Twenty pages go through a cache of four, so the second round asks again for pages that later
  // ones have pushed out.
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
        // Each page is filled with a letter of its own, so a wrong page shows at once: page 3 is
        // read at offset 12295 and must give "d".
        ASSERT_EQ(ReadThrough(file, page * 4096 + 7, 1),
                  std::string(1, static_cast<char>('a' + page)));
      }
    }
    // Changed pages beyond half of the cache spill to the commit log; the
    // file itself waits for the commit, and reads still see every change.
    const std::uint64_t spilled = CacheCounters().spilled_pages;
    // Half of the cache is two pages, so twelve changed ones must spill.
    for (int page = 0; page < 12; ++page) {
      ASSERT_TRUE(file.WriteAt(page * 4096, Bytes("#")).ok());
    }
    EXPECT_GT(CacheCounters().spilled_pages, spilled);
    EXPECT_EQ(test::ReadFile(Path("T.DAT")), contents);
    for (int page = 0; page < 20; ++page) {
      SCOPED_TRACE(page);
      // Only the first byte of a page was changed. The second shows that the rest of the page
      // survived the spill: page 3 reads "#d", the untouched page 15 "pp".
      ASSERT_EQ(ReadThrough(file, page * 4096, 2),
                std::string(1, page < 12 ? '#' : static_cast<char>('a' + page)) +
                    static_cast<char>('a' + page));
    }
    ASSERT_TRUE(scope.Finish().ok());
  }
  SetPageCacheCapacity(capacity);
  const std::string on_disk = test::ReadFile(Path("T.DAT"));
  for (int page = 0; page < 20; ++page) {
    EXPECT_EQ(on_disk[static_cast<std::size_t>(page) * 4096], page < 12 ? '#' : 'a' + page);
  }
}

TEST_F(PageCacheTest, TruncateInAScopeCutsWhatIsHeldAndTheFile) {
  test::WriteFile(Path("T.DAT"), std::string(9000, 'x'));
  BlockFile file(Path("T.DAT"));
  ASSERT_TRUE(file.Reset(1).ok());
  CallScope scope;
  // This held write lies beyond the coming cut and must vanish with it, or it could reach the file
  // at the commit.
  ASSERT_TRUE(file.WriteAt(8000, Bytes("tail")).ok());
  ASSERT_TRUE(file.Truncate(100).ok());
  StatusOr<std::uint64_t> size = file.FileSize();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value(), 100u);
  // Leaves a gap at 100 and 101. Those bytes were "x" before the cut and must now read as zeros,
  // so the cut has to clear the tail of the page that stays.
  ASSERT_TRUE(file.WriteAt(102, Bytes("y")).ok());
  EXPECT_EQ(ReadThrough(file, 99, 4), std::string("x\0\0y", 4));
  ASSERT_TRUE(scope.Finish().ok());
  EXPECT_EQ(test::ReadFile(Path("T.DAT")), std::string(100, 'x') + std::string(2, '\0') + "y");
}

}  // namespace
}  // namespace quil::storage
