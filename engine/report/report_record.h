// The report record: what a report handle names -- the page, the sections
// and groups with their objects, the table the report is bound to, the
// output items placed so far and the state of its run -- and the checks and
// the error path every report call uses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "report/item_list.h"
#include "report/sections.h"

namespace quil::report {

inline constexpr std::size_t kMaxTableName = 50;
inline constexpr std::size_t kMaxDialogText = 31;
inline constexpr std::string_view kDefaultDialogText = "Vantor - Printing Report";
inline constexpr int kAllPagesLast = 65534;

// The flags of a report's run (see layout.h).
struct RunState {
  bool row_available = false;
  bool snapshot_created = false;
  bool aborted = false;
  bool finished = false;
  bool started = false;
  bool first_pass = true;
  bool end_reached = false;
  bool need_first_row = true;
};

class Report : public frame::HandleRecord {
 public:
  static constexpr frame::HandleKind kKind = frame::HandleKind::kReport;

  Report(QXREPORTERRORPROC error_procedure, HWND parent);

  // The section of `code`, or nullptr.
  Section* FindSection(std::int16_t code);
  Section& section(std::int16_t standard_code) { return *standard_[standard_code - 1]; }
  std::size_t group_count() const { return groups_.size(); }
  GroupSection& group(std::size_t i) { return *groups_[i]; }
  // The new group's code, or 0 when there are kMaxGroups already.
  std::int16_t AddGroup(std::string_view column, bool header_kind);
  // Every section: the five standard ones in code order, then the groups.
  template <typename F>
  void ForEachSection(F&& f) {
    for (auto& section : standard_)
      f(*section);
    for (std::size_t i = 0; i < groups_.size(); ++i)
      f(*groups_[i]);
  }

  // The report's messages: to its error procedure, or a task-modal box
  // captioned "Report Warning". A message raised by a call the error
  // procedure itself makes goes to the box, so a procedure that calls the
  // report back cannot recurse without end.
  void ShowMessage(std::string_view text);

  bool has_table() const { return table != 0; }

  // Calls on this report in progress (ReportCall): while one is, a message
  // it dispatches or a box it shows must not free or print the report.
  int calls_in_progress = 0;

  // The page and the paging counters.
  std::int16_t page_width = 0;
  std::int16_t page_height = 0;
  std::int16_t spare[2] = {0, 0};
  int x = 0;
  int y = 0;
  int requested_page = 0;
  int first_page_number = 1;
  int layout_page = 1;
  int first_page = 1;
  int last_page = kAllPagesLast;

  // The table, from RPT_OPENCATALOG; the user is the session handed over.
  QXUSER user = 0;
  QXTABLE table = 0;
  QXTABLEDEF table_def = 0;
  std::string catalog_name;
  std::string table_name;

  std::string dialog_text{kDefaultDialogText};
  HWND parent;
  OutputList output;
  RunState run;

 private:
  QXREPORTERRORPROC error_procedure_;
  bool in_error_procedure_ = false;
  std::array<std::unique_ptr<Section>, 5> standard_;
  std::vector<std::unique_ptr<GroupSection>> groups_;
};

// The report behind `handle`, or nullptr (silently).
Report* FindReport(QXREPORT handle);
// The report behind `handle`, or nullptr after the task-modal box
// "{function}: Invalid report handle." captioned "Report Warning".
Report* CheckReport(QXREPORT handle, std::string_view function);

// Marks a call on the report as in progress for its lifetime.
class ReportCall {
 public:
  explicit ReportCall(Report& report) : report_(report) { ++report_.calls_in_progress; }
  ~ReportCall() { --report_.calls_in_progress; }
  ReportCall(const ReportCall&) = delete;
  ReportCall& operator=(const ReportCall&) = delete;

 private:
  Report& report_;
};

// `text` cut to at most `limit` characters (names and texts the record
// keeps in fields of that size).
std::string Cut(std::string_view text, std::size_t limit);

}  // namespace quil::report
