// PDF files as a person's tools read them: the words of each page in their
// order (pdftotext -layout), a page as a picture (pdftoppm) and the fonts a
// file uses (pdffonts), so that tests check what was printed without
// trusting the code that wrote it.
#pragma once

#include <string>
#include <vector>

#include <QImage>
#include <QRect>

namespace quil::test {

// The text of every page, in page order; empty when the file does not read.
std::vector<std::string> PdfPageTexts(const std::string& path);
// Page `page` (from 1) at `dpi` dots per inch, or only the part `crop` of it
// (pixels at that resolution); a null image when it does not render.
QImage PdfPageImage(const std::string& path, int page, int dpi, const QRect& crop = QRect());
// pdffonts' listing: one line per font, its name first.
std::string PdfFonts(const std::string& path);
// The number of pages pdfinfo reports; -1 when the file does not read.
int PdfPageCount(const std::string& path);

}  // namespace quil::test
