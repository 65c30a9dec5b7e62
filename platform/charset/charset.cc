// Windows-1252 <-> UTF-8 through iconv, and Windows-1252 <-> code page 437
// through two byte tables that iconv fills once. The rules for characters
// without a counterpart are in platform/api/charset.h.
#include "platform/api/charset.h"

#include <array>
#include <cstddef>
#include <utility>

#include "platform/charset/ansi_case.h"
#include "platform/charset/iconv_converter.h"

namespace plat {
namespace {

constexpr char kAnsiCode[] = "WINDOWS-1252";
constexpr char kOemCode[] = "IBM437";
constexpr char kUtf8Code[] = "UTF-8";
constexpr unsigned char kNoForm = '?';

// The bytes Windows-1252 leaves unassigned; they travel as the C1 controls of
// the same value.
constexpr bool IsUnassignedAnsi(unsigned char c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// The length of the well-formed UTF-8 character at the front of `s`, or 0
// when the front is not one (stray continuation byte, overlong form,
// surrogate, beyond U+10FFFF, cut short).
std::size_t WellFormedLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = at(0);
  std::size_t length;
  unsigned char low = 0x80;  // Bounds of the second byte.
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

// Each thread converts through its own descriptors.
IconvConverter& AnsiToUtf8() {
  thread_local IconvConverter converter(kUtf8Code, kAnsiCode);
  return converter;
}
IconvConverter& Utf8ToAnsi() {
  thread_local IconvConverter converter(kAnsiCode, kUtf8Code);
  return converter;
}

// Accented Latin letters of Windows-1252 that code page 437 lacks, with the
// plain letter they become.
constexpr std::pair<unsigned char, char> kPlainLetters[] = {
    {0x8A, 'S'}, {0x8E, 'Z'}, {0x9A, 's'}, {0x9E, 'z'}, {0x9F, 'Y'}, {0xC0, 'A'}, {0xC1, 'A'},
    {0xC2, 'A'}, {0xC3, 'A'}, {0xC8, 'E'}, {0xCA, 'E'}, {0xCB, 'E'}, {0xCC, 'I'}, {0xCD, 'I'},
    {0xCE, 'I'}, {0xCF, 'I'}, {0xD0, 'D'}, {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'},
    {0xD8, 'O'}, {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'}, {0xDD, 'Y'}, {0xE3, 'a'}, {0xF0, 'd'},
    {0xF5, 'o'}, {0xF8, 'o'}, {0xFD, 'y'},
};

unsigned char PlainLetter(unsigned char ansi) {
  for (const auto& [accented, plain] : kPlainLetters) {
    if (accented == ansi) return static_cast<unsigned char>(plain);
  }
  return kNoForm;
}

// The byte `c` of `from` as one byte of `to`, or `fallback` when iconv has no
// single-byte answer.
unsigned char ConvertByte(IconvConverter& converter, unsigned char c, unsigned char fallback) {
  const char in = static_cast<char>(c);
  std::string_view input(&in, 1);
  std::string out;
  if (converter.Convert(&input, &out) != IconvConverter::Result::kDone || out.size() != 1) {
    return fallback;
  }
  return static_cast<unsigned char>(out[0]);
}

struct OemTables {
  std::array<unsigned char, 256> ansi_to_oem;
  std::array<unsigned char, 256> oem_to_ansi;
};

OemTables BuildOemTables() {
  IconvConverter to_oem(kOemCode, kAnsiCode);
  IconvConverter to_ansi(kAnsiCode, kOemCode);
  OemTables t;
  for (std::size_t i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    if (c < 0x80) {  // The same in both sets.
      t.ansi_to_oem[i] = c;
      t.oem_to_ansi[i] = c;
      continue;
    }
    t.ansi_to_oem[i] = IsUnassignedAnsi(c) ? kNoForm : ConvertByte(to_oem, c, PlainLetter(c));
    const unsigned char ansi = ConvertByte(to_ansi, c, kNoForm);
    t.oem_to_ansi[i] = IsUnassignedAnsi(ansi) ? kNoForm : ansi;
  }
  return t;
}

const OemTables& Tables() {
  static const OemTables tables = BuildOemTables();
  return tables;
}

void Translate(const std::array<unsigned char, 256>& table, LPCSTR from, LPSTR to,
               std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    to[i] = static_cast<char>(table[static_cast<unsigned char>(from[i])]);
  }
}

std::size_t TerminatedLength(LPCSTR text) {
  std::size_t n = 0;
  while (text[n] != '\0')
    ++n;
  return n;
}

}  // namespace
}  // namespace plat

void AnsiToOem(LPCSTR ansi, LPSTR oem) {
  plat::Translate(plat::Tables().ansi_to_oem, ansi, oem, plat::TerminatedLength(ansi) + 1);
}

void OemToAnsi(LPCSTR oem, LPSTR ansi) {
  plat::Translate(plat::Tables().oem_to_ansi, oem, ansi, plat::TerminatedLength(oem) + 1);
}

void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length) {
  plat::Translate(plat::Tables().ansi_to_oem, ansi, oem, length);
}

void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length) {
  plat::Translate(plat::Tables().oem_to_ansi, oem, ansi, length);
}

UINT AnsiUpperBuff(LPSTR text, UINT length) {
  for (UINT i = 0; i < length; ++i) {
    text[i] = static_cast<char>(plat::AnsiUpperByte(static_cast<unsigned char>(text[i])));
  }
  return length;
}

UINT AnsiLowerBuff(LPSTR text, UINT length) {
  for (UINT i = 0; i < length; ++i) {
    text[i] = static_cast<char>(plat::AnsiLowerByte(static_cast<unsigned char>(text[i])));
  }
  return length;
}

LPSTR AnsiUpper(LPSTR text) {
  AnsiUpperBuff(text, static_cast<UINT>(plat::TerminatedLength(text)));
  return text;
}

LPSTR AnsiLower(LPSTR text) {
  AnsiLowerBuff(text, static_cast<UINT>(plat::TerminatedLength(text)));
  return text;
}

std::string Utf8FromAnsi(std::string_view ansi) {
  std::string utf8;
  utf8.reserve(ansi.size());
  plat::IconvConverter& converter = plat::AnsiToUtf8();
  while (!ansi.empty()) {
    if (converter.Convert(&ansi, &utf8) == plat::IconvConverter::Result::kDone) break;
    // Only an unassigned byte stops the conversion (or a system without the
    // conversion, where every byte takes this path): bytes 0x80-0x9F go out
    // as the C1 control of the same value, the rest as Latin-1, which is
    // what Windows-1252 holds at 0xA0-0xFF.
    const auto c = static_cast<unsigned char>(ansi.front());
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    ansi.remove_prefix(1);
  }
  return utf8;
}

bool AnsiFromUtf8Exact(std::string_view utf8, std::string* ansi) {
  ansi->clear();
  ansi->reserve(utf8.size());
  plat::IconvConverter& converter = plat::Utf8ToAnsi();
  bool exact = true;
  while (!utf8.empty()) {
    if (converter.Convert(&utf8, ansi) == plat::IconvConverter::Result::kDone) break;
    const std::size_t length = plat::WellFormedLength(utf8);
    if (length == 1) {  // ASCII: only a missing conversion stops here.
      *ansi += utf8.front();
    } else if (length == 2 && static_cast<unsigned char>(utf8[0]) == 0xC2 &&
               plat::IsUnassignedAnsi(static_cast<unsigned char>(utf8[1]))) {
      *ansi += utf8[1];  // A C1 control that stands for an unassigned byte.
    } else {
      *ansi += static_cast<char>(plat::kNoForm);
      exact = false;
    }
    utf8.remove_prefix(length == 0 ? 1 : length);
  }
  return exact;
}

std::string AnsiFromUtf8(std::string_view utf8) {
  std::string ansi;
  AnsiFromUtf8Exact(utf8, &ansi);
  return ansi;
}
