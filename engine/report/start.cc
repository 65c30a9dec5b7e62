// The report layer's part of library start.
#include "report/print_job.h"
#include "report/report.h"

namespace quil::report {

void Start() {
  (void)RegisterPrintingDialog();
}

}  // namespace quil::report
