// quil date: checks a date against a date picture and shows it as the
// engine stores it, or in another picture.
#include <string>
#include <vector>

#include "../command.h"

namespace quil::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: quil date [--to PICTURE] PICTURE DATE\n"
    "\n"
    "Reads DATE through the date picture PICTURE and prints it as the engine\n"
    "stores it (YYYYMMDD), or, with --to, as PICTURE2 shows it. A picture is\n"
    "made of D (day), M (month; MMM and MMMM for names), Y (year), W (weekday\n"
    "name), ~ (the day's suffix, as in 1st), _ (pad the next number with a\n"
    "space) and literal text between ^ characters. Two-digit years below 10\n"
    "are read as 20yy, the others as 19yy.\n"
    "\n"
    "  quil date DD/MM/YYYY 27/03/1993             prints 19930327\n"
    "  quil date --to \"D~ Mmmm YYYY\" YYMMDD 930327  prints 27th March 1993\n"
    "\n"
    "Exit status: 0 when the date is valid, 1 when the engine refuses the\n"
    "picture or the date (the reason on standard error), 2 on a usage error.\n";

int RunDate(std::span<const std::string_view> args) {
  std::string to_picture;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (IsHelp(args[i])) {
      PrintOut(kUsage);
      return kExitOk;
    }
    if (args[i] == "--to") {
      if (i + 1 == args.size()) return UsageError(kDateCommand, "--to needs a picture");
      to_picture = args[++i];
    } else if (args[i].starts_with("--")) {
      return UsageError(kDateCommand, "unknown option " + std::string(args[i]));
    } else {
      positional.emplace_back(args[i]);
    }
  }
  if (positional.size() != 2) return UsageError(kDateCommand, "expected PICTURE and DATE");

  const QXUSER user = Session();
  if (user == 0) return kExitEngineFailure;
  char message[256];
  if (DB_VALIDDATEFORMAT(positional[0].c_str(), message) == 0 ||
      (!to_picture.empty() && DB_VALIDDATEFORMAT(to_picture.c_str(), message) == 0)) {
    PrintError(std::string(message) + "\n");
    return kExitEngineFailure;
  }
  char date_string[9];
  if (QUIL_PARSEDATE(user, positional[1].c_str(), positional[0].c_str(), date_string, message) ==
      0) {
    PrintError(std::string(message) + "\n");
    return kExitEngineFailure;
  }
  if (to_picture.empty()) {
    PrintOut(std::string(date_string) + "\n");
    return kExitOk;
  }
  char text[256];
  if (QUIL_FORMATDATE(date_string, to_picture.c_str(), text, message) == 0) {
    PrintError(std::string(message) + "\n");
    return kExitEngineFailure;
  }
  PrintOut(std::string(text) + "\n");
  return kExitOk;
}

}  // namespace

const Command kDateCommand = {"date", "check a date against a date picture and reformat it", kUsage,
                              &RunDate};

}  // namespace quil::cli
