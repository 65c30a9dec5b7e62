#include "frame/warning_list.h"

#include <string>

#include <gtest/gtest.h>

namespace quil::frame {
namespace {

const std::string kRule(47, '-');

TEST(WarningList, EntriesAreSeparatedByARuleOfFortySevenHyphens) {
  WarningList list;
  list.Add("first");
  list.Add("second");
  list.Append(" and more");
  list.Add("third");
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.text(), "first\r\n" + kRule + "\r\nsecond and more\r\n" + kRule + "\r\nthird");
}

TEST(WarningList, ClearEmptiesAndTheNextEntryHasNoSeparator) {
  WarningList list;
  list.Add("a");
  list.Clear();
  EXPECT_EQ(list.count(), 0);
  list.Add("b");
  EXPECT_EQ(list.text(), "b");
}

TEST(WarningList, TakeHandsOverTheTextAndEmptiesTheList) {
  WarningList list;
  list.Add("a");
  list.Add("b");
  const std::string taken = list.Take();
  EXPECT_EQ(taken, "a\r\n" + kRule + "\r\nb");
  EXPECT_EQ(list.text(), "");
  EXPECT_EQ(list.count(), 0);
}

// The buffer starts at 1000 bytes and grows in 300-byte steps as soon as an
// entry would come within 150 bytes of its end; no entry is ever cut.
TEST(WarningList, GrowsInThreeHundredByteStepsAndKeepsEveryEntryWhole) {
  WarningList list;
  EXPECT_EQ(list.buffer_size(), 1000u);
  const std::string entry(200, 'x');
  std::string expected;
  for (int i = 0; i < 12; ++i) {
    const std::size_t before = list.text().size();
    std::size_t size = list.buffer_size();
    while (entry.size() + before + 150 >= size)
      size += 300;
    list.Add(entry);
    EXPECT_EQ(list.buffer_size(), size) << "entry " << i;
    EXPECT_EQ((list.buffer_size() - 1000) % 300, 0u);
    expected += (i == 0 ? "" : "\r\n" + kRule + "\r\n") + entry;
  }
  EXPECT_GT(list.buffer_size(), 1000u);
  EXPECT_EQ(list.text(), expected);
  EXPECT_LT(list.text().size(), list.buffer_size());
}

TEST(WarningList, AppendGrowsWithTheSmallerMargin) {
  WarningList list;
  list.Add(std::string(200, 'a'));     // 200 + 0 + 150 < 1000: no growth.
  list.Append(std::string(750, 'b'));  // 750 + 200 + 50 = 1000 reaches the size.
  EXPECT_EQ(list.buffer_size(), 1300u);
  EXPECT_EQ(list.text().size(), 950u);
}

// An entry is added as 255 characters at most; the rest is appended, so a
// long message (a long path in it, say) reaches the person whole.
TEST(WarningList, AnEntryLongerThan255CharactersIsKeptWhole) {
  WarningList list;
  const std::string long_entry = std::string(255, 'p') + "tail";
  list.Add(long_entry);
  EXPECT_EQ(list.text(), long_entry);
  EXPECT_EQ(list.count(), 1);
}

}  // namespace
}  // namespace quil::frame
