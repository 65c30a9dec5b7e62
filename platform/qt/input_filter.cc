// The input filter: every key and mouse event of a watched widget becomes a
// WM_ message in the layer's input queue, and the widget never sees it. Keys
// go to the window with the focus (the widget's own window when none has
// it), mouse events to the window under the pointer or to the capture, in
// that window's client coordinates. What the window's procedure does with
// them decides what happens; a control's view then hands a made-up event to
// its widget through PassThrough, which the filter lets by.
//
// Qt's own reactions to keys are switched off on the way: a shortcut (the
// mnemonic of a button's "&Save") never fires, and a window manager's close
// button asks the window with WM_SYSCOMMAND instead of closing it.
#include <cstdint>
#include <string>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include "platform/api/clock.h"
#include "platform/api/input.h"
#include "platform/api/screen.h"
#include "platform/core/core.h"
#include "platform/qt/qt_peer.h"

namespace plat {
namespace {

int g_pass_through = 0;

HWND HwndOf(const QObject* object) {
  const QVariant value = object->property("quilHwnd");
  return value.isValid() ? HWND(static_cast<std::uint16_t>(value.toUInt())) : HWND();
}

// Input reaches a window only while it and its top-level window are enabled
// (a modal dialog disables its owner).
bool TakesInput(HWND hwnd) {
  return IsWindowEnabled(hwnd) && IsWindowEnabled(TopLevelOf(hwnd));
}

struct PunctuationKey {
  int qt;
  int vk;
};

constexpr PunctuationKey kPunctuation[] = {
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

int KeypadKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter: return VK_RETURN;
  }
  return 0;
}

int NamedKey(int key) {
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Help: return VK_HELP;
  }
  return 0;
}

// The virtual key of a Qt key, by its place on a US keyboard; any other key
// that types something is VK_OEM_8.
int VirtualKeyOf(const QKeyEvent& e) {
  const int key = e.key();
  if ((e.modifiers() & Qt::KeypadModifier) != 0) {
    if (const int vk = KeypadKey(key)) return vk;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  if (const int vk = NamedKey(key)) return vk;
  for (const PunctuationKey& p : kPunctuation) {
    if (p.qt == key) return p.vk;
  }
  return e.text().isEmpty() ? 0 : VK_OEM_8;
}

// What the key types, as TranslateMessage will post it: the screen's text,
// with Ctrl+letter as its control code and the keys that type nothing on the
// original (Delete) left out.
std::string CharsOf(const QKeyEvent& e, int vk) {
  const Qt::KeyboardModifiers mods = e.modifiers();
  const bool control = (mods & Qt::ControlModifier) != 0;
  const bool alt = (mods & Qt::AltModifier) != 0;
  if (vk == VK_DELETE || vk == 0) return {};
  if (control && !alt && vk >= 'A' && vk <= 'Z')
    return std::string(1, static_cast<char>(vk - 'A' + 1));
  QString text = e.text();
  if (text.isEmpty()) {
    switch (vk) {
      case VK_RETURN: return "\r";
      case VK_BACK: return "\b";
      case VK_TAB: return "\t";
      case VK_ESCAPE: return "\x1B";
    }
    return {};
  }
  if ((mods & Qt::ShiftModifier) != 0 && text.size() == 1 && text[0] >= 'a' && text[0] <= 'z') {
    text = text.toUpper();
  }
  if (text == "\x7F") return {};
  return QStringToAnsi(text);
}

InputDetail DetailOf(Qt::KeyboardModifiers mods) {
  InputDetail detail;
  detail.shift = (mods & Qt::ShiftModifier) != 0;
  detail.control = (mods & Qt::ControlModifier) != 0;
  detail.alt = (mods & Qt::AltModifier) != 0;
  return detail;
}

POINT ToPoint(const QPoint& p) {
  return POINT{p.x(), p.y()};
}

void PostKey(HWND own, const QKeyEvent& e, bool down) {
  const int vk = VirtualKeyOf(e);
  if (vk == 0) return;
  const HWND focus = GetFocus();
  const HWND target = focus ? focus : own;
  if (!TakesInput(target)) return;
  const Qt::KeyboardModifiers mods = e.modifiers();
  const bool alt = (mods & Qt::AltModifier) != 0 || vk == VK_MENU;
  const bool control = (mods & Qt::ControlModifier) != 0;
  // Alt (without Ctrl, which with Alt types characters) and F10 are the
  // system keys.
  const bool system = (alt && !control) || vk == VK_F10;
  DWORD lparam = 1 | ((e.nativeScanCode() & 0xFF) << 16);
  if (alt) lparam |= KF_ALTDOWN;
  if (e.isAutoRepeat() || !down) lparam |= KF_REPEAT;
  if (!down) lparam |= KF_UP;
  MSG msg;
  msg.hwnd = target;
  msg.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  msg.wParam = static_cast<WPARAM>(vk);
  msg.lParam = static_cast<LPARAM>(lparam);
  msg.time = GetTickCount();
  msg.pt = ToPoint(QCursor::pos());
  InputDetail detail = DetailOf(mods);
  if (down) detail.chars = CharsOf(e, vk);
  PostInputMessage(msg, detail);
}

// Text that an input method commits arrives as characters.
void PostCommittedText(HWND own, const QInputMethodEvent& e) {
  const HWND focus = GetFocus();
  const HWND target = focus ? focus : own;
  if (e.commitString().isEmpty() || !TakesInput(target)) return;
  for (const char c : QStringToAnsi(e.commitString())) {
    PostMessage(target, WM_CHAR, static_cast<BYTE>(c), 1);
  }
}

WPARAM MouseKeys(const QMouseEvent& e) {
  WPARAM keys = 0;
  if ((e.buttons() & Qt::LeftButton) != 0) keys |= MK_LBUTTON;
  if ((e.buttons() & Qt::RightButton) != 0) keys |= MK_RBUTTON;
  if ((e.buttons() & Qt::MiddleButton) != 0) keys |= MK_MBUTTON;
  if ((e.modifiers() & Qt::ShiftModifier) != 0) keys |= MK_SHIFT;
  if ((e.modifiers() & Qt::ControlModifier) != 0) keys |= MK_CONTROL;
  return keys;
}

UINT MouseMessage(const QMouseEvent& e, HWND target) {
  const WindowRecord* w = FindWindowRecord(target);
  const bool double_clicks =
      w != nullptr && w->window_class != nullptr && (w->window_class->style & CS_DBLCLKS) != 0;
  const Qt::MouseButton button = e.button();
  const UINT base = button == Qt::RightButton    ? WM_RBUTTONDOWN
                    : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                 : WM_LBUTTONDOWN;
  switch (e.type()) {
    case QEvent::MouseButtonPress: return base;
    case QEvent::MouseButtonRelease: return base + 1;
    case QEvent::MouseButtonDblClick: return double_clicks ? base + 2 : base;
    default: return WM_MOUSEMOVE;
  }
}

// The client coordinates of a screen point in `hwnd`, through its widget
// when it has one.
POINT ClientPoint(HWND hwnd, const QPoint& global) {
  if (const QtPeer* peer = PeerOf(hwnd); peer != nullptr && peer->widget() != nullptr) {
    return ToPoint(peer->widget()->mapFromGlobal(global) - peer->ClientOffset());
  }
  POINT p = ToPoint(global);
  ScreenToClient(hwnd, &p);
  return p;
}

void PostMouse(HWND own, QObject* object, const QMouseEvent& e) {
  const auto* widget = qobject_cast<const QWidget*>(object);
  if (widget == nullptr) return;
  const QPoint global = widget->mapToGlobal(e.position().toPoint());
  const HWND capture = GetCapture();
  const HWND target = capture ? capture : own;
  if (!TakesInput(target)) return;
  const POINT client = ClientPoint(target, global);
  MSG msg;
  msg.hwnd = target;
  msg.message = MouseMessage(e, target);
  msg.wParam = MouseKeys(e);
  msg.lParam = MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y));
  msg.time = GetTickCount();
  msg.pt = ToPoint(global);
  PostInputMessage(msg, DetailOf(e.modifiers()));
}

class InputFilter : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (g_pass_through > 0) return false;
    const HWND hwnd = HwndOf(object);
    if (!IsWindow(hwnd)) return false;
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Accepted, the key comes as a key press and no shortcut fires.
        event->accept();
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        PostKey(hwnd, static_cast<const QKeyEvent&>(*event), event->type() == QEvent::KeyPress);
        return true;
      case QEvent::InputMethod:
        PostCommittedText(hwnd, static_cast<const QInputMethodEvent&>(*event));
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        PostMouse(hwnd, object, static_cast<const QMouseEvent&>(*event));
        return true;
      case QEvent::ContextMenu: return true;
      case QEvent::Close:
        event->ignore();
        PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      default: return false;
    }
  }
};

InputFilter& Filter() {
  static InputFilter* filter = new InputFilter();  // Lives as long as Qt's objects.
  return *filter;
}

}  // namespace

QtPeer::QtPeer(HWND hwnd, QWidget* widget) : hwnd_(hwnd), widget_(widget) {}

QtPeer::~QtPeer() {
  delete widget_.data();
}

QPoint QtPeer::ClientOffset() const {
  const WindowRecord* w = FindWindowRecord(hwnd_);
  if (w == nullptr) return QPoint();
  const RECT insets = StandardFrameInsets(w->style, w->ex_style);
  return QPoint(insets.left, insets.top);
}

void QtPeer::ImageChanged(const QRect& rect) {
  if (QWidget* widget = widget_.data()) widget->update(rect.translated(ClientOffset()));
}

void QtPeer::WatchInput(QObject* object) {
  object->setProperty("quilHwnd", hwnd_.value());
  object->installEventFilter(&Filter());
  if (auto* widget = qobject_cast<QWidget*>(object)) {
    widget->setMouseTracking(true);
    widget->setFocusPolicy(Qt::NoFocus);
  }
}

bool PassThrough(QObject* receiver, QEvent* event) {
  ++g_pass_through;
  const bool result = QCoreApplication::sendEvent(receiver, event);
  --g_pass_through;
  return result;
}

bool InPassThrough() {
  return g_pass_through > 0;
}

}  // namespace plat
