// What the controls' Qt widgets share: the peer base that watches a
// control's widgets, colours from WM_CTLCOLOR as a palette, and fonts.
// Included by the controls' *_widget.cc files only.
#pragma once

#include <memory>

#include <QPalette>
#include <QWidget>

#include "platform/controls/controls.h"
#include "platform/qt/qt_peer.h"

namespace plat {

// Applies what the parent answers to WM_CTLCOLOR to `widget`'s palette:
// the brush as the `background` role, the text colour as the `text` role;
// an answer of 0 gives back `natural`. Called as the widget paints; returns
// the answer.
ControlColors ApplyControlColors(QWidget* widget, HWND hwnd, WORD kind, const QPalette& natural,
                                 QPalette::ColorRole background, QPalette::ColorRole text);

// A Qt mouse event for a view's own widget from a mouse message (client
// coordinates of `hwnd`, whose client area starts at `offset` in `target`).
std::unique_ptr<QEvent> MouseEventFor(UINT message, POINT point, WPARAM keys, QWidget* target,
                                      QPoint offset);

// The Qt key of the caret keys, for views that let their widget move a caret.
int QtKeyOf(int virtual_key);

std::unique_ptr<QtPeer> MakeEditPeer(WindowRecord& window, QWidget* parent);
std::unique_ptr<QtPeer> MakeListBoxPeer(WindowRecord& window, QWidget* parent);
std::unique_ptr<QtPeer> MakeComboBoxPeer(WindowRecord& window, QWidget* parent);
std::unique_ptr<QtPeer> MakeButtonPeer(WindowRecord& window, QWidget* parent);
std::unique_ptr<QtPeer> MakeScrollBarPeer(WindowRecord& window, QWidget* parent);

}  // namespace plat
