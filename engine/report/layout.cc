/*
 * Lays out a report run in passes over the table's rows. OnePass marks the bands that are due as
 * pending, MoveOn looks at the row ahead for group breaks, and PlacePending turns the marks into
 * output items, breaking pages as the space runs out. Run repeats the passes until the requested
 * page is complete. Progress is held in the report itself (its run state, cursor x and y, and
 * layout page), so the next call goes on where the last one stopped.
 */
#include "report/layout.h"

#include <cstring>
#include <string>

#include "report/report_record.h"

namespace quil::report {
namespace {

// Letter case aside, in Windows-1252.
bool SameText(std::string a, std::string b) {
  // Upper-casing keeps the length, so texts of different lengths can be told apart first. Both
  // parameters are copies and may be changed in place.
  if (a.size() != b.size()) return false;
  AnsiUpperBuff(a.data(), static_cast<UINT>(a.size()));
  AnsiUpperBuff(b.data(), static_cast<UINT>(b.size()));
  return a == b;
}

// A column's text on the current row, read whole whatever its length.
bool ReadColumnText(const Report& report, const std::string& column, std::string& out) {
  // The first call passes no buffer and asks just for the length; the second reads the text into a
  // buffer one byte longer, for the closing NUL.
  std::int32_t length = 0;
  if (QUIL_GETTEXTBOUNDED(report.user, report.table, column.c_str(), nullptr, 0, &length) == 0) {
    return false;
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (QUIL_GETTEXTBOUNDED(report.user, report.table, column.c_str(), text.data(),
                          static_cast<std::int32_t>(text.size()), &length) == 0) {
    return false;
  }
  text.resize(strnlen(text.data(), text.size()));
  out = std::move(text);
  return true;
}

class Layout {
 public:
  explicit Layout(Report& report) : r_(report) {}

  bool Run();

 private:
  bool OnePass();
  bool MoveOn();
  bool LookAhead();
  bool CheckGroupBreaks();
  bool PlacePending();
  bool PlaceDetail();
  void PlaceGroups(bool header_kind);

  // Bands and page events.
  void Place(Section& band);
  void PlaceAt(Section& band, int x, int y);
  void NewPage();
  void PageStart();
  void PageEnd();
  void PageBreak();
  void ResetEverywhere(int event);
  void ResetAfterGroup(std::int16_t code);

  // The y where the page footer's strip begins: a page height of 1000 and a footer of 80 leave 920
  // for the other bands.
  int limit() { return r_.page_height - r_.section(kPageFooter).height(); }
  // A band may end exactly on the limit: at y 850 a height of 70 fits above 920, but 71 does not.
  // `below` asks for further room under the band.
  bool Fits(const Section& band, int below = 0) { return r_.y + band.height() + below <= limit(); }
  Section& section(std::int16_t code) { return r_.section(code); }
  bool Step(std::int16_t (*move)(QXUSER, QXTABLE, uint8_t*), bool* found = nullptr);

  Report& r_;
};

bool Layout::Run() {
  RunState& run = r_.run;
  if (run.finished || run.aborted) return false;
  if (!run.started) {
    if (r_.has_table()) {
      bool prepared = true;
      r_.ForEachSection([&](Section& band) { prepared = prepared && band.Prepare(r_); });
    }
    r_.x = 0;
    r_.y = 0;
    run.started = true;
  }
  const int page = r_.requested_page;
  for (;;) {
    if (!OnePass()) return false;
    if (r_.layout_page == page && run.row_available) continue;
    // Items may be waiting for a later page when the rows run out. If page 3 was requested and the
    // last item is on page 4, the run is not finished and another call is needed.
    run.finished = r_.output.empty() || (!run.row_available && r_.output.last_page() == page);
    return true;
  }
}

// False means that the cursor call failed. Finding no row is not a failure and is told through
// `found`.
bool Layout::Step(std::int16_t (*move)(QXUSER, QXTABLE, uint8_t*), bool* found) {
  std::uint8_t on_row = 0;
  if (move(r_.user, r_.table, &on_row) == 0) return false;
  if (found != nullptr) *found = on_row != 0;
  return true;
}

// The first pass places headers and no detail, leaving the cursor on row 1. Each later pass with a
// row prints that row's detail, after a look at the row behind it.
bool Layout::OnePass() {
  RunState& run = r_.run;
  r_.ForEachSection([](Section& band) { band.pending = false; });
  if (!run.first_pass) {
    // The row about to print as a detail.
    for (const std::int16_t code : {kDetail, kReportFooter}) {
      // Read before MoveOn, while the cursor still stands on the row to be printed.
      section(code).FetchValues(r_, ValueSlot::kCurrent);
      if (!section(code).Accumulate(r_)) return false;
    }
  } else {
    section(kReportHeader).pending = true;
    section(kPageHeader).pending = true;
  }
  if (r_.has_table() && (run.row_available || run.first_pass)) {
    // Marked before MoveOn, which clears row_available when there is no next row; otherwise the
    // last row would not be printed.
    if (run.row_available && !run.first_pass) section(kDetail).pending = true;
    if (!MoveOn()) return false;
  }
  // The closing bands are marked once, in the pass that finds no further row. An empty table comes
  // here in its first pass, so its headers and footers are placed together.
  if (!run.row_available && !run.end_reached) {
    for (std::size_t i = 0; i < r_.group_count(); ++i) {
      if (!r_.group(i).header_kind()) r_.group(i).pending = true;
    }
    section(kPageFooter).pending = true;
    section(kReportFooter).pending = true;
    run.end_reached = true;
  }
  if (!PlacePending()) return false;
  if (run.row_available && !run.first_pass) {
    // Forward again to the look-ahead row.
    const bool first = run.need_first_row;
    run.need_first_row = false;
    if (!Step(first ? &DB_GETFIRSTROW : &DB_GETNEXTROW)) return false;
  }
  run.first_pass = false;
  return true;
}

// To the next row (the look-ahead row), and back to the current one.
bool Layout::MoveOn() {
  RunState& run = r_.run;
  const bool first = run.need_first_row;
  run.need_first_row = false;
  bool found = false;
  if (!Step(first ? &DB_GETFIRSTROW : &DB_GETNEXTROW, &found)) return false;
  run.row_available = found;
  // Past the end the cursor goes back to the last row, because PlaceDetail still reads values from
  // it in this pass.
  if (!run.row_available) return Step(&DB_GETLASTROW);
  // The first pass does not step back: its look-ahead row is row 1, which the next pass prints.
  return LookAhead() && (run.first_pass || Step(&DB_GETPREVROW));
}

bool Layout::LookAhead() {
  section(kReportHeader).FetchValues(r_, ValueSlot::kSecond);
  section(kPageHeader).FetchValues(r_, ValueSlot::kSecond);
  for (std::size_t i = 0; i < r_.group_count(); ++i) {
    GroupSection& group = r_.group(i);
    // Group footers are passed over, as they close the group that is ending and must not take
    // values from the row ahead.
    if (!group.header_kind()) continue;
    group.FetchValues(r_, ValueSlot::kSecond);
    // There is no earlier value to differ from yet, so each group header is due.
    if (r_.run.first_pass) group.pending = true;
  }
  return CheckGroupBreaks();
}

bool Layout::CheckGroupBreaks() {
  for (std::size_t i = 0; i < r_.group_count(); ++i) {
    GroupSection& group = r_.group(i);
    std::string text;
    if (!ReadColumnText(r_, group.column(), text)) return false;
    // Each group compares its own column with the row before. "North" followed by "NORTH" is no
    // break, "South" is one. The first row only stores its value.
    if (group.last_value && !SameText(*group.last_value, text)) group.pending = true;
    group.last_value = std::move(text);
  }
  return true;
}

// The order carries the meaning: the detail belongs to the current row, the group footers close
// its group, and the group headers open the group of the row ahead.
bool Layout::PlacePending() {
  Section& report_header = section(kReportHeader);
  if (report_header.pending) {
    if (report_header.break_before) NewPage();
    Place(report_header);
    if (report_header.break_after) NewPage();
  }
  Section& page_header = section(kPageHeader);
  if (page_header.pending) {
    if (!Fits(page_header)) NewPage();
    PageStart();
  }
  if (section(kDetail).pending && !PlaceDetail()) return false;
  PlaceGroups(false);
  PlaceGroups(true);
  Section& report_footer = section(kReportFooter);
  if (report_footer.pending) {
    if (report_footer.break_before) NewPage();
    if (!Fits(report_footer)) {
      PageEnd();
      NewPage();
    }
    Place(report_footer);
    if (report_footer.break_after) NewPage();
  }
  if (section(kPageFooter).pending) PageEnd();
  return true;
}

bool Layout::PlaceDetail() {
  Section& detail = section(kDetail);
  // Pages are broken before the row is added to the page bands' totals, so the footer of the page
  // being left does not count a row printed on the next.
  if (detail.break_before) PageBreak();
  // Tested once and not in a loop: a detail taller than a page is placed all the same.
  if (!Fits(detail)) PageBreak();
  if (!r_.run.first_pass) {
    // The page bands and the groups see the row as its detail is placed.
    Section* seeing[] = {&section(kPageHeader), &section(kPageFooter)};
    for (Section* band : seeing) {
      band->FetchValues(r_, ValueSlot::kCurrent);
      if (!band->Accumulate(r_)) return false;
    }
    for (std::size_t i = 0; i < r_.group_count(); ++i) {
      r_.group(i).FetchValues(r_, ValueSlot::kCurrent);
      if (!r_.group(i).Accumulate(r_)) return false;
    }
  }
  Place(detail);
  if (detail.break_after) PageBreak();
  return true;
}

// A group header is never left at the foot of a page without a detail
// below it.
void Layout::PlaceGroups(bool header_kind) {
  const int below = header_kind ? section(kDetail).height() : 0;
  for (std::size_t i = 0; i < r_.group_count(); ++i) {
    GroupSection& group = r_.group(i);
    if (group.header_kind() != header_kind || !group.pending) continue;
    if (group.break_before) PageBreak();
    // With a limit of 920, a header of 30 and a detail of 20, a header at y 880 would need 930 and
    // moves to the next page.
    if (!Fits(group, below)) PageBreak();
    Place(group);
    // Totals are reset after the band is placed, so that it can still print them.
    ResetAfterGroup(group.code());
    if (group.break_after) PageBreak();
  }
}

void Layout::Place(Section& band) {
  const int at_x = r_.x;
  const int at_y = r_.y;
  for (std::size_t i = 0; i < band.object_count(); ++i) {
    ReportObject& object = band.object(i);
    std::string text;
    const TextOutcome outcome = object.GetText(r_, band.header(), text);
    // A failing object stops the band where it is; the cursor stays.
    if (outcome == TextOutcome::kFailed) return;
    if (outcome == TextOutcome::kText) {
      // The item keeps the band's placement point, not the object's own position within the band.
      r_.output.Append(OutputItem{at_x, at_y, std::move(text), &object, r_.layout_page});
    }
  }
  if (band.across_count() > 1) {
    r_.x += band.width();
    // Bands set side by side share one y until the row is full: with a width of 200 and an across
    // width of 600, x goes to 200 and 400, and the third band sets it to 0 and moves y down.
    if (r_.x < band.across_width()) return;
  }
  r_.x = 0;
  r_.y += band.height();
}

// Place works from the report's cursor, so the cursor is moved for the call and put back; the
// footer takes no space from the bands above it.
void Layout::PlaceAt(Section& band, int x, int y) {
  const int saved_x = r_.x;
  const int saved_y = r_.y;
  r_.x = x;
  r_.y = y;
  Place(band);
  r_.x = saved_x;
  r_.y = saved_y;
}

// A page begun by the report header or footer alone gets no page header,
// and the page they leave no page footer.
void Layout::NewPage() {
  r_.x = 0;
  r_.y = 0;
  ++r_.layout_page;
}

void Layout::PageStart() {
  Place(section(kPageHeader));
  ResetEverywhere(kPageStartEvent);
}

void Layout::PageEnd() {
  PlaceAt(section(kPageFooter), r_.x, limit());
  // Comes after the footer has been placed, as the footer prints the totals of the page it closes.
  ResetEverywhere(kPageEndEvent);
}

void Layout::PageBreak() {
  PageEnd();
  NewPage();
  PageStart();
}

void Layout::ResetEverywhere(int event) {
  r_.ForEachSection([event](Section& band) { band.ResetTotals(event); });
}

void Layout::ResetAfterGroup(std::int16_t code) {
  for (const std::int16_t standard : {kDetail, kPageHeader, kPageFooter, kReportFooter})
    section(standard).ResetTotals(code);
  for (std::size_t i = 0; i < r_.group_count(); ++i)
    r_.group(i).ResetTotals(code);
}

}  // namespace

bool LayOut(Report& report) {
  return Layout(report).Run();
}

}  // namespace quil::report
