// SessionTest: a session for the length of a test, for tests of any engine
// layer, and the one way tests split a warning text into its entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_session.h"

namespace quil::test {

// The entries of a warning text (a session's list, or one delivered
// report), split at the separator line; none for an empty text.
inline std::vector<std::string> SplitEntries(std::string_view text) {
  std::vector<std::string> entries;
  if (text.empty()) return entries;
  const std::string_view separator = frame::WarningList::kSeparator;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, from)) {
    entries.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  entries.emplace_back(text.substr(from));
  return entries;
}

// The entries added to `user`'s list since the last take.
inline std::vector<std::string> TakeEntries(QXUSER user) {
  return SplitEntries(frame::FindSession(user)->warnings().Take());
}

// A session for the test, ended with it (the one in `user_` then, should a
// test have started another). By default the user id is TESTER and
// immediate delivery is off, so entries stay in its list. Message boxes are
// recorded, never shown.
class SessionTest : public testing::Test {
 protected:
  explicit SessionTest(std::string_view user_id = "TESTER",
                       Delivery delivery = Delivery::kKeptInList)
      : user_(StartSession(user_id, delivery)) {}
  ~SessionTest() override { DB_EXIT(user_); }

  frame::Session& session() { return *frame::FindSession(user_); }
  // The entries added since the last call, one string each.
  std::vector<std::string> TakeEntries() { return test::TakeEntries(user_); }

  MessageBoxRecorder boxes_;
  QXUSER user_ = 0;
};

}  // namespace quil::test
