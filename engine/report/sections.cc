/*
 * Sizes a section and passes the steps of a run on to its objects in the order they were added.
 * Prepare and Accumulate tell the caller about a failure, while FetchValues and ResetTotals have
 * no result to give.
 */
#include "report/sections.h"

#include "report/report_record.h"

namespace quil::report {

void Section::SetSize(int page_width, int width, int height) {
  width_ = width;
  height_ = height;
  // Unsigned 16-bit division; a width of 0 must not divide, and an across
  // count of 0 behaves as 1.
  const int across =
      width <= 0 ? 1 : static_cast<std::uint16_t>(page_width) / static_cast<std::uint16_t>(width);
  // A page of 2400 and a width of 1000 give 2 bands; a width of 3000 divides to 0 and is raised to
  // 1.
  across_count_ = across < 1 ? 1 : across;
}

bool Section::Prepare(Report& report) {
  // The count is read again on each turn, so an object added while another is being prepared is
  // prepared too.
  for (std::size_t i = 0; i < object_count(); ++i) {
    if (!object(i).Prepare(report)) return false;
  }
  return true;
}

void Section::FetchValues(Report& report, ValueSlot slot) {
  if (!report.has_table()) return;
  for (std::size_t i = 0; i < object_count(); ++i)
    object(i).Fetch(report, slot);
}

bool Section::Accumulate(Report& report) {
  for (std::size_t i = 0; i < object_count(); ++i) {
    if (object(i).aggregate() && !object(i).Accumulate(report)) return false;
  }
  return true;
}

void Section::ResetTotals(int event) {
  for (std::size_t i = 0; i < object_count(); ++i) {
    if (object(i).aggregate()) object(i).ResetTotals(event);
  }
}

GroupSection::GroupSection(std::int16_t code, std::string_view column, bool header_kind)
    : Section(code, header_kind), column_(column) {}

}  // namespace quil::report
