/*
 * Splits help text into topics in one pass over its lines, and finds a topic again by keyword. The
 * topic being filled is the last in the list; its text is finished when another topic starts or
 * the input ends. The topics hold their own copies of the strings, so the input may go away after
 * parsing. A lookup returns a position in the list, which is good only while the list is
 * unchanged.
 */
#include "companion/help_file.h"

#include <cctype>

namespace quiltool {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

bool SameWords(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The word must end the line or be followed by a blank, so "@topics" is ordinary text and not a
// "@topic" line.
bool StartsWith(std::string_view line, std::string_view word) {
  return line.substr(0, word.size()) == word &&
         (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

void FinishText(HelpTopic& topic) {
  while (topic.text.ends_with("\r\n"))
    topic.text.resize(topic.text.size() - 2);
}

}  // namespace

std::vector<HelpTopic> ParseHelp(std::string_view file) {
  std::vector<HelpTopic> topics;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Only a "#" in the first column counts; an indented one is text.
    if (line.starts_with('#')) continue;
    if (StartsWith(line, "@topic")) {
      if (!topics.empty()) FinishText(topics.back());
      topics.push_back(HelpTopic{std::string(Trim(line.substr(6))), {}, {}});
      continue;
    }
    if (topics.empty()) {
      // Blank lines ahead of the first topic must not create a "Contents" topic.
      if (Trim(line).empty()) continue;
      topics.push_back(HelpTopic{"Contents", {}, {}});
    }
    HelpTopic& topic = topics.back();
    if (StartsWith(line, "@keywords")) {
      std::string_view rest = line.substr(9);
      while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        // Without a comma the whole rest is the last word. "a,, b" gives "a" and "b"; the empty
        // piece is skipped.
        const std::string_view word = Trim(rest.substr(0, comma));
        if (!word.empty()) topic.keywords.emplace_back(word);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      continue;
    }
    if (topic.text.empty() && Trim(line).empty()) continue;  // Blank lines before the text.
    // The break goes before a line, so blank lines inside the text survive: "a", "", "b" become
    // "a\r\n\r\nb".
    if (!topic.text.empty()) topic.text += "\r\n";
    topic.text += line;
  }
  if (!topics.empty()) FinishText(topics.back());
  return topics;
}

std::optional<std::size_t> FindHelpTopic(const std::vector<HelpTopic>& topics,
                                         std::string_view keyword) {
  // Keywords of all topics are tried before any title, so a keyword in a later topic wins over an
  // equal title in an earlier one.
  for (std::size_t i = 0; i < topics.size(); ++i) {
    for (const std::string& k : topics[i].keywords) {
      if (SameWords(k, keyword)) return i;
    }
  }
  for (std::size_t i = 0; i < topics.size(); ++i) {
    if (SameWords(topics[i].title, keyword)) return i;
  }
  return std::nullopt;
}

}  // namespace quiltool
