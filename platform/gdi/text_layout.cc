#include "platform/gdi/text_layout.h"

#include <algorithm>

#include "platform/api/gdi.h"

namespace plat {
namespace {

// A character as it will be drawn, with the mark an "&" prefix gave it.
struct Glyph {
  char c;
  bool underlined;
};
using Glyphs = std::vector<Glyph>;

Glyphs StripPrefixes(std::string_view text, bool prefixes) {
  Glyphs out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (prefixes && text[i] == '&') {
      if (i + 1 == text.size()) break;  // A lone "&" at the end shows nothing.
      ++i;
      out.push_back({text[i], text[i] != '&'});
      continue;
    }
    out.push_back({text[i], false});
  }
  return out;
}

// Splits at CR LF, CR and LF.
std::vector<Glyphs> SplitLines(const Glyphs& glyphs) {
  std::vector<Glyphs> lines(1);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const char c = glyphs[i].c;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < glyphs.size() && glyphs[i + 1].c == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back().push_back(glyphs[i]);
  }
  return lines;
}

// Builds the runs of one line: the text between tabs, each placed at the
// next tab stop when tabs expand.
TextLine MakeLine(const Glyphs& glyphs, bool expand_tabs, int tab_width,
                  const MeasureText& measure) {
  TextLine line;
  TextRun run;
  int x = 0;
  auto finish_run = [&] {
    run.x = x;
    const int width = measure(run.text);
    x += width;
    line.runs.push_back(std::move(run));
    run = TextRun{};
  };
  for (const Glyph& g : glyphs) {
    if (expand_tabs && g.c == '\t') {
      finish_run();
      const int stop = std::max(tab_width, 1);
      x = (x / stop + 1) * stop;
      continue;
    }
    if (g.underlined) run.underlined.push_back(run.text.size());
    run.text.push_back(g.c);
  }
  finish_run();
  line.width = x;
  return line;
}

Glyphs TrimSpaces(Glyphs glyphs) {
  while (!glyphs.empty() && glyphs.back().c == ' ')
    glyphs.pop_back();
  return glyphs;
}

// Greedy word wrap: as many words per line as fit; a word wider than the
// line is left whole on a line of its own.
std::vector<Glyphs> WrapLine(const Glyphs& glyphs, int width, bool expand_tabs, int tab_width,
                             const MeasureText& measure) {
  std::vector<Glyphs> out;
  Glyphs current;
  std::size_t i = 0;
  while (i < glyphs.size()) {
    // The next word with the spaces before it.
    Glyphs word;
    while (i < glyphs.size() && glyphs[i].c == ' ')
      word.push_back(glyphs[i++]);
    while (i < glyphs.size() && glyphs[i].c != ' ')
      word.push_back(glyphs[i++]);
    Glyphs candidate = current;
    candidate.insert(candidate.end(), word.begin(), word.end());
    const int needed = MakeLine(TrimSpaces(candidate), expand_tabs, tab_width, measure).width;
    if (needed <= width || TrimSpaces(current).empty()) {
      current = std::move(candidate);
      continue;
    }
    out.push_back(TrimSpaces(current));
    // The new line starts with the word, without the spaces before it.
    std::size_t first = 0;
    while (first < word.size() && word[first].c == ' ')
      ++first;
    current.assign(word.begin() + static_cast<std::ptrdiff_t>(first), word.end());
  }
  out.push_back(TrimSpaces(current));
  return out;
}

}  // namespace

std::vector<TextLine> LayoutText(const TextLayoutRequest& request, const MeasureText& measure) {
  const Glyphs glyphs = StripPrefixes(request.text, (request.format & DT_NOPREFIX) == 0);
  const bool expand_tabs = (request.format & DT_EXPANDTABS) != 0;
  std::vector<Glyphs> lines;
  if ((request.format & DT_SINGLELINE) != 0) {
    Glyphs one;
    for (const Glyph& g : glyphs) {
      if (g.c != '\r' && g.c != '\n') one.push_back(g);
    }
    lines.push_back(std::move(one));
  } else {
    for (const Glyphs& line : SplitLines(glyphs)) {
      if ((request.format & DT_WORDBREAK) == 0) {
        lines.push_back(line);
        continue;
      }
      for (Glyphs& wrapped :
           WrapLine(line, request.width, expand_tabs, request.tab_width, measure)) {
        lines.push_back(std::move(wrapped));
      }
    }
  }
  std::vector<TextLine> out;
  out.reserve(lines.size());
  for (const Glyphs& line : lines) {
    out.push_back(MakeLine(line, expand_tabs, request.tab_width, measure));
  }
  return out;
}

}  // namespace plat
