// Character sets. Every text of the system is single-byte Windows-1252
// ("ANSI"); UTF-8 exists only at the edges (file names, terminal output,
// keyboard and drawing), and code page 437 ("OEM") only through AnsiToOem and
// OemToAnsi. The conversions go through iconv.
//
// Characters with no counterpart, the rule in each direction:
// - ANSI to UTF-8 never fails: the five bytes Windows-1252 leaves unassigned
//   (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls U+0081 ... U+009D,
//   so every ANSI string survives a trip to UTF-8 and back unchanged.
// - UTF-8 to ANSI: a character Windows-1252 lacks becomes "?", and so does
//   every byte that is not part of a well-formed UTF-8 character.
// - ANSI to OEM: a character code page 437 lacks becomes "?", except an
//   accented Latin letter, which becomes its plain letter (A with tilde
//   becomes "A"), so that text passed through OEM stays readable.
// - OEM to ANSI: a character Windows-1252 lacks (box drawing, Greek, maths)
//   becomes "?".
// Bytes 0x00-0x7F are the same in all three and never change.
#pragma once

#include <string>
#include <string_view>

#include "platform/api/types.h"

// Converts the zero-terminated `ansi` into `oem`, terminator included. The two
// may be the same buffer.
QUIL_PLATFORM_EXPORT void AnsiToOem(LPCSTR ansi, LPSTR oem);
QUIL_PLATFORM_EXPORT void OemToAnsi(LPCSTR oem, LPSTR ansi);
// The same for exactly `length` bytes; zero bytes inside are converted like
// any other (they stay zero).
QUIL_PLATFORM_EXPORT void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length);
QUIL_PLATFORM_EXPORT void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length);

// Windows-1252 letter case, in place: a-z, the accented letters, and the
// pairs s/S, z/Z, oe/OE, y/Y with diaeresis that Windows-1252 adds. Letters
// with no other case in the set (sharp s, micro sign) stay as they are. The
// zero-terminated forms return `text`; the counted forms return `length`.
QUIL_PLATFORM_EXPORT LPSTR AnsiUpper(LPSTR text);
QUIL_PLATFORM_EXPORT LPSTR AnsiLower(LPSTR text);
QUIL_PLATFORM_EXPORT UINT AnsiUpperBuff(LPSTR text, UINT length);
QUIL_PLATFORM_EXPORT UINT AnsiLowerBuff(LPSTR text, UINT length);

// Windows-1252 text as UTF-8, for the system and the terminal.
QUIL_PLATFORM_EXPORT std::string Utf8FromAnsi(std::string_view ansi);
// UTF-8 text as Windows-1252, "?" for what has no ANSI form.
QUIL_PLATFORM_EXPORT std::string AnsiFromUtf8(std::string_view utf8);
// The same, but says whether the conversion was exact: false when any
// character had to become "?". *ansi holds the converted text either way.
QUIL_PLATFORM_EXPORT bool AnsiFromUtf8Exact(std::string_view utf8, std::string* ansi);
