// The edit control on the screen: a QLineEdit (single-line) or a
// QPlainTextEdit (multi-line) that shows the edit's model. Its text changes
// only through the model; the widget moves the caret for the caret keys and
// the mouse (visual lines, words, clicks), and reports where it went.
#include <memory>
#include <vector>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "platform/api/controls.h"
#include "platform/api/gdi.h"
#include "platform/controls/control_widget_common.h"
#include "platform/core/core.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {
namespace {

constexpr char16_t kBox = 0x25A1;   // How the screen shows a control character.
constexpr int kLineEditMargin = 2;  // QLineEdit's own space on each side of the text.

// A window without a record reads as style 0, so each style test on it comes out as not set.
DWORD StyleOf(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? 0 : w->style;
}

// The model's display as Qt text: one character per display position.
QString Shown(const EditModel& model) {
  QString text = AnsiToQString(model.DisplayText());
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    // A multi-line edit needs its '\n' to split the text into blocks and its '\t' for the tab
    // stops; a single line shows both as boxes. The swap is one character for one, which keeps
    // Qt's positions equal to display positions.
    const bool kept = model.multiline() && (u == '\n' || u == '\t');
    if (!kept && (u < 0x20 || (u >= 0x7F && u < 0xA0))) c = QChar(kBox);
  }
  return text;
}

// QRect::right() and bottom() name the last pixel inside, while a RECT ends one past it: a QRect
// at x 10 and 5 wide has right() 14 and becomes right 15.
RECT FromQRect(const QRect& r) {
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

class EditLine : public QLineEdit {
 public:
  EditLine(HWND hwnd, QWidget* parent) : QLineEdit(parent), hwnd_(hwnd), natural_(palette()) {}

  QPoint client_offset;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // natural_ is a copy of the palette taken at construction. Each paint passes that copy rather
    // than the palette the widget has by then. The call comes before the base class paints, so
    // that the text is drawn with the colours it sets.
    ApplyControlColors(this, hwnd_, CTLCOLOR_EDIT, natural_, QPalette::Base, QPalette::Text);
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    // The image is in client coordinates: the painter's origin moves to the client's corner, and
    // the dirty rectangle shifts the other way to match.
    painter.translate(client_offset);
    DrawWindowImage(hwnd_, painter, FromQRect(event->rect().translated(-client_offset)));
  }

 private:
  HWND hwnd_;
  QPalette natural_;
};

class EditText : public QPlainTextEdit {
 public:
  EditText(HWND hwnd, QWidget* parent) : QPlainTextEdit(parent), hwnd_(hwnd), natural_(palette()) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    ApplyControlColors(this, hwnd_, CTLCOLOR_EDIT, natural_, QPalette::Base, QPalette::Text);
    QPlainTextEdit::paintEvent(event);
  }

 private:
  HWND hwnd_;
  QPalette natural_;
};

// Ties one edit window's EditState to its Qt widget. Exactly one of line_ and text_ is set, by the
// constructor used, and the other stays null for good; the methods branch on that. The model has
// the say over the text, while the caret and selection travel both ways: RefreshSelection pushes
// them to the widget and Report brings them back.
class EditPeer : public QtPeer, public EditView {
 public:
  EditPeer(HWND hwnd, EditState& state, EditLine* line)
      : QtPeer(hwnd, line), state_(&state), line_(line) {
    WatchInput(line);
    line->setContextMenuPolicy(Qt::NoContextMenu);
    line->setDragEnabled(false);
    line->setAcceptDrops(false);
    QObject::connect(line, &QLineEdit::cursorPositionChanged, line, [this] { Reported(); });
    QObject::connect(line, &QLineEdit::selectionChanged, line, [this] { Reported(); });
    QObject::connect(line, &QLineEdit::textChanged, line, [this] { Reverted(); });
    Start();
  }

  EditPeer(HWND hwnd, EditState& state, EditText* text)
      : QtPeer(hwnd, text), state_(&state), text_(text) {
    WatchInput(text);
    // Qt delivers a scroll area's mouse events to its viewport, a widget of its own, so that one
    // is watched too.
    WatchInput(text->viewport());
    text->setContextMenuPolicy(Qt::NoContextMenu);
    text->setAcceptDrops(false);
    text->viewport()->setCursor(Qt::IBeamCursor);
    QObject::connect(text, &QPlainTextEdit::cursorPositionChanged, text, [this] { Reported(); });
    QObject::connect(text, &QPlainTextEdit::selectionChanged, text, [this] { Reported(); });
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [this] { Reverted(); });
    Start();
  }

  ~EditPeer() override {
    // The connected lambdas hold this peer's address but have the widget as their context, so a
    // signal sent after the peer is gone would call into freed memory.
    if (QWidget* widget = this->widget()) widget->disconnect();
    // state_ is followed only if the window still has this very state; otherwise the pointer may
    // be stale.
    if (EditStateOf(hwnd()) == state_) state_->view = nullptr;
  }

  QWidget* FocusWidget() const override {
    return line_ != nullptr ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(text_);
  }

  void StyleChanged() override { Refresh(); }
  void Invalidated(const QRect& /*rect*/) override { widget()->update(); }

  // Pushes style, text and selection from the model to the widget. While syncing_ is set, the
  // signals this causes are ignored; without it, setText would report Qt's new caret into the
  // model and start another Refresh through Reverted.
  void Refresh() override {
    syncing_ = true;
    ApplyStyle();
    const QString shown = Shown(state_->model);
    if (line_ != nullptr && line_->text() != shown) line_->setText(shown);
    if (text_ != nullptr && text_->toPlainText() != shown) {
      // setPlainText scrolls back to the top, so both scroll positions are kept across it.
      const int v = text_->verticalScrollBar()->value();
      const int h = text_->horizontalScrollBar()->value();
      text_->setPlainText(shown);
      text_->verticalScrollBar()->setValue(v);
      text_->horizontalScrollBar()->setValue(h);
    }
    syncing_ = false;
    // RefreshSelection clears syncing_ itself, so it runs after the guarded part and not within
    // it.
    RefreshSelection();
  }

  void RefreshSelection() override {
    syncing_ = true;
    const int anchor = state_->model.ToDisplay(state_->model.anchor());
    const int caret = state_->model.ToDisplay(state_->model.caret());
    if (line_ != nullptr) {
      if (anchor == caret) {
        line_->deselect();
        line_->setCursorPosition(caret);
      } else {
        // A negative length puts the cursor at the lower end: anchor 5 and caret 2 give
        // setSelection(5, -3), which selects 2 to 5 with the cursor at 2.
        line_->setSelection(anchor, caret - anchor);
      }
    } else {
      QTextCursor cursor(text_->document());
      cursor.setPosition(anchor);
      cursor.setPosition(caret, QTextCursor::KeepAnchor);
      text_->setTextCursor(cursor);
      text_->ensureCursorVisible();
    }
    syncing_ = false;
  }

  void RefreshFont() override {
    const QFont font = QFontOf(state_->font);
    widget()->setFont(font);
    if (text_ != nullptr) {
      // Tab stops every eight average characters, as on the original.
      text_->setTabStopDistance(8 * QFontMetrics(font).averageCharWidth());
    }
  }

  // Lets Qt work out where a caret key leads, since it knows the visual lines and words. Returns
  // false, with nothing done, for a key that has no Qt counterpart.
  bool Navigate(int virtual_key, bool shift, bool control) override {
    const int key = QtKeyOf(virtual_key);
    if (key == 0) return false;
    Qt::KeyboardModifiers modifiers;
    if (shift) modifiers |= Qt::ShiftModifier;
    if (control) modifiers |= Qt::ControlModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    PassThrough(FocusWidget(), &press);
    // Reports even if no signal came, so the model holds the final caret in either case.
    Report();
    return true;
  }

  void Mouse(UINT message, POINT point, WPARAM keys) override {
    QWidget* target = line_ != nullptr ? static_cast<QWidget*>(line_) : text_->viewport();
    // The offset has to be relative to the widget that gets the event. If the client area and the
    // viewport both start at (1, 1) in the text widget, the offset within the viewport is (0, 0).
    const QPoint offset =
        line_ != nullptr ? ClientOffset() : text_->viewport()->mapFrom(text_, ClientOffset());
    const std::unique_ptr<QEvent> event = MouseEventFor(message, point, keys, target, offset);
    PassThrough(target, event.get());
    Report();
  }

  bool FitsWidth(const EditModel& candidate) override {
    if (line_ == nullptr) return true;
    // Only the space between the margins holds text: a contents width of 100 leaves 100 - 2 * 2 =
    // 96.
    const int room = line_->contentsRect().width() - 2 * kLineEditMargin;
    return QFontMetrics(line_->font()).horizontalAdvance(Shown(candidate)) <= room;
  }

  // Lays the candidate out in a scratch document, so the text on screen stays as it is. The plain
  // text widget's own document measures its height in lines, whereas this one gives pixels to
  // compare with the viewport. A text width of -1 means no wrapping.
  bool FitsHeight(const EditModel& candidate) override {
    if (text_ == nullptr) return true;
    QTextDocument document;
    document.setDefaultFont(text_->font());
    document.setDocumentMargin(text_->document()->documentMargin());
    document.setPlainText(Shown(candidate));
    document.setTextWidth(Wraps() ? text_->viewport()->width() : -1);
    return document.size().height() <= text_->viewport()->height();
  }

  // Breaks each block into lines again at the viewport's width, less the document margin on both
  // sides. An empty result means that the edit does not wrap, not that it has no lines.
  std::vector<int> WrappedLineStarts() override {
    if (text_ == nullptr || !Wraps()) return {};
    std::vector<int> starts;
    const qreal width = text_->viewport()->width() - 2 * text_->document()->documentMargin();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
      QTextLayout layout(block.text(), text_->font());
      layout.setTextOption(option);
      layout.beginLayout();
      bool any = false;
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the next
        // createLine call.
        line.setLineWidth(width);
        // Block position plus line start is a display position: for "ab\r\ncd" the second block is
        // at 3, which FromDisplay turns into model position 4.
        starts.push_back(state_->model.FromDisplay(block.position() + line.textStart()));
        any = true;
      }
      layout.endLayout();
      // Each block gives at least one start, even if its layout yields no line.
      if (!any) starts.push_back(state_->model.FromDisplay(block.position()));
    }
    return starts;
  }

  int FirstVisibleLine() override {
    // QPlainTextEdit scrolls by lines rather than pixels, so the bar's value is the index of the
    // top line.
    return text_ != nullptr ? text_->verticalScrollBar()->value() : 0;
  }

  void ScrollLines(int lines) override {
    if (text_ != nullptr)
      text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->value() + lines);
  }

 private:
  // Runs at the end of each constructor, once line_ or text_ is set, because the refreshes branch
  // on them.
  void Start() {
    state_->view = this;
    SetWindowImageKind(hwnd(), ImageKind::kOverlay);
    if (line_ != nullptr) line_->client_offset = ClientOffset();
    RefreshFont();
    Refresh();
  }

  // Either style bit is enough to turn wrapping off.
  bool Wraps() const { return (StyleOf(hwnd()) & (WS_HSCROLL | ES_AUTOHSCROLL)) == 0; }

  void ApplyStyle() {
    const DWORD style = StyleOf(hwnd());
    // ES_RIGHT wins if ES_CENTER is set as well.
    const Qt::Alignment align = (style & ES_RIGHT) != 0    ? Qt::AlignRight
                                : (style & ES_CENTER) != 0 ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
    if (line_ != nullptr) {
      line_->setFrame((style & WS_BORDER) != 0);
      line_->setAlignment(align | Qt::AlignVCenter);
      const bool hidden = (style & ES_PASSWORD) != 0 && state_->password_char != 0;
      line_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
      return;
    }
    text_->setFrameShape((style & WS_BORDER) != 0 ? QFrame::Box : QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy((style & WS_VSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
    text_->setHorizontalScrollBarPolicy((style & WS_HSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
    text_->setLineWrapMode(Wraps() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }

  // Where the widget put the caret and the selection, into the model.
  void Report() {
    int anchor = 0;
    int caret = 0;
    if (line_ != nullptr) {
      caret = line_->cursorPosition();
      anchor = caret;
      if (line_->hasSelectedText()) {
        const int start = line_->selectionStart();
        const int end = line_->selectionEnd();
        // QLineEdit tells only the cursor and the two ends, so the anchor is the end where the
        // cursor is not: a selection from 2 to 5 with the cursor at 2 has its anchor at 5.
        anchor = caret == start ? end : start;
      }
    } else {
      const QTextCursor cursor = text_->textCursor();
      anchor = cursor.anchor();
      caret = cursor.position();
    }
    state_->SelectFromView(state_->model.FromDisplay(anchor), state_->model.FromDisplay(caret));
  }

  void Reported() {
    if (!syncing_) Report();
  }

  // The text changes only through the model: anything else is undone.
  void Reverted() {
    if (!syncing_) Refresh();
  }

  EditState* state_;
  EditLine* line_ = nullptr;
  EditText* text_ = nullptr;
  bool syncing_ = false;
};

}  // namespace

// Returns null if the window's control is not an edit. The model's line mode, fixed when it was
// built, picks the widget and with it the constructor.
std::unique_ptr<QtPeer> MakeEditPeer(WindowRecord& window, QWidget* parent) {
  auto* state = dynamic_cast<EditState*>(window.control.get());
  if (state == nullptr) return nullptr;
  if (state->model.multiline()) {
    return std::make_unique<EditPeer>(window.self, *state, new EditText(window.self, parent));
  }
  return std::make_unique<EditPeer>(window.self, *state, new EditLine(window.self, parent));
}

}  // namespace plat
