// LinkList: iteration both ways, what removing the node under the cursor
// leaves for the iteration in progress, the fatal faults and a node that
// cannot be allocated.
#include "storage/link_list.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/dialog.h"
#include "platform/api/test_hooks.h"
#include "tests/support/message_boxes.h"

namespace quil::storage {
namespace {

// Distinct and non-zero, so that a result names exactly one node; a stored 0 ends the process when
// an iteration meets it, as the death test shows.
constexpr std::uint32_t kA = 0xA, kB = 0xB, kC = 0xC;

// A failed ASSERT_TRUE returns from this helper only: the calling test is marked failed but goes
// on with a shorter list.
void AppendAll(LinkList& list, const std::vector<std::uint32_t>& values) {
  for (std::uint32_t value : values)
    ASSERT_TRUE(list.Append(value));
}

// Starts over from First(), so an earlier cursor has no effect on the result, but the walk leaves
// the cursor on the last node. The loop tests the optional, not the value in it.
std::vector<std::uint32_t> ForwardValues(LinkList& list) {
  std::vector<std::uint32_t> out;
  for (std::optional<std::uint32_t> v = list.First(); v; v = list.Next())
    out.push_back(*v);
  return out;
}

// Leaves the cursor on the first node and the direction backward, which matters to whatever steps
// the list next.
std::vector<std::uint32_t> BackwardValues(LinkList& list) {
  std::vector<std::uint32_t> out;
  for (std::optional<std::uint32_t> v = list.Last(); v; v = list.Previous())
    out.push_back(*v);
  return out;
}

TEST(LinkListTest, IteratesBothWaysAndStopsAtTheEnds) {
  LinkList list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.First(), std::nullopt);
  EXPECT_EQ(list.Next(), std::nullopt);
  EXPECT_EQ(list.Previous(), std::nullopt);
  EXPECT_EQ(list.Last(), std::nullopt);
  AppendAll(list, {kA, kB, kC});
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(ForwardValues(list), (std::vector<std::uint32_t>{kA, kB, kC}));
  EXPECT_EQ(list.Next(), std::nullopt);  // At the end the cursor stays on C.
  EXPECT_EQ(list.Previous(), kB);
  EXPECT_EQ(BackwardValues(list), (std::vector<std::uint32_t>{kC, kB, kA}));
  // The backward walk left the cursor on A. Nothing lies before it, and Next() goes on to B
  // instead of starting again at A.
  EXPECT_EQ(list.Previous(), std::nullopt);
  EXPECT_EQ(list.Next(), kB);
}

TEST(LinkListTest, WithoutACursorNextStartsAtTheFirstAndPreviousAtTheLast) {
  LinkList forward;
  AppendAll(forward, {kA, kB});
  EXPECT_EQ(forward.Next(), kA);
  LinkList backward;
  AppendAll(backward, {kA, kB});
  EXPECT_EQ(backward.Previous(), kB);
  EXPECT_FALSE(backward.forward());
  EXPECT_EQ(backward.First(), kA);
  EXPECT_FALSE(backward.forward());  // First and Last leave the direction.
}

// Each case: a list, steps that end with a removal, then the step the
// iteration takes next and what it must yield.
struct RemoveCase {
  const char* what;
  std::vector<std::uint32_t> values;
  // Runs after `values` are appended, on a list that has no cursor yet and goes forward.
  std::function<void(LinkList&)> steps;
  bool next_forward;  // Next() when true, Previous() when false.
  // nullopt means that the iteration has ended.
  std::optional<std::uint32_t> yields;
  std::vector<std::uint32_t> left;
};

TEST(LinkListTest, RemovingTheCursorLeavesTheIterationOnTheRightNode) {
  const RemoveCase kCases[] = {
      {"forward, B under the cursor",
       {kA, kB, kC},
       [](LinkList& l) {
         l.First();
         l.Next();
         l.Remove(kB);
       },
       true,
       kC,
       {kA, kC}},
      {"backward, B under the cursor",
       {kA, kB, kC},
       [](LinkList& l) {
         // Last() leaves the direction alone; it is Previous() that turns it backward before B is
         // removed.
         l.Last();
         l.Previous();
         l.Remove(kB);
       },
       false,
       kA,
       {kA, kC}},
      {"forward, the first node under the cursor",
       {kA, kB, kC},
       [](LinkList& l) {
         l.First();
         l.Remove(kA);
       },
       true,
       kB,
       {kB, kC}},
      {"backward, the last node under the cursor",
       {kA, kB, kC},
       [](LinkList& l) {
         l.Previous();  // As Last: C, going backward.
         l.Remove(kC);
       },
       false,
       kB,
       {kA, kB}},
      {"backward, the first node under the cursor",
       {kA, kB, kC},
       [](LinkList& l) {
         // The cursor goes C, B, A. Once A is gone the iteration must end: a list that merely
         // dropped its cursor would start again at the last node and yield C.
         l.Last();
         l.Previous();
         l.Previous();
         l.Remove(kA);
       },
       false,
       std::nullopt,
       {kB, kC}},
      {"forward, the last node under the cursor",
       {kA, kB, kC},
       [](LinkList& l) {
         // The mirror case: with the cursor merely dropped, Next() would start again at A instead
         // of ending.
         l.Last();  // The direction stays forward.
         l.Remove(kC);
       },
       true,
       std::nullopt,
       {kA, kB}},
      {"a node away from the cursor",
       {kA, kB, kC},
       [](LinkList& l) {
         l.First();
         l.Remove(kC);
       },
       true,
       kB,
       {kA, kB}},
      {"the only node",
       {kA},
       [](LinkList& l) {
         l.First();
         l.Remove(kA);
       },
       true,
       std::nullopt,
       {}},
      {"the first of two equal values",
       {kA, kB, kA},
       [](LinkList& l) { l.Remove(kA); },
       true,
       kB,
       {kB, kA}},
      {"remove first under the cursor",
       {kA, kB, kC},
       [](LinkList& l) {
         // Differs from Remove(kA), after which Next() yields B: here the cursor passes to B, the
         // new first node, so Next() yields C.
         l.First();
         l.RemoveFirst();
       },
       true,
       kC,
       {kB, kC}},
      {"remove first going backward turns the direction",
       {kA, kB, kC},
       [](LinkList& l) {
         // Without a cursor this lands on C. Removing A leaves the cursor there, and Next() finds
         // nothing after C.
         l.Previous();
         l.RemoveFirst();
       },
       true,
       std::nullopt,
       {kB, kC}},
  };
  for (const RemoveCase& c : kCases) {
    SCOPED_TRACE(c.what);
    LinkList list;
    AppendAll(list, c.values);
    c.steps(list);
    EXPECT_EQ(list.count(), c.left.size());
    // Must come before ForwardValues(), which moves the cursor and would hide where the removal
    // left it.
    EXPECT_EQ(c.next_forward ? list.Next() : list.Previous(), c.yields);
    EXPECT_EQ(ForwardValues(list), c.left);
    EXPECT_EQ(list.IsEmpty(), c.left.empty());
  }
}

TEST(LinkListTest, ClearEmptiesTheListAndForgetsTheCursor) {
  LinkList list;
  AppendAll(list, {kA, kB, kC});
  // Puts the cursor on C, so that Clear() has one to forget.
  list.Last();
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.has_cursor());
  EXPECT_EQ(list.Next(), std::nullopt);
  ASSERT_TRUE(list.Append(kB));
  EXPECT_EQ(list.Next(), kB);
  list.RemoveFirst();
  list.RemoveFirst();  // On an empty list: nothing.
  EXPECT_TRUE(list.IsEmpty());
}

TEST(LinkListTest, ANodeThatCannotBeAllocatedIsReportedAndTheListStaysIntact) {
  test::MessageBoxRecorder boxes;
  LinkList list;
  AppendAll(list, {kA, kB});
  // With the cursor on A, the later Next() yields B only if the failed Append() left the cursor
  // alone.
  list.First();
  // One byte short of a node, so the next Append() fails; A and B were allocated before the cap.
  SetFreeSpaceCap(LinkList::kNodeBytes - 1);
  const bool appended = list.Append(kC);
  // 0 lifts the cap before the checks, which may allocate memory themselves.
  SetFreeSpaceCap(0);
  EXPECT_FALSE(appended);
  // Fatal on failure, because the next lines index the first box.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "thisPtr = NIL");
  EXPECT_EQ(boxes.boxes()[0].caption, "");
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(list.Next(), kB);
  EXPECT_EQ(ForwardValues(list), (std::vector<std::uint32_t>{kA, kB}));
}

// The fatal faults end the process after their box; the box goes to
// standard error (no hook, no display) as "<caption>: <text>".
struct FaultCase {
  const char* what;
  std::vector<std::uint32_t> values;
  std::function<void(LinkList&)> steps;
  // A regular expression searched for in the child's standard error, hence the escaped
  // parentheses.
  const char* box;
};

TEST(LinkListDeathTest, FaultsShowTheirNumberAndEndTheProcess) {
  // The child process runs the test binary afresh up to the death statement instead of continuing
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FaultCase kCases[] = {
      {"first meets 0",
       {0, kB},
       [](LinkList& l) { l.First(); },
       "Error: Linked list fault \\(1\\)"},
      {"next meets 0",
       {kB, 0},
       [](LinkList& l) {
         // Yields B without a fault; the 0 is met only by the Next() that follows.
         l.First();
         l.Next();
       },
       "Error: Linked list fault \\(2\\)"},
      {"previous meets 0",
       {0, kB},
       [](LinkList& l) {
         l.Last();
         l.Previous();
       },
       "Error: Linked list fault \\(3\\)"},
      {"last meets 0", {kB, 0}, [](LinkList& l) { l.Last(); }, "Error: Linked list fault \\(4\\)"},
      {"removing 0", {kB}, [](LinkList& l) { l.Remove(0); }, "Error: Linked list fault \\(6\\)"},
      {"removing a value not held",
       {kB},
       [](LinkList& l) { l.Remove(0x77); },
       "Error: Linked list fault \\(7\\)"},
  };
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // The block runs in a child process, where the empty hook lets the box reach standard error.
    // Steps that return without a fault exit with 0, which fails the expected code 1.
    EXPECT_EXIT(
        {
          SetMessageBoxHook({});
          LinkList list;
          for (std::uint32_t value : c.values)
            (void)list.Append(value);
          c.steps(list);
          std::fprintf(stderr, "no fault\n");
          std::_Exit(0);
        },
        testing::ExitedWithCode(1), c.box);
  }
}

}  // namespace
}  // namespace quil::storage
