// The fixture the end-to-end tests on X share: each test runs on a fresh X
// server, with a window manager (openbox) when its parameter is true and
// without one when it is false, as a person's desktop may be either.
//
//   class DeskOnX11 : public XSessionTest {
//     void SetUp() override {
//       XSessionTest::SetUp();
//       if (IsSkipped() || HasFatalFailure()) return;
//       desk_ = &x_->Launch(...);
//       Watch(desk_, "the desk");
//     }
//   };
//   INSTANTIATE_TEST_SUITE_P(WindowManager, DeskOnX11, testing::Bool());
//
// A test is skipped only where no X server can be had. A failed test keeps
// a screenshot as x11/<prefix><test>_<openbox|no_wm>_failed.png among the
// test outputs and prints what the watched programs wrote.
#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/headless.h"
#include "tests/support/x11_session.h"

namespace quil::test {

class XSessionTest : public testing::TestWithParam<bool> {
 protected:
  // `prefix` goes before the test's name in its screenshot's name.
  explicit XSessionTest(std::string prefix = "") : prefix_(std::move(prefix)) {}

  void SetUp() override {
    XSession::Options options;
    options.window_manager = GetParam();
    XStart start = XSession::Start(options);
    if (start.server_unavailable) GTEST_SKIP() << start.why;
    ASSERT_TRUE(start.session) << start.why;
    x_ = std::move(start.session);
    ASSERT_TRUE(x_->MovePointerAway());
  }

  void TearDown() override {
    if (x_ != nullptr && HasFailure()) {
      x_->Screenshot(TestOutputPath("x11/" + prefix_ + Name() + "_failed.png"));
      for (const auto& [program, what] : watched_) {
        std::cerr << "--- " << what << " wrote:\n" << program->Output();
      }
    }
    x_.reset();
  }

  // The test's name without its parameter, and the window manager.
  std::string Name() const {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    return test.substr(0, test.find('/')) + (GetParam() ? "_openbox" : "_no_wm");
  }

  // A program whose output a failed test prints, under `what`.
  void Watch(XProgram* program, std::string what) {
    watched_.emplace_back(program, std::move(what));
  }

  std::unique_ptr<XSession> x_;

 private:
  std::string prefix_;
  std::vector<std::pair<XProgram*, std::string>> watched_;
};

}  // namespace quil::test
