/*
 * Keeps a report's sections under their codes, checks the handles that calls pass in and shows the
 * report's messages. A new report has its five standard sections at once, while groups are added
 * later and get codes that FindSection turns back into positions. Messages go to the report's
 * error procedure when it has one; a bad handle has no report behind it, so CheckReport shows its
 * own box.
 */
#include "report/report_record.h"

#include "report/messages.h"

namespace quil::report {

Report::Report(QXREPORTERRORPROC error_procedure, HWND parent_window)
    : parent(parent_window), error_procedure_(error_procedure) {
  for (std::int16_t code = kReportHeader; code <= kReportFooter; ++code) {
    const bool header = code == kReportHeader || code == kPageHeader;
    standard_[code - 1] = std::make_unique<Section>(code, header);
  }
}

Section* Report::FindSection(std::int16_t code) {
  if (code >= kReportHeader && code <= kReportFooter) return standard_[code - 1].get();
  // A code below kFirstGroupCode gives a negative index, which must be refused before the cast to
  // size_t. 0x4003 gives 2, the third group.
  const int group = code - kFirstGroupCode;
  if (group >= 0 && static_cast<std::size_t>(group) < groups_.size()) return groups_[group].get();
  return nullptr;
}

std::int16_t Report::AddGroup(std::string_view column, bool header_kind) {
  if (groups_.size() >= kMaxGroups) return 0;
  const auto code = static_cast<std::int16_t>(kFirstGroupCode + groups_.size());
  groups_.push_back(std::make_unique<GroupSection>(code, column, header_kind));
  return code;
}

void Report::ShowMessage(std::string_view text) {
  // The copy supplies the terminating null that c_str() promises and a string_view may lack.
  const std::string copy(text);
  if (error_procedure_ != nullptr && !in_error_procedure_) {
    in_error_procedure_ = true;
    error_procedure_(copy.c_str());
    in_error_procedure_ = false;
    return;
  }
  MessageBox(nullptr, copy.c_str(), std::string(msg::kCaption).c_str(), MB_OK | MB_TASKMODAL);
}

Report* FindReport(QXREPORT handle) {
  return frame::GlobalHandles().Find<Report>(handle);
}

Report* CheckReport(QXREPORT handle, std::string_view function) {
  Report* report = FindReport(handle);
  if (report == nullptr) {
    const std::string text = Fill(msg::kInvalidReportHandle, "function", function);
    MessageBox(nullptr, text.c_str(), std::string(msg::kCaption).c_str(), MB_OK | MB_TASKMODAL);
  }
  return report;
}

std::string Cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}

}  // namespace quil::report
