// Cursors and icons: the system ones by resource id, each id one stable
// handle for the life of the process, and the cursor state (which cursor is
// current, the display count). A screen backend shows what the state says.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/core/core.h"
#include "platform/core/handle_table.h"

namespace plat {
namespace {

// A system cursor or icon (its resource id), or a program's (its key in the
// resource tables of platform/resources).
struct ResourceRecord {
  WORD id = 0;
  std::uint32_t program_key = 0;
};

struct CursorState {
  HandleTable<ResourceRecord> cursors;
  HandleTable<ResourceRecord> icons;
  std::map<WORD, std::uint16_t> cursor_by_id;
  std::map<WORD, std::uint16_t> icon_by_id;
  std::map<std::uint32_t, std::uint16_t> cursor_by_key;
  std::map<std::uint32_t, std::uint16_t> icon_by_key;
  HCURSOR current;
  int display_count = 0;
};

CursorState& State() {
  static CursorState state;
  return state;
}

// The system ids: IDC_ARROW .. IDC_UPARROW and IDC_SIZE .. IDC_SIZENS;
// IDI_APPLICATION .. IDI_ASTERISK.
bool IsSystemCursor(WORD id) {
  return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32645);
}
bool IsSystemIcon(WORD id) {
  return id >= 32512 && id <= 32516;
}

// A resource named by an integer id travels in the name pointer.
std::optional<WORD> IntResourceId(LPCSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value == 0 || value >= 0x10000) return std::nullopt;
  return static_cast<WORD>(value);
}

std::uint16_t HandleFor(HandleTable<ResourceRecord>& table, std::map<WORD, std::uint16_t>& by_id,
                        WORD id) {
  if (auto it = by_id.find(id); it != by_id.end()) return it->second;
  auto record = std::make_unique<ResourceRecord>();
  record->id = id;
  const std::uint16_t handle = table.Add(std::move(record));
  if (handle != 0) by_id.emplace(id, handle);
  return handle;
}

std::uint16_t HandleForKey(HandleTable<ResourceRecord>& table,
                           std::map<std::uint32_t, std::uint16_t>& by_key, std::uint32_t key) {
  if (auto it = by_key.find(key); it != by_key.end()) return it->second;
  auto record = std::make_unique<ResourceRecord>();
  record->program_key = key;
  const std::uint16_t handle = table.Add(std::move(record));
  if (handle != 0) by_key.emplace(key, handle);
  return handle;
}

void TellBackend() {
  if (WindowBackend* backend = window_backend()) {
    backend->OnCursorChanged(State().current, State().display_count);
  }
}

}  // namespace

int CursorDisplayCount() {
  return State().display_count;
}

WORD CursorResourceId(HCURSOR cursor) {
  const ResourceRecord* r = State().cursors.Find(cursor.value());
  return r == nullptr ? 0 : r->id;
}

WORD IconResourceId(HICON icon) {
  const ResourceRecord* r = State().icons.Find(icon.value());
  return r == nullptr ? 0 : r->id;
}

std::uint32_t ProgramCursorKey(HCURSOR cursor) {
  const ResourceRecord* r = State().cursors.Find(cursor.value());
  return r == nullptr ? 0 : r->program_key;
}

std::uint32_t ProgramIconKey(HICON icon) {
  const ResourceRecord* r = State().icons.Find(icon.value());
  return r == nullptr ? 0 : r->program_key;
}

}  // namespace plat

// A program's own cursor or icon (registered under its instance, see
// resources.h) comes first; the system ones answer for their ids whatever
// the instance.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  plat::CursorState& s = plat::State();
  if (instance && name != nullptr) {
    if (const std::uint32_t key = plat::FindProgramCursor(instance, name)) {
      return HCURSOR(plat::HandleForKey(s.cursors, s.cursor_by_key, key));
    }
  }
  const std::optional<WORD> id = plat::IntResourceId(name);
  if (!id || !plat::IsSystemCursor(*id)) return nullptr;
  return HCURSOR(plat::HandleFor(s.cursors, s.cursor_by_id, *id));
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  plat::CursorState& s = plat::State();
  if (instance && name != nullptr) {
    if (const std::uint32_t key = plat::FindProgramIcon(instance, name)) {
      return HICON(plat::HandleForKey(s.icons, s.icon_by_key, key));
    }
  }
  const std::optional<WORD> id = plat::IntResourceId(name);
  if (!id || !plat::IsSystemIcon(*id)) return nullptr;
  return HICON(plat::HandleFor(s.icons, s.icon_by_id, *id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = plat::State().current;
  plat::State().current = cursor;
  if (previous != cursor) plat::TellBackend();
  return previous;
}

HCURSOR GetCursor() {
  return plat::State().current;
}

int ShowCursor(BOOL show) {
  plat::State().display_count += show != FALSE ? 1 : -1;
  plat::TellBackend();
  return plat::State().display_count;
}
