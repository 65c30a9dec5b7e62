// The world most storage-file tests start from: a fresh directory, a session
// (SessionTest, with the engine's own delivery) that is current while the
// test runs (so file objects report to it), and its warning text.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "storage/current_session.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace quil::storage {

class FileTest : public test::SessionTest {
 protected:
  FileTest()
      : SessionTest("FILES", test::Delivery::kMessageBoxes),
        current_(std::make_unique<ScopedCurrentUser>(user_)) {}

  // The warning entries so far, leaving the list empty.
  std::string TakeWarnings() { return session().warnings().Take(); }
  std::string Path(const std::string& name) const { return dir_.file(name); }

  test::TempDir dir_;
  std::unique_ptr<ScopedCurrentUser> current_;
};

// The separator between warning entries.
inline std::string Entries(std::initializer_list<std::string> entries) {
  std::string text;
  for (const std::string& entry : entries) {
    if (!text.empty()) text += frame::WarningList::kSeparator;
    text += entry;
  }
  return text;
}

}  // namespace quil::storage
