// Sections: the bands of a report. The five standard ones (report header
// and footer, page header and footer, detail) and up to 20 groups, each
// with its objects in the order they were added.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_objects.h"

namespace quil::report {

inline constexpr std::int16_t kReportHeader = 1;
inline constexpr std::int16_t kPageHeader = 2;
inline constexpr std::int16_t kDetail = 3;
inline constexpr std::int16_t kPageFooter = 4;
inline constexpr std::int16_t kReportFooter = 5;
inline constexpr std::int16_t kFirstGroupCode = 0x4001;
inline constexpr std::size_t kMaxGroups = 20;

// The run raises these reset events besides the groups' codes.
inline constexpr int kPageStartEvent = 2;
inline constexpr int kPageEndEvent = 4;

class Section {
 public:
  Section(std::int16_t code, bool header) : code_(code), header_(header) {}
  virtual ~Section() = default;
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  // The size and, from the page width, how many bands fit across (at least
  // one: a width of 0, or one wider than the page, gives one).
  void SetSize(int page_width, int width, int height);
  void Add(std::unique_ptr<ReportObject> object) { objects_.push_back(std::move(object)); }

  // Each stops at the first object that fails. Fetching does nothing without
  // a table; accumulating and resetting reach only the totals.
  bool Prepare(Report& report);
  void FetchValues(Report& report, ValueSlot slot);
  bool Accumulate(Report& report);
  void ResetTotals(int event);

  // The objects are reached by position: a message box or a dispatched
  // message during the run may add objects, which must not move the ones
  // being walked.
  std::size_t object_count() const { return objects_.size(); }
  ReportObject& object(std::size_t i) { return *objects_[i]; }

  std::int16_t code() const { return code_; }
  bool header() const { return header_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int across_count() const { return across_count_; }
  int across_width() const { return across_count_ * width_; }

  bool break_before = false;
  bool break_after = false;
  bool pending = false;  // Due in the current pass.

 private:
  std::int16_t code_;
  bool header_;
  int width_ = 0;
  int height_ = 0;
  int across_count_ = 1;
  std::vector<std::unique_ptr<ReportObject>> objects_;
};

// A group: a band that prints when its column's text changes from one row
// to the next (letter case aside), before the change (a footer) or after it
// (a header).
class GroupSection : public Section {
 public:
  static constexpr std::size_t kMaxColumnName = ColumnObject::kMaxColumnName;
  GroupSection(std::int16_t code, std::string_view column, bool header_kind);

  const std::string& column() const { return column_; }
  bool header_kind() const { return header(); }
  // The column's text on the last look-ahead row; none before the first.
  std::optional<std::string> last_value;

 private:
  std::string column_;
};

}  // namespace quil::report
