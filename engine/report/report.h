// The report module: the banded report writer -- the report model and its
// exports (RPT_...), the report run that lays out the table's rows on pages,
// the value formats, and the print job that draws the pages through the
// print dialog's printer. It uses the engine through its exports, exactly as
// a program does, and sits above the catalog layer.
#pragma once

#include "report/bitmap_file.h"  // BitmapFromFileBytes, LoadBitmapFile: outside input, fuzzed.
// Not here on purpose: everything else. Programs reach the report writer
// through its exports (include/quilbase.h); the library start needs only
// Start().

namespace quil::report {

// The report layer's part of library start: the "PRINTING" dialog's
// template. Printing goes on without the progress dialog when it cannot be
// registered.
void Start();

}  // namespace quil::report
