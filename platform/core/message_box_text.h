// The pieces of a message box that do not need a screen: which button
// answers by default, the text that goes to standard error, and the windows
// a box keeps its input from while it is up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/api/types.h"

namespace plat {

// The default button of the box's button set (MB_DEFBUTTON1/2/3); a default
// past the last button falls back to the first, and an unknown set is OK.
int DefaultButton(UINT flags);

// "{caption}: {text}\n" in UTF-8, without the carriage returns the texts
// break their lines with. A null caption reads "Error", as on the original.
std::string FallbackReport(LPCSTR caption, LPCSTR text);

// The windows a box keeps its input from, disabled: every enabled top-level
// window for a task-modal (or system-modal) box, otherwise the owner's
// top-level window when it is enabled. Only these are enabled again by
// EnableAfterMessageBox (those still alive).
std::vector<HWND> DisableForMessageBox(HWND owner, UINT flags);
void EnableAfterMessageBox(const std::vector<HWND>& disabled);

}  // namespace plat
