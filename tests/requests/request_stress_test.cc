// Two senders and a reader, each a process of its own on the real clock,
// in one folder: the senders send as fast as the folder lets them (through
// the client's writer, busy answers tried again at once) while the reader
// polls as the desk does, as fast as it can. Every request must arrive once
// and whole -- its three texts its own, none cut, none mixed with another's
// -- and none may be lost.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/requests/stress_requests.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace requests::test {
namespace {

using quil::test::CommandRun;
using quil::test::ReadFile;
using quil::test::RunCommand;
using quil::test::ShellQuoted;
using quil::test::TempDir;

constexpr int kSenders = 2;
constexpr int kPerSender = 300;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(RequestStressTest, EveryRequestOfTwoSendersArrivesOnceAndWhole) {
  TempDir folder;
  TempDir out;
  const std::string peer = ShellQuoted(QUIL_REQUEST_PEER);
  const std::string dir = ShellQuoted(folder.dir());
  // Each side's output in a file of its own; the exit statuses on standard
  // output, reader last.
  std::string script = peer + " poll " + dir + " " + std::to_string(kSenders * kPerSender) + " > " +
                       ShellQuoted(out.file("reader")) + " 2>&1 & reader=$!;";
  for (int sender = 1; sender <= kSenders; ++sender) {
    script += peer + " send " + dir + " " + std::to_string(sender) + " " +
              std::to_string(kPerSender) + " > " +
              ShellQuoted(out.file("sender" + std::to_string(sender))) + " 2>&1 & s" +
              std::to_string(sender) + "=$!;";
  }
  for (int sender = 1; sender <= kSenders; ++sender) {
    script += " wait $s" + std::to_string(sender) + "; echo $?;";
  }
  script += " wait $reader; echo $?";
  const CommandRun run = RunCommand("sh -c " + ShellQuoted(script));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.out), std::vector<std::string>(kSenders + 1, "0"))
      << "senders and reader exit statuses";

  for (int sender = 1; sender <= kSenders; ++sender) {
    const std::string said = ReadFile(out.file("sender" + std::to_string(sender)));
    EXPECT_EQ(said.rfind("SENT " + std::to_string(kPerSender) + " BUSY ", 0), 0u) << said;
  }
  const std::vector<std::string> faults =
      ArrivalFaults(Lines(ReadFile(out.file("reader"))), kSenders, kPerSender,
                    [](const Request& request) { return "GOT " + RequestLine(request); });
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace requests::test
