// Help files: the text format the help window (ordinal 43) reads, parsed
// into topics, and the lookups the help commands make.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quiltool {

struct HelpTopic {
  std::string title;
  std::vector<std::string> keywords;
  std::string text;  // Lines joined with "\r\n", trailing blank lines dropped.
};

// The topics of a help file's text. "@topic Title" starts a topic,
// "@keywords a, b" adds keywords to it, lines starting with "#" are
// comments, and every other line is text of the current topic (text before
// the first "@topic" goes to a topic titled "Contents"). Carriage returns at
// line ends are dropped. No topic at all: an empty list.
//
// The text is reflowed: the lines of a paragraph become one line (the
// window wraps it), blank lines stay between paragraphs, and a line keeps
// its own line where it plainly means to: a list item ("- ", "* ", "1. ",
// "a) "; its further lines join it), an indented line outside a list, a
// line holding a tab, and the line after one ending in ":".
std::vector<HelpTopic> ParseHelp(std::string_view file);

// The index of the topic `keyword` names: the first whose keywords, or else
// whose title, equal it without regard to case and blanks around it.
std::optional<std::size_t> FindHelpTopic(const std::vector<HelpTopic>& topics,
                                         std::string_view keyword);

}  // namespace quiltool
