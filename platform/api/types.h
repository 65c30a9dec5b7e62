// The platform layer's basic types: Win16 names with the widths this system
// keeps on Linux. WPARAM is 16-bit, LPARAM pointer-sized, LRESULT and LONG
// 32-bit; every handle is a 16-bit number that is never 0 when valid and
// carries a generation, so a stale handle fails its check instead of reaching
// a reused slot. Programs store window handles in 16-bit words: Handle16's
// value() is that word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;  // A pointer-sized window long (GWLP_USERDATA).
using WPARAM = std::uint16_t;
using LPARAM = std::intptr_t;
using LRESULT = std::int32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A 16-bit handle of one kind. Handles of different kinds do not convert into
// each other implicitly; nullptr stands for "no handle" as on the original.
template <typename Tag>
class Handle16 {
 public:
  constexpr Handle16() = default;
  constexpr Handle16(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  constexpr explicit Handle16(std::uint16_t value) : value_(value) {}
  template <typename OtherTag>
  constexpr explicit Handle16(Handle16<OtherTag> other) : value_(other.value()) {}

  constexpr std::uint16_t value() const { return value_; }
  constexpr explicit operator bool() const { return value_ != 0; }
  friend constexpr bool operator==(Handle16, Handle16) = default;
  friend constexpr bool operator==(Handle16 h, std::nullptr_t) { return h.value_ == 0; }

 private:
  std::uint16_t value_ = 0;
};

using HWND = Handle16<struct HwndTag>;
using HINSTANCE = Handle16<struct HinstanceTag>;
using HMODULE = HINSTANCE;
using HMENU = Handle16<struct HmenuTag>;
using HICON = Handle16<struct HiconTag>;
using HCURSOR = Handle16<struct HcursorTag>;
using HGDIOBJ = Handle16<struct HgdiobjTag>;
using HBRUSH = Handle16<struct HbrushTag>;
using HPEN = Handle16<struct HpenTag>;
using HFONT = Handle16<struct HfontTag>;
using HBITMAP = Handle16<struct HbitmapTag>;
using HRGN = Handle16<struct HrgnTag>;
using HDC = Handle16<struct HdcTag>;
using HGLOBAL = Handle16<struct HglobalTag>;
using HLOCAL = Handle16<struct HlocalTag>;
using HFILE = Handle16<struct HfileTag>;

struct POINT {
  int x = 0;
  int y = 0;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Word and byte helpers. Templates over any integer type, so that a signed
// LPARAM or an int coordinate needs no cast at the call site.
template <typename T>
constexpr WORD LOWORD(T value) {
  static_assert(std::is_integral_v<T>);
  return static_cast<WORD>(static_cast<std::uint64_t>(value) & 0xFFFFu);
}
template <typename T>
constexpr WORD HIWORD(T value) {
  static_assert(std::is_integral_v<T>);
  return static_cast<WORD>((static_cast<std::uint64_t>(value) >> 16) & 0xFFFFu);
}
template <typename T>
constexpr BYTE LOBYTE(T value) {
  static_assert(std::is_integral_v<T>);
  return static_cast<BYTE>(static_cast<std::uint64_t>(value) & 0xFFu);
}
template <typename T>
constexpr BYTE HIBYTE(T value) {
  static_assert(std::is_integral_v<T>);
  return static_cast<BYTE>((static_cast<std::uint64_t>(value) >> 8) & 0xFFu);
}
constexpr LONG MAKELONG(WORD low, WORD high) {
  return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return MAKELONG(low, high);
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
  return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
  return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
  return static_cast<BYTE>((c >> 16) & 0xFF);
}

// A window procedure, and the procedure that receives each timer tick.
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

// Exported symbols of the project's shared libraries.
#define QUIL_PLATFORM_EXPORT __attribute__((visibility("default")))
