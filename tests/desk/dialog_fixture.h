// The desk's dialogs as a person uses them: steps laid out in advance, each
// run inside the modal loop of the dialog that has the focus (the search
// dialog, the print-report dialog, the export dialog it opens, ...), and
// every print job's print dialog answered with a PDF file of the test's own,
// whose pages are read back as a person's tools read them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/desk/desk_fixture.h"

namespace desk::test {

// Runs `steps` one at a time while modal loops wait for input: each at a
// tick of a windowless timer, given the dialog that holds the focus. A step
// acts through posted messages (Click) so that it returns before what it
// started runs. A dialog still open after the last step fails the test and
// is ended, so that a script that goes wrong cannot hang it.
class DialogScript {
 public:
  using Step = std::function<void(HWND dialog)>;
  explicit DialogScript(std::vector<Step> steps);
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  bool finished() const { return next_ == steps_.size(); }

 private:
  static void OnTick(HWND, UINT, UINT, DWORD);
  void Tick();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  UINT timer_ = 0;
};

// The top-level window of the focus: the modal dialog a person looks at.
HWND FocusedDialog();
// A click on the button `id` of `dialog`, as the mouse gives it (posted).
void Click(HWND dialog, int id);
std::string DialogItemText(HWND dialog, int id);
std::string WindowCaption(HWND window);

// One document the desk printed: its name, and the text of each page read
// back from the PDF file (pdftotext), each line with its runs of blanks cut
// to one, blank lines left out.
struct PrintedPages {
  std::string name;
  std::vector<std::vector<std::string>> pages;
  std::string path;
};

class DialogTest : public DeskTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The documents printed since the last call, in order.
  std::vector<PrintedPages> TakePrinted();
  // The captions of the windows that owned the print dialogs asked for
  // since the last call.
  std::vector<std::string> TakePrintDialogOwners();

  // A request with the columns a report prints: `values` as the set
  // expression's tail.
  void AddHistory(const std::string& values) { checker().Add("history", values); }

  // Whether the catalog the desk shares with its reports' sessions knows
  // "ReptTabl" (asked through the desk's own session, which holds it).
  bool ReportTableExists();

  PrintDlgAnswer answer_;      // The print dialog's answer; a fresh PDF file each time.
  bool cancel_print_ = false;  // Cancel the next print dialogs instead.

 private:
  std::vector<std::string> print_owners_;
  int print_files_ = 0;
};

}  // namespace desk::test
