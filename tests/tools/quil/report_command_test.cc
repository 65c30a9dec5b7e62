// quil report and quil schema --pdf run as a person runs them, on a copy of
// the demo database: the PDF files they write read back with pdftotext and
// compared with the rows quil show lists.
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pdf_pages.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/quil/demo_fixture.h"

namespace quil::test {
namespace {

class ReportCommandTest : public testing::Test {
 protected:
  ReportCommandTest() { CopyDemoDatabase(dir_.path()); }

  std::string Catalog() const { return (dir_.path() / "srvca11.SC").string(); }
  std::string Pdf(const std::string& name) const { return (dir_.path() / name).string(); }

  // The values of one column, in the order given, as quil show lists them.
  std::vector<std::string> Shown(const std::string& args) {
    const QuilRun run = RunQuil("show " + Catalog() + " " + args + " --format csv");
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> values;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);  // The column names.
    // CSV lines end in CR LF.
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= 2 && line.front() == '"') line = line.substr(1, line.size() - 2);
      values.push_back(line);
    }
    return values;
  }

  TempDir dir_;
};

// Every row of the table, in order, one line each over the pages it needs,
// with the column names and the page number on every page.
TEST_F(ReportCommandTest, ATableIsPrintedRowByRowOverItsPages) {
  const QuilRun run =
      RunQuil("report " + Catalog() + " history --columns number,date,orign,urgency -o " +
              Pdf("history.pdf"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Wrote " + Pdf("history.pdf")), std::string::npos) << run.out;
  const std::vector<std::string> pages = PdfPageTexts(Pdf("history.pdf"));
  ASSERT_GT(pages.size(), 2u);
  std::string all;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_NE(pages[i].find("number date"), std::string::npos);
    EXPECT_NE(pages[i].find("Page " + std::to_string(i + 1)), std::string::npos);
    all += pages[i];
  }
  EXPECT_EQ(pages[0].find("history"), 0u) << pages[0].substr(0, 200);
  std::size_t at = 0;
  for (const std::string& number : Shown("history --columns number")) {
    const std::size_t found = all.find("\n" + number + " ", at);
    ASSERT_NE(found, std::string::npos) << number;
    at = found;
  }
  EXPECT_NE(pages.back().find("180 rows"), std::string::npos);
}

TEST_F(ReportCommandTest, ColumnsAConditionAnOrderAndATitleChooseWhatIsPrinted) {
  const QuilRun run = RunQuil("report " + Catalog() +
                              " srvca --columns number,orign --where \"urgency = ^1^\" --order date"
                              " --title \"Urgent requests\" -o " +
                              Pdf("urgent.pdf"));
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> pages = PdfPageTexts(Pdf("urgent.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].find("Urgent requests"), 0u);
  EXPECT_EQ(pages[0].find("descrip"), std::string::npos);
  const std::vector<std::string> numbers =
      Shown("srvca --columns number --where \"urgency = ^1^\" --order date");
  ASSERT_FALSE(numbers.empty());
  std::size_t at = 0;
  for (const std::string& number : numbers) {
    const std::size_t found = pages[0].find("\n" + number + " ", at);
    ASSERT_NE(found, std::string::npos) << number;
    at = found;
  }
  EXPECT_NE(pages[0].find(std::to_string(numbers.size()) + " rows"), std::string::npos);
  // The selection is gone with the report: the catalog is as it was.
  EXPECT_EQ(RunQuil("tables " + Catalog()).out.find("QuilReportRows"), std::string::npos);
}

TEST_F(ReportCommandTest, WhatCannotBePrintedIsSaid) {
  struct Case {
    const char* what;
    std::string args;
    std::string says;
  };
  const Case cases[] = {
      {"a table that is not there", "nothing", "quil report: the catalog has no table"},
      {"a column that is not there", "contact --columns name,colour",
       "Column \"colour\" does not exist in table \"contact\"."},
      {"a condition that does not parse", "contact --where \"name = \"", "RESTRICT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuilRun run = RunQuil("report " + Catalog() + " " + c.args + " -o " + Pdf("x.pdf"));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(Pdf("x.pdf")));
  }
}

// The printed listing, as the engine draws it, in a PDF file.
TEST_F(ReportCommandTest, SchemaPdfHoldsTheEnginesPrintedListing) {
  const QuilRun run = RunQuil("schema " + Catalog() + " --pdf " + Pdf("schema.pdf"));
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> pages = PdfPageTexts(Pdf("schema.pdf"));
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("srvca     (data in SRVCA.DBF in dBase format)"), std::string::npos)
      << pages[0].substr(0, 300);
  // pdftotext keeps the words and their order; the spaces between them it
  // sets from where they stand, so they are compared one for many.
  std::string all;
  for (const std::string& page : pages) {
    for (const char c : page) {
      if (c != ' ' || all.empty() || all.back() != ' ') all += c;
    }
  }
  for (const char* table : {"HISTORY", "SWARE", "HWARE", "CONTACT", "EQUIP", "LATER"}) {
    SCOPED_TRACE(table);
    std::string name = table;
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(all.find(name + " (data in " + table + ".DBF in dBase format)"), std::string::npos);
  }
  EXPECT_NE(all.find("Primary Key (number)"), std::string::npos);
}

}  // namespace
}  // namespace quil::test
