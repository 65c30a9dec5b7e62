// The printed schema: the schema text's printed layout drawn line by line on
// a printer DC, page after page.
#include <string>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/api/print.h"
#include "schema/schema_text.h"

namespace quil::schema {
namespace {

constexpr int kFirstLine = 5;
// A table with this many lines left on its page, or fewer, starts on the
// next one.
constexpr int kTableStartRoom = 5;

class PrintedPage {
 public:
  explicit PrintedPage(HDC dc) : dc_(dc) {
    SetMapMode(dc_, MM_TEXT);
    TEXTMETRIC metrics;
    GetTextMetrics(dc_, &metrics);
    line_height_ = metrics.tmHeight + metrics.tmExternalLeading;
    if (line_height_ <= 0) line_height_ = 1;
    capacity_ = GetDeviceCaps(dc_, VERTRES) / line_height_ - 1;
  }

  int lines_left() const { return capacity_ - line_; }
  bool stopped() const { return stopped_; }

  // False once the job was cancelled at a page break.
  bool Draw(const std::string& text) {
    if (line_ >= capacity_ && !NewPage()) return false;
    TextOut(dc_, 0, line_height_ * line_, text.c_str(), static_cast<int>(text.size()));
    ++line_;
    return true;
  }

  bool NewPage() {
    if (EndPage(dc_) < 0 || !QueryAbort(dc_, 0) || StartPage(dc_) <= 0) {
      stopped_ = true;
      return false;
    }
    line_ = 0;
    return true;
  }

 private:
  HDC dc_;
  int line_height_ = 1;
  int capacity_ = 0;  // Lines 0 .. capacity_ - 1.
  int line_ = kFirstLine;
  bool stopped_ = false;
};

}  // namespace

void PrintSchemaText(const CatalogRecord& catalog, HDC dc) {
  PrintedPage page(dc);
  for (const std::vector<std::string>& table : PrintedSchemaTables(catalog)) {
    if (page.lines_left() <= kTableStartRoom && !page.NewPage()) return;
    for (const std::string& line : table) {
      if (!page.Draw(line)) return;
    }
  }
}

}  // namespace quil::schema
