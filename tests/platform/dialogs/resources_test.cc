// A program's resources: modules and their instances, strings, icons and
// cursors by name or number (one handle each), the system ones beside them,
// a program's icon shown by an icon control, embedded files, and the
// program entry that hands a WinMain its instance and a screen.
#include <cstring>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "platform/platform.h"
#include "tests/platform/dialogs/dialog_fixture.h"
#include "tests/support/headless.h"

namespace plat::test {
namespace {

using ResourcesTest = NoScreenTest;

// The first RegisterModule call for a name makes the instance; a later call, or GetModuleHandle,
// with the name in another case returns the same handle. Empty and null names get a null instance.
TEST_F(ResourcesTest, ModulesKeepOneInstanceEachWhateverTheCase) {
  const HINSTANCE a = RegisterModule("Resource Test Module");
  ASSERT_TRUE(a);
  EXPECT_TRUE(RegisterModule("RESOURCE TEST MODULE") == a);
  EXPECT_TRUE(GetModuleHandle("resource test module") == a);
  EXPECT_FALSE(GetModuleHandle("never registered"));
  EXPECT_FALSE(RegisterModule(""));
  EXPECT_FALSE(RegisterModule(nullptr));
  for (const char* layer : {"KERNEL", "User", "gdi"}) {
    SCOPED_TRACE(layer);
    EXPECT_TRUE(GetModuleHandle(layer));
  }
  EXPECT_FALSE(GetModuleHandle("GDI") == GetModuleHandle("USER"));
}

TEST_F(ResourcesTest, LoadStringCopiesWhatFitsAndNothingForAnUnknownNumber) {
  const HINSTANCE instance = TestInstance();
  ASSERT_TRUE(RegisterStringResource(instance, 7, "Please Wait"));
  // `size` counts the terminating zero and `count` does not: size 7 leaves room for the six
  // letters of "Please" and the zero, and size 1 holds the zero alone. Number 8 is not registered,
  // so it gives an empty string and 0.
  struct Case {
    UINT id;
    int size;
    const char* text;
    int count;
  };
  const Case kCases[] = {
      {7, 64, "Please Wait", 11}, {7, 7, "Please", 6}, {7, 1, "", 0}, {8, 64, "", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.size));
    char buffer[64];
    // The non-zero fill makes sure that a zero found in the buffer was written by LoadString.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadString(instance, c.id, buffer, c.size), c.count);
    EXPECT_STREQ(buffer, c.text);
  }
  // Strings belong to their module: 7 was registered for the test instance, not for this one. The
  // null buffer goes with a size of 0.
  EXPECT_EQ(LoadString(RegisterModule("OTHER STRINGS"), 7, nullptr, 0), 0);
}

// Returns a PNG file in memory: a coloured diagonal on a transparent ground, so a test can look at
// a pixel the picture covers and at one where the background must show through.
QByteArray Png(QColor colour, int size = 8) {
  QImage image(size, size, QImage::Format_ARGB32);
  // A QImage made from a size and a format starts with uninitialised pixels, so the ground has to
  // be filled first.
  image.fill(Qt::transparent);
  for (int i = 0; i < size; ++i)
    image.setPixelColor(i, i, colour);  // A diagonal.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format is named because a buffer has no file name whose suffix could tell it.
  image.save(&buffer, "PNG");
  return bytes;
}

TEST_F(ResourcesTest, IconsAndCursorsLoadByNameOrNumberWithOneHandleEach) {
  const HINSTANCE instance = TestInstance();
  // One picture serves for the three resources below, so handles that differ do so because of the
  // resource and not because of its bytes.
  const QByteArray png = Png(Qt::red);
  ASSERT_TRUE(
      RegisterIconResource(instance, "srvca", png.constData(), static_cast<DWORD>(png.size())));
  ASSERT_TRUE(RegisterIconResource(instance, MAKEINTRESOURCE(5), png.constData(),
                                   static_cast<DWORD>(png.size())));
  ASSERT_TRUE(RegisterCursorResource(instance, "resize", png.constData(),
                                     static_cast<DWORD>(png.size()), 4, 4));
  const HICON icon = LoadIcon(instance, "srvca");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(LoadIcon(instance, "SRVCA") == icon);
  EXPECT_TRUE(LoadIcon(instance, MAKEINTRESOURCE(5)));
  EXPECT_FALSE(LoadIcon(instance, MAKEINTRESOURCE(5)) == icon);
  // "#5" is the text spelling of number 5 and leads to the same resource and handle.
  EXPECT_TRUE(LoadIcon(instance, "#5") == LoadIcon(instance, MAKEINTRESOURCE(5)));
  EXPECT_FALSE(LoadIcon(instance, "missing"));
  EXPECT_FALSE(LoadIcon(RegisterModule("OTHER ICONS"), "srvca"));  // Another module's.
  // The system icons and cursors stay what they are.
  EXPECT_TRUE(LoadIcon(nullptr, IDI_APPLICATION));
  EXPECT_TRUE(LoadIcon(instance, IDI_APPLICATION) == LoadIcon(nullptr, IDI_APPLICATION));
  EXPECT_FALSE(LoadIcon(nullptr, IDI_APPLICATION) == icon);
  const HCURSOR cursor = LoadCursor(instance, "Resize");
  ASSERT_TRUE(cursor);
  EXPECT_FALSE(cursor == LoadCursor(nullptr, IDC_ARROW));
  EXPECT_FALSE(LoadCursor(nullptr, "resize"));  // No instance: system cursors only.
  EXPECT_TRUE(SetCursor(cursor) != cursor);
  EXPECT_TRUE(GetCursor() == cursor);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  // Shared: destroying checks the handle and frees nothing.
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(LoadIcon(instance, "srvca") == icon);
  EXPECT_TRUE(DestroyCursor(cursor));
  EXPECT_FALSE(DestroyIcon(HICON()));
  EXPECT_FALSE(RegisterIconResource(instance, "empty", png.constData(), 0));
  EXPECT_FALSE(RegisterIconResource(instance, nullptr, png.constData(), 4));
}

TEST_F(ResourcesTest, EmbeddedFilesAreFoundByNameWithoutRegardToCase) {
  static constexpr BYTE kA[] = {1, 2, 3};
  static constexpr BYTE kB[] = {4};
  const EmbeddedFile files[] = {{"pc_1.bmp", kA, 3}, {"Help.txt", kB, 1}};
  EXPECT_EQ(FindEmbeddedFile(files, 2, "PC_1.BMP"), &files[0]);
  EXPECT_EQ(FindEmbeddedFile(files, 2, "help.TXT"), &files[1]);
  EXPECT_EQ(FindEmbeddedFile(files, 2, "pc_1"), nullptr);
  EXPECT_EQ(FindEmbeddedFile(files, 1, "help.txt"), nullptr);  // Past the count.
  EXPECT_EQ(FindEmbeddedFile(nullptr, 2, "help.txt"), nullptr);
}

// On the screen, an icon control shows the program's picture itself.
class ResourcesOnScreenTest : public ScreenTest {};

TEST_F(ResourcesOnScreenTest, AnIconControlShowsTheProgramsPicture) {
  const QByteArray png = Png(Qt::blue, 16);
  ASSERT_TRUE(RegisterIconResource(TestInstance(), "diagonal", png.constData(),
                                   static_cast<DWORD>(png.size())));
  const HWND window = MakeLoggingWindow("Icon host", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
  // The control's text names the icon, and the instance passed here is the module it is registered
  // under. With the control at (10, 10), the picture's pixel (5, 5) is the window's (15, 15).
  const HWND icon = CreateWindow("STATIC", "diagonal", WS_CHILD | WS_VISIBLE | SS_ICON, 10, 10, 32,
                                 32, window, HMENU(1), TestInstance(), nullptr);
  ASSERT_TRUE(icon);
  Pump();
  const QImage shown = quil::test::Render(window);
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.pixelColor(10 + 5, 10 + 5), QColor(Qt::blue));   // On the diagonal.
  EXPECT_EQ(shown.pixelColor(10 + 5, 10 + 2), QColor(Qt::white));  // Transparent: the window.
  DestroyWindow(window);
}

// RunProgram's WinMain gets its module's instance, the arguments and a
// screen, which is gone again afterwards.
int g_seen_show;
// WinMain gets no context pointer, so TestWinMain leaves what it saw in these globals for the test
// to check after RunProgram has returned.
HINSTANCE g_seen_instance;
HINSTANCE g_seen_previous;
std::string g_seen_command_line;
BOOL g_seen_screen;
// Asks for the screen here because it is gone once RunProgram returns. The 23 is just a value to
// recognise in RunProgram's result.
int TestWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  g_seen_instance = instance;
  g_seen_previous = previous;
  g_seen_command_line = command_line;
  g_seen_show = show;
  g_seen_screen = ScreenStarted();
  return 23;
}

TEST_F(ResourcesTest, RunProgramHandsWinMainItsInstanceArgumentsAndAScreen) {
  char name[] = "prog";
  char a1[] = "--one";
  char a2[] = "two";
  // Laid out as main gets it: the count of 3 leaves out the closing null, and the program name in
  // argv[0] does not reach the command line, which joins the rest with a blank.
  char* argv[] = {name, a1, a2, nullptr};
  EXPECT_EQ(RunProgram(3, argv, "RUNPROGRAM TEST", &TestWinMain), 23);
  EXPECT_TRUE(g_seen_instance == GetModuleHandle("RunProgram Test"));
  EXPECT_FALSE(g_seen_previous);
  EXPECT_EQ(g_seen_command_line, "--one two");
  EXPECT_EQ(g_seen_show, SW_SHOWNORMAL);
  EXPECT_TRUE(g_seen_screen);
  EXPECT_FALSE(ScreenStarted());
}

}  // namespace
}  // namespace plat::test
