// Painting the viewer: the loaded rows from the vertical scroll position
// down, the current row or cell highlighted, grid lines, the focus
// rectangle; the titles in their three styles; the resize line.
#include <algorithm>
#include <string>

#include "window/table_viewer.h"

namespace quil::window::viewer {
namespace {

// Draws the data window and the title windows from measures that the state already holds: scroll
// positions, row height, column widths and client size. PaintData walks the loaded rows and
// visible columns, asks IsCurrent which cells to highlight, hands each to PaintCell and adds the
// focus rectangle last. PaintTitle draws a single title window. InvertResizeLine draws at once on
// its own DC, outside any paint message, whereas InvalidateRow only marks an area for the next
// one.
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr int kCellInset = 2;
constexpr int kTitleInsetX = 4;
constexpr int kTitleInsetY = 2;

// An unknown value falls back to left alignment.
UINT AlignFormat(int align) {
  switch (align) {
    case kCentre: return DT_CENTER;
    case kRight: return DT_RIGHT;
    default: return DT_LEFT;
  }
}

// DT_VCENTER takes effect only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in
// the data from turning into an underline.
constexpr UINT kCellFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

// Without cell selection every column of the current row counts as current, so the whole row is
// highlighted; with it, just the one cell.
bool IsCurrent(const ViewerState& state, int row, int column_index) {
  if (state.current.row != row) return false;
  return !state.cell_selection || state.current.column == column_index;
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
}

// The rectangle of the current row (across the visible columns) or cell.
RECT FocusRect(const ViewerState& state) {
  // Rows are placed relative to the scroll: row 7 with vpos 5 and rows of 16 starts at 32.
  const int top = (state.current.row - state.vpos) * state.row_height;
  RECT rect{-state.hpos, top, state.total_width - state.hpos, top + state.row_height};
  if (state.cell_selection) {
    // With cell selection on, current.column must be a valid index into state.columns.
    const auto& column = state.columns[static_cast<std::size_t>(state.current.column)];
    rect.left = ColumnLeft(state, *column) - state.hpos;
    // A hidden current column gives a rectangle without width.
    rect.right = rect.left + (column->visible ? column->width_px : 0);
  }
  return rect;
}

void PaintCell(HDC dc, const ViewerState& state, const Column& column, const std::string& text,
               const RECT& cell, bool current, HPEN grid_pen) {
  // Only a current cell is filled here. Others show the erased window background, which is why the
  // invalidations ask for erasing.
  if (current) {
    FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  }
  RECT inset{cell.left + kCellInset, cell.top, cell.right - kCellInset, cell.bottom};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &inset,
           kCellFormat | AlignFormat(column.data_align));
  if (state.grid) {
    HPEN previous = SelectObject(dc, grid_pen);
    // The lines run on the cell's own last pixel column and row, so the neighbours, painted later,
    // do not cover them.
    Line(dc, cell.right - 1, cell.top, cell.right - 1, cell.bottom);
    Line(dc, cell.left, cell.bottom - 1, cell.right, cell.bottom - 1);
    SelectObject(dc, previous);
  }
}

}  // namespace

void PaintData(ViewerState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(state.data, &paint);
  HFONT previous_font;
  if (state.font) previous_font = SelectObject(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  // Grid lines are light grey, except on a light grey window, where they would vanish.
  const COLORREF grid = GetSysColor(COLOR_WINDOW) == kLightGrey ? kDarkGrey : kLightGrey;
  HPEN grid_pen = CreatePen(PS_SOLID, 1, grid);
  const int loaded = static_cast<int>(state.rows.size());
  for (int r = std::max(state.vpos, 0); r < loaded; ++r) {
    const int top = (r - state.vpos) * state.row_height;
    // A row that begins inside the window is still painted when its lower part is cut off.
    if (top >= state.client_height) break;
    int left = -state.hpos;
    for (std::size_t c = 0; c < state.columns.size(); ++c) {
      const Column& column = *state.columns[c];
      // A hidden column takes no width, but `c` still counts it, as current.column indexes the
      // full list.
      if (!column.visible) continue;
      const RECT cell{left, top, left + column.width_px, top + state.row_height};
      left += column.width_px;
      // Cells wholly left of the window are skipped after `left` has advanced. With hpos 60 and
      // widths 50 and 80, the first spans -60 to -10 and is skipped, the second spans -10 to 70
      // and is drawn.
      if (cell.right <= 0) continue;
      if (cell.left >= state.client_width) break;
      PaintCell(dc, state, column, state.rows[static_cast<std::size_t>(r)].cells[column.cell], cell,
                IsCurrent(state, r, static_cast<int>(c)), grid_pen);
    }
  }
  // DrawFocusRect inverts the pixels below it, so it has to follow the cells; a fill after it
  // would wipe it out.
  if (state.has_focus && state.current.row >= state.vpos && state.current.row < loaded) {
    const RECT focus = FocusRect(state);
    DrawFocusRect(dc, &focus);
  }
  // PaintCell puts the previous pen back after each cell, so the grid pen is no longer selected
  // when it is deleted.
  DeleteObject(grid_pen);
  if (state.font) SelectObject(dc, previous_font);
  EndPaint(state.data, &paint);
}

void PaintTitle(HWND title, ViewerState& state, const Column& column) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(title, &paint);
  RECT client;
  GetClientRect(title, &client);
  HFONT previous_font;
  if (state.font) previous_font = SelectObject(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  const UINT format = kCellFormat | AlignFormat(column.title_align);
  if (state.title_style == TitleStyle::kFlat) {
    // The program's window chooses the colours, as for a control.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The default colours are set before the message goes out, so that those the receiver sets in
    // the DC stay in force for the text. A zero answer means no brush, and the window colour fills
    // the title.
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    const auto brush =
        static_cast<WORD>(SendMessage(GetParent(state.frame), WM_CTLCOLOR, dc.value(),
                                      MAKELPARAM(title.value(), kTitleColorKind)));
    FillRect(dc, &client, brush != 0 ? HBRUSH(brush) : GetSysColorBrush(COLOR_WINDOW));
    RECT text{client.left + kCellInset, client.top, client.right - kCellInset, client.bottom};
    DrawText(dc, column.title.c_str(), static_cast<int>(column.title.size()), &text, format);
    // The underline takes the DC's text colour, and so follows a colour the program has chosen.
    HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
    HPEN previous = SelectObject(dc, pen);
    Line(dc, client.left, client.bottom - 1, client.right, client.bottom - 1);
    SelectObject(dc, previous);
    DeleteObject(pen);
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const bool button = state.title_style == TitleStyle::kButton;
    RECT face = client;
    if (button) {
      FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      // The bevel goes inside the one-pixel frame, which would otherwise be painted over.
      face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    const int light = button ? 3 : 2;
    const int dark = 2;
    for (int i = 0; i < light; ++i) {
      // Each further strip is one pixel shorter, which slants the corners. On a 50 by 20 face the
      // second top strip covers x 0 to 48 at y 1.
      const RECT top{face.left, face.top + i, face.right - i, face.top + i + 1};
      const RECT left{face.left + i, face.top, face.left + i + 1, face.bottom - i};
      FillRect(dc, &top, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      FillRect(dc, &left, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    }
    // The shadow comes after the highlight and so wins the corner pixels they share.
    for (int i = 0; i < dark; ++i) {
      const RECT bottom{face.left + i, face.bottom - 1 - i, face.right, face.bottom - i};
      const RECT right{face.right - 1 - i, face.top + i, face.right - i, face.bottom};
      FillRect(dc, &bottom, GetSysColorBrush(COLOR_BTNSHADOW));
      FillRect(dc, &right, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The text is inset from the client area, not the face, so it sits alike with and without the
    // button frame.
    RECT text{client.left + kTitleInsetX, client.top + kTitleInsetY, client.right - kTitleInsetX,
              client.bottom - kTitleInsetY};
    DrawText(dc, column.title.c_str(), static_cast<int>(column.title.size()), &text, format);
  }
  if (state.font) SelectObject(dc, previous_font);
  EndPaint(title, &paint);
}

void InvertResizeLine(ViewerState& state, int x) {
  HDC dc = GetDC(state.data);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HPEN previous = SelectObject(dc, pen);
  // R2_NOT inverts the pixels whatever the pen's colour, so a second call with the same x removes
  // the line, provided nothing was repainted in between.
  const int mode = SetROP2(dc, R2_NOT);
  Line(dc, x, 0, x, state.client_height);
  SetROP2(dc, mode);
  SelectObject(dc, previous);
  DeleteObject(pen);
  ReleaseDC(state.data, dc);
}

void InvalidateRow(ViewerState& state, int row) {
  // A negative row means that there is no current row, so nothing needs painting.
  if (row < 0) return;
  const int top = (row - state.vpos) * state.row_height;
  // The full client width is marked even with cell selection, so callers need not know which cell
  // changed.
  const RECT rect{0, top, state.client_width, top + state.row_height};
  InvalidateRect(state.data, &rect, TRUE);
}

}  // namespace quil::window::viewer
