// The widgets of windows painted through their window image: the programs'
// own classes, and the controls that paint through GDI (statics, owner-drawn
// buttons). A host widget is the whole window: its border and its scroll
// bars, around a client widget that shows the image (and holds the
// children's widgets).
#include <algorithm>
#include <memory>

#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include "platform/api/gdi.h"
#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"
#include "platform/gdi/paint_bridge.h"
#include "platform/qt/qt_peer.h"
#include "platform/resources/resource_tables.h"

namespace plat {
namespace {

constexpr int kScrollBar = 17;

RECT FromQRect(const QRect& r) {
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

QColor ColorOf(int index) {
  const COLORREF c = GetSysColor(index);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A static's frame, rectangle or icon shows what is under it where it does
// not paint; its image is a transparent overlay.
bool IsOverlayStatic(const WindowRecord& w) {
  if (ControlKindOf(w) != ControlKind::kStatic) return false;
  const DWORD kind = w.style & SS_TYPEMASK;
  return kind == SS_ICON || kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME;
}

// The icons a static can show without resources: the system's.
QStyle::StandardPixmap SystemIcon(WORD id) {
  switch (id) {
    case 32513: return QStyle::SP_MessageBoxCritical;
    case 32514: return QStyle::SP_MessageBoxQuestion;
    case 32515: return QStyle::SP_MessageBoxWarning;
    case 32516: return QStyle::SP_MessageBoxInformation;
  }
  return QStyle::SP_ComputerIcon;
}

class ClientWidget : public QWidget {
 public:
  ClientWidget(HWND hwnd, bool overlay, QWidget* parent)
      : QWidget(parent), hwnd_(hwnd), overlay_(overlay) {
    setAttribute(Qt::WA_NoSystemBackground);
    if (!overlay) setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const RECT dirty = FromQRect(event->rect());
    if (!overlay_) {
      PaintWindow(hwnd_, painter, dirty);
      return;
    }
    // GDI paints overlays only on their WM_PAINT; one that is due now gets
    // it here, so what shows is never older than the window's own painting.
    if (GetUpdateBounds(hwnd_, nullptr, nullptr)) SendPaint(hwnd_);
    DrawWindowImage(hwnd_, painter, dirty);
    if (const HICON icon = StaticIcon(hwnd_)) {
      // A program's own icon shows its picture; a system icon the style's.
      const QImage own = ProgramIconImage(icon);
      if (!own.isNull()) {
        painter.drawImage(0, 0, own);
        return;
      }
      const int size = GetSystemMetrics(SM_CXICON);
      painter.drawPixmap(0, 0,
                         style()->standardIcon(SystemIcon(IconResourceId(icon))).pixmap(size));
    }
  }

 private:
  HWND hwnd_;
  bool overlay_;
};

class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, bool overlay, QWidget* parent)
      : QWidget(parent),
        hwnd_(hwnd),
        client_(new ClientWidget(hwnd, overlay, this)),
        vertical_(new QScrollBar(Qt::Vertical, this)),
        horizontal_(new QScrollBar(Qt::Horizontal, this)) {
    setAttribute(Qt::WA_NoSystemBackground);
    ConnectScrollBar(vertical_, hwnd, SB_VERT);
    ConnectScrollBar(horizontal_, hwnd, SB_HORZ);
    Layout();
  }

  ClientWidget* client() const { return client_; }
  QScrollBar* bar(int which) const { return which == SB_VERT ? vertical_ : horizontal_; }

  // The client area and the bars where the window's style puts them.
  void Layout() {
    const WindowRecord* w = FindWindowRecord(hwnd_);
    if (w == nullptr) return;
    const RECT own = OwnInsets(*w);
    const bool v = (w->style & WS_VSCROLL) != 0;
    const bool h = (w->style & WS_HSCROLL) != 0;
    const int edge_right = own.right - (v ? kScrollBar : 0);
    const int edge_bottom = own.bottom - (h ? kScrollBar : 0);
    const int inner_w = std::max(0, width() - own.left - own.right);
    const int inner_h = std::max(0, height() - own.top - own.bottom);
    client_->setGeometry(own.left, own.top, inner_w, inner_h);
    vertical_->setVisible(v);
    horizontal_->setVisible(h);
    if (v) vertical_->setGeometry(width() - edge_right - kScrollBar, own.top, kScrollBar, inner_h);
    if (h)
      horizontal_->setGeometry(own.left, height() - edge_bottom - kScrollBar, inner_w, kScrollBar);
    ShowScrollBarState(vertical_, hwnd_, SB_VERT);
    ShowScrollBarState(horizontal_, hwnd_, SB_HORZ);
    update();
  }

  // The part of the frame this widget draws: all of it for a child or a
  // window without a caption; only the scroll bars when the window manager
  // draws the rest.
  static RECT OwnInsets(const WindowRecord& w) {
    const RECT all = StandardFrameInsets(w.style, w.ex_style);
    const bool managed = (w.style & WS_CHILD) == 0 && (w.style & WS_CAPTION) == WS_CAPTION;
    if (!managed) return all;
    return RECT{0, 0, (w.style & WS_VSCROLL) != 0 ? kScrollBar : 0,
                (w.style & WS_HSCROLL) != 0 ? kScrollBar : 0};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (event->spontaneous()) FollowWindowManager();
    Layout();
  }
  void moveEvent(QMoveEvent* event) override {
    if (event->spontaneous()) FollowWindowManager();
  }

  void paintEvent(QPaintEvent* /*event*/) override {
    const WindowRecord* w = FindWindowRecord(hwnd_);
    if (w == nullptr) return;
    const RECT own = OwnInsets(*w);
    QPainter painter(this);
    const bool v = (w->style & WS_VSCROLL) != 0;
    const bool h = (w->style & WS_HSCROLL) != 0;
    const int edge = std::min(
        {own.left, own.top, own.right - (v ? kScrollBar : 0), own.bottom - (h ? kScrollBar : 0)});
    if (edge > 0) {
      // The outer line is the window frame; a wider frame is button face inside it.
      painter.fillRect(rect(), ColorOf(COLOR_BTNFACE));
      painter.setPen(ColorOf(COLOR_WINDOWFRAME));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (v && h) {
      painter.fillRect(width() - own.right, height() - own.bottom, kScrollBar, kScrollBar,
                       ColorOf(COLOR_BTNFACE));
    }
  }

 private:
  // A window manager placed or sized a top-level window (or the user did):
  // the window takes the new place and hears it as WM_MOVE and WM_SIZE.
  // Headless, nothing but the layer moves windows.
  void FollowWindowManager() {
    const WindowRecord* w = FindWindowRecord(hwnd_);
    const WindowBackend* backend = window_backend();
    if (!isWindow() || w == nullptr || backend == nullptr || !backend->HasDisplay()) return;
    RECT m{};
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
      m = StandardFrameInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->ex_style);
    }
    const QRect g = geometry();
    const RECT now{g.x() - m.left, g.y() - m.top, g.x() + g.width() + m.right,
                   g.y() + g.height() + m.bottom};
    const RECT& was = w->rect;
    if (now.left == was.left && now.top == was.top && now.right == was.right &&
        now.bottom == was.bottom) {
      return;
    }
    MoveWindow(hwnd_, now.left, now.top, now.right - now.left, now.bottom - now.top, TRUE);
  }

  HWND hwnd_;
  ClientWidget* client_;
  QScrollBar* vertical_;
  QScrollBar* horizontal_;
};

class HostPeer : public QtPeer {
 public:
  HostPeer(HWND hwnd, HostWidget* host) : QtPeer(hwnd, host), host_(host) {
    WatchInput(host);
    WatchInput(host->client());
  }

  QPoint ClientOffset() const override { return host_->client()->pos(); }
  QWidget* ChildParent() const override { return host_->client(); }
  QWidget* FocusWidget() const override { return host_->client(); }

  void StyleChanged() override { host_->Layout(); }
  void ScrollBarChanged(int bar) override {
    if (bar != SB_CTL) ShowScrollBarState(host_->bar(bar), hwnd(), bar);
  }
  void RedrawChanged(bool on) override { host_->client()->setUpdatesEnabled(on); }
  void ImageChanged(const QRect& rect) override { host_->client()->update(rect); }

 private:
  HostWidget* host_;
};

// The scroll codes of a slider's actions.
int CodeOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
  }
  return -1;
}

}  // namespace

std::unique_ptr<QtPeer> MakeHostPeer(WindowRecord& window, QWidget* parent) {
  const bool overlay = IsOverlayStatic(window);
  if (overlay) SetWindowImageKind(window.self, ImageKind::kOverlay);
  auto* host = new HostWidget(window.self, overlay, parent);
  return std::make_unique<HostPeer>(window.self, host);
}

void ShowScrollBarState(QScrollBar* bar, HWND hwnd, int which) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  if (bar == nullptr || w == nullptr || bar->isSliderDown()) return;
  const ScrollBarState& s = w->scroll[which];
  const QSignalBlocker quiet(bar);
  bar->setRange(std::min(s.min, s.max), std::max(s.min, s.max));
  bar->setPageStep(1);
  bar->setValue(s.pos);
}

// The bar moves only where the program puts it: after telling the owner,
// the bar shows the recorded position again. The message goes out once
// Qt's handling of the bar's own event is over, so the owner may do what it
// likes (even destroy the window).
void ConnectScrollBar(QScrollBar* bar, HWND hwnd, int which) {
  bar->setTracking(false);
  bar->setFocusPolicy(Qt::NoFocus);
  const auto tell = [bar, hwnd, which](WPARAM code, int pos, bool end) {
    QPointer<QScrollBar> guard(bar);
    QMetaObject::invokeMethod(
        bar,
        [guard, hwnd, which, code, pos, end] {
          SendScrollMessage(hwnd, which, code, pos);
          if (end && IsWindow(hwnd)) SendScrollMessage(hwnd, which, SB_ENDSCROLL, 0);
          if (guard != nullptr) ShowScrollBarState(guard.data(), hwnd, which);
        },
        Qt::QueuedConnection);
  };
  // The position travels with the thumb's codes only, as on the original.
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, tell](int action) {
    const int code = CodeOf(action);
    if (code < 0) return;
    const bool thumb = code == SB_THUMBTRACK;
    tell(static_cast<WPARAM>(code), thumb ? bar->sliderPosition() : 0, !thumb);
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                   [bar, tell] { tell(SB_THUMBPOSITION, bar->sliderPosition(), true); });
}

}  // namespace plat
