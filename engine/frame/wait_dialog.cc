#include "frame/wait_dialog.h"

#include <string>

#include "platform/api/controls.h"
#include "platform/api/dialog.h"
#include "platform/api/gdi.h"
#include "platform/api/resources.h"
#include "platform/api/screen.h"
#include "platform/api/window.h"

// The wait dialog's pictures, embedded from wait_bitmaps/ by the build.
extern const EmbeddedFile kWaitPictures[];
extern const int kWaitPicturesCount;

namespace quil::frame {
namespace {

constexpr char kEngineModule[] = "QUILBASE";
constexpr char kWaitTemplate[] = "TIMER WAIT";
constexpr char kWaitClassName[] = "QX DB Wait Class";
constexpr char kMaskBitmap[] = "PC_TIMER_MASK";

// The "TIMER WAIT" template. The picture is a static that paints nothing but
// the dialog's background, so the frames the dialog draws into it stay.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DialogItem kWaitItems[] = {
    {"STATIC", "Please Wait", -1, kChild | SS_CENTER, 54, 11, 56, 9},
    {"STATIC", "", -1, kChild | SS_BLACKFRAME, 50, 7, 64, 17},
    {"STATIC", "", -1, kChild | SS_BLACKFRAME, 60, 31, 98, 46},
    {"STATIC", "", WaitDialog::kTextId, kChild | SS_LEFT, 63, 34, 92, 40},
    {"STATIC", "", WaitDialog::kPictureId, kChild | SS_LEFT, 6, 29, 48, 48},
    {"STATIC", "", WaitDialog::kProgressId, kChild | SS_CENTER, 127, 11, 23, 13},
};
constexpr DialogTemplate kWaitDialog = {WS_POPUP | WS_DLGFRAME | DS_SETFONT,
                                        10,
                                        35,
                                        164,
                                        83,
                                        nullptr,
                                        "Helv",
                                        8,
                                        kWaitItems,
                                        std::size(kWaitItems),
                                        kWaitClassName};

// The engine's module, which holds the dialog's template and pictures.
HINSTANCE g_engine = nullptr;

BOOL WaitDialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG: TheWaitDialog().OnInit(hwnd); return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(hwnd, &paint)) EndPaint(hwnd, &paint);
      TheWaitDialog().OnPaint();
      return TRUE;
    }
    case WM_TIMER:
      if (wparam == WaitDialog::kTimerId) TheWaitDialog().OnTimer();
      return TRUE;
    case WM_DESTROY: KillTimer(hwnd, WaitDialog::kTimerId); return TRUE;
  }
  return FALSE;
}

}  // namespace

// The engine's module with the template and the pictures, and the wait
// dialog's class: the dialog class's procedure with the hourglass over it.
bool RegisterWaitDialog() {
  const HINSTANCE engine = RegisterModule(kEngineModule);
  if (engine == nullptr || !RegisterDialogTemplate(engine, kWaitTemplate, &kWaitDialog)) {
    return false;
  }
  for (int i = 0; i < kWaitPicturesCount; ++i) {
    const EmbeddedFile& file = kWaitPictures[i];
    const std::string name(file.name);
    // "pc_1.bmp" is "PC_1": resource names compare without regard to case.
    RegisterBitmapResource(engine, name.substr(0, name.find('.')).c_str(), file.data, file.size);
  }
  WNDCLASS existing;
  if (!GetClassInfo(engine, kWaitClassName, &existing)) {
    WNDCLASS window_class;
    window_class.style = CS_SAVEBITS;
    window_class.lpfnWndProc = &DefDlgProc;
    window_class.cbWndExtra = DLGWINDOWEXTRA;
    window_class.hInstance = engine;
    window_class.hCursor = LoadCursor(nullptr, IDC_WAIT);
    window_class.lpszClassName = kWaitClassName;
    if (RegisterClass(&window_class) == 0) return false;
  }
  g_engine = engine;
  return true;
}

void WaitDialog::Show(std::string_view text) {
  if (shown()) {
    SetText(text);
    return;
  }
  const HINSTANCE engine = g_engine;
  const HCURSOR previous = GetCursor();
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  ShowCursor(TRUE);
  progress_ = -1;
  progress_text_.clear();
  text_ = std::string(text);
  const LONG instance = MakeProcInstance(&WaitDialogProc, engine);
  window_ = CreateDialog(engine, kWaitTemplate, nullptr, instance);
  if (window_ == nullptr) {
    FreeProcInstance(instance);
    ShowCursor(FALSE);
    SetCursor(previous);
    return;
  }
  proc_instance_ = instance;
  previous_cursor_ = previous;
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

// Centred on the screen, with the text, the timer and the first frame.
void WaitDialog::OnInit(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  MoveWindow(dialog, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
             (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, FALSE);
  SetDlgItemText(dialog, kTextId, text_.c_str());
  SetTimer(dialog, kTimerId, kFramePeriodMs, nullptr);
  frame_ = 0;
}

// The picture is drawn once its control has painted its background, so the
// control's own painting never wipes it.
void WaitDialog::OnPaint() {
  if (!shown()) return;
  UpdateWindow(GetDlgItem(window_, kPictureId));
  DrawFrame("PC_1");
}

// At the top left of the picture control, at the bitmap's own size: the
// mask keeps the control's background where it is white (AND), and the
// frame, black there, shows where it is black (OR).
void WaitDialog::DrawFrame(const std::string& bitmap_name) {
  picture_ = bitmap_name;
  const HWND picture = GetDlgItem(window_, kPictureId);
  const HBITMAP frame = LoadBitmap(g_engine, bitmap_name.c_str());
  const HBITMAP mask = LoadBitmap(g_engine, kMaskBitmap);
  BITMAP info;
  if (frame && mask && GetObject(frame, sizeof info, &info) != 0) {
    const HDC dc = GetDC(picture);
    const HDC memory = CreateCompatibleDC(dc);
    SetTextColor(dc, RGB(0, 0, 0));  // How the monochrome mask's bits come out.
    SetBkColor(dc, RGB(255, 255, 255));
    const HBITMAP old = SelectObject(memory, mask);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCAND);
    SelectObject(memory, frame);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCPAINT);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(picture, dc);
  }
  DeleteObject(frame);
  DeleteObject(mask);
}

void WaitDialog::SetText(std::string_view text) {
  text_ = std::string(text);
  if (!shown()) return;
  SetDlgItemText(window_, kTextId, text_.c_str());
  InvalidateRect(window_, nullptr, TRUE);
  UpdateWindow(window_);
}

void WaitDialog::Tick(LPARAM progress) {
  progress_ = static_cast<int>(progress);
  if (!shown()) return;
  MSG message;
  if (PeekMessage(&message, window_, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

void WaitDialog::OnTimer() {
  frame_ = frame_ % kFrameCount + 1;
  DrawFrame("PC_" + std::to_string(frame_));
  if (progress_ >= 0) {
    progress_text_ = std::to_string(progress_ / 10) + "%";
    SetDlgItemText(window_, kProgressId, progress_text_.c_str());
    UpdateWindow(GetDlgItem(window_, kProgressId));  // The loop may not run until the next tick.
  }
}

void WaitDialog::Close() {
  if (!shown()) return;
  const HWND window = window_;
  window_ = nullptr;
  DestroyWindow(window);
  FreeProcInstance(proc_instance_);
  proc_instance_ = 0;
  ShowCursor(FALSE);
  SetCursor(previous_cursor_);
}

WaitDialog& TheWaitDialog() {
  static WaitDialog dialog;
  return dialog;
}

}  // namespace quil::frame
