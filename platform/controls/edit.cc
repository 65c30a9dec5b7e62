// The edit control: single-line and multi-line text with its ES_ styles,
// the EM_ messages, typing, deleting, the clipboard and one level of undo.
// Every change goes through Insert, which applies the limits and sends the
// notifications; the view only shows the model and moves the caret.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/charset.h"
#include "platform/api/screen.h"
#include "platform/controls/controls.h"
#include "platform/core/core.h"

namespace plat {
namespace {

// Runs the edit control on an EditModel kept with the window, with or without a view in front.
// EditProc finds the state that WM_NCCREATE stored and hands the later messages to Dispatch.
// Typing, pasting, deleting and EM_REPLACESEL meet in Insert, which tries the change on a copy of
// the model first; undo and WM_SETTEXT alter the model directly. Positions are byte offsets into
// the text, and questions about lines go through LineStarts, so their answers follow the view's
// wrapping when there is any.
constexpr int kMaxLimit = 0xFFFF;  // EM_LIMITTEXT(0).

// The style is read from the window record at each use, so a change of style counts from the next
// message on. A window that is gone reads as having no styles.
DWORD StyleOf(const EditState& s) {
  const WindowRecord* w = FindWindowRecord(s.hwnd);
  return w == nullptr ? 0 : w->style;
}

bool ReadOnly(const EditState& s) {
  return (StyleOf(s) & ES_READONLY) != 0;
}

// Case styles apply to every text that enters; the OEM round trip only to
// typed characters, as on the original.
void ApplyCase(DWORD style, std::string& text) {
  if (text.empty()) return;
  const auto length = static_cast<UINT>(text.size());
  if ((style & ES_UPPERCASE) != 0) AnsiUpperBuff(text.data(), length);
  if ((style & ES_LOWERCASE) != 0) AnsiLowerBuff(text.data(), length);
}

std::string Typed(const EditState& s, char c) {
  std::string text(1, c);
  const DWORD style = StyleOf(s);
  ApplyCase(style, text);
  // The character goes to the OEM set and back in place, so one without an OEM counterpart shows
  // at once as its substitute.
  if ((style & ES_OEMCONVERT) != 0) {
    AnsiToOemBuff(text.data(), text.data(), 1);
    OemToAnsiBuff(text.data(), text.data(), 1);
  }
  return text;
}

// A single-line edit is one line starting at 0. Otherwise the view's wrapped lines win, and the
// hard breaks serve when there is no view or it does not wrap; the same text can thus have
// different line numbers with and without a view.
std::vector<int> LineStarts(EditState& s) {
  if (!s.model.multiline()) return {0};
  if (s.view != nullptr) {
    std::vector<int> wrapped = s.view->WrappedLineStarts();
    if (!wrapped.empty()) return wrapped;
  }
  return s.model.HardLineStarts();
}

int LineOf(const std::vector<int>& starts, int pos) {
  const auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  return static_cast<int>(it - starts.begin()) - 1;
}

// The end of line `line` before its break.
int LineEnd(const EditState& s, const std::vector<int>& starts, std::size_t line) {
  if (line + 1 >= starts.size()) return s.model.size();
  int end = starts[line + 1];
  // Back over the break that ends the line (a wrapped line has none).
  for (int back = 3; back >= 2; --back) {
    if (end - back >= starts[line] && s.model.BreakAt(end - back) == back) return end - back;
  }
  return end;
}

void RefreshView(EditState& s) {
  if (s.view != nullptr) s.view->Refresh();
}

void NotifyChange(EditState& s) {
  // EN_UPDATE goes out before the view shows the new text and EN_CHANGE after it; the model
  // already holds the change at both.
  NotifyParent(s.hwnd, EN_UPDATE);
  RefreshView(s);
  NotifyParent(s.hwnd, EN_CHANGE);
}

// Replaces the selection with `text`. `honor_limit` is for what the user or
// EM_REPLACESEL enters: the text limit cuts it, and an edit that may not
// scroll refuses what would not show.
void Insert(EditState& s, const std::string& text, bool honor_limit) {
  // Working on a copy means that a refused change leaves the text and selection as they were.
  EditModel candidate = s.model;
  const EditModel::Change change = candidate.Replace(text, honor_limit ? s.limit : -1);
  // This comes before the test for a change, so the parent hears of a full field even when none of
  // the text got in.
  if (change.cut) NotifyParent(s.hwnd, EN_MAXTEXT);
  if (!change.changed) return;
  // Only a view can measure text, so without one the character limit alone applies. A multi-line
  // edit without ES_AUTOVSCROLL is held to its height, a single-line one without ES_AUTOHSCROLL to
  // its width.
  if (honor_limit && s.view != nullptr) {
    const DWORD style = StyleOf(s);
    const bool refused = s.model.multiline()
                             ? (style & ES_AUTOVSCROLL) == 0 && !s.view->FitsHeight(candidate)
                             : (style & ES_AUTOHSCROLL) == 0 && !s.view->FitsWidth(candidate);
    if (refused) {
      NotifyParent(s.hwnd, EN_MAXTEXT);
      return;
    }
  }
  s.model = std::move(candidate);
  s.modified = true;
  NotifyChange(s);
}

void DeleteSelectionOr(EditState& s, bool forward) {
  if (ReadOnly(s)) return;
  // With no selection, the neighbouring character is selected first, so both cases become a
  // replacement by nothing. If there is nowhere to step, the caret comes back unchanged and no
  // notification is sent.
  if (!s.model.has_selection()) {
    const int caret = s.model.caret();
    const int other = forward ? s.model.Next(caret) : s.model.Previous(caret);
    if (other == caret) return;
    s.model.Select(caret, other);
  }
  // Deleting is exempt from the limit and the fit tests, so text that a program set beyond them
  // can still be shortened.
  Insert(s, std::string(), false);
}

std::string SelectedText(const EditState& s) {
  return s.model.text().substr(static_cast<std::size_t>(s.model.start()),
                               static_cast<std::size_t>(s.model.end() - s.model.start()));
}

// OnCopy refuses hidden text, and the cut commands ask here too, so that a password is not removed
// without having been copied. A password character of 0 means the text is not hidden.
bool Hidden(const EditState& s) {
  return (StyleOf(s) & ES_PASSWORD) != 0 && s.password_char != 0;
}

void OnCopy(const EditState& s) {
  if (s.model.has_selection() && !Hidden(s)) SetClipboardAnsi(SelectedText(s));
}

void OnPaste(EditState& s) {
  if (ReadOnly(s)) return;
  std::string text = ClipboardAnsi();
  // A single-line edit takes the text up to its first break: "ab\r\ncd" enters as "ab". Without a
  // break, find_first_of gives npos and substr keeps everything.
  if (!s.model.multiline()) text = text.substr(0, text.find_first_of("\r\n"));
  ApplyCase(StyleOf(s), text);
  Insert(s, text, true);
}

void OnUndo(EditState& s) {
  if (!s.model.CanUndo()) return;
  s.model.Undo();
  // Undo does not pass through Insert, so it marks the text as modified and notifies by itself.
  s.modified = true;
  NotifyChange(s);
}

void OnChar(EditState& s, char c) {
  // As a signed char, 0xE9 would be -23 and fall under the test for codes below 0x20; as unsigned
  // it is 233 and gets typed.
  const auto byte = static_cast<unsigned char>(c);
  switch (byte) {
    case 0x03: OnCopy(s); return;   // Ctrl+C
    case 0x16: OnPaste(s); return;  // Ctrl+V
    case 0x18:                      // Ctrl+X
      OnCopy(s);
      if (!Hidden(s)) DeleteSelectionOr(s, true);
      return;
    case 0x1A: OnUndo(s); return;  // Ctrl+Z
    case '\b': DeleteSelectionOr(s, false); return;
    // Either character enters the full "\r\n" pair, the form of break that the model's lines are
    // built on.
    case '\r':
    case '\n':
      if (s.model.multiline() && !ReadOnly(s)) Insert(s, "\r\n", true);
      return;
    case '\t':
      if (s.model.multiline() && !ReadOnly(s)) Insert(s, "\t", true);
      return;
  }
  if (byte < 0x20 || byte == 0x7F || ReadOnly(s)) return;
  Insert(s, Typed(s, c), true);
}

// Caret keys without a screen: by characters and by hard lines.
void NavigateModel(EditState& s, int vk, bool shift, bool control) {
  const EditModel& m = s.model;
  const std::vector<int> starts = LineStarts(s);
  const int caret = m.caret();
  const auto line = static_cast<std::size_t>(LineOf(starts, caret));
  int to = caret;
  switch (vk) {
    case VK_LEFT: to = m.Previous(caret); break;
    case VK_RIGHT: to = m.Next(caret); break;
    case VK_HOME: to = control ? 0 : starts[line]; break;
    case VK_END: to = control ? m.size() : LineEnd(s, starts, line); break;
    case VK_UP:
    case VK_PRIOR:
      if (line > 0) {
        // The page keys move by one line as the arrows do, since there is no page height to go by
        // here.
        to = std::min(starts[line - 1] + (caret - starts[line]), LineEnd(s, starts, line - 1));
      }
      break;
    case VK_DOWN:
    case VK_NEXT:
      if (line + 1 < starts.size()) {
        // The caret keeps its column unless the target line is shorter. With a caret at 7 in a
        // line starting at 0, and a next line from 10 to 12, min(10 + 7, 12) puts it at 12.
        to = std::min(starts[line + 1] + (caret - starts[line]), LineEnd(s, starts, line + 1));
      }
      break;
    default: return;
  }
  // With Shift the anchor stays and only the caret moves; without it both land on `to`, which
  // clears the selection.
  s.model.Select(shift ? m.anchor() : to, to);
}

void OnKeyDown(EditState& s, int vk) {
  // GetKeyState sets the high bit while a key is down, which makes the result negative.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  switch (vk) {
    case VK_DELETE:
      if (shift) {
        OnCopy(s);
        if (!Hidden(s)) DeleteSelectionOr(s, true);
      } else {
        DeleteSelectionOr(s, true);
      }
      return;
    case VK_INSERT:
      if (shift) OnPaste(s);
      if (control) OnCopy(s);
      return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
      if (!s.model.multiline() &&
          (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT)) {
        return;
      }
      // The view gets the key first because it knows the visual lines, and it stores the new
      // selection itself. When the model moves the caret instead, the view has to be told.
      if (s.view == nullptr || !s.view->Navigate(vk, shift, control)) {
        NavigateModel(s, vk, shift, control);
        if (s.view != nullptr) s.view->RefreshSelection();
      }
      return;
  }
}

void OnMouse(EditState& s, UINT message, WPARAM keys, LPARAM lparam) {
  // The words are signed: during a capture the mouse can be left of or above the client area, and
  // 0xFFFE then has to read as -2.
  const POINT point{static_cast<std::int16_t>(LOWORD(lparam)),
                    static_cast<std::int16_t>(HIWORD(lparam))};
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != s.hwnd) SetFocus(s.hwnd);
      if (!IsWindow(s.hwnd)) return;
      SetCapture(s.hwnd);
      break;
    case WM_MOUSEMOVE:
      // Moves count only during a drag, that is while this edit holds the capture.
      if (GetCapture() != s.hwnd) return;
      break;
    case WM_LBUTTONUP:
      if (GetCapture() == s.hwnd) ReleaseCapture();
      break;
  }
  if (s.view != nullptr) s.view->Mouse(message, point, keys);
}

void OnSetText(EditState& s, LPCSTR text) {
  std::string value = text != nullptr ? text : "";
  ApplyCase(StyleOf(s), value);
  // Text from a program goes straight into the model, past the typing limit and the fit tests.
  s.model.SetText(value);
  // Cleared before the notifications, so a parent that asks EM_GETMODIFY while handling them gets
  // FALSE.
  s.modified = false;
  // A multi-line edit says nothing when a program sets its text.
  if (!s.model.multiline()) {
    NotifyChange(s);
  } else {
    RefreshView(s);
  }
}

LRESULT CopyOut(const std::string& text, WPARAM size, LPARAM lparam) {
  auto* buffer = reinterpret_cast<char*>(lparam);
  if (buffer == nullptr || size == 0) return 0;
  // `size` counts the terminator: "hello" with a size of 4 copies "hel" and returns 3. The test
  // for 0 above keeps the subtraction from wrapping round to a huge count.
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT OnGetDlgCode(const EditState& s, LPARAM lparam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (!s.model.multiline()) return code;
  code |= DLGC_WANTALLKEYS;
  const auto* msg = reinterpret_cast<const MSG*>(lparam);
  // lParam may carry the key message being decided on. Escape, Tab without Ctrl, and Enter without
  // ES_WANTRETURN are then given up, so the dialog can use them; with no message, the general
  // answer stands.
  if (msg != nullptr && msg->message == WM_KEYDOWN) {
    const bool wants_return = (StyleOf(s) & ES_WANTRETURN) != 0;
    if (msg->wParam == VK_ESCAPE || (msg->wParam == VK_RETURN && !wants_return) ||
        (msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0)) {
      code &= ~DLGC_WANTALLKEYS;
    }
  }
  return code;
}

LRESULT OnSetSel(EditState& s, LPARAM lparam) {
  const int start = static_cast<std::int16_t>(LOWORD(lparam));
  int end = static_cast<std::int16_t>(HIWORD(lparam));
  // A start of -1 removes the selection at the caret. An end that is negative or past the text
  // means the end of the text, so 0 and -1 select everything.
  if (start == -1) {
    s.model.Select(s.model.caret(), s.model.caret());
  } else {
    if (end < 0 || end > s.model.size()) end = s.model.size();
    s.model.Select(start, end);
  }
  if (s.view != nullptr) s.view->RefreshSelection();
  return TRUE;
}

LRESULT OnLineIndex(EditState& s, WPARAM wparam) {
  const std::vector<int> starts = LineStarts(s);
  int line = static_cast<std::int16_t>(wparam);
  // -1 (0xFFFF in wParam) asks for the caret's line; a line number out of range is answered with
  // -1.
  if (line == -1) line = LineOf(starts, s.model.caret());
  if (line < 0 || line >= static_cast<int>(starts.size())) return -1;
  return starts[static_cast<std::size_t>(line)];
}

LRESULT OnLineLength(EditState& s, WPARAM wparam) {
  const std::vector<int> starts = LineStarts(s);
  const int index = static_cast<std::int16_t>(wparam);
  if (index == -1) {
    // The characters of the selection's lines that are not selected.
    const auto first = static_cast<std::size_t>(LineOf(starts, s.model.start()));
    const auto last = static_cast<std::size_t>(LineOf(starts, s.model.end()));
    // In "hello\r\nworld" with 2 to 9 selected, 2 characters lie before the selection and 12 - 9 =
    // 3 after it, so the answer is 5.
    return (s.model.start() - starts[first]) + (LineEnd(s, starts, last) - s.model.end());
  }
  // The argument is a character position, not a line number: 8 in "hello\r\nworld" lies in the
  // second line and gives 5.
  const auto line = static_cast<std::size_t>(LineOf(starts, std::clamp(index, 0, s.model.size())));
  return LineEnd(s, starts, line) - starts[line];
}

LRESULT OnLineFromChar(EditState& s, WPARAM wparam) {
  const int index = static_cast<std::int16_t>(wparam);
  // -1 asks for the line where the selection starts; other positions are held within the text, so
  // LineOf has a line to find.
  const int pos = index == -1 ? s.model.start() : std::clamp(index, 0, s.model.size());
  return LineOf(LineStarts(s), pos);
}

// EM_GETLINE: the buffer's first word holds its size; the line is copied
// without a terminator.
LRESULT OnGetLine(EditState& s, WPARAM wparam, LPARAM lparam) {
  auto* buffer = reinterpret_cast<char*>(lparam);
  if (buffer == nullptr) return 0;
  // The size is read low byte first, and before the copy, which overwrites these two bytes.
  const auto room = static_cast<std::size_t>(static_cast<unsigned char>(buffer[0]) |
                                             (static_cast<unsigned char>(buffer[1]) << 8));
  const std::vector<int> starts = LineStarts(s);
  const std::size_t line = s.model.multiline() ? static_cast<std::size_t>(wparam) : 0;
  if (line >= starts.size()) return 0;
  const int begin = starts[line];
  const int length = LineEnd(s, starts, line) - begin;
  // The returned count is how the caller learns where the line ends in the buffer.
  const std::size_t n = std::min(room, static_cast<std::size_t>(length));
  std::copy_n(s.model.text().data() + begin, n, buffer);
  return static_cast<LRESULT>(n);
}

// The style bit is the only record of the read-only state, so there is no flag in EditState to
// keep in step.
LRESULT OnSetReadOnly(const EditState& s, WPARAM wparam) {
  const LONG style = GetWindowLong(s.hwnd, GWL_STYLE);
  SetWindowLong(s.hwnd, GWL_STYLE,
                wparam != 0 ? (style | static_cast<LONG>(ES_READONLY))
                            : (style & ~static_cast<LONG>(ES_READONLY)));
  return TRUE;
}

LRESULT OnScroll(EditState& s, WPARAM code) {
  if (!s.model.multiline() || s.view == nullptr) return 0;
  switch (code) {
    case SB_LINEUP: s.view->ScrollLines(-1); return TRUE;
    case SB_LINEDOWN: s.view->ScrollLines(1); return TRUE;
    // A page is a fixed eight lines, whatever the height of the view.
    case SB_PAGEUP: s.view->ScrollLines(-8); return TRUE;
    case SB_PAGEDOWN: s.view->ScrollLines(8); return TRUE;
  }
  return 0;
}

// A multi-line edit with a window scroll bar scrolls that way by itself; a
// multi-line edit never hides what is typed.
LRESULT OnNcCreate(WindowRecord& w, WPARAM wparam, LPARAM lparam) {
  const bool multiline = (w.style & ES_MULTILINE) != 0;
  if (multiline) {
    if ((w.style & WS_VSCROLL) != 0) w.style |= ES_AUTOVSCROLL;
    if ((w.style & WS_HSCROLL) != 0) w.style |= ES_AUTOHSCROLL;
    w.style &= ~ES_PASSWORD;
  }
  auto state = std::make_unique<EditState>(w.self, multiline);
  const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
  if (cs != nullptr && cs->lpszName != nullptr &&
      reinterpret_cast<std::uintptr_t>(cs->lpszName) >= 0x10000) {
    std::string text = cs->lpszName;
    ApplyCase(w.style, text);
    // The first text goes into the model directly, so creating the control sends the parent no
    // EN_CHANGE.
    state->model.SetText(text);
  }
  // The window record owns the state from here on. It is attached before DefWindowProc, so
  // messages sent to the window during that call already find it.
  w.control = std::move(state);
  return DefWindowProc(w.self, WM_NCCREATE, wparam, lparam);
}

LRESULT Dispatch(EditState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETTEXT: OnSetText(s, reinterpret_cast<LPCSTR>(lparam)); return TRUE;
    case WM_GETTEXT: return CopyOut(s.model.text(), wparam, lparam);
    case WM_GETTEXTLENGTH: return s.model.size();
    case WM_CHAR: OnChar(s, static_cast<char>(wparam)); return 0;
    case WM_KEYDOWN: OnKeyDown(s, wparam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: OnMouse(s, message, wparam, lparam); return 0;
    case WM_SETFOCUS:
      s.focused = true;
      if (s.view != nullptr) s.view->RefreshSelection();
      NotifyParent(s.hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      NotifyParent(s.hwnd, EN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE: return OnGetDlgCode(s, lparam);
    case WM_SETFONT:
      s.font = HFONT(wparam);
      if (s.view != nullptr) s.view->RefreshFont();
      return 0;
    case WM_GETFONT: return s.font.value();
    case WM_COPY: OnCopy(s); return 0;
    case WM_CUT:
      OnCopy(s);
      if (!Hidden(s)) DeleteSelectionOr(s, true);
      return 0;
    case WM_PASTE: OnPaste(s); return 0;
    case WM_CLEAR:
      if (s.model.has_selection()) DeleteSelectionOr(s, true);
      return 0;
    case WM_UNDO:
    case EM_UNDO: OnUndo(s); return TRUE;
    // The view does the drawing. Validating is still needed, since an area left invalid would
    // bring WM_PAINT again and again.
    case WM_PAINT: ValidateRect(s.hwnd, nullptr); return 0;
    case WM_ERASEBKGND: return TRUE;
    case EM_GETSEL:
      // Start is the low word and end the high one: a selection from 3 to 5 gives 0x00050003.
      return MAKELONG(static_cast<WORD>(s.model.start()), static_cast<WORD>(s.model.end()));
    case EM_SETSEL: return OnSetSel(s, lparam);
    case EM_GETRECT:
      if (auto* rect = reinterpret_cast<RECT*>(lparam)) GetClientRect(s.hwnd, rect);
      return 0;
    case EM_SCROLL: return OnScroll(s, wparam);
    case EM_LINESCROLL:
      if (!s.model.multiline() || s.view == nullptr) return FALSE;
      // The low word is the signed number of lines, negative towards the top; the horizontal count
      // in the high word is not used.
      s.view->ScrollLines(static_cast<std::int16_t>(LOWORD(lparam)));
      return TRUE;
    case EM_GETMODIFY: return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY: s.modified = wparam != 0; return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LineStarts(s).size());
    case EM_LINEINDEX: return OnLineIndex(s, wparam);
    case EM_LINELENGTH: return OnLineLength(s, wparam);
    case EM_LINEFROMCHAR: return OnLineFromChar(s, wparam);
    case EM_GETLINE: return OnGetLine(s, wparam, lparam);
    case EM_REPLACESEL: {
      // A null pointer counts as empty text, which deletes the selection. ReadOnly is not asked,
      // so a program can still change an edit that refuses the user's typing.
      std::string text = lparam != 0 ? reinterpret_cast<LPCSTR>(lparam) : "";
      ApplyCase(StyleOf(s), text);
      Insert(s, text, true);
      return 0;
    }
    // 0 stands for the largest limit, 65535. Text already longer than a new limit stays; the limit
    // is applied at the next entry.
    case EM_LIMITTEXT: s.limit = wparam == 0 ? kMaxLimit : wparam; return 0;
    case EM_CANUNDO: return s.model.CanUndo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: s.model.ForgetUndo(); return 0;
    case EM_FMTLINES: s.format_lines = wparam != 0; return wparam != 0 ? TRUE : FALSE;
    case EM_SETPASSWORDCHAR:
      s.password_char = static_cast<char>(wparam);
      RefreshView(s);
      return 0;
    // The cast keeps a character from 0x80 upwards from coming back as a negative number.
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(s.password_char);
    case EM_GETFIRSTVISIBLELINE: return s.view != nullptr ? s.view->FirstVisibleLine() : 0;
    case EM_SETREADONLY: return OnSetReadOnly(s, wparam);
  }
  return DefWindowProc(s.hwnd, message, wparam, lparam);
}

}  // namespace

EditState* EditStateOf(HWND hwnd) {
  WindowRecord* w = FindWindowRecord(hwnd);
  // The cast gives nullptr for a window that has no control state or that of another kind of
  // control.
  return w == nullptr ? nullptr : dynamic_cast<EditState*>(w->control.get());
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowRecord* w = FindWindowRecord(hwnd);
  if (w == nullptr) return 0;
  // This message creates the state, so it has to be handled before the lookup below, which would
  // find none.
  if (message == WM_NCCREATE) return OnNcCreate(*w, wparam, lparam);
  auto* state = dynamic_cast<EditState*>(w->control.get());
  if (state == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  return Dispatch(*state, message, wparam, lparam);
}

}  // namespace plat
