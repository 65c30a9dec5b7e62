/*
 * The hook captures `this`, so the destructor must clear it before `boxes_` and `answers_` go;
 * later boxes would touch freed memory.
 */
#include "tests/support/message_boxes.h"

namespace quil::test {

MessageBoxRecorder::MessageBoxRecorder() {
  SetMessageBoxHook([this](const MessageBoxCall& call) {
    boxes_.push_back(call);
    if (answers_.empty()) return IDOK;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

MessageBoxRecorder::~MessageBoxRecorder() {
  SetMessageBoxHook({});
}

}  // namespace quil::test
