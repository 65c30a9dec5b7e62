// Message boxes: the test hook answers and sees the call exactly; without a
// hook and a display the box writes its caption and text to standard error
// as UTF-8 and is answered with its default button.
#include <string>

#include <gtest/gtest.h>

#include "platform/api/dialog.h"
#include "platform/api/test_hooks.h"
#include "platform/core/message_box_text.h"
#include "tests/platform/core/core_fixture.h"
#include "tests/support/message_boxes.h"

namespace plat {
namespace {

TEST(MessageBoxHook, HookSeesTheCallAndGivesTheAnswer) {
  quil::test::MessageBoxRecorder boxes;
  boxes.Answer({IDNO});
  EXPECT_EQ(MessageBox(HWND(0x1005), "Invalid User handle.", "QUILPREV : DB_SetWorkDirectory",
                       MB_TASKMODAL | MB_ICONSTOP | MB_YESNO),
            IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Heap text", nullptr, MB_OK), IDOK);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  const MessageBoxCall& first = boxes.boxes()[0];
  EXPECT_EQ(first.owner, HWND(0x1005));
  EXPECT_EQ(first.text, "Invalid User handle.");
  EXPECT_EQ(first.caption, "QUILPREV : DB_SetWorkDirectory");
  EXPECT_EQ(first.flags, MB_TASKMODAL | MB_ICONSTOP | MB_YESNO);
  EXPECT_EQ(boxes.boxes()[1].caption, "Error");  // A null caption reads "Error".
}

// The fault: the hook's function object destroyed while it runs.
TEST(MessageBoxHook, HookMayRemoveItselfWhileAnswering) {
  SetMessageBoxHook([](const MessageBoxCall& call) {
    const std::string kept = call.text;
    SetMessageBoxHook({});
    return kept == "bye" ? IDCANCEL : IDOK;
  });
  EXPECT_EQ(MessageBox(nullptr, "bye", "RDBMS", MB_OKCANCEL), IDCANCEL);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "after", "RDBMS", MB_OKCANCEL), IDOK);  // Fallback now.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "RDBMS: after\n");
}

TEST(MessageBoxFallback, WritesCaptionAndTextAndAnswersTheDefaultButton) {
  struct Case {
    const char* caption;
    const char* text;
    UINT flags;
    int answer;
    const char* written;
  };
  const Case kCases[] = {
      {"RDBMS", "Out of Memory.", MB_TASKMODAL | MB_ICONSTOP, IDOK, "RDBMS: Out of Memory.\n"},
      {"Heap Error", "one\r\ntwo", MB_TASKMODAL, IDOK, "Heap Error: one\ntwo\n"},
      {"Servica", "Delete?", MB_YESNO | MB_DEFBUTTON2, IDNO, "Servica: Delete?\n"},
      {"Servica", "Save?", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, "Servica: Save?\n"},
      {"Disk", "Retry?", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY, "Disk: Retry?\n"},
      {"Disk", "Again?", MB_RETRYCANCEL, IDRETRY, "Disk: Again?\n"},
      {"Go", "Past the last button", MB_OKCANCEL | MB_DEFBUTTON3, IDOK,
       "Go: Past the last button\n"},
      {nullptr, nullptr, MB_OK, IDOK, "Error: \n"},
      {"Caf\xE9", "\x93quoted\x94 \x80 5\xB0", MB_OK, IDOK,
       "Caf\xC3\xA9: \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC 5\xC2\xB0\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.written);
    testing::internal::CaptureStderr();
    const int answer = MessageBox(nullptr, c.text, c.caption, c.flags);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
    EXPECT_EQ(answer, c.answer);
  }
}

// The report reaches a UTF-8 terminal: Windows-1252 texts are converted.
TEST(MessageBoxFallback, TheReportIsUtf8) {
  EXPECT_EQ(FallbackReport("Caf\xe9", "\x80 5\r\n\x93ok\x94"),
            "Caf\xC3\xA9: \xE2\x82\xAC 5\n\xE2\x80\x9Cok\xE2\x80\x9D\n");
}

TEST(MessageBoxFallback, NoDisplayWithoutABackend) {
  EXPECT_FALSE(HasDisplay());
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// The hook stands in for a person at a shown box, so it sees the windows a
// shown box keeps its input from disabled (the owner's top-level window, or
// every top-level window for a task-modal box), and exactly those enabled
// again afterwards; a window that was disabled before stays so.
class MessageBoxHookWindows : public test::CoreTest {};

TEST_F(MessageBoxHookWindows, TheHookSeesTheWindowsAShownBoxDisables) {
  const test::ScopedClass window_class("HookBoxWindows", &DefWindowProc);
  const HWND main = test::MakeTopLevel(window_class.name(), "main");
  const HWND child = test::MakeChild(window_class.name(), "child", main, 7);
  const HWND other = test::MakeTopLevel(window_class.name(), "other");
  const HWND off = test::MakeTopLevel(window_class.name(), "off");
  EnableWindow(off, FALSE);
  struct Case {
    const char* what;
    UINT flags;
    bool main_enabled, other_enabled;
  };
  const Case kCases[] = {
      {"owned by a child of main", MB_OK, false, true},
      {"task-modal", MB_OK | MB_TASKMODAL, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    bool seen[3] = {};
    SetMessageBoxHook([&](const MessageBoxCall&) {
      seen[0] = IsWindowEnabled(main) != FALSE;
      seen[1] = IsWindowEnabled(other) != FALSE;
      seen[2] = IsWindowEnabled(off) != FALSE;
      return IDOK;
    });
    SetFocus(main);
    EXPECT_EQ(MessageBox(child, "text", "caption", c.flags), IDOK);
    SetMessageBoxHook({});
    EXPECT_EQ(seen[0], c.main_enabled);
    EXPECT_EQ(seen[1], c.other_enabled);
    EXPECT_FALSE(seen[2]);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_FALSE(IsWindowEnabled(off));
    EXPECT_EQ(GetFocus(), main) << "the focus did not come back";
  }
  DestroyWindow(main);
  DestroyWindow(other);
  DestroyWindow(off);
}

}  // namespace
}  // namespace plat
