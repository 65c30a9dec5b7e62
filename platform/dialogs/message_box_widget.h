// The message box on a screen: a QMessageBox with the box's buttons, icon
// and default button, run in a loop of the layer's own so that the queue
// keeps going while it is open. The Qt backend shows boxes through this;
// tests call it directly on the headless screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/api/types.h"

class QWidget;

namespace plat {

// The buttons of a box's flags, as ids (IDOK ...) in their classic order.
std::vector<int> MessageBoxButtons(UINT flags);

// Shows the box and returns the id of the button chosen. `opened`, when
// given, is called once with the box's widget (a QMessageBox) the first
// time the loop has nothing to do, so a test can press its buttons. When
// nothing can ever arrive, or WM_QUIT comes (it is posted again), the box
// closes and the default button answers.
int RunScreenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags,
                        const std::function<void(QWidget*)>& opened = {});

}  // namespace plat
