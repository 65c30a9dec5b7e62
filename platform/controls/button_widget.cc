// Buttons on the screen: a QPushButton, QCheckBox, QRadioButton or QGroupBox
// showing the button's state. None of them acts on input by itself: the
// button's procedure presses, releases and checks, and the widget follows.
// Mnemonics ("&Save") are drawn underlined but never become Qt shortcuts.
#include <memory>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "platform/api/controls.h"
#include "platform/controls/control_widget_common.h"
#include "platform/core/core.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {
namespace {

RECT FromQRect(const QRect& r) {
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// The Qt button kinds, each asking for the colours its kind asks for and
// drawing what a program drew on it through GetDC over itself.
// How a button kind uses its parent's colours: a check box or radio button
// stands on the brush with the text colour; a group box only takes the text
// colour (its inside shows what is under it); a push button keeps its face.
enum class Coloring { kFilled, kTextOnly, kNone };

template <typename Base>
class ButtonWidget : public Base {
 public:
  ButtonWidget(HWND hwnd, Coloring coloring, QWidget* parent)
      : Base(parent), hwnd_(hwnd), coloring_(coloring), natural_(Base::palette()) {
    if (coloring == Coloring::kFilled) {
      Base::setBackgroundRole(QPalette::Window);
      Base::setAutoFillBackground(true);
    }
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    switch (coloring_) {
      case Coloring::kFilled:
        ApplyControlColors(this, hwnd_, CTLCOLOR_BTN, natural_, QPalette::Window,
                           QPalette::WindowText);
        break;
      case Coloring::kTextOnly:
        ApplyControlColors(this, hwnd_, CTLCOLOR_BTN, natural_, QPalette::NoRole,
                           QPalette::WindowText);
        break;
      case Coloring::kNone:
        // The parent still hears WM_CTLCOLOR, as on the original.
        AskControlColors(hwnd_, CTLCOLOR_BTN);
        break;
    }
    Base::paintEvent(event);
    QPainter painter(this);
    DrawWindowImage(hwnd_, painter, FromQRect(event->rect()));
  }

 private:
  HWND hwnd_;
  Coloring coloring_;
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
      auto* check = new ButtonWidget<QCheckBox>(hwnd, Coloring::kFilled, parent);
      check->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
      return check;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      auto* radio = new ButtonWidget<QRadioButton>(hwnd, Coloring::kFilled, parent);
      radio->setAutoExclusive(false);  // The group is the procedure's business.
      return radio;
    }
    case BS_GROUPBOX: return new ButtonWidget<QGroupBox>(hwnd, Coloring::kTextOnly, parent);
  }
  auto* push = new ButtonWidget<QPushButton>(hwnd, Coloring::kNone, parent);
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
