// Scrolling, selection, keyboard and mouse. The view and the current row
// move within the loaded rows; a move past the last (first) of them loads
// the next (previous) page first (Reach), so the whole table can be walked.
#include <algorithm>

#include "window/table_viewer.h"

namespace quil::window::viewer {
namespace {

int Loaded(const ViewerState& state) {
  return static_cast<int>(state.rows.size());
}

// Scrolls the view to `vpos`, moving what is shown and painting only what
// it uncovers.
void ScrollViewTo(ViewerState& state, int vpos) {
  vpos = std::clamp(vpos, 0, state.vmax);
  if (vpos == state.vpos) return;
  const int rows = state.vpos - vpos;
  state.vpos = vpos;
  SetScrollPos(state.data, SB_VERT, vpos, TRUE);
  ScrollWindow(state.data, 0, rows * state.row_height, nullptr, nullptr);
}

void ScrollAcrossTo(ViewerState& state, int hpos) {
  hpos = std::clamp(hpos, 0, state.hmax);
  if (hpos == state.hpos) return;
  const int dx = state.hpos - hpos;
  state.hpos = hpos;
  SetScrollPos(state.data, SB_HORZ, hpos, TRUE);
  ScrollWindow(state.data, dx, 0, nullptr, nullptr);
  Layout(state);  // The titles follow.
}

void EnsureRowVisible(ViewerState& state, int row) {
  const int fit = RowsThatFit(state);
  if (row < state.vpos) {
    ScrollViewTo(state, row);
  } else if (row >= state.vpos + fit) {
    ScrollViewTo(state, row - fit + 1);
  }
}

// The visible column indexes, in display order.
std::vector<int> VisibleColumns(const ViewerState& state) {
  std::vector<int> visible;
  for (std::size_t i = 0; i < state.columns.size(); ++i) {
    if (state.columns[i]->visible) visible.push_back(static_cast<int>(i));
  }
  return visible;
}

// Makes `cell` current (repainting the old and the new one); says whether
// it changed.
bool MakeCurrent(ViewerState& state, Cell cell) {
  if (cell.row == state.current.row && cell.column == state.current.column) return false;
  InvalidateRow(state, state.current.row);
  state.current = cell;
  InvalidateRow(state, cell.row);
  if (cell.row >= 0) EnsureRowVisible(state, cell.row);
  return true;
}

// Moves the current row by `delta` rows, loading the next or previous page
// when the move leaves the loaded ones.
bool MoveCurrentRow(ViewerState& state, int delta) {
  const int column = state.current.column;
  const int row = Reach(state, state.current.row + delta);
  if (row < 0) return false;
  return MakeCurrent(state, Cell{row, column});
}

// The column index under x of the data window, or -1.
int ColumnUnder(const ViewerState& state, int x) {
  int left = -state.hpos;
  for (std::size_t i = 0; i < state.columns.size(); ++i) {
    const Column& column = *state.columns[i];
    if (!column.visible) continue;
    if (x >= left && x < left + column.width_px) return static_cast<int>(i);
    left += column.width_px;
  }
  return -1;
}

// The cell under a point of the data window; row -1 below the loaded rows.
Cell CellUnder(const ViewerState& state, int x, int y) {
  const int row = state.vpos + (y < 0 ? -1 : y / state.row_height);
  if (row < 0 || row >= Loaded(state)) return Cell{};
  int column = ColumnUnder(state, x);
  if (column < 0) column = std::max(state.current.column, 0);
  return Cell{row, column};
}

void MoveAndTell(ViewerState& state, int delta) {
  if (MoveCurrentRow(state, delta)) Notify(state, QXTBN_SELCHANGE);
}

void MoveToColumn(ViewerState& state, int column) {
  if (MakeCurrent(state, Cell{state.current.row, column})) Notify(state, QXTBN_SELCHANGE);
}

// The keys of a viewer without selection scroll it.
void ScrollByKey(ViewerState& state, int key) {
  switch (key) {
    case VK_UP: ScrollVertically(state, SB_LINEUP, 0); return;
    case VK_DOWN: ScrollVertically(state, SB_LINEDOWN, 0); return;
    case VK_PRIOR: ScrollVertically(state, SB_PAGEUP, 0); return;
    case VK_NEXT: ScrollVertically(state, SB_PAGEDOWN, 0); return;
    case VK_HOME: ScrollVertically(state, SB_TOP, 0); return;
    case VK_END: ScrollVertically(state, SB_BOTTOM, 0); return;
    case VK_LEFT: ScrollHorizontally(state, SB_LINELEFT, 0); return;
    case VK_RIGHT: ScrollHorizontally(state, SB_LINERIGHT, 0); return;
  }
}

// The first key without a current cell selects the first loaded row.
void OnFirstKey(ViewerState& state, int key) {
  switch (key) {
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      const std::vector<int> visible = VisibleColumns(state);
      ScrollViewTo(state, 0);
      if (MakeCurrent(state, Cell{0, visible.empty() ? 0 : visible.front()})) {
        Notify(state, QXTBN_SELCHANGE);
      }
      return;
    }
  }
}

// Left and Right: the neighbouring visible column (cell selection), or a
// step of the view (row selection).
void OnSideKey(ViewerState& state, int step) {
  if (!state.cell_selection) {
    ScrollHorizontally(state, step < 0 ? SB_LINELEFT : SB_LINERIGHT, 0);
    return;
  }
  const std::vector<int> visible = VisibleColumns(state);
  const auto at = std::find(visible.begin(), visible.end(), state.current.column);
  const auto here = static_cast<int>(at - visible.begin());
  const int next = std::clamp(here + step, 0, static_cast<int>(visible.size()) - 1);
  if (!visible.empty()) MoveToColumn(state, visible[static_cast<std::size_t>(next)]);
}

// Home and End: the first or last visible column (cell selection), or the
// first or last loaded row.
void OnEndKey(ViewerState& state, bool last) {
  if (state.cell_selection) {
    const std::vector<int> visible = VisibleColumns(state);
    if (!visible.empty()) MoveToColumn(state, last ? visible.back() : visible.front());
    return;
  }
  const int row = last ? Loaded(state) - 1 : 0;
  if (MakeCurrent(state, Cell{row, state.current.column})) Notify(state, QXTBN_SELCHANGE);
}

}  // namespace

void UpdateScrollRanges(ViewerState& state) {
  if (state.sizing) return;  // WM_SIZE of a bar shown or hidden here calls back.
  state.sizing = true;
  for (int round = 0; round < 2; ++round) {  // A bar shown may make the other one needed.
    RECT client;
    GetClientRect(state.data, &client);
    state.client_width = client.right;
    state.client_height = client.bottom;
    state.vmax = std::max(0, Loaded(state) - RowsThatFit(state));
    state.hmax = std::max(0, state.total_width - state.client_width);
    SetScrollRange(state.data, SB_VERT, 0, state.vmax, TRUE);
    SetScrollRange(state.data, SB_HORZ, 0, state.hmax, TRUE);
  }
  state.sizing = false;
  state.vpos = std::clamp(state.vpos, 0, state.vmax);
  state.hpos = std::clamp(state.hpos, 0, state.hmax);
  SetScrollPos(state.data, SB_VERT, state.vpos, TRUE);
  SetScrollPos(state.data, SB_HORZ, state.hpos, TRUE);
}

void ScrollVertically(ViewerState& state, WPARAM code, int thumb) {
  const int fit = RowsThatFit(state);
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: {
      const int step = code == SB_LINEUP ? 1 : fit;
      if (state.vpos >= step || state.at_top) {
        ScrollViewTo(state, state.vpos - step);
        return;
      }
      const int top = Reach(state, state.vpos - step);  // Loads the rows before the page.
      ScrollViewTo(state, top);
      return;
    }
    case SB_LINEDOWN:
    case SB_PAGEDOWN: {
      const int step = code == SB_LINEDOWN ? 1 : fit;
      if (state.vpos + step <= state.vmax || state.at_end) {
        ScrollViewTo(state, state.vpos + step);
        return;
      }
      // The rows after the view's new last one are loaded first.
      const int bottom = Reach(state, state.vpos + step + fit - 1);
      ScrollViewTo(state, bottom - fit + 1);
      return;
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollViewTo(state, thumb); return;
    case SB_TOP: ScrollViewTo(state, 0); return;
    case SB_BOTTOM: ScrollViewTo(state, state.vmax); return;
  }
}

void ScrollHorizontally(ViewerState& state, WPARAM code, int thumb) {
  switch (code) {
    case SB_LINELEFT: ScrollAcrossTo(state, state.hpos - state.char_width); return;
    case SB_LINERIGHT: ScrollAcrossTo(state, state.hpos + state.char_width); return;
    case SB_PAGELEFT: ScrollAcrossTo(state, state.hpos - state.client_width); return;
    case SB_PAGERIGHT: ScrollAcrossTo(state, state.hpos + state.client_width); return;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollAcrossTo(state, thumb); return;
    case SB_LEFT: ScrollAcrossTo(state, 0); return;
    case SB_RIGHT: ScrollAcrossTo(state, state.hmax); return;
  }
}

LRESULT Select(ViewerState& state, LPARAM cell) {
  const int row = static_cast<std::int16_t>(LOWORD(cell));
  const int column = static_cast<std::int16_t>(HIWORD(cell));
  if (!state.selectable) {
    MakeCurrent(state, Cell{});
    return -1;
  }
  if (row == -1 && column == -1) {
    MakeCurrent(state, Cell{});
    return 0;
  }
  if (row < 0 || row >= Loaded(state) || ColumnAt(state, column) == nullptr) return -1;
  MakeCurrent(state, Cell{row, column});
  return 0;
}

void OnKey(ViewerState& state, int key) {
  if (state.rows.empty()) return;
  if (!state.selectable) {
    ScrollByKey(state, key);
    return;
  }
  if (state.current.row < 0) {
    OnFirstKey(state, key);
    return;
  }
  switch (key) {
    case VK_RETURN: Notify(state, QXTBN_DBLCLK); return;
    case VK_PRIOR: MoveAndTell(state, -RowsThatFit(state)); return;
    case VK_NEXT: MoveAndTell(state, RowsThatFit(state)); return;
    case VK_HOME: OnEndKey(state, false); return;
    case VK_END: OnEndKey(state, true); return;
    case VK_LEFT: OnSideKey(state, -1); return;
    case VK_RIGHT: OnSideKey(state, 1); return;
    case VK_UP: MoveAndTell(state, -1); return;
    case VK_DOWN: MoveAndTell(state, 1); return;
  }
}

void OnButtonDown(ViewerState& state, int x, int y, bool double_click) {
  const Cell cell = state.selectable ? CellUnder(state, x, y) : Cell{};
  if (cell.row >= 0) {
    if (MakeCurrent(state, cell)) Notify(state, QXTBN_SELCHANGE);
    if (double_click) Notify(state, QXTBN_DBLCLK);
    state.tracking = true;
    SetCapture(state.data);
  }
  SetFocus(state.frame);
}

void OnMouseMove(ViewerState& state, int x, int y) {
  if (!state.tracking) return;
  if (y < 0) {
    MoveAndTell(state, -1);  // Dragging above the window scrolls a row at a time.
  } else if (y >= state.client_height) {
    MoveAndTell(state, 1);
  } else if (const Cell cell = CellUnder(state, x, y); cell.row >= 0) {
    if (MakeCurrent(state, cell)) Notify(state, QXTBN_SELCHANGE);
  }
}

void OnButtonUp(ViewerState& state) {
  if (!state.tracking) return;
  state.tracking = false;
  if (GetCapture() == state.data) ReleaseCapture();
}

void Notify(const ViewerState& state, WORD code) {
  const HWND parent = GetParent(state.frame);
  if (!parent) return;
  PostMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(state.frame)),
              MAKELPARAM(state.frame.value(), code));
}

}  // namespace quil::window::viewer
