// PrintDlg through its hook: Cancel, page ranges, the printer chosen (the
// PDF printer, a PDF file, a system printer stand-in), copies, the DEVMODE
// and DEVNAMES blocks handed back, the owner's enabled state, and the
// failures with their CommDlgExtendedError codes.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/print/print_fixture.h"
#include "tests/support/pdf_pages.h"

namespace quil::test {
namespace {

// The record the print job fills in before it asks.
PRINTDLG AskingRecord(HWND owner = nullptr) {
  PRINTDLG pd;
  pd.lStructSize = kClassicPrintDlgSize;
  pd.hwndOwner = owner;
  // The three flags add up to 0x100104 (0x100, 0x4 and 0x100000), the value the owner test expects
  // the hook to be shown.
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
  // 0xFFFF stands for no page chosen. The range test expects it back unchanged when the answer is
  // all pages.
  pd.nFromPage = 0xFFFF;
  pd.nToPage = 0xFFFF;
  pd.nMinPage = 1;
  // One below the 0xFFFF marker, so a page held to this limit can't be taken for an unset one.
  pd.nMaxPage = 65534;
  return pd;
}

// Captures the answer by value, so the caller's local may change or go away. The hook stays until
// the next SetPrintDlgHook call, at the latest the one in PrintTest::TearDown.
void Answer(const PrintDlgAnswer& answer) {
  SetPrintDlgHook([answer](const PrintDlgCall&) { return answer; });
}

// The three texts of a DEVNAMES block.
struct Names {
  // Copies, not pointers into the block, so the texts outlive the unlock and the freeing of the
  // block.
  std::string driver;
  std::string device;
  std::string output;
  WORD is_default = 0;
};
// Leaves the block locked no longer than the call and doesn't free it. If the lock fails the
// result has empty texts, so a missing block shows up as a failed comparison and not as a crash.
Names ReadNames(HGLOBAL block) {
  Names names;
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (bytes == nullptr) return names;
  DEVNAMES header;
  std::memcpy(&header, bytes, sizeof header);
  // The offsets count characters from the start of the block, and a character is one byte here, so
  // each can be added to the byte pointer as it is.
  names.driver = bytes + header.wDriverOffset;
  names.device = bytes + header.wDeviceOffset;
  names.output = bytes + header.wOutputOffset;
  names.is_default = header.wDefault;
  GlobalUnlock(block);
  return names;
}

// The caller of PrintDlg owns the DC and both blocks. Handles are cleared after release, so a
// second call does nothing, and a test that passes a block on must clear its own handle first.
void FreeResults(PRINTDLG& pd) {
  if (pd.hDC) DeleteDC(pd.hDC);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  pd.hDC = nullptr;
  pd.hDevMode = nullptr;
  pd.hDevNames = nullptr;
}

// Prints one page with `text` on the DC and ends the document.
void PrintOnePage(HDC dc, const char* name, const char* text) {
  // A failed ASSERT returns from this helper, which is why it has to return void.
  ASSERT_GT(StartNamedDoc(dc, name), 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOut(dc, 100, 100, text, -1);
  // The document is still open on return. The caller picks its end, EndDoc to finish the file or
  // AbortDoc to drop it.
  EndPage(dc);
}

class PrintDialogTest : public PrintTest {
 protected:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  // The window is created without WS_VISIBLE and never shown; the test needs just its handle and
  // enabled state. The caller destroys it.
  HWND MakeOwner() {
    WNDCLASS wc;
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "PrintDialogTestOwner";
    RegisterClass(&wc);
    return CreateWindow("PrintDialogTestOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                        nullptr, nullptr, nullptr, nullptr);
  }
};

TEST_F(PrintDialogTest, CancelReturnsFalseWithNoErrorAndNothingMade) {
  PrintDlgAnswer cancel;
  cancel.cancel = true;
  Answer(cancel);
  // Counts taken before the call serve as the baseline, so blocks and DCs that were alive already
  // don't matter.
  const int blocks = LiveGlobalBlockCount();
  const int dcs = LiveDcCount();
  PRINTDLG pd = AskingRecord();
  EXPECT_FALSE(PrintDlg(&pd));
  // Cancel and failure both return FALSE. The zero error code is what tells them apart.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_FALSE(pd.hDC);
  EXPECT_FALSE(pd.hDevMode);
  EXPECT_FALSE(pd.hDevNames);
  EXPECT_EQ(LiveGlobalBlockCount(), blocks);
  EXPECT_EQ(LiveDcCount(), dcs);
}

TEST_F(PrintDialogTest, APageRangeComesBackAsPageNumbers) {
  struct Case {
    const char* what;
    UINT from;
    UINT to;
    bool page_nums;
    UINT want_from;
    UINT want_to;
  };
  // In an answer, 0 to 0 means all pages, and PD_PAGENUMS then stays clear. In the last row 70000
  // is above nMaxPage and comes back as 65534; cut to 16 bits it would have been 4464.
  const Case cases[] = {
      {"pages 2 to 3", 2, 3, true, 2, 3},
      {"all pages", 0, 0, false, 0xFFFF, 0xFFFF},
      {"one page", 4, 4, true, 4, 4},
      {"beyond the last page is held to it", 65000, 70000, true, 65000, 65534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintDlgAnswer answer;
    answer.from_page = c.from;
    answer.to_page = c.to;
    Answer(answer);
    PRINTDLG pd = AskingRecord();
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ((pd.Flags & PD_PAGENUMS) != 0, c.page_nums);
    EXPECT_EQ(pd.nFromPage, c.want_from);
    EXPECT_EQ(pd.nToPage, c.want_to);
    EXPECT_EQ(pd.nCopies, 1u);
    EXPECT_TRUE(pd.hDC);
    // Each successful pass makes a new DC and new blocks, so they are released before the next
    // one.
    FreeResults(pd);
  }
}

// Runs once with the owner enabled and once disabled. A dialog that simply enabled its owner at
// the end would pass the first round and fail the second.
TEST_F(PrintDialogTest, TheOwnerIsDisabledWhileTheDialogRunsAndKeepsItsStateAfter) {
  const HWND owner = MakeOwner();
  for (const BOOL enabled_before : {TRUE, FALSE}) {
    SCOPED_TRACE(enabled_before ? "enabled owner" : "disabled owner");
    EnableWindow(owner, enabled_before);
    std::optional<PrintDlgCall> seen;
    // Starts as TRUE so that the check below fails unless the hook saw the owner disabled.
    BOOL enabled_during = TRUE;
    SetPrintDlgHook([&](const PrintDlgCall& call) {
      seen = call;
      // Asked from inside the hook, while PrintDlg is still running.
      enabled_during = IsWindowEnabled(owner);
      return PrintDlgAnswer{};
    });
    PRINTDLG pd = AskingRecord(owner);
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->owner, owner);
    // The call record holds the state from before the dialog disabled the owner, unlike
    // enabled_during, which is read at the same moment but from the window.
    EXPECT_EQ(seen->owner_enabled, enabled_before != FALSE);
    EXPECT_EQ(seen->flags, 0x100104u);
    EXPECT_EQ(seen->min_page, 1u);
    EXPECT_EQ(seen->max_page, 65534u);
    EXPECT_FALSE(enabled_during);
    EXPECT_EQ(IsWindowEnabled(owner), enabled_before);
    FreeResults(pd);
  }
  DestroyWindow(owner);
}

TEST_F(PrintDialogTest, TheBlocksAndTheDcDescribeThePrinterChosen) {
  Answer(PrintDlgAnswer{});
  const int blocks = LiveGlobalBlockCount();
  PRINTDLG pd = AskingRecord();
  ASSERT_TRUE(PrintDlg(&pd));
  const Names names = ReadNames(pd.hDevNames);
  EXPECT_EQ(names.driver, kPdfPrinterDriver);
  EXPECT_EQ(names.device, kPdfPrinterDevice);
  // For the PDF printer the output is the folder; the file name in it comes from the document's
  // name at StartDoc.
  EXPECT_EQ(names.output, folder());
  EXPECT_EQ(names.is_default, DN_DEFAULTPRN);
  const auto* mode = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
  ASSERT_NE(mode, nullptr);
  EXPECT_STREQ(mode->dmDeviceName, kPdfPrinterDevice);
  EXPECT_EQ(mode->dmSize, sizeof(DEVMODE));
  EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);
  GlobalUnlock(pd.hDevMode);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
  PrintOnePage(pd.hDC, "Chosen", "on the PDF printer");
  ASSERT_GT(EndDoc(pd.hDC), 0);
  // The path can still be asked from the DC after EndDoc.
  EXPECT_EQ(PrintOutputPath(pd.hDC), folder() + "/Chosen-1.pdf");

  // Asking again with the blocks given starts from them and replaces them.
  PRINTDLG again = AskingRecord();
  again.hDevMode = pd.hDevMode;
  again.hDevNames = pd.hDevNames;
  // Both blocks now belong to the second record. Without these two lines FreeResults would free
  // them before PrintDlg reads them.
  pd.hDevMode = nullptr;
  pd.hDevNames = nullptr;
  FreeResults(pd);
  ASSERT_TRUE(PrintDlg(&again));
  EXPECT_EQ(ReadNames(again.hDevNames).device, kPdfPrinterDevice);
  FreeResults(again);
  // Back to the baseline after freeing just the second pair, so the blocks passed in were reused
  // or freed by PrintDlg.
  EXPECT_EQ(LiveGlobalBlockCount(), blocks);
}

TEST_F(PrintDialogTest, APdfFileChosenGetsThePages) {
  PrintDlgAnswer answer;
  answer.pdf_file = temp_.file("chosen.pdf");
  Answer(answer);
  PRINTDLG pd = AskingRecord();
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(ReadNames(pd.hDevNames).output, answer.pdf_file);
  // The document's name plays no part in the file's name here, as the answer already gave the full
  // path.
  PrintOnePage(pd.hDC, "Any name", "into the chosen file");
  ASSERT_GT(EndDoc(pd.hDC), 0);
  const std::vector<std::string> pages = PdfPageTexts(answer.pdf_file);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("into the chosen file"), std::string::npos);
  // FolderFiles gives an empty list for a missing folder too, so this holds whether or not the
  // folder was made.
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{});
  FreeResults(pd);
}

TEST_F(PrintDialogTest, ASystemPrinterGetsTheFinishedFileAndNothingOfAnAbortedOne) {
  std::vector<SpooledJob> jobs;
  std::vector<std::string> texts;
  SetSystemPrinterHook({"Office"}, [&](const SpooledJob& job) {
    jobs.push_back(job);
    // The file has to be read inside the hook, because it is gone once EndDoc returns.
    const std::vector<std::string> pages = PdfPageTexts(job.pdf_path);
    // Adds an entry even for a file without pages, so texts and jobs keep the same indexes.
    texts.push_back(pages.empty() ? "" : pages[0]);
    return true;
  });
  struct Case {
    const char* what;
    DWORD flags;
    UINT copies_asked;
    UINT program_copies;
    int printer_copies;
  };
  // Three copies are asked for in both rows, and the two counts multiply to three in each: 3 by 1
  // when the program repeats its pages, 1 by 3 when PD_USEDEVMODECOPIES leaves it to the printer.
  const Case cases[] = {
      {"the program makes the copies", 0, 3, 3, 1},
      {"the printer makes them", PD_USEDEVMODECOPIES, 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jobs.clear();
    texts.clear();
    PrintDlgAnswer answer;
    answer.printer = "Office";
    answer.copies = c.copies_asked;
    Answer(answer);
    PRINTDLG pd = AskingRecord();
    pd.Flags |= c.flags;
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.nCopies, c.program_copies);
    const Names names = ReadNames(pd.hDevNames);
    EXPECT_EQ(names.device, "Office");
    EXPECT_EQ(names.output, "CUPS");
    PrintOnePage(pd.hDC, "Office job", "to the office printer");
    ASSERT_GT(EndDoc(pd.hDC), 0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Office");
    EXPECT_EQ(jobs[0].title, "Office job");
    EXPECT_EQ(jobs[0].copies, c.printer_copies);
    EXPECT_NE(texts[0].find("to the office printer"), std::string::npos) << texts[0];
    EXPECT_FALSE(std::filesystem::exists(jobs[0].pdf_path));
    EXPECT_EQ(PrintOutputPath(pd.hDC), "");

    // A second document on the same DC. Its page is complete when AbortDoc comes, yet the job
    // count must stay at one.
    PrintOnePage(pd.hDC, "Cancelled job", "never sent");
    ASSERT_GT(AbortDoc(pd.hDC), 0);
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{});
    FreeResults(pd);
  }
}

TEST_F(PrintDialogTest, FailuresReturnFalseWithTheirCodes) {
  struct Case {
    const char* what;
    void (*prepare)(PRINTDLG& pd);
    DWORD code;
  };
  const Case cases[] = {
      {"a size that is not the record's", [](PRINTDLG& pd) { pd.lStructSize = 40; },
       CDERR_STRUCTSIZE},
      {"an owner that is not a window", [](PRINTDLG& pd) { pd.hwndOwner = HWND(0x7FF); },
       CDERR_DIALOGFAILURE},
      {"the default printer asked for with blocks given",
       [](PRINTDLG& pd) {
         // Replaces the flags altogether. PD_RETURNDEFAULT requires both block handles to be null,
         // so the block given on the next line causes the failure.
         pd.Flags = PD_RETURNDC | PD_RETURNDEFAULT;
         pd.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODE));
       },
       PDERR_RETDEFFAILURE},
      {"a printer the system does not have",
       [](PRINTDLG&) {
         // Overrides the plain answer set at the top of the loop, so prepare has to run after that
         // one.
         PrintDlgAnswer answer;
         answer.printer = "Nowhere";
         Answer(answer);
       },
       PDERR_PRINTERNOTFOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer(PrintDlgAnswer{});
    PRINTDLG pd = AskingRecord();
    c.prepare(pd);
    // Kept apart from the record so that the test can free the block whatever PrintDlg did to the
    // field. After a failure it still belongs to the caller.
    const HGLOBAL given = pd.hDevMode;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), c.code);
    EXPECT_FALSE(pd.hDC);
    if (given) GlobalFree(given);
  }
  EXPECT_FALSE(PrintDlg(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

TEST_F(PrintDialogTest, TheDefaultPrinterComesWithoutADialog) {
  bool asked = false;
  // The hook is there to notice a dialog; its answer is not expected to be used.
  SetPrintDlgHook([&asked](const PrintDlgCall&) {
    asked = true;
    return PrintDlgAnswer{};
  });
  PRINTDLG pd;
  // The full size, where AskingRecord gives kClassicPrintDlgSize. PrintDlg accepts both.
  pd.lStructSize = sizeof(PRINTDLG);
  pd.Flags = PD_RETURNDC | PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_FALSE(asked);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(pd.nCopies, 1u);
  // Without a display the default printer is the PDF printer.
  EXPECT_EQ(ReadNames(pd.hDevNames).device, kPdfPrinterDevice);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSY), 300);
  FreeResults(pd);
}

TEST_F(PrintDialogTest, AnInformationContextTellsThePrinterButPrintsNothing) {
  Answer(PrintDlgAnswer{});
  PRINTDLG pd = AskingRecord();
  // Swaps the request for a DC for one for an information context, which comes back in the same
  // hDC field.
  pd.Flags = (pd.Flags & ~PD_RETURNDC) | PD_RETURNIC;
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_TRUE(pd.hDC);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 300);
  EXPECT_EQ(StartNamedDoc(pd.hDC, "Not on an information context"), SP_ERROR);
  FreeResults(pd);
}

// Sets no hook and counts on the previous test's TearDown having cleared its own. The clear
// PD_PAGENUMS means the answer was all pages.
TEST_F(PrintDialogTest, WithoutAHookOrADisplayTheDialogAnswersOkOnTheDefaultPrinter) {
  PRINTDLG pd = AskingRecord();
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(pd.Flags & PD_PAGENUMS, 0u);
  EXPECT_EQ(ReadNames(pd.hDevNames).device, kPdfPrinterDevice);
  FreeResults(pd);
}

}  // namespace
}  // namespace quil::test
