// quil on a terminal as a person meets it, in tmux: the shell's Tab
// completion, its history, Ctrl-C in a long listing and at the prompt, the
// pager (the person's $PAGER, or none when less is missing), data that
// holds escape sequences, and upgrade asking before it works.
#include "tests/support/terminal.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/tools/quil/quil_fixture.h"

namespace quil::test {
namespace {

class TerminalTest : public QuilCommandTest {
 protected:
  void SetUp() override {
    if (!Terminal::Available()) GTEST_SKIP() << "no tmux";
    std::filesystem::create_directory(File("home"));
  }

  // The quil command line in the test's directory, with a home of its own
  // (the shell's history file).
  std::string In(const std::string& args) const {
    return "cd " + ShellQuoted(dir_.path().string()) +
           " && HOME=" + ShellQuoted(File("home").string()) + " " + QUIL_BINARY + " " + args;
  }

  // Many customers: a listing that takes seconds to print.
  void MakeLongShop() {
    QuilOk("create shop.sc --from -", kShopSchema);
    std::string lines;
    for (int i = 0; i < 9000; ++i)
      lines += ",Name" + std::to_string(i) + ",,1,T\n";
    WriteFile(File("many.txt"), lines);
    QuilOk("import shop.sc Customer many.txt --delimited");
  }
};

TEST_F(TerminalTest, TabCompletesTablesColumnsAndTheConditionsConnectives) {
  MakeShop();
  Terminal terminal(In("shell shop.sc"));
  ASSERT_TRUE(terminal.WaitFor("SHOP> ")) << terminal.Screen();
  terminal.Type("show Cus");
  terminal.Press("Tab");
  ASSERT_TRUE(terminal.WaitFor("SHOP> show Customer ")) << terminal.Screen();
  // A column name gets no blank after it: the list goes on with ",".
  terminal.Type("--columns Na");
  terminal.Press("Tab");
  terminal.Type(",Cre");
  terminal.Press("Tab");
  ASSERT_TRUE(terminal.WaitFor("SHOP> show Customer --columns Name,Credit")) << terminal.Screen();
  // .AND. and .OR. are the connectives; there is no .NOT. to offer.
  terminal.Type(" --where \"Credit > 5 .O");
  terminal.Press("Tab");
  ASSERT_TRUE(terminal.WaitFor(".OR. ")) << terminal.Screen();
  terminal.Type("Active = ^T^ .N");
  terminal.Press("Tab");
  terminal.Type("\"");
  ASSERT_TRUE(terminal.WaitFor("Active = ^T^ .N\"")) << terminal.Screen();
  terminal.Press("C-u");
  terminal.Type("show Customer --columns Name,Credit --where \"Credit > 5\"");
  terminal.Press("Enter");
  ASSERT_TRUE(terminal.WaitFor("Jones    7.00")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("Name   Credit\n"
                                   "-----  ------\n"
                                   "Smith   12.50\n"
                                   "Jones    7.00\n"
                                   "SHOP>"),
            std::string::npos)
      << terminal.Screen();
}

TEST_F(TerminalTest, TheShellRemembersItsLinesAcrossSessions) {
  MakeShop();
  {
    Terminal terminal(In("shell shop.sc"));
    ASSERT_TRUE(terminal.WaitFor("SHOP> ")) << terminal.Screen();
    terminal.Type("show Customer --columns Id --limit 1");
    terminal.Press("Enter");
    ASSERT_TRUE(terminal.WaitFor("SHOP> ", 20)) << terminal.Screen();
    terminal.Type("quit");
    terminal.Press("Enter");
    ASSERT_TRUE(terminal.WaitForExit()) << terminal.Screen();
  }
  Terminal terminal(In("shell shop.sc"));
  ASSERT_TRUE(terminal.WaitFor("SHOP> ")) << terminal.Screen();
  terminal.Press("Up");
  ASSERT_TRUE(terminal.WaitFor("SHOP> quit")) << terminal.Screen();
  terminal.Press("Up");
  ASSERT_TRUE(terminal.WaitFor("SHOP> show Customer --columns Id --limit 1")) << terminal.Screen();
  terminal.Press("Enter");
  ASSERT_TRUE(terminal.WaitFor("--\n 1\nSHOP> ")) << terminal.Screen();
}

// Ctrl-C stops a long listing -- through a pager that shows the rows more
// slowly than they come, or through less -- and leaves the shell at its
// prompt; at the prompt it throws the line away. (Rows straight to the
// terminal outrun any look at the screen: the listing could end before
// the Ctrl-C arrives.)
TEST_F(TerminalTest, CtrlCStopsALongListingNotTheShell) {
  MakeLongShop();
  WriteFile(File("slowpager"),
            "#!/bin/sh\nwhile IFS= read -r line; do printf '%s\\n' \"$line\"; sleep 0.01; "
            "done\n");
  std::filesystem::permissions(File("slowpager"), std::filesystem::perms::owner_all);
  struct Case {
    const char* what;
    std::string environment;
    const char* leave;  // What the person presses after Ctrl-C.
  };
  const Case kCases[] = {{"slow pager", "PAGER=" + File("slowpager").string(), ""},
                         {"less", "", "q"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Terminal terminal(In("shell shop.sc"), c.environment);
    ASSERT_TRUE(terminal.WaitFor("SHOP> ")) << terminal.Screen();
    terminal.Type("show Customer --columns Name");
    terminal.Press("Enter");
    ASSERT_TRUE(terminal.WaitFor("Name1")) << terminal.Screen();
    terminal.Press("C-c");
    if (*c.leave != '\0') terminal.Press(c.leave);
    ASSERT_TRUE(terminal.WaitFor("(interrupted)\nSHOP> ")) << terminal.Screen();
    EXPECT_EQ(terminal.Screen().find("Name8999"), std::string::npos) << terminal.Screen();
    terminal.Type("tables --bogus");
    terminal.Press("C-c");
    terminal.Type("tables");
    terminal.Press("Enter");
    ASSERT_TRUE(terminal.WaitFor("Customer  base  CUST.DBF")) << terminal.Screen();
    EXPECT_NE(terminal.Screen().find("SHOP> tables --bogus^C\nSHOP> tables\n"), std::string::npos)
        << terminal.Screen();
  }
}

// The table form goes through the person's $PAGER; without one, and with
// no less on the PATH, it comes straight to the terminal.
TEST_F(TerminalTest, ShowPagesThroughThePagerThereIs) {
  MakeShop();
  {
    Terminal terminal(In("show shop.sc Customer --columns Name"),
                      "PAGER='sed s/Smith/paged-Smith/'");
    ASSERT_TRUE(terminal.WaitForExit()) << terminal.Screen();
    EXPECT_NE(terminal.Screen().find("paged-Smith"), std::string::npos) << terminal.Screen();
  }
  Terminal terminal(In("show shop.sc Customer --columns Name"), "-u PAGER PATH=/nowhere");
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.Screen();
  EXPECT_TRUE(terminal.Screen().starts_with("Name\n------\nSmith\nM\xC3\xBCller\nJones\n"))
      << terminal.Screen();
  EXPECT_EQ(terminal.Screen().find("not found"), std::string::npos) << terminal.Screen();
}

// An escape sequence in the data shows as text, it does not work on the
// terminal.
TEST_F(TerminalTest, EscapeSequencesInTheDataShowAsText) {
  QuilOk("create shop.sc --from -", kShopSchema);
  WriteFile(File("in.txt"), ",\x1b[2Jwiped,,1,T\n");
  QuilOk("import shop.sc Customer in.txt --delimited");
  for (const char* format : {"table", "csv", "json"}) {
    SCOPED_TRACE(format);
    Terminal terminal(In("show shop.sc Customer --columns Name --format " + std::string(format)),
                      "PAGER=cat");
    ASSERT_TRUE(terminal.WaitForExit()) << terminal.Screen();
    const std::string shown = std::string(format) == "json" ? "\\u001b[2Jwiped" : "\\x1B[2Jwiped";
    EXPECT_NE(terminal.Screen().find(shown), std::string::npos) << terminal.Screen();
  }
}

TEST_F(TerminalTest, UpgradeAsksBeforeItWorks) {
  MakeShop();
  std::filesystem::remove(File("CUST002.NDX"));
  {
    Terminal terminal(In("upgrade shop.sc"));
    ASSERT_TRUE(terminal.WaitFor("Do it? [y/N] ")) << terminal.Screen();
    terminal.Type("n");
    terminal.Press("Enter");
    ASSERT_TRUE(terminal.WaitFor("Nothing was changed.")) << terminal.Screen();
    ASSERT_TRUE(terminal.WaitForExit());
  }
  EXPECT_FALSE(std::filesystem::exists(File("CUST002.NDX")));
  Terminal terminal(In("upgrade shop.sc"));
  ASSERT_TRUE(terminal.WaitFor("Do it? [y/N] ")) << terminal.Screen();
  terminal.Type("y");
  terminal.Press("Enter");
  ASSERT_TRUE(terminal.WaitFor("Done.")) << terminal.Screen();
  EXPECT_TRUE(std::filesystem::exists(File("CUST002.NDX")));
}

}  // namespace
}  // namespace quil::test
