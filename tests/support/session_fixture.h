// SessionTest: a session for the length of a test whose warnings stay in
// its list, for tests of any engine layer.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "tests/support/message_boxes.h"

namespace quil::test {

// A session for the test (user id TESTER) with immediate delivery off, so
// entries stay in its list; ended with the test. Message boxes are
// recorded, never shown.
class SessionTest : public testing::Test {
 protected:
  SessionTest() {
    user_ = DB_INIT("TESTER", 0);
    EXPECT_NE(user_, 0);
    DB_ENABLEERRORHANDLING(user_, 0);
  }
  ~SessionTest() override { DB_EXIT(user_); }

  frame::Session& session() { return *frame::FindSession(user_); }
  // The entries added since the last call, one string each.
  std::vector<std::string> TakeEntries() {
    std::vector<std::string> entries;
    const std::string text = session().warnings().Take();
    if (text.empty()) return entries;
    const std::string_view separator = frame::WarningList::kSeparator;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, from)) {
      entries.push_back(text.substr(from, at - from));
      from = at + separator.size();
    }
    entries.push_back(text.substr(from));
    return entries;
  }

  MessageBoxRecorder boxes_;
  QXUSER user_ = 0;
};

}  // namespace quil::test
