// The fixture of the printing tests: a print folder of the test's own (set
// through QUIL_PRINT_DIR), printed pages logged, and no hook left behind.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/gdi_test_hooks.h"
#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace quil::test {

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUIL_PRINT_DIR", folder().c_str(), 1);
    LogPrintedPages(true);
    TakePrintedDocuments();
  }
  void TearDown() override {
    SetPrintDlgHook(nullptr);
    SetSystemPrinterHook({}, nullptr);
    LogPrintedPages(false);
    TakePrintedDocuments();
    unsetenv("QUIL_PRINT_DIR");
  }

  std::string folder() const { return temp_.file("out"); }
  // The files in the print folder, by name.
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), error))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A DC on the PDF printer.
  static HDC PdfPrinterDc() {
    return CreateDC(kPdfPrinterDriver, kPdfPrinterDevice, nullptr, nullptr);
  }

  TempDir temp_;
};

// StartDoc with a name and nothing else.
inline int StartNamedDoc(HDC dc, const char* name) {
  DOCINFO info;
  info.lpszDocName = name;
  return StartDoc(dc, &info);
}

}  // namespace quil::test
