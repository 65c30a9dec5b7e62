// The viewer's binding to a table and its pages of rows. Every load finds
// its place by a row reference before it fetches (a program may have moved
// the table's cursor since), builds the new page apart from the loaded one,
// and puts it in place only when done. The row memory's limits are those of
// the pool: a row that does not fit ends the load with the rows before it.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/engine_reads.h"
#include "window/messages.h"
#include "window/table_viewer.h"

namespace quil::window::viewer {
namespace {

// What a load reads of each column, taken when it starts: a message
// answered in a nested loop meanwhile may reorder the viewer's columns.
struct ColumnRead {
  std::int16_t position = 0;
  std::int16_t type = 0;
  std::string qualified;
  std::size_t cell = 0;
};

std::vector<ColumnRead> ColumnsToRead(const ViewerState& state) {
  std::vector<ColumnRead> reads;
  for (const auto& column : state.columns)
    reads.push_back(ColumnRead{column->position, column->type, column->qualified, column->cell});
  return reads;
}

// The cell texts of the current row, in the table's column order: a
// Binary column shows whether it holds data, a Date column the session's
// picture; leading blanks are removed.
std::optional<Row> ReadRow(const ViewerState& state, const std::vector<ColumnRead>& columns,
                           const std::string& picture) {
  Row row;
  row.reference.assign(static_cast<std::size_t>(state.reference_size), '\0');
  DB_MAKEROWREF(state.user, state.table, row.reference.data());
  row.reference.resize(row.reference.find('\0'));
  if (row.reference.empty()) return std::nullopt;
  row.cells.resize(columns.size());
  for (const ColumnRead& column : columns) {
    std::string text;
    if (column.type == QXType_Binary) {
      const std::int32_t length =
          DB_GETBINARYLENGTH(state.user, state.table, column.qualified.c_str());
      if (length < 0) return std::nullopt;
      if (length > 0) text = msg::kBinaryData;
    } else {
      std::optional<std::string> read = ColumnText(state.user, state.table, column.position);
      if (!read.has_value()) return std::nullopt;
      text = std::move(*read);
      if (column.type == QXType_Date) {
        std::optional<std::string> shown = ShowDate(text, picture);
        if (shown.has_value()) text = std::move(*shown);
      }
    }
    row.cells[column.cell] = std::string(TrimLeadingSpaces(text));
  }
  return row;
}

// The pieces a row takes from the pool: its record, its reference, and
// each text with its terminator.
bool TakeFromPool(RowPool& pool, const Row& row) {
  if (!pool.Take(kRowRecordSize) || !pool.Take(row.reference.size() + 1)) return false;
  for (const std::string& cell : row.cells) {
    if (!pool.Take(cell.size() + 1)) return false;
  }
  return true;
}

// How the first row of a page is reached: true when there is one, false
// when there is none, nullopt when a call failed (it reported itself).
using FirstMove = std::optional<bool>;

// One move of the table's cursor by an export (DB_GETFIRSTROW, ...).
using MoveCall = std::int16_t (*)(QXUSER, QXTABLE, std::uint8_t*);
FirstMove Move(const ViewerState& state, MoveCall call) {
  std::uint8_t found = 0;
  if (call(state.user, state.table, &found) != 1) return std::nullopt;
  return found != 0;
}

struct PageOutcome {
  std::vector<Row> rows;
  bool failed = false;      // An engine call or the pool stopped the load.
  bool found_none = false;  // A fetch asked for a row and found none.
};

// Fetches up to a page of rows: the first as `first` has reached it (the
// cursor stands on it), the others by DB_GETNEXTROW.
PageOutcome FetchPage(ViewerState& state, FirstMove first) {
  PageOutcome page;
  const std::string picture = DefaultDatePicture(state.user);
  const std::vector<ColumnRead> columns = ColumnsToRead(state);
  if (!state.rows.empty() || state.pool.blocks() > 0) state.pool.Reset(kReloadBlockSize);
  const int wanted = PageRows(state);
  FirstMove found = first;
  while (found.has_value() && *found && !state.window_gone) {
    std::optional<Row> row = ReadRow(state, columns, picture);
    if (!row.has_value() || state.window_gone || !TakeFromPool(state.pool, *row)) {
      page.failed = true;
      return page;
    }
    page.rows.push_back(std::move(*row));
    if (static_cast<int>(page.rows.size()) >= wanted) return page;
    found = Move(state, &DB_GETNEXTROW);
  }
  if (!found.has_value() || state.window_gone) {
    page.failed = true;
  } else {
    page.found_none = true;
  }
  return page;
}

// What a load did: its result as the TBV_ messages give it, and how far
// the rows moved -- the old row at index `shift` is the new first one --
// when it put a page in place that continues the old one.
struct Moved {
  LRESULT result = 0;
  std::optional<int> shift;
};

// Puts a fetched page in place of the loaded rows (when it has any); the
// current cell and the view move with the rows by `shift`, or are dropped
// when the page does not continue the old one.
Moved TakePage(ViewerState& state, PageOutcome page, std::optional<int> shift) {
  Moved moved{page.failed ? -1 : 0, std::nullopt};
  state.at_end = page.found_none;
  if (state.window_gone || page.rows.empty()) return moved;
  state.rows = std::move(page.rows);
  state.restart = false;
  state.at_top = false;
  if (shift.has_value()) {
    if (state.current.row >= 0) state.current.row -= *shift;
    state.vpos -= *shift;
    moved.shift = shift;
  } else {
    state.current = Cell{};
    state.vpos = 0;
  }
  const int loaded = static_cast<int>(state.rows.size());
  if (state.current.row < 0 || state.current.row >= loaded) state.current = Cell{};
  UpdateScrollRanges(state);
  InvalidateRect(state.data, nullptr, TRUE);
  return moved;
}

FirstMove FirstRow(ViewerState& state) {
  return Move(state, &DB_GETFIRSTROW);
}

Moved LoadFirstPage(ViewerState& state) {
  return TakePage(state, FetchPage(state, FirstRow(state)), std::nullopt);
}

enum class Place : std::uint8_t { kThere, kGone, kFailed };

// Stands on loaded row `index` by its reference. A row that is gone is an
// answer, not a failure: its entries are dropped and the caller decides.
// Any other failure is reported as the reference call reported it.
Place StandOn(ViewerState& state, int index) {
  const std::string& reference = state.rows[static_cast<std::size_t>(index)].reference;
  std::vector<std::string> entries;
  {
    QuietCalls quiet(state.user);
    if (DB_GETROWBYREF(state.user, state.table, reference.c_str()) == 1) return Place::kThere;
    entries = quiet.Added();
  }
  if (CausesOf(entries, "DB_GetRowByRef") == std::vector<std::string>{std::string(msg::kRowGone)}) {
    return Place::kGone;
  }
  ReportEntries(state.user, entries);
  return Place::kFailed;
}

// The last loaded row that still exists (the cursor stands on it), or -1:
// every loaded row after it is gone, so the rows that follow it in the
// table are the next ones. nullopt after a failure.
std::optional<int> LastRowStillThere(ViewerState& state) {
  for (int i = static_cast<int>(state.rows.size()) - 1; i >= 0; --i) {
    const Place place = StandOn(state, i);
    if (place == Place::kFailed) return std::nullopt;
    if (place == Place::kThere) return i;
  }
  return -1;
}

// The page that starts `start` rows after the loaded page's first row
// (start > 0): from a loaded row found by its reference, or by steps past
// the last loaded row still there.
Moved LoadFromOffset(ViewerState& state, int start) {
  const int loaded = static_cast<int>(state.rows.size());
  if (start < loaded) {
    const Place place = StandOn(state, start);
    if (place == Place::kFailed) return Moved{-1, std::nullopt};
    if (place == Place::kThere) return TakePage(state, FetchPage(state, true), start);
  }
  const std::optional<int> last = LastRowStillThere(state);
  if (!last.has_value()) return Moved{-1, std::nullopt};
  const int anchor = *last;
  if (anchor < 0) return LoadFirstPage(state);  // Every loaded row is gone.
  if (anchor >= start) return TakePage(state, FetchPage(state, true), anchor);
  FirstMove found = true;
  for (int at = anchor; at < start && found.has_value() && *found; ++at) {
    found = Move(state, &DB_GETNEXTROW);
  }
  if (!found.has_value()) return Moved{-1, std::nullopt};
  return TakePage(state, FetchPage(state, found), start);
}

// Refresh's work inside a load: the page from the first loaded row still
// there (or from the first row), then `select_row` selected.
LRESULT Reload(ViewerState& state, int select_row);

// Up to `back` rows before the loaded page's first row; the page then
// starts at the earliest row reached (the table's first row when the start
// came first, and then the viewer is at the top).
Moved LoadBack(ViewerState& state, int back) {
  if (state.rows.empty()) return {};
  const Place place = StandOn(state, 0);
  if (place == Place::kFailed) return Moved{-1, std::nullopt};
  if (place == Place::kGone) return Moved{Reload(state, -1), std::nullopt};
  int steps = 0;
  FirstMove found = true;
  while (steps < back) {
    found = Move(state, &DB_GETPREVROW);
    if (!found.has_value() || !*found) break;
    ++steps;
  }
  if (!found.has_value()) return Moved{-1, std::nullopt};
  if (steps == 0) {
    state.at_top = true;
    return {};
  }
  const bool reached_start = steps < back;
  Moved moved =
      TakePage(state, FetchPage(state, reached_start ? FirstRow(state) : FirstMove(true)), -steps);
  if (moved.shift.has_value()) state.at_top = reached_start;
  return moved;
}

// Runs a load under the loading flag: a load asked for meanwhile (from a
// nested message loop) is refused. A window destroyed meanwhile leaves its
// state alive until the message that started the load is answered.
template <typename Load>
auto GuardedLoad(ViewerState& state, Load&& load) -> decltype(load()) {
  state.loading = true;
  auto result = load();
  state.loading = false;
  return result;
}

bool CanLoad(const ViewerState& state) {
  return !state.loading && !state.window_gone && state.table != 0;
}

}  // namespace

void RowPool::Reset(std::size_t block_size) {
  block_size_ = block_size;
  blocks_ = 0;
  offset_ = 0;
}

bool RowPool::Take(std::size_t bytes) {
  if (bytes > block_size_) return false;
  if (blocks_ == 0 || offset_ + bytes > block_size_) {
    if (blocks_ == kMaxBlocks) return false;
    ++blocks_;
    offset_ = 0;
  }
  offset_ += bytes;
  return true;
}

int PageRows(const ViewerState& state) {
  return state.page_size > 0 ? state.page_size : RowsThatFit(state);
}

void ReleaseBinding(ViewerState& state) {
  for (const auto& column : state.columns) {
    if (column->title_window && IsWindow(column->title_window)) {
      DestroyWindow(column->title_window);
    }
  }
  state.columns.clear();
  state.rows.clear();
  state.user = 0;
  state.table = 0;
  state.current = Cell{};
  state.restart = true;
  state.at_top = true;
  state.at_end = false;
  state.vpos = state.hpos = 0;
}

LRESULT Attach(ViewerState& state, QXUSER user, QXTABLE table) {
  if (state.loading || state.window_gone) return -1;
  ReleaseBinding(state);
  std::optional<std::vector<ColumnInfo>> columns;
  std::int16_t reference_size = 0;
  GuardedLoad(state, [&] {  // An error box may run a nested loop.
    columns = VisibleColumns(user, table);
    if (columns.has_value()) reference_size = DB_GETREFSIZE(user, table);
    return 0;
  });
  if (!columns.has_value() || reference_size <= 0 || state.window_gone) return -1;
  state.user = user;
  state.table = table;
  state.reference_size = reference_size;
  for (const ColumnInfo& info : *columns) {
    auto column = std::make_unique<Column>();
    column->title = info.name;
    column->position = info.position;
    column->type = info.type;
    column->qualified = info.qualified;
    column->width_chars = std::max<int>(info.width, static_cast<int>(info.name.size()));
    column->width_px = PixelWidth(state, column->width_chars);
    column->data_align = info.type == QXType_Numeric ? kRight : kLeft;
    column->cell = state.columns.size();
    if (state.title_style != TitleStyle::kNone) {
      const DWORD shown = state.arranged ? WS_VISIBLE : 0;
      column->title_window = CreateWindow(kTitleClass, "", WS_CHILD | shown, 0, 0, 0, 0,
                                          state.frame, nullptr, nullptr, column.get());
    }
    state.columns.push_back(std::move(column));
  }
  if (state.arranged) Layout(state);
  InvalidateRect(state.data, nullptr, TRUE);
  return 0;
}

LRESULT LoadNext(ViewerState& state) {
  if (!CanLoad(state)) return -1;
  return GuardedLoad(state, [&]() -> LRESULT {
    if (state.restart || state.rows.empty()) return LoadFirstPage(state).result;
    if (state.at_end) return 0;
    const Moved moved = LoadFromOffset(state, static_cast<int>(state.rows.size()));
    if (moved.shift.has_value()) {
      state.current = Cell{};
      state.vpos = 0;
      UpdateScrollRanges(state);
    }
    return moved.result;
  });
}

LRESULT LoadPrevious(ViewerState& state) {
  if (!CanLoad(state)) return -1;
  return GuardedLoad(state, [&]() -> LRESULT {
    if (state.at_top || state.rows.empty()) return 0;
    const Moved moved = LoadBack(state, PageRows(state));
    if (moved.shift.has_value()) {
      state.current = Cell{};
      state.vpos = 0;
      UpdateScrollRanges(state);
    }
    return moved.result;
  });
}

namespace {

LRESULT Reload(ViewerState& state, int select_row) {
  // The probe's misses are no failures: they leave no entry, and the
  // caller's switch is as it was.
  int first_left = -1;
  for (int i = 0; i < static_cast<int>(state.rows.size()) && first_left < 0; ++i) {
    const Place place = StandOn(state, i);
    if (place == Place::kFailed) return -1;
    if (place == Place::kThere) first_left = i;
  }
  const FirstMove first = first_left >= 0 ? FirstMove(true) : FirstRow(state);
  PageOutcome page = FetchPage(state, first);
  // None of the loaded rows is left and the table has none: a page keeps
  // the old rows until a new one arrives, which an emptied table never
  // gives, so they go here.
  if (first_left < 0 && !page.failed && page.rows.empty() && !state.window_gone) {
    state.rows.clear();
    state.current = Cell{};
    state.vpos = 0;
    state.at_top = true;
    UpdateScrollRanges(state);
    InvalidateRect(state.data, nullptr, TRUE);
  }
  const Moved moved = TakePage(state, std::move(page), std::nullopt);
  if (state.window_gone) return moved.result;
  if (select_row >= 0 && select_row < static_cast<int>(state.rows.size())) {
    state.current = Cell{select_row, std::max(state.current.column, 0)};
    InvalidateRow(state, select_row);
  }
  return moved.result;
}

}  // namespace

LRESULT Refresh(ViewerState& state, int select_row) {
  if (!CanLoad(state)) return -1;
  return GuardedLoad(state, [&] { return Reload(state, select_row); });
}

LRESULT SyncCursor(ViewerState& state) {
  if (state.loading || state.current.row < 0 ||
      state.current.row >= static_cast<int>(state.rows.size())) {
    return -1;
  }
  const std::string reference = state.rows[static_cast<std::size_t>(state.current.row)].reference;
  return GuardedLoad(state, [&]() -> LRESULT {
    return DB_GETROWBYREF(state.user, state.table, reference.c_str()) == 1 ? 0 : -1;
  });
}

int Reach(ViewerState& state, int index) {
  const int near_end = std::max(1, std::min(PageRows(state), RowsThatFit(state)));
  while (index >= static_cast<int>(state.rows.size()) && !state.at_end && CanLoad(state) &&
         !state.rows.empty()) {
    // The target lands at the bottom of the view of the new page.
    const int start = std::max(1, index - (near_end - 1));
    const Moved moved = GuardedLoad(state, [&] { return LoadFromOffset(state, start); });
    if (!moved.shift.has_value()) break;
    index -= *moved.shift;
  }
  while (index < 0 && !state.at_top && CanLoad(state) && !state.rows.empty()) {
    const Moved moved = GuardedLoad(state, [&] { return LoadBack(state, -index); });
    if (!moved.shift.has_value()) break;
    index -= *moved.shift;
  }
  const int last = static_cast<int>(state.rows.size()) - 1;
  return last < 0 ? -1 : std::clamp(index, 0, last);
}

}  // namespace quil::window::viewer
