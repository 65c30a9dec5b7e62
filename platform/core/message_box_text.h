// The pieces of a message box without a screen: which button answers by
// default, and the text that goes to standard error.
#pragma once

#include <string>
#include <string_view>

#include "platform/api/types.h"

namespace plat {

// The default button of the box's button set (MB_DEFBUTTON1/2/3); a default
// past the last button falls back to the first, and an unknown set is OK.
int DefaultButton(UINT flags);

// Windows-1252 text as UTF-8. Bytes 0x80-0x9F follow the code page; the five
// it leaves undefined become U+FFFD.
// FIXME: use the layer's code-page conversion once platform/charset/ has it.
std::string Cp1252ToUtf8(std::string_view text);

// "{caption}: {text}\n" in UTF-8, without the carriage returns the texts
// break their lines with. A null caption reads "Error", as on the original.
std::string FallbackReport(LPCSTR caption, LPCSTR text);

}  // namespace plat
