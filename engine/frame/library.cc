#include "frame/library.h"

#include <new>
#include <string>

#include "frame/busy.h"
#include "frame/messages.h"
#include "frame/registry.h"
#include "frame/text_util.h"
#include "platform/api/dialog.h"
#include "platform/api/memory.h"
#include "platform/api/window.h"

namespace quil::frame {
namespace {

// Figures of the small-block heap the engine's records were once kept in;
// the report still names them.
constexpr int kHeapLimit = 1024;
constexpr int kHeapBlock = 8192;

// The session's own notify window: the busy messages drive the wait dialog.
LRESULT NotifyWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (AnswerBusyMessage(message, lparam)) return 0;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

bool RegisterNotifyClass() {
  const std::string name(kNotifyClassName);
  WNDCLASS existing;
  // A class that is already registered counts as success, because registering the same name again
  // would fail.
  if (GetClassInfo(nullptr, name.c_str(), &existing)) return true;
  WNDCLASS window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &NotifyWindowProc;
  window_class.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A system colour passed as a brush is its index plus one, which keeps colour 0 distinct from a
  // null brush.
  window_class.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
  window_class.lpszClassName = name.c_str();
  return RegisterClass(&window_class) != 0;
}

// Runs when the heap cannot satisfy a request: reports it once, then lets
// the request fail, so the engine call that made it ends with "Out of
// memory." instead of the process ending.
std::new_handler g_previous_new_handler = nullptr;
void OnHeapExhausted() {
  static bool reporting = false;
  // Building the report allocates strings, so it can run out of memory too and re-enter here. The
  // flag makes that inner call skip the box.
  if (!reporting) {
    reporting = true;
    ReportHeapFailure();
    reporting = false;
  }
  // If the earlier handler returns, operator new tries the allocation again; throwing is left for
  // when there was none.
  if (g_previous_new_handler != nullptr) {
    g_previous_new_handler();
    return;
  }
  throw std::bad_alloc();
}

}  // namespace

bool StartLibrary() {
  // The static's initializer runs once, even with several threads calling. A false result is kept
  // as well, so a failed start is not retried.
  static const bool started = [] {
    Registry();
    if (!RegisterNotifyClass()) {
      const std::string text(msg::kOutOfMemoryStart), caption(msg::kRdbmsCaption);
      MessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONSTOP);
      return false;
    }
    // Installed last, so a failed start leaves the process's own handler in place.
    g_previous_new_handler = std::set_new_handler(&OnHeapExhausted);
    return true;
  }();
  return started;
}

HWND CreateNotifyWindow() {
  const std::string name(kNotifyClassName);
  return CreateWindow(name.c_str(), "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
}

std::string HeapReportText() {
  // Read once, so the "free" and "largest" figures always agree.
  const std::string free_bytes = std::to_string(GetFreeSpace(0));
  std::string text = Fill(msg::kHeapReport, "limit", std::to_string(kHeapLimit));
  text = Fill(text, "block", std::to_string(kHeapBlock));
  text = Fill(text, "list", "0");
  text = Fill(text, "free", free_bytes);
  return Fill(text, "largest", free_bytes);
}

void ReportHeapFailure() {
  const std::string text = HeapReportText(), caption(msg::kHeapErrorCaption);
  MessageBox(nullptr, text.c_str(), caption.c_str(), MB_TASKMODAL);
}

}  // namespace quil::frame
