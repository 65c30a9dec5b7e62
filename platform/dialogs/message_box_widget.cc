// The message box as a QMessageBox. The box does not run Qt's own modal
// loop: the layer's loop runs instead, dispatching the program's posted
// messages and timers as the original's box does, while the windows it must
// not take input from are disabled.
#include "platform/dialogs/message_box_widget.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>

#include "platform/api/controls.h"
#include "platform/api/dialog.h"
#include "platform/api/gdi.h"
#include "platform/api/input.h"
#include "platform/core/core.h"
#include "platform/core/message_box_text.h"
#include "platform/gdi/paint_bridge.h"
#include "platform/qt/qt_peer.h"

namespace plat {
namespace {

QMessageBox::StandardButton QtButton(int id) {
  switch (id) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon QtIcon(UINT flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// An owner may choose the box's background (WM_CTLCOLOR, CTLCOLOR_MSGBOX).
void ApplyOwnerColors(QMessageBox& box, HWND owner) {
  if (!owner) return;
  const HDC dc = CreateCompatibleDC(nullptr);
  const LRESULT answer =
      SendMessage(owner, WM_CTLCOLOR, dc.value(), MAKELPARAM(0, CTLCOLOR_MSGBOX));
  DeleteDC(dc);
  const QBrush brush = QBrushOf(HBRUSH(static_cast<std::uint16_t>(answer)));
  if (brush.style() == Qt::NoBrush) return;
  QPalette palette = box.palette();
  palette.setBrush(QPalette::Window, brush);
  box.setPalette(palette);
  box.setAutoFillBackground(true);
}

// A box without a Cancel (or lone OK) button cannot be escaped or closed,
// as on the original; Qt would otherwise take No for the escape.
class EscapeBlocker : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

QWidget* OwnerWidget(HWND owner) {
  const QtPeer* peer = PeerOf(TopLevelOf(owner));
  return peer == nullptr ? nullptr : peer->widget();
}

// The frame of a box: a caption with the close button, never the minimize
// and maximize buttons of a main window. (A box that cannot be escaped
// ignores the close button, as the original's greyed Close.) Without a
// button hint Qt leaves the decorations to the window manager, which then
// draws them all.
void SetFrame(QMessageBox& box) {
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

// The box is at least as wide as its caption needs on a window manager's
// title bar: the caption in bold, with room for the bar's icon and button.
// (Qt sizes the box by its text and buttons, and a long caption is cut.)
void FitCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

std::vector<int> MessageBoxButtons(UINT flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
  }
  return {IDOK};
}

int RunScreenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags,
                        const std::function<void(QWidget*)>& opened) {
  EnsureQtApplication();
  const HWND focus_before = GetFocus();
  const std::vector<HWND> disabled = DisableForMessageBox(owner, flags);
  QMessageBox box(QtIcon(flags), AnsiToQString(caption), AnsiToQString(text), QMessageBox::NoButton,
                  OwnerWidget(owner));
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  std::map<QAbstractButton*, int> ids;
  const std::vector<int> buttons = MessageBoxButtons(flags);
  const int default_id = DefaultButton(flags);
  for (int id : buttons) {
    QPushButton* button = box.addButton(QtButton(id));
    button->setIcon(QIcon());  // Plain captions, as the programs' boxes always had.
    ids[button] = id;
    if (id == default_id) box.setDefaultButton(button);
    // Esc answers Cancel, or OK when OK is the only button; a Yes/No box
    // cannot be escaped, as on the original.
    if (id == IDCANCEL || (buttons.size() == 1 && id == IDOK)) box.setEscapeButton(button);
  }
  EscapeBlocker blocker;
  if (box.escapeButton() == nullptr) box.installEventFilter(&blocker);
  SetFrame(box);
  FitCaption(box);
  ApplyOwnerColors(box, owner);
  int answer = 0;
  QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&](QAbstractButton* button) {
    const auto it = ids.find(button);
    if (it == ids.end()) return;
    answer = it->second;
    PostMessage(nullptr, WM_NULL, 0, 0);  // Wakes the loop below.
  });
  box.show();
  box.activateWindow();  // Without a window manager nobody else gives it the keys.
  std::function<void()> on_first_idle;
  if (opened) on_first_idle = [&] { opened(&box); };
  RunNestedLoop([&] { return answer != 0; }, on_first_idle,
                "MessageBox: no message can arrive; answering with the default button\n");
  box.hide();
  EnableAfterMessageBox(disabled);
  ReturnFocusAfterModal(focus_before, TopLevelOf(owner));
  return answer != 0 ? answer : default_id;
}

}  // namespace plat
