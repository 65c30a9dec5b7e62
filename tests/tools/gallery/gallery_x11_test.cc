// The gallery program itself on a real X display (an Xvfb server of the
// test's own), without a window manager and under openbox, driven by
// xdotool as a person drives it: keys go where the server sends them, to
// the window with the keyboard focus, and the pointer is kept off the
// windows so that only a window that took the focus gets them. What the
// gallery did is read from the lines it writes.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QColor>
#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/headless.h"
#include "tests/support/x11_test.h"

namespace quil::test {
namespace {

using std::chrono::milliseconds;
using testing::StartsWith;

constexpr milliseconds kWait(15000);

class GalleryOnX11 : public XSessionTest {
 protected:
  void SetUp() override {
    XSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gallery_ = &x_->Launch(QUIL_GALLERY_PROGRAM);
    Watch(gallery_, "the gallery");
    window_ = x_->WaitForWindow("^Quil Gallery$");
    ASSERT_FALSE(window_.empty()) << "no gallery window on " << x_->display() << "; the gallery "
                                  << (gallery_->Running() ? "runs" : "has ended") << " and wrote:\n"
                                  << gallery_->Output();
    ASSERT_EQ(gallery_->WaitForLine("READY", kWait), "READY") << gallery_->Output();
  }

  // Submit by its Alt+letter, and what the gallery says it submitted.
  std::string Submit() {
    if (!x_->Key("alt+s")) return "";
    return gallery_->WaitForLine("SUBMIT", kWait);
  }

  XProgram* gallery_ = nullptr;
  std::string window_;
};

// Typing reaches the name field at once; a message box answered with the
// keyboard gives the focus back to it, so typing goes on there without a
// click; the help window opens on Alt+H, answers its own Alt+letters and
// closes with Esc and with Alt+L, and the keys then reach the gallery again;
// so they do after the print dialog, cancelled with Esc.
TEST_P(GalleryOnX11, TheKeyboardAloneWorksTheGalleryItsMessageBoxAndItsHelp) {
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the gallery never took the keyboard focus";
  ASSERT_TRUE(x_->Type("hello"));
  EXPECT_THAT(Submit(), StartsWith("SUBMIT name=hello "));

  ASSERT_TRUE(x_->Key("alt+m"));
  const std::string box = x_->WaitForWindow("^Quil Gallery: Question$");
  ASSERT_FALSE(box.empty());
  EXPECT_TRUE(x_->WaitForFocus(box));
  // A caption and a close button: no minimize or maximize button.
  const std::vector<unsigned long> hints = x_->MotifHints(box);
  ASSERT_GE(hints.size(), 3u);
  EXPECT_NE(hints[0] & 0x2, 0u) << "decorations given";
  EXPECT_EQ(hints[2] & (0x20 | 0x40), 0u) << "no minimize or maximize decoration";
  ASSERT_TRUE(x_->Screenshot(TestOutputPath("x11/" + Name() + "_message_box.png")));
  ASSERT_TRUE(x_->Key("Return"));  // The default button, No.
  EXPECT_EQ(gallery_->WaitForLine("MESSAGEBOX", kWait), "MESSAGEBOX returned 7");
  EXPECT_TRUE(x_->WaitForNoWindow("^Quil Gallery: Question$"));
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the focus did not come back from the box";
  ASSERT_TRUE(x_->Type(" again"));
  EXPECT_THAT(Submit(), StartsWith("SUBMIT name=hello again "));

  ASSERT_TRUE(x_->Key("alt+h"));
  const std::string help = x_->WaitForWindow("^Help - Contents$");
  ASSERT_FALSE(help.empty());
  EXPECT_TRUE(x_->WaitForFocus(help));
  ASSERT_TRUE(x_->Key("alt+k"));  // To the keyword field.
  ASSERT_TRUE(x_->Type("keys"));
  ASSERT_TRUE(x_->Key("alt+f"));  // Find.
  EXPECT_FALSE(x_->WaitForWindow("^Help - Keys$").empty());
  ASSERT_TRUE(x_->Key("alt+c"));  // Contents.
  EXPECT_FALSE(x_->WaitForWindow("^Help - Contents$").empty());
  ASSERT_TRUE(x_->Screenshot(TestOutputPath("x11/" + Name() + "_help.png")));
  ASSERT_TRUE(x_->Key("Escape"));
  EXPECT_TRUE(x_->WaitForNoWindow("^Help - "));
  ASSERT_TRUE(x_->Key("alt+h"));
  ASSERT_FALSE(x_->WaitForWindow("^Help - Contents$").empty());
  ASSERT_TRUE(x_->Key("alt+l"));  // Close.
  EXPECT_TRUE(x_->WaitForNoWindow("^Help - "));
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the keys went nowhere after the help window";
  EXPECT_THAT(Submit(), StartsWith("SUBMIT name=hello again "));

  // The print dialog, a modal dialog of the screen's, cancelled with Esc.
  ASSERT_TRUE(x_->Key("alt+p"));
  const std::string print = x_->WaitForWindow("^Print");
  ASSERT_FALSE(print.empty());
  EXPECT_TRUE(x_->WaitForFocus(print));
  ASSERT_TRUE(x_->Key("Escape"));
  EXPECT_THAT(gallery_->WaitForLine("PRINT", kWait), StartsWith("PRINT cancelled"));
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the focus did not come back from the print dialog";
  EXPECT_THAT(Submit(), StartsWith("SUBMIT name=hello again "));
}

// The mouse: a click into the name field and typing, Submit, Message...
// answered with Enter, and Exit, which ends the program.
TEST_P(GalleryOnX11, ClicksAndTypingReachTheControlsAndExitEndsTheProgram) {
  ASSERT_TRUE(x_->Click(window_, 188, 60));  // The name field.
  ASSERT_TRUE(x_->Type("hello"));
  ASSERT_TRUE(x_->Click(window_, 385, 20));  // Submit.
  EXPECT_THAT(gallery_->WaitForLine("SUBMIT", kWait), StartsWith("SUBMIT name=hello "));
  ASSERT_TRUE(x_->Click(window_, 557, 20));  // Message...
  ASSERT_FALSE(x_->WaitForWindow("^Quil Gallery: Question$").empty());
  ASSERT_TRUE(x_->Key("Return"));
  EXPECT_EQ(gallery_->WaitForLine("MESSAGEBOX", kWait), "MESSAGEBOX returned 7");
  EXPECT_TRUE(x_->WaitForNoWindow("^Quil Gallery: Question$"));
  ASSERT_TRUE(x_->Click(window_, 592, 312));  // Exit.
  EXPECT_EQ(gallery_->WaitForLine("EXIT", kWait), "EXIT");
  EXPECT_EQ(gallery_->WaitForExit(kWait), 0);
}

// A screenshot is what the screen shows: the gallery's window with its
// shaded grey under the title (once the window's first picture has reached
// the server, which may be a moment after the gallery painted it).
TEST_P(GalleryOnX11, AScreenshotShowsTheWindow) {
  const std::string path = x_->ScratchFile("gallery.png");
  const auto shows_grey = [](const QImage& shot) {
    if (shot.width() <= 600 || shot.height() <= 400) return false;
    const QColor grey = shot.pixelColor(250, 41);
    return grey.red() == grey.green() && grey.green() == grey.blue() && grey.red() > 100 &&
           grey.red() < 135;
  };
  QImage shot;
  for (int attempt = 0; attempt < 20 && !shows_grey(shot); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(milliseconds(250));
    ASSERT_TRUE(x_->Screenshot(path, window_));
    shot = QImage(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
  }
  const std::string kept = TestOutputPath("x11/" + Name() + "_gallery.png");
  std::filesystem::create_directories(std::filesystem::path(kept).parent_path());
  shot.save(QString::fromStdString(kept));
  EXPECT_TRUE(shows_grey(shot)) << "see " << kept;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GalleryOnX11, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
}  // namespace quil::test
