// The report writer's exports: building a report (page, sections, groups,
// objects), binding it to a table through the session the program hands
// over, printing it and freeing it. The catalog calls go through the
// engine's own exports, exactly as a program's would.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "report/messages.h"
#include "report/print_run.h"
#include "report/report_objects.h"
#include "report/report_record.h"

namespace {

using quil::Fill;
using quil::TextIn;
using quil::frame::UncheckedCall;
using namespace quil::report;

// Runs `body(Report&) -> R` for a valid report handle, with the report
// marked as in use; R{} after the invalid-handle box. A report call has no
// session to report to: running out of memory is the function's "Out of
// Memory." message on the report's error path.
template <typename R, typename Body>
R ReportExport(QXREPORT handle, std::string_view function, Body&& body) noexcept {
  // Two guards are nested. The inner one turns a shortage of memory in the body into the report's
  // own message; the outer one covers the handle check and the showing of that message, which may
  // need memory too, and falls back to R{}. The function is noexcept, so an exception that got
  // past both would end the program.
  return UncheckedCall(R{}, [&]() -> R {
    Report* report = CheckReport(handle, function);
    if (report == nullptr) return R{};
    const auto out_of_memory = [&]() -> R {
      report->ShowMessage(Fill(msg::kOutOfMemory, "function", function));
      return R{};
    };
    return UncheckedCall(out_of_memory, [&]() -> R {
      // Marks the report for as long as the body runs. InUse counts on this mark being there,
      // which is why its default for `own` is 1.
      ReportCall call(*report);
      return body(*report);
    });
  });
}

// A report call that must not run while another call on the report is in
// progress (freeing or printing it under a running print or a shown box);
// `own` is the calling export's own mark.
bool InUse(Report& report, std::string_view function, int own = 1) {
  // Inside ReportExport the count already holds the caller's own mark. A print started by the
  // program sees 1 <= 1 and goes on; a second one, started from a callback of the first, sees 2
  // and is refused with the message.
  if (report.calls_in_progress <= own) return false;
  report.ShowMessage(Fill(msg::kReportInUse, "function", function));
  return true;
}

Section* SectionFor(Report& report, std::int16_t code, std::string_view function) {
  Section* section = report.FindSection(code);
  // The message is shown here, so callers only have to test for null and return 0.
  if (section == nullptr) report.ShowMessage(Fill(msg::kInvalidSectionCode, "function", function));
  return section;
}

// Arguments every object takes as they come.
std::string NoRefusal() {
  return {};
}

// The steps every object call shares: the success flag, the handle, the
// refusal of its arguments (`refuse()` not empty), the section, the object.
template <typename Refuse, typename Make>
std::int16_t AddObject(QXREPORT handle, std::string_view function, std::int16_t code,
                       std::int16_t* ok, Refuse&& refuse, Make&& make) {
  // One flag can be passed through a whole series of object calls: after the first failure it
  // stays 0, and each later call returns at once without a message of its own. The program must
  // therefore set it to a nonzero value before the first call. It is cleared before the work
  // starts, so an invalid handle, a refusal or a shortage of memory leaves it at 0 with no further
  // step.
  if (ok == nullptr || *ok == 0) return 0;
  *ok = 0;
  return ReportExport<std::int16_t>(handle, function, [&](Report& report) -> std::int16_t {
    // The arguments are judged before the section, so a call with both a bad column and a bad
    // section code shows only the column's message.
    if (const std::string refusal = refuse(); !refusal.empty()) {
      report.ShowMessage(refusal);
      return 0;
    }
    Section* section = SectionFor(report, code, function);
    if (section == nullptr) return 0;
    // The object is made only after both checks have passed, so the `make` callbacks may rely on
    // what `refuse` has established, such as a column name that is not null. The flag is set after
    // the section has taken the object, never before.
    section->Add(make());
    *ok = 1;
    return 1;
  });
}

// Turns a position and a size into the edges of a RECT: x 10, y 20, width 100, height 30 give left
// 10, top 20, right 110, bottom 50. The parameters are int, so adding two 16-bit arguments from an
// export cannot overflow: the largest sum is 32767 + 32767 = 65534.
RECT Box(int x, int y, int width, int height) {
  return RECT{x, y, x + width, y + height};
}

TextStyle Style(std::int16_t format_flags, const LOGFONT* font) {
  TextStyle style;
  // The flags arrive in a signed 16-bit argument. Going through the unsigned type keeps a word
  // with the top bit set as 32768 instead of the -32768 it arrives as.
  style.format = static_cast<std::uint16_t>(format_flags);
  // Without a font the style keeps the one a new TextStyle starts with.
  if (font != nullptr) style.font = *font;
  return style;
}

// Why a column name cannot be taken, or "".
std::string ColumnRefusal(const char* column, std::string_view function) {
  // Has to come before the length test, because a string_view cannot be built from a null pointer.
  if (column == nullptr) return Fill(msg::kColumnNameIsNil, "function", function);
  // A name of exactly kMaxColumnName characters is still accepted. A longer one is refused, not
  // cut, since a shortened name could denote another column. An empty name passes this function.
  if (std::string_view(column).size() > ColumnObject::kMaxColumnName) {
    return Fill(msg::kColumnNameTooLong, "function", function);
  }
  return {};
}

// Shared by the five totals, which differ only in the object type and the function name used in
// messages. The reset code is not checked here; TotalObject::ResetTotals compares it with each
// event, so a code that matches no event leaves the total running through the whole report.
template <typename Total>
std::int16_t AddTotal(std::string_view function, QXREPORT handle, std::int16_t section,
                      const char* column, const char* format, int16_t x, int16_t y, int16_t width,
                      int16_t height, int16_t format_flags, COLORREF colour, const LOGFONT* font,
                      int16_t reset_code, int16_t* ok) {
  return AddObject(
      handle, function, section, ok, [&] { return ColumnRefusal(column, function); },
      [&] {
        // `column` can be passed on as a plain pointer because ColumnRefusal has already ruled out
        // null; `format` has no such check and goes through TextIn.
        return std::make_unique<Total>(Box(x, y, width, height), colour, Style(format_flags, font),
                                       column, TextIn(format), reset_code);
      });
}

// Serves the objects that print a formatted value without a column: page number, date and time.
// Nothing in their arguments is refused, so only the handle, the section code or a lack of memory
// can make them fail.
template <typename Formatted>
std::int16_t AddFormatted(std::string_view function, QXREPORT handle, std::int16_t section,
                          const char* format, int16_t x, int16_t y, int16_t width, int16_t height,
                          int16_t format_flags, COLORREF colour, const LOGFONT* font, int16_t* ok) {
  return AddObject(handle, function, section, ok, NoRefusal, [&] {
    return std::make_unique<Formatted>(Box(x, y, width, height), colour, Style(format_flags, font),
                                       TextIn(format));
  });
}

// `flag` selects which member of Section is set, so both break exports share this one body. The
// flag is only ever switched on; no export here clears it again.
std::int16_t SetBreak(QXREPORT handle, std::string_view function, std::string_view refusal,
                      std::int16_t code, bool Section::*flag) {
  return ReportExport<std::int16_t>(handle, function, [&](Report& report) -> std::int16_t {
    // Tested before the section is looked up, so the page header and footer get the specific
    // refusal text even though they are valid section codes for other calls.
    if (code == kPageHeader || code == kPageFooter) {
      report.ShowMessage(refusal);
      return 0;
    }
    Section* section = SectionFor(report, code, function);
    if (section == nullptr) return 0;
    section->*flag = true;
    return 1;
  });
}

}  // namespace

// Creates a report and returns its handle; the global handle table owns the record from then on,
// until RPT_DESTROY removes it. A program that passes an error procedure gets messages through it,
// including the one for a failed start.
QUIL_EXPORT QXREPORT RPT_INIT(QXREPORTERRORPROC error_procedure, HWND parent) {
  const QXREPORT handle = UncheckedCall(QXREPORT{0}, [&] {
    return quil::frame::GlobalHandles().Add(std::make_unique<Report>(error_procedure, parent));
  });
  // There is no report yet whose ShowMessage could be used, so the choice between the program's
  // error procedure and a message box is made here by hand.
  if (handle == 0) {
    const std::string text(msg::kInitOutOfMemory);
    if (error_procedure != nullptr) {
      error_procedure(text.c_str());
    } else {
      MessageBox(nullptr, text.c_str(), std::string(msg::kCaption).c_str(), MB_OK | MB_TASKMODAL);
    }
  }
  return handle;
}

// Does not go through ReportExport, because the mark that helper holds would outlive the record
// freed here. With no mark of its own, it passes 0 to InUse, so a single call in progress is
// enough to refuse the freeing.
QUIL_EXPORT int16_t RPT_DESTROY(QXREPORT report) {
  return UncheckedCall(int16_t{0}, [&]() -> int16_t {
    Report* record = CheckReport(report, "RPT_Destroy");
    if (record == nullptr || InUse(*record, "RPT_Destroy", 0)) return 0;
    quil::frame::GlobalHandles().Remove(report);
    return 1;
  });
}

// Stores the values as given, without a range check. RPT_SETSECTIONSIZE reads the page width from
// here, so the page size has to be set first.
QUIL_EXPORT int16_t RPT_SETPAGESIZE(QXREPORT report, int16_t width, int16_t height, int16_t spare1,
                                    int16_t spare2) {
  return ReportExport<std::int16_t>(report, "RPT_SetPageSize", [&](Report& record) {
    record.page_width = width;
    record.page_height = height;
    record.spare[0] = spare1;
    record.spare[1] = spare2;
    return std::int16_t{1};
  });
}

QUIL_EXPORT int16_t RPT_SETSECTIONSIZE(QXREPORT report, int16_t section, int16_t width,
                                       int16_t height) {
  return ReportExport<std::int16_t>(
      report, "RPT_SetSectionSize", [&](Report& record) -> std::int16_t {
        Section* found = SectionFor(record, section, "RPT_SetSectionSize");
        if (found == nullptr) return 0;
        // The page width is handed over as it stands at this moment; a later RPT_SETPAGESIZE does
        // not revisit sections that have already been sized.
        found->SetSize(record.page_width, width, height);
        return 1;
      });
}

QUIL_EXPORT int16_t RPT_SETBREAKBEFORE(QXREPORT report, int16_t section) {
  return SetBreak(report, "RPT_SetBreakBefore", msg::kNoBreakBefore, section,
                  &Section::break_before);
}

QUIL_EXPORT int16_t RPT_SETBREAKAFTER(QXREPORT report, int16_t section) {
  return SetBreak(report, "RPT_SetBreakAfter", msg::kNoBreakAfter, section, &Section::break_after);
}

QUIL_EXPORT int16_t RPT_CREATEGROUP(QXREPORT report, const char* column_name, int16_t kind) {
  constexpr std::string_view kFunction = "RPT_CreateGroup";
  return ReportExport<std::int16_t>(report, kFunction, [&](Report& record) -> std::int16_t {
    // The limit is tested before the column name, and the last free place can still be used: with
    // kMaxGroups - 1 groups present, one more is added.
    if (record.group_count() >= kMaxGroups) {
      record.ShowMessage(msg::kTooManyGroups);
      return 0;
    }
    if (const std::string refusal = ColumnRefusal(column_name, kFunction); !refusal.empty()) {
      record.ShowMessage(refusal);
      return 0;
    }
    // The result is whatever AddGroup returns, not a fixed 1. Any nonzero `kind` counts as true.
    return record.AddGroup(column_name, kind != 0);
  });
}

QUIL_EXPORT int16_t RPT_SETDLGTEXT(QXREPORT report, const char* text) {
  return ReportExport<std::int16_t>(report, "RPT_SetDlgText", [&](Report& record) {
    // Text beyond kMaxDialogText is cut silently, unlike a column name, which is refused when too
    // long.
    record.dialog_text = Cut(TextIn(text), kMaxDialogText);
    return std::int16_t{1};
  });
}

QUIL_EXPORT int16_t RPT_ADDLINE(QXREPORT report, int16_t section, int16_t x1, int16_t y1,
                                int16_t x2, int16_t y2, int16_t pen_width, int16_t pen_style,
                                COLORREF colour, int16_t* ok) {
  return AddObject(report, "RPT_AddLine", section, ok, NoRefusal, [&] {
    // The four numbers are the two end points, not a position and a size, so Box is not used. They
    // are stored in the order given: a line drawn upwards or to the left keeps its direction.
    return std::make_unique<LineObject>(RECT{x1, y1, x2, y2}, pen_width, pen_style, colour);
  });
}

QUIL_EXPORT int16_t RPT_ADDRECT(QXREPORT report, int16_t section, int16_t x, int16_t y,
                                int16_t width, int16_t height, int16_t pen_width, int16_t pen_style,
                                COLORREF fill, int16_t* ok) {
  return AddObject(report, "RPT_AddRect", section, ok, NoRefusal, [&] {
    return std::make_unique<BoxObject>(Box(x, y, width, height), pen_width, pen_style, fill,
                                       BoxObject::Shape::kRectangle);
  });
}

QUIL_EXPORT int16_t RPT_ADDCIRCLE(QXREPORT report, int16_t section, int16_t x, int16_t y,
                                  int16_t width, int16_t height, int16_t pen_width,
                                  int16_t pen_style, COLORREF fill, int16_t* ok) {
  return AddObject(report, "RPT_AddCircle", section, ok, NoRefusal, [&] {
    return std::make_unique<BoxObject>(Box(x, y, width, height), pen_width, pen_style, fill,
                                       BoxObject::Shape::kEllipse);
  });
}

// Takes the four edges directly, where the rectangle and circle calls take a width and a height.
// The file name is only stored with the object; this function does not open the file.
QUIL_EXPORT int16_t RPT_ADDBITMAP(QXREPORT report, int16_t section, int16_t left, int16_t top,
                                  int16_t right, int16_t bottom, const char* file_name,
                                  int32_t options, int16_t* ok) {
  return AddObject(report, "RPT_AddBitmap", section, ok, NoRefusal, [&] {
    return std::make_unique<BitmapObject>(RECT{left, top, right, bottom}, TextIn(file_name),
                                          static_cast<DWORD>(options));
  });
}

QUIL_EXPORT int16_t RPT_ADDTEXT(QXREPORT report, int16_t section, const char* text, int16_t x,
                                int16_t y, int16_t width, int16_t height, int16_t format_flags,
                                COLORREF colour, const LOGFONT* font, int16_t* ok) {
  return AddObject(
      report, "RPT_AddText", section, ok,
      [&] { return std::string(text == nullptr ? msg::kTextIsNil : std::string_view()); },
      [&] {
        return std::make_unique<TextObject>(Box(x, y, width, height), colour,
                                            Style(format_flags, font), text);
      });
}

QUIL_EXPORT int16_t RPT_ADDDBCOL(QXREPORT report, int16_t section, const char* column_name,
                                 const char* format, int16_t x, int16_t y, int16_t width,
                                 int16_t height, int16_t format_flags, COLORREF colour,
                                 const LOGFONT* font, int16_t* ok) {
  // Shows the column's value itself, where the total exports below accumulate it. The column name
  // is checked for null and length only; whether the table has such a column is not tested here.
  return AddObject(
      report, "RPT_AddDBCol", section, ok,
      [&] { return ColumnRefusal(column_name, "RPT_AddDBCol"); },
      [&] {
        return std::make_unique<ColumnObject>(Box(x, y, width, height), colour,
                                              Style(format_flags, font), column_name,
                                              TextIn(format));
      });
}

QUIL_EXPORT int16_t RPT_ADDPAGENUM(QXREPORT report, int16_t section, const char* format, int16_t x,
                                   int16_t y, int16_t width, int16_t height, int16_t format_flags,
                                   COLORREF colour, const LOGFONT* font, int16_t* ok) {
  return AddFormatted<PageNumberObject>("RPT_AddPageNum", report, section, format, x, y, width,
                                        height, format_flags, colour, font, ok);
}

QUIL_EXPORT int16_t RPT_ADDDATE(QXREPORT report, int16_t section, const char* format, int16_t x,
                                int16_t y, int16_t width, int16_t height, int16_t format_flags,
                                COLORREF colour, const LOGFONT* font, int16_t* ok) {
  return AddFormatted<DateObject>("RPT_AddDate", report, section, format, x, y, width, height,
                                  format_flags, colour, font, ok);
}

QUIL_EXPORT int16_t RPT_ADDTIME(QXREPORT report, int16_t section, const char* format, int16_t x,
                                int16_t y, int16_t width, int16_t height, int16_t format_flags,
                                COLORREF colour, const LOGFONT* font, int16_t* ok) {
  return AddFormatted<TimeObject>("RPT_AddTime", report, section, format, x, y, width, height,
                                  format_flags, colour, font, ok);
}

// SumObject skips a value that is not a number: CurrentNumber shows a message and the running sum
// stays as it was. An empty value adds 0.
QUIL_EXPORT int16_t RPT_ADDSUM(QXREPORT report, int16_t section, const char* column_name,
                               const char* format, int16_t x, int16_t y, int16_t width,
                               int16_t height, int16_t format_flags, COLORREF colour,
                               const LOGFONT* font, int16_t reset_code, int16_t* ok) {
  return AddTotal<SumObject>("RPT_AddSum", report, section, column_name, format, x, y, width,
                             height, format_flags, colour, font, reset_code, ok);
}

// A column name is required and checked as for the other totals, although CountObject::Add never
// looks at the value and counts each row it is given.
QUIL_EXPORT int16_t RPT_ADDCOUNT(QXREPORT report, int16_t section, const char* column_name,
                                 const char* format, int16_t x, int16_t y, int16_t width,
                                 int16_t height, int16_t format_flags, COLORREF colour,
                                 const LOGFONT* font, int16_t reset_code, int16_t* ok) {
  return AddTotal<CountObject>("RPT_AddCount", report, section, column_name, format, x, y, width,
                               height, format_flags, colour, font, reset_code, ok);
}

// A value that is not a number is reported but still counts as a row: 10, "x" and 20 give 30 / 3 =
// 10, not 15.
QUIL_EXPORT int16_t RPT_ADDAVG(QXREPORT report, int16_t section, const char* column_name,
                               const char* format, int16_t x, int16_t y, int16_t width,
                               int16_t height, int16_t format_flags, COLORREF colour,
                               const LOGFONT* font, int16_t reset_code, int16_t* ok) {
  return AddTotal<AverageObject>("RPT_AddAvg", report, section, column_name, format, x, y, width,
                                 height, format_flags, colour, font, reset_code, ok);
}

QUIL_EXPORT int16_t RPT_ADDMIN(QXREPORT report, int16_t section, const char* column_name,
                               const char* format, int16_t x, int16_t y, int16_t width,
                               int16_t height, int16_t format_flags, COLORREF colour,
                               const LOGFONT* font, int16_t reset_code, int16_t* ok) {
  return AddTotal<MinimumObject>("RPT_AddMin", report, section, column_name, format, x, y, width,
                                 height, format_flags, colour, font, reset_code, ok);
}

QUIL_EXPORT int16_t RPT_ADDMAX(QXREPORT report, int16_t section, const char* column_name,
                               const char* format, int16_t x, int16_t y, int16_t width,
                               int16_t height, int16_t format_flags, COLORREF colour,
                               const LOGFONT* font, int16_t reset_code, int16_t* ok) {
  return AddTotal<MaximumObject>("RPT_AddMax", report, section, column_name, format, x, y, width,
                                 height, format_flags, colour, font, reset_code, ok);
}

// The function pointer is kept in the object and not called here, so it must stay callable for as
// long as the report can be printed.
QUIL_EXPORT int16_t RPT_ADDUSERFUNC(QXREPORT report, int16_t section, QXREPORTUSERFUNC function,
                                    int16_t x, int16_t y, int16_t width, int16_t height,
                                    int16_t format_flags, COLORREF colour, const LOGFONT* font,
                                    int16_t* ok) {
  return AddObject(report, "RPT_AddUserFunc", section, ok, NoRefusal, [&] {
    return std::make_unique<UserFunctionObject>(Box(x, y, width, height), colour,
                                                Style(format_flags, font), function);
  });
}

QUIL_EXPORT int16_t RPT_OPENCATALOG(QXREPORT report, QXUSER user, const char* catalog_name,
                                    const char* table_name) {
  return ReportExport<std::int16_t>(report, "RPT_OpenCatalog", [&](Report& record) -> std::int16_t {
    // Cleared first, so a failed open leaves the report without a table instead of with the handle
    // of an earlier one.
    record.table = 0;
    // Both names are cut to kMaxTableName before they are used, and the calls below work with the
    // stored, cut names. Opening and closing therefore always agree on the same text.
    record.catalog_name = Cut(TextIn(catalog_name), kMaxTableName);
    record.table_name = Cut(TextIn(table_name), kMaxTableName);
    if (DB_OPENCATALOG(user, record.catalog_name.c_str()) == 0) return 0;
    const QXTABLE table = DB_OPENTABLE(user, record.table_name.c_str());
    if (table == 0) {
      // Undoes the open above, so that a failure leaves no catalog open on the report's behalf.
      DB_CLOSECATALOG(user, record.catalog_name.c_str());
      return 0;
    }
    // Handle, definition and user are stored only once both opens have succeeded. The later calls
    // on the report take their session and table from these fields.
    record.table = table;
    record.table_def = DB_QXTABLEHANDLE(record.table_name.c_str());
    record.user = user;
    return 1;
  });
}

QUIL_EXPORT int16_t RPT_CLOSECATALOG(QXREPORT report) {
  return ReportExport<std::int16_t>(report, "RPT_CloseCatalog", [&](Report& record) {
    // A user of 0 means no table was ever bound to this report, so there is no session to close a
    // catalog in. The call still returns 1, and the result of DB_CLOSECATALOG is not passed on.
    // The user is kept, because RPT_EXITDATABASE needs it.
    if (record.user != 0) DB_CLOSECATALOG(record.user, record.catalog_name.c_str());
    record.table = 0;
    return std::int16_t{1};
  });
}

// Ends the program's own session, the one given to RPT_OPENCATALOG, so calls that use the report's
// session, such as RPT_CLOSECATALOG or RPT_DROPTABLE, belong before this one.
QUIL_EXPORT int16_t RPT_EXITDATABASE(QXREPORT report) {
  return ReportExport<std::int16_t>(report, "RPT_ExitDatabase", [&](Report& record) {
    DB_EXIT(record.user);
    return std::int16_t{1};
  });
}

QUIL_EXPORT int16_t RPT_SETORDER(QXREPORT report, const char* order) {
  return ReportExport<std::int16_t>(report, "RPT_SetOrder", [&](Report& record) {
    // Passes on the engine's own result. The table is the one bound by RPT_OPENCATALOG; before
    // that call the report has none to order.
    return DB_SETORDER(record.user, record.table, order);
  });
}

QUIL_EXPORT int16_t RPT_CREATESNAPSHOTTABLE(QXREPORT report, QXUSER user, const char* catalog_name,
                                            const char* table_name, const char* expression,
                                            uint16_t format) {
  // Runs before the report handle is looked at, so the snapshot is made even when the handle turns
  // out to be invalid. The return value tells of the creation alone; the result of the report step
  // below is dropped.
  const std::int16_t created =
      DB_CREATESNAPSHOTTABLE(user, catalog_name, table_name, expression, format);
  ReportExport<std::int16_t>(report, "RPT_CreateSnapshotTable", [&](Report& record) {
    // Only a snapshot made here becomes the report's to drop: a name that
    // failed (another table has it) must not lead RPT_DROPTABLE to drop that
    // table.
    if (created != 0) {
      record.catalog_name = Cut(TextIn(catalog_name), kMaxTableName);
      record.table_name = Cut(TextIn(table_name), kMaxTableName);
      record.run.snapshot_created = true;
    }
    return std::int16_t{1};
  });
  return created;
}

QUIL_EXPORT int16_t RPT_IMPORTSNAPSHOT(QXREPORT report, QXUSER user, const char* catalog_name,
                                       const char* expression) {
  return ReportExport<std::int16_t>(report, "RPT_ImportSnapshot", [&](Report& record) {
    // The rows go into the table bound by RPT_OPENCATALOG, while the session comes from the
    // argument, so `user` should be the session that opened that table.
    return DB_IMPORTFROM(user, record.table, catalog_name, expression);
  });
}

QUIL_EXPORT int16_t RPT_DROPTABLE(QXREPORT report) {
  // Stands outside ReportExport, so a shortage of memory gives a plain 0 without that helper's
  // message.
  return UncheckedCall(int16_t{0}, [&]() -> int16_t {
    Report* record = FindReport(report);
    if (record == nullptr) return 0;
    ReportCall call(*record);
    // With no table name recorded there is nothing to drop, and that counts as success.
    if (record->table_name.empty()) return 1;
    // A copy, so the index drop and the table drop name the same table even if the record changes
    // in between.
    const std::string table = record->table_name;
    if (record->run.snapshot_created) {
      // The report's own handle would make the index drop refuse the table
      // as open; dropping the table closes it anyway.
      if (record->table != 0) DB_CLOSETABLE(record->user, record->table);
      record->table = 0;
      // The index dropped here bears the table's own name, hence the same argument twice. It goes
      // before the table, while the table it belongs to still exists.
      DB_DROPINDEX(record->user, record->catalog_name.c_str(), table.c_str(), table.c_str());
    }
    DB_DROPTABLE(record->user, table.c_str());
    return 1;
  });
}

QUIL_EXPORT int16_t RPT_PRINTREPORT(QXREPORT report, int16_t first_page_number) {
  return ReportExport<std::int16_t>(report, "RPT_PrintReport", [&](Report& record) -> std::int16_t {
    // Refuses a print started while another call on this report is running, for example from a
    // user function or the error procedure. Without it a nested print would work on the same
    // record as the outer one.
    if (InUse(record, "RPT_PrintReport")) return 0;
    return PrintReport(record, first_page_number) ? 1 : 0;
  });
}

QUIL_EXPORT int16_t RPT_NEXTPAGE(QXREPORT report) {
  return ReportExport<std::int16_t>(report, "RPT_NextPage", [&](Report& record) -> std::int16_t {
    // Subject to the same rule as printing: called from inside a running print, it shows the
    // in-use message and returns 0.
    if (InUse(record, "RPT_NextPage")) return 0;
    return NextPage(record) ? 1 : 0;
  });
}
