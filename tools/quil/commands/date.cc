// quil date: checks a date against a date picture and shows it as the
// engine stores it, or in another picture.
#include <memory>
#include <string>

#include "../command.h"

namespace quil::cli {
namespace {

// Turns a date text into the engine's YYYYMMDD form through one picture, then optionally out
// through a second. RunDate validates the pictures first, parses into an eight-digit string, and
// either prints that string or formats it again. The validating, parsing and formatting calls
// share one message buffer; when one refuses, Fail prints that text and supplies the exit status.
constexpr const char* kDescription =
    "Reads DATE through the date picture PICTURE and prints it as the engine stores it\n"
    "(YYYYMMDD), or, with --to, as another picture shows it. A picture is made of D (day),\n"
    "M (month; MMM and MMMM for names), Y (year), W (weekday name), ~ (the day's suffix, as\n"
    "in 1st), _ (pad the next number with a space) and literal text between ^ characters.\n"
    "A two-digit year is the year ending in those digits from 89 years before this year to\n"
    "10 years after it (in 2025: 00 to 35 are 2000 to 2035, 36 to 99 are 1936 to 1999).\n"
    "\n"
    "  quil date DD/MM/YYYY 27/03/1993               prints 19930327\n"
    "  quil date --to \"D~ Mmmm YYYY\" YYMMDD 930327   prints 27th March 1993\n"
    "\n"
    "Exit status: 0 when the date is valid, 1 when the engine refuses the picture or the\n"
    "date (the reason on standard error), 2 on a usage error.";

struct DateOptions {
  std::string picture;
  std::string date;
  std::string to_picture;
};

// Returning the status lets each refusal be printed and returned in one statement.
int Fail(const char* message) {
  PrintError(std::string(message) + "\n");
  return kExitEngineFailure;
}

int RunDate(const DateOptions& options) {
  const QXUSER user = Session();
  if (user == 0) return kExitEngineFailure;
  char message[256];
  if (DB_VALIDDATEFORMAT(options.picture.c_str(), message) == 0) return Fail(message);
  // An empty to_picture stands for no --to. A given one is checked before the date is read, so
  // with a bad picture and a bad date the picture is what gets reported.
  if (!options.to_picture.empty() && DB_VALIDDATEFORMAT(options.to_picture.c_str(), message) == 0)
    return Fail(message);
  // Eight digits and the terminating null, as in 19930327.
  char date_string[9];
  if (QUIL_PARSEDATE(user, options.date.c_str(), options.picture.c_str(), date_string, message) ==
      0)
    return Fail(message);
  if (options.to_picture.empty()) {
    PrintOut(std::string(date_string) + "\n");
    return kExitOk;
  }
  char text[256];
  if (QUIL_FORMATDATE(date_string, options.to_picture.c_str(), text, message) == 0)
    return Fail(message);
  PrintOut(std::string(text) + "\n");
  return kExitOk;
}

}  // namespace

void RegisterDate(CLI::App& app) {
  auto options = std::make_shared<DateOptions>();
  CLI::App* date =
      app.add_subcommand("date", "Check a date against a date picture and reformat it");
  date->footer(kDescription);
  date->add_option("PICTURE", options->picture, "The picture DATE is written in")->required();
  date->add_option("DATE", options->date, "The date to read")->required();
  date->add_option("--to", options->to_picture, "Print the date through this picture instead");
  // Copying the shared pointer keeps the bound strings alive until parsing runs the callback.
  date->callback([options] { SetExitStatus(RunDate(*options)); });
}

}  // namespace quil::cli
