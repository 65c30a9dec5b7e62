// GetFreeSpace: what the system says is available, the room left under the
// process's address-space limit, and the test cap, whichever is least. The
// engine's free-memory guards read it before large steps.
#include "platform/api/memory.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include <sys/resource.h>

#include "platform/api/test_hooks.h"
#include "platform/core/memory_figures.h"

namespace plat {
namespace {

DWORD g_free_space_cap = 0;

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The kilobytes after "<key>:" on a line of its own; nullopt when missing.
std::optional<std::uint64_t> MeminfoKilobytes(std::string_view text, std::string_view key) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') {
      continue;
    }
    const std::size_t digits = line.find_first_of("0123456789", key.size() + 1);
    if (digits == std::string_view::npos) return std::nullopt;
    std::uint64_t kilobytes = 0;
    const auto [ptr, ec] =
        std::from_chars(line.data() + digits, line.data() + line.size(), kilobytes);
    if (ec != std::errc()) return std::nullopt;
    return kilobytes;
  }
  return std::nullopt;
}

// Read once: the limit is set before a program starts, and the guards ask
// before every step.
std::optional<std::uint64_t> AddressSpaceLimit() {
  static const std::optional<std::uint64_t> read = []() -> std::optional<std::uint64_t> {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return limit.rlim_cur;
  }();
  return read;
}

// The process's address-space size: the first figure of /proc/self/statm, in pages.
std::uint64_t AddressSpaceInUse() {
  std::istringstream statm(ReadWholeFile("/proc/self/statm"));
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::optional<std::uint64_t> AvailableFromMeminfo(std::string_view meminfo) {
  std::optional<std::uint64_t> kilobytes = MeminfoKilobytes(meminfo, "MemAvailable");
  if (!kilobytes) kilobytes = MeminfoKilobytes(meminfo, "MemFree");
  if (!kilobytes) return std::nullopt;
  return *kilobytes * 1024;
}

std::optional<std::uint64_t> AddressSpaceHeadroom(std::optional<std::uint64_t> limit,
                                                  std::uint64_t in_use) {
  if (!limit) return std::nullopt;
  return *limit > in_use ? *limit - in_use : 0;
}

DWORD LeastFreeFigure(std::optional<std::uint64_t> available, std::optional<std::uint64_t> headroom,
                      DWORD cap) {
  std::uint64_t least = 0xFFFFFFFFu;
  if (available) least = std::min(least, *available);
  if (headroom) least = std::min(least, *headroom);
  if (cap != 0) least = std::min<std::uint64_t>(least, cap);
  return static_cast<DWORD>(least);
}

}  // namespace plat

namespace plat {
namespace {

// What the system has available and the process's address-space limit
// change slowly, while the engine's guards ask before every step: both are
// read again once they are older than this, so a guard costs a clock
// reading rather than a file read and a system call.
constexpr auto kSystemFigureLife = std::chrono::milliseconds(200);

struct SystemFigures {
  std::optional<std::uint64_t> available;
  std::optional<std::uint64_t> limit;
};

SystemFigures CurrentSystemFigures() {
  static std::mutex mutex;
  static SystemFigures figures;
  static std::chrono::steady_clock::time_point read_at;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex);
  if (read_at == std::chrono::steady_clock::time_point() || now - read_at >= kSystemFigureLife) {
    figures.available = AvailableFromMeminfo(ReadWholeFile("/proc/meminfo"));
    figures.limit = AddressSpaceLimit();
    read_at = now;
  }
  return figures;
}

}  // namespace
}  // namespace plat

DWORD GetFreeSpace(UINT /*flag*/) {
  const plat::SystemFigures figures = plat::CurrentSystemFigures();
  // The address space in use matters only under a limit; most processes have none.
  const std::optional<std::uint64_t> headroom =
      figures.limit ? plat::AddressSpaceHeadroom(figures.limit, plat::AddressSpaceInUse())
                    : std::nullopt;
  return plat::LeastFreeFigure(figures.available, headroom, plat::g_free_space_cap);
}

DWORD GetWinFlags() {
  return WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87;
}

void SetFreeSpaceCap(DWORD bytes) {
  plat::g_free_space_cap = bytes;
}
