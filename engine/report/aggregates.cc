// The five totals: Sum, Count, Average, Minimum and Maximum over the current
// value of their column, row by row, started again on their reset event.
#include "frame/frame.h"
#include "report/messages.h"
#include "report/report_objects.h"
#include "report/report_record.h"
#include "report/value_formats.h"

namespace quil::report {

double AsReal48(double value) {
  return frame::RealToDouble(frame::DoubleToReal(value));
}

TextOutcome TotalObject::GetText(Report& /*report*/, bool /*second*/, std::string& text) {
  if (!prepared()) return TextOutcome::kFailed;
  text = NumberFormat(format(), running_, shown_decimals());
  return TextOutcome::kText;
}

bool TotalObject::Accumulate(Report& report) {
  // An unprepared total has no value to add; its band says so when placed.
  if (!prepared()) return true;
  return Add(report);
}

void TotalObject::ResetTotals(int event) {
  if (event == reset_code_) Reset();
}

std::optional<double> TotalObject::CurrentNumber(Report& report) const {
  const NumberText number = ReadNumber(current());
  if (number.empty) return 0.0;
  if (!number.is_number) {
    report.ShowMessage(Fill(msg::kNotNumeric, "value", current()));
    return std::nullopt;
  }
  return number.value;
}

bool SumObject::Add(Report& report) {
  const std::optional<double> value = CurrentNumber(report);
  if (!value) return false;
  running_ = AsReal48(running_ + *value);
  return true;
}

bool CountObject::Add(Report& /*report*/) {
  running_ += 1;
  return true;
}

bool AverageObject::Add(Report& report) {
  // A value that is not a number is reported, and the row still counts.
  if (const std::optional<double> value = CurrentNumber(report)) sum_ = AsReal48(sum_ + *value);
  ++count_;
  running_ = AsReal48(sum_ / count_);
  return true;
}

void AverageObject::Reset() {
  TotalObject::Reset();
  sum_ = 0;
  count_ = 0;
}

bool ExtremeObject::Add(Report& report) {
  const double value = CurrentNumber(report).value_or(0.0);
  const bool replaces = kind_ == Kind::kMinimum ? value < running_ : value > running_;
  if (first_ || replaces) running_ = value;
  first_ = false;
  return true;
}

void ExtremeObject::Reset() {
  TotalObject::Reset();
  first_ = true;
}

}  // namespace quil::report
