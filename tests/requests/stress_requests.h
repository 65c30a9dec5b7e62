// The requests of the stress test: each sender's n-th request, made the same
// way by the senders and by the test that checks what the reader received,
// so a request mixed from two (or cut short) is told from a whole one.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "requests/requests.h"

namespace requests::test {

// Sender `sender`'s request `n`: a problem of several lines (up to the
// longest the client sends) and a category and name that say whose it is.
inline Request StressRequest(int sender, int n) {
  const std::string tag = std::to_string(sender) + "-" + std::to_string(n);
  std::string problem = "Request " + tag + "\r\n";
  const int lines = n % 7;
  for (int line = 0; line < lines; ++line) {
    problem += "line " + std::to_string(line) + " of " + tag + "\r\n";
  }
  problem += std::string(kMaxProblem - problem.size() - (n % 50), static_cast<char>('a' + n % 26));
  return Request{problem, "Category " + tag, "Sender " + tag};
}

// A text on one line: CR, LF, tab and backslash written as \r, \n, \t, \\.
inline std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// How a received request is written down: its three texts, tab-separated.
inline std::string RequestLine(const Request& request) {
  return Escaped(request.problem) + "\t" + Escaped(request.category) + "\t" + Escaped(request.from);
}

// What is wrong with what a reader received of `senders` senders' requests
// 0 to `per_sender` - 1, each received request written down as `key_of`
// writes a sent one: a text that is no whole request of a sender, a
// request out of its sender's order, twice, or never. Empty when every
// request arrived once and whole.
inline std::vector<std::string> ArrivalFaults(
    const std::vector<std::string>& received, int senders, int per_sender,
    const std::function<std::string(const Request&)>& key_of) {
  std::map<std::string, std::pair<int, int>> expected;
  for (int sender = 1; sender <= senders; ++sender) {
    for (int n = 0; n < per_sender; ++n) {
      expected.emplace(key_of(StressRequest(sender, n)), std::make_pair(sender, n));
    }
  }
  std::vector<std::string> faults;
  std::map<std::pair<int, int>, int> arrivals;
  std::vector<int> next(static_cast<std::size_t>(senders) + 1, 0);
  for (const std::string& key : received) {
    const auto found = expected.find(key);
    if (found == expected.end()) {
      faults.push_back("not a whole request of a sender: " + key);
      continue;
    }
    const auto [sender, n] = found->second;
    const std::string which = "sender " + std::to_string(sender) + " request " + std::to_string(n);
    if (++arrivals[found->second] > 1) faults.push_back(which + " twice");
    if (n != next[static_cast<std::size_t>(sender)]) faults.push_back(which + " out of order");
    next[static_cast<std::size_t>(sender)] = n + 1;
  }
  for (const auto& [key, which] : expected) {
    if (arrivals.count(which) == 0) {
      faults.push_back("sender " + std::to_string(which.first) + " request " +
                       std::to_string(which.second) + " lost");
    }
  }
  return faults;
}

}  // namespace requests::test
