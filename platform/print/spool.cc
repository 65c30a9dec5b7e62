// The system's printers through CUPS: their names, the default one, and
// handing a finished PDF to one. A test stands in for them through
// SetSystemPrinterHook.
#include <cstdio>
#include <string>
#include <utility>

#include <cups/cups.h>

#include "platform/print/printer.h"

namespace plat {
namespace {

struct StandIn {
  bool on = false;
  std::vector<std::string> printers;
  SpoolHook spool;
};

StandIn& Stand() {
  static StandIn stand;
  return stand;
}

// Any value but the two duplex modes, 0 included, prints one-sided.
const char* DuplexOption(int duplex) {
  switch (duplex) {
    case DMDUP_VERTICAL: return "two-sided-long-edge";
    case DMDUP_HORIZONTAL: return "two-sided-short-edge";
  }
  return "one-sided";
}

}  // namespace

std::vector<std::string> SystemPrinterNames() {
  if (Stand().on) return Stand().printers;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // An instance is a saved set of options for the same queue, so skipping those lists a queue
    // once.
    if (dests[i].instance == nullptr) names.emplace_back(dests[i].name);
  }
  cupsFreeDests(count, dests);
  return names;
}

std::string DefaultSystemPrinterName() {
  if (Stand().on) return Stand().printers.empty() ? "" : Stand().printers.front();
  const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
  return name == nullptr ? "" : name;
}

bool SpoolToSystemPrinter(const SpooledJob& job) {
  if (Stand().on) {
    // A copy, so a hook that removes itself is not destroyed while it runs.
    const SpoolHook spool = Stand().spool;
    return spool && spool(job);
  }
  cups_option_t* options = nullptr;
  int count = 0;
  const std::string copies = std::to_string(job.copies);
  count = cupsAddOption("copies", copies.c_str(), count, &options);
  count = cupsAddOption("sides", DuplexOption(job.duplex), count, &options);
  const int id =
      cupsPrintFile(job.printer.c_str(), job.pdf_path.c_str(), job.title.c_str(), count, options);
  cupsFreeOptions(count, options);
  // CUPS job ids start at 1; 0 means the job was not accepted.
  if (id == 0) {
    std::fprintf(stderr, "Print: %s did not take \"%s\": %s\n", job.printer.c_str(),
                 job.title.c_str(), cupsLastErrorString());
  }
  return id != 0;
}

}  // namespace plat

void SetSystemPrinterHook(std::vector<std::string> printers, SpoolHook spool) {
  plat::StandIn& stand = plat::Stand();
  // Tested before the move below empties the hook; an empty hook switches back to CUPS and drops
  // the names.
  stand.on = static_cast<bool>(spool);
  stand.printers = stand.on ? std::move(printers) : std::vector<std::string>{};
  stand.spool = std::move(spool);
}
