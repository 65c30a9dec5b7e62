// The viewer's layout: the font's measures, the first arrangement of the
// data window under the titles, the title windows side by side (shifted by
// the horizontal scroll), and the column messages that change what is shown.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "window/engine_reads.h"
#include "window/table_viewer.h"

namespace quil::window::viewer {
namespace {

// Turns the font's measures and the column list into window positions. Arrange measures the font
// first, because the data window's height is cut to whole rows, and then calls Layout, which reads
// the resulting client size, places the title windows and sums the visible widths. The messages
// that change order, visibility or width edit state.columns, run Layout and repaint the data
// window, while titles and alignments need only a repaint. A refused message returns -1 before it
// has changed a column.
bool SameTitle(std::string_view a, std::string_view b) {
  return EqualsIgnoreCase(a, b);
}

// One name of a TBV_SETCOLUMNS list: leading blanks skipped, cut at the
// first blank after them.
std::string_view NameOf(std::string_view item) {
  item = TrimLeadingSpaces(item);
  return item.substr(0, item.find(' '));
}

// Title windows are separate windows, so invalidating the data window does not repaint them. The
// handle is tested because Attach creates none under TitleStyle::kNone.
void RepaintTitles(const ViewerState& state) {
  for (const auto& column : state.columns) {
    if (column->title_window) InvalidateRect(column->title_window, nullptr, TRUE);
  }
}

}  // namespace

void MeasureFont(ViewerState& state) {
  HDC dc = GetDC(state.data);
  HFONT previous;
  // The metrics are those of the font selected in the DC, so it goes in before GetTextMetrics and
  // comes out again before the DC is released.
  if (state.font) previous = SelectObject(dc, state.font);
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  if (state.font) SelectObject(dc, previous);
  ReleaseDC(state.data, dc);
  // The floors of 1 matter for row_height above all: RowsThatFit and Arrange divide by it.
  state.char_width = std::max(1, metrics.tmAveCharWidth);
  state.row_height = std::max(1, metrics.tmHeight + metrics.tmExternalLeading);
  state.title_height = state.title_style == TitleStyle::kNone ? 0 : state.row_height + 10;
  // Pixel widths are worked out afresh from width_chars, so a new font rescales every column and
  // replaces whatever width_px held.
  for (const auto& column : state.columns)
    column->width_px = PixelWidth(state, column->width_chars);
}

int PixelWidth(const ViewerState& state, int chars) {
  // Multiplying before dividing keeps the fraction until the end: 10 characters of 7 pixels give
  // 350 / 3 = 116. Zero characters still give kMinColumnWidth.
  return std::max(kMinColumnWidth, state.char_width * chars * 5 / 3);
}

int RowsThatFit(const ViewerState& state) {
  // A partly visible row is not counted: 170 pixels with rows of 16 give 10. The floor of 1 keeps
  // a page from being empty while the window has no height.
  return std::max(1, state.client_height / state.row_height);
}

// The result ignores the horizontal scroll; FocusRect subtracts hpos itself. The column is
// recognised by its address, so it must be the object held in state.columns, not a copy.
int ColumnLeft(const ViewerState& state, const Column& column) {
  int left = 0;
  for (const auto& each : state.columns) {
    if (each.get() == &column) break;
    if (each->visible) left += each->width_px;
  }
  return left;
}

void Arrange(ViewerState& state) {
  MeasureFont(state);
  RECT frame;
  GetClientRect(state.frame, &frame);
  // With a frame 200 high, titles of 26 and rows of 16, 174 pixels remain and the window gets 10 *
  // 16 = 160, so no row is cut at the bottom. A frame lower than the titles gives height 0.
  const int below_titles = std::max(0, frame.bottom - state.title_height);
  const int height = below_titles / state.row_height * state.row_height;
  MoveWindow(state.data, 0, state.title_height, frame.right, height, TRUE);
  ShowWindow(state.data, SW_SHOW);
  // Attach reads this flag: title windows made before it is set are created hidden and are shown
  // by the loop below, later ones are created visible.
  state.arranged = true;
  for (const auto& column : state.columns) {
    if (column->title_window) ShowWindow(column->title_window, SW_SHOWNA);
  }
  Layout(state);
}

void Layout(ViewerState& state) {
  RECT client;
  GetClientRect(state.data, &client);
  state.client_width = client.right;
  state.client_height = client.bottom;
  state.total_width = 0;
  for (const auto& column : state.columns) {
    // Each title starts where the visible widths before it end, moved left by the scroll. Widths
    // 50, hidden, 80 with hpos 30 give lefts -30, 20 and 20, and a total of 130.
    const int left = state.total_width - state.hpos;
    const int width = column->visible ? column->width_px : 0;
    if (column->title_window) {
      MoveWindow(column->title_window, left, 0, width, column->visible ? state.title_height : 0,
                 TRUE);
    }
    state.total_width += width;
  }
  // This comes last, once the client size and the total width are both up to date.
  UpdateScrollRanges(state);
}

Column* ColumnAt(ViewerState& state, int index) {
  // Indexes count hidden columns too and follow the present order, so SetColumns changes which
  // column an index means.
  if (index < 0 || index >= static_cast<int>(state.columns.size())) return nullptr;
  return state.columns[static_cast<std::size_t>(index)].get();
}

Column* ColumnTitled(ViewerState& state, const char* title) {
  if (title == nullptr) return nullptr;
  for (const auto& column : state.columns) {
    if (SameTitle(column->title, title)) return column.get();
  }
  return nullptr;
}

LRESULT SetColumns(ViewerState& state, const char* titles) {
  if (titles == nullptr) return -1;
  std::vector<Column*> named;
  std::string_view list = titles;
  while (true) {
    // Without a further comma find gives npos, substr then takes the whole rest, and the loop ends
    // after this name.
    const std::size_t comma = list.find(',');
    const std::string name(NameOf(list.substr(0, comma)));
    Column* found = nullptr;
    for (const auto& column : state.columns) {
      if (SameTitle(column->title, name)) found = column.get();
    }
    if (found == nullptr) return -1;  // Nothing changes.
    // A repeated name keeps its first place: "A,B,A" orders A, then B.
    if (std::find(named.begin(), named.end(), found) == named.end()) named.push_back(found);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // The marks are set while the columns are still in the old vector. They later decide visibility
  // and are then cleared.
  for (const auto& column : state.columns)
    column->selected_for_ordering =
        std::find(named.begin(), named.end(), column.get()) != named.end();
  // The named columns first, in the list's order; the others after them,
  // hidden, in the order they had.
  std::vector<std::unique_ptr<Column>> ordered;
  // Moving a unique_ptr leaves the Column where it is, so the pointers in `named` stay valid. The
  // moved-from entries become null, which is how the next loop tells which columns remain.
  for (Column* wanted : named) {
    for (auto& column : state.columns) {
      if (column.get() == wanted) ordered.push_back(std::move(column));
    }
  }
  for (auto& column : state.columns) {
    if (column != nullptr) ordered.push_back(std::move(column));
  }
  // Loaded rows need no new fetch after this: each column keeps its `cell` index, and painting
  // finds the text through it.
  state.columns = std::move(ordered);
  for (const auto& column : state.columns) {
    column->visible = column->selected_for_ordering;
    column->selected_for_ordering = false;
  }
  state.current.column = std::min(state.current.column, static_cast<int>(state.columns.size()) - 1);
  Layout(state);
  InvalidateRect(state.data, nullptr, TRUE);
  RepaintTitles(state);
  return 0;
}

// Only the flag changes, so a column shown again returns to its old place with its old width. A
// null or unknown title gives -1.
LRESULT ShowColumn(ViewerState& state, LPARAM title, bool shown) {
  Column* column = ColumnTitled(state, reinterpret_cast<const char*>(title));
  if (column == nullptr) return -1;
  column->visible = shown;
  Layout(state);
  InvalidateRect(state.data, nullptr, TRUE);
  return 0;
}

LRESULT SetTitle(ViewerState& state, WPARAM index, LPARAM title) {
  Column* column = ColumnAt(state, index);
  if (column == nullptr || title == 0) return -1;
  column->title = reinterpret_cast<const char*>(title);
  if (column->title_window) InvalidateRect(column->title_window, nullptr, TRUE);
  return 0;
}

LRESULT SetWidth(ViewerState& state, WPARAM index, LPARAM chars) {
  Column* column = ColumnAt(state, index);
  if (column == nullptr || chars < 0 || chars > INT16_MAX) return -1;
  // The character count is stored along with the pixels, since MeasureFont derives the pixels from
  // it again when it runs.
  column->width_chars = static_cast<int>(chars);
  column->width_px = PixelWidth(state, column->width_chars);
  Layout(state);
  InvalidateRect(state.data, nullptr, TRUE);
  return 0;
}

LRESULT SetAlign(ViewerState& state, WPARAM index, LPARAM align, bool title) {
  if (align < kLeft || align > kRight) return -1;
  const auto set = [&](Column& column) {
    (title ? column.title_align : column.data_align) = static_cast<int>(align);
  };
  // The index 0xFFFF addresses all the columns at once; any other must name an existing one.
  if (index == 0xFFFF) {
    for (const auto& column : state.columns)
      set(*column);
  } else if (Column* column = ColumnAt(state, index); column != nullptr) {
    set(*column);
  } else {
    return -1;
  }
  if (title) {
    RepaintTitles(state);
  } else {
    InvalidateRect(state.data, nullptr, TRUE);
  }
  return 0;
}

}  // namespace quil::window::viewer
