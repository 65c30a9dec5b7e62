/*
 * Keeps a chain of live recorders, linked through outer_, with the message box hook pointing at
 * the innermost. Recorders must end in the reverse order of their making, as locals do.
 */
#include "tests/support/message_boxes.h"

namespace quil::test {
namespace {

MessageBoxRecorder*& Innermost() {
  static MessageBoxRecorder* innermost = nullptr;
  return innermost;
}

}  // namespace

MessageBoxRecorder::MessageBoxRecorder() : outer_(Innermost()) {
  Innermost() = this;
  SetMessageBoxHook([this](const MessageBoxCall& call) { return Record(call); });
}

MessageBoxRecorder::~MessageBoxRecorder() {
  Innermost() = outer_;
  if (outer_ == nullptr) {
    SetMessageBoxHook({});
  } else {
    // Copied to a local because the new hook outlives this object.
    MessageBoxRecorder* outer = outer_;
    SetMessageBoxHook([outer](const MessageBoxCall& call) { return outer->Record(call); });
  }
}

int MessageBoxRecorder::Record(const MessageBoxCall& call) {
  boxes_.push_back(call);
  if (answers_.empty()) return IDOK;
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace quil::test
