// Small fixtures for the GDI tests: a memory-DC canvas whose pixels read as
// rows of characters, and a hidden window of a test class that paints with
// a given function.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quil::test {

// A colour bitmap selected into a memory DC, filled white.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // One string per row: '.' white, '#' black, 'o' any other colour.
  std::vector<std::string> Rows() const;
  void Clear(COLORREF color = RGB(255, 255, 255));

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HBITMAP previous_;
};

// Rows joined with newlines, for readable failure messages.
std::string Picture(const std::vector<std::string>& rows);

// A hidden pop-up window (no frame, so its client area is its size) of a
// test class. WM_PAINT runs `paint` between BeginPaint and EndPaint;
// WM_ERASEBKGND fills the client area with `background` (a brush or a system
// colour index + 1; none passes it to DefWindowProc).
class TestWindow {
 public:
  using PaintFn = std::function<void(HDC, const PAINTSTRUCT&)>;
  TestWindow(int width, int height, PaintFn paint, HBRUSH background = HBRUSH(COLOR_WINDOW + 1),
             HWND parent = nullptr, int id = 0);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The messages the window received, in order.
  const std::vector<UINT>& messages() const { return messages_; }
  void set_paint(PaintFn paint) { paint_ = std::move(paint); }
  // What WM_ERASEBKGND answers: -1 fills with the background.
  void set_erase_result(LRESULT result) { erase_result_ = result; }
  const PAINTSTRUCT& last_paint() const { return last_paint_; }
  HDC last_erase_dc() const { return last_erase_dc_; }

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_;
  PaintFn paint_;
  HBRUSH background_;
  std::vector<UINT> messages_;
  LRESULT erase_result_ = -1;
  PAINTSTRUCT last_paint_;
  HDC last_erase_dc_;
};

}  // namespace quil::test
