// The resource tables: modules and their instance handles, and under each
// instance its dialog templates, icons, cursors and strings. Names compare
// without regard to case; a number given in the name pointer is the name
// "#number", so "#12" and MAKEINTRESOURCE(12) name the same resource.
#include "platform/api/resources.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/handle_table.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/resources/resource_tables.h"

namespace plat {
namespace {

// Keeps what a program registers in one set of tables, made on first use by State, and finds it
// again by instance and name. KeyOf turns both into one map key for registering and for lookup, so
// the two agree on case and numbers. Templates and strings sit in their maps, while pictures sit
// in vectors and the maps hold only their keys. A module is registered first, as its handle is
// part of those keys.
struct Module {
  std::string name;
};

std::string Upper(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

using Key = std::pair<std::uint16_t, std::string>;

struct Tables {
  HandleTable<Module> modules;
  std::map<std::string, std::uint16_t> module_by_name;
  std::map<Key, OwnedTemplate> templates;
  // Pictures are never removed, so a key (index + 1) stays valid for the
  // handles LoadIcon and LoadCursor give out.
  std::vector<Picture> icons;
  std::vector<Picture> cursors;
  std::map<Key, std::uint32_t> icon_keys;
  std::map<Key, std::uint32_t> cursor_keys;
  std::map<std::pair<std::uint16_t, UINT>, std::string> strings;
};

HINSTANCE AddModule(Tables& t, const std::string& name) {
  const std::string key = Upper(name);
  // Registering a name again gives the same handle, so "Demo" and "DEMO" are one module, under its
  // first spelling.
  if (auto it = t.module_by_name.find(key); it != t.module_by_name.end()) {
    return HINSTANCE(it->second);
  }
  auto module = std::make_unique<Module>();
  module->name = name;
  const std::uint16_t handle = t.modules.Add(std::move(module));
  // A zero handle is not remembered, so a later call can try again.
  if (handle != 0) t.module_by_name.emplace(key, handle);
  return HINSTANCE(handle);
}

Tables& State() {
  // Filled as a local and passed to AddModule directly, as calling State from its own initializer
  // would enter it again before it is done.
  static Tables tables = [] {
    Tables t;
    for (const char* name : {"KERNEL", "USER", "GDI"})
      AddModule(t, name);
    return t;
  }();
  return tables;
}

std::optional<Key> KeyOf(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) return std::nullopt;
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // Such a value is a number and not an address, so it must not be read as text: 12 becomes "#12".
  // The instance in the key keeps equal names of two modules apart.
  if (value < 0x10000) return Key{instance.value(), "#" + std::to_string(value)};
  return Key{instance.value(), Upper(name)};
}

BOOL AddPicture(std::vector<Picture>& pictures, std::map<Key, std::uint32_t>& keys,
                HINSTANCE instance, LPCSTR name, const void* data, DWORD size, POINT hot_spot) {
  const std::optional<Key> key = KeyOf(instance, name);
  if (!key || data == nullptr || size == 0) return FALSE;
  const auto* bytes = static_cast<const BYTE*>(data);
  // The bytes are copied, so the caller may free its data. They are not decoded here: a broken
  // file registers well and later gives a null image.
  Picture picture{std::vector<BYTE>(bytes, bytes + size), hot_spot};
  if (auto it = keys.find(*key); it != keys.end()) {
    pictures[it->second - 1] = std::move(picture);  // Loaded handles show the new picture.
    return TRUE;
  }
  pictures.push_back(std::move(picture));
  // The size after the push is the key: the first picture gets 1 and sits at index 0, which leaves
  // 0 to mean "not found".
  keys.emplace(*key, static_cast<std::uint32_t>(pictures.size()));
  return TRUE;
}

std::uint32_t FindKey(const std::map<Key, std::uint32_t>& keys, HINSTANCE instance, LPCSTR name) {
  const std::optional<Key> key = KeyOf(instance, name);
  if (!key) return 0;
  const auto it = keys.find(*key);
  return it == keys.end() ? 0 : it->second;
}

// With three pictures the keys 1 to 3 are good. The pointer goes into the vector, so it must not
// be kept across a registration, which can move the pictures.
const Picture* PictureOf(const std::vector<Picture>& pictures, std::uint32_t key) {
  if (key == 0 || key > pictures.size()) return nullptr;
  return &pictures[key - 1];
}

}  // namespace

// The pointer stays good when other templates are added, since a map does not move its entries;
// registering the same name again changes what it points to.
const OwnedTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
  const std::optional<Key> key = KeyOf(instance, name);
  if (!key) return nullptr;
  const auto& templates = State().templates;
  const auto it = templates.find(*key);
  return it == templates.end() ? nullptr : &it->second;
}

std::uint32_t FindProgramIcon(HINSTANCE instance, LPCSTR name) {
  return FindKey(State().icon_keys, instance, name);
}

std::uint32_t FindProgramCursor(HINSTANCE instance, LPCSTR name) {
  return FindKey(State().cursor_keys, instance, name);
}

const Picture* ProgramIconPicture(std::uint32_t key) {
  return PictureOf(State().icons, key);
}

const Picture* ProgramCursorPicture(std::uint32_t key) {
  return PictureOf(State().cursors, key);
}

}  // namespace plat

HINSTANCE RegisterModule(LPCSTR name) {
  if (name == nullptr || *name == '\0') return nullptr;
  return plat::AddModule(plat::State(), name);
}

HINSTANCE GetModuleHandle(LPCSTR name) {
  if (name == nullptr) return nullptr;
  const auto& by_name = plat::State().module_by_name;
  const auto it = by_name.find(plat::Upper(name));
  return it == by_name.end() ? HINSTANCE() : HINSTANCE(it->second);
}

BOOL RegisterDialogTemplate(HINSTANCE instance, LPCSTR name, const DialogTemplate* dialog) {
  const std::optional<plat::Key> key = plat::KeyOf(instance, name);
  if (!key || dialog == nullptr) return FALSE;
  std::optional<plat::OwnedTemplate> copy = plat::CopyTemplate(*dialog);
  // The copy is made before the table is touched, so a template that fails to copy leaves an
  // earlier one in place.
  if (!copy) return FALSE;
  plat::State().templates.insert_or_assign(*key, std::move(*copy));
  return TRUE;
}

BOOL RegisterIconResource(HINSTANCE instance, LPCSTR name, const void* data, DWORD size) {
  plat::Tables& t = plat::State();
  return plat::AddPicture(t.icons, t.icon_keys, instance, name, data, size, POINT{});
}

BOOL RegisterCursorResource(HINSTANCE instance, LPCSTR name, const void* data, DWORD size,
                            int hot_x, int hot_y) {
  plat::Tables& t = plat::State();
  return plat::AddPicture(t.cursors, t.cursor_keys, instance, name, data, size,
                          POINT{hot_x, hot_y});
}

// Frees nothing, as equal names share one picture; it only tells whether the handle is a known
// icon.
BOOL DestroyIcon(HICON icon) {
  return plat::IconResourceId(icon) != 0 || plat::ProgramIconKey(icon) != 0 ? TRUE : FALSE;
}

BOOL DestroyCursor(HCURSOR cursor) {
  return plat::CursorResourceId(cursor) != 0 || plat::ProgramCursorKey(cursor) != 0 ? TRUE : FALSE;
}

BOOL RegisterStringResource(HINSTANCE instance, UINT id, LPCSTR text) {
  if (text == nullptr) return FALSE;
  plat::State().strings.insert_or_assign({instance.value(), id}, std::string(text));
  return TRUE;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Emptied before the lookup, so an unknown id leaves an empty string and not old text.
  buffer[0] = '\0';
  const auto& strings = plat::State().strings;
  const auto it = strings.find({instance.value(), id});
  if (it == strings.end()) return 0;
  // One byte is kept for the ending zero: "Welcome" into a buffer of 5 gives "Welc" and returns 4.
  const std::size_t n = std::min(it->second.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// The first match in the caller's array wins, whatever its case; entries without a name are
// skipped, and a count of zero or less finds nothing.
const EmbeddedFile* FindEmbeddedFile(const EmbeddedFile* files, int count, LPCSTR name) {
  if (files == nullptr || name == nullptr) return nullptr;
  const std::string wanted = plat::Upper(name);
  for (int i = 0; i < count; ++i) {
    if (files[i].name != nullptr && plat::Upper(files[i].name) == wanted) return &files[i];
  }
  return nullptr;
}
