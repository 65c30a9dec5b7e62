// The Qt screen backend: the WindowBackend the core tells about every window
// change, the PaintHost GDI tells about every image change, and the peers
// (widgets) it makes for windows when they are first shown.
#include "platform/qt/qt_backend.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include "platform/api/charset.h"
#include "platform/api/input.h"
#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"
#include "platform/dialogs/message_box_widget.h"
#include "platform/gdi/paint_bridge.h"
#include "platform/qt/qt_peer.h"
#include "platform/resources/resource_tables.h"

namespace plat {
namespace {

// Turns changes in window records into calls on Qt widgets, and gives the core its screen,
// clipboard and event loop. The core and GDI call the single QtBackend and QtPaintHost, which find
// a window's peer with PeerOf and pass the change on. A move, text or style change for a window
// without a peer is dropped, because Configure later sets up the new widget from the record. Peers
// come from EnsurePeer, reached by showing or focusing a window, parents before children.
// g_attached gates both lookups, so AttachQtBackend has to run before any peer can exist.
bool g_attached = false;

// RECT's right and bottom lie just outside the area, while QRect wants a size: {10, 20, 110, 70}
// becomes 100 by 50 at (10, 20).
QRect ToQRect(const RECT& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool IsChild(const WindowRecord& w) {
  return (w.style & WS_CHILD) != 0;
}

// WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared; a plain nonzero
// test would take a window with only a border for one with a caption.
bool HasCaption(const WindowRecord& w) {
  return (w.style & WS_CAPTION) == WS_CAPTION;
}

HWND TopLevelOf(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  while (w != nullptr && IsChild(*w)) {
    const WindowRecord* up = FindWindowRecord(w->parent);
    if (up == nullptr) break;
    w = up;
  }
  return w == nullptr ? HWND() : w->self;
}

// Whether showing a top-level window with this ShowWindow command makes it
// the active window.
bool Activates(int command) {
  switch (command) {
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_MINIMIZE:
    case SW_HIDE: return false;
  }
  return true;
}

// What the window manager draws around a top-level window with a caption;
// everything else of the frame is the peer's own.
RECT ManagerInsets(const WindowRecord& w) {
  if (IsChild(w) || !HasCaption(w)) return RECT{};
  // Scroll bars lie inside the peer's widget, so their bits are masked out to keep their thickness
  // from counting as the manager's frame.
  return StandardFrameInsets(w.style & ~(WS_VSCROLL | WS_HSCROLL), w.ex_style);
}

void SyncGeometry(const WindowRecord& w, QtPeer& peer) {
  QWidget* widget = peer.widget();
  if (widget == nullptr) return;
  const int width = w.rect.right - w.rect.left;
  const int height = w.rect.bottom - w.rect.top;
  if (IsChild(w)) {
    QPoint origin(w.rect.left, w.rect.top);
    // A child's position counts from its parent's client area. If children go straight into the
    // parent's whole-window widget, the client offset is added: a child at (5, 5) under an offset
    // of (2, 2) lands at (7, 7). A separate client widget already starts there.
    if (const QtPeer* parent = PeerOf(w.parent)) {
      if (parent->ChildParent() == parent->widget()) origin += parent->ClientOffset();
    }
    widget->setGeometry(QRect(origin, QSize(std::max(width, 0), std::max(height, 0))));
    return;
  }
  const RECT m = ManagerInsets(w);
  // Qt's geometry for a top-level widget leaves out the manager's frame, so the insets come off
  // the record's rectangle. With insets 4, 23, 4, 4, a window from (100, 100) to (500, 400) gives
  // a widget at (104, 123) of 392 by 273. Unlike a child, which may be empty, it keeps at least
  // one pixel each way.
  widget->setGeometry(w.rect.left + m.left, w.rect.top + m.top,
                      std::max(width - m.left - m.right, 1),
                      std::max(height - m.top - m.bottom, 1));
}

// Children's widgets stack as the children are ordered (the first on top).
void Restack(const WindowRecord& w, QtPeer& peer) {
  QWidget* widget = peer.widget();
  const WindowRecord* parent = FindWindowRecord(w.parent);
  if (widget == nullptr || !IsChild(w) || parent == nullptr) return;
  // The walk ends at this window, leaving the nearest sibling above it that has a widget. With
  // children A, B, C and no widget for B, C goes under A.
  QWidget* above = nullptr;
  for (HWND sibling : parent->children) {
    if (sibling == w.self) break;
    if (const QtPeer* p = PeerOf(sibling); p != nullptr && p->widget() != nullptr) {
      above = p->widget();
    }
  }
  if (above != nullptr) {
    widget->stackUnder(above);
  } else {
    widget->raise();
  }
}

// Top-level windows are not disabled in Qt: a disabled window keeps its
// look and only loses its input (the input filter sees to that), as on the
// original; a disabled child shows greyed.
void SyncEnabled(const WindowRecord& w, QtPeer& peer) {
  if (IsChild(w) && peer.widget() != nullptr) {
    peer.widget()->setEnabled((w.style & WS_DISABLED) == 0);
  }
}

// The buttons of a captioned top-level window's frame, as its style asks
// for them: a close button and the system menu with WS_SYSMENU, a
// minimize and a maximize button with WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
// Without a button hint Qt leaves the buttons to the window manager, which
// then draws them all.
Qt::WindowFlags CaptionFlags(const WindowRecord& w, Qt::WindowFlags flags) {
  Qt::WindowFlags out =
      (flags & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if ((w.style & WS_SYSMENU) != 0) out |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if ((w.style & WS_MINIMIZEBOX) != 0) out |= Qt::WindowMinimizeButtonHint;
  if ((w.style & WS_MAXIMIZEBOX) != 0) out |= Qt::WindowMaximizeButtonHint;
  return out;
}

void Configure(WindowRecord& w, QtPeer& peer) {
  QWidget* widget = peer.widget();
  if (widget == nullptr) return;
  widget->setProperty("quilHwnd", w.self.value());
  if (!IsChild(w)) {
    if (HasCaption(w)) {
      widget->setWindowFlags(CaptionFlags(w, widget->windowFlags()));
    } else {
      widget->setWindowFlag(Qt::FramelessWindowHint, true);
    }
    widget->setWindowTitle(AnsiToQString(w.text));
  }
  SyncGeometry(w, peer);
  SyncEnabled(w, peer);
  Restack(w, peer);
  if (IsChild(w)) widget->setVisible((w.style & WS_VISIBLE) != 0);
  if (GetFocus() == w.self) peer.FocusWidget()->setFocus(Qt::OtherFocusReason);
}

Qt::CursorShape ShapeOf(HCURSOR cursor) {
  switch (CursorResourceId(cursor)) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32640: return Qt::SizeAllCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
  }
  // Any id without a case above ends up as the arrow.
  return Qt::ArrowCursor;
}

// A program's own cursor shows its picture at its hot spot.
QCursor CursorOf(HCURSOR cursor) {
  POINT hot_spot;
  const QImage picture = ProgramCursorImage(cursor, &hot_spot);
  // The hot spot is read only after a picture was found: ProgramCursorImage fills it in for a
  // picture it finds, and gives a null image when there is none.
  if (!picture.isNull()) return QCursor(QPixmap::fromImage(picture), hot_spot.x, hot_spot.y);
  return QCursor(ShapeOf(cursor));
}

// A variable set to an empty string counts as not set.
bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

void RealizeTree(HWND hwnd);

// The screen's keys go to the active window; the layer hands them on to the
// window with the focus. A top-level window that shows and takes input can
// be made the active one (without a window manager nobody else does it).
bool ActivateTopLevel(HWND top) {
  if (!top || !IsWindowVisible(top) || !IsWindowEnabled(top)) return false;
  const QtPeer* peer = PeerOf(top);
  if (peer == nullptr || peer->widget() == nullptr || !peer->widget()->isVisible()) return false;
  peer->widget()->activateWindow();
  return true;
}

// The active window went away: the keys go on to the window with the focus,
// else to the one that went's owner, else to any other window that shows,
// as a window manager would hand them on.
void ActivateSuccessorOf(const WindowRecord& gone) {
  std::vector<HWND> candidates{TopLevelOf(GetFocus()), gone.owner};
  const std::vector<HWND> tops = TopLevelWindows();
  candidates.insert(candidates.end(), tops.begin(), tops.end());
  for (HWND candidate : candidates) {
    if (candidate != gone.self && ActivateTopLevel(candidate)) return;
  }
}

class QtPaintHost : public PaintHost {
 public:
  void ImageChanged(HWND hwnd, const RECT& rect) override {
    if (QtPeer* peer = PeerOf(hwnd)) peer->ImageChanged(ToQRect(rect));
  }

  // The client area as the widgets show it, children included.
  bool RenderWidget(HWND hwnd, QImage* image) override {
    QtPeer* peer = PeerOf(hwnd);
    if (peer == nullptr || peer->widget() == nullptr || image == nullptr) return false;
    RECT client;
    GetClientRect(hwnd, &client);
    QImage out(QSize(client.right, client.bottom), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds whatever was in memory, so it is cleared before the widgets draw into it.
    out.fill(Qt::transparent);
    // An empty client area makes a null image, which can't be painted on; the caller still gets
    // it, with true.
    if (!out.isNull()) {
      // The source is in widget coordinates and its corner is drawn at the image's origin: with a
      // client offset of (2, 20), widget pixel (2, 20) becomes image pixel (0, 0). Borders and
      // bars outside the client area are left out.
      const QRect source(peer->ClientOffset(), out.size());
      peer->widget()->render(&out, QPoint(), QRegion(source), QWidget::DrawChildren);
    }
    *image = out;
    return true;
  }
};

class QtBackend : public WindowBackend {
 public:
  // The record owns the peer, so the widget is not deleted here.
  void OnDestroy(WindowRecord& w) override { ForgetWindowPainting(w.self); }

  // A window gets its widget (and its visible children theirs) only once it
  // really shows: a visible child of a hidden window waits for its parent.
  void OnShow(WindowRecord& w, int command) override {
    const bool visible = (w.style & WS_VISIBLE) != 0;
    if (IsWindowVisible(w.self)) RealizeTree(w.self);
    QtPeer* peer = PeerOf(w.self);
    if (peer == nullptr || peer->widget() == nullptr) return;
    QWidget* widget = peer->widget();
    if (IsChild(w) || !visible) {
      const bool was_active = !IsChild(w) && widget->isActiveWindow();
      widget->setVisible(visible);
      if (was_active && !visible) ActivateSuccessorOf(w);
      return;
    }
    const bool maximize = command == SW_SHOWMAXIMIZED || (w.style & WS_MAXIMIZE) != 0;
    const bool minimize = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE;
    // Without a window manager the window keeps the size it was given, so
    // headless pictures do not depend on the screen.
    if (HasDisplay() && maximize) {
      widget->showMaximized();
    } else if (HasDisplay() && minimize) {
      widget->showMinimized();
    } else {
      widget->show();
    }
    if (Activates(command)) ActivateTopLevel(w.self);
  }

  void OnMove(WindowRecord& w) override {
    if (QtPeer* peer = PeerOf(w.self)) SyncGeometry(w, *peer);
  }

  void OnTextChanged(WindowRecord& w) override {
    QtPeer* peer = PeerOf(w.self);
    if (peer == nullptr || peer->widget() == nullptr) return;
    if (!IsChild(w)) peer->widget()->setWindowTitle(AnsiToQString(w.text));
    peer->TextChanged();
  }

  void OnEnable(WindowRecord& w) override {
    if (QtPeer* peer = PeerOf(w.self)) SyncEnabled(w, *peer);
  }

  void OnStyleChanged(WindowRecord& w) override {
    QtPeer* peer = PeerOf(w.self);
    if (peer == nullptr) return;
    peer->StyleChanged();
    // The style decides the manager's insets, so the widget's size can change while w.rect does
    // not: a window losing its caption grows to the full rectangle.
    SyncGeometry(w, *peer);
  }

  void OnCursorChanged(HCURSOR cursor, int display_count) override {
    EnsureQtApplication();
    // A negative display count hides the pointer, and so does a null cursor.
    const QCursor shape =
        display_count < 0 || !cursor ? QCursor(Qt::BlankCursor) : CursorOf(cursor);
    // Qt stacks override cursors. Only the first change pushes one and later ones replace it, so
    // the single restore in ForgetCursor brings back the state from before.
    if (!cursor_overridden_) {
      QGuiApplication::setOverrideCursor(shape);
      cursor_overridden_ = true;
    } else {
      QGuiApplication::changeOverrideCursor(shape);
    }
  }

  void OnFocusChanged(WindowRecord* focus) override {
    if (focus == nullptr) {
      if (QWidget* current = QApplication::focusWidget();
          current != nullptr && current->property("quilHwnd").isValid()) {
        current->clearFocus();
      }
      return;
    }
    // A hidden window gets no widget just for the focus; Configure gives it the focus when the
    // widget is made.
    QtPeer* peer = IsWindowVisible(focus->self) ? EnsurePeer(focus->self) : PeerOf(focus->self);
    if (peer != nullptr && peer->FocusWidget() != nullptr) {
      peer->FocusWidget()->setFocus(Qt::OtherFocusReason);
    }
  }

  void Activate(WindowRecord& window) override {
    OnFocusChanged(FindWindowRecord(GetFocus()));
    ActivateTopLevel(TopLevelOf(window.self));
  }

  void OnInvalidated(WindowRecord& w, const RECT& rect) override {
    if (QtPeer* peer = PeerOf(w.self)) peer->Invalidated(ToQRect(rect));
  }

  void OnScrollBarChanged(WindowRecord& w, int bar) override {
    if (QtPeer* peer = PeerOf(w.self)) peer->ScrollBarChanged(bar);
  }

  void OnZOrderChanged(WindowRecord& w) override {
    QtPeer* peer = PeerOf(w.self);
    if (peer == nullptr || peer->widget() == nullptr) return;
    if (IsChild(w)) {
      Restack(w, *peer);
    } else {
      peer->widget()->raise();
    }
  }

  void OnRedrawChanged(WindowRecord& w) override {
    if (QtPeer* peer = PeerOf(w.self)) peer->RedrawChanged(!w.redraw_off);
  }

  void Beep(UINT /*type*/) override {
    if (HasDisplay()) QApplication::beep();
  }

  bool SetClipboardText(const std::string& ansi) override {
    // No application is made just for the clipboard; without one the call fails.
    if (QGuiApplication::instance() == nullptr) return false;
    QGuiApplication::clipboard()->setText(AnsiToQString(ansi));
    return true;
  }

  bool GetClipboardText(std::string* ansi) override {
    if (QGuiApplication::instance() == nullptr || ansi == nullptr) return false;
    *ansi = QStringToAnsi(QGuiApplication::clipboard()->text());
    return true;
  }

  void ProcessEvents() override {
    if (QCoreApplication::instance() == nullptr) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents called outside a running event loop leaves deleteLater objects waiting, so
    // they are deleted here or they would pile up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Headless, nothing but a timer can wake the loop, and the core keeps the
  // timers: without a timeout the wait would never end.
  bool WaitForEvents(int timeout_ms) override {
    if (QCoreApplication::instance() == nullptr) return false;
    if (timeout_ms < 0 && !HasDisplay()) return false;
    // Nothing is connected to the timer; its expiry is itself the event that ends the wait. With
    // 50 the call returns after about 50 ms if nothing else comes, and a negative timeout leaves
    // it unstarted, to wait for input alone. True means that it waited, not that input arrived.
    QTimer wake;
    wake.setSingleShot(true);
    if (timeout_ms >= 0) wake.start(timeout_ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    return true;
  }

  bool HasDisplay() const override {
    // A running application knows its platform; before that the answer is worked out from the
    // environment Qt will read.
    if (QGuiApplication::instance() != nullptr) {
      const QString name = QGuiApplication::platformName();
      return name != "offscreen" && name != "minimal";
    }
    if (EnvSet("QT_QPA_PLATFORM")) {
      const std::string platform = std::getenv("QT_QPA_PLATFORM");
      // Only the start is compared, as Qt allows options after the platform's name and a colon.
      if (platform.starts_with("offscreen") || platform.starts_with("minimal")) return false;
    }
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
  }

  SIZE ScreenSize() const override {
    EnsureQtApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return SIZE{640, 480};
    return SIZE{screen->geometry().width(), screen->geometry().height()};
  }

  RECT FrameInsets(DWORD style, DWORD ex_style) const override {
    return StandardFrameInsets(style, ex_style);
  }

  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                     UINT flags) override {
    return RunScreenMessageBox(owner, text, caption, flags);
  }

  void ForgetCursor() {
    if (cursor_overridden_ && QGuiApplication::instance() != nullptr) {
      QGuiApplication::restoreOverrideCursor();
    }
    // Cleared even when the application is gone, so the next attach pushes a fresh override
    // cursor.
    cursor_overridden_ = false;
  }

 private:
  bool cursor_overridden_ = false;
};

// Makes the widgets of a window that shows and of its visible children.
void RealizeTree(HWND hwnd) {
  if (EnsurePeer(hwnd) == nullptr) return;
  const WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return;
  // The walk uses a copy and looks each handle up again, so it holds even if making a widget
  // changes the children. A hidden child is passed over with all below it.
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    const WindowRecord* c = FindWindowRecord(child);
    if (c != nullptr && (c->style & WS_VISIBLE) != 0) RealizeTree(child);
  }
}

// Made on first use and kept until the program exits, so the pointer given to AttachWindowBackend
// stays good.
QtBackend& Backend() {
  static QtBackend backend;
  return backend;
}

QtPaintHost& Host() {
  static QtPaintHost host;
  return host;
}

// Every window's record, so the peers can go when the screen detaches.
void DropAllPeers() {
  std::vector<HWND> windows = TopLevelWindows();
  // The list grows as it is walked, so it goes by index: an insert can move the storage and break
  // an iterator. A with children B and C, and D under B, gives A, B, C, D, and the reverse walk
  // drops D first.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const WindowRecord* w = FindWindowRecord(windows[i]);
    if (w == nullptr) continue;
    windows.insert(windows.end(), w->children.begin(), w->children.end());
  }
  // Children first, so a parent's widget never deletes a child's under it.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (WindowRecord* w = FindWindowRecord(*it)) {
      if (dynamic_cast<QtPeer*>(w->peer.get()) != nullptr) w->peer.reset();
    }
  }
}

}  // namespace

QtPeer* PeerOf(HWND hwnd) {
  if (!g_attached) return nullptr;
  WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? nullptr : dynamic_cast<QtPeer*>(w->peer.get());
}

QtPeer* EnsurePeer(HWND hwnd) {
  if (!g_attached) return nullptr;
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return nullptr;
  // A peer of another kind is left in place, and the caller gets nullptr.
  if (w->peer != nullptr) return dynamic_cast<QtPeer*>(w->peer.get());
  EnsureQtApplication();
  QWidget* parent_widget = nullptr;
  if (IsChild(*w)) {
    // Goes up to the topmost parent first, since a child's widget needs its parent's to sit in; if
    // a parent can't be made, neither can the child.
    QtPeer* parent = EnsurePeer(w->parent);
    if (parent == nullptr) return nullptr;
    parent_widget = parent->ChildParent();
  }
  std::unique_ptr<QtPeer> peer = MakeControlPeer(*w, parent_widget);
  if (peer == nullptr) peer = MakeHostPeer(*w, parent_widget);
  QtPeer* made = peer.get();
  // Stored before Configure runs, so a lookup set off by Configure finds this peer instead of
  // making a second one.
  w->peer = std::move(peer);
  Configure(*w, *made);
  return made;
}

void AttachQtBackend() {
  if (g_attached) return;
  EnsureQtApplication();
  AttachWindowBackend(&Backend());
  AttachPaintHost(&Host());
  g_attached = true;
  // The screen starts with the cursor the layer already has.
  if (GetCursor()) Backend().OnCursorChanged(GetCursor(), CursorDisplayCount());
}

void DetachQtBackend() {
  if (!g_attached) return;
  // Peers go while g_attached is still true, so PeerOf keeps working for the rest during the
  // teardown.
  DropAllPeers();
  Backend().ForgetCursor();
  AttachPaintHost(nullptr);
  AttachWindowBackend(nullptr);
  g_attached = false;
}

bool QtBackendAttached() {
  return g_attached;
}

QString AnsiToQString(const std::string& ansi) {
  const std::string utf8 = Utf8FromAnsi(ansi);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string QStringToAnsi(const QString& text) {
  // Kept in a local because the string_view below points into its bytes.
  const QByteArray utf8 = text.toUtf8();
  return AnsiFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace plat
