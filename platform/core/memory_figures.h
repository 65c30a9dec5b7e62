// The figures GetFreeSpace combines, as plain functions so that each rule can
// be checked against fixed inputs instead of the machine's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/api/types.h"

namespace plat {

// Bytes available according to the text of /proc/meminfo: its MemAvailable
// line, or MemFree on kernels without one; nullopt when neither is there.
std::optional<std::uint64_t> AvailableFromMeminfo(std::string_view meminfo);

// Bytes of address space left under a limit; nullopt when there is no limit.
std::optional<std::uint64_t> AddressSpaceHeadroom(std::optional<std::uint64_t> limit,
                                                  std::uint64_t in_use);

// The least of the known figures and the cap (0: no cap), saturated to a
// DWORD. With nothing known and no cap the figure is the largest DWORD.
DWORD LeastFreeFigure(std::optional<std::uint64_t> available, std::optional<std::uint64_t> headroom,
                      DWORD cap);

}  // namespace plat
