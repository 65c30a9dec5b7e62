// What the window-core tests share: a fixture on the virtual clock that
// checks no window outlives its test, a class registered for the length of a
// scope, and a procedure that writes every message it sees into a log as one
// readable line ("P WM_SIZE 200,100"), so a test compares whole sequences.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace plat::test {

// Lines of the message log. A window is named by the title it was created
// with, read from WM_NCCREATE's CREATESTRUCT.
std::vector<std::string>& Log();
std::string MessageName(UINT message);
// Logs the message, then passes it to DefWindowProc. WM_GETTEXT and
// WM_GETTEXTLENGTH are not logged, so a test may read titles freely.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Adds a line of the test's own to the log, under the window's name.
void LogLine(HWND hwnd, const std::string& what);

// A class registered for the life of the object.
class ScopedClass {
 public:
  ScopedClass(const char* name, WNDPROC proc, int window_extra = 0, int class_extra = 0);
  ~ScopedClass();
  ScopedClass(const ScopedClass&) = delete;
  ScopedClass& operator=(const ScopedClass&) = delete;

  ATOM atom() const { return atom_; }
  const char* name() const { return name_.c_str(); }

 private:
  std::string name_;
  ATOM atom_;
};

// On the virtual clock, with an empty log; at the end the queue is drained
// and every window the test made must be gone.
class CoreTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  std::size_t windows_at_start_ = 0;
};

// A top-level window of `class_name` with the title `name`, 200 x 100 at (10, 20).
HWND MakeTopLevel(const char* class_name, const char* name, DWORD style = WS_OVERLAPPED);
// A child of `parent` with the id `id`, 50 x 30 at (5, 6).
HWND MakeChild(const char* class_name, const char* name, HWND parent, WORD id,
               DWORD style = WS_CHILD);

}  // namespace plat::test
