/*
 * Gives window tests a parent window, opened catalogs, child controls and ways to read back what
 * the controls hold. Log puts LoggingProc in front of a control's own procedure; it records each
 * message in one shared log and passes it on, and TakeReceived hands that log over and empties it.
 * The log and the saved procedures are static, so they outlive a fixture and have to be cleared
 * between tests.
 */
#include "tests/engine/window/window_fixture.h"

#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/catalog_builder.h"

namespace quil::window::test {
namespace {

constexpr char kParentClass[] = "WindowTestParent";

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, message, wparam, lparam);
}

std::vector<Received>& ReceivedLog() {
  static std::vector<Received> log;
  return log;
}
std::map<WORD, LONG>& PreviousProcs() {
  static std::map<WORD, LONG> procs;
  return procs;
}

LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Received received{message, wparam, {}};
  // The tab stops lie in the sender's array, which may be gone after the call, so they are copied
  // now: wparam is their count, lparam their address.
  if (message == LB_SETTABSTOPS) {
    const int* stops = reinterpret_cast<const int*>(lparam);
    received.tab_stops.assign(stops, stops + wparam);
  }
  ReceivedLog().push_back(std::move(received));
  return CallWindowProc(PreviousProcs()[hwnd.value()], hwnd, message, wparam, lparam);
}

}  // namespace

WindowTest::WindowTest() {
  WNDCLASS window_class;
  window_class.lpfnWndProc = &ParentProc;
  window_class.lpszClassName = kParentClass;
  WNDCLASS existing;
  // The class stays registered after a test, so later fixtures in the same process find it here.
  if (!GetClassInfo(nullptr, kParentClass, &existing)) RegisterClass(&window_class);
  parent_ =
      CreateWindow(kParentClass, "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(parent_);
  ReceivedLog().clear();
}

WindowTest::~WindowTest() {
  // Destroying the parent destroys its controls too, and logged ones still get messages through
  // LoggingProc meanwhile, so their saved procedures must be cleared after this.
  DestroyWindow(parent_);
  ReceivedLog().clear();
  PreviousProcs().clear();
}

// A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
// failure.
void WindowTest::MakeCatalogNamed(const std::string& name, const std::vector<TableSpec>& tables) {
  const std::string file = dir_.file(name + ".SC");
  ASSERT_EQ(quil::test::WriteCatalog(user_, name, file, tables), "")
      << ::testing::PrintToString(TakeDelivered());
  ASSERT_EQ(DB_LOADCATALOG(user_, name.c_str(), file.c_str()), 1)
      << ::testing::PrintToString(TakeDelivered());
  ASSERT_EQ(DB_OPENCATALOG(user_, name.c_str()), 1) << ::testing::PrintToString(TakeDelivered());
}

HWND WindowTest::Control(const char* window_class, DWORD style) {
  static WORD next_id = 100;
  HWND control = CreateWindow(window_class, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200,
                              parent_, HMENU(++next_id), nullptr, nullptr);
  EXPECT_TRUE(control);
  return control;
}

Strings WindowTest::Items(HWND control) {
  char kind[32] = "";
  GetClassName(control, kind, sizeof kind);
  const bool combo = std::string(kind) == "COMBOBOX" || std::string(kind) == "ComboBox";
  const LRESULT count = SendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  Strings items;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length =
        SendMessage(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // One more byte for the closing null, cut off again below: "Row 1" has length 5 and needs 6.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    items.push_back(std::move(text));
  }
  return items;
}

std::string WindowTest::Text(HWND control) {
  char text[1024] = "";
  GetWindowText(control, text, sizeof text);
  return text;
}

void WindowTest::Log(HWND control) {
  // A second pass would save LoggingProc as its own predecessor, and the next message would
  // recurse without end.
  if (PreviousProcs().contains(control.value())) return;  // Logged already.
  PreviousProcs()[control.value()] =
      SetWindowLong(control, GWL_WNDPROC, MakeProcToken(&LoggingProc));
}

std::vector<Received> WindowTest::TakeReceived() {
  return std::exchange(ReceivedLog(), {});
}

std::vector<Received> WindowTest::Only(const std::vector<Received>& log, UINT message) {
  std::vector<Received> only;
  for (const Received& r : log) {
    if (r.message == message) only.push_back(r);
  }
  return only;
}

Strings WindowTest::OneReport() {
  const Strings reports = TakeDelivered();
  EXPECT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
  return reports.empty() ? Strings{} : Entries(reports.front());
}

}  // namespace quil::window::test
