/*
 * Checks how HandleSpace numbers the records it takes ownership of and finds them again by number
 * and kind. Add returns a number, Find returns the record only while that number is live and of
 * the requested kind, and Remove ends the number's life. The two record types exist just to supply
 * different kinds.
 */
#include "frame/handle_space.h"

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

namespace quil::frame {
namespace {

struct UserLike : HandleRecord {
  static constexpr HandleKind kKind = HandleKind::kUser;
};
struct TableLike : HandleRecord {
  static constexpr HandleKind kKind = HandleKind::kTable;
};

TEST(HandleSpace, OnlyALiveHandleOfTheRightKindFindsItsRecord) {
  HandleSpace space;
  const Handle live = space.Add(std::make_unique<UserLike>());
  const Handle removed = space.Add(std::make_unique<UserLike>());
  ASSERT_TRUE(space.Remove(removed));
  // The removed number 2 is not reused yet, so table is 3 and table + 1 has never been handed out.
  const Handle table = space.Add(std::make_unique<TableLike>());

  struct Case {
    std::string_view what;
    Handle handle;
    bool found;
  };
  const Case kCases[] = {
      {"zero", kNoHandle, false},   {"stale after Remove", removed, false},
      {"wrong kind", table, false}, {"past the last slot", static_cast<Handle>(table + 1), false},
      {"live", live, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(space.Find<UserLike>(c.handle) != nullptr, c.found);
  }
  EXPECT_NE(space.Find<TableLike>(table), nullptr);
  EXPECT_EQ(space.Find<UserLike>(live)->self(), live);
}

// A stale handle must keep failing: freed numbers come back only after all
// 65535 have been used, oldest first.
TEST(HandleSpace, FreedNumbersReturnOnlyWhenTheSpaceIsFull) {
  HandleSpace space;
  Handle last = kNoHandle;
  for (int i = 0; i < 65535; ++i)
    last = space.Add(std::make_unique<UserLike>());
  ASSERT_EQ(last, 65535);
  ASSERT_TRUE(space.Remove(300));
  ASSERT_TRUE(space.Remove(7));
  // 300 returns before 7 because it was removed first; numeric order plays no part. With both in
  // use again, Add has nothing left and returns kNoHandle.
  EXPECT_EQ(space.Add(std::make_unique<UserLike>()), 300);
  EXPECT_EQ(space.Add(std::make_unique<UserLike>()), 7);
  EXPECT_EQ(space.Add(std::make_unique<UserLike>()), kNoHandle);
  EXPECT_FALSE(space.Remove(kNoHandle));
}

TEST(HandleSpace, RemoveTwiceFailsTheSecondTime) {
  HandleSpace space;
  const Handle h = space.Add(std::make_unique<UserLike>());
  EXPECT_TRUE(space.Remove(h));
  EXPECT_FALSE(space.Remove(h));
  EXPECT_EQ(space.live_count(), 0u);
}

}  // namespace
}  // namespace quil::frame
