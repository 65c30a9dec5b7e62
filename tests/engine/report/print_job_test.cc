// The print job on its own: one job at a time for its owner only, the page
// range of the print dialog, Cancel, and the drawing -- texts sized from
// themselves, outlines and fills, line styles, bitmaps at their size --
// looked at in the drawing log and in the printed page's pixels.
#include "report/print_job.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "report/bitmap_file.h"
#include "tests/engine/report/report_fixture.h"
#include "tests/support/pdf_pages.h"

namespace quil::report::test {
namespace {

constexpr int kWidth = 770;
constexpr int kHeight = 1000;

class PrintJobTest : public ReportTest {
 protected:
  ~PrintJobTest() override {
    if (owner_started_) EndPrintJob(owner_);
  }
  int Start(bool ask = true) {
    const int result = StartPrintJob(owner_, "Job", kShowPageCounter, kWidth, kHeight, ask);
    owner_started_ = result > 0;
    return result;
  }
  PrintedDocument End() {
    EXPECT_TRUE(EndPrintJob(owner_));
    owner_started_ = false;
    std::vector<PrintedDocument> printed = TakePrintedDocuments();
    EXPECT_EQ(printed.size(), 1u);
    return printed.empty() ? PrintedDocument{} : printed.front();
  }
  TextRequest Request(const char* text, int width = 200, int height = 20) {
    TextRequest request;
    request.text = text;
    request.x = 100;
    request.y = 100;
    request.width = width;
    request.height = height;
    request.format = DT_SINGLELINE | DT_NOCLIP;
    request.face = "MS Sans Serif";
    request.points = 12;
    return request;
  }

  HWND owner_ = MakeWindow();
  HWND stranger_ = MakeWindow();
  bool owner_started_ = false;
};

TEST_F(PrintJobTest, OneJobAtATimeAndOnlyForItsOwner) {
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(StartPrintJob(stranger_, "Second", 0, kWidth, kHeight, true), kJobAlreadyActive);
  EXPECT_EQ(StartPrintJob(owner_, "Second", 0, kWidth, kHeight, true), kJobAlreadyActive);
  EXPECT_EQ(dialogs_, 1);
  // Another window's calls do nothing, not even end the job.
  EXPECT_FALSE(EndPrintJob(stranger_));
  EXPECT_FALSE(NextPrintPage(stranger_));
  EXPECT_EQ(PrintText(stranger_, Request("not mine")), 0);
  EXPECT_TRUE(PrintAborted(stranger_));
  EXPECT_EQ(PrintFirstPage(stranger_), 0);
  EXPECT_GT(PrintText(owner_, Request("mine")), 0);
  EXPECT_FALSE(PrintAborted(owner_));
  const PrintedDocument document = End();
  EXPECT_EQ(PageTexts(document), (std::vector<std::vector<std::string>>{{"mine"}}));
  EXPECT_FALSE(EndPrintJob(owner_));
  EXPECT_EQ(PrintText(owner_, Request("after")), 0);
}

TEST_F(PrintJobTest, ThePageRangeComesFromThePrintDialog) {
  struct Case {
    const char* what;
    UINT from, to;
    int first, last;
  };
  const Case cases[] = {
      {"all pages", 0, 0, 1, 65534},
      {"pages 2 to 3", 2, 3, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answer_.from_page = c.from;
    answer_.to_page = c.to;
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(PrintFirstPage(owner_), c.first);
    EXPECT_EQ(PrintLastPage(owner_), c.last);
    End();
  }
  // Without asking: the default printer, every page, no dialog.
  dialogs_ = 0;
  ASSERT_EQ(Start(false), 1);
  EXPECT_EQ(PrintLastPage(owner_), 65534);
  EXPECT_EQ(dialogs_, 0);
  End();
}

TEST_F(PrintJobTest, ACancelledDialogStartsNothingAndLeavesTheOwnerAsItWas) {
  answer_.cancel = true;
  EXPECT_EQ(Start(), kJobCancelled);
  EXPECT_TRUE(PrintAborted(owner_));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(TakePrintedDocuments().size(), 0u);
  // And the next job can start.
  answer_.cancel = false;
  EXPECT_EQ(Start(), 1);
  End();
}

TEST_F(PrintJobTest, CancelStopsEveryDrawingAndAbortsTheDocument) {
  ASSERT_EQ(Start(), 1);
  EXPECT_GT(PrintText(owner_, Request("drawn")), 0);
  ASSERT_TRUE(ProgressDialog());
  SendMessage(ProgressDialog(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(ProgressDialog(), HWND());
  EXPECT_TRUE(PrintAborted(owner_));
  EXPECT_EQ(PrintText(owner_, Request("not drawn")), 0);
  EXPECT_FALSE(PrintLine(owner_, 0, 0, 100, 100, PenOf(PS_SOLID, 1), 0));
  EXPECT_FALSE(NextPrintPage(owner_));
  const PrintedDocument document = End();
  EXPECT_TRUE(document.aborted);
}

TEST_F(PrintJobTest, TheProgressDialogNamesTheDocumentAndCountsTheSheets) {
  ASSERT_EQ(Start(), 1);
  const HWND dialog = ProgressDialog();
  ASSERT_TRUE(dialog);
  char text[64];
  GetDlgItemText(dialog, 101, text, sizeof text);
  EXPECT_STREQ(text, "Job");
  GetDlgItemText(dialog, 102, text, sizeof text);
  EXPECT_STREQ(text, kPdfPrinterDevice);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 105)));
  ASSERT_TRUE(NextPrintPage(owner_));
  EXPECT_EQ(GetDlgItemInt(dialog, 105, nullptr, FALSE), 2u);
  EXPECT_FALSE(IsWindowEnabled(owner_));
  End();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

// Whether the job's owner was enabled when the progress dialog began to go:
// only an enabled owner can take the activation the dialog gives up (on a
// screen without a window manager the keys would otherwise go nowhere).
struct DialogGoing {
  static inline LONG previous = 0;
  static inline HWND owner;
  static inline std::vector<bool> owner_enabled;
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) owner_enabled.push_back(IsWindowEnabled(owner) != FALSE);
    return CallWindowProc(previous, hwnd, message, wparam, lparam);
  }
  static void Watch(HWND dialog, HWND job_owner) {
    owner = job_owner;
    owner_enabled.clear();
    previous = SetWindowLong(dialog, GWL_WNDPROC, MakeProcToken(&Proc));
  }
};

TEST_F(PrintJobTest, TheOwnerIsEnabledBeforeTheProgressDialogGoes) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "ended");
    ASSERT_EQ(Start(), 1);
    ASSERT_TRUE(ProgressDialog());
    DialogGoing::Watch(ProgressDialog(), owner_);
    if (cancel) SendMessage(ProgressDialog(), WM_COMMAND, IDCANCEL, 0);
    End();
    EXPECT_EQ(DialogGoing::owner_enabled, std::vector<bool>{true});
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
}

// Right-aligned in a rectangle of no width, a text would end where it
// should start; sized from itself first, it starts there.
TEST_F(PrintJobTest, ATextWithoutAWidthIsSizedFromItself) {
  ASSERT_EQ(Start(), 1);
  TextRequest sized_request = Request("A wide sized text", 0, 0);
  sized_request.format = DT_RIGHT | DT_SINGLELINE | DT_NOCLIP;
  EXPECT_GT(PrintText(owner_, sized_request), 0);
  EXPECT_GT(PrintText(owner_, Request("Given", 700, 40)), 0);
  EXPECT_EQ(PrintText(owner_, Request("")), 0);
  const PrintedDocument document = End();
  ASSERT_EQ(document.page_calls.size(), 1u);
  const std::vector<DrawCall>& calls = document.page_calls[0];
  ASSERT_EQ(calls.size(), 2u);
  const RECT sized = calls[0].rect;
  const RECT given = calls[1].rect;
  EXPECT_GT(sized.right - sized.left, given.right - given.left);
  EXPECT_NEAR(sized.left, given.left, 2);
  EXPECT_EQ(calls[1].face, "Liberation Sans");
}

// What reaches the page: a box of fill 0x00FFFFFF over a black one lets the
// black show; 0x00FFFFFE covers it; a line of style 5 is solid where style
// 1 is dashed.
TEST_F(PrintJobTest, OutlinesFillsAndLineStylesAsPrinted) {
  ASSERT_EQ(Start(), 1);
  const DWORD pen = PenOf(PS_SOLID, 1);
  for (const int left : {100, 400}) {
    ASSERT_TRUE(PrintRectangle(owner_, RECT{left, 100, left + 200, 300}, pen, RGB(0, 0, 0)));
  }
  ASSERT_TRUE(PrintRectangle(owner_, RECT{100, 100, 300, 300}, pen, 0x00FFFFFF));
  ASSERT_TRUE(PrintRectangle(owner_, RECT{400, 100, 600, 300}, pen, 0x00FFFFFE));
  ASSERT_TRUE(PrintLine(owner_, 100, 500, 600, 500, PenOf(5, 0), RGB(0, 0, 0)));
  ASSERT_TRUE(PrintLine(owner_, 100, 600, 600, 600, PenOf(PS_DASH, 0), RGB(0, 0, 0)));
  const PrintedDocument document = End();
  ASSERT_EQ(document.page_calls.size(), 1u);
  const std::vector<DrawCall>& calls = document.page_calls[0];
  ASSERT_EQ(calls.size(), 6u);
  // The log's device pixels start at the printable area; the picture is the
  // whole sheet at a third of the printer's 300 dpi.
  const HDC probe = CreateDC(kPdfPrinterDriver, kPdfPrinterDevice, nullptr, nullptr);
  POINT offset;
  ASSERT_GT(Escape(probe, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
  DeleteDC(probe);
  const QImage page = quil::test::PdfPageImage(document.path, 1, 100);
  ASSERT_FALSE(page.isNull());
  const auto gray = [&](int x, int y) {
    return qGray(page.pixel((x + offset.x) / 3, (y + offset.y) / 3));
  };
  const auto centre = [&](const RECT& r) {
    return gray((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  EXPECT_LT(centre(calls[2].rect), 64) << "the outline-only box shows what is below";
  EXPECT_GT(centre(calls[3].rect), 240) << "the 0xFFFFFE box is filled";
  // Light pixels along a line, each the lightest of the rows around it.
  const auto gaps = [&](const RECT& line) {
    int light = 0;
    for (int x = line.left + 30; x < line.right - 30; x += 3) {
      int darkest = 255;
      for (int dy = -3; dy <= 3; dy += 3)
        darkest = std::min(darkest, gray(x, line.top + dy));
      light += darkest > 200;
    }
    return light;
  };
  EXPECT_EQ(gaps(calls[4].rect), 0) << "style 5 is solid";
  EXPECT_GT(gaps(calls[5].rect), 10) << "style 1 is dashed";
}

// A bitmap file of 8 x 8 pixels (4 bits, a colour table of 2 entries).
std::string SmallBitmapFile() {
  std::string file(14 + 40 + 8 + 8 * 4, '\0');
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file[at + i] = static_cast<char>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 14 + 40 + 8);
  put32(14, 40);
  put32(18, 8);
  put32(22, 8);
  file[26] = 1;
  file[28] = 4;
  put32(46, 2);
  put32(54, 0x00000000);  // Black, then white.
  put32(58, 0x00FFFFFF);
  for (std::size_t i = 62; i < file.size(); ++i)
    file[i] = static_cast<char>(0x01);
  return file;
}

TEST_F(PrintJobTest, ABitmapIsDrawnAtItsSizeAtThePrintersResolutionOrAPercentage) {
  const std::string path = dir_.file("small.bmp");
  quil::test::WriteFile(path, SmallBitmapFile());
  const LoadedBitmap loaded = LoadBitmapFile(path);
  ASSERT_EQ(loaded.code, kBitmapLoaded);
  ASSERT_EQ(Start(), 1);
  // Flag 4 and 50 %: 8 pixels at 96 dpi are 25 at 300, and half of that.
  ASSERT_TRUE(PrintBitmap(owner_, loaded.bitmap, RECT{100, 100, 0, 0}, 0x00040032, SRCCOPY));
  ASSERT_TRUE(PrintBitmap(owner_, loaded.bitmap, RECT{100, 300, 0, 0}, 0, SRCCOPY));
  // A full rectangle is the destination, whatever the percentage.
  ASSERT_TRUE(PrintBitmap(owner_, loaded.bitmap, RECT{100, 500, 177, 600}, 0x00040032, SRCCOPY));
  DeleteObject(loaded.bitmap);
  const PrintedDocument document = End();
  ASSERT_EQ(document.page_calls.size(), 1u);
  const std::vector<DrawCall>& calls = document.page_calls[0];
  ASSERT_EQ(calls.size(), 3u);
  const auto width = [](const DrawCall& call) { return call.rect.right - call.rect.left; };
  const auto height = [](const DrawCall& call) { return call.rect.bottom - call.rect.top; };
  EXPECT_EQ(calls[0].op, "StretchDIBits");
  EXPECT_NEAR(width(calls[0]), 12, 1);
  EXPECT_NEAR(height(calls[0]), 12, 1);
  EXPECT_EQ(width(calls[1]), 25);
  EXPECT_EQ(height(calls[1]), 25);
  EXPECT_GT(width(calls[2]), 200);
}

}  // namespace
}  // namespace quil::report::test
