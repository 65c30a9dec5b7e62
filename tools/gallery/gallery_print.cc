// Print...: the print dialog with the gallery as its owner, then a test page
// of what the window holds on the printer chosen, written down as one line.
#include <string>

#include "tools/gallery/gallery.h"

namespace gallery {
namespace {

std::string TextOf(HWND hwnd) {
  char text[256] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

// The device and output texts of a DEVNAMES block.
std::string PrinterOf(HGLOBAL names) {
  const auto* bytes = static_cast<const char*>(GlobalLock(names));
  if (bytes == nullptr) return "?";
  const auto* header = reinterpret_cast<const DEVNAMES*>(bytes);
  std::string out = std::string(bytes + header->wDeviceOffset) + " (" +
                    std::string(bytes + header->wOutputOffset) + ")";
  GlobalUnlock(names);
  return out;
}

HFONT PointFont(HDC dc, int points, int weight, const char* face) {
  return CreateFont(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight, 0, 0, 0,
                    ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, 0, face);
}

// One inch in from the printable area's corner: the title, the window's
// fields one per line, and a frame around them.
void DrawTestPage(HDC dc, HWND main) {
  const int inch = GetDeviceCaps(dc, LOGPIXELSX);
  const HFONT title = PointFont(dc, 16, FW_BOLD, "MS Sans Serif");
  const HFONT body = PointFont(dc, 11, FW_NORMAL, "MS Serif");
  SetBkMode(dc, TRANSPARENT);
  HFONT previous = SelectObject(dc, title);
  TextOut(dc, inch, inch, "Quil Gallery - test page", -1);
  SelectObject(dc, body);
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  const int line = metrics.tmHeight + metrics.tmExternalLeading;
  const std::string lines[] = {
      "Name: " + TextOf(GetDlgItem(main, kNameEdit)),
      "Type: " + std::string(IsDlgButtonChecked(main, kHardwareRadio) ? "Hardware" : "Software"),
      "Printed through the platform layer's printer DC at " + std::to_string(inch) + " dpi.",
  };
  int y = inch + 3 * line;
  for (const std::string& text : lines) {
    TextOut(dc, inch, y, text.c_str(), -1);
    y += line;
  }
  SelectObject(dc, HBRUSH(GetStockObject(NULL_BRUSH)));
  Rectangle(dc, inch / 2, inch / 2, GetDeviceCaps(dc, HORZRES) - inch / 2, y + inch / 2);
  SelectObject(dc, previous);
  DeleteObject(title);
  DeleteObject(body);
}

}  // namespace

void OnPrint(HWND main) {
  PRINTDLG pd;
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = main;
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
  pd.nCopies = 1;
  if (!PrintDlg(&pd)) {
    Say("PRINT cancelled error=" + std::to_string(CommDlgExtendedError()));
    return;
  }
  DOCINFO info;
  info.lpszDocName = "Quil Gallery test page";
  bool printed = StartDoc(pd.hDC, &info) > 0 && StartPage(pd.hDC) > 0;
  if (printed) {
    DrawTestPage(pd.hDC, main);
    printed = EndPage(pd.hDC) > 0 && EndDoc(pd.hDC) > 0;
  }
  if (!printed) AbortDoc(pd.hDC);
  Say(std::string("PRINT ") + (printed ? "printed" : "failed") + " on " + PrinterOf(pd.hDevNames));
  DeleteDC(pd.hDC);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

}  // namespace gallery
