// The quil command as a person runs it: arguments in, text and an exit
// status out.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace quil {
namespace {

// The status starts at -1, which no case expects, so a run that never filled it in cannot pass.
// Quil fills the members by position, so their order matters.
struct QuilRun {
  int status = -1;
  std::string out;  // Standard output and standard error, in order.
};

// The arguments are pasted in unescaped, so a case does its own shell quoting, as in --to 'D~ Mmmm
// YYYY'. The closing 2>&1 folds error text into `out`.
QuilRun Quil(const std::string& args) {
  test::CommandRun ran = test::RunCommand(std::string(QUIL_BINARY) + " " + args + " 2>&1");
  return {ran.status, std::move(ran.out)};
}

TEST(QuilCommand, DateReadsThroughAPictureAndReformats) {
  struct Case {
    const char* args;
    int status;
    std::string out;
  };
  // Status 0 goes with a converted date, 1 with a refused date or picture. Two-digit years fall in
  // either century: 010203 under DDMMYY is 1 February 2003, while 930327 under YYMMDD is in 1993.
  const Case kCases[] = {
      {"date DD/MM/YYYY 27/03/1993", 0, "19930327\n"},
      {"date DDMMYY 010203", 0, "20030201\n"},
      {"date --to 'D~ Mmmm YYYY' YYMMDD 930327", 0, "27th March 1993\n"},
      {"date --to MMM YYYYMMDD 20241231", 0, "DEC\n"},
      {"date DD/MM/YYYY 31/04/2024", 1, "April, June, September and November have only 30 days.\n"},
      {"date MM/DD/YYYY 3/4/2001", 1, "The date does not match the date format.\n"},
      {"date DM 111", 1,
       "Date format string \"DM\" may produce ambiguous dates (e.g. does 111 = 1 11 or 11 1). "
       "Use multiple \"D\" or \"M\" symbols or some delimiting text between the symbols.\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    const QuilRun run = Quil(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(QuilCommand, UsageErrorsExitWithTwoAndHelpWithZero) {
  struct Case {
    const char* args;
    int status;
    const char* starts_with;
  };
  // Status 2 marks a command line that cannot be used, as against the 1 of a refused date above.
  // The test creates no x.sc, so those cases expect the bad option to be reported, not the absent
  // catalog.
  const Case kCases[] = {
      // No command is a question: the help answers it.
      {"", 0, "quil: inspect, query and change"},
      {"--help", 0, "quil: inspect, query and change"},
      {"help", 0, "quil: inspect, query and change"},
      {"help show", 0, "Print the rows of a table"},
      {"help frobnicate", 2, "quil: unknown command \"frobnicate\"; `quil help` lists them."},
      {"--version", 0, "quil 1.5\n"},
      {"frobnicate", 2, "quil: unknown command \"frobnicate\"; `quil help` lists the commands."},
      {"--user 'bad user!' tables x.sc", 2,
       "--user: a user id has 1 to 8 of the characters 0-9 @ A-Z _ a-z"},
      {"show x.sc T --limit -1", 2, "--limit: a number of rows, 0 or more"},
      // A character the engine's character set lacks would become "?".
      {"demo \xE6\x97\xA5\xE6\x9C\xAC", 2,
       "quil: the argument \"\xE6\x97\xA5\xE6\x9C\xAC\" has characters outside Windows-1252, "
       "the engine's character set (they would become \"?\").\n"},
      {"date --help", 0, "Check a date against a date picture"},
      {"date YYYYMMDD", 2, "DATE is required"},
      {"date --to", 2, "--to: 1 required TEXT missing"},
      {"date --bogus YYYYMMDD 19930327", 2, "The following argument was not expected: --bogus"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    const QuilRun run = Quil(c.args);
    EXPECT_EQ(run.status, c.status);
    // Just the beginning is compared, since help and usage text may go on after it; a failure
    // prints the whole output.
    EXPECT_TRUE(run.out.starts_with(c.starts_with)) << run.out;
  }
}

}  // namespace
}  // namespace quil
