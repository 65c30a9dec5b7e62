// The about box: its two lines from the memory figures (free memory in
// kilobytes, in two parts where the system has an expanded-memory page
// frame; the smaller free share of the GDI and USER heaps, worked out
// without overflowing), and the box as the About button shows it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "tests/desk/dialog_fixture.h"

namespace desk::test {
namespace {

TEST(AboutBoxTexts, FreeMemoryInKilobytes) {
  constexpr DWORD kPlain = WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87;
  struct Case {
    const char* what;
    DWORD flags;
    DWORD below, above;
    const char* text;
  };
  const Case kCases[] = {
      {"no page frame", kPlain, 640 * 1024 + 1023, 9999 * 1024, "Free Memory: 640 K"},
      {"a large page frame", kPlain | WF_LARGEFRAME, 512 * 1024, 2048 * 1024,
       "512 K below, 2048 K above"},
      {"a small page frame", kPlain | WF_SMALLFRAME, 0, 1024, "0 K below, 1 K above"},
      {"the largest figure", kPlain, 0xFFFFFFFF, 0, "Free Memory: 4194303 K"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FreeMemoryText(c.flags, c.below, c.above), c.text);
  }
}

// GetHeapSpaces's answer: the free slots in the low word, the heap's size
// in the high word.
constexpr DWORD Spaces(DWORD free, DWORD total) {
  return free | (total << 16);
}

// The smaller of the two shares. free x 100 needs more than 16 bits once a
// heap has 656 slots free: 4000 of 4095 is 97 %, not the 1 % that 16-bit
// arithmetic leaves.
TEST(AboutBoxTexts, FreeResourcesAreTheSmallerShareWithoutOverflow) {
  struct Case {
    const char* what;
    DWORD gdi, user;
    const char* text;
  };
  const Case kCases[] = {
      {"GDI is fuller", Spaces(3000, 4000), Spaces(50000, 60000), "Free Resources: 75%"},
      {"USER is fuller", Spaces(4000, 4095), Spaces(1000, 4095), "Free Resources: 24%"},
      {"many free slots", Spaces(4000, 4095), Spaces(4095, 4095), "Free Resources: 97%"},
      {"a heap without a size", Spaces(0, 0), Spaces(4095, 4095), "Free Resources: 0%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FreeResourcesText(c.gdi, c.user), c.text);
  }
}

class AboutBoxTest : public DialogTest {};

TEST_F(AboutBoxTest, TheBoxShowsTheFiguresOfTheSystem) {
  SetFreeSpaceCap(5 * 1024 * 1024 + 100);
  ASSERT_TRUE(Start());
  std::vector<std::string> seen;
  std::string resources;
  {
    DialogScript script({[&](HWND dialog) {
      seen = {WindowCaption(dialog), DialogItemText(dialog, kAboutFreeMemory),
              DialogItemText(dialog, kAboutFreeResources)};
      resources = FreeResourcesText(GetHeapSpaces(GetModuleHandle("GDI")),
                                    GetHeapSpaces(GetModuleHandle("USER")));
      Click(dialog, kAboutOk);
    }});
    Press(kAboutButton);
  }
  SetFreeSpaceCap(0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "About Servica");
  EXPECT_EQ(seen[1], "Free Memory: 5120 K");
  EXPECT_EQ(seen[2], resources);
  // A desk with a few dozen windows and objects has most of its slots free.
  EXPECT_GE(std::stoi(seen[2].substr(std::string("Free Resources: ").size())), 90) << seen[2];
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

}  // namespace
}  // namespace desk::test
