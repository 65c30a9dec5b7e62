// The key state, the characters of keys that came without a screen's
// keyboard layout, message hooks and beeps.
//
// Two views of the keys: GetKeyState follows the input messages as the
// program takes them from the queue (so a handler of WM_KEYDOWN VK_TAB sees
// Shift as it was when Tab went down), GetAsyncKeyState follows the screen
// at once.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/api/input.h"
#include "platform/api/test_hooks.h"
#include "platform/core/core.h"
#include "platform/core/handle_table.h"

namespace plat {
namespace {

// Each key's state is one byte of these bits, so 0x81 is a key held down whose toggle is on.
constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kToggled = 0x01;
constexpr std::uint8_t kPressedSinceRead = 0x02;  // Async view only.

// The table owns the record. SetWindowsHookEx admits only WH_GETMESSAGE and WH_MSGFILTER with a
// non-null proc, so callers need not check either again.
struct HookRecord {
  int kind = 0;
  HOOKPROC proc = nullptr;
};

struct KeyboardState {
  std::array<std::uint8_t, 256> taken{};  // GetKeyState.
  std::array<std::uint8_t, 256> now{};    // GetAsyncKeyState.
  HandleTable<HookRecord> hook_table;
  // Holds the same handles as hook_table, which has no notion of age. Both must change together,
  // since CallNextHookEx relies on a live handle being listed here.
  std::vector<std::uint16_t> hooks;  // Newest first.
  BeepHook beep;
};

KeyboardState& State() {
  static KeyboardState state;
  return state;
}

// The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone. From
// 0x00, a press gives 0x81, a repeat 0x81, the release 0x01, the next press 0x80 and its release
// 0x00.
void Press(std::array<std::uint8_t, 256>& keys, int vk, bool down) {
  std::uint8_t& k = keys[static_cast<std::size_t>(vk & 0xFF)];
  if (down && (k & kDown) == 0) k ^= kToggled;
  k = static_cast<std::uint8_t>(down ? (k | kDown) : (k & ~kDown));
}

bool TakenDown(int vk) {
  return (State().taken[static_cast<std::size_t>(vk & 0xFF)] & kDown) != 0;
}

bool TakenToggled(int vk) {
  return (State().taken[static_cast<std::size_t>(vk & 0xFF)] & kToggled) != 0;
}

bool IsMouseMessage(UINT message) {
  return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// The unshifted and shifted characters of the US punctuation keys.
struct Punctuation {
  int vk;
  char plain;
  char shifted;
};
constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
};

// Returns 0 when the key types nothing. Caps Lock affects letters only; digits and punctuation
// look at Shift alone.
char KeyCharacter(int vk, bool shift, bool caps, bool control) {
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<char>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other: 'A' (65) with neither or both gives 65 + 32 = 97,
    // 'a'; with just one it stays 'A'.
    return static_cast<char>((shift != caps) ? vk : vk + ('a' - 'A'));
  }
  // Must come before the digits and punctuation, so that Control with such a key types nothing
  // instead of its plain character.
  if (control) {
    if (vk == VK_RETURN) return '\n';
    if (vk == VK_BACK) return 0x7F;
    return 0;
  }
  if (vk >= '0' && vk <= '9') {
    static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
    // Indexed by digit, starting at 0: '2' - '0' = 2 picks '@'.
    return shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  for (const Punctuation& p : kPunctuation) {
    if (p.vk == vk) return shift ? p.shifted : p.plain;
  }
  return 0;
}

}  // namespace

void NoteAsyncKey(int virtual_key, bool down) {
  Press(State().now, virtual_key, down);
  // Set on every key-down, repeats included, and kept through the release until GetAsyncKeyState
  // reads it.
  if (down) State().now[static_cast<std::size_t>(virtual_key & 0xFF)] |= kPressedSinceRead;
}

void NoteTakenInput(const MSG& msg, const InputDetail* detail) {
  std::array<std::uint8_t, 256>& keys = State().taken;
  // The modifiers recorded with the input go in first, so a key-up or key-down of Shift, Control
  // or Alt itself has the last word below.
  if (detail != nullptr) {
    Press(keys, VK_SHIFT, detail->shift);
    Press(keys, VK_CONTROL, detail->control);
    Press(keys, VK_MENU, detail->alt);
  }
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: Press(keys, msg.wParam, true); return;
    case WM_KEYUP:
    case WM_SYSKEYUP: Press(keys, msg.wParam, false); return;
  }
  if (!IsMouseMessage(msg.message)) return;
  // A mouse message carries the state of all three buttons, so each one brings them all up to
  // date, whichever button it is about.
  Press(keys, VK_LBUTTON, (msg.wParam & MK_LBUTTON) != 0);
  Press(keys, VK_RBUTTON, (msg.wParam & MK_RBUTTON) != 0);
  Press(keys, VK_MBUTTON, (msg.wParam & MK_MBUTTON) != 0);
  Press(keys, VK_SHIFT, (msg.wParam & MK_SHIFT) != 0);
  Press(keys, VK_CONTROL, (msg.wParam & MK_CONTROL) != 0);
}

std::string CharsForKey(int virtual_key) {
  // Control together with Alt counts as no Control, so the key still types its ordinary character.
  // The state is that of the input taken so far, which PeekMessage does not update for posted
  // messages.
  const char c = KeyCharacter(virtual_key, TakenDown(VK_SHIFT), TakenToggled(VK_CAPITAL),
                              TakenDown(VK_CONTROL) && !TakenDown(VK_MENU));
  return c == 0 ? std::string() : std::string(1, c);
}

void RunGetMessageHooks(MSG* msg, UINT remove) {
  const std::vector<std::uint16_t>& hooks = State().hooks;
  const auto first = std::find_if(hooks.begin(), hooks.end(), [](std::uint16_t h) {
    const HookRecord* r = State().hook_table.Find(h);
    return r != nullptr && r->kind == WH_GETMESSAGE;
  });
  // Only the newest WH_GETMESSAGE hook is called here; older ones run if it passes the call on
  // through CallNextHookEx.
  if (first == hooks.end()) return;
  const HookRecord* hook = State().hook_table.Find(*first);
  // The hook gets the caller's own MSG and may change it, and GetMessage tests for WM_QUIT only
  // afterwards. The record is not touched after the call, as the hook may have removed itself.
  hook->proc(HC_ACTION, static_cast<WPARAM>(remove & PM_REMOVE), reinterpret_cast<LPARAM>(msg));
}

}  // namespace plat

int GetKeyState(int virtual_key) {
  const std::uint8_t k = plat::State().taken[static_cast<std::size_t>(virtual_key & 0xFF)];
  int result = (k & plat::kToggled) != 0 ? 1 : 0;
  // The cast makes the value negative, -32768, so both a test for below zero and a test of bit
  // 0x8000 see the key as down. With the toggle on the result is -32767.
  if ((k & plat::kDown) != 0) result |= static_cast<int>(static_cast<std::int16_t>(0x8000));
  return result;
}

int GetAsyncKeyState(int virtual_key) {
  std::uint8_t& k = plat::State().now[static_cast<std::size_t>(virtual_key & 0xFF)];
  // Read before the next line clears it: a key tapped between two calls gives 1 on the first and 0
  // on the second, even though it is already up.
  int result = (k & plat::kPressedSinceRead) != 0 ? 1 : 0;
  k = static_cast<std::uint8_t>(k & ~plat::kPressedSinceRead);
  if ((k & plat::kDown) != 0) result |= static_cast<int>(static_cast<std::int16_t>(0x8000));
  return result;
}

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE /*instance*/, HTASK /*task*/) {
  if (proc == nullptr || (kind != WH_GETMESSAGE && kind != WH_MSGFILTER)) return nullptr;
  auto record = std::make_unique<plat::HookRecord>();
  record->kind = kind;
  record->proc = proc;
  const std::uint16_t handle = plat::State().hook_table.Add(std::move(record));
  if (handle == 0) return nullptr;
  // Goes to the front, which makes the latest hook of its kind the first to run.
  plat::State().hooks.insert(plat::State().hooks.begin(), handle);
  return HHOOK(handle);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  // The record handed back is dropped here, which destroys it. A stale or zero handle stops here
  // and leaves the order list unchanged.
  if (plat::State().hook_table.Remove(hook.value()) == nullptr) return FALSE;
  std::erase(plat::State().hooks, hook.value());
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam) {
  const std::vector<std::uint16_t> hooks = plat::State().hooks;  // A hook may unhook.
  const plat::HookRecord* self = plat::State().hook_table.Find(hook.value());
  // A hook that is no longer installed has no place in the chain, so the call ends with 0. Past
  // this check the handle is surely in the list, which keeps the ++it below from stepping beyond
  // the end.
  if (self == nullptr) return 0;
  auto it = std::find(hooks.begin(), hooks.end(), hook.value());
  for (++it; it != hooks.end(); ++it) {
    const plat::HookRecord* next = plat::State().hook_table.Find(*it);
    // Hooks of the other kind are passed over, as both kinds share one list. Going further down
    // the chain is up to the hook called.
    if (next != nullptr && next->kind == self->kind) return next->proc(code, wparam, lparam);
  }
  return 0;
}

void SetBeepHook(BeepHook hook) {
  plat::State().beep = std::move(hook);
}

void MessageBeep(UINT type) {
  // A set hook replaces the backend's beep; with neither, the call does nothing.
  if (plat::State().beep) {
    const BeepHook hook = plat::State().beep;  // A copy: the hook may remove itself.
    hook(type);
    return;
  }
  if (plat::WindowBackend* backend = plat::window_backend()) backend->Beep(type);
}
