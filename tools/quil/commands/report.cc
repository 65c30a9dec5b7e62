// quil report: a table listed on paper (or in a PDF file) through the
// engine's report writer -- a title and the date, the column names at the
// top of every page, a line per row, the page number at the foot and the
// number of rows at the end.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../catalog.h"
#include "../command.h"
#include "../name_lists.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Prints TABLE through the engine's report writer: the title (--title, the table's\n"
    "name by default) and today's date, the column names on every page, a line per row,\n"
    "the page number at the foot of each page and the number of rows at the end.\n"
    "--columns chooses the columns (all but Binary ones by default), --where a condition\n"
    "of the condition language (\"Status = ^Open^ .AND. Qty > 5\"), --order the columns\n"
    "of an index to walk by (\"Name,Date\"). Dates print in the session's default date\n"
    "format. Columns that do not fit across the page are narrowed and cut: choose fewer\n"
    "with --columns. The print dialog chooses the printer and the pages; without a display the\n"
    "pages go to the PDF printer's folder ($QUIL_PRINT_DIR, or quil-print in the\n"
    "temporary directory). -o writes the PDF file given instead.";

// The page in report units: A4 upright.
constexpr int16_t kPageWidth = 770;
constexpr int16_t kPageHeight = 1089;
constexpr int kUnitsPerCharacter = 8;  // Of the 9-point face, bold names included.
constexpr int kColumnGap = 12;
constexpr int kWidestColumn = 40;  // Characters.
constexpr COLORREF kBlack = 0;
// The derived table a --where lists; dropped when the report ends.
constexpr const char* kSelection = "QuilReportRows";

struct ReportOptions {
  std::string catalog;
  std::string table;
  std::string columns;
  std::string where;
  std::string order;
  std::string title;
  std::string output;
};

struct Column {
  std::string name;
  int16_t type = 0;
  int chars = 0;  // The characters a value shows.
  int x = 0;      // Report units.
  int width = 0;
};

bool g_report_failed = false;

void ReportMessage(const char* text) {
  g_report_failed = true;
  PrintError(std::string("quil report: ") + text + "\n");
}

int ShownCharacters(int16_t type, int16_t width) {
  switch (type) {
    case QXType_Date: return 10;
    case QXType_Logical: return 3;
    case QXType_Memo: return kWidestColumn;
    default: return std::min<int>(width, kWidestColumn);
  }
}

// The columns to print with their places across the page: as wide as their
// values or names, narrowed together when they do not fit.
bool ChooseColumns(QXUSER user, const std::string& table, const ReportOptions& options,
                   std::vector<Column>* columns) {
  const QXTABLEDEF definition = DB_QXTABLEHANDLE(table.c_str());
  if (definition == 0) {
    PrintError("quil report: the catalog has no table \"" + options.table + "\".\n");
    return false;
  }
  std::vector<int16_t> positions;
  if (options.columns.empty()) {
    for (int16_t p = 1; p <= DB_QXNUMCOLUMNS(definition); ++p) {
      if (DB_QXCOLTYPE(user, definition, p) != QXType_Binary) positions.push_back(p);
    }
  } else {
    for (const std::string& name : SplitList(options.columns)) {
      const int16_t position = DB_QXCOLPOS(user, definition, name.c_str());
      if (position == 0) {
        PrintError("Column \"" + name + "\" does not exist in table \"" + options.table + "\".\n");
        return false;
      }
      positions.push_back(position);
    }
  }
  int total = 0;
  for (const int16_t position : positions) {
    char name[41] = {};
    DB_QXCOLNAME(definition, position, name);
    Column column{name, DB_QXCOLTYPE(user, definition, position), 0, 0, 0};
    column.chars = std::max<int>(static_cast<int>(column.name.size()),
                                 ShownCharacters(column.type, DB_QXCOLWIDTH(definition, position)));
    column.width = column.chars * kUnitsPerCharacter;
    total += column.width + kColumnGap;
    columns->push_back(std::move(column));
  }
  int x = 0;
  for (Column& column : *columns) {
    if (total > kPageWidth) column.width = column.width * kPageWidth / total;
    column.x = x;
    x += column.width + (total > kPageWidth ? kColumnGap * kPageWidth / total : kColumnGap);
  }
  return !columns->empty();
}

LOGFONT Font(int points, bool bold = false) {
  LOGFONT font;
  font.lfHeight = static_cast<int16_t>(points);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "MS Sans Serif");
  return font;
}

const char* FormatOf(int16_t type) {
  switch (type) {
    case QXType_Numeric:
    case QXType_AutoKey: return "0 (General)";
    case QXType_Logical: return "Yes / No";
    default: return "Asis";  // Dates: the session's default date format.
  }
}

UINT AlignmentOf(int16_t type) {
  return type == QXType_Numeric || type == QXType_AutoKey ? DT_RIGHT : DT_LEFT;
}

// The bands: title and date, column names, rows, page numbers, the count.
bool BuildReport(QXREPORT report, const std::vector<Column>& columns, const std::string& title) {
  constexpr UINT kLine = DT_SINGLELINE | DT_NOPREFIX;
  const LOGFONT title_font = Font(14, true);
  const LOGFONT heading_font = Font(9, true);
  const LOGFONT body_font = Font(9);
  int16_t ok = 1;
  RPT_SETPAGESIZE(report, kPageWidth, kPageHeight, 0, 0);
  RPT_SETDLGTEXT(report, title.c_str());
  RPT_SETSECTIONSIZE(report, QXRPT_ReportHeader, kPageWidth, 50);
  RPT_SETSECTIONSIZE(report, QXRPT_PageHeader, kPageWidth, 30);
  RPT_SETSECTIONSIZE(report, QXRPT_Detail, kPageWidth, 18);
  RPT_SETSECTIONSIZE(report, QXRPT_PageFooter, kPageWidth, 30);
  RPT_SETSECTIONSIZE(report, QXRPT_ReportFooter, kPageWidth, 30);
  RPT_ADDTEXT(report, QXRPT_ReportHeader, title.c_str(), 0, 0, 560, 30, kLine, kBlack, &title_font,
              &ok);
  RPT_ADDDATE(report, QXRPT_ReportHeader, "D Mmmm YYYY", 560, 6, 210, 24, kLine | DT_RIGHT, kBlack,
              &body_font, &ok);
  for (const Column& column : columns) {
    const auto x = static_cast<int16_t>(column.x);
    const auto width = static_cast<int16_t>(column.width);
    const auto align = static_cast<int16_t>(kLine | AlignmentOf(column.type));
    RPT_ADDTEXT(report, QXRPT_PageHeader, column.name.c_str(), x, 4, width, 20, align, kBlack,
                &heading_font, &ok);
    RPT_ADDDBCOL(report, QXRPT_Detail, column.name.c_str(), FormatOf(column.type), x, 0, width, 18,
                 align, kBlack, &body_font, &ok);
  }
  RPT_ADDLINE(report, QXRPT_PageHeader, 0, 26, kPageWidth, 26, 1, PS_SOLID, kBlack, &ok);
  RPT_ADDLINE(report, QXRPT_PageFooter, 0, 4, kPageWidth, 4, 1, PS_SOLID, kBlack, &ok);
  RPT_ADDTEXT(report, QXRPT_PageFooter, title.c_str(), 0, 8, 500, 20, kLine, kBlack, &body_font,
              &ok);
  RPT_ADDTEXT(report, QXRPT_PageFooter, "Page", 600, 8, 120, 20, kLine | DT_RIGHT, kBlack,
              &body_font, &ok);
  RPT_ADDPAGENUM(report, QXRPT_PageFooter, "0 (General)", 725, 8, 45, 20, kLine, kBlack, &body_font,
                 &ok);
  // Every row counts, whatever its first column holds.
  RPT_ADDCOUNT(report, QXRPT_ReportFooter, columns.front().name.c_str(), "0 (General)", 0, 8, 60,
               20, kLine | DT_RIGHT, kBlack, &heading_font, 0, &ok);
  RPT_ADDTEXT(report, QXRPT_ReportFooter, "rows", 66, 8, 200, 20, kLine, kBlack, &heading_font,
              &ok);
  return ok != 0;
}

// The PDF file the printer wrote into `folder`, if it wrote one.
std::string WrittenPdf(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".pdf") return entry.path().string();
  }
  return {};
}

// The pages go to a folder of their own, and from there to the file asked for.
class PrintFolderFor {
 public:
  explicit PrintFolderFor(const std::string& output) {
    if (output.empty()) return;
    char pattern[] = "/tmp/quil-report-XXXXXX";
    if (const char* made = mkdtemp(pattern); made != nullptr) folder_ = made;
    if (const char* previous = std::getenv("QUIL_PRINT_DIR")) previous_ = previous;
    setenv("QUIL_PRINT_DIR", folder_.c_str(), 1);
  }
  ~PrintFolderFor() {
    if (folder_.empty()) return;
    if (previous_) {
      setenv("QUIL_PRINT_DIR", previous_->c_str(), 1);
    } else {
      unsetenv("QUIL_PRINT_DIR");
    }
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  PrintFolderFor(const PrintFolderFor&) = delete;
  PrintFolderFor& operator=(const PrintFolderFor&) = delete;

  // Moves what was printed to `output`; false when nothing was written there.
  bool MoveTo(const std::string& output) const {
    const std::string written = WrittenPdf(folder_);
    if (written.empty()) return false;
    std::error_code error;
    std::filesystem::copy_file(written, Utf8FromAnsi(output),
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
  }

 private:
  std::string folder_;
  std::optional<std::string> previous_;
};

// The session the report writer is handed: its own, ended by the report
// (RPT_EXITDATABASE) with everything it opened, so that a run leaves no
// table open in the session of the shell around it.
constexpr const char* kReportUser = "QREPORT";

void ReportWarning(const char* text) {
  std::string out(text);
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  PrintError(out + "\n");
}

// Prints the report on the report's session `user`, whose catalog is loaded.
bool Print(QXREPORT report, QXUSER user, const std::string& catalog, const std::string& table,
           const ReportOptions& options) {
  if (RPT_OPENCATALOG(report, user, catalog.c_str(), table.c_str()) == 0) return false;
  const std::string order = OrderText(options.order);
  if (!order.empty() && RPT_SETORDER(report, order.c_str()) == 0) return false;
  const PrintFolderFor folder(options.output);
  if (RPT_PRINTREPORT(report, 1) == 0) return false;
  if (options.output.empty()) return true;
  if (folder.MoveTo(options.output)) {
    PrintOut("Wrote " + options.output + "\n");
  } else {
    PrintOut(
        "The pages went to the printer chosen in the print dialog; no PDF file was "
        "written.\n");
  }
  return true;
}

int RunReport(const ReportOptions& options) {
  // A report only reads: a catalog whose files need work is refused with
  // the plan, and the report's own session writes nothing either.
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kRead)) return kExitEngineFailure;
  const QXUSER user = DB_INIT(kReportUser, 0);
  if (user == 0) return kExitEngineFailure;
  QUIL_SETREADONLY(user, 1);
  DB_SETWARNINGPROC(user, &ReportWarning);
  g_report_failed = false;
  const QXREPORT report = RPT_INIT(&ReportMessage, HWND());
  if (report == 0) {
    DB_EXIT(user);
    return kExitEngineFailure;
  }
  bool printed = false;
  if (DB_LOADCATALOG(user, catalog.name().c_str(), catalog.path().c_str()) != 0) {
    std::string table = options.table;
    bool chosen = true;
    if (!options.where.empty()) {
      // The person's own condition over the person's own catalog, as quil
      // show takes it.
      const std::string expression = options.table + " RESTRICT ( " + options.where + " )";
      chosen =
          DB_CREATEDERIVEDTABLE(user, catalog.name().c_str(), kSelection, expression.c_str()) != 0;
      table = kSelection;
    }
    std::vector<Column> columns;
    const std::string title = options.title.empty() ? options.table : options.title;
    chosen = chosen && ChooseColumns(user, table, options, &columns) &&
             BuildReport(report, columns, title);
    printed = chosen && Print(report, user, catalog.name(), table, options);
    // The selection goes with the report; the report's session ends.
    if (!options.where.empty()) RPT_DROPTABLE(report);
    RPT_CLOSECATALOG(report);
  }
  RPT_EXITDATABASE(report);
  RPT_DESTROY(report);
  DB_EXIT(user);  // When the report never took the session; ignored otherwise.
  return printed && !g_report_failed ? kExitOk : kExitEngineFailure;
}

}  // namespace

void RegisterReport(CLI::App& app) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* report = app.add_subcommand("report", "Print a table through the report writer");
  report->footer(kDescription);
  report->add_option("CATALOG", options->catalog, "The catalog file")->required();
  report->add_option("TABLE", options->table, "The table to list")->required();
  report->add_option("--columns", options->columns, "The columns to print (\"Name,Date\")");
  report->add_option("--where", options->where, "Only the rows that meet this condition");
  report->add_option("--order", options->order, "Walk in the order of an index on these columns");
  report->add_option("--title", options->title, "The report's title");
  report->add_option("-o,--output", options->output, "Write the pages to this PDF file");
  report->callback([options] { SetExitStatus(RunReport(*options)); });
}

}  // namespace quil::cli
