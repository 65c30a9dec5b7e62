// The list box and the combo box on the screen: a QListView and a QComboBox
// over the control's own items. The list's selection is the control's; the
// view shows it and says which item is where. A combo box's drop-down is
// Qt's, and what is chosen in it goes back to the control.
#include <algorithm>
#include <memory>
#include <vector>

#include <QAbstractListModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/api/controls.h"
#include "platform/api/gdi.h"
#include "platform/controls/control_widget_common.h"
#include "platform/core/core.h"
#include "platform/gdi/paint_bridge.h"

namespace plat {
namespace {

constexpr int kDefaultTabStop = 32;  // Dialog units between default tab stops.

DWORD StyleOf(HWND hwnd) {
  const WindowRecord* w = FindWindowRecord(hwnd);
  return w == nullptr ? 0 : w->style;
}

// The items of a list box or a combo box as a Qt model. The count is kept
// here, so that Qt hears of each change in the order it expects even though
// the items changed first.
class ItemsModel : public QAbstractListModel {
 public:
  // Holds a pointer to the control's own vector, not a copy, so that vector must outlive the
  // model.
  ItemsModel(const std::vector<ListItem>* items, QObject* parent)
      : QAbstractListModel(parent), items_(items), rows_(static_cast<int>(items->size())) {}

  // A valid parent is an item, and items have no children here; only the root has rows.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }

  QVariant data(const QModelIndex& index, int role) const override {
    // Checks against the vector and not rows_: after a removal the vector is already shorter while
    // rows_ still has the old count, so Qt may ask for a row that is gone.
    if (role != Qt::DisplayRole || index.row() < 0 ||
        index.row() >= static_cast<int>(items_->size())) {
      return QVariant();
    }
    return AnsiToQString((*items_)[static_cast<std::size_t>(index.row())].text);
  }

  // Call this after the items have been added. rows_ grows between begin and end, so Qt sees the
  // old count before and the new one after. Qt takes the last row inclusively: first 3 and count 2
  // announce rows 3 to 4, so count must be at least 1.
  void Inserted(int first, int count) {
    beginInsertRows(QModelIndex(), first, first + count - 1);
    rows_ += count;
    endInsertRows();
  }

  // The counterpart of Inserted, called once the items have left the vector; first and count
  // describe the rows as they were before.
  void Removed(int first, int count) {
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    rows_ -= count;
    endRemoveRows();
  }

  // Takes the count afresh from the vector, for changes that are not one run of rows added or
  // removed.
  void Reset() {
    beginResetModel();
    rows_ = static_cast<int>(items_->size());
    endResetModel();
  }

 private:
  const std::vector<ListItem>* items_;
  int rows_;
};

// The average character width of a list box's font as GDI measures it:
// dialog units are a quarter of it.
int AverageCharWidth(HFONT font) {
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 8;
  // A null font means the system font. The old font is selected back before the DC is deleted, so
  // the caller's font is not left selected in it.
  const HFONT old = SelectObject(dc, font ? font : HFONT(GetStockObject(SYSTEM_FONT)));
  TEXTMETRIC metrics;
  const int width = GetTextMetrics(dc, &metrics) ? metrics.tmAveCharWidth : 8;
  SelectObject(dc, old);
  DeleteDC(dc);
  return width;
}

// Items one font line high; with LBS_USETABSTOPS a tab moves on to the next
// tab stop (dialog units: a quarter of the average character width).
class ItemDelegate : public QStyledItemDelegate {
 public:
  ItemDelegate(HWND hwnd, const ListBoxState* state, QObject* parent)
      : QStyledItemDelegate(parent), hwnd_(hwnd), state_(state) {}

  // The height has to agree with ListBoxPeer::ItemHeight, which computes it the same way from the
  // list's font; PageSize relies on that.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const override {
    return QSize(option.rect.width(), QFontMetrics(option.font).height());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The selection comes from the control's state and not from the option, because the view runs
    // with NoSelection and has none of its own.
    const bool selected = state_->selected == index.row();
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->setFont(option.font);
    const QString text = index.data().toString();
    const QFontMetrics metrics(option.font);
    const bool tabs = (StyleOf(hwnd_) & LBS_USETABSTOPS) != 0;
    int x = option.rect.left() + 2;
    int column = 0;
    // Each piece after the first follows a tab. Without LBS_USETABSTOPS the pieces are drawn end
    // to end and the tab takes no width.
    for (const QString& piece : text.split('\t')) {
      if (column > 0 && tabs) x = option.rect.left() + 2 + TabStop(column);
      painter->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
                        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, piece);
      x += metrics.horizontalAdvance(piece);
      ++column;
    }
    if (state_->focused && state_->caret == index.row()) {
      QPen pen(selected ? palette.highlightedText().color() : palette.text().color());
      pen.setStyle(Qt::DotLine);
      painter->setPen(pen);
      // A one-pixel outline reaches one pixel beyond the rectangle's size, so the rectangle
      // shrinks by one to keep the focus frame inside the item.
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }

 private:
  // The pixel offset of the `column`-th tab stop.
  int TabStop(int column) const {
    const std::vector<int>& stops = state_->tab_stops;
    int units = 0;
    if (stops.size() > 1) {
      units = stops[std::min<std::size_t>(static_cast<std::size_t>(column - 1), stops.size() - 1)];
      if (static_cast<std::size_t>(column) > stops.size()) {
        units += (column - static_cast<int>(stops.size())) * kDefaultTabStop;
      }
    } else {
      units = column * (stops.size() == 1 ? stops[0] : kDefaultTabStop);
    }
    // Multiplying before dividing keeps the fraction: 33 units at width 7 give 231 / 4 = 57, while
    // 7 / 4 first would give 33.
    return units * AverageCharWidth(state_->font) / 4;
  }

  HWND hwnd_;
  const ListBoxState* state_;
};

class ListWidget : public QListView {
 public:
  ListWidget(HWND hwnd, QWidget* parent) : QListView(parent), hwnd_(hwnd), natural_(palette()) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    ApplyControlColors(this, hwnd_, CTLCOLOR_LISTBOX, natural_, QPalette::Base, QPalette::Text);
    QListView::paintEvent(event);
  }

 private:
  HWND hwnd_;
  QPalette natural_;
};

// Puts a QListView over the items in a ListBoxState. The control changes its state first and then
// calls Inserted, Removed, Reset or RefreshSelection so the view catches up; in return the view
// answers where items are and which are visible.
class ListBoxPeer : public QtPeer, public ListView {
 public:
  ListBoxPeer(HWND hwnd, ListBoxState& state, ListWidget* list)
      : QtPeer(hwnd, list),
        state_(&state),
        list_(list),
        model_(new ItemsModel(&state.items, list)) {
    list->setModel(model_);
    // The delegate reads the state through a pointer at each paint, so a new selection or caret
    // needs only a repaint.
    list->setItemDelegate(new ItemDelegate(hwnd, &state, list));
    list->setUniformItemSizes(true);
    // Scrolling by item makes the scroll bar's value a row number, which TopIndex and SetTopIndex
    // rely on.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Qt must not keep a second selection next to the control's.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::NoContextMenu);
    WatchInput(list);
    WatchInput(list->viewport());
    state.view = this;
    SetWindowImageKind(hwnd, ImageKind::kOverlay);
    RefreshLook();
  }

  ~ListBoxPeer() override {
    // The window may have lost this state or have another by now, so the pointers are compared
    // before state_ is followed.
    if (ListBoxStateOf(hwnd()) == state_) state_->view = nullptr;
  }

  void StyleChanged() override { RefreshLook(); }
  void Invalidated(const QRect& /*rect*/) override { list_->viewport()->update(); }
  void RedrawChanged(bool on) override {
    list_->setUpdatesEnabled(on);
    list_->viewport()->setUpdatesEnabled(on);
  }

  void Inserted(int first, int count) override { model_->Inserted(first, count); }
  void Removed(int first, int count) override { model_->Removed(first, count); }
  void Reset() override { model_->Reset(); }
  void RefreshSelection() override { list_->viewport()->update(); }

  void RefreshLook() override {
    const DWORD style = StyleOf(hwnd());
    list_->setFont(QFontOf(state_->font));
    list_->setFrameShape((style & WS_BORDER) != 0 ? QFrame::Box : QFrame::NoFrame);
    // Without WS_VSCROLL there is no bar at all, whatever LBS_DISABLENOSCROLL says; with both, the
    // bar stays even when the items fit.
    list_->setVerticalScrollBarPolicy((style & WS_VSCROLL) == 0            ? Qt::ScrollBarAlwaysOff
                                      : (style & LBS_DISABLENOSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy((style & WS_HSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    list_->viewport()->update();
  }

  // Goes from client to widget to viewport coordinates, which indexAt expects. A point below the
  // last item gives -1.
  int ItemAt(POINT point) override {
    const QPoint in_list = QPoint(point.x, point.y) + ClientOffset();
    const QModelIndex index = list_->indexAt(list_->viewport()->mapFrom(list_, in_list));
    return index.isValid() ? index.row() : -1;
  }

  int TopIndex() override { return list_->verticalScrollBar()->value(); }
  void SetTopIndex(int index) override { list_->verticalScrollBar()->setValue(index); }

  // Counts whole items only: a viewport 100 high with items of 16 gives 6. At least 1, so paging
  // moves on even in a list lower than one item.
  int PageSize() override { return std::max(1, list_->viewport()->height() / ItemHeight()); }

  // Takes ItemAt's path backwards, from viewport to widget to client. Adding width and height
  // gives the exclusive right and bottom edges of a RECT.
  RECT ItemRect(int index) override {
    const QRect r = list_->visualRect(model_->index(index, 0));
    const QPoint at = list_->viewport()->mapTo(list_, r.topLeft()) - ClientOffset();
    return RECT{at.x(), at.y(), at.x() + r.width(), at.y() + r.height()};
  }

  int ItemHeight() override { return QFontMetrics(list_->font()).height(); }

  void EnsureVisible(int index) override { list_->scrollTo(model_->index(index, 0)); }

 private:
  ListBoxState* state_;
  ListWidget* list_;
  ItemsModel* model_;  // Owned by the widget.
};

class ComboWidget : public QComboBox {
 public:
  ComboWidget(HWND hwnd, QWidget* parent) : QComboBox(parent), hwnd_(hwnd) {}

  // The parent hears of the closing once Qt is done with the drop-down (and
  // so after the choice made in it).
  void hidePopup() override {
    // Read before the base class closes the drop-down. A call while it is already closed would
    // otherwise report a second closing.
    const bool was = view()->isVisible();
    QComboBox::hidePopup();
    if (!was) return;
    // Two turns of Qt's queue: the choice, queued after this, goes first.
    const HWND hwnd = hwnd_;
    // The first call only queues the second. A choice queued in between therefore runs before the
    // closing is told. With the widget as context, Qt drops either call if the widget is destroyed
    // first, and the inner one looks the state up again from the window handle, as the control may
    // have changed meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, hwnd] {
          QMetaObject::invokeMethod(
              this,
              [hwnd] {
                if (ComboBoxState* state = ComboBoxStateOf(hwnd)) state->ClosedOnScreen();
              },
              Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
  }

 private:
  HWND hwnd_;
};

// Puts a QComboBox over a ComboBoxState. Items, selection and text go to the widget through the
// refresh methods; choices, closings and typed text come back through ChosenOnScreen,
// ClosedOnScreen and EditChangedOnScreen.
class ComboBoxPeer : public QtPeer, public ComboView {
 public:
  ComboBoxPeer(HWND hwnd, ComboBoxState& state, ComboWidget* combo)
      : QtPeer(hwnd, combo),
        state_(&state),
        combo_(combo),
        model_(new ItemsModel(&state.items, combo)) {
    // The kind is a number in the low two bits, not separate flags: CBS_DROPDOWNLIST is 3 and
    // shares bits with both CBS_SIMPLE (1) and CBS_DROPDOWN (2), so it is compared as a whole.
    const DWORD kind = StyleOf(hwnd) & 0x3;
    // An editable combo box gets its line edit here, so this comes before lineEdit() is asked for;
    // a drop-down list has none and gets null.
    combo->setEditable(kind == CBS_SIMPLE || kind == CBS_DROPDOWN);
    combo->setModel(model_);
    // By default Qt adds typed text as a new item on Enter, but the items belong to the control.
    combo->setInsertPolicy(QComboBox::NoInsert);
    WatchInput(combo);
    if (QLineEdit* edit = combo->lineEdit()) {
      WatchInput(edit);
      edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // Queued: the parent hears of the choice once Qt is done with the
    // drop-down, so it may do anything with the combo box.
    QObject::connect(
        combo, &QComboBox::activated, combo,
        [hwnd](int index) {
          if (ComboBoxState* chosen = ComboBoxStateOf(hwnd)) chosen->ChosenOnScreen(index);
        },
        Qt::QueuedConnection);
    state.view = this;
    SetWindowImageKind(hwnd, ImageKind::kOverlay);
    RefreshFont();
    RefreshSelection();
    RefreshText();
  }

  ~ComboBoxPeer() override {
    combo_->disconnect();
    if (QLineEdit* edit = combo_->lineEdit()) edit->disconnect();
    if (ComboBoxStateOf(hwnd()) == state_) state_->view = nullptr;
  }

  // Client and widget coordinates are the same for a combo box.
  QPoint ClientOffset() const override { return QPoint(); }

  void Inserted(int first, int count) override { model_->Inserted(first, count); }
  void Removed(int first, int count) override { model_->Removed(first, count); }
  void Reset() override { model_->Reset(); }

  void RefreshSelection() override {
    combo_->setCurrentIndex(state_->selected);
    // Setting the index makes Qt copy the item's text into the edit field, so the control's own
    // text is put back afterwards.
    RefreshText();
  }

  void RefreshText() override {
    QLineEdit* edit = combo_->lineEdit();
    if (edit == nullptr) return;
    const QString text = AnsiToQString(state_->edit_text);
    // setText moves the cursor to the end, so an equal text is left alone.
    if (edit->text() != text) edit->setText(text);
  }

  void RefreshFont() override {
    combo_->setFont(QFontOf(state_->font));
    const int line = QFontMetrics(combo_->font()).height();
    // Turns a height in pixels into rows: 200 with a line of 16 gives 12. The inner max avoids
    // dividing by zero and the outer one keeps at least one row.
    combo_->setMaxVisibleItems(std::max(1, state_->dropped_height / std::max(line, 1)));
  }

  void ShowDropDown(bool show) override {
    if (show) {
      combo_->showPopup();
    } else {
      combo_->hidePopup();
    }
  }

  bool DroppedDown() override { return combo_->view()->isVisible(); }

  // The edit field's keys: its editor does the editing and reports the text.
  void ForwardKey(UINT message, WPARAM wparam, LPARAM /*lparam*/) override {
    QLineEdit* edit = combo_->lineEdit();
    if (edit == nullptr) return;
    if (message == WM_CHAR) {
      if (wparam == '\b') {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        PassThrough(edit, &press);
      } else if (wparam >= 0x20) {
        const QString text = AnsiToQString(std::string(1, static_cast<char>(wparam)));
        // The line edit inserts the event's text, so the key code need not be known.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        PassThrough(edit, &press);
      }
    } else if (message == WM_KEYDOWN) {
      const int key = wparam == VK_DELETE ? static_cast<int>(Qt::Key_Delete) : QtKeyOf(wparam);
      if (key == 0) return;
      Qt::KeyboardModifiers modifiers;
      // GetKeyState sets the high bit while the key is down, which makes the result negative.
      if (GetKeyState(VK_SHIFT) < 0) modifiers |= Qt::ShiftModifier;
      QKeyEvent press(QEvent::KeyPress, key, modifiers);
      PassThrough(edit, &press);
    }
    // Reports the whole text after the key, even if it only moved the caret. The state is looked
    // up again first, in case handling the key took it from the window.
    const std::string now = QStringToAnsi(edit->text());
    if (ComboBoxStateOf(hwnd()) == state_) state_->EditChangedOnScreen(now);
  }

 private:
  ComboBoxState* state_;
  ComboWidget* combo_;
  ItemsModel* model_;  // Owned by the widget.
};

}  // namespace

// Returns null if the window's control is not a list box. The new widget is a child of parent, and
// the peer works on the state the window holds.
std::unique_ptr<QtPeer> MakeListBoxPeer(WindowRecord& window, QWidget* parent) {
  auto* state = dynamic_cast<ListBoxState*>(window.control.get());
  if (state == nullptr) return nullptr;
  return std::make_unique<ListBoxPeer>(window.self, *state, new ListWidget(window.self, parent));
}

// The same for a combo box: any other kind of control gives null, and no widget is made.
std::unique_ptr<QtPeer> MakeComboBoxPeer(WindowRecord& window, QWidget* parent) {
  auto* state = dynamic_cast<ComboBoxState*>(window.control.get());
  if (state == nullptr) return nullptr;
  return std::make_unique<ComboBoxPeer>(window.self, *state, new ComboWidget(window.self, parent));
}

}  // namespace plat
