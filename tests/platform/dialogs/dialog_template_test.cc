// Dialogs made from templates: dialog units through the template font's
// base units, the dialog's place and size, its controls in template order
// with the template font, WM_INITDIALOG before the dialog shows, templates
// found by name or number and kept as registered, and what fails cleanly.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "tests/platform/dialogs/dialog_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

constexpr DialogItem kSampleItems[] = {
    {"STATIC", "&Name:", -1, SS_LEFT | WS_VISIBLE, 4, 6, 30, 8},
    {"EDIT", "", 101, WS_BORDER | WS_TABSTOP | WS_VISIBLE, 36, 4, 60, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 100, 4, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 100, 22, 40, 14},
};

constexpr DialogTemplate kSample = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE,
                                    10,
                                    20,
                                    150,
                                    40,
                                    "Sample",
                                    "Helv",
                                    8,
                                    kSampleItems,
                                    std::size(kSampleItems)};

class DialogTemplateTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    TakeDialogEvents();
    Recording() = RecordingOptions{};
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    Recording() = RecordingOptions{};
    ScreenTest::TearDown();
  }

  HWND dialog_;
};

// The base units are the template font's average character width and
// height; every position and size is MulDiv'ed by them, x by 4, y by 8.
TEST_F(DialogTemplateTest, DialogUnitsBecomePixelsThroughTheTemplateFontsBaseUnits) {
  dialog_ = CreateDialogIndirect(TestInstance(), &kSample, nullptr, &RecordingDialogProc);
  ASSERT_TRUE(dialog_);
  const HFONT font(static_cast<std::uint16_t>(SendMessage(dialog_, WM_GETFONT, 0, 0)));
  ASSERT_TRUE(font);
  const HDC dc = GetDC(nullptr);
  const HFONT old = SelectObject(dc, font);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  ASSERT_GT(tm.tmAveCharWidth, 0);
  ASSERT_NE(tm.tmAveCharWidth, tm.tmHeight);  // Else swapped axes would pass.

  RECT mapped{36, 4, 96, 16};
  ASSERT_TRUE(MapDialogRect(dialog_, &mapped));
  EXPECT_EQ(mapped.left, MulDiv(36, tm.tmAveCharWidth, 4));
  EXPECT_EQ(mapped.top, MulDiv(4, tm.tmHeight, 8));
  EXPECT_EQ(mapped.right, MulDiv(96, tm.tmAveCharWidth, 4));
  EXPECT_EQ(mapped.bottom, MulDiv(16, tm.tmHeight, 8));

  RECT client;
  GetClientRect(dialog_, &client);
  EXPECT_EQ(client.right, MulDiv(150, tm.tmAveCharWidth, 4));
  EXPECT_EQ(client.bottom, MulDiv(40, tm.tmHeight, 8));
  // Without an owner the template's position is on the screen.
  POINT origin{0, 0};
  ClientToScreen(dialog_, &origin);
  EXPECT_EQ(origin.x, MulDiv(10, tm.tmAveCharWidth, 4));
  EXPECT_EQ(origin.y, MulDiv(20, tm.tmHeight, 8));

  const HWND edit = GetDlgItem(dialog_, 101);
  RECT edit_rect;
  GetWindowRect(edit, &edit_rect);
  EXPECT_EQ(edit_rect.left - origin.x, mapped.left);
  EXPECT_EQ(edit_rect.top - origin.y, mapped.top);
  // Sizes are converted on their own, not as the difference of two edges.
  EXPECT_EQ(edit_rect.right - edit_rect.left, MulDiv(60, tm.tmAveCharWidth, 4));
  EXPECT_EQ(edit_rect.bottom - edit_rect.top, MulDiv(12, tm.tmHeight, 8));
  // Every control was told the template font.
  for (int id : {101, IDOK, IDCANCEL}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(SendDlgItemMessage(dialog_, id, WM_GETFONT, 0, 0), font.value());
  }
}

TEST_F(DialogTemplateTest, AnOwnedDialogSitsInItsOwnersClientAreaUnlessAbsAligned) {
  IdleOwner owner;
  POINT owner_origin{0, 0};
  ClientToScreen(owner.hwnd(), &owner_origin);
  struct Case {
    const char* what;
    DWORD extra_style;
    bool in_owner;
  };
  const Case kCases[] = {{"owned", 0, true}, {"DS_ABSALIGN", DS_ABSALIGN, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    DialogTemplate t = kSample;
    t.style |= c.extra_style;
    dialog_ = CreateDialogIndirect(TestInstance(), &t, owner.hwnd(), &RecordingDialogProc);
    ASSERT_TRUE(dialog_);
    RECT units{10, 20, 0, 0};
    MapDialogRect(dialog_, &units);
    POINT origin{0, 0};
    ClientToScreen(dialog_, &origin);
    EXPECT_EQ(origin.x, units.left + (c.in_owner ? owner_origin.x : 0));
    EXPECT_EQ(origin.y, units.top + (c.in_owner ? owner_origin.y : 0));
    EXPECT_TRUE(GetParent(dialog_) == owner.hwnd());
    DestroyWindow(dialog_);
  }
}

// The procedure hears WM_INITDIALOG once the controls are there and before
// anything shows: wParam the first tab stop, lParam the caller's value.
TEST_F(DialogTemplateTest, InitDialogComesAfterTheControlsAndBeforeTheDialogShows) {
  bool controls_there = false;
  bool visible = true;
  Recording().on_init = [&](HWND dialog) {
    controls_there = GetDlgItem(dialog, 101) && GetDlgItem(dialog, IDCANCEL);
    visible = IsWindowVisible(dialog) != FALSE;
  };
  dialog_ = CreateDialogIndirectParam(TestInstance(), &kSample, nullptr, &RecordingDialogProc, 77);
  ASSERT_TRUE(dialog_);
  EXPECT_EQ(TakeDialogEvents(), (Lines{"WM_INITDIALOG 101 77"}));
  EXPECT_TRUE(controls_there);
  EXPECT_FALSE(visible);
  EXPECT_TRUE(IsWindowVisible(dialog_));  // WS_VISIBLE in the template: shown afterwards.
  EXPECT_EQ(FocusId(), 101);              // TRUE from WM_INITDIALOG: the first tab stop.
}

TEST_F(DialogTemplateTest, FalseFromInitDialogLeavesTheFocusWhereTheProcedurePutIt) {
  Recording().init_result = FALSE;
  Recording().on_init = [](HWND dialog) { SetFocus(GetDlgItem(dialog, IDCANCEL)); };
  dialog_ = CreateDialogIndirect(TestInstance(), &kSample, nullptr, &RecordingDialogProc);
  ASSERT_TRUE(dialog_);
  EXPECT_EQ(FocusId(), IDCANCEL);
}

TEST_F(DialogTemplateTest, ControlsAreMadeInTemplateOrderWithTheirTextsAndStyles) {
  dialog_ = CreateDialogIndirect(TestInstance(), &kSample, nullptr, &RecordingDialogProc);
  ASSERT_TRUE(dialog_);
  HWND child = GetNextDlgTabItem(dialog_, nullptr, FALSE);
  EXPECT_EQ(GetDlgCtrlID(child), 101);
  char text[32];
  GetDlgItemText(dialog_, IDOK, text, sizeof text);
  EXPECT_STREQ(text, "OK");
  EXPECT_EQ(GetWindowLong(GetDlgItem(dialog_, IDOK), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
  EXPECT_NE(GetWindowLong(GetDlgItem(dialog_, 101), GWL_STYLE) & WS_CHILD, 0);
  EXPECT_EQ(SendMessage(dialog_, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  char caption[32];
  GetWindowText(dialog_, caption, sizeof caption);
  EXPECT_STREQ(caption, "Sample");
}

// Registration copies the template, so the caller's strings may change or
// go; names compare without regard to case, and numbers are names too.
TEST_F(DialogTemplateTest, RegisteredTemplatesAreCopiesFoundByNameOrNumber) {
  char label[] = "Registered";
  DialogItem items[] = {{"STATIC", label, 55, SS_LEFT | WS_VISIBLE, 2, 2, 60, 8}};
  DialogTemplate t = {WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, 0, items, 1};
  ASSERT_TRUE(RegisterDialogTemplate(TestInstance(), "Copied Template", &t));
  ASSERT_TRUE(RegisterDialogTemplate(TestInstance(), MAKEINTRESOURCE(42), &t));
  std::strcpy(label, "Changed!!!");
  items[0].id = 66;
  struct Case {
    const char* what;
    LPCSTR name;
  };
  const Case kCases[] = {
      {"same case", "Copied Template"},
      {"other case", "COPIED template"},
      {"number", MAKEINTRESOURCE(42)},
      {"number as text", "#42"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    dialog_ = CreateDialog(TestInstance(), c.name, nullptr, &RecordingDialogProc);
    ASSERT_TRUE(dialog_);
    char text[32];
    EXPECT_EQ(GetDlgItemText(dialog_, 55, text, sizeof text), 10);
    EXPECT_STREQ(text, "Registered");
    DestroyWindow(dialog_);
  }
}

TEST_F(DialogTemplateTest, UnknownTemplatesAndUnmakeableControlsFailWithoutLeftovers) {
  const std::size_t before = LiveWindowCount();
  EXPECT_FALSE(CreateDialog(TestInstance(), "no such template", nullptr, &RecordingDialogProc));
  EXPECT_EQ(DialogBox(TestInstance(), "no such template", nullptr, &RecordingDialogProc), -1);
  EXPECT_FALSE(CreateDialog(nullptr, "Copied Template", nullptr, &RecordingDialogProc));
  const DialogItem bad[] = {
      {"EDIT", "", 1, WS_VISIBLE, 0, 0, 10, 10},
      {"NoSuchClass", "", 2, WS_VISIBLE, 0, 0, 10, 10},
  };
  const DialogTemplate t = {WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, 0, bad, std::size(bad)};
  EXPECT_EQ(DialogBoxIndirect(TestInstance(), &t, nullptr, &RecordingDialogProc), -1);
  EXPECT_EQ(LiveWindowCount(), before);
  EXPECT_TRUE(TakeDialogEvents().empty());  // Never initialised.
  const DialogItem no_class[] = {{nullptr, "", 1, WS_VISIBLE, 0, 0, 10, 10}};
  const DialogTemplate t2 = {WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, 0, no_class, 1};
  EXPECT_FALSE(RegisterDialogTemplate(TestInstance(), "no class", &t2));
}

// A template without a font uses the system font and its base units.
TEST_F(DialogTemplateTest, WithoutAFontTheSystemFontsBaseUnitsApply) {
  DialogTemplate t = kSample;
  t.font_face = nullptr;
  dialog_ = CreateDialogIndirect(TestInstance(), &t, nullptr, &RecordingDialogProc);
  ASSERT_TRUE(dialog_);
  const LONG base = GetDialogBaseUnits();
  RECT r{4, 8, 8, 16};
  MapDialogRect(dialog_, &r);
  EXPECT_EQ(r.left, LOWORD(base));
  EXPECT_EQ(r.top, HIWORD(base));
  EXPECT_EQ(r.right, 2 * LOWORD(base));
  EXPECT_EQ(r.bottom, 2 * HIWORD(base));
}

// An icon control names its icon; the dialog's instance resolves it.
TEST_F(DialogTemplateTest, AnIconControlShowsTheInstancesIconByName) {
  static constexpr BYTE kPng[] = {0x89, 'P', 'N', 'G'};  // Any bytes register.
  ASSERT_TRUE(RegisterIconResource(TestInstance(), "dlgicon", kPng, sizeof kPng));
  const DialogItem items[] = {{"STATIC", "dlgicon", 9, SS_ICON | WS_VISIBLE, 2, 2, 20, 20}};
  const DialogTemplate t = {WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, 0, items, 1};
  dialog_ = CreateDialogIndirect(TestInstance(), &t, nullptr, &RecordingDialogProc);
  ASSERT_TRUE(dialog_);
  const HICON icon = LoadIcon(TestInstance(), "DLGICON");
  ASSERT_TRUE(icon);
  EXPECT_EQ(SendDlgItemMessage(dialog_, 9, STM_GETICON, 0, 0), icon.value());
}

}  // namespace
}  // namespace plat::test
