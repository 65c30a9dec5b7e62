// ReportTest: a world for the report writer's tests, through its exports --
// a catalog "SHOP" with one table written, loaded and opened through the
// engine's exports, a print folder of the test's own on the PDF printer, the
// print dialog answered by the test, the report's messages and the
// session's reports kept, and every printed page's drawing logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/quilbase.h"
#include "platform/api/gdi_test_hooks.h"
#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/support/catalog_builder.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace quil::report::test {

using quil::test::ColumnSpec;

inline constexpr int16_t kPageWidth = 770;
inline constexpr int16_t kPageHeight = 1000;
inline constexpr COLORREF kBlack = 0;

// The session (user id REPORTS) keeps the reports delivered to it.
class ReportTest : public quil::test::SessionTest {
 protected:
  ReportTest();
  ~ReportTest() override;

  // Defines the table "Items" of catalog "SHOP" with `columns` and the
  // primary key `primary_key`, writes, loads and opens the catalog, and adds
  // `rows` (set expressions). Must succeed. A catalog made before is
  // unloaded first; each one has a directory of its own.
  void MakeItems(const std::vector<ColumnSpec>& columns, const char* primary_key,
                 const std::vector<std::string>& rows, const char* table = "Items");

  // A report on a page of kPageWidth x kPageHeight, its error procedure the
  // fixture's.
  QXREPORT NewReport(HWND parent = HWND());
  // RPT_OPENCATALOG on "SHOP" / "Items"; must succeed.
  void OpenItems(QXREPORT report, const char* table = "Items");
  // A top-level window, destroyed with the test.
  HWND MakeWindow();
  // Objects; each must be added. Sizes default to a 20-unit line.
  void Text(QXREPORT report, int16_t section, const char* text, int16_t x, int16_t y,
            int16_t width = 200, int16_t height = 20);
  void Column(QXREPORT report, int16_t section, const char* column, const char* format, int16_t x,
              int16_t y, int16_t width = 200);
  void Size(QXREPORT report, int16_t section, int16_t height, int16_t width = kPageWidth);

  // RPT_PRINTREPORT with the print dialog answered by `answer_`; the one
  // document it printed.
  PrintedDocument Print(QXREPORT report, int16_t first_page_number = 1);

  // The texts drawn on each page of a document, in drawing order.
  static std::vector<std::vector<std::string>> PageTexts(const PrintedDocument& document);
  // The files in the print folder, by name.
  std::vector<std::string> FolderFiles() const;
  // The report's messages since the last call.
  std::vector<std::string> TakeMessages();
  // The session's delivered reports since the last call.
  std::vector<std::string> TakeDelivered();

  static LOGFONT Font(int points = 10, const char* face = "MS Sans Serif");

  quil::test::TempDir dir_;
  PrintDlgAnswer answer_;
  int dialogs_ = 0;                // Print dialogs shown.
  int catalogs_ = 0;               // Catalogs made.
  std::vector<QXREPORT> reports_;  // Destroyed with the test.
  std::vector<HWND> windows_;
};

}  // namespace quil::report::test
