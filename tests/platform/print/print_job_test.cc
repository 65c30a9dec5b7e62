// Documents on printer DCs, read back from the PDF files they wrote: the
// words on their pages in order, where the files go and that none is
// replaced, documents that do not end by EndDoc, the abort procedure, the
// printer's facts and escapes, geometry on the 300-dpi page, and fonts.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/print/printer.h"
#include "tests/platform/print/print_fixture.h"
#include "tests/support/pdf_pages.h"

namespace quil::test {
namespace {

// A negative height asks for the em size and not the cell height. With 12 points at 300 dpi, 12 *
// 300 / 72 gives 50, so CreateFont gets -50. The caller deletes the font.
HFONT PointFont(HDC dc, int points, const char* face, int weight = FW_NORMAL) {
  return CreateFont(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight, 0, 0, 0,
                    ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, 0, face);
}

std::vector<std::string> Texts(const std::vector<DrawCall>& calls) {
  std::vector<std::string> out;
  for (const DrawCall& call : calls)
    out.push_back(call.text);
  return out;
}

// Dark and Light leave a gap from 64 to 192. A half-covered pixel on a shape's edge is neither, so
// it fails both kinds of check instead of passing by chance.
bool Dark(QRgb pixel) {
  return qGray(pixel) < 64;
}
bool Light(QRgb pixel) {
  return qGray(pixel) > 192;
}

using PrintJobTest = PrintTest;

TEST_F(PrintJobTest, TwoPagesReadBackWithTheirWordsInOrderOnTheirOwnPages) {
  const HDC dc = PdfPrinterDc();
  ASSERT_TRUE(dc);
  const HFONT font = PointFont(dc, 12, "MS Sans Serif");
  SelectObject(dc, font);
  ASSERT_GT(StartNamedDoc(dc, "Quarterly report"), 0);
  TextOut(dc, 100, 50, "Outside any page", -1);  // Draws nothing.
  ASSERT_GT(StartPage(dc), 0);
  TextOut(dc, 100, 100, "Alpha first", -1);
  TextOut(dc, 100, 300, "Bravo second", -1);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOut(dc, 100, 100, "Charlie third", -1);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  // Asked before DeleteDC, since the path is looked up through the DC.
  const std::string path = PrintOutputPath(dc);
  EXPECT_TRUE(DeleteDC(dc));
  // Deleted after the DC, so the font is no longer selected anywhere when it goes.
  DeleteObject(font);

  EXPECT_EQ(path, folder() + "/Quarterly_report-1.pdf");
  const std::vector<std::string> pages = PdfPageTexts(path);
  ASSERT_EQ(pages.size(), 2u);
  const std::size_t alpha = pages[0].find("Alpha first");
  const std::size_t bravo = pages[0].find("Bravo second");
  ASSERT_NE(alpha, std::string::npos) << pages[0];
  ASSERT_NE(bravo, std::string::npos) << pages[0];
  // Compares positions in the extracted text, so the order of the words on the page is tested as
  // well as their presence.
  EXPECT_LT(alpha, bravo);
  EXPECT_EQ(pages[0].find("Charlie"), std::string::npos);
  EXPECT_EQ(pages[0].find("Outside"), std::string::npos);
  EXPECT_NE(pages[1].find("Charlie third"), std::string::npos) << pages[1];
  EXPECT_EQ(pages[1].find("Alpha"), std::string::npos);

  // Taking the log also empties it, which lets other tests expect exactly one entry after each
  // document.
  const std::vector<PrintedDocument> printed = TakePrintedDocuments();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Quarterly report");
  EXPECT_EQ(printed[0].device, kPdfPrinterDevice);
  EXPECT_EQ(printed[0].path, path);
  EXPECT_EQ(printed[0].pages, 2);
  EXPECT_FALSE(printed[0].aborted);
  ASSERT_EQ(printed[0].page_calls.size(), 2u);
  EXPECT_EQ(Texts(printed[0].page_calls[0]),
            (std::vector<std::string>{"Alpha first", "Bravo second"}));
  EXPECT_EQ(Texts(printed[0].page_calls[1]), (std::vector<std::string>{"Charlie third"}));
  // Page numbers in the log start at 1, while page_calls is indexed from 0.
  EXPECT_EQ(printed[0].page_calls[1][0].page, 2);
}

TEST_F(PrintJobTest, ThePdfPrinterNeverReplacesAFile) {
  // The fixture sets the folder's path without creating it, so it must be made before a file can
  // be planted there.
  std::filesystem::create_directories(folder());
  // Occupies the first number. The two passes below must then take 2 and 3.
  WriteFile(folder() + "/Report-1.pdf", "keep me");
  for (int i = 0; i < 2; ++i) {
    const HDC dc = PdfPrinterDc();
    ASSERT_GT(StartNamedDoc(dc, "Report"), 0);
    ASSERT_GT(StartPage(dc), 0);
    TextOut(dc, 10, 10, "page", -1);
    EndPage(dc);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
  }
  EXPECT_EQ(FolderFiles(),
            (std::vector<std::string>{"Report-1.pdf", "Report-2.pdf", "Report-3.pdf"}));
  // The list of names alone would not show an overwritten file, so the content is compared too.
  EXPECT_EQ(ReadFile(folder() + "/Report-1.pdf"), "keep me");
  EXPECT_EQ(PdfPageCount(folder() + "/Report-3.pdf"), 1);
}

// Needs no fixture, because FileStemFor works on the string alone and touches no folder.
TEST(PrintFolderNames, DocumentNamesBecomeSafeFileNames) {
  struct Case {
    const char* what;
    const char* document;
    const char* stem;
  };
  // A run of replaced characters becomes one underscore: the accented byte and the space after it
  // give "Caf_list", and the colon with the backslash gives "C_Reports". A hyphen is kept, so the
  // spaces around it give two. Leading dots and separators are dropped, and a name with nothing
  // left becomes "document".
  const Case cases[] = {
      {"spaces", "Vantor - Printing Report", "Vantor_-_Printing_Report"},
      {"separators cannot climb out", "../../etc/passwd", "etc_passwd"},
      {"dots alone", "...", "document"},
      {"empty", "", "document"},
      {"a Windows-1252 letter", "Caf\xE9 list", "Caf_list"},
      {"a colon and a backslash", "C:\\Reports\\May", "C_Reports_May"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plat::FileStemFor(c.document), c.stem);
  }
  // Long names are cut to 64 characters.
  EXPECT_EQ(plat::FileStemFor(std::string(200, 'x')).size(), 64u);
}

// An abort procedure that returns FALSE asks for the document to be stopped.
BOOL StopPrinting(HDC /*dc*/, int /*code*/) {
  return FALSE;
}

TEST_F(PrintJobTest, ADocumentThatDoesNotEndByEndDocLeavesNoFile) {
  struct Case {
    const char* what;
    // Ends the document in the row's own way; the loop has left it with one page open.
    void (*end)(HDC dc);
  };
  const Case cases[] = {
      {"AbortDoc", [](HDC dc) { EXPECT_GT(AbortDoc(dc), 0); }},
      {"the abort procedure stops it at EndPage",
       [](HDC dc) {
         SetAbortProc(dc, &StopPrinting);
         // SP_APPABORT is reported once, by the EndPage that ran the procedure. The document is
         // over from then on, so the calls after it fail as they would with none started, AbortDoc
         // included.
         EXPECT_EQ(EndPage(dc), SP_APPABORT);
         EXPECT_EQ(StartPage(dc), SP_ERROR);
         EXPECT_EQ(EndDoc(dc), SP_ERROR);
         EXPECT_EQ(AbortDoc(dc), SP_ERROR);
       }},
      {"DeleteDC", [](HDC dc) { EXPECT_TRUE(DeleteDC(dc)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HDC dc = PdfPrinterDc();
    ASSERT_GT(StartNamedDoc(dc, "Unfinished"), 0);
    ASSERT_GT(StartPage(dc), 0);
    TextOut(dc, 10, 10, "never printed", -1);
    const std::string path = PrintOutputPath(dc);
    // The file is already there during printing. This makes the empty folder below proof of a
    // removal and not of a file that was never made.
    EXPECT_TRUE(std::filesystem::exists(path));
    c.end(dc);
    // In the DeleteDC row the handle is stale by now, so the result isn't checked.
    DeleteDC(dc);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{});
    const std::vector<PrintedDocument> printed = TakePrintedDocuments();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].aborted);
    // The path is empty for an aborted document, as its file no longer exists.
    EXPECT_EQ(printed[0].path, "");
  }
}

// Abort procedures are plain functions without a data argument, so they share state with the test
// through globals. The test resets the counter before use.
int g_abort_calls = 0;
HDC g_dc_to_delete;

BOOL CountCalls(HDC /*dc*/, int code) {
  EXPECT_EQ(code, 0);
  ++g_abort_calls;
  return TRUE;
}

// What a message dispatched by an abort procedure may do: delete the DC
// that is printing.
BOOL DeleteThePrintingDc(HDC dc, int /*code*/) {
  // Must be set before the page ends, because EndPage is what runs this procedure.
  EXPECT_EQ(dc, g_dc_to_delete);
  DeleteDC(dc);
  // TRUE asks to go on, so what ends the document is the deleted DC and not the return value.
  return TRUE;
}

TEST_F(PrintJobTest, TheAbortProcedureRunsAfterEveryPageAndMayDeleteTheDc) {
  const HDC dc = PdfPrinterDc();
  EXPECT_TRUE(QueryAbort(dc, 0));  // No procedure yet.
  ASSERT_GT(SetAbortProc(dc, &CountCalls), 0);
  g_abort_calls = 0;
  ASSERT_GT(StartNamedDoc(dc, "Counted"), 0);
  for (int page = 0; page < 3; ++page) {
    StartPage(dc);
    EndPage(dc);
  }
  // One call for each EndPage; StartDoc and StartPage add none.
  EXPECT_EQ(g_abort_calls, 3);
  EXPECT_TRUE(QueryAbort(dc, 0));
  // QueryAbort runs the same procedure, which brings the count from 3 to 4.
  EXPECT_EQ(g_abort_calls, 4);
  EndDoc(dc);
  // The new procedure replaces the counting one.
  SetAbortProc(dc, &StopPrinting);
  EXPECT_FALSE(QueryAbort(dc, 0));
  DeleteDC(dc);
  EXPECT_FALSE(QueryAbort(dc, 0));  // A stale DC.
  // Drops the entry for "Counted", so the single entry expected at the end is the one for
  // "Doomed".
  TakePrintedDocuments();

  const HDC doomed = PdfPrinterDc();
  g_dc_to_delete = doomed;
  SetAbortProc(doomed, &DeleteThePrintingDc);
  ASSERT_GT(StartNamedDoc(doomed, "Doomed"), 0);
  StartPage(doomed);
  // SP_ERROR and not SP_APPABORT: the procedure agreed to go on, but the DC was gone when it
  // returned. EndPage must not use the DC's state after the call without checking that it still
  // exists.
  EXPECT_EQ(EndPage(doomed), SP_ERROR);
  // A deleted DC reports 0 for its capabilities.
  EXPECT_EQ(GetDeviceCaps(doomed, HORZRES), 0);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"Counted-1.pdf"});
  const std::vector<PrintedDocument> printed = TakePrintedDocuments();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].aborted);
}

// Each call is tried in a state where it must fail: no document, a document without a page, and a
// page already open. The refused calls must leave the running document intact, which the page
// count of 1 confirms.
TEST_F(PrintJobTest, DocumentCallsOutOfTurnOrOnOtherDcsFail) {
  const HDC dc = PdfPrinterDc();
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  EXPECT_EQ(StartDoc(dc, nullptr), SP_ERROR);
  ASSERT_GT(StartNamedDoc(dc, "Once"), 0);
  EXPECT_EQ(StartNamedDoc(dc, "Twice"), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  // EndDoc ends the open page too.
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(PdfPageCount(PrintOutputPath(dc)), 1);
  DeleteDC(dc);

  const HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(StartNamedDoc(memory, "Not a printer"), SP_ERROR);
  EXPECT_EQ(SetAbortProc(memory, &CountCalls), SP_ERROR);
  // No procedure could be set on the memory DC, so nothing objects and the answer is to go on. A
  // stale DC answers FALSE instead.
  EXPECT_TRUE(QueryAbort(memory, 0));
  POINT offset{-1, -1};
  EXPECT_EQ(Escape(memory, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
  EXPECT_EQ(PrintOutputPath(memory), "");
  DeleteDC(memory);
  EXPECT_EQ(CreateDC("PDF", "No such printer", nullptr, nullptr), nullptr);
}

TEST_F(PrintJobTest, AnEmptyDocumentLeavesNoFile) {
  const HDC dc = PdfPrinterDc();
  ASSERT_GT(StartNamedDoc(dc, "Empty"), 0);
  // A document without pages ends successfully and is logged as not aborted, but its file is not
  // kept.
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{});
  const std::vector<PrintedDocument> printed = TakePrintedDocuments();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].pages, 0);
  EXPECT_FALSE(printed[0].aborted);
}

TEST_F(PrintJobTest, ThePrinterReportsItsPageAt300DotsPerInch) {
  const HDC dc = PdfPrinterDc();
  // GETPRINTINGOFFSET and GETPHYSPAGESIZE write their results to these points; the return value
  // just tells success.
  POINT offset;
  POINT sheet;
  ASSERT_GT(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
  ASSERT_GT(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &sheet), 0);
  // A4 at 300 dpi with a quarter inch all round.
  EXPECT_EQ(offset.x, 75);
  EXPECT_EQ(offset.y, 75);
  // A4 is 210 by 297 mm. Divided by 25.4 and multiplied by 300 that is 2480.3 by 3507.9 pixels, so
  // one pixel of slack covers either way of rounding.
  EXPECT_NEAR(sheet.x, 2480, 1);
  EXPECT_NEAR(sheet.y, 3508, 1);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), sheet.x - 2 * offset.x);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), sheet.y - 2 * offset.y);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  // The printable width is 2480 - 150 = 2330 pixels, and 2330 / 300 * 25.4 is about 197.3 mm.
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 197);  // Millimetres of the printable width.
  // QUERYESCSUPPORT takes the escape's number through a pointer, hence the variables.
  const int known = GETPRINTINGOFFSET;
  const int unknown = 99;
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof known, &known, nullptr), 1);
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof unknown, &unknown, nullptr), 0);
  EXPECT_EQ(Escape(dc, unknown, 0, nullptr, nullptr), 0);
  DeleteDC(dc);

  DEVMODE landscape;
  // dmFields marks which members count, so orientation and paper size must both be named here to
  // take effect.
  landscape.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  landscape.dmPaperSize = DMPAPER_LETTER;
  const HDC wide = CreateDC(kPdfPrinterDriver, kPdfPrinterDevice, nullptr, &landscape);
  ASSERT_GT(Escape(wide, GETPHYSPAGESIZE, 0, nullptr, &sheet), 0);
  EXPECT_EQ(sheet.x, 3300);  // 11 by 8.5 inches.
  EXPECT_EQ(sheet.y, 2550);
  DeleteDC(wide);
}

// A filled rectangle at a known device position, and one placed through the
// report writer's kind of mapping, found in the page's 300-dpi picture.
TEST_F(PrintJobTest, ShapesLandAtTheirDevicePositionOnThePage) {
  const HDC dc = PdfPrinterDc();
  ASSERT_GT(StartNamedDoc(dc, "Geometry"), 0);
  ASSERT_GT(StartPage(dc), 0);
  // The right and bottom edges are not filled. The box covers x 400 to 699 and y 300 to 449, which
  // is why the checks below use 699 and 449 as the last dark pixels.
  const RECT box{400, 300, 700, 450};
  FillRect(dc, &box, HBRUSH(GetStockObject(BLACK_BRUSH)));
  const int width = GetDeviceCaps(dc, HORZRES);
  const int height = GetDeviceCaps(dc, VERTRES);
  // Has to come before the extents, which have no effect in the default MM_TEXT mode.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1000, 1000);
  SetViewportExt(dc, width, height);
  // With 1000 units across a printable width of 2330 pixels, 500 to 600 becomes 1165 to 1398.
  const RECT mapped{500, 500, 600, 600};  // The middle tenth of the printable area.
  FillRect(dc, &mapped, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  const std::string path = PrintOutputPath(dc);
  DeleteDC(dc);

  // The picture shows the whole sheet, while device coordinates start at the printable area, so
  // every position is moved by the quarter-inch margin.
  const int margin = 75;
  // Starts 10 pixels left of and above the box and ends 10 beyond it, so the pixels just outside
  // every edge are in the picture.
  const QImage part = PdfPageImage(path, 1, 300, QRect(margin + 390, margin + 290, 320, 170));
  ASSERT_FALSE(part.isNull());
  // (x, y) in device pixels, read from the picture of the page.
  const auto at = [&part](int x, int y) { return part.pixel(x - 390, y - 290); };
  EXPECT_TRUE(Dark(at(400, 300)));
  EXPECT_TRUE(Dark(at(699, 449)));
  EXPECT_TRUE(Light(at(399, 300)));
  EXPECT_TRUE(Light(at(400, 299)));
  EXPECT_TRUE(Light(at(700, 449)));
  EXPECT_TRUE(Light(at(699, 450)));

  const QImage middle = PdfPageImage(path, 1, 300);
  ASSERT_FALSE(middle.isNull());
  const int left = margin + width / 2;
  const int top = margin + height / 2;
  // Samples lie a pixel or two inside or outside the edges, because the mapped positions may be
  // rounded.
  EXPECT_TRUE(Dark(middle.pixel(left + 1, top + 1)));
  EXPECT_TRUE(Dark(middle.pixel(margin + width * 6 / 10 - 2, margin + height * 6 / 10 - 2)));
  EXPECT_TRUE(Light(middle.pixel(left - 2, top - 2)));
  EXPECT_TRUE(Light(middle.pixel(margin + width * 6 / 10 + 2, top + 10)));
}

// The programs' faces print in the faces the screen shows them in.
TEST_F(PrintJobTest, FacesMapToTheInstalledFacesAsOnTheScreen) {
  struct Case {
    const char* face;
    int weight;
    const char* pdf_font;
  };
  const Case cases[] = {
      {"MS Sans Serif", FW_NORMAL, "LiberationSans"},
      {"Helv", FW_NORMAL, "LiberationSans"},
      {"Arial", FW_NORMAL, "LiberationSans"},
      {"System", FW_NORMAL, "LiberationSans-Bold"},
      {"MS Serif", FW_NORMAL, "LiberationSerif"},
      {"Times New Roman", FW_BOLD, "LiberationSerif-Bold"},
      {"Courier", FW_NORMAL, "LiberationMono"},
  };
  const HDC dc = PdfPrinterDc();
  const HDC screen = CreateCompatibleDC(nullptr);
  // The memory DC logs the same texts, so each printed face can be compared with the one the
  // screen picks.
  StartDrawLog(screen);
  ASSERT_GT(StartNamedDoc(dc, "Faces"), 0);
  ASSERT_GT(StartPage(dc), 0);
  int y = 0;
  for (const Case& c : cases) {
    const HFONT font = PointFont(dc, 12, c.face, c.weight);
    const HFONT previous = SelectObject(dc, font);
    TextOut(dc, 0, y, c.face, -1);
    SelectObject(screen, font);
    TextOut(screen, 0, 0, c.face, -1);
    // Puts another font back on both DCs first, so the font is not selected anywhere when it is
    // deleted.
    SelectObject(screen, HFONT(GetStockObject(SYSTEM_FONT)));
    SelectObject(dc, previous);
    DeleteObject(font);
    // More than the height of a 12-point line, about 56 pixels, so the lines don't overlap.
    y += 80;
  }
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  const std::string path = PrintOutputPath(dc);
  DeleteDC(dc);
  const std::vector<DrawCall> on_screen = TakeDrawLog(screen);
  DeleteDC(screen);

  const std::vector<PrintedDocument> printed = TakePrintedDocuments();
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(printed[0].page_calls.size(), 1u);
  const std::vector<DrawCall>& on_paper = printed[0].page_calls[0];
  // The sizes are asserted because the loop below indexes both logs by case. Each case draws once
  // on each DC, in the same order.
  ASSERT_EQ(on_paper.size(), std::size(cases));
  ASSERT_EQ(on_screen.size(), std::size(cases));
  const std::string fonts = PdfFonts(path);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].face);
    EXPECT_EQ(on_paper[i].face, on_screen[i].face);
    // The line break before and the space after make this a match of the whole name. Without the
    // space, "LiberationSans" would also be found in "LiberationSans-Bold".
    EXPECT_NE(fonts.find("\n" + std::string(cases[i].pdf_font) + " "), std::string::npos) << fonts;
  }
  // 12 points at 300 dpi: a 50-pixel em.
  EXPECT_NEAR(on_paper[0].font_height, 56, 2);
}

}  // namespace
}  // namespace quil::test
