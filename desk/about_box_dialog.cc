// The about box ("ABOUT_BOX"): the program's icon and name, the free
// memory and the free resources.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

// The free part of a heap in per cent. In 32 bits: free x 100 overflows 16
// bits once a heap has 656 free slots.
std::uint32_t FreePercent(DWORD spaces) {
  const std::uint32_t free = LOWORD(spaces);
  const std::uint32_t total = HIWORD(spaces);
  return total == 0 ? 0 : free * 100 / total;
}

BOOL OnInitDialog(HWND dialog) {
  QuilToolPrepareDialog(dialog, 0);
  const std::string memory =
      FreeMemoryText(GetWinFlags(), GetFreeSpace(GMEM_NOT_BANKED), GetFreeSpace(0));
  const std::string resources = FreeResourcesText(GetHeapSpaces(GetModuleHandle("GDI")),
                                                  GetHeapSpaces(GetModuleHandle("User")));
  SetDlgItemText(dialog, kAboutFreeMemory, memory.c_str());
  SetDlgItemText(dialog, kAboutFreeResources, resources.c_str());
  return TRUE;  // The focus goes to the first control.
}

}  // namespace

std::string FreeMemoryText(DWORD win_flags, DWORD free_not_banked, DWORD free_all) {
  char text[64];
  const long below = static_cast<long>(free_not_banked / 1024);
  if ((win_flags & (WF_LARGEFRAME | WF_SMALLFRAME)) != 0) {
    std::snprintf(text, sizeof text, msg::kFreeMemoryBanked, below,
                  static_cast<long>(free_all / 1024));
  } else {
    std::snprintf(text, sizeof text, msg::kFreeMemory, below);
  }
  return text;
}

std::string FreeResourcesText(DWORD gdi_spaces, DWORD user_spaces) {
  const std::uint32_t percent = std::min(FreePercent(gdi_spaces), FreePercent(user_spaces));
  char text[64];
  std::snprintf(text, sizeof text, msg::kFreeResources, static_cast<int>(percent));
  return text;
}

LRESULT DLGPROC_ABOUT_BOX(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND:
      if (LOWORD(wparam) == kAboutOk && HIWORD(lparam) == BN_CLICKED) {
        EndDialog(dialog, kAboutOk);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
  }
  return FALSE;
}

void RunAboutBox(HWND main) {
  RunDialog(main, "ABOUT_BOX", &DLGPROC_ABOUT_BOX);
}

}  // namespace desk
