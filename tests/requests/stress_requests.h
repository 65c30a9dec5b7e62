// The requests of the stress test: each sender's n-th request, made the same
// way by the senders and by the test that checks what the reader received,
// so a request mixed from two (or cut short) is told from a whole one.
#pragma once

#include <string>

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

}  // namespace requests::test
