// The print dialog on a screen: Qt's print dialog, opened from what PrintDlg
// was given and read back into the layer's answer, acted on as a person
// would (OK or Cancel) on Qt's offscreen platform.
#include <QDialog>
#include <gtest/gtest.h>

#include "platform/print/printer.h"
#include "tests/platform/print/print_fixture.h"

namespace quil::test {
namespace {

PrintDlgCall Asking(DWORD flags, UINT from, UINT to, UINT copies) {
  PrintDlgCall call;
  call.flags = flags;
  call.from_page = from;
  call.to_page = to;
  call.min_page = 1;
  call.max_page = 65534;
  call.copies = copies;
  return call;
}

using ScreenPrintDialogTest = PrintTest;

TEST_F(ScreenPrintDialogTest, CancelAnswersCancel) {
  bool shown = false;
  const plat::DialogAnswer answer = plat::RunScreenPrintDialog(
      Asking(PD_RETURNDC, 0xFFFF, 0xFFFF, 1), plat::PdfPrinter(), [&shown](QDialog* dialog) {
        shown = dialog->isVisible();
        dialog->reject();
      });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(answer.cancel);
}

TEST_F(ScreenPrintDialogTest, OkAnswersWithTheRangeCopiesAndFileTheDialogShowed) {
  const plat::DialogAnswer answer =
      plat::RunScreenPrintDialog(Asking(PD_RETURNDC | PD_PAGENUMS, 2, 3, 3), plat::PdfPrinter(),
                                 [](QDialog* dialog) { dialog->accept(); });
  ASSERT_FALSE(answer.cancel);
  EXPECT_EQ(answer.from_page, 2u);
  EXPECT_EQ(answer.to_page, 3u);
  EXPECT_EQ(answer.copies, 3u);
  // Printing to a PDF file is the dialog's printer when the system has none;
  // it offers the first free name of the print folder.
  EXPECT_EQ(answer.printer.kind, plat::PrinterKind::kPdfFile);
  EXPECT_EQ(answer.printer.pdf_file, folder() + "/print-1.pdf");
  EXPECT_EQ(answer.printer.paper.paper, DMPAPER_A4);

  plat::PrinterChoice landscape = plat::PdfPrinter();
  landscape.kind = plat::PrinterKind::kPdfFile;
  landscape.pdf_file = temp_.file("wide.pdf");
  landscape.paper.landscape = true;
  const plat::DialogAnswer again = plat::RunScreenPrintDialog(
      Asking(PD_RETURNDC, 0xFFFF, 0xFFFF, 1), landscape, [](QDialog* dialog) { dialog->accept(); });
  ASSERT_FALSE(again.cancel);
  EXPECT_EQ(again.from_page, 0u);
  EXPECT_EQ(again.printer.pdf_file, landscape.pdf_file);
  EXPECT_TRUE(again.printer.paper.landscape);
}

}  // namespace
}  // namespace quil::test
