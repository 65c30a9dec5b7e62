// One side of the stress test in a process of its own, on the real clock:
//
//   request_peer send DIR SENDER COUNT   sends sender SENDER's requests 0 to
//       COUNT - 1 through the client's writer, each as soon as the folder
//       lets it (trying again at once while it is busy); writes
//       "SENT {count} BUSY {busy answers}".
//   request_peer poll DIR TOTAL          polls as the desk does, as fast as
//       it can: a request waiting at the start of a poll is read, written
//       down as "GOT {RequestLine}" (or "PARTIAL {files read} {code}") and
//       removed; ends after TOTAL requests.
//
// Either side gives up after kQuiet without progress ("STUCK", exit 3), so
// a lost request fails the test instead of hanging it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "requests/requests.h"
#include "tests/requests/stress_requests.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kQuiet(30);

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int Send(const std::string& directory, int sender, int count) {
  long busy = 0;
  for (int n = 0; n < count; ++n) {
    const requests::Request request = requests::test::StressRequest(sender, n);
    const Clock::time_point start = Clock::now();
    for (;;) {
      const requests::SendOutcome outcome = requests::SendRequest(request, directory);
      if (outcome.result == requests::SendResult::kSent) break;
      if (outcome.result == requests::SendResult::kNotSent) {
        Say("FAILED " + std::to_string(n) + " " + std::to_string(outcome.code));
        return 2;
      }
      ++busy;
      if (Clock::now() - start > kQuiet) {
        Say("STUCK at " + std::to_string(n));
        return 3;
      }
    }
  }
  Say("SENT " + std::to_string(count) + " BUSY " + std::to_string(busy));
  return 0;
}

int Poll(const std::string& directory, int total) {
  int taken = 0;
  Clock::time_point last = Clock::now();
  while (taken < total) {
    const requests::RequestPoll poll(directory);
    if (!poll.waiting()) {
      if (Clock::now() - last > kQuiet) {
        Say("STUCK after " + std::to_string(taken));
        return 3;
      }
      continue;
    }
    const requests::RequestRead read = poll.Read();
    if (read.complete()) {
      Say("GOT " + requests::test::RequestLine(read.request));
    } else {
      Say("PARTIAL " + std::to_string(read.files_read) + " " + std::to_string(read.code));
    }
    poll.Remove();
    ++taken;
    last = Clock::now();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "send" && argc == 5) return Send(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (mode == "poll" && argc == 4) return Poll(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: request_peer send DIR SENDER COUNT | poll DIR TOTAL\n");
  return 1;
}
