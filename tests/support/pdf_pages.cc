/*
 * Runs the poppler command-line tools through RunCommand, with paths quoted by ShellQuoted and
 * standard error discarded, and turns what they print, or the PNG they write, into values a test
 * can compare.
 */
#include "tests/support/pdf_pages.h"

#include <filesystem>
#include <sstream>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace quil::test {

std::vector<std::string> PdfPageTexts(const std::string& path) {
  const CommandRun run = RunCommand("pdftotext -layout " + ShellQuoted(path) + " - 2>/dev/null");
  std::vector<std::string> pages;
  if (run.status != 0) return pages;
  // pdftotext ends every page with a form feed.
  std::size_t at = 0;
  // The text "a\fb\f" gives two pages, "a" and "b": the loop ends once `at` reaches the size, and
  // text with no form feed after it is dropped.
  while (at < run.out.size()) {
    const std::size_t end = run.out.find('\f', at);
    if (end == std::string::npos) break;
    pages.push_back(run.out.substr(at, end - at));
    at = end + 1;
  }
  return pages;
}

QImage PdfPageImage(const std::string& path, int page, int dpi, const QRect& crop) {
  const TempDir out;
  const std::string base = out.file("page");
  std::ostringstream command;
  // With -singlefile the picture is named `base` plus ".png", with no page number added, which is
  // the name loaded below.
  command << "pdftoppm -png -singlefile -r " << dpi << " -f " << page << " -l " << page;
  if (!crop.isNull()) {
    command << " -x " << crop.x() << " -y " << crop.y() << " -W " << crop.width() << " -H "
            << crop.height();
  }
  command << " " << ShellQuoted(path) << " " << ShellQuoted(base) << " 2>/dev/null";
  if (RunCommand(command.str()).status != 0) return QImage();
  // The pixels are in memory before `out` goes and may take the file with it.
  return QImage(QString::fromStdString(base + ".png")).convertToFormat(QImage::Format_RGB32);
}

std::string PdfFonts(const std::string& path) {
  return RunCommand("pdffonts " + ShellQuoted(path) + " 2>/dev/null").out;
}

int PdfPageCount(const std::string& path) {
  const CommandRun run = RunCommand("pdfinfo " + ShellQuoted(path) + " 2>/dev/null");
  if (run.status != 0) return -1;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    // The number starts after the six characters of "Pages:", and stoi skips the blanks before it.
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  }
  return -1;
}

}  // namespace quil::test
