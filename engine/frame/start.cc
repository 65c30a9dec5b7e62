#include "frame/start.h"

#include <new>
#include <string>

#include "frame/busy.h"
#include "frame/messages.h"
#include "frame/registry.h"
#include "frame/text_util.h"
#include "frame/upcalls.h"
#include "frame/wait_dialog.h"
#include "platform/api/dialog.h"
#include "platform/api/memory.h"

namespace quil::frame {
namespace {

// Figures of the small-block heap the engine's records were once kept in;
// the report still names them.
constexpr int kHeapLimit = 1024;
constexpr int kHeapBlock = 8192;

// The text of the heap-failure box, with the figures of the moment.
std::string HeapReportText() {
  const std::string free_bytes = std::to_string(GetFreeSpace(0));
  std::string text = Fill(msg::kHeapReport, "limit", std::to_string(kHeapLimit));
  text = Fill(text, "block", std::to_string(kHeapBlock));
  text = Fill(text, "list", "0");
  text = Fill(text, "free", free_bytes);
  return Fill(text, "largest", free_bytes);
}

// Shows the heap-failure box ("Heap Error").
void ReportHeapFailure() {
  const std::string text = HeapReportText(), caption(msg::kHeapErrorCaption);
  MessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL);
}

// Runs when the heap cannot satisfy a request: reports it once, then lets
// the request fail, so the engine call that made it ends with "Out of
// memory." instead of the process ending.
std::new_handler g_previous_new_handler = nullptr;
void OnHeapExhausted() {
  static bool reporting = false;
  if (!reporting) {
    reporting = true;
    ReportHeapFailure();
    reporting = false;
  }
  if (g_previous_new_handler != nullptr) {
    g_previous_new_handler();
    return;
  }
  throw std::bad_alloc();
}

bool g_started = false;

}  // namespace

bool Start() {
  if (g_started) return true;
  Registry();
  if (!RegisterNotifyClass() || !RegisterWaitDialog()) {
    const std::string text(msg::kOutOfMemoryStart), caption(msg::kRdbmsCaption);
    MessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONSTOP);
    return false;
  }
  g_previous_new_handler = std::set_new_handler(&OnHeapExhausted);
  g_started = true;
  return true;
}

bool Started() {
  return g_started && TheUpcalls().complete();
}

}  // namespace quil::frame
