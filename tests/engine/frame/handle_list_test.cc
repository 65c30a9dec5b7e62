/*
 * Checks growth, lookup, deletion and release in HandleList, a list of handles addressed by
 * positions that start at 1. Each test builds its own list, so the tests share no state and can
 * run in any order. Zero plays two parts: as a handle it is kNoHandle, and as a position it is
 * what Find returns when nothing matches.
 */
#include "frame/handle_list.h"

#include <vector>

#include <gtest/gtest.h>

namespace quil::frame {
namespace {

TEST(HandleList, CapacityGrowsByOneStepWhenFull) {
  HandleList list(3);
  EXPECT_EQ(list.capacity(), 3u);
  for (Handle h = 1; h <= 3; ++h)
    list.Append(h);
  EXPECT_EQ(list.capacity(), 3u);
  list.Append(4);
  EXPECT_EQ(list.capacity(), 6u);
  EXPECT_EQ(list.count(), 4u);
}

TEST(HandleList, PositionsAreOneBasedAndOutOfRangeReadsZero) {
  HandleList list(10);
  list.Append(11);
  list.Append(22);
  EXPECT_EQ(list.At(0), kNoHandle);
  EXPECT_EQ(list.At(1), 11);
  EXPECT_EQ(list.At(2), 22);
  EXPECT_EQ(list.At(3), kNoHandle);
  EXPECT_EQ(list.Find(22), 2u);
  EXPECT_EQ(list.Find(33), 0u);
}

// A list may hold 0 entries (after FreeHeld); searching for 0 must not find them.
TEST(HandleList, FindingZeroNeverFindsAnEntry) {
  HandleList list(5);
  list.Append(9);
  list.FreeHeld([](Handle) {});
  ASSERT_EQ(list.At(1), kNoHandle);
  EXPECT_EQ(list.Find(kNoHandle), 0u);
}

TEST(HandleList, DeleteShiftsLaterEntriesDown) {
  HandleList list(5);
  for (Handle h : {Handle{1}, Handle{2}, Handle{3}, Handle{4}})
    list.Append(h);
  // Delete takes a position, Remove a value: after this call 4 sits at position 3, and Remove(4)
  // still finds it. Positions 0 and 9 leave the list unchanged.
  list.Delete(2);
  EXPECT_EQ(list.entries(), (std::vector<Handle>{1, 3, 4}));
  list.Delete(0);
  list.Delete(9);
  EXPECT_EQ(list.count(), 3u);
  list.Remove(4);
  EXPECT_EQ(list.entries(), (std::vector<Handle>{1, 3}));
}

TEST(HandleList, FreeHeldFreesEveryNonZeroEntryAndKeepsTheCount) {
  HandleList list(5);
  for (Handle h : {Handle{5}, Handle{6}, Handle{7}})
    list.Append(h);
  list.Delete(2);
  list.Append(0);
  std::vector<Handle> freed;
  list.FreeHeld([&](Handle h) { freed.push_back(h); });
  EXPECT_EQ(freed, (std::vector<Handle>{5, 7}));
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(list.Find(5), 0u);
}

TEST(HandleList, ResetKeepsCapacityAndClearGivesItBack) {
  HandleList list(2);
  for (Handle h = 1; h <= 5; ++h)
    list.Append(h);
  // Growth repeats the constructor's step of 2: the third append makes the capacity 4 and the
  // fifth makes it 6.
  ASSERT_EQ(list.capacity(), 6u);
  list.Reset();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.capacity(), 6u);
  list.Append(1);
  list.Clear();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.capacity(), 2u);
}

}  // namespace
}  // namespace quil::frame
