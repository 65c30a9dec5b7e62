// DrawText's layout, apart from any font engine: "&" prefixes, line breaks,
// word wrapping and tab expansion, measured by a function the caller gives.
// Widths are device pixels.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/types.h"

namespace plat {

// Width of a Windows-1252 text in the DC's font.
using MeasureText = std::function<int(std::string_view)>;

// A piece of a line without tabs, starting `x` pixels from the line's start.
// `underlined` holds the indexes in `text` of the characters an "&" prefix
// marked.
struct TextRun {
  std::string text;
  int x = 0;
  std::vector<std::size_t> underlined;
};

struct TextLine {
  std::vector<TextRun> runs;
  int width = 0;
};

struct TextLayoutRequest {
  std::string_view text;
  UINT format = 0;
  int width = 0;      // The rectangle's width, for DT_WORDBREAK.
  int tab_width = 8;  // Pixels between tab stops (DT_EXPANDTABS).
};

// Lays the text out. DT_SINGLELINE gives one line (line breaks are left
// out); otherwise CR LF, CR and LF each end a line, and DT_WORDBREAK breaks
// lines at spaces so that they fit `width` (a word wider than that stays
// whole), dropping the spaces at each break. Without DT_EXPANDTABS a tab is
// an ordinary character.
std::vector<TextLine> LayoutText(const TextLayoutRequest& request, const MeasureText& measure);

}  // namespace plat
