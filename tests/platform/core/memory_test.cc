// GetFreeSpace's figures: the available memory read from /proc/meminfo text,
// the room under an address-space limit, and the least of them with the test
// cap, saturated to 32 bits.
#include "platform/api/memory.h"

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "platform/core/memory_figures.h"

namespace plat {
namespace {

// Checks the steps behind GetFreeSpace one at a time with made-up figures, then GetFreeSpace
// itself under a cap. A source that gives no figure travels as nullopt, so it drops out of the
// minimum instead of counting as zero. The last test changes the cap that GetFreeSpace reads, so
// it must set it back to 0.
TEST(FreeSpaceFigures, AvailableMemoryComesFromMeminfo) {
  struct Case {
    const char* what;
    const char* text;
    std::optional<std::uint64_t> bytes;
  };
  // Figures in kB come back times 1024, so 2000000 kB is 2048000000 bytes. A key with no number
  // after it counts as absent, and the search goes on to MemFree.
  const Case kCases[] = {
      {"MemAvailable wins over MemFree",
       "MemTotal:       16000000 kB\nMemFree:          100000 kB\nMemAvailable:    2000000 kB\n",
       std::uint64_t{2000000} * 1024},
      {"MemFree on a kernel without MemAvailable", "MemTotal: 4 kB\nMemFree: 3 kB\n",
       std::uint64_t{3} * 1024},
      {"no figure at all", "MemTotal: 4 kB\n", std::nullopt},
      {"a longer key is not the key", "MemAvailableX: 5 kB\nMemFree: 1 kB\n", std::uint64_t{1024}},
      {"key without a number", "MemAvailable:\nMemFree: 2 kB", std::uint64_t{2048}},
      {"empty text", "", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AvailableFromMeminfo(c.text), c.bytes);
  }
}

TEST(FreeSpaceFigures, HeadroomIsWhatTheLimitLeaves) {
  EXPECT_EQ(AddressSpaceHeadroom(std::nullopt, 5000), std::nullopt);
  EXPECT_EQ(AddressSpaceHeadroom(8000, 5000), 3000u);
  // A plain unsigned subtraction would wrap to a huge headroom here.
  EXPECT_EQ(AddressSpaceHeadroom(5000, 8000), 0u);  // Over the limit already.
}

TEST(FreeSpaceFigures, LeastFigureWinsAndSaturates) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> available;
    std::optional<std::uint64_t> headroom;
    DWORD cap;
    DWORD figure;
  };
  // 2^40 has only zeros in its low 32 bits, so truncating instead of saturating would report 0
  // bytes free.
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 40;
  // A cap of 0 means no cap, which is why the first row still expects 1000.
  const Case kCases[] = {
      {"available is least", 1000, 2000, 0, 1000},
      {"headroom is least", 3000, 2000, 0, 2000},
      {"cap is least", 3000, 2000, 1500, 1500},
      {"cap above the others", 3000, 2000, 5000, 2000},
      {"no limit, huge memory saturates", kHuge, std::nullopt, 0, 0xFFFFFFFFu},
      {"nothing known", std::nullopt, std::nullopt, 0, 0xFFFFFFFFu},
      {"only the cap", std::nullopt, std::nullopt, 70000, 70000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LeastFreeFigure(c.available, c.headroom, c.cap), c.figure);
  }
}

TEST(FreeSpaceFigures, CapLimitsGetFreeSpaceUntilRemoved) {
  SetFreeSpaceCap(12345);
  EXPECT_EQ(GetFreeSpace(0), 12345u);
  SetFreeSpaceCap(0);
  EXPECT_GT(GetFreeSpace(0), 12345u);  // This machine has more than 12 KB free.
}

// Blocks handed out by handle (PrintDlg's DEVMODE and DEVNAMES): zeroed,
// counted locks, and a freed handle that no longer reaches anything.
TEST(GlobalBlocks, LockUnlockAndFreeFollowTheHandle) {
  const int live = LiveGlobalBlockCount();
  EXPECT_FALSE(GlobalAlloc(GHND, 0));
  const HGLOBAL block = GlobalAlloc(GHND, 16);
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalSize(block), 16u);
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0] | bytes[15], 0);
  bytes[3] = 7;
  EXPECT_EQ(GlobalLock(block), bytes);  // The block stays where it is.
  EXPECT_TRUE(GlobalUnlock(block));     // Still locked once.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));  // Not locked at all.
  EXPECT_EQ(static_cast<BYTE*>(GlobalLock(block))[3], 7);
  EXPECT_EQ(LiveGlobalBlockCount(), live + 1);
  EXPECT_FALSE(GlobalFree(block));
  EXPECT_EQ(GlobalFree(block), block);  // A stale handle comes back.
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(LiveGlobalBlockCount(), live);
}

}  // namespace
}  // namespace plat
