/*
 * Runs the windowing code under test from inside googletest, feeding it input and turning what its
 * windows receive into plain text lines that a test can compare. Input is injected into Qt widgets
 * or sent straight to a window, then Pump drains the Qt events and the message queue until both
 * procedures here have written their lines. Those lines collect in two process-wide logs,
 * WindowLog() and LoggingParent::Log(), which NoScreenTest::SetUp empties. A test makes its
 * windows after SetUp and must destroy them before NoScreenTest::TearDown, which compares the live
 * window count with the one noted at the start.
 */
#include "tests/platform/qt/screen_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include <QApplication>
#include <QTest>

#include "platform/api/test_hooks.h"
#include "platform/core/core.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_peer.h"

// LeakSanitizer: fontconfig keeps its caches until the process ends, which
// is no leak of ours. Only the library is named, never a function of ours.
// The sanitizer's runtime looks the function up in the executable, so it
// must be visible.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace plat::test {
namespace {

// The cast to unsigned char matters because std::toupper is undefined for negative values, which a
// plain char above 127 can be.
std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Flags are appended in a fixed order, actions before states, so that equal items give equal
// lines. Bits not tested here leave no trace in the line.
std::string DrawItemLine(const DRAWITEMSTRUCT& item) {
  std::string line = "WM_DRAWITEM " + std::to_string(item.CtlID);
  if ((item.itemAction & ODA_DRAWENTIRE) != 0) line += " ODA_DRAWENTIRE";
  if ((item.itemAction & ODA_SELECT) != 0) line += " ODA_SELECT";
  if ((item.itemAction & ODA_FOCUS) != 0) line += " ODA_FOCUS";
  if ((item.itemState & ODS_SELECTED) != 0) line += " ODS_SELECTED";
  if ((item.itemState & ODS_FOCUS) != 0) line += " ODS_FOCUS";
  if ((item.itemState & ODS_DISABLED) != 0) line += " ODS_DISABLED";
  return line;
}

// Messages with a case here are answered without DefWindowProc; the rest go to it unlogged.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      // WM_COMMAND arrives in its 16-bit packing: wParam is the control's id, the low word of
      // lParam its handle and the high word the notification code.
      const HWND control(LOWORD(lparam));
      char name[32] = "";
      GetClassName(control, name, sizeof name);
      // The class name is put in upper case because NotificationName's table has upper-case keys
      // and compares exactly.
      LoggingParent::Log().push_back("WM_COMMAND " + std::to_string(wparam) + " " +
                                     NotificationName(Upper(name), HIWORD(lparam)));
      return 0;
    }
    case WM_DRAWITEM:
      LoggingParent::Log().push_back(
          DrawItemLine(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)));
      return TRUE;
    case WM_VSCROLL:
    case WM_HSCROLL:
      LoggingParent::Log().push_back(
          std::string(message == WM_VSCROLL ? "WM_VSCROLL " : "WM_HSCROLL ") +
          std::to_string(wparam) + " " + std::to_string(LOWORD(lparam)));
      return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// The static makes registration happen once per process, since registering the same name twice
// would fail. The result is checked on every call, so a failed registration shows up in each test
// that needs the class, not just the first.
void EnsureParentClass() {
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = &ParentProc;
    // A class background may be a system colour index plus one instead of a real brush; the one is
    // added so that index 0 is not taken for no brush.
    wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "QuilTestParent";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
}

// The mask keeps the low 16 bits, so the text is exactly four digits and fits the buffer: 0x41
// gives "0041" and 0x12345 gives "2345".
std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

// The low word of lParam is the repeat count, so a first press with no flags set reads "r1".
std::string KeyFlags(LPARAM lparam) {
  const auto flags = static_cast<DWORD>(lparam);
  std::string text = "r" + std::to_string(LOWORD(lparam));
  if ((flags & KF_ALTDOWN) != 0) text += " KF_ALTDOWN";
  if ((flags & KF_REPEAT) != 0) text += " KF_REPEAT";
  if ((flags & KF_UP) != 0) text += " KF_UP";
  return text;
}

// This table also decides what is logged: a message missing from it goes to DefWindowProc without
// a line. A new entry gets the default wParam and coordinate format unless LoggingWindowProc has a
// case for it.
const std::map<UINT, const char*>& LoggedMessages() {
  static const std::map<UINT, const char*> kNames = {
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
      {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_SYSCHAR, "WM_SYSCHAR"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_PAINT, "WM_PAINT"},
      {WM_TIMER, "WM_TIMER"},
      {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_USER, "WM_USER"},
      {WM_SETCURSOR, "WM_SETCURSOR"},
      {WM_VSCROLL, "WM_VSCROLL"},
      {WM_HSCROLL, "WM_HSCROLL"},
  };
  return kNames;
}

LRESULT LoggingWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto it = LoggedMessages().find(message);
  if (it != LoggedMessages().end()) {
    std::string line = TextOf(hwnd) + " " + it->second;
    switch (message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP: line += " " + Hex(wparam) + " " + KeyFlags(lparam); break;
      case WM_CHAR:
      case WM_SYSCHAR: line += " " + Hex(wparam); break;
      case WM_SETFOCUS:
      // wParam names the other window in the change: the one losing the focus for WM_SETFOCUS, the
      // one gaining it for WM_KILLFOCUS.
      case WM_KILLFOCUS: line += " " + TextOf(HWND(wparam)); break;
      case WM_PAINT:
      case WM_CLOSE: break;
      case WM_SETCURSOR: line += " " + TextOf(HWND(wparam)); break;
      default:
        // The halves of lParam are read as signed, because mouse positions left of or above the
        // client area are negative: 0x0006FFFB is written as "-5,6", not "65531,6".
        line += " " + Hex(wparam) + " " +
                std::to_string(static_cast<std::int16_t>(LOWORD(lparam))) + "," +
                std::to_string(static_cast<std::int16_t>(HIWORD(lparam)));
    }
    if (message != WM_PAINT) WindowLog().push_back(line);
    if (message == WM_PAINT) {
      // The line goes in before BeginPaint, so whatever is logged while painting comes after it.
      WindowLog().push_back(line);
      PAINTSTRUCT paint;
      if (BeginPaint(hwnd, &paint)) EndPaint(hwnd, &paint);
      return 0;
    }
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// The two classes share a procedure and differ in CS_DBLCLKS. Without that style a window gets a
// second WM_LBUTTONDOWN where the other gets WM_LBUTTONDBLCLK.
void EnsureLoggingClasses() {
  static const bool registered = [] {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &LoggingWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
    wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "QuilTestWindow";
    const bool a = RegisterClass(&wc) != 0;
    wc.style = 0;
    wc.lpszClassName = "QuilTestWindowNoDblClk";
    return a && RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
}

}  // namespace

HWND MakeLoggingWindow(const char* name, DWORD style, int x, int y, int width, int height,
                       HWND parent, bool double_clicks) {
  EnsureLoggingClasses();
  const bool child = (style & WS_CHILD) != 0;
  // For a child the menu argument is its control id, so children made here share the id 1; a
  // top-level window gets no menu.
  return CreateWindow(double_clicks ? "QuilTestWindow" : "QuilTestWindowNoDblClk", name, style, x,
                      y, width, height, parent, child ? HMENU(1) : HMENU(), nullptr, nullptr);
}

std::vector<std::string>& WindowLog() {
  static std::vector<std::string> log;
  return log;
}

// A line is kept when one of its words equals a wanted name in full, since the window's title
// comes before the message name. An empty list keeps everything. The log is emptied either way, so
// lines that did not match are gone: with {"WM_PAINT"}, "A WM_CLOSE" is dropped and "A WM_PAINT"
// returned.
std::vector<std::string> TakeWindowLog(const std::vector<std::string>& messages) {
  std::vector<std::string> taken;
  for (const std::string& line : WindowLog()) {
    bool keep = messages.empty();
    std::istringstream words(line);
    for (std::string word; !keep && words >> word;) {
      keep = std::find(messages.begin(), messages.end(), word) != messages.end();
    }
    if (keep) taken.push_back(line);
  }
  WindowLog().clear();
  return taken;
}

void NoScreenTest::SetUp() {
  // The screen's lasting Qt application is made first, once, so that GDI
  // never makes one that is destroyed at exit after Qt's own statics (which
  // crashes when Qt Test has made input devices in the same process).
  static const bool application = [] {
    // When ScreenTest::SetUp has already attached the backend there is nothing to make, and
    // detaching here would take the screen away from that test.
    if (!QtBackendAttached()) {
      AttachQtBackend();
      DetachQtBackend();
    }
    return true;
  }();
  (void)application;
  UseVirtualClock(true);
  LoggingParent::Log().clear();
  WindowLog().clear();
  // Windows that already exist are part of the baseline, so the check in TearDown concerns this
  // test's own.
  windows_at_start_ = LiveWindowCount();
}

// Waiting messages are handled first, while the virtual clock still runs, and focus and capture
// are dropped so that neither carries over into the next test. A derived fixture destroys its
// windows before calling this.
void NoScreenTest::TearDown() {
  Pump();
  SetFocus(nullptr);
  ReleaseCapture();
  EXPECT_EQ(LiveWindowCount(), windows_at_start_) << "a window outlived its test";
  UseVirtualClock(false);
}

void ScreenTest::SetUp() {
  AttachQtBackend();
  NoScreenTest::SetUp();
}

void ScreenTest::TearDown() {
  // The reverse of SetUp: the base's last Pump and window count need the screen still attached.
  NoScreenTest::TearDown();
  DetachQtBackend();
}

// SendMessage calls the procedure directly, so the characters are handled on return and no Pump is
// needed. The BYTE cast keeps a character such as 0xE9 at 233 instead of a sign-extended value.
void SendChars(HWND hwnd, const std::string& ansi) {
  for (const char c : ansi)
    SendMessage(hwnd, WM_CHAR, static_cast<BYTE>(c), 1);
}

std::string TextOf(HWND hwnd) {
  char text[1001] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

// Qt events run before the queue because they can post messages, and again after it because
// handling messages can cause more Qt work. It returns when a round took nothing and the second Qt
// pass left nothing waiting.
void Pump() {
  MSG msg;
  for (int round = 0; round < 100; ++round) {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    bool any = false;
    // The limits turn a window that keeps posting to itself into a test failure instead of a hang:
    // Qt still gets its turn after 10000 messages, and 100 rounds end the attempt.
    for (int n = 0; n < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
      any = true;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    if (!any && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
  }
  ADD_FAILURE() << "the queue never ran empty";
}

QWidget* WidgetOf(HWND hwnd) {
  // A hidden window is not given a peer just by being asked about, so the result is null if it has
  // none yet.
  QtPeer* peer = IsWindowVisible(hwnd) ? EnsurePeer(hwnd) : PeerOf(hwnd);
  return peer == nullptr ? nullptr : peer->widget();
}

QWidget* KeyWidgetOf(HWND hwnd) {
  QtPeer* peer = IsWindowVisible(hwnd) ? EnsurePeer(hwnd) : PeerOf(hwnd);
  return peer == nullptr ? nullptr : peer->FocusWidget();
}

// The deepest watched widget under the client point.
QWidget* MouseWidgetOf(HWND hwnd) {
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) return nullptr;
  const QtPeer* peer = PeerOf(hwnd);
  // The probe is client point (1, 1), just inside the top left corner, whatever frame the widget
  // draws around the client area.
  const QPoint at = peer->ClientOffset() + QPoint(1, 1);
  QWidget* inner = widget->childAt(at);
  // Qt's own inner widgets carry no quilHwnd, so the search climbs to the nearest one that does.
  // It counts only if it bears this window's handle; a child window lying over the corner bears
  // another, and then the outer widget is used.
  while (inner != nullptr && !inner->property("quilHwnd").isValid())
    inner = inner->parentWidget();
  return inner != nullptr && inner != widget && inner->property("quilHwnd").toUInt() == hwnd.value()
             ? inner
             : widget;
}

QPoint WidgetPoint(HWND hwnd, int x, int y) {
  const QtPeer* peer = PeerOf(hwnd);
  QWidget* widget = MouseWidgetOf(hwnd);
  if (peer == nullptr || widget == nullptr) return QPoint(x, y);
  // With a client offset of (1, 1), client point (5, 6) is (6, 7) in the peer's widget; an inner
  // widget placed at (1, 1) sees it as (5, 6) again.
  return widget->mapFrom(peer->widget(), peer->ClientOffset() + QPoint(x, y));
}

void Click(HWND hwnd, int x, int y) {
  QTest::mouseClick(MouseWidgetOf(hwnd), Qt::LeftButton, Qt::NoModifier, WidgetPoint(hwnd, x, y));
  Pump();
}

void DoubleClick(HWND hwnd, int x, int y) {
  // Widget and point are worked out once, so the whole sequence lands in one place even if the
  // first click changes the window.
  QWidget* widget = MouseWidgetOf(hwnd);
  const QPoint at = WidgetPoint(hwnd, x, y);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
  Pump();
}

// The button stays down until Release, so MoveTo calls in between act as a drag.
void Press(HWND hwnd, int x, int y) {
  QTest::mousePress(MouseWidgetOf(hwnd), Qt::LeftButton, Qt::NoModifier, WidgetPoint(hwnd, x, y));
  Pump();
}

void MoveTo(HWND hwnd, int x, int y) {
  QTest::mouseMove(MouseWidgetOf(hwnd), WidgetPoint(hwnd, x, y));
  Pump();
}

void Release(HWND hwnd, int x, int y) {
  QTest::mouseRelease(MouseWidgetOf(hwnd), Qt::LeftButton, Qt::NoModifier, WidgetPoint(hwnd, x, y));
  Pump();
}

void Type(const std::string& utf8) {
  // The target is chosen once, so the whole text goes to it even if a character moves the focus.
  // The assertion leaves this function but not the calling test, which carries on after the
  // failure.
  QWidget* target = KeyWidgetOf(GetFocus());
  ASSERT_NE(target, nullptr) << "no window has the focus";
  // Qt Test knows keys for ASCII only; other characters come as the key a
  // keyboard layout would give them (no key code, just the text).
  for (const QChar c : QString::fromUtf8(utf8.c_str())) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(target, static_cast<char>(c.unicode()));
    } else {
      QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  Pump();
}

void Key(int qt_key, Qt::KeyboardModifiers modifiers) {
  // The focus is looked up on each call, so after a key that moves it the next Key goes to the new
  // window.
  QWidget* target = KeyWidgetOf(GetFocus());
  ASSERT_NE(target, nullptr) << "no window has the focus";
  QTest::keyClick(target, static_cast<Qt::Key>(qt_key), modifiers);
  Pump();
}

// The log is shared by every LoggingParent and needs no instance, so the procedure can write to it
// while CreateWindow is still running and hwnd_ is not yet set.
std::vector<std::string>& LoggingParent::Log() {
  static std::vector<std::string> log;
  return log;
}

LoggingParent::LoggingParent(DWORD style, int width, int height) {
  EnsureParentClass();
  hwnd_ = CreateWindow("QuilTestParent", "Parent", style, 20, 30, width, height, nullptr, nullptr,
                       nullptr, nullptr);
}

// Destroying the parent destroys its child controls too, so those made with Child need no clean-up
// of their own.
LoggingParent::~LoggingParent() {
  DestroyWindow(hwnd_);
}

HWND LoggingParent::Child(const char* class_name, const char* text, DWORD style, int x, int y,
                          int width, int height, WORD id) {
  // WS_CHILD is added here, so callers pass just the control's own styles. The id comes back as
  // wParam in the WM_COMMAND lines.
  return CreateWindow(class_name, text, style | WS_CHILD, x, y, width, height, hwnd_, HMENU(id),
                      nullptr, nullptr);
}

std::vector<std::string> LoggingParent::Take() {
  std::vector<std::string> taken;
  taken.swap(Log());
  return taken;
}

// Codes are looked up per class because different control classes reuse the same numbers. The
// class name must be in upper case; an unknown class or code gives its number, such as "code 7",
// so the line still shows what came.
std::string NotificationName(const std::string& class_name, WORD code) {
  static const std::map<std::string, std::map<WORD, const char*>> kNames = {
      {"EDIT",
       {{EN_SETFOCUS, "EN_SETFOCUS"},
        {EN_KILLFOCUS, "EN_KILLFOCUS"},
        {EN_CHANGE, "EN_CHANGE"},
        {EN_UPDATE, "EN_UPDATE"},
        {EN_MAXTEXT, "EN_MAXTEXT"}}},
      {"LISTBOX",
       {{LBN_SELCHANGE, "LBN_SELCHANGE"},
        {LBN_DBLCLK, "LBN_DBLCLK"},
        {LBN_SETFOCUS, "LBN_SETFOCUS"},
        {LBN_KILLFOCUS, "LBN_KILLFOCUS"}}},
      {"COMBOBOX",
       {{CBN_SELCHANGE, "CBN_SELCHANGE"},
        {CBN_SETFOCUS, "CBN_SETFOCUS"},
        {CBN_KILLFOCUS, "CBN_KILLFOCUS"},
        {CBN_EDITCHANGE, "CBN_EDITCHANGE"},
        {CBN_EDITUPDATE, "CBN_EDITUPDATE"},
        {CBN_DROPDOWN, "CBN_DROPDOWN"},
        {CBN_CLOSEUP, "CBN_CLOSEUP"},
        {CBN_SELENDOK, "CBN_SELENDOK"}}},
      {"BUTTON", {{BN_CLICKED, "BN_CLICKED"}, {BN_DOUBLECLICKED, "BN_DOUBLECLICKED"}}},
  };
  const auto cls = kNames.find(class_name);
  if (cls != kNames.end()) {
    const auto it = cls->second.find(code);
    if (it != cls->second.end()) return it->second;
  }
  return "code " + std::to_string(code);
}

}  // namespace plat::test
