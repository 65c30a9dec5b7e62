// The desk program itself on a real X display (an Xvfb server of the
// test's own), with and without a window manager, driven by xdotool as a
// person drives it with the keyboard: on a demo catalog (its history
// emptied, so the moved request is the one row there) a request is typed
// and saved, chosen in the list, moved to the history, seen in the history
// window, and the desk is closed; then `quil show` finds the request in the
// history and no longer among the open requests. And a request is searched
// for, printed as the search's match through the screen's print dialog to a
// PDF file, and read back from the file with pdftotext.
#include "tests/desk/desk_x11.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/headless.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/process.h"
#include "tests/support/x11_test.h"

namespace quil::test {
namespace {

using std::chrono::milliseconds;

constexpr char kHistory[] = "^Servica: History$";
constexpr char kSearch[] = "^Servica: Search$";
constexpr char kPrintDialog[] = "^Print";

class DeskOnX11 : public XSessionTest {
 protected:
  void SetUp() override {
    XSessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    demo_ = x_->ScratchFile("demo");
    Quil("demo " + ShellQuoted(demo_));
    Quil("do " + ShellQuoted(demo_ + "/srvca11.SC") + " " + ShellQuoted("DELETE history"));
    print_dir_ = x_->ScratchFile("print");
    // Started in the folder that holds its catalog, as a person starts it.
    // Its PDF printer writes into the session's folder, and no printer of
    // the machine is offered (no CUPS server answers there).
    desk_ = &x_->Launch(
        "/bin/sh",
        {"-c", "cd " + ShellQuoted(demo_) + " && exec " + ShellQuoted(QUIL_DESK_PROGRAM)},
        {"QUIL_PRINT_DIR=" + print_dir_, "CUPS_SERVER=" + x_->ScratchFile("no-cups")});
    Watch(desk_, "the desk");
    window_ = x_->WaitForWindow(kMain);
    ASSERT_FALSE(window_.empty()) << "no desk window; the desk "
                                  << (desk_->Running() ? "runs" : "has ended") << " and wrote:\n"
                                  << desk_->Output();
  }

  // Keys one after the other, as xdotool names them.
  bool Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      if (!x_->Key(key)) return false;
    }
    return true;
  }

  // The desk's "Servica" box says its piece; Enter closes it and the keys
  // go back to the window that had them.
  void AnswerBox(const std::string& window) {
    const std::string box = x_->WaitForWindow(kBox);
    ASSERT_FALSE(box.empty()) << "no box";
    ASSERT_TRUE(x_->WaitForFocus(box)) << "the box has not the keys";
    ASSERT_TRUE(x_->Key("Return"));
    ASSERT_TRUE(x_->WaitForNoWindow(kBox));
    ASSERT_TRUE(x_->WaitForFocus(window)) << "the keys did not come back from the box";
  }

  XProgram* desk_ = nullptr;
  std::string demo_;
  std::string print_dir_;
  std::string window_;
};

// The PDF files the desk printed, once each is complete (pdfinfo reads it).
std::vector<std::string> PrintedFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
  }
  return files;
}

bool WaitForPrintedFile(const std::string& folder, std::string* file) {
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (std::chrono::steady_clock::now() < end) {
    const std::vector<std::string> files = PrintedFiles(folder);
    if (files.size() == 1 && PdfPageCount(files[0]) > 0) {
      *file = files[0];
      return true;
    }
    std::this_thread::sleep_for(milliseconds(100));
  }
  return false;
}

TEST_P(DeskOnX11, ARequestTypedSavedAndMovedIsInTheHistory) {
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the desk never took the keyboard focus";
  // The Number field has the focus and the next number: request 1 instead,
  // which the list shows first.
  ASSERT_TRUE(Keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
  ASSERT_TRUE(x_->Type("1"));
  ASSERT_TRUE(x_->Key("alt+o"));
  ASSERT_TRUE(x_->Type("Xavier Quill"));
  ASSERT_TRUE(x_->Key("alt+d"));
  ASSERT_TRUE(x_->Type("The plotter prints, then stops."));
  ASSERT_TRUE(x_->Key("alt+v"));  // Save: "Entry Added to Servica Database."
  ASSERT_NO_FATAL_FAILURE(AnswerBox(window_));

  // Save left the keys in Date; two Tabs on is the list. Down selects its
  // first row, Up brings the row before it (the new request 1), Enter
  // loads it into the fields.
  ASSERT_TRUE(Keys({"Tab", "Tab", "Down", "Up", "Return"}));
  ASSERT_TRUE(x_->Key("Tab"));    // To Originator, whose Alt letters work.
  ASSERT_TRUE(x_->Key("alt+e"));  // Move: "Entry Added to History Database."
  ASSERT_NO_FATAL_FAILURE(AnswerBox(window_));

  ASSERT_TRUE(x_->Key("alt+h"));
  const std::string history = x_->WaitForWindow(kHistory);
  ASSERT_FALSE(history.empty());
  ASSERT_TRUE(x_->WaitForFocus(history));
  if (GetParam()) {
    // A caption alone: the window manager is offered no close function.
    const std::vector<unsigned long> hints = x_->MotifHints(history);
    ASSERT_GE(hints.size(), 2u);
    EXPECT_NE(hints[0] & 0x1, 0u) << "functions given";
    EXPECT_EQ(hints[1] & 0x20, 0u) << "no close function";
  }
  // The list holds the moved request: selected, Delete asks about it (and
  // No keeps it).
  ASSERT_TRUE(Keys({"Down", "Tab"}));
  const std::string shot = TestOutputPath("x11/" + Name() + "_history.png");
  std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
  EXPECT_TRUE(x_->Screenshot(shot, history));
  ASSERT_TRUE(x_->Key("alt+e"));
  ASSERT_FALSE(x_->WaitForWindow("^Confirm Delete$").empty()) << "no row in the history list";
  ASSERT_TRUE(x_->Key("Return"));  // The default, No.
  ASSERT_TRUE(x_->WaitForNoWindow("^Confirm Delete$"));
  ASSERT_TRUE(x_->WaitForFocus(history));
  ASSERT_TRUE(x_->Key("alt+d"));  // Done.
  ASSERT_TRUE(x_->WaitForNoWindow(kHistory));
  ASSERT_TRUE(x_->WaitForFocus(window_));

  ASSERT_TRUE(x_->Key("alt+F4"));
  EXPECT_EQ(desk_->WaitForExit(kWait), 0) << "the desk did not end";

  const std::string catalog = ShellQuoted(demo_ + "/srvca11.SC");
  const std::string moved = Quil("show " + catalog + " history");
  EXPECT_NE(moved.find("Xavier Quill"), std::string::npos) << moved;
  EXPECT_NE(moved.find("The plotter prints, then stops."), std::string::npos) << moved;
  const std::string open = Quil("show " + catalog + " srvca");
  EXPECT_EQ(open.find("Xavier Quill"), std::string::npos) << "still an open request";
}

TEST_P(DeskOnX11, ASearchedRequestPrintedFromTheSearchIsInThePdf) {
  ASSERT_TRUE(x_->WaitForFocus(window_)) << "the desk never took the keyboard focus";
  // The magnifying glass has no letter: a click, as a person gives it.
  ASSERT_TRUE(x_->Click(window_, 57, 20));
  const std::string search = x_->WaitForWindow(kSearch);
  ASSERT_FALSE(search.empty()) << "no search dialog";
  ASSERT_TRUE(x_->WaitForFocus(search));
  // Description is checked already; one request of the demo holds the text.
  ASSERT_TRUE(x_->Type("spilled on the Power"));
  ASSERT_TRUE(x_->Key("alt+r"));  // Print Each Match.
  ASSERT_TRUE(x_->Key("alt+o"));  // Ok: the match is shown and printed.

  const std::string print = x_->WaitForWindow(kPrintDialog);
  ASSERT_FALSE(print.empty()) << "no print dialog";
  ASSERT_TRUE(x_->WaitForFocus(print));
  ASSERT_TRUE(x_->Key("Return"));  // Print, on the PDF printer it offers.
  ASSERT_TRUE(x_->WaitForNoWindow(kPrintDialog));
  ASSERT_TRUE(x_->WaitForFocus(search)) << "the keys did not come back from the print job";

  std::string pdf;
  ASSERT_TRUE(WaitForPrintedFile(print_dir_, &pdf)) << "no printed file in " << print_dir_;
  const std::vector<std::string> pages = PdfPageTexts(pdf);
  ASSERT_EQ(pages.size(), 1u);
  for (const char* words : {"316", "Harold Briggs", "Coffee was spilled on the Power Supply",
                            "Dave Rollins", "04/21/94", "Power Supply", "Hardware"}) {
    EXPECT_NE(pages[0].find(words), std::string::npos) << words << " not in\n" << pages[0];
  }
  // Exactly the match: one request's block, no other request's words.
  EXPECT_EQ(pages[0].find("Number:"), pages[0].rfind("Number:")) << pages[0];
  EXPECT_EQ(pages[0].find("Linda Ashworth"), std::string::npos) << pages[0];

  ASSERT_TRUE(x_->Key("alt+c"));  // Cancel.
  ASSERT_TRUE(x_->WaitForNoWindow(kSearch));
  ASSERT_TRUE(x_->WaitForFocus(window_));
  ASSERT_TRUE(x_->Key("alt+F4"));
  EXPECT_EQ(desk_->WaitForExit(kWait), 0) << "the desk did not end";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DeskOnX11, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
}  // namespace quil::test
