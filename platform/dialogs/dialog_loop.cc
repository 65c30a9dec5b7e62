// The modal loop of DialogBox: the owner disabled while the dialog runs, the
// queue read and dispatched (the dialog's keys through IsDialogMessage), the
// owner told when the loop has nothing to do, and everything put back at the
// end.
#include <cstdio>

#include "platform/api/dialog.h"
#include "platform/api/input.h"
#include "platform/api/window.h"
#include "platform/core/core.h"
#include "platform/dialogs/dialog_manager.h"

namespace plat {
namespace {

// Showing a modal dialog makes it the active window: the focus goes into
// it unless WM_INITDIALOG put it there already.
void Activate(HWND dialog) {
  ShowWindow(dialog, SW_SHOWNORMAL);
  if (!IsWindow(dialog) || IsSelfOrDescendant(dialog, GetFocus())) return;
  const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (first) {
    DialogSetFocus(dialog, first);
  } else {
    SetFocus(dialog);
  }
}

bool SendsIdle(HWND dialog, HWND owner) {
  return owner && IsWindow(owner) && (GetWindowLong(dialog, GWL_STYLE) & DS_NOIDLEMSG) == 0;
}

// Runs until the dialog ends; -1 when the loop had to stop without an end.
int Loop(HWND dialog, HWND owner) {
  bool idle_told = false;
  for (;;) {
    const DialogState* state = DialogStateOf(dialog);
    if (state == nullptr) return -1;  // Destroyed under the loop.
    if (state->ended) return state->result;
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      idle_told = false;
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // For the program's own loop.
        return -1;
      }
      if (!IsDialogMessage(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    if (!idle_told) {
      idle_told = true;
      if (SendsIdle(dialog, owner)) {
        SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, static_cast<LPARAM>(dialog.value()));
      }
      continue;
    }
    if (!WaitForNextMessage()) {
      std::fputs(
          "DialogBox: no message can arrive (the queue is empty and no timer is set), so the "
          "dialog can never end; returning -1\n",
          stderr);
      return -1;
    }
  }
}

}  // namespace

int RunModalDialog(HWND dialog, HWND owner, HWND focus_before) {
  const HWND top = TopLevelOf(owner);
  const bool disabled = top && top != dialog && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  if (const DialogState* state = DialogStateOf(dialog); state != nullptr && !state->ended) {
    Activate(dialog);
  }
  const int result = Loop(dialog, owner);
  // The owner first, so that it can take the focus back once the dialog goes.
  if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  ReturnFocusAfterModal(focus_before, top);
  return result;
}

}  // namespace plat
