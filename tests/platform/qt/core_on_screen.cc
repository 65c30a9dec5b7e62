// The window core's own tests, run with the Qt screen attached for each
// test (a test that attaches a backend of its own replaces it for its
// length): what the core promises holds with the screen there too.
//
// Two of them are about the world without a screen and run without it here
// as well: they expect a 640 x 480 screen and windows without frames, where
// the Qt screen has its own size and the original's frame metrics.
#include <string>

#include <gtest/gtest.h>

#include "platform/qt/qt_backend.h"

namespace plat::test {
namespace {

bool WithoutScreen(const testing::TestInfo& test) {
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  return name == "WindowLifecycleTest.ParentAndTwoChildrenHearTheOriginalsOrder" ||
         name == "WindowLifecycleTest.DefaultPositionAndSizeForOverlappedWindowsOnly";
}

class ScreenForEachTest : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& test) override {
    if (!WithoutScreen(test)) AttachQtBackend();
  }
  void OnTestEnd(const testing::TestInfo& /*test*/) override { DetachQtBackend(); }
};

const bool kListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ScreenForEachTest);
  return true;
}();

}  // namespace
}  // namespace plat::test
