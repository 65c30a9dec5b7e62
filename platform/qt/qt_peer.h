// QtPeer: the widget that shows one window, hung on the window's record.
//
// A child's widget sits inside its parent's client widget at the window's
// exact position and size; a top-level window's widget is a Qt window whose
// client area is the window's (the window manager draws the caption and the
// frame). Widgets are made when a window is first shown (or a child of it
// is), so a window that is never shown never has one.
//
// Input never reaches a widget directly: the layer's input filter takes
// every key and mouse event of the objects a peer watches and posts it as a
// WM_ message to the window; the window's procedure then acts, and a
// control's procedure tells its view what to show. While a view hands an
// event to its own widget on purpose (PassThrough), the filter lets it by.
#pragma once

#include <memory>

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/core/window_record.h"

class QScrollBar;

namespace plat {

class QtPeer : public WindowPeer {
 public:
  // Takes `widget`; it is deleted with the peer (if Qt has not deleted it
  // with a parent first).
  QtPeer(HWND hwnd, QWidget* widget);
  ~QtPeer() override;
  QtPeer(const QtPeer&) = delete;
  QtPeer& operator=(const QtPeer&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The widget that is the whole window (a top-level window's: its client
  // area and scroll bars).
  QWidget* widget() const { return widget_.data(); }
  // Where the window's client area starts, in widget() coordinates, and the
  // widget its children's widgets go in.
  virtual QPoint ClientOffset() const;
  virtual QWidget* ChildParent() const { return widget(); }
  // The widget the keyboard focus goes to.
  virtual QWidget* FocusWidget() const { return widget(); }

  // The record changed; each defaults to nothing.
  virtual void TextChanged() {}
  virtual void StyleChanged() {}
  virtual void ScrollBarChanged(int /*bar*/) {}
  virtual void RedrawChanged(bool /*on*/) {}
  // Part of the client area is invalid (client coordinates): a widget Qt
  // paints shows it again; a window painted through its image waits for its
  // WM_PAINT instead.
  virtual void Invalidated(const QRect& /*rect*/) {}
  // The window's image changed (client coordinates).
  virtual void ImageChanged(const QRect& rect);

  // Input of `object` goes through the layer's filter as this window's.
  void WatchInput(QObject* object);

 private:
  HWND hwnd_;
  QPointer<QWidget> widget_;
};

// Hands an event to `receiver` itself, past the layer's input filter.
bool PassThrough(QObject* receiver, QEvent* event);
bool InPassThrough();

// The peer of a window, made (with its parents') when missing; nullptr for
// a stale handle or when no Qt backend is attached.
QtPeer* EnsurePeer(HWND hwnd);
// The peer a window has now, or nullptr.
QtPeer* PeerOf(HWND hwnd);

// The peer of a program's window (or of a control painted through its
// image, like a static): its image shown by a client widget, with the
// window's border and scroll bars around it.
std::unique_ptr<QtPeer> MakeHostPeer(WindowRecord& window, QWidget* parent);
// The peer of a standard control painted by Qt, or nullptr when the window
// is not one.
std::unique_ptr<QtPeer> MakeControlPeer(WindowRecord& window, QWidget* parent);

// A window scroll bar or scroll-bar control: shows the record's range and
// position, and turns the user's moves into WM_HSCROLL / WM_VSCROLL (sent
// from Qt's event processing, after the bar's own event is done).
void ConnectScrollBar(QScrollBar* bar, HWND hwnd, int which);
void ShowScrollBarState(QScrollBar* bar, HWND hwnd, int which);

// Windows-1252 text as Qt's and back ("?" for what has no ANSI form).
QString AnsiToQString(const std::string& ansi);
std::string QStringToAnsi(const QString& text);

}  // namespace plat
