// The desk's poll against two senders in processes of their own on the real
// clock (request_peer, sending through the client's writer as fast as the
// folder lets them): the desk hosted here polls as fast as it can, each
// request it finds goes through the help-request dialog, which nobody
// answers, so its own timer stores the request in the "later" table. Every
// request must be there once and whole -- its texts its own, none cut,
// none mixed with another's -- and none may be lost.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/desk/desk_fixture.h"
#include "tests/requests/stress_requests.h"
#include "tests/support/process.h"

namespace desk::test {
namespace {

using quil::test::ReadFile;
using quil::test::ShellQuoted;
using Clock = std::chrono::steady_clock;

constexpr int kSenders = 2;
constexpr int kPerSender = 150;
// Without progress for this long the run has failed (a request lost would
// otherwise hang the test).
constexpr std::chrono::seconds kQuiet(60);

// A problem as the "later" table gives it back: its memo keeps the lines
// and joins them without their breaks.
std::string AsStoredInMemo(std::string text) {
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

TEST_F(DeskTest, EveryRequestOfTwoSendersArrivesOnceAndWholeThroughThePoll) {
  ASSERT_TRUE(Start());
  const std::string peer = ShellQuoted(QUIL_REQUEST_PEER);
  std::string script;
  for (int sender = 1; sender <= kSenders; ++sender) {
    const std::string n = std::to_string(sender);
    script += "(" + peer + " send " + ShellQuoted(dir().dir()) + " " + n + " " +
              std::to_string(kPerSender) + " > " + ShellQuoted(dir().file("sender" + n)) +
              " 2>&1; echo $? > " + ShellQuoted(dir().file("done" + n)) + ") > /dev/null 2>&1 & ";
  }
  ASSERT_EQ(quil::test::RunCommand("sh -c " + ShellQuoted(script)).status, 0);

  const auto senders_done = [this] {
    for (int sender = 1; sender <= kSenders; ++sender) {
      if (!std::filesystem::exists(dir().file("done" + std::to_string(sender)))) return false;
    }
    return true;
  };
  int32_t stored = 0;
  Clock::time_point progress = Clock::now();
  for (bool last_round = false; !last_round;) {
    last_round = senders_done();  // Then one more poll takes what is left.
    SendMessage(main_, WM_TIMER, kPollTimer, 0);
    quiltool::test::Pump();
    const int32_t now = checker().Records("later");
    if (now != stored) progress = Clock::now();
    stored = now;
    ASSERT_LT(Clock::now() - progress, kQuiet) << "stuck after " << stored << " requests";
  }
  for (int sender = 1; sender <= kSenders; ++sender) {
    const std::string n = std::to_string(sender);
    EXPECT_EQ(ReadFile(dir().file("done" + n)), "0\n") << ReadFile(dir().file("sender" + n));
  }
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});

  // The rows as requests, in the table's order, against the requests sent.
  std::vector<std::string> received;
  for (const Row& row : checker().Rows("later", {"problem", "name", "catagory"})) {
    received.push_back(
        requests::test::RequestLine({row.at("problem"), row.at("catagory"), row.at("name")}));
  }
  const std::vector<std::string> faults = requests::test::ArrivalFaults(
      received, kSenders, kPerSender, [](const requests::Request& request) {
        return requests::test::RequestLine(
            {AsStoredInMemo(request.problem), request.category, request.from});
      });
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace desk::test
