/*
 * Starts sessions through DB_INIT and sets where their warnings go. Reports handed to Keep gather
 * in one list for the process, which Take and TakeText empty as they read it.
 */
#include "tests/support/test_session.h"

#include <utility>

#include <gtest/gtest.h>

namespace quil::test {
namespace {

std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}

}  // namespace

void DeliveredReports::Keep(const char* text) {
  Reports().emplace_back(text);
}

std::vector<std::string> DeliveredReports::Take() {
  return std::exchange(Reports(), {});
}

std::string DeliveredReports::TakeText() {
  std::string text;
  for (const std::string& report : Take())
    text += report;
  return text;
}

QXUSER StartSession(std::string_view user_id, Delivery delivery) {
  // Reports left by an earlier session would otherwise be taken for this one's.
  if (delivery == Delivery::kReported) DeliveredReports::Clear();
  // A string_view need not end in a null character, so a std::string copy supplies the C string.
  const QXUSER user = DB_INIT(std::string(user_id).c_str(), 0);
  EXPECT_NE(user, 0) << "DB_INIT " << user_id;
  switch (delivery) {
    case Delivery::kKeptInList: DB_ENABLEERRORHANDLING(user, 0); break;
    case Delivery::kReported: DB_SETWARNINGPROC(user, DeliveredReports::Keep); break;
    case Delivery::kMessageBoxes: break;
  }
  return user;
}

TestSession::TestSession(std::string_view user_id, Delivery delivery)
    : user_(StartSession(user_id, delivery)) {}

}  // namespace quil::test
