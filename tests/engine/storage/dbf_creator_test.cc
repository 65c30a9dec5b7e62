// DbfCreator: the exact bytes of a new data file and of each variant's new
// memo file, and the columns it refuses.
#include "storage/dbf_creator.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "storage/dbf_table.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/dbf_bytes.h"

namespace quil::storage {
namespace {

// The tests build a DbfCreator from a path and a memo variant, feed it columns, and compare the
// files that Create writes with bytes composed separately by DbfBuilder. One test also reads the
// new table back through DbfTable. The clock is held at 5 March 2024 because a data file's header
// carries a date, and the destructor returns to the real clock for later tests.
class DbfCreatorTest : public FileTest {
 protected:
  DbfCreatorTest() {
    UseVirtualClock(true);
    SetVirtualLocalDateTime(2024, 3, 5, 12, 0, 0);
  }
  ~DbfCreatorTest() override { UseVirtualClock(false); }
};

TEST_F(DbfCreatorTest, ANewTableIsItsHeaderDescriptorsAndTwoEndBytes) {
  DbfCreator creator(Path("cust"), MemoVariant::kDbase3);
  ASSERT_TRUE(creator.AddColumn("name", 'c', 20, 3).ok());  // C: decimals are not written.
  ASSERT_TRUE(creator.AddColumn("AMOUNT", 'N', 10, 2).ok());
  // D and L columns have fixed sizes, whatever the caller passes: 3,1 here is written as 8,0, and
  // 9,9 below as 1,0.
  ASSERT_TRUE(creator.AddColumn("WHEN", 'D', 3, 1).ok());
  ASSERT_TRUE(creator.AddColumn("OK", 'L', 9, 9).ok());
  // The name field has 11 bytes, so these 19 characters are cut to AVERYLONGCO.
  ASSERT_TRUE(creator.AddColumn("AVERYLONGCOLUMNNAME", 'N', 3, 0).ok());
  EXPECT_FALSE(creator.has_memo());
  ASSERT_TRUE(creator.Create().ok());
  const std::string expected = test::DbfBuilder(0x03)
                                   .Column("NAME", 'C', 20, 0)
                                   .Column("AMOUNT", 'N', 10, 2)
                                   .Column("WHEN", 'D', 8, 0)
                                   .Column("OK", 'L', 1, 0)
                                   .Column("AVERYLONGCO", 'N', 3, 0)
                                   .Bytes();
  EXPECT_EQ(test::ReadFile(Path("CUST.DBF")), expected);
  // Five descriptors of 32 bytes, the 32-byte fixed header with its 0x0D terminator, and the 0x1A
  // end marker: 160 + 33 + 1 = 194.
  EXPECT_EQ(expected.size(), 32u * 5 + 33 + 1);
  EXPECT_EQ(expected.substr(expected.size() - 2), "\x0D\x1A");
  EXPECT_FALSE(std::filesystem::exists(Path("CUST.DBT")));
  DbfTable table;
  ASSERT_TRUE(table.Init(Path("CUST")).ok());
  EXPECT_EQ(table.record_length(), 1 + 20 + 10 + 8 + 1 + 3);
  EXPECT_EQ(table.known_count(), 0u);
}

TEST_F(DbfCreatorTest, AMemoColumnMakesTheMemoFileOfTheVariant) {
  struct Case {
    MemoVariant variant;
    std::uint8_t version;
    std::string memo;
  };
  const Case kCases[] = {
      {MemoVariant::kDbase3, 0x83,
       test::U32(1) + std::string(4, '\0') + "CUST" + std::string(500, '\0') + "\x1A"},
      {MemoVariant::kDbase4, 0x8B,
       test::U32(1) + std::string(4, '\0') + "CUST" + std::string(6, '\0') + "\x02\x01" +
           test::U16(512) + std::string(2, '\0')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(int{c.version});
    // Both cases use one path, so the second Create has to replace the 513-byte memo file of the
    // first with one of 24 bytes.
    DbfCreator creator(Path("CUST"), c.variant);
    ASSERT_TRUE(creator.AddColumn("NOTES", 'M', 4, 2).ok());
    ASSERT_TRUE(creator.Create().ok());
    EXPECT_EQ(test::ReadFile(Path("CUST.DBF")),
              test::DbfBuilder(c.version).Column("NOTES", 'M', 10).Bytes());
    const std::string memo = test::ReadFile(Path("CUST.DBT"));
    EXPECT_EQ(memo.size(), c.version == 0x83 ? 513u : 24u);
    EXPECT_EQ(memo, c.memo.substr(0, memo.size()));
  }
}

TEST_F(DbfCreatorTest, ColumnsThatDoNotFitTheirBytesAreRefused) {
  DbfCreator creator(Path("CUST"), MemoVariant::kDbase3);
  const Status wide = creator.AddColumn("TEXT", 'C', 300, 0);
  EXPECT_EQ(wide.code(), StatusCode::kInvalidInput);
  EXPECT_EQ(wide.message(), "Column \"TEXT\" cannot be created: type C, width 300, decimals 0.");
  // Width and decimals take one byte each in a descriptor, so 256 is the first value too large.
  EXPECT_EQ(creator.AddColumn("N", 'N', 10, 256).code(), StatusCode::kInvalidInput);
  EXPECT_TRUE(creator.columns().empty());
  EXPECT_EQ(creator.record_length(), 1u);
  // With the deletion flag, 256 columns of 255 make 65281 bytes. One more would make 65536, past
  // the 16-bit record length. Repeated names are accepted.
  for (int i = 0; i < 256; ++i)
    ASSERT_TRUE(creator.AddColumn("C", 'C', 255, 0).ok()) << i;
  EXPECT_EQ(creator.AddColumn("C", 'C', 255, 0).code(), StatusCode::kInvalidInput);
}

TEST_F(DbfCreatorTest, TheBaseNameHasNoDirectoryNoExtensionAndEightCharacters) {
  EXPECT_EQ(DbfCreator("/tmp/a.b/customers", MemoVariant::kDbase3).base_name(), "CUSTOMER");
  EXPECT_EQ(DbfCreator("x", MemoVariant::kDbase3).base_name(), "X");
  EXPECT_EQ(DbfCreator("/tmp/x/", MemoVariant::kDbase3).base_name(), "");
}

}  // namespace
}  // namespace quil::storage
