/*
 * Collects warning entries in one string and counts them separately; buffer_size_ records the
 * planned size, so growth outlasts Clear and Take.
 */
#include "frame/warning_list.h"

#include <utility>

namespace quil::frame {

WarningList::WarningList() {
  text_.reserve(kInitialSize);
}

void WarningList::GrowFor(std::size_t length, std::size_t margin) {
  // With 700 characters stored, adding 150 reaches 1000 including the margin, so the size becomes
  // 1300.
  while (length + text_.size() + margin >= buffer_size_)
    buffer_size_ += kGrowthStep;
  text_.reserve(buffer_size_);
}

void WarningList::Add(std::string_view entry) {
  const std::string_view head = entry.substr(0, kMaxEntryLength);
  GrowFor(head.size(), kAddMargin);
  // The count alone would miss text appended before any entry.
  if (count_ > 0 || !text_.empty()) text_ += kSeparator;
  text_ += head;
  ++count_;
  if (entry.size() > head.size()) Append(entry.substr(head.size()));
}

void WarningList::Append(std::string_view text) {
  GrowFor(text.size(), kAppendMargin);
  text_ += text;
}

void WarningList::Clear() {
  text_.clear();
  count_ = 0;
}

std::string WarningList::Take() {
  std::string taken = std::move(text_);
  text_.clear();
  text_.reserve(buffer_size_);
  count_ = 0;
  return taken;
}

void WarningList::TruncateTo(const Mark& mark) {
  // After a Clear, an older mark can exceed the text; resize would then pad with NULs.
  if (mark.length > text_.size() || mark.count > count_) return;
  text_.resize(mark.length);
  count_ = mark.count;
}

}  // namespace quil::frame
