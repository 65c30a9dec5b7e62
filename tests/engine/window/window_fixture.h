// Test support for the window helpers: the C-interface catalog of the query
// tests (a session whose warning procedure keeps every report), a parent
// window for controls, and a log of the messages a control receives before
// it acts on them.
#pragma once

#include <string>
#include <vector>

#include "include/quilbase.h"
#include "platform/platform.h"
#include "tests/engine/query/c_catalog.h"

namespace quil::window::test {

using query::test::ColumnSpec;
using query::test::TableSpec;
using Strings = std::vector<std::string>;

// One message as a logged control received it.
struct Received {
  UINT message = 0;
  WPARAM wparam = 0;
  std::vector<int> tab_stops;  // LB_SETTABSTOPS's array.
};

class WindowTest : public query::test::CCatalogTest {
 protected:
  WindowTest();
  ~WindowTest() override;

  // A second catalog `name` (file {name}.SC in the test's directory) with
  // `tables`, written, loaded and opened. Must succeed.
  void MakeCatalogNamed(const std::string& name, const std::vector<TableSpec>& tables);

  // A child control of the test's parent window.
  HWND Control(const char* window_class, DWORD style = 0);
  // The items of a list or combo box.
  static Strings Items(HWND control);
  static std::string Text(HWND control);
  // Logs what `control` receives from now on (TakeReceived() takes the
  // log); a second call changes nothing.
  static void Log(HWND control);
  static std::vector<Received> TakeReceived();
  // Only the messages of one kind from a log.
  static std::vector<Received> Only(const std::vector<Received>& log, UINT message);

  // The one report delivered since the last call, as its entries; fails the
  // test when there were none or several.
  Strings OneReport();

  HWND parent_;
};

}  // namespace quil::window::test
