// The request client program on a real X display (an Xvfb server of the
// test's own), without a window manager and under openbox, in a folder made
// by `quil demo`, driven by xdotool as a person drives it: the problem typed
// with a line break, the name, a category chosen with a double click, Send;
// the three request files appear with the right bytes while the program
// says the request was sent, and Exit ends it.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/headless.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_test.h"

namespace quil::test {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kWait(15000);

class ClientOnX11 : public XSessionTest {
 protected:
  ClientOnX11() : XSessionTest("client_") {}

  void SetUp() override {
    XSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const CommandRun made =
        RunCommand(ShellQuoted(QUIL_PROGRAM) + " demo " + ShellQuoted(folder_.dir()) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
    // Started in the desk's folder, as the README says.
    client_ = &x_->Launch("/bin/sh", {"-c", "cd " + ShellQuoted(folder_.dir()) + " && exec " +
                                                ShellQuoted(QUIL_SUMMONA)});
    Watch(client_, "the client");
    window_ = x_->WaitForWindow("^Summona$");
    ASSERT_FALSE(window_.empty()) << "no client window; it wrote:\n" << client_->Output();
  }

  TempDir folder_;
  XProgram* client_ = nullptr;
  std::string window_;
};

TEST_P(ClientOnX11, ARequestTypedAndSentAppearsAsTheThreeRequestFiles) {
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the client never took the keyboard focus";
  // The problem has the focus from the start.
  ASSERT_TRUE(x_->Type("Printer jams"));
  ASSERT_TRUE(x_->Key("Return"));
  ASSERT_TRUE(x_->Type("every morning"));
  ASSERT_TRUE(x_->Key("alt+f"));
  ASSERT_TRUE(x_->Type("Ann Lee"));
  // "Backup", the second category, with a double click; then the pointer
  // goes away again.
  ASSERT_EQ(x_->Tool({"xdotool", "mousemove", "--window", window_, "262", "80", "click", "--repeat",
                      "2", "--delay", "80", "1"})
                .status,
            0);
  ASSERT_TRUE(x_->MovePointerAway());
  ASSERT_TRUE(x_->Key("alt+s"));
  const std::string box = x_->WaitForWindow("^Summona: Send$");
  ASSERT_FALSE(box.empty()) << "no box after Send";
  // The box shows once the files are in place.
  EXPECT_EQ(ReadFile(folder_.file("summona.001")), "Printer jams\r\r\nevery morning");
  EXPECT_EQ(ReadFile(folder_.file("summona.002")), "Backup");
  EXPECT_EQ(ReadFile(folder_.file("summona.003")), "Ann Lee");
  ASSERT_TRUE(x_->Screenshot(TestOutputPath(std::string("x11/client_sent_") +
                                            (GetParam() ? "openbox" : "no_wm") + ".png")));
  ASSERT_TRUE(x_->WaitForFocus(box));
  ASSERT_TRUE(x_->Key("Return"));
  EXPECT_TRUE(x_->WaitForNoWindow("^Summona: Send$"));

  // A second Send before the desk took the first: busy, nothing written.
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the focus did not come back from the box";
  ASSERT_TRUE(x_->Key("alt+s"));
  ASSERT_FALSE(x_->WaitForWindow("^Servica: Busy$").empty());
  EXPECT_EQ(ReadFile(folder_.file("summona.001")), "Printer jams\r\r\nevery morning");
  ASSERT_TRUE(x_->Key("Return"));
  EXPECT_TRUE(x_->WaitForNoWindow("^Servica: Busy$"));

  ASSERT_TRUE(x_->WaitForFocus(window_));
  ASSERT_TRUE(x_->Key("alt+e"));
  EXPECT_EQ(client_->WaitForExit(kWait), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ClientOnX11, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
}  // namespace quil::test
