// What the desk's tests on X share: the desk's window titles and quil run
// on the demo folder. Each test program defines QUIL_PROGRAM.
#pragma once

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace quil::test {

inline constexpr std::chrono::milliseconds kWait(15000);
inline constexpr char kMain[] = "^Servica Ver 1.1$";
inline constexpr char kBox[] = "^Servica$";

// quil with `args` (already quoted), expected to succeed; its output.
inline std::string Quil(const std::string& args) {
  const CommandRun run = RunCommand(ShellQuoted(QUIL_PROGRAM) + " " + args + " 2>&1");
  EXPECT_EQ(run.status, 0) << args << "\n" << run.out;
  return run.out;
}

}  // namespace quil::test
