// Buttons on the screen: a QPushButton, QCheckBox, QRadioButton or QGroupBox
// showing the button's state. None of them acts on input by itself: the
// button's procedure presses, releases and checks, and the widget follows.
// Mnemonics ("&Save") are drawn underlined but never become Qt shortcuts.
#include <memory>
#include <type_traits>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/api/controls.h"
#include "platform/api/gdi.h"
#include "platform/controls/control_widget_common.h"
#include "platform/core/core.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {
namespace {

RECT FromQRect(const QRect& r) {
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

QColor ToColor(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The focus mark of a check box or radio button, as the original draws it:
// a dotted rectangle in the text's colour around the caption.
void DrawFocusMark(QPainter& painter, const QRect& around, const QColor& color) {
  QPen pen(color);
  pen.setCosmetic(true);
  pen.setDashPattern({1.0, 1.0});
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(around.adjusted(0, 0, -1, -1));
  painter.restore();
}

// The Qt button kinds, each asking its parent for colours (WM_CTLCOLOR,
// CTLCOLOR_BTN) as it paints and drawing what a program drew on it through
// GetDC over itself. A check box or radio button stands on the brush with
// the text colour, or on its parent's painting when the brush is the
// parent's own background, and shows the focus as a dotted rectangle; a
// group box takes the text colour and draws its frame as the original does
// (its inside shows what is under it); a push button keeps its face.
template <typename Base>
class ButtonWidget : public Base {
 public:
  ButtonWidget(HWND hwnd, QWidget* parent) : Base(parent), hwnd_(hwnd), natural_(Base::palette()) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    if constexpr (std::is_same_v<Base, QGroupBox>) {
      PaintGroupBox();
    } else if constexpr (std::is_same_v<Base, QPushButton>) {
      AskControlColors(hwnd_, CTLCOLOR_BTN);  // The parent still hears it, as on the original.
      Base::paintEvent(event);
    } else {
      PaintCheckOrRadio();
    }
    QPainter painter(this);
    DrawWindowImage(hwnd_, painter, FromQRect(event->rect()));
  }

 private:
  void PaintCheckOrRadio() {
    constexpr bool kCheck = std::is_same_v<Base, QCheckBox>;
    const ControlColors colors = ApplyControlColors(this, hwnd_, CTLCOLOR_BTN, natural_,
                                                    QPalette::Window, QPalette::WindowText);
    QPainter painter(this);
    if (!colors.shows_parent)
      painter.fillRect(this->rect(), this->palette().brush(QPalette::Window));
    QStyleOptionButton option;
    this->initStyleOption(&option);
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    option.state &= ~QStyle::State_HasFocus;
    QStyle* style = this->style();
    style->drawControl(kCheck ? QStyle::CE_CheckBox : QStyle::CE_RadioButton, &option, &painter,
                       this);
    if (focused && !option.text.isEmpty()) {
      const QRect label = style->subElementRect(
          kCheck ? QStyle::SE_CheckBoxFocusRect : QStyle::SE_RadioButtonFocusRect, &option, this);
      DrawFocusMark(painter, label, this->palette().color(QPalette::WindowText));
    }
  }

  // The frame's top edge runs through the middle of the title, so what the
  // group holds (placed below the title's line) stays clear of it; the
  // frame is etched, a shade darker than what the box stands on and white.
  void PaintGroupBox() {
    const ControlColors colors = ApplyControlColors(this, hwnd_, CTLCOLOR_BTN, natural_,
                                                    QPalette::NoRole, QPalette::WindowText);
    const QBrush brush = colors.custom ? QBrushOf(colors.brush) : QBrush(Qt::NoBrush);
    const QColor ground =
        brush.style() == Qt::SolidPattern ? brush.color() : this->palette().color(QPalette::Window);
    const QFontMetrics metrics(this->font());
    const int middle = metrics.height() / 2;
    const QString title = this->title();
    QRect title_rect;
    if (!title.isEmpty()) {
      const int left = metrics.averageCharWidth();
      const QRect text = metrics.boundingRect(QRect(left, 0, this->width(), metrics.height()),
                                              Qt::AlignLeft | Qt::TextShowMnemonic, title);
      title_rect = QRect(left - 2, 0, text.width() + 4, metrics.height());
    }
    QPainter painter(this);
    painter.save();
    painter.setClipRegion(QRegion(this->rect()).subtracted(QRegion(title_rect)));
    const QRect frame(0, middle, this->width() - 1, this->height() - middle - 1);
    painter.setPen(ground.darker(150));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(ToColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    painter.restore();
    if (!title.isEmpty()) {
      this->style()->drawItemText(&painter, title_rect.adjusted(2, 0, -2, 0),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                  this->palette(), this->isEnabled(), title, QPalette::WindowText);
    }
  }

  HWND hwnd_;
  QPalette natural_;
};

class ButtonPeer : public QtPeer, public ButtonView {
 public:
  ButtonPeer(HWND hwnd, ButtonState& state, QWidget* widget)
      : QtPeer(hwnd, widget), state_(&state) {
    WatchInput(widget);
    widget->setContextMenuPolicy(Qt::NoContextMenu);
    if (qobject_cast<QGroupBox*>(widget) != nullptr) {
      // Clicks go through a group box to the controls inside it.
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    state.view = this;
    SetWindowImageKind(hwnd, ImageKind::kOverlay);
    Refresh();
  }

  ~ButtonPeer() override {
    if (ButtonStateOf(hwnd()) == state_) state_->view = nullptr;
  }

  QPoint ClientOffset() const override { return QPoint(); }
  void TextChanged() override { Refresh(); }
  void StyleChanged() override { Refresh(); }
  void Invalidated(const QRect& /*rect*/) override { widget()->update(); }

  void Refresh() override {
    const WindowRecord* w = FindWindowRecord(hwnd());
    if (w == nullptr) return;
    const QString text = AnsiToQString(w->text);
    widget()->setFont(QFontOf(state_->font));
    if (auto* box = qobject_cast<QGroupBox*>(widget())) {
      box->setTitle(text);
      return;
    }
    auto* button = qobject_cast<QAbstractButton*>(widget());
    if (button == nullptr) return;
    button->setText(text);
    button->setShortcut(QKeySequence());  // setText made the mnemonic a shortcut.
    button->setDown(state_->pushed);
    if (auto* check = qobject_cast<QCheckBox*>(button)) {
      check->setCheckState(state_->check == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : state_->check == BST_CHECKED     ? Qt::Checked
                                                              : Qt::Unchecked);
    } else if (qobject_cast<QRadioButton*>(button) != nullptr) {
      button->setChecked(state_->check == BST_CHECKED);
    }
    if (auto* push = qobject_cast<QPushButton*>(button)) {
      push->setDefault((w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    }
  }

 private:
  ButtonState* state_;
};

QWidget* MakeWidget(HWND hwnd, DWORD kind, QWidget* parent) {
  switch (kind) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      auto* check = new ButtonWidget<QCheckBox>(hwnd, parent);
      check->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
      return check;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      auto* radio = new ButtonWidget<QRadioButton>(hwnd, parent);
      radio->setAutoExclusive(false);  // The group is the procedure's business.
      return radio;
    }
    case BS_GROUPBOX: return new ButtonWidget<QGroupBox>(hwnd, parent);
  }
  auto* push = new ButtonWidget<QPushButton>(hwnd, parent);
  push->setAutoDefault(false);
  return push;
}

}  // namespace

std::unique_ptr<QtPeer> MakeButtonPeer(WindowRecord& window, QWidget* parent) {
  auto* state = dynamic_cast<ButtonState*>(window.control.get());
  if (state == nullptr) return nullptr;
  QWidget* widget = MakeWidget(window.self, window.style & BS_TYPEMASK, parent);
  return std::make_unique<ButtonPeer>(window.self, *state, widget);
}

}  // namespace plat
