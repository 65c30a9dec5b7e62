// MessageBoxRecorder: while alive, every message box is recorded instead of
// shown and answered with a scripted answer (IDOK unless told otherwise).
// Recorders nest: a test's own recorder inside its fixture's takes the boxes
// until it ends, then the fixture's records again.
#pragma once

#include <deque>
#include <vector>

#include "platform/api/dialog.h"
#include "platform/api/test_hooks.h"

namespace quil::test {

class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Answers for the next boxes, in order; after them every box gets IDOK.
  void Answer(std::vector<int> answers) { answers_.assign(answers.begin(), answers.end()); }

  const std::vector<MessageBoxCall>& boxes() const { return boxes_; }
  void Clear() { boxes_.clear(); }

 private:
  int Record(const MessageBoxCall& call);

  std::vector<MessageBoxCall> boxes_;
  std::deque<int> answers_;
  MessageBoxRecorder* outer_;  // The recorder this one stands in for, or null.
};

}  // namespace quil::test
