// The export dialog, opened from the print-report dialog: the open requests
// written in both layouts (on the demo catalog, byte for byte as the quil
// command writes them), an existing file kept when Overwrite is answered
// No and when an export fails half-way, and the dialog kept open for the
// next export.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "tests/desk/dialog_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_session.h"

namespace desk::test {
namespace {

using Lines = std::vector<std::string>;
using quil::test::ReadFile;
using quil::test::ShellQuoted;
using quil::test::WriteFile;
namespace fs = std::filesystem;

class ExportTest : public DialogTest {
 protected:
  // The print-report dialog, its Export.. button, `steps` in the export
  // dialog, then Cancel in both.
  void Export(std::vector<DialogScript::Step> steps) {
    steps.insert(steps.begin(), [](HWND dialog) { Click(dialog, kReportExport); });
    steps.push_back([](HWND dialog) {
      EXPECT_EQ(WindowCaption(dialog), "Servica: Export to File");
      Click(dialog, kExportCancel);
    });
    steps.push_back([](HWND dialog) {
      EXPECT_EQ(WindowCaption(dialog), "Servica - Reports");
      Click(dialog, IDCANCEL);
    });
    DialogScript script(std::move(steps));
    Press(kPrintButton);
  }

  static DialogScript::Step ExportTo(const std::string& file, int layout) {
    return [file, layout](HWND dialog) {
      EXPECT_EQ(WindowCaption(dialog), "Servica: Export to File");
      SetDlgItemText(dialog, kExportFileEdit, file.c_str());
      CheckRadioButton(dialog, kExportAscii, kExportDelimited, layout);
      Click(dialog, kExportOk);
    };
  }

  // The names in the test's directory that start with `prefix`.
  Lines FilesStartingWith(const std::string& prefix) {
    Lines names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
  }
};

// On the demo database: "Ascii" writes the fixed-width layout and "Ascii
// Delimited" the comma-delimited one, exactly the bytes the quil command's
// export of the request table writes.
TEST_F(ExportTest, WritesTheDemoRequestsInBothLayouts) {
  const std::string demo = dir_.file("demo");
  const std::string catalog = demo + "/srvca11.SC";
  const std::string quil = ShellQuoted(QUIL_PROGRAM);
  ASSERT_EQ(quil::test::RunCommand(quil + " demo " + ShellQuoted(demo)).status, 0);
  ASSERT_EQ(quil::test::RunCommand(quil + " export " + ShellQuoted(catalog) + " srvca " +
                                   ShellQuoted(dir_.file("fixed.expected")))
                .status,
            0);
  ASSERT_EQ(quil::test::RunCommand(quil + " export --delimited " + ShellQuoted(catalog) +
                                   " srvca " + ShellQuoted(dir_.file("commas.expected")))
                .status,
            0);
  ASSERT_EQ(SetCurrentDir(demo), kDosOk);
  ASSERT_TRUE(Start());
  Export({ExportTo("requests.txt", kExportAscii), ExportTo("requests.csv", kExportDelimited)});
  EXPECT_EQ(TakeBoxes(), Lines{});
  const std::string fixed = ReadFile(demo + "/requests.txt");
  EXPECT_EQ(fixed, ReadFile(dir_.file("fixed.expected")));
  EXPECT_EQ(ReadFile(demo + "/requests.csv"), ReadFile(dir_.file("commas.expected")));
  EXPECT_GT(fixed.size(), 10000u) << "the demo's requests";
}

// An existing file: No keeps it untouched and the dialog open, Yes replaces
// it; and an export that fails half-way (a write fails) leaves the old file
// whole, with the engine's message and no temporary file beside it.
TEST_F(ExportTest, AnExistingFileIsKeptUnlessReplacedByACompleteExport) {
  AddRequest("1", "descrip=^Disk^");
  AddRequest("2", "descrip=^Printer^");
  ASSERT_TRUE(Start());
  const std::string file = dir_.file("out.txt");
  WriteFile(file, "kept\r\n");
  Lines boxes;
  Export({
      [&](HWND dialog) {
        boxes_.Answer({IDNO});
        ExportTo("out.txt", kExportDelimited)(dialog);
      },
      [&](HWND dialog) {
        for (const std::string& box : TakeBoxes())
          boxes.push_back(box);
        EXPECT_EQ(ReadFile(file), "kept\r\n");
        boxes_.Answer({IDYES});
        ArmFileFault(FileOp::kWrite, 1, kDosDiskWriteError);
        ExportTo("out.txt", kExportDelimited)(dialog);
      },
      [&](HWND dialog) {
        EXPECT_TRUE(FileFaultFired(FileOp::kWrite));
        DisarmFileFaults();
        for (const std::string& box : TakeBoxes())
          boxes.push_back(box);
        EXPECT_EQ(ReadFile(file), "kept\r\n");
        EXPECT_EQ(FilesStartingWith("out.txt"), Lines{"out.txt"});
        boxes_.Answer({IDYES});
        ExportTo("out.txt", kExportDelimited)(dialog);
      },
      [&](HWND dialog) {
        for (const std::string& box : TakeBoxes())
          boxes.push_back(box);
        SetDlgItemText(dialog, kExportFileEdit, "");
        Click(dialog, kExportOk);
      },
      [&](HWND) {
        for (const std::string& box : TakeBoxes())
          boxes.push_back(box);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kExportFileEdit);
      },
  });
  EXPECT_EQ(
      boxes,
      (Lines{"Export File: Overwrite Existing File?", "Export File: Overwrite Existing File?",
             "RDBMS: Disk error writing Ascii file \"out.txt\".\r\n" + std::string(47, '-') +
                 "\r\nError in \"DB_ExportAsciiDelimited\".",
             "Export File: Overwrite Existing File?", "Servica: Export: Must Enter Filename"}));
  EXPECT_EQ(ReadFile(file), "Software,,Disk,,,,1,3,No,,,\r\nSoftware,,Printer,,,,2,3,No,,,\r\n");
  EXPECT_EQ(FilesStartingWith("out.txt"), Lines{"out.txt"});
}

}  // namespace
}  // namespace desk::test
