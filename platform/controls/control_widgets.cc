// Which widget shows which control, and what the controls' widgets share.
#include <memory>

#include <QBrush>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/api/gdi.h"
#include "platform/api/screen.h"
#include "platform/controls/control_widget_common.h"
#include "platform/core/core.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {
namespace {

// Chooses the Qt peer for each kind of control and supplies what the control widgets share.
// MakeControlPeer is the entry: it sorts windows by ControlKindOf, and a null result means that
// the window gets no control widget from here. The scroll bar's peer is the one defined in this
// place. The other functions translate between the two worlds: the parent's colours into a
// palette, mouse messages into Qt events and caret keys into Qt keys.
QColor ToColor(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The scroll-bar control: a Qt scroll bar whose moves its parent hears.
// The mouse works the bar itself; keys come through the procedure.
class ScrollBarPeer : public QtPeer {
 public:
  ScrollBarPeer(HWND hwnd, QScrollBar* bar) : QtPeer(hwnd, bar), bar_(bar) {
    ConnectScrollBar(bar, hwnd, SB_CTL);
    ShowScrollBarState(bar, hwnd, SB_CTL);
    bar->setProperty("quilHwnd", hwnd.value());
  }

  QPoint ClientOffset() const override { return QPoint(); }
  void ScrollBarChanged(int which) override {
    // SB_HORZ and SB_VERT name a window's own bars, which this peer does not show.
    if (which == SB_CTL) ShowScrollBarState(bar_, hwnd(), SB_CTL);
  }

 private:
  QScrollBar* bar_;
};

}  // namespace

ControlColors ApplyControlColors(QWidget* widget, HWND hwnd, WORD kind, const QPalette& natural,
                                 QPalette::ColorRole background, QPalette::ColorRole text) {
  const ControlColors colors = AskControlColors(hwnd, kind);
  QPalette palette = natural;
  if (colors.custom) {
    const QBrush brush = QBrushOf(colors.brush);
    if (brush.style() != Qt::NoBrush && background != QPalette::NoRole) {
      palette.setBrush(background, brush);
    }
    palette.setColor(text, ToColor(colors.text));
  }
  if (palette != widget->palette()) widget->setPalette(palette);
  return colors;
}

std::unique_ptr<QEvent> MouseEventFor(UINT message, POINT point, WPARAM keys, QWidget* target,
                                      QPoint offset) {
  // With an offset of (2, 2), the client point (5, 7) becomes (7, 9) in `target`.
  const QPointF local(point.x + offset.x(), point.y + offset.y());
  const QPointF global = target->mapToGlobal(local);
  Qt::MouseButtons buttons;
  if ((keys & MK_LBUTTON) != 0) buttons |= Qt::LeftButton;
  Qt::KeyboardModifiers modifiers;
  if ((keys & MK_SHIFT) != 0) modifiers |= Qt::ShiftModifier;
  if ((keys & MK_CONTROL) != 0) modifiers |= Qt::ControlModifier;
  // A message that the switch does not name stays a move, with no button of its own.
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  switch (message) {
    case WM_LBUTTONDOWN:
      type = QEvent::MouseButtonPress;
      button = Qt::LeftButton;
      // Qt counts the button being pressed among the held buttons, and on release no longer does;
      // the message's key flags are corrected to match.
      buttons |= Qt::LeftButton;
      break;
    case WM_LBUTTONDBLCLK:
      type = QEvent::MouseButtonDblClick;
      button = Qt::LeftButton;
      buttons |= Qt::LeftButton;
      break;
    case WM_LBUTTONUP:
      type = QEvent::MouseButtonRelease;
      button = Qt::LeftButton;
      buttons &= ~Qt::MouseButtons(Qt::LeftButton);
      break;
  }
  return std::make_unique<QMouseEvent>(type, local, global, button, buttons, modifiers);
}

int QtKeyOf(int virtual_key) {
  switch (virtual_key) {
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
  }
  // 0 tells the caller that the key is not a caret key.
  return 0;
}

std::unique_ptr<QtPeer> MakeScrollBarPeer(WindowRecord& window, QWidget* parent) {
  auto* bar =
      new QScrollBar((window.style & SBS_VERT) != 0 ? Qt::Vertical : Qt::Horizontal, parent);
  return std::make_unique<ScrollBarPeer>(window.self, bar);
}

std::unique_ptr<QtPeer> MakeControlPeer(WindowRecord& window, QWidget* parent) {
  switch (ControlKindOf(window)) {
    case ControlKind::kEdit: return MakeEditPeer(window, parent);
    case ControlKind::kListBox: return MakeListBoxPeer(window, parent);
    case ControlKind::kComboBox: return MakeComboBoxPeer(window, parent);
    case ControlKind::kScrollBar: return MakeScrollBarPeer(window, parent);
    case ControlKind::kButton:
      // An owner-drawn button paints through its image, like a program's window.
      if ((window.style & BS_TYPEMASK) == BS_OWNERDRAW) return nullptr;
      return MakeButtonPeer(window, parent);
    case ControlKind::kStatic:
    case ControlKind::kNone: return nullptr;
  }
  return nullptr;
}

}  // namespace plat
