// The catalog viewer on a real X display (an Xvfb server of the test's own,
// under openbox): the demo catalog's request table in the engine's table
// viewer, the selection walked down with the keyboard past the rows that
// fit, every row reached once and in order, the table's cursor following
// it. What the viewer did is read from the lines it writes.
#include <algorithm>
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
constexpr int kSteps = 40;  // More rows than the viewer shows at once.

TEST(CatalogViewerOnX11, TheKeyboardWalksADemoTablePastThePageShown) {
  XSession::Options options;
  options.window_manager = true;
  XStart start = XSession::Start(options);
  if (start.server_unavailable) GTEST_SKIP() << start.why;
  ASSERT_TRUE(start.session) << start.why;
  XSession& x = *start.session;
  ASSERT_TRUE(x.MovePointerAway());
  const std::string demo = x.ScratchFile("demo");
  const CommandRun made =
      RunCommand(ShellQuoted(QUIL_PROGRAM) + " demo " + ShellQuoted(demo) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.out;

  XProgram& viewer = x.Launch(QUIL_CATALOG_VIEWER, {demo + "/srvca11.SC"});
  const std::string window = x.WaitForWindow("^Quil Catalog Viewer");
  ASSERT_FALSE(window.empty()) << viewer.Output();
  ASSERT_EQ(viewer.WaitForLine("READY", kWait), "READY srvca") << viewer.Output();
  ASSERT_TRUE(x.WaitForFocus(window)) << "the viewer never took the keyboard focus";

  std::vector<std::string> rows;
  for (int step = 0; step <= kSteps; ++step) {
    ASSERT_TRUE(x.Key("Down"));
    const std::string line = viewer.WaitForLine("SELECT", kWait);
    ASSERT_FALSE(line.empty()) << "step " << step << "\n" << viewer.Output();
    rows.push_back(line.substr(7));
  }
  const std::string shot = TestOutputPath("x11/catalog_viewer.png");
  std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
  EXPECT_TRUE(x.Screenshot(shot, window));

  // The primary key's order, each row once: nothing skipped or repeated
  // where the viewer loaded its next rows.
  std::vector<std::string> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(rows, sorted);
  EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end()) << "a row twice";
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(kSteps) + 1);
  if (HasFailure()) std::cerr << "--- the viewer wrote:\n" << viewer.Output();
}

}  // namespace
}  // namespace quil::test
