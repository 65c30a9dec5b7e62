// A request from the client to the desk on a real X display (an Xvfb server
// of the test's own), with and without a window manager, driven by xdotool
// as a person drives both programs in one folder made by `quil demo`: the
// client sends a request and ends, the desk (polling every half second, a
// setting for tests) offers it in its help-request dialog, and the support
// person answers it now, or later and then with the Answer button, and
// saves it; `quil show` finds each request among the open ones and nothing
// left in the "later" table.
//
// The client is done before the desk starts, so that the desk's dialog
// cannot take the keys from the client's own box halfway through.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/desk/desk_x11.h"
#include "tests/support/headless.h"
#include "tests/support/process.h"
#include "tests/support/x11_test.h"

namespace quil::test {
namespace {

using std::chrono::milliseconds;

constexpr char kHelpRequest[] = "^Servica: Help Request$";
constexpr char kClient[] = "^Summona$";
constexpr char kSent[] = "^Summona: Send$";

class IntakeOnX11 : public XSessionTest {
 protected:
  IntakeOnX11() : XSessionTest("intake_") {}

  void SetUp() override {
    XSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    demo_ = x_->ScratchFile("demo");
    Quil("demo " + ShellQuoted(demo_));
    Quil("do " + ShellQuoted(Catalog()) + " " + ShellQuoted("DELETE later"));
  }

  std::string Catalog() const { return demo_ + "/srvca11.SC"; }

  // Started in the demo folder, as a person starts it.
  XProgram& LaunchIn(const char* program, const std::vector<std::string>& env = {}) {
    return x_->Launch("/bin/sh",
                      {"-c", "cd " + ShellQuoted(demo_) + " && exec " + ShellQuoted(program)}, env);
  }

  // The client: the problem in two lines, the name, a category when
  // `with_category` (the second of the list, chosen with a double click),
  // Send, the box that says it went, and Exit.
  void SendFromClient(const std::string& first_line, const std::string& second_line,
                      const std::string& from, bool with_category) {
    client_ = &LaunchIn(QUIL_SUMMONA);
    Watch(client_, "the client");
    const std::string window = x_->WaitForWindow(kClient);
    ASSERT_FALSE(window.empty()) << "no client window";
    ASSERT_TRUE(x_->WaitForFocus(window)) << "the client never took the keys";
    ASSERT_TRUE(x_->Type(first_line));
    ASSERT_TRUE(x_->Key("Return"));
    ASSERT_TRUE(x_->Type(second_line));
    ASSERT_TRUE(x_->Key("alt+f"));
    ASSERT_TRUE(x_->Type(from));
    if (with_category) {
      ASSERT_EQ(x_->Tool({"xdotool", "mousemove", "--window", window, "262", "80", "click",
                          "--repeat", "2", "--delay", "80", "1"})
                    .status,
                0);
      ASSERT_TRUE(x_->MovePointerAway());
    }
    ASSERT_TRUE(x_->Key("alt+s"));
    const std::string box = x_->WaitForWindow(kSent);
    ASSERT_FALSE(box.empty()) << "no box after Send";
    ASSERT_TRUE(x_->WaitForFocus(box));
    ASSERT_TRUE(x_->Key("Return"));
    ASSERT_TRUE(x_->WaitForNoWindow(kSent));
    ASSERT_TRUE(x_->WaitForFocus(window));
    ASSERT_TRUE(x_->Key("alt+e"));
    ASSERT_EQ(client_->WaitForExit(kWait), 0) << "the client did not end";
  }

  // The desk, until its help-request dialog offers the waiting request and
  // has the keys.
  void StartDeskUntilTheDialog() {
    desk_ = &LaunchIn(QUIL_DESK_PROGRAM, {"QUIL_DESK_POLL_MS=500"});
    Watch(desk_, "the desk");
    main_ = x_->WaitForWindow(kMain);
    ASSERT_FALSE(main_.empty()) << "no desk window";
    const std::string dialog = x_->WaitForWindow(kHelpRequest);
    ASSERT_FALSE(dialog.empty()) << "no help-request dialog within a poll";
    ASSERT_TRUE(x_->WaitForFocus(dialog)) << "the dialog has not the keys";
  }

  // A "Servica" box, answered with Enter; the keys go back to the desk.
  void AnswerBox() {
    const std::string box = x_->WaitForWindow(kBox);
    ASSERT_FALSE(box.empty()) << "no box";
    ASSERT_TRUE(x_->WaitForFocus(box)) << "the box has not the keys";
    ASSERT_TRUE(x_->Key("Return"));
    ASSERT_TRUE(x_->WaitForNoWindow(kBox));
    ASSERT_TRUE(x_->WaitForFocus(main_)) << "the keys did not come back from the box";
  }

  void SaveAndExit() {
    ASSERT_TRUE(x_->Key("alt+v"));  // "Entry Added to Servica Database."
    ASSERT_NO_FATAL_FAILURE(AnswerBox());
    ASSERT_TRUE(x_->Key("alt+F4"));
    EXPECT_EQ(desk_->WaitForExit(kWait), 0) << "the desk did not end";
  }

  std::string demo_;
  XProgram* client_ = nullptr;
  XProgram* desk_ = nullptr;
  std::string main_;
};

TEST_P(IntakeOnX11, ARequestSentFromTheClientIsAnsweredNowOrLaterAndSaved) {
  ASSERT_NO_FATAL_FAILURE(SendFromClient("Printer jams", "every morning", "Ann Lee", true));
  ASSERT_NO_FATAL_FAILURE(StartDeskUntilTheDialog());
  ASSERT_TRUE(x_->Key("alt+a"));  // Answer Now: the request in the fields.
  ASSERT_TRUE(x_->WaitForNoWindow(kHelpRequest));
  ASSERT_TRUE(x_->WaitForFocus(main_));
  ASSERT_NO_FATAL_FAILURE(SaveAndExit());

  ASSERT_NO_FATAL_FAILURE(SendFromClient("Mail stuck", "in the outbox", "Bo Dahl", false));
  ASSERT_NO_FATAL_FAILURE(StartDeskUntilTheDialog());
  ASSERT_TRUE(x_->Key("alt+l"));  // Answer Later: "Entry Added to Answer Later Database."
  ASSERT_NO_FATAL_FAILURE(AnswerBox());
  ASSERT_TRUE(x_->WaitForNoWindow(kHelpRequest));
  ASSERT_TRUE(x_->Key("alt+n"));  // Answer: the waiting request in the fields.
  ASSERT_NO_FATAL_FAILURE(SaveAndExit());

  const std::string open = Quil("show " + ShellQuoted(Catalog()) + " srvca");
  for (const char* text : {"Ann Lee", "Printer jams", "every morning", "Backup", "Bo Dahl",
                           "Mail stuck", "in the outbox"}) {
    EXPECT_NE(open.find(text), std::string::npos) << text << " is not in\n" << open;
  }
  const std::string later = Quil("show " + ShellQuoted(Catalog()) + " later");
  EXPECT_EQ(later.find("Bo Dahl"), std::string::npos) << "still waiting:\n" << later;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, IntakeOnX11, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
}  // namespace quil::test
