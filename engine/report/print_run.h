// A report run on the print job: RPT_PRINTREPORT starts the job, produces
// the pages one at a time (RPT_NEXTPAGE: lay out, then draw the page when it
// is in the range chosen) and ends the job it started.
#pragma once

#include <cstdint>

namespace quil::report {

class Report;

// False when the print job did not start (cancelled, refused, or another
// job running); nothing is printed then.
bool PrintReport(Report& report, std::int16_t first_page_number);

// The next page: laid out and, inside the page range, drawn on a sheet of
// its own. True while the requested page is inside the range.
bool NextPage(Report& report);

}  // namespace quil::report
