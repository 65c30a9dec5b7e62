// The engine's export table by ordinal.
#pragma once

#include <cstdint>
#include <span>

namespace quil::frame {

struct ExportEntry {
  std::uint16_t ordinal;
  const char* name;  // As exported, upper case.
  void* address;     // Null while this build does not provide the export.
};

// Every assigned ordinal (179 DB_ and RPT_ exports and WEP), by ordinal.
std::span<const ExportEntry> ExportTable();
// The entry of `ordinal`, or nullptr for an unassigned one.
const ExportEntry* FindExport(std::uint16_t ordinal);

}  // namespace quil::frame
