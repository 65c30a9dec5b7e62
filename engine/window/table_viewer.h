// The table viewer control: a frame window ("QXTable") holding one title
// window per column ("QXTableTitle") and the data window
// ("QXTableDisplay"), which owns the viewer's state. The viewer reads its
// table only through the engine's exports, one page of rows at a time: each
// loaded row is its row reference and one text per column, and painting,
// scrolling and selecting use those texts alone.
//
// When the selection or the view moves past the last (first) loaded row,
// the viewer loads the next (previous) page itself, so every row of a table
// of any size can be seen and picked while memory and time stay bounded by
// a page. A load builds its page beside the loaded one and puts it in place
// when done, so the rows shown are whole at every engine call (an error box
// runs a nested message loop); loads asked for meanwhile are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/quilbase.h"
#include "platform/platform.h"

namespace quil::window::viewer {

inline constexpr char kFrameClass[] = QX_TABLE_CLASS;
inline constexpr char kTitleClass[] = QX_TABLE_TITLE_CLASS;
inline constexpr char kDataClass[] = QX_TABLE_DISPLAY_CLASS;

// Window words of the frame: the data window and the font.
inline constexpr int kFrameDataWord = 0;
inline constexpr int kFrameFontWord = 2;
inline constexpr int kFrameExtra = 4;
// The title window's words (viewer state, column, resize cursor,
// resizing allowed) and the data window's (viewer state) are kept in
// their user-data slots; the sizes stay those the classes declare.
inline constexpr int kTitleExtra = 8;
inline constexpr int kDataExtra = 2;

// The answer of the frame to WM_GETDLGCODE.
inline constexpr LRESULT kDialogCode = 256;
// WM_CTLCOLOR's kind for a title window (the high word of its lParam).
inline constexpr WORD kTitleColorKind = 0x65;

inline constexpr int kMinColumnWidth = 6;
inline constexpr std::size_t kSetupBlockSize = 64000;
inline constexpr std::size_t kReloadBlockSize = 20000;
inline constexpr std::size_t kMaxBlocks = 256;
inline constexpr std::size_t kRowRecordSize = 18;

enum class TitleStyle : std::uint8_t { kNone = 0, kFlat = 1, kRaised = 2, kButton = 4 };
enum Align : int { kLeft = 0, kCentre = 1, kRight = 2 };

struct Column {
  std::string title;
  bool visible = true;
  bool selected_for_ordering = false;  // Scratch of TBV_SETCOLUMNS.
  std::int16_t position = 0;           // Among the table's visible columns (DB_GETTEXT_POS).
  std::int16_t type = 0;
  std::string qualified;
  int width_chars = 0;  // The larger of the column's width and its title's length.
  int width_px = 0;
  int data_align = kLeft;
  int title_align = kLeft;
  std::size_t cell = 0;  // Its text's index in Row::cells.
  HWND title_window;
};

struct Row {
  std::string reference;
  std::vector<std::string> cells;  // In the table's column order.
};

// The limits of the row memory: blocks of a fixed size, pieces carved one
// after another, a piece that does not fit the rest of a block starting the
// next one. A piece larger than a block, or a block beyond the last, cannot
// be had.
class RowPool {
 public:
  explicit RowPool(std::size_t block_size) : block_size_(block_size) {}
  // Frees every block; new ones have `block_size`.
  void Reset(std::size_t block_size);
  bool Take(std::size_t bytes);
  std::size_t blocks() const { return blocks_; }

 private:
  std::size_t block_size_;
  std::size_t blocks_ = 0;
  std::size_t offset_ = 0;  // Used bytes of the current block.
};

struct Cell {
  int row = -1;  // A loaded row's index; -1 none.
  int column = -1;
};

struct ViewerState {
  HWND frame;
  HWND data;
  HFONT font;  // nullptr: the system font.

  QXUSER user = 0;
  QXTABLE table = 0;
  std::int16_t reference_size = 0;
  std::vector<std::unique_ptr<Column>> columns;  // In display order.
  std::vector<Row> rows;
  RowPool pool{kSetupBlockSize};

  int client_width = 0;
  int client_height = 0;
  int char_width = 1;
  int row_height = 1;
  int title_height = 0;
  int page_size = 0;  // 0: as many as fit the data window.
  int total_width = 0;

  TitleStyle title_style = TitleStyle::kNone;
  bool resizable = true;
  bool grid = false;
  bool selectable = true;
  bool cell_selection = false;

  bool arranged = false;
  bool has_focus = false;
  Cell current;
  bool restart = true;  // The next forward load starts at the first row.
  bool at_top = true;
  bool at_end = false;
  bool tracking = false;  // The left button is down over the data window.
  bool sizing = false;    // WM_SIZE is being answered.

  int vpos = 0;
  int vmax = 0;
  int hpos = 0;
  int hmax = 0;

  // A load is running (engine calls, maybe a nested message loop); the
  // window went while it ran, so the load frees the state when it ends.
  bool loading = false;
  bool window_gone = false;
};

// The state behind a data window, or behind a frame's data window; nullptr
// before creation and after destruction.
ViewerState* StateOfData(HWND data);
ViewerState* StateOfFrame(HWND frame);

// ---- Window procedures and classes (table_viewer_proc.cc) ------------------
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT TitleProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DataProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
bool RegisterClasses();

// ---- Binding and loading (table_viewer_load.cc) ----------------------------
// Results as the TBV_ messages give them: 0 success, -1 failure.
LRESULT Attach(ViewerState& state, QXUSER user, QXTABLE table);
LRESULT LoadNext(ViewerState& state);
LRESULT LoadPrevious(ViewerState& state);
LRESULT Refresh(ViewerState& state, int select_row);
LRESULT SyncCursor(ViewerState& state);
// Brings the row at `index` (counted from the loaded page's first row; may
// lie before or after it) into the loaded rows, loading pages as needed,
// and returns its index there -- the nearest loaded row when the table ends
// first. The current row and the view move with the rows.
int Reach(ViewerState& state, int index);
// Frees the title windows, columns and rows of the earlier binding.
void ReleaseBinding(ViewerState& state);
// Rows to load per page.
int PageRows(const ViewerState& state);

// ---- Layout and columns (table_viewer_layout.cc) ---------------------------
void MeasureFont(ViewerState& state);
void Arrange(ViewerState& state);
// Title windows, total width and scroll ranges after any change of
// columns, widths or sizes.
void Layout(ViewerState& state);
int RowsThatFit(const ViewerState& state);
int ColumnLeft(const ViewerState& state, const Column& column);  // Without the scroll.
int PixelWidth(const ViewerState& state, int chars);
Column* ColumnAt(ViewerState& state, int index);  // nullptr outside.
Column* ColumnTitled(ViewerState& state, const char* title);
LRESULT SetColumns(ViewerState& state, const char* titles);
LRESULT ShowColumn(ViewerState& state, LPARAM title, bool shown);
LRESULT SetTitle(ViewerState& state, WPARAM index, LPARAM title);
LRESULT SetWidth(ViewerState& state, WPARAM index, LPARAM chars);
LRESULT SetAlign(ViewerState& state, WPARAM index, LPARAM align, bool title);

// ---- Painting (table_viewer_paint.cc) --------------------------------------
void PaintData(ViewerState& state);
void PaintTitle(HWND title, ViewerState& state, const Column& column);
// Inverts the dotted line of a column resize at `x` of the data window.
void InvertResizeLine(ViewerState& state, int x);
void InvalidateRow(ViewerState& state, int row);

// ---- Scrolling, selection, keyboard and mouse (table_viewer_scroll.cc) -----
void UpdateScrollRanges(ViewerState& state);
void ScrollVertically(ViewerState& state, WPARAM code, int thumb);
void ScrollHorizontally(ViewerState& state, WPARAM code, int thumb);
LRESULT Select(ViewerState& state, LPARAM cell);
void OnKey(ViewerState& state, int virtual_key);
void OnButtonDown(ViewerState& state, int x, int y, bool double_click);
void OnMouseMove(ViewerState& state, int x, int y);
void OnButtonUp(ViewerState& state);
// Posts WM_COMMAND with `code` to the frame's parent.
void Notify(const ViewerState& state, WORD code);

}  // namespace quil::window::viewer
