// The desk program itself on a real X display (an Xvfb server of the
// test's own), with and without a window manager, driven by xdotool as a
// person drives it with the keyboard: on a demo catalog (its history
// emptied, so the moved request is the one row there) a request is typed
// and saved, chosen in the list, moved to the history, seen in the history
// window, and the desk is closed; then `quil show` finds the request in the
// history and no longer among the open requests.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/headless.h"
#include "tests/support/process.h"
#include "tests/support/x11_session.h"

namespace quil::test {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kWait(15000);
constexpr char kMain[] = "^Servica Ver 1.1$";
constexpr char kBox[] = "^Servica$";
constexpr char kHistory[] = "^Servica: History$";

std::string Quil(const std::string& args) {
  const CommandRun run = RunCommand(ShellQuoted(QUIL_PROGRAM) + " " + args + " 2>&1");
  EXPECT_EQ(run.status, 0) << args << "\n" << run.out;
  return run.out;
}

class DeskOnX11 : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    XSession::Options options;
    options.window_manager = GetParam();
    XStart start = XSession::Start(options);
    if (start.server_unavailable) GTEST_SKIP() << start.why;
    ASSERT_TRUE(start.session) << start.why;
    x_ = std::move(start.session);
    ASSERT_TRUE(x_->MovePointerAway());
    demo_ = x_->ScratchFile("demo");
    Quil("demo " + ShellQuoted(demo_));
    Quil("do " + ShellQuoted(demo_ + "/srvca11.SC") + " " + ShellQuoted("DELETE history"));
    // Started in the folder that holds its catalog, as a person starts it.
    desk_ = &x_->Launch("/bin/sh", {"-c", "cd " + ShellQuoted(demo_) + " && exec " +
                                              ShellQuoted(QUIL_DESK_PROGRAM)});
    window_ = x_->WaitForWindow(kMain);
    ASSERT_FALSE(window_.empty()) << "no desk window; the desk "
                                  << (desk_->Running() ? "runs" : "has ended") << " and wrote:\n"
                                  << desk_->Output();
  }

  void TearDown() override {
    if (x_ != nullptr && HasFailure()) {
      x_->Screenshot(TestOutputPath("x11/" + Name() + "_failed.png"));
      std::cerr << "--- the desk wrote:\n" << desk_->Output();
    }
    x_.reset();
  }

  std::string Name() const {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    return test.substr(0, test.find('/')) + (GetParam() ? "_openbox" : "_no_wm");
  }

  // Keys one after the other, as xdotool names them.
  bool Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      if (!x_->Key(key)) return false;
    }
    return true;
  }

  // The desk's "Servica" box says its piece; Enter closes it and the keys
  // go back to the window that had them.
  void AnswerBox(const std::string& window) {
    const std::string box = x_->WaitForWindow(kBox);
    ASSERT_FALSE(box.empty()) << "no box";
    ASSERT_TRUE(x_->WaitForFocus(box)) << "the box has not the keys";
    ASSERT_TRUE(x_->Key("Return"));
    ASSERT_TRUE(x_->WaitForNoWindow(kBox));
    ASSERT_TRUE(x_->WaitForFocus(window)) << "the keys did not come back from the box";
  }

  std::unique_ptr<XSession> x_;
  XProgram* desk_ = nullptr;
  std::string demo_;
  std::string window_;
};

TEST_P(DeskOnX11, ARequestTypedSavedAndMovedIsInTheHistory) {
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the desk never took the keyboard focus";
  // The Number field has the focus and the next number: request 1 instead,
  // which the list shows first.
  ASSERT_TRUE(Keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
  ASSERT_TRUE(x_->Type("1"));
  ASSERT_TRUE(x_->Key("alt+o"));
  ASSERT_TRUE(x_->Type("Xavier Quill"));
  ASSERT_TRUE(x_->Key("alt+d"));
  ASSERT_TRUE(x_->Type("The plotter prints, then stops."));
  ASSERT_TRUE(x_->Key("alt+v"));  // Save: "Entry Added to Servica Database."
  ASSERT_NO_FATAL_FAILURE(AnswerBox(window_));

  // Save left the keys in Date; two Tabs on is the list. Down selects its
  // first row, Up brings the row before it (the new request 1), Enter
  // loads it into the fields.
  ASSERT_TRUE(Keys({"Tab", "Tab", "Down", "Up", "Return"}));
  ASSERT_TRUE(x_->Key("Tab"));    // To Originator, whose Alt letters work.
  ASSERT_TRUE(x_->Key("alt+e"));  // Move: "Entry Added to History Database."
  ASSERT_NO_FATAL_FAILURE(AnswerBox(window_));

  ASSERT_TRUE(x_->Key("alt+h"));
  const std::string history = x_->WaitForWindow(kHistory);
  ASSERT_FALSE(history.empty());
  ASSERT_TRUE(x_->WaitForFocus(history));
  if (GetParam()) {
    // A caption alone: the window manager is offered no close function.
    const std::vector<unsigned long> hints = x_->MotifHints(history);
    ASSERT_GE(hints.size(), 2u);
    EXPECT_NE(hints[0] & 0x1, 0u) << "functions given";
    EXPECT_EQ(hints[1] & 0x20, 0u) << "no close function";
  }
  // The list holds the moved request: selected, Delete asks about it (and
  // No keeps it).
  ASSERT_TRUE(Keys({"Down", "Tab"}));
  const std::string shot = TestOutputPath("x11/" + Name() + "_history.png");
  std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
  EXPECT_TRUE(x_->Screenshot(shot, history));
  ASSERT_TRUE(x_->Key("alt+e"));
  ASSERT_FALSE(x_->WaitForWindow("^Confirm Delete$").empty()) << "no row in the history list";
  ASSERT_TRUE(x_->Key("Return"));  // The default, No.
  ASSERT_TRUE(x_->WaitForNoWindow("^Confirm Delete$"));
  ASSERT_TRUE(x_->WaitForFocus(history));
  ASSERT_TRUE(x_->Key("alt+d"));  // Done.
  ASSERT_TRUE(x_->WaitForNoWindow(kHistory));
  ASSERT_TRUE(x_->WaitForFocus(window_));

  ASSERT_TRUE(x_->Key("alt+F4"));
  EXPECT_EQ(desk_->WaitForExit(kWait), 0) << "the desk did not end";

  const std::string catalog = ShellQuoted(demo_ + "/srvca11.SC");
  const std::string moved = Quil("show " + catalog + " history");
  EXPECT_NE(moved.find("Xavier Quill"), std::string::npos) << moved;
  EXPECT_NE(moved.find("The plotter prints, then stops."), std::string::npos) << moved;
  const std::string open = Quil("show " + catalog + " srvca");
  EXPECT_EQ(open.find("Xavier Quill"), std::string::npos) << "still an open request";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DeskOnX11, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
}  // namespace quil::test
