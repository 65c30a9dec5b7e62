/*
 * Two fixtures for drawing tests. Canvas owns a memory DC with a bitmap selected into it; drawing
 * goes through the DC, and Rows reads the bitmap back as text that Picture joins for messages.
 * TestWindow hands its own pointer to CreateWindow, Proc stores it on WM_NCCREATE, and later
 * messages reach Handle through it. Handle logs each message before acting on it, then answers
 * erase and paint requests from the settings the test gave.
 */
#include "tests/platform/gdi/gdi_fixture.h"

namespace quil::test {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
  HDC screen = GetDC(nullptr);
  bitmap_ = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  previous_ = SelectObject(dc_, bitmap_);
  Clear();
}

Canvas::~Canvas() {
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a DC.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void Canvas::Clear(COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  const RECT all{0, 0, width_, height_};
  // Mapping mode and origins are reset so that `all` means device pixels whatever the test has set
  // up; RestoreDC then gives the test its settings back.
  const int saved = SaveDC(dc_);
  SetMapMode(dc_, MM_TEXT);
  SetWindowOrgEx(dc_, 0, 0, nullptr);
  SetViewportOrgEx(dc_, 0, 0, nullptr);
  FillRect(dc_, &all, brush);
  RestoreDC(dc_, saved);
  DeleteObject(brush);
}

// Read through GetDIBits, so that the DC's clip and mapping do not matter.
std::vector<std::string> Canvas::Rows() const {
  BITMAPINFO info;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // Top row first.
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
  GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_), pixels.data(), &info, DIB_RGB_COLORS);
  std::vector<std::string> rows;
  for (int y = 0; y < height_; ++y) {
    std::string row;
    for (int x = 0; x < width_; ++x) {
      // The top byte of a 32-bit pixel carries no colour, so it is masked off before comparing:
      // 0xFF000000 still counts as black.
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF;
      row += p == 0xFFFFFF ? '.' : p == 0 ? '#' : 'o';
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Picture(const std::vector<std::string>& rows) {
  std::string out = "\n";
  for (const std::string& row : rows)
    out += row + "\n";
  return out;
}

namespace {

constexpr char kClassName[] = "GdiTestWindow";

}  // namespace

TestWindow::TestWindow(int width, int height, PaintFn paint, HBRUSH background, HWND parent, int id)
    : paint_(std::move(paint)), background_(background) {
  // A function-local static registers the class once per process, however many windows the tests
  // create.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = &TestWindow::Proc;
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
  hwnd_ = CreateWindow(kClassName, "", style, 0, 0, width, height, parent,
                       HMENU(static_cast<std::uint16_t>(id)), nullptr, this);
}

TestWindow::~TestWindow() {
  // The window may already be gone, for example destroyed along with its parent.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

LRESULT TestWindow::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);
  // WM_NCDESTROY is the last message, so the link is cut here; `self` still handles this one.
  if (message == WM_NCDESTROY) SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
  // Messages arrive before CreateWindow returns, and Handle needs the handle by then.
  self->hwnd_ = hwnd;
  return self->Handle(message, wparam, lparam);
}

LRESULT TestWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  messages_.push_back(message);
  switch (message) {
    case WM_ERASEBKGND:
      last_erase_dc_ = HDC(wparam);
      if (erase_result_ >= 0) return erase_result_;
      if (background_) {
        RECT client;
        GetClientRect(hwnd_, &client);
        FillRect(HDC(wparam), &client, background_);
        return 1;
      }
      return DefWindowProc(hwnd_, message, wparam, lparam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd_, &paint);
      // Copied before the callback runs, so the callback can already read last_paint().
      last_paint_ = paint;
      if (dc && paint_) paint_(dc, paint);
      EndPaint(hwnd_, &paint);
      return 0;
    }
  }
  return DefWindowProc(hwnd_, message, wparam, lparam);
}

}  // namespace quil::test
