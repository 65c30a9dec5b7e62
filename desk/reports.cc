// The desk's four printed reports -- requests (one framed block per
// request), contacts, equipment and history -- each built through the
// report writer's exports from scratch every time it is printed, bound to
// the temporary derived table "ReptTabl" in a second engine session of its
// own ("SRVCA11"), printed and destroyed.
//
// A run ends the same way on every path: once "ReptTabl" was made it is
// dropped (the catalog record is shared with the main session, which would
// otherwise keep the table, and every later report would be refused with
// "already exists" until the desk restarts), the second session ends, and
// the report is destroyed.
//
// Date columns print through "mm/dd/yy", the desk's own date picture
// ("Asis" is a case format, not a date picture). A value prints its "&" as
// itself (DT_NOPREFIX); the labels and titles are the desk's own texts.
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "companion/companion.h"
#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

constexpr int16_t kPageWidth = 770;
constexpr int16_t kPageHeight = 1000;
constexpr int16_t kHeaderHeight = 24;
constexpr int16_t kFooterHeight = 24;
constexpr int16_t kRequestDetailHeight = 475;
constexpr int16_t kListDetailHeight = 100;

constexpr int16_t kLine = DT_SINGLELINE | DT_NOCLIP;  // 288.
constexpr int16_t kValueLine = kLine | DT_NOPREFIX;
constexpr int16_t kPageNumberLine = DT_SINGLELINE;  // 32.
constexpr COLORREF kInk = 0;
constexpr COLORREF kNoFill = 0x00FFFFFF;
constexpr char kTextFormat[] = "Asis";
constexpr char kDateFormat[] = "mm/dd/yy";
constexpr char kPageNumberFormat[] = "0 (General)";

constexpr char kSecondUser[] = "SRVCA11";
constexpr char kReportCatalog[] = "SRVCA11";
constexpr char kReportCatalogFile[] = "SRVCA11.sc";

// One object of a detail band: a label (underlined), a column, or a Date
// column; 12 points unless said otherwise.
enum class Kind { kLabel, kColumn, kDate };
struct Piece {
  Kind kind;
  const char* text;  // The label's text or the column's name.
  int16_t x, y, width, height;
  int16_t points = 12;
};
struct Box {
  int16_t x, y, width, height;
};

// A report: its detail band (its frame, then its pieces in the order they
// are added) and the page header's title (none in the request report).
struct ReportLayout {
  int16_t detail_height;
  Box frame;
  std::span<const Piece> pieces;
  const char* title = nullptr;
  int16_t title_x = 0;
  int16_t title_width = 0;
};

constexpr Piece kRequestPieces[] = {
    {Kind::kLabel, "Problem:", 450, 153, 96, 24},
    {Kind::kLabel, "Description:", 5, 194, 84, 24},
    {Kind::kLabel, "Catagory:", 5, 153, 84, 22},
    {Kind::kLabel, "Completed Date:", 450, 110, 158, 24},
    {Kind::kLabel, "Assigned Date:", 450, 77, 145, 24},
    {Kind::kLabel, "Assigned:", 5, 77, 93, 24},
    {Kind::kLabel, "Originator:", 5, 40, 101, 24},
    {Kind::kLabel, "Completed:", 5, 114, 113, 24},
    {Kind::kLabel, "Urgency:", 450, 40, 113, 24},
    {Kind::kLabel, "Number:", 5, 6, 86, 24},
    {Kind::kLabel, "Date:", 450, 6, 53, 24},
    {Kind::kLabel, "Fix:", 5, 358, 46, 24},
    {Kind::kColumn, "SRVCA.Number", 123, 6, 138, 24},
    {Kind::kDate, "SRVCA.Date", 616, 6, 159, 24},
    {Kind::kColumn, "SRVCA.Assigned", 123, 77, 159, 24},
    {Kind::kDate, "SRVCA.assigned_date", 616, 76, 199, 24},
    {Kind::kColumn, "SRVCA.Completed", 123, 114, 171, 24},
    {Kind::kDate, "SRVCA.completed_date", 619, 110, 226, 24},
    {Kind::kColumn, "SRVCA.descrip", 142, 194, 614, 148},
    {Kind::kColumn, "SRVCA.orign", 133, 40, 122, 24},
    {Kind::kColumn, "SRVCA.TYPE", 616, 153, 129, 24},
    {Kind::kColumn, "SRVCA.type_lb", 123, 153, 147, 24},
    {Kind::kColumn, "SRVCA.Urgency", 616, 40, 162, 24, 18},
    {Kind::kColumn, "SRVCA.Fix", 67, 361, 691, 102},
};

// The request's block without its number (a finished request is known by
// its history key), the date at the left.
constexpr Piece kHistoryPieces[] = {
    {Kind::kLabel, "Problem:", 450, 153, 96, 24},
    {Kind::kLabel, "Description:", 5, 194, 84, 24},
    {Kind::kLabel, "Catagory:", 5, 153, 84, 22},
    {Kind::kLabel, "Completed Date:", 450, 110, 158, 24},
    {Kind::kLabel, "Assigned Date:", 450, 77, 145, 24},
    {Kind::kLabel, "Assigned:", 5, 77, 93, 24},
    {Kind::kLabel, "Originator:", 5, 40, 101, 24},
    {Kind::kLabel, "Completed:", 5, 114, 113, 24},
    {Kind::kLabel, "Urgency:", 450, 40, 113, 24},
    {Kind::kLabel, "Date:", 5, 6, 53, 24},
    {Kind::kLabel, "Fix:", 5, 358, 46, 24},
    {Kind::kDate, "history.Date", 80, 6, 159, 24},
    {Kind::kColumn, "history.Assigned", 123, 77, 159, 24},
    {Kind::kDate, "history.ASSIGNED_Date", 616, 76, 199, 24},
    {Kind::kColumn, "history.Completed", 123, 114, 171, 24},
    {Kind::kDate, "history.COMPLETED_date", 619, 110, 226, 24},
    {Kind::kColumn, "history.DESCRIP", 142, 194, 614, 148},
    {Kind::kColumn, "history.orign", 133, 40, 122, 24},
    {Kind::kColumn, "history.TYPE", 616, 153, 129, 24},
    {Kind::kColumn, "history.TYPE_LB", 123, 153, 147, 24},
    {Kind::kColumn, "history.Urgency", 616, 40, 162, 24, 18},
    {Kind::kColumn, "history.Fix", 67, 361, 691, 102},
};

constexpr Piece kContactPieces[] = {
    {Kind::kLabel, "Phone #:", 5, 40, 101, 24},
    {Kind::kLabel, "BBS #:", 450, 40, 113, 24},
    {Kind::kLabel, "Name:", 5, 6, 86, 24},
    {Kind::kLabel, "Fax #:", 450, 6, 53, 24},
    {Kind::kColumn, "contact.Name", 158, 6, 138, 24},
    {Kind::kColumn, "contact.Fax", 570, 6, 159, 24},
    {Kind::kColumn, "contact.Phone", 165, 40, 122, 24},
    {Kind::kColumn, "contact.BBS", 570, 40, 162, 24},
};

constexpr Piece kEquipmentPieces[] = {
    {Kind::kLabel, "Serial Number:", 5, 40, 101, 24},
    {Kind::kLabel, "ID Number:", 450, 40, 113, 24},
    {Kind::kLabel, "Name:", 5, 6, 86, 24},
    {Kind::kLabel, "Purchase Date:", 450, 6, 53, 24},
    {Kind::kColumn, "EQUIP.Name", 110, 6, 138, 24},
    {Kind::kDate, "EQUIP.Date", 616, 6, 159, 24},
    {Kind::kColumn, "EQUIP.SS_num", 185, 40, 122, 24},
    {Kind::kColumn, "EQUIP.ID_NUM", 597, 40, 162, 24},
};

constexpr ReportLayout kRequestLayout = {kRequestDetailHeight, {0, 0, 800, 475}, kRequestPieces};
constexpr ReportLayout kHistoryLayout = {
    kRequestDetailHeight, {0, 1, 800, 475}, kHistoryPieces, msg::kHistoryTitle, 390, 190};
constexpr ReportLayout kContactsLayout = {
    kListDetailHeight, {0, -1, 765, 99}, kContactPieces, msg::kContactsTitle, 367, 224};
constexpr ReportLayout kEquipmentLayout = {
    kListDetailHeight, {1, -1, 765, 99}, kEquipmentPieces, msg::kEquipmentTitle, 337, 279};

// The rows a report prints: the derived table's expression, and the text
// of the printing dialog.
struct Source {
  std::string expression;
  const char* dialog_text;
};

void ReportError(const char* text) {
  MessageBeep(0);
  MessageBox(nullptr, text, msg::kReportErrorCaption, MB_OK | MB_TASKMODAL | MB_ICONHAND);
}

LOGFONT ReportFont(int16_t points, bool underline) {
  LOGFONT font;
  QuilToolDescribeFont(points, 0, 0, 0, FW_BOLD, 0, underline ? 1 : 0, 0, 0, 1, 2, 1, 34,
                       "MS Sans Serif", &font);
  return font;
}

// The page header: "Page:", the title, the page number. False when an
// object could not be added.
bool AddPageHeader(QXREPORT report, const ReportLayout& layout) {
  const LOGFONT large = ReportFont(14, false);
  const LOGFONT number = ReportFont(12, false);
  int16_t ok = RPT_SETSECTIONSIZE(report, QXRPT_PageHeader, kPageWidth, kHeaderHeight);
  RPT_ADDTEXT(report, QXRPT_PageHeader, "Page:", 5, 0, 62, 24, kLine, kInk, &large, &ok);
  if (layout.title != nullptr) {
    RPT_ADDTEXT(report, QXRPT_PageHeader, layout.title, layout.title_x, 0, layout.title_width, 24,
                kLine, kInk, &large, &ok);
  }
  RPT_ADDPAGENUM(report, QXRPT_PageHeader, kPageNumberFormat, 88, 0, 101, 24, kPageNumberLine, kInk,
                 &number, &ok);
  return ok != 0;
}

bool AddDetail(QXREPORT report, const ReportLayout& layout) {
  int16_t ok = RPT_SETSECTIONSIZE(report, QXRPT_Detail, kPageWidth, layout.detail_height);
  const Box& frame = layout.frame;
  RPT_ADDRECT(report, QXRPT_Detail, frame.x, frame.y, frame.width, frame.height, 1, 0, kNoFill,
              &ok);
  for (const Piece& piece : layout.pieces) {
    const LOGFONT font = ReportFont(piece.points, piece.kind == Kind::kLabel);
    if (piece.kind == Kind::kLabel) {
      RPT_ADDTEXT(report, QXRPT_Detail, piece.text, piece.x, piece.y, piece.width, piece.height,
                  kLine, kInk, &font, &ok);
    } else {
      const char* format = piece.kind == Kind::kDate ? kDateFormat : kTextFormat;
      RPT_ADDDBCOL(report, QXRPT_Detail, piece.text, format, piece.x, piece.y, piece.width,
                   piece.height, kValueLine, kInk, &font, &ok);
    }
  }
  return ok != 0;
}

bool AddBands(QXREPORT report, const ReportLayout& layout) {
  return RPT_SETPAGESIZE(report, kPageWidth, kPageHeight, 0, 0) != 0 &&
         AddPageHeader(report, layout) && AddDetail(report, layout) &&
         RPT_SETSECTIONSIZE(report, QXRPT_PageFooter, kPageWidth, kFooterHeight) != 0;
}

// The catalog file beside the program. The main session has the catalog
// loaded, and the second session shares it by name, so the file is read
// only if the desk's own session is gone.
std::string ReportCatalogFile() {
  char program[512] = "";
  const int length = GetModuleFileName(TheDesk().instance, program, sizeof program);
  const std::string path(program, static_cast<std::size_t>(length > 0 ? length : 0));
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return kReportCatalogFile;
  return path.substr(0, separator) + "/" + kReportCatalogFile;
}

// One report's run, ended by its destructor on every path (see the top).
class ReportRun {
 public:
  explicit ReportRun(HWND parent) : report_(RPT_INIT(&ReportError, parent)) {}
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;
  ~ReportRun() {
    if (opened_) {
      // The report holds the session now: its calls drop the table and end it.
      RPT_DROPTABLE(report_);
      RPT_CLOSECATALOG(report_);
      RPT_EXITDATABASE(report_);
    } else {
      if (table_made_) DB_DROPTABLE(user_, kReportTable);
      if (user_ != 0) DB_EXIT(user_);
    }
    if (report_ != 0) RPT_DESTROY(report_);
  }

  QXREPORT report() const { return report_; }

  // The second session, the catalog shared with it, "ReptTabl" made from
  // `expression`, and the report bound to it.
  bool Open(const Source& source) {
    user_ = DB_INIT(kSecondUser, 0);
    if (user_ == 0) return false;
    RPT_SETDLGTEXT(report_, source.dialog_text);
    const std::string catalog_file = ReportCatalogFile();
    if (DB_LOADCATALOG(user_, kReportCatalog, catalog_file.c_str()) == 0) return false;
    table_made_ =
        DB_CREATEDERIVEDTABLE(user_, kReportCatalog, kReportTable, source.expression.c_str()) != 0;
    if (!table_made_) return false;
    opened_ = RPT_OPENCATALOG(report_, user_, kReportCatalog, kReportTable) != 0;
    return opened_;
  }

 private:
  QXREPORT report_;
  QXUSER user_ = 0;
  bool table_made_ = false;
  bool opened_ = false;
};

int PrintReport(HWND parent, const ReportLayout& layout, const Source& source) {
  ReportRun run(parent);
  if (run.report() == 0) return 0;
  if (!AddBands(run.report(), layout)) return 0;
  if (!run.Open(source)) return 0;
  return RPT_PRINTREPORT(run.report(), 1) != 0 ? 1 : 0;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
    ++first;
  return text.substr(first);
}

// "{table} RESTRICT ( {column} = ^{value}^)" for the current row of the
// main session's `handle`.
std::string OneRow(const char* table, QXTABLE handle, const char* column) {
  const std::string value = Trimmed(ColumnText(handle, column));
  return std::string(table) + " RESTRICT ( " + column + " = ^" + value + "^)";
}

}  // namespace

int PrintRequestReport(HWND parent, RequestRows rows) {
  const QXTABLE requests = TheDesk().requests;
  switch (rows) {
    case RequestRows::kAll:
      return PrintReport(parent, kRequestLayout, {"srvca", msg::kPrintingServica});
    case RequestRows::kCurrent:
      return PrintReport(parent, kRequestLayout,
                         {OneRow("srvca", requests, "Number"), msg::kPrintingServica});
    case RequestRows::kSearchMatch:
      return PrintReport(parent, kRequestLayout,
                         {OneRow("srvca", requests, "Number"), msg::kPrintingSearchMatch});
  }
  return 0;
}

int PrintHistoryReport(HWND parent, bool search_match) {
  if (!search_match) return PrintReport(parent, kHistoryLayout, {"HISTORY", msg::kPrintingHistory});
  // A finished request keeps no number, so the match is found by its key.
  return PrintReport(parent, kHistoryLayout,
                     {OneRow("history", TheDesk().history, "hist_id"), msg::kPrintingHistoryMatch});
}

int PrintContactsReport(HWND parent) {
  return PrintReport(parent, kContactsLayout, {"CONTACT", msg::kPrintingContacts});
}

int PrintEquipmentReport(HWND parent) {
  return PrintReport(parent, kEquipmentLayout, {"EQUIP", msg::kPrintingEquipment});
}

}  // namespace desk
