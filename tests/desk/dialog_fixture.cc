/*
 * Drives modal dialogs from inside their own message loops and collects what the desk prints. A
 * DialogScript starts a timer, and each tick passes from OnTick through g_script to Tick, which
 * hands the focused dialog to the next step. DialogTest hooks the print dialog between SetUp and
 * TearDown, so every job goes to a numbered PDF file that TakePrinted later turns into lines of
 * text.
 */
#include "tests/desk/dialog_fixture.h"

#include <stdlib.h>

#include <sstream>

#include "platform/api/gdi_test_hooks.h"
#include "platform/api/test_hooks.h"
#include "tests/support/pdf_pages.h"

namespace desk::test {
namespace {

constexpr UINT kTickMilliseconds = 10;

// The timer callback is static and gets no script pointer, so it finds the running script here.
// There is one slot, so scripts must not overlap.
DialogScript* g_script = nullptr;

// "a  b   c " is "a b c".
std::string OneBlankApart(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  std::string out;
  while (words >> word) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::vector<std::string> PageLines(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    std::string cut = OneBlankApart(line);
    if (!cut.empty()) lines.push_back(std::move(cut));
  }
  return lines;
}

}  // namespace

DialogScript::DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  g_script = this;
  timer_ = SetTimer(nullptr, 0, kTickMilliseconds, &DialogScript::OnTick);
}

DialogScript::~DialogScript() {
  // The timer goes first, so no later tick is aimed at a script that is gone.
  KillTimer(nullptr, timer_);
  g_script = nullptr;
  EXPECT_TRUE(finished()) << "the script ran " << next_ << " of its " << steps_.size() << " steps";
}

void DialogScript::OnTick(HWND, UINT, UINT, DWORD) {
  if (g_script != nullptr) g_script->Tick();
}

void DialogScript::Tick() {
  const HWND dialog = FocusedDialog();
  if (finished()) {
    ADD_FAILURE() << "a dialog is still open after the script: " << WindowCaption(dialog);
    EndDialog(dialog, -2);
    return;
  }
  // The index moves on before the step runs, so a tick dispatched from a loop inside the step
  // takes the following step instead of repeating this one.
  const Step step = steps_[next_++];
  step(dialog);
}

HWND FocusedDialog() {
  HWND window = GetFocus();
  // Climbs from a focused control to its dialog and stops at the first window without WS_CHILD,
  // since GetParent would go on from a popup to its owner. Without a focus the result is null.
  while (window && (GetWindowLong(window, GWL_STYLE) & WS_CHILD) != 0)
    window = GetParent(window);
  return window;
}

void Click(HWND dialog, int id) {
  const HWND button = GetDlgItem(dialog, id);
  EXPECT_TRUE(button) << "no control " << id << " in " << WindowCaption(dialog);
  PostMessage(button, BM_CLICK, 0, 0);
}

std::string DialogItemText(HWND dialog, int id) {
  return quiltool::test::WindowTextOf(GetDlgItem(dialog, id));
}

std::string WindowCaption(HWND window) {
  return quiltool::test::WindowTextOf(window);
}

void DialogTest::SetUp() {
  DeskTest::SetUp();
  setenv("QUIL_PRINT_DIR", dir_.file("print").c_str(), 1);
  TakePrintedDocuments();
  // answer_ and cancel_print_ are read at each call, so a test can change them between jobs. The
  // counter rises even for a cancelled dialog: if the first is cancelled, the next gets
  // printed-2.pdf.
  SetPrintDlgHook([this](const PrintDlgCall& call) {
    print_owners_.push_back(WindowCaption(call.owner));
    PrintDlgAnswer answer = answer_;
    answer.cancel = cancel_print_;
    answer.printer = kPdfPrinterDevice;
    answer.pdf_file = dir_.file("printed-" + std::to_string(++print_files_) + ".pdf");
    return answer;
  });
}

void DialogTest::TearDown() {
  // The hook captures this fixture, so it must be gone before the fixture is.
  SetPrintDlgHook(nullptr);
  TakePrintedDocuments();
  unsetenv("QUIL_PRINT_DIR");
  DeskTest::TearDown();
}

std::vector<PrintedPages> DialogTest::TakePrinted() {
  std::vector<PrintedPages> printed;
  for (const PrintedDocument& document : TakePrintedDocuments()) {
    PrintedPages pages{document.name, {}, document.path};
    for (const std::string& page : quil::test::PdfPageTexts(document.path)) {
      pages.pages.push_back(PageLines(page));
    }
    printed.push_back(std::move(pages));
  }
  return printed;
}

std::vector<std::string> DialogTest::TakePrintDialogOwners() {
  std::vector<std::string> owners;
  owners.swap(print_owners_);
  return owners;
}

bool DialogTest::ReportTableExists() {
  // The engine reports a table it does not know; the question keeps that
  // to itself.
  const QXUSER user = TheDesk().user;
  // Error handling is off only around the lookup, and warnings are cleared before it comes back
  // on. kind starts at 0, which stands for an unknown table.
  DB_ENABLEERRORHANDLING(user, 0);
  int16_t kind = 0;
  DB_TABLETYPE_C(user, kReportTable, &kind);
  DB_CLEARWARNINGS(user);
  DB_ENABLEERRORHANDLING(user, 1);
  return kind != 0;
}

}  // namespace desk::test
