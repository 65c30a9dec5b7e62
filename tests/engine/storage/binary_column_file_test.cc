// BinaryColumnFile: the header with its AutoKey counter, where values go and
// how their chains are checked, and the messages of each failure.
#include "storage/binary_column_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/storage/file_fixture.h"
#include "tests/support/dbf_bytes.h"
#include "tests/support/fault_files.h"

namespace quil::storage {
namespace {

// The fixture's object is tied to the table T.DBF, and OnDisk reads the T.DBB beside it, so the
// cases can compare what the methods report with the bytes they leave.
class BinaryColumnFileTest : public FileTest {
 protected:
  // Assign sets the path and creates no file: a test that needs one calls Create, and the cases
  // for a missing file rely on its absence.
  BinaryColumnFileTest() { file_.Assign(user_, Path("T.DBF")); }
  std::string OnDisk() { return test::ReadFile(Path("T.DBB")); }
  std::vector<std::uint8_t> Value(std::size_t length) {
    std::vector<std::uint8_t> value(length);
    // The pattern repeats after 256 bytes, and a block holds 508 bytes of a value, no multiple of
    // 256. The second block therefore starts with other bytes than the first, and blocks read in
    // the wrong order are noticed.
    for (std::size_t i = 0; i < length; ++i)
      value[i] = static_cast<std::uint8_t>(i * 13 + 5);
    return value;
  }

  BinaryColumnFile file_;
};

TEST_F(BinaryColumnFileTest, TheFileNameReplacesTheTablesExtension) {
  struct Case {
    std::string table;
    std::string file;
  };
  // The extension is what follows the last dot of the file name. A dot in a directory, as in
  // /D.X/T, does not count, and T.A.DBF loses just its last part.
  const Case kCases[] = {{"/D/T.DBF", "/D/T.DBB"},
                         {"/D/T", "/D/T.DBB"},
                         {"/D.X/T", "/D.X/T.DBB"},
                         {"/D/T.A.DBF", "/D/T.A.DBB"}};
  for (const Case& c : kCases) {
    BinaryColumnFile f;
    f.Assign(user_, c.table);
    EXPECT_EQ(f.path(), c.file);
  }
}

TEST_F(BinaryColumnFileTest, ANewFileIsItsHeaderWithTheStartValue) {
  ASSERT_TRUE(file_.Create(41).ok());
  // The header is 4 bytes of counter, 4 bytes of FF and 120 zero bytes: 128 in all. Blocks are
  // counted from there.
  EXPECT_EQ(OnDisk(), test::U32(41) + "\xFF\xFF\xFF\xFF" + std::string(120, '\0'));
  ASSERT_TRUE(file_.ReadHeader().ok());
  EXPECT_EQ(file_.auto_key(), 41);
  file_.set_auto_key(42);
  ASSERT_TRUE(file_.WriteHeader().ok());
  EXPECT_EQ(OnDisk().substr(0, 4), test::U32(42));
  // The size is unchanged, so the header was rewritten in place and not appended.
  EXPECT_EQ(OnDisk().size(), 128u);
}

TEST_F(BinaryColumnFileTest, ValuesTakeWholeBlocksChainedToTheFollowingOne) {
  ASSERT_TRUE(file_.Create(0).ok());
  struct Case {
    std::size_t length;
    BinaryReference reference;
  };
  // A block is 512 bytes, of which 508 hold the value and 4 the link. So 1000 bytes take blocks 0
  // and 1, 508 exactly fill block 2, 509 spill over into 3 and 4, and an empty value still takes
  // block 5.
  const Case kCases[] = {
      {1000, {0, 1, 1000}}, {508, {2, 2, 508}}, {509, {3, 4, 509}}, {0, {5, 5, 0}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    const std::vector<std::uint8_t> value = Value(c.length);
    BinaryReference reference;
    ASSERT_TRUE(file_.AddData(value, &reference).ok());
    EXPECT_EQ(reference, c.reference);
    std::vector<std::uint8_t> back(c.length);
    ASSERT_TRUE(file_.GetData(reference, back).ok());
    EXPECT_EQ(back, value);
  }
  const std::string bytes = OnDisk();
  EXPECT_EQ(bytes.size(), 128u + 6 * 512);
  // The link is the last 4 bytes of a block, at 128 + 508 = 636 for block 0 and 1148 for block 1.
  EXPECT_EQ(bytes.substr(128 + 508, 4), "\xFE\xFF\xFF\xFF");        // 1000 bytes: continues...
  EXPECT_EQ(bytes.substr(128 + 512 + 508, 4), "\xFF\xFF\xFF\xFF");  // ... and ends.
}

TEST_F(BinaryColumnFileTest, ReferencesAreTwelveRawBytesOrTwelveSpaces) {
  const BinaryReference reference{3, 4, 1000};
  const auto bytes = BinaryColumnFile::EncodeReference(reference);
  const std::string stored(bytes.begin(), bytes.end());
  // The reference is stored as first block, last block and length, 4 bytes each, in that order.
  EXPECT_EQ(stored, test::U32(3) + test::U32(4) + test::U32(1000));
  EXPECT_EQ(BinaryColumnFile::DecodeReference(stored), reference);
  EXPECT_EQ(BinaryColumnFile::DataLength(stored), 1000u);
  // A column that was never filled holds spaces, which count as length 0 and not as a number made
  // of their bytes.
  EXPECT_EQ(BinaryColumnFile::DataLength(std::string(12, ' ')), 0u);
  EXPECT_EQ(BinaryColumnFile::DecodeReference("short"), std::nullopt);
}

TEST_F(BinaryColumnFileTest, BrokenChainsAndReferencesAreReported) {
  ASSERT_TRUE(file_.Create(0).ok());
  BinaryReference reference;
  ASSERT_TRUE(file_.AddData(Value(1000), &reference).ok());
  // The buffer has room for the lengths of the first three cases, so it is the reference that
  // makes them fail and not the space.
  std::vector<std::uint8_t> back(2000);
  struct Case {
    const char* what;
    BinaryReference reference;
    std::string message;
  };
  // The value occupies blocks 0 and 1. A length of 400 would fit in one block, so the second is
  // left over; 600 needs two, but a chain starting at block 1 has one. Block 7 does not exist, and
  // 1 << 30 bytes are more than the whole file.
  const Case kCases[] = {
      {"shorter than its blocks", {0, 1, 400}, "Unreachable blocks in binary file."},
      {"longer than its blocks", {1, 1, 600}, "Unexpected end of blocks in binary file."},
      {"past the end of the file", {7, 7, 10}, "Invalid reference to binary data."},
      {"longer than the file", {0, 1, 1u << 30}, "Invalid reference to binary data."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(file_.GetData(c.reference, back).code(), StatusCode::kReported);
    EXPECT_EQ(TakeWarnings(), c.message);
  }
}

TEST_F(BinaryColumnFileTest, AValueAfterAFailedWriteStartsOnAWholeBlock) {
  ASSERT_TRUE(file_.Create(0).ok());
  test::WriteFile(Path("T.DBB"), OnDisk() + std::string(100, 'x'));  // Half a block.
  BinaryReference reference;
  ASSERT_TRUE(file_.AddData(Value(10), &reference).ok());
  // The 100 stray bytes are no whole block and are not counted, so the value goes to block 0, over
  // them, and not to an offset between blocks.
  EXPECT_EQ(reference, (BinaryReference{0, 0, 10}));
  std::vector<std::uint8_t> back(10);
  ASSERT_TRUE(file_.GetData(reference, back).ok());
  EXPECT_EQ(back, Value(10));
}

// A value whose write fails at any of its blocks hands out no reference and
// leaves the value before it as it was; the next value goes after both.
TEST_F(BinaryColumnFileTest, AFailedValueWriteLeavesTheValuesBeforeIt) {
  ASSERT_TRUE(file_.Create(0).ok());
  BinaryReference kept;
  ASSERT_TRUE(file_.AddData(Value(1000), &kept).ok());
  for (int fail_at = 1; fail_at <= 3; ++fail_at) {  // 1500 bytes take three blocks.
    SCOPED_TRACE(fail_at);
    // The reference starts out with values that are not the default, so the check below can tell
    // that the failed call cleared it.
    BinaryReference failed{9, 9, 9};
    {
      // The fault ends with this block, so the reads below and the last AddData run without it.
      // That it fired shows that the write did get as far as block fail_at.
      test::ScopedWriteFault fault(fail_at);
      EXPECT_EQ(file_.AddData(Value(1500), &failed).code(), StatusCode::kReported);
      EXPECT_TRUE(fault.fired());
    }
    EXPECT_EQ(TakeWarnings(), "File error writing binary file - disk full.");
    EXPECT_EQ(failed, BinaryReference{});
    std::vector<std::uint8_t> back(1000);
    ASSERT_TRUE(file_.GetData(kept, back).ok());
    EXPECT_EQ(back, Value(1000));
  }
  BinaryReference next;
  ASSERT_TRUE(file_.AddData(Value(600), &next).ok());
  // The exact block is left open, because the failed writes may have left blocks behind. What
  // counts is that the new value starts after the kept one.
  EXPECT_GT(next.first, kept.last);
  std::vector<std::uint8_t> back(600);
  ASSERT_TRUE(file_.GetData(next, back).ok());
  EXPECT_EQ(back, Value(600));
  back.resize(1000);
  ASSERT_TRUE(file_.GetData(kept, back).ok());
  EXPECT_EQ(back, Value(1000));
}

TEST_F(BinaryColumnFileTest, EachFailureHasItsMessage) {
  struct Case {
    const char* what;
    std::function<Status()> call;
    std::string message;
  };
  BinaryReference reference;
  const std::vector<std::uint8_t> value = Value(10);
  BinaryColumnFile relative;
  relative.Assign(user_, "T.DBF");
  // The cases run in this order on one file_, and the order matters: both missing-file cases come
  // before the first Create, which makes the file.
  const Case kCases[] = {
      {"a relative path", [&] { return relative.AddData(value, &reference); },
       "Full path required in BinFile.AddData."},
      {"header of a missing file", [&] { return file_.ReadHeader(); }, "Missing binary file."},
      {"header write of a missing file", [&] { return file_.WriteHeader(); },
       "Missing binary file."},
      {"a value that cannot be written",
       [&] {
         // If this preparation fails, Ok is returned on purpose: the loop expects kReported, so
         // the case fails instead of passing on the wrong error. The fault is set after Create, so
         // that the write it counts is one of AddData's.
         if (!file_.Create(0).ok()) return Status::Ok();
         test::ScopedWriteFault fault(1);
         return file_.AddData(value, &reference);
       },
       "File error writing binary file - disk full."},
      {"a create that cannot write",
       [&] {
         test::ScopedWriteFault fault(1);
         return file_.Create(0);
       },
       "File error creating binary file - disk full."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call().code(), StatusCode::kReported);
    EXPECT_EQ(TakeWarnings(), c.message);
  }
}

}  // namespace
}  // namespace quil::storage
