#include "companion/help_file.h"

#include <cctype>
#include <string>
#include <vector>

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

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

// A list item: "- ", "* ", "+ " or a bullet, a number with "." or ")"
// ("1. ", "12) "), or a letter with ")" ("a) "), after any indentation.
bool StartsListItem(std::string_view line) {
  std::string_view s = Trim(line);
  if (s.size() < 2) return false;
  if ((s[0] == '-' || s[0] == '*' || s[0] == '+' || s[0] == '\x95') && IsBlank(s[1])) return true;
  std::size_t n = 0;
  while (n < s.size() && IsDigit(s[n]))
    ++n;
  if (n > 0) return n + 1 < s.size() && (s[n] == '.' || s[n] == ')') && IsBlank(s[n + 1]);
  return s.size() > 2 && std::isalpha(static_cast<unsigned char>(s[0])) != 0 && s[1] == ')' &&
         IsBlank(s[2]);
}

// A topic's text as the window shows it. The file's lines are wrapped by
// hand, so the lines of a paragraph run together into one and the window
// wraps it to its width; a blank line stays, between paragraphs. A line
// stands on its own where it plainly means to: a list item starts a line
// (its further lines join it); an indented line outside a list item, or
// one holding a tab, keeps its layout; and after a line ending in ":" (a
// heading or a lead-in) the next line starts anew.
class TextBuilder {
 public:
  void Add(std::string_view line) {
    if (Trim(line).empty()) {
      if (!lines_.empty()) lines_.emplace_back();
      open_ = in_item_ = false;
      return;
    }
    const bool indented = IsBlank(line.front());
    if (line.find('\t', line.find_first_not_of(" \t")) != std::string_view::npos) {
      Start(TrimEnd(line), false, false);
    } else if (StartsListItem(line)) {
      Start(TrimEnd(line), true, true);
    } else if (open_ && (!indented || in_item_)) {
      lines_.back() += ' ';
      lines_.back() += Trim(line);
    } else if (indented) {
      Start(TrimEnd(line), false, false);
    } else {
      Start(Trim(line), true, false);
    }
    if (TrimEnd(line).ends_with(':')) open_ = false;
  }

  // The lines joined with "\r\n", without blank lines at the end.
  std::string Text() {
    while (!lines_.empty() && lines_.back().empty())
      lines_.pop_back();
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (i > 0) text += "\r\n";
      text += lines_[i];
    }
    return text;
  }

 private:
  void Start(std::string_view line, bool open, bool item) {
    lines_.emplace_back(line);
    open_ = open;
    in_item_ = item;
  }

  std::vector<std::string> lines_;
  bool open_ = false;     // The last line takes the next one as its continuation.
  bool in_item_ = false;  // The last line is (the start of) a list item.
};

}  // namespace

std::vector<HelpTopic> ParseHelp(std::string_view file) {
  std::vector<HelpTopic> topics;
  TextBuilder text;
  const auto finish = [&] {
    if (!topics.empty()) topics.back().text = text.Text();
    text = TextBuilder();
  };
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with('#')) continue;
    if (StartsWith(line, "@topic")) {
      finish();
      topics.push_back(HelpTopic{std::string(Trim(line.substr(6))), {}, {}});
      continue;
    }
    if (topics.empty()) {
      if (Trim(line).empty()) continue;
      topics.push_back(HelpTopic{"Contents", {}, {}});
    }
    if (StartsWith(line, "@keywords")) {
      std::string_view rest = line.substr(9);
      while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view word = Trim(rest.substr(0, comma));
        if (!word.empty()) topics.back().keywords.emplace_back(word);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      continue;
    }
    text.Add(line);
  }
  finish();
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
