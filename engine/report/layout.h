// The layout of a report run: the table's rows walked in cursor order, the
// bands due for each row placed on numbered layout pages as output items,
// totals kept and group breaks found.
//
// Every row is read three times -- ahead (the look-ahead row gives the
// header bands their values and shows group breaks), back, and forward
// again -- and each pass places the bands due for one row. The pass in which
// a band crosses to the next page is always completed; its later items wait
// in the output list for the next page.
#pragma once

namespace quil::report {

class Report;

// Lays out until page `report.requested_page` is complete. False when the
// run is finished or aborted, or a cursor call, a group's read or a total
// failed (their messages are out).
bool LayOut(Report& report);

}  // namespace quil::report
