// Printer device contexts: made by PrintDlg and by CreateDC for a printer,
// they draw on the sheets of a PageDevice and keep the document's state (see
// print_dc.cc for its rules).
#pragma once

#include "platform/api/types.h"
#include "platform/print/printer.h"

namespace plat {

// A printer DC for `printer`; an information DC (facts, no documents) when
// `info_only`. 0 when the DC table is full.
HDC MakePrinterDc(const PrinterChoice& printer, bool info_only);
// CreateDC for a printer: the device names it, `init` (a DEVMODE or nullptr)
// sets its paper; 0 for a device no printer has.
HDC CreatePrinterDc(LPCSTR device, LPCSTR output, const void* init);

}  // namespace plat
