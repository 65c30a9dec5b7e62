// The key sorter: order of keys and ties, arrival order, runs spilled to the
// spill file and merged back, reuse of spill blocks, and the merge windows.
#include "storage/key_sorter.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "storage/block_file.h"
#include "tests/engine/storage/file_fixture.h"

namespace quil::storage {
namespace {

using Item = std::pair<std::string, std::uint32_t>;

std::vector<Item> Drain(KeySorter& sorter) {
  std::vector<Item> out;
  EXPECT_TRUE(sorter.StartReading().ok());
  for (;;) {
    std::uint32_t record = 0;
    const std::uint8_t* key = nullptr;
    StatusOr<bool> more = sorter.Next(&record, &key);
    EXPECT_TRUE(more.ok());
    if (!more.ok() || !more.value()) break;
    out.emplace_back(std::string(reinterpret_cast<const char*>(key), sorter.key_length()), record);
  }
  return out;
}

class KeySorterTest : public FileTest {
 protected:
  ~KeySorterTest() override { SetFreeSpaceCap(0); }
};

TEST_F(KeySorterTest, RunCapacityFollowsTheKeyLength) {
  EXPECT_EQ(KeySorter::RunCapacity(10), 16384u / 15 - 1);
  EXPECT_EQ(KeySorter::RunCapacity(8), 16384u / 13 - 1);
  EXPECT_EQ(KeySorter::RunCapacity(255), 16384u / 260 - 1);
}

TEST_F(KeySorterTest, KeysComeOutInOrderEqualKeysByRecordNumber) {
  KeySorter sorter(4, KeySorter::Order::kAscending);
  const std::vector<Item> in = {{"BBBB", 7}, {"AAAA", 9}, {"BBBB", 2},
                                {"A", 5},    {"\xff", 1}, {"BBBB", 4}};
  for (const auto& [key, record] : in)
    ASSERT_TRUE(sorter.Add(record, key).ok());
  const std::vector<Item> expected = {{"A   ", 5}, {"AAAA", 9}, {"BBBB", 2},
                                      {"BBBB", 4}, {"BBBB", 7}, {"\xff   ", 1}};
  EXPECT_EQ(Drain(sorter), expected);
  EXPECT_EQ(sorter.spilled_runs(), 0u);
}

TEST_F(KeySorterTest, ArrivalOrderKeepsTheOrderOfAdding) {
  KeySorter sorter(2, KeySorter::Order::kArrival);
  const std::size_t n = KeySorter::RunCapacity(2) * 3 + 5;  // Three spilled runs and a rest.
  std::vector<Item> expected;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string key = {static_cast<char>('z' - i % 26), static_cast<char>('a' + i % 7)};
    ASSERT_TRUE(sorter.Add(static_cast<std::uint32_t>(n - i), key).ok());
    expected.emplace_back(key, static_cast<std::uint32_t>(n - i));
  }
  EXPECT_EQ(sorter.spilled_runs(), 3u);
  EXPECT_EQ(Drain(sorter), expected);
}

// The fault this guards against: a merge that takes runs in turn, or drops
// the items of a run's last window, or mixes up ties across runs.
TEST_F(KeySorterTest, ManyRunsMergeIntoOneOrder) {
  struct Case {
    std::uint16_t key_length;
    std::size_t items;
    std::uint32_t free_space;  // 0: no cap.
    std::size_t window;
  };
  const Case kCases[] = {
      {10, 20000, 0, 2048},
      {3, 9000, 0, 2048},
      {40, 3000, 32768 + 1023 * 8, 512},  // Eight runs share the room left.
      {255, 700, 32768 + 256 * 12, 256},  // A window smaller than one item holds one.
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "key length " << c.key_length);
    SetFreeSpaceCap(c.free_space);
    std::mt19937 random(c.key_length);
    KeySorter sorter(c.key_length, KeySorter::Order::kAscending);
    std::vector<Item> expected;
    for (std::size_t i = 0; i < c.items; ++i) {
      std::string key(c.key_length, ' ');
      for (char& ch : key)
        ch = static_cast<char>('A' + random() % 4);  // Many ties.
      const auto record = static_cast<std::uint32_t>(random() % 100000 + 1);
      ASSERT_TRUE(sorter.Add(record, key).ok());
      expected.emplace_back(key, record);
    }
    std::sort(expected.begin(), expected.end());
    const std::vector<Item> out = Drain(sorter);
    EXPECT_GT(sorter.spilled_runs(), 1u);
    EXPECT_EQ(sorter.window_bytes(), c.window);
    EXPECT_EQ(out, expected);
  }
}

TEST_F(KeySorterTest, AnEncoderTurnsKeyTextsIntoTheSortedForm) {
  // Sort by the number in the text, as an index of numbers would.
  KeySorter sorter(3, KeySorter::Order::kAscending, [](std::string_view text, std::uint8_t* out) {
    const int n = std::stoi(std::string(text));
    const std::string digits = std::to_string(n + 500);
    std::copy(digits.begin(), digits.end(), out);
    return Status::Ok();
  });
  for (const auto& [text, record] : std::vector<Item>{{"-5", 1}, {"12", 2}, {"3", 3}}) {
    ASSERT_TRUE(sorter.Add(record, text).ok());
  }
  const std::vector<Item> expected = {{"495", 1}, {"503", 3}, {"512", 2}};
  EXPECT_EQ(Drain(sorter), expected);
}

TEST_F(KeySorterTest, SpillBlocksComeBackThroughTheFreeList) {
  StatusOr<SpillFile*> spill = TheSpillFile();
  ASSERT_TRUE(spill.ok());
  // Runs of a sorter that holds `runs` full runs; the last stays in memory.
  const auto fill = [](std::size_t runs) {
    auto sorter = std::make_unique<KeySorter>(10, KeySorter::Order::kAscending);
    for (std::size_t i = 0; i < KeySorter::RunCapacity(10) * runs; ++i) {
      EXPECT_TRUE(sorter->Add(static_cast<std::uint32_t>(i + 1), std::to_string(i)).ok());
    }
    return sorter;
  };
  { auto first = fill(5); }
  const std::uint32_t blocks = spill.value()->block_count();
  const std::size_t free_blocks = spill.value()->free_count();
  EXPECT_GE(free_blocks, 4u);
  {
    auto second = fill(4);  // Fits in blocks the first sorter gave back.
    EXPECT_EQ(second->spilled_runs(), 3u);
    EXPECT_EQ(spill.value()->block_count(), blocks);
    EXPECT_EQ(spill.value()->free_count(), free_blocks - 3);
    EXPECT_EQ(Drain(*second).size(), KeySorter::RunCapacity(10) * 4);
  }
  EXPECT_EQ(spill.value()->free_count(), free_blocks);
}

// The spill file lies in the current directory but is nobody's data: its
// blocks never go through a commit log, so no log appears where the
// process happens to run (a source tree, a user's home).
TEST_F(KeySorterTest, SpillingInsideACallLeavesNoCommitLogInTheCurrentDirectory) {
  const std::filesystem::path log = std::filesystem::current_path() / ".qxlog";
  std::filesystem::remove(log);
  {
    CallScope call;
    KeySorter sorter(10, KeySorter::Order::kAscending);
    for (std::size_t i = 0; i < KeySorter::RunCapacity(10) * 3; ++i) {
      ASSERT_TRUE(sorter.Add(static_cast<std::uint32_t>(i + 1), std::to_string(i)).ok());
    }
    EXPECT_EQ(sorter.spilled_runs(), 2u);
    EXPECT_EQ(Drain(sorter).size(), KeySorter::RunCapacity(10) * 3);
    ASSERT_TRUE(call.Finish().ok());
  }
  EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(KeySorterTest, TheSpillFileIsNamedFromTheClockWithExtensionCPx) {
  StatusOr<SpillFile*> spill = TheSpillFile();
  ASSERT_TRUE(spill.ok());
  const std::string& name = spill.value()->name();
  ASSERT_EQ(name.size(), 12u) << name;
  EXPECT_EQ(name.substr(8), ".CPx");
  EXPECT_TRUE(std::all_of(name.begin(), name.begin() + 8, [](char c) {
    return c >= '0' && c <= '9';
  })) << name;
}

TEST_F(KeySorterTest, MergeWindowsThatDoNotFitAreFault203) {
  KeySorter sorter(10, KeySorter::Order::kAscending);
  for (std::size_t i = 0; i < KeySorter::RunCapacity(10) * 4; ++i) {
    ASSERT_TRUE(sorter.Add(static_cast<std::uint32_t>(i + 1), "K").ok());
  }
  ASSERT_EQ(sorter.spilled_runs(), 3u);
  SetFreeSpaceCap(32768 + 3 * 255);  // 255 bytes per run: below the smallest window.
  const Status started = sorter.StartReading();
  EXPECT_FALSE(started.ok());
  StatusOr<SpillFile*> spill = TheSpillFile();
  ASSERT_TRUE(spill.ok());
  EXPECT_EQ(spill.value()->status_code(), 203);
}

}  // namespace
}  // namespace quil::storage
