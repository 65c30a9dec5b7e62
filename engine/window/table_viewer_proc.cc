// The viewer's three window procedures and their classes. The frame
// ("QXTable") makes the data window, passes the TBV_ messages on to it
// (TBV_ARRANGE it answers itself), and takes the keyboard, focus, font and
// size; the data window ("QXTableDisplay") owns the viewer's state; a title
// window ("QXTableTitle") paints one column's title and resizes it.
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "window/messages.h"
#include "window/table_viewer.h"

namespace quil::window::viewer {
namespace {

constexpr int kLeftButtonMask = MK_LBUTTON;

int X(LPARAM lparam) {
  return static_cast<std::int16_t>(LOWORD(lparam));
}
int Y(LPARAM lparam) {
  return static_cast<std::int16_t>(HIWORD(lparam));
}

// The data window's state if the state does not die with a message being
// answered: a load that runs a nested message loop may see the window go;
// the state is then freed when the outermost message that reached it has
// been answered.
template <typename Handler>
LRESULT Answer(ViewerState* state, Handler&& handler) {
  const LRESULT result = handler(*state);
  if (state->window_gone && !state->loading) {
    std::unique_ptr<ViewerState> orphan(state);  // Let go by WM_NCDESTROY; freed here.
  }
  return result;
}

// ---- The data window ---------------------------------------------------------------

TitleStyle TitleStyleOf(DWORD style) {
  if ((style & QXTBS_FLATTITLES) != 0) return TitleStyle::kFlat;
  if ((style & QXTBS_RAISEDTITLES) != 0) return TitleStyle::kRaised;
  if ((style & QXTBS_BUTTONTITLES) != 0) return TitleStyle::kButton;
  return TitleStyle::kNone;
}

LRESULT OnDataCreate(HWND data) {
  std::unique_ptr<ViewerState> state;
  try {
    state = std::make_unique<ViewerState>();
  } catch (const std::bad_alloc&) {
    const std::string text(msg::kViewerOutOfMemory), caption(msg::kViewerCaption);
    MessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONSTOP);
    return -1;
  }
  state->data = data;
  state->frame = GetParent(data);
  const auto style = static_cast<DWORD>(GetWindowLong(state->frame, GWL_STYLE));
  state->title_style = TitleStyleOf(style);
  state->selectable = (style & QXTBS_NOSELECTION) == 0;
  state->cell_selection = state->selectable && (style & QXTBS_CELLSELECTION) != 0;
  state->resizable = (style & QXTBS_NORESIZE) == 0;
  state->grid = (style & QXTBS_GRIDLINES) != 0;
  MeasureFont(*state);
  ViewerState* owned_by_window = state.release();  // WM_NCDESTROY takes it back.
  SetWindowLongPtr(data, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned_by_window));
  return 0;
}

void OnDataNcDestroy(HWND data, ViewerState* state) {
  SetWindowLongPtr(data, GWLP_USERDATA, 0);
  state->window_gone = true;
  if (state->loading) return;  // The load frees it (Answer).
  std::unique_ptr<ViewerState> owned(state);
}

void OnDataSize(ViewerState& state) {
  if (state.sizing) return;
  Layout(state);
}

const std::string* CellOf(ViewerState& state, LPARAM cell) {
  const int row = static_cast<std::int16_t>(LOWORD(cell));
  const Column* column = ColumnAt(state, static_cast<std::int16_t>(HIWORD(cell)));
  if (column == nullptr || row < 0 || row >= static_cast<int>(state.rows.size())) return nullptr;
  return &state.rows[static_cast<std::size_t>(row)].cells[column->cell];
}

// The cell's text without trailing blanks into the caller's global block:
// at most the block's size minus one bytes, and a terminator.
LRESULT CellText(ViewerState& state, WPARAM block, LPARAM cell) {
  const std::string* text = CellOf(state, cell);
  if (text == nullptr) return -1;
  const HGLOBAL buffer(block);
  const DWORD size = GlobalSize(buffer);
  auto* out = static_cast<char*>(GlobalLock(buffer));
  if (out == nullptr || size == 0) {
    if (out != nullptr) GlobalUnlock(buffer);
    return -1;
  }
  std::string_view trimmed = *text;
  while (!trimmed.empty() && trimmed.back() == ' ')
    trimmed.remove_suffix(1);
  CopyOut(trimmed, out, size);
  GlobalUnlock(buffer);
  return 0;
}

LRESULT CellLength(ViewerState& state, LPARAM cell) {
  const std::string* text = CellOf(state, cell);
  return text == nullptr ? -1 : static_cast<LRESULT>(text->size() + 1);
}

// The TBV_ messages; nullopt for any other.
std::optional<LRESULT> OnViewerMessage(ViewerState& state, UINT message, WPARAM wparam,
                                       LPARAM lparam) {
  switch (message) {
    case TBV_ATTACH: return Attach(state, LOWORD(lparam), HIWORD(lparam));
    case TBV_SETPAGESIZE: state.page_size = wparam; return 0;
    case TBV_LOADNEXT: return LoadNext(state);
    case TBV_LOADPREVIOUS: return LoadPrevious(state);
    case TBV_REFRESH: return Refresh(state, static_cast<int>(lparam));
    case TBV_SELECT: return Select(state, lparam);
    case TBV_GETSELECTION:
      if (state.current.row < 0) return -1;
      return MAKELONG(static_cast<WORD>(state.current.row),
                      static_cast<WORD>(state.current.column));
    case TBV_GETCELLTEXT: return CellText(state, wparam, lparam);
    case TBV_GETCELLLENGTH: return CellLength(state, lparam);
    case TBV_ARRANGE:
      if (!state.arranged) Arrange(state);
      return 0;
    case TBV_HIDECOLUMN: return ShowColumn(state, lparam, false);
    case TBV_SHOWCOLUMN: return ShowColumn(state, lparam, true);
    case TBV_SETTITLE: return SetTitle(state, wparam, lparam);
    case TBV_SETCOLUMNS: return SetColumns(state, reinterpret_cast<const char*>(lparam));
    case TBV_SETWIDTH: return SetWidth(state, wparam, lparam);
    case TBV_SETDATAALIGN: return SetAlign(state, wparam, lparam, false);
    case TBV_SETTITLEALIGN: return SetAlign(state, wparam, lparam, true);
    case TBV_ATTOP: return state.at_top ? 1 : 0;
    case TBV_ATEND: return state.at_end ? 1 : 0;
    case TBV_SYNCCURSOR: return SyncCursor(state);
  }
  return std::nullopt;
}

}  // namespace

ViewerState* StateOfData(HWND data) {
  return reinterpret_cast<ViewerState*>(GetWindowLongPtr(data, GWLP_USERDATA));
}

ViewerState* StateOfFrame(HWND frame) {
  const HWND data(GetWindowWord(frame, kFrameDataWord));
  return data ? StateOfData(data) : nullptr;
}

LRESULT DataProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ViewerState* state = StateOfData(hwnd);
  if (state == nullptr && message != WM_CREATE) {
    return DefWindowProc(hwnd, message, wparam, lparam);  // Before WM_CREATE or after WM_NCDESTROY.
  }
  try {
    switch (message) {
      case WM_CREATE: return OnDataCreate(hwnd);
      case WM_PAINT: PaintData(*state); return 0;
      case WM_SIZE: OnDataSize(*state); return 0;
      case WM_VSCROLL:
        return Answer(state, [&](ViewerState& s) {
          ScrollVertically(s, wparam, X(lparam));
          return 0;
        });
      case WM_HSCROLL: ScrollHorizontally(*state, wparam, X(lparam)); return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        OnButtonDown(*state, X(lparam), Y(lparam), message == WM_LBUTTONDBLCLK);
        return 0;
      case WM_MOUSEMOVE:
        return Answer(state, [&](ViewerState& s) {
          if ((wparam & kLeftButtonMask) != 0) OnMouseMove(s, X(lparam), Y(lparam));
          return 0;
        });
      case WM_LBUTTONUP: OnButtonUp(*state); return 0;
      case WM_CANCELMODE: OnButtonUp(*state); return 0;
      case WM_NCDESTROY:
        OnDataNcDestroy(hwnd, state);
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
    if (message >= TBV_ATTACH && message <= TBV_SYNCCURSOR) {
      std::optional<LRESULT> answered;
      const LRESULT result = Answer(state, [&](ViewerState& s) {
        answered = OnViewerMessage(s, message, wparam, lparam);
        return answered.value_or(0);
      });
      if (answered.has_value()) return result;
    }
  } catch (const std::bad_alloc&) {
    return -1;  // A load or a layout that ran out of memory fails; nothing leaves.
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// ---- The frame ----------------------------------------------------------------------

namespace {

LRESULT OnFrameCreate(HWND frame) {
  const HWND data = CreateWindow(kDataClass, "", WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 0,
                                 frame, nullptr, nullptr, nullptr);
  if (!data) return -1;  // Makes CreateWindow of the viewer fail.
  SetWindowWord(frame, kFrameDataWord, data.value());
  return 0;
}

void OnFrameFont(HWND frame, ViewerState& state, WPARAM font, LPARAM redraw) {
  SetWindowWord(frame, kFrameFontWord, font);
  state.font = HFONT(font);
  MeasureFont(state);
  if (!state.arranged || redraw == 0) return;  // The next layout takes the new measures.
  Layout(state);
  InvalidateRect(state.data, nullptr, TRUE);
  for (const auto& column : state.columns) {
    if (column->title_window) InvalidateRect(column->title_window, nullptr, TRUE);
  }
}

void OnFrameSize(ViewerState& state, int width, int height) {
  if (!state.arranged) return;
  MoveWindow(state.data, 0, state.title_height, width, std::max(0, height - state.title_height),
             TRUE);
  Layout(state);
}

void OnFrameFocus(ViewerState& state, bool has_focus) {
  state.has_focus = has_focus;
  InvalidateRow(state, state.current.row);
}

}  // namespace

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CREATE) return OnFrameCreate(hwnd);
  ViewerState* state = StateOfFrame(hwnd);
  if (state == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  try {
    switch (message) {
      case WM_SETFONT: OnFrameFont(hwnd, *state, wparam, lparam); return 0;
      case WM_GETFONT: return GetWindowWord(hwnd, kFrameFontWord);
      case WM_SIZE: OnFrameSize(*state, LOWORD(lparam), HIWORD(lparam)); return 0;
      case WM_SETFOCUS: OnFrameFocus(*state, true); return 0;
      case WM_KILLFOCUS: OnFrameFocus(*state, false); return 0;
      case WM_KEYDOWN:
        return Answer(state, [&](ViewerState& s) {
          OnKey(s, wparam);
          return 0;
        });
      case WM_GETDLGCODE: return kDialogCode;
      case TBV_ARRANGE:
        if (!state->arranged) Arrange(*state);
        return 0;
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (message >= TBV_ATTACH && message <= TBV_SYNCCURSOR) {
    return SendMessage(state->data, message, wparam, lparam);  // The data window answers them.
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// ---- A title window ---------------------------------------------------------------

namespace {

// What a title window keeps: its column (owned by the viewer's state, which
// destroys the title window before the column), the resize cursor and the
// drag of a resize.
struct TitleState {
  Column* column = nullptr;
  HCURSOR resize_cursor;
  bool dragging = false;
  int start_x = 0;  // Where the drag began, in the title's coordinates.
  int line_x = 0;   // The resize line, in the data window's.
};

TitleState* TitleStateOf(HWND title) {
  return reinterpret_cast<TitleState*>(GetWindowLongPtr(title, GWLP_USERDATA));
}

ViewerState* ViewerOfTitle(HWND title) {
  return StateOfFrame(GetParent(title));
}

LRESULT OnTitleCreate(HWND title, const CREATESTRUCT* create) {
  auto state = std::make_unique<TitleState>();
  state->column = static_cast<Column*>(create->lpCreateParams);
  state->resize_cursor = LoadCursor(nullptr, IDC_SIZEWE);
  TitleState* owned_by_window = state.release();  // WM_NCDESTROY takes it back.
  SetWindowLongPtr(title, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned_by_window));
  return 0;
}

// The data window's x of a point of the title.
int DataX(const ViewerState& viewer, const TitleState& title, int x) {
  return ColumnLeft(viewer, *title.column) - viewer.hpos + x;
}

void OnTitleButtonDown(HWND hwnd, TitleState& title, int x) {
  ViewerState* viewer = ViewerOfTitle(hwnd);
  if (viewer == nullptr || !viewer->resizable) return;
  title.dragging = true;
  title.start_x = x;
  title.line_x = DataX(*viewer, title, x);
  SetCapture(hwnd);
  InvertResizeLine(*viewer, title.line_x);
}

void OnTitleMouseMove(HWND hwnd, TitleState& title, int x) {
  ViewerState* viewer = ViewerOfTitle(hwnd);
  if (viewer == nullptr || !title.dragging) return;
  InvertResizeLine(*viewer, title.line_x);  // Takes the old line away.
  title.line_x = DataX(*viewer, title, x);
  InvertResizeLine(*viewer, title.line_x);
}

void EndResize(HWND hwnd, TitleState& title, std::optional<int> x) {
  ViewerState* viewer = ViewerOfTitle(hwnd);
  if (!title.dragging) return;
  title.dragging = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (viewer == nullptr) return;
  InvertResizeLine(*viewer, title.line_x);
  if (!x.has_value()) return;
  title.column->width_px = std::max(kMinColumnWidth, title.column->width_px + *x - title.start_x);
  Layout(*viewer);
  InvalidateRect(viewer->data, nullptr, TRUE);
}

BOOL OnTitleSetCursor(HWND hwnd, const TitleState& title) {
  const ViewerState* viewer = ViewerOfTitle(hwnd);
  if (viewer == nullptr || !viewer->resizable) return FALSE;
  SetCursor(title.resize_cursor);
  return TRUE;
}

void OnTitlePaint(HWND hwnd, const TitleState& title) {
  if (ViewerState* viewer = ViewerOfTitle(hwnd)) {
    PaintTitle(hwnd, *viewer, *title.column);
  } else {
    ValidateRect(hwnd, nullptr);
  }
}

}  // namespace

LRESULT TitleProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CREATE) return OnTitleCreate(hwnd, reinterpret_cast<CREATESTRUCT*>(lparam));
  TitleState* title = TitleStateOf(hwnd);
  if (title == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: OnTitlePaint(hwnd, *title); return 0;
    case WM_SETCURSOR:
      if (OnTitleSetCursor(hwnd, *title)) return TRUE;
      break;
    case WM_LBUTTONDOWN: OnTitleButtonDown(hwnd, *title, X(lparam)); return 0;
    case WM_MOUSEMOVE: OnTitleMouseMove(hwnd, *title, X(lparam)); return 0;
    case WM_LBUTTONUP: EndResize(hwnd, *title, X(lparam)); return 0;
    case WM_CANCELMODE: EndResize(hwnd, *title, std::nullopt); return 0;
    case WM_NCDESTROY: {
      std::unique_ptr<TitleState> owned(title);  // Back from the window; freed at the brace.
      SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
      return DefWindowProc(hwnd, message, wparam, lparam);
    }
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// ---- Classes --------------------------------------------------------------------------

bool RegisterClasses() {
  struct Class {
    const char* name;
    WNDPROC proc;
    UINT style;
    int extra;
  };
  const Class kClasses[] = {
      {kFrameClass, &FrameProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, kFrameExtra},
      {kTitleClass, &TitleProc, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW, kTitleExtra},
      {kDataClass, &DataProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, kDataExtra},
  };
  for (const Class& c : kClasses) {
    WNDCLASS existing;
    if (GetClassInfo(nullptr, c.name, &existing)) continue;
    WNDCLASS window_class;
    window_class.style = c.style;
    window_class.lpfnWndProc = c.proc;
    window_class.cbWndExtra = c.extra;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
    window_class.lpszClassName = c.name;
    if (RegisterClass(&window_class) == 0) return false;
  }
  return true;
}

}  // namespace quil::window::viewer
