// TestSession: a session through the C interface for as long as the object
// lives, for tests of any layer and of the programs (it needs nothing but
// the exports). What it does with the session's warnings is chosen once:
//
//   kKeptInList     immediate delivery off; the entries stay in the
//                   session's list for the test to take (SessionTest).
//   kReported       a warning procedure keeps every delivered report,
//                   whole, in DeliveredReports.
//   kMessageBoxes   the engine's own delivery, to a message box (a test's
//                   MessageBoxRecorder records it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/include/quilbase.h"

namespace quil::test {

// The reports delivered through the warning procedure of every kReported
// session; the procedure takes no context, so the list is the process's.
class DeliveredReports {
 public:
  static void Keep(const char* text);
  // The reports since the last call, oldest first, each whole.
  static std::vector<std::string> Take();
  // The same, joined into one text (for failure messages).
  static std::string TakeText();
  static void Clear() { (void)Take(); }
};

enum class Delivery { kKeptInList, kReported, kMessageBoxes };

// DB_INIT (which must succeed) with the warnings delivered as chosen.
QXUSER StartSession(std::string_view user_id, Delivery delivery);

class TestSession {
 public:
  explicit TestSession(std::string_view user_id = "TESTER",
                       Delivery delivery = Delivery::kKeptInList);
  ~TestSession() { DB_EXIT(user_); }
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  QXUSER user() const { return user_; }

 private:
  QXUSER user_ = 0;
};

}  // namespace quil::test
