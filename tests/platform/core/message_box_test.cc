// Message boxes: the test hook answers and sees the call exactly; without a
// hook and a display the box writes its caption and text to standard error
// as UTF-8 and is answered with its default button.
#include <string>

#include <gtest/gtest.h>

#include "platform/api/dialog.h"
#include "platform/api/test_hooks.h"
#include "platform/core/message_box_text.h"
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
