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

// "{caption}: {text}\n" in UTF-8, without the carriage returns the texts
// break their lines with. A null caption reads "Error", as on the original.
std::string FallbackReport(LPCSTR caption, LPCSTR text);

}  // namespace plat
