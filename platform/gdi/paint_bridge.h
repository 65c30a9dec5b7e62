// The seam between the windows' widgets and GDI.
//
// Every window that is painted through a device context keeps a window image:
// a picture of its client area, made on first use at the client size and made
// again (and repainted whole) when that size changes. BeginPaint, GetDC and a
// control's owner-draw DC all paint into it, so a window paints the same way
// whether it has a widget, is hidden, or has never been shown; a widget shows
// the image in its paintEvent, and a test renders it to a PNG.
//
// Images of the programs' own classes are opaque and painted by WM_ERASEBKGND
// and WM_PAINT. Standard controls paint themselves through Qt; what a program
// draws into one through GetDC lands in a transparent image of that control,
// which the control's widget draws over its own painting (DrawWindowImage).
//
// Update regions live with the window, in the window core; GDI reads and
// empties them there. What GDI needs from the widget side (showing a changed
// image, rendering a widget) goes through the PaintHost it attaches; with
// none attached, painting works (and is tested) with the window core alone.
//
// Qt types appear here only as forward declarations; the callers that pass a
// QPainter or take a QFont are inside the platform's Qt code.
#pragma once

#include "platform/api/types.h"

class QBrush;
class QFont;
class QImage;
class QPainter;

namespace plat {

// What GDI needs from the window side. Rectangles are in client coordinates.
// The update-region calls default to the window core's regions; a host
// overrides them only to keep regions of its own.
class PaintHost {
 public:
  virtual ~PaintHost() = default;

  // The bounds of the window's update region and whether it is to be erased;
  // false when the region is empty. Does not change the region.
  virtual bool GetUpdate(HWND hwnd, RECT* bounds, bool* erase);
  // Empties the window's update region (BeginPaint does this, so whatever is
  // invalidated while the window paints is painted again).
  virtual void Validate(HWND hwnd);
  // Adds `rect` (nullptr: the whole client area) to the update region; GDI
  // calls this when a window image is made or remade.
  virtual void Invalidate(HWND hwnd, const RECT* rect, bool erase);
  // The window image changed inside `rect` (drawing through GetDC, EndPaint,
  // an owner-draw DC released): the widget should show that part again.
  virtual void ImageChanged(HWND /*hwnd*/, const RECT& /*rect*/) {}
  // Renders the window as its widget shows it, children included, into
  // *image; false when the window has no widget, and GDI then composes the
  // window from its image and those of its visible children.
  virtual bool RenderWidget(HWND /*hwnd*/, QImage* /*image*/) { return false; }
};

// Borrowed: the host must stay alive while attached. nullptr goes back to
// the default host (the core's regions, no widgets).
void AttachPaintHost(PaintHost* host);

// Whether a window's image is painted by the program (opaque, WM_PAINT) or by
// Qt with program drawing over it (transparent). A window is program-painted
// unless the window side says otherwise before the first paint; owner-drawn
// buttons are program-painted.
enum class ImageKind { kProgramPainted, kOverlay };
void SetWindowImageKind(HWND hwnd, ImageKind kind);

// For a widget's paintEvent: brings the window image up to date (sends
// WM_PAINT, through the window's procedure, when the update region is not
// empty or the image is new) and draws its `dirty` part with `painter`, whose
// origin is the client area's top left corner.
void PaintWindow(HWND hwnd, QPainter& painter, const RECT& dirty);
// Draws the image's `dirty` part as it is, sending nothing: an overlay
// control calls this at the end of its own painting.
void DrawWindowImage(HWND hwnd, QPainter& painter, const RECT& dirty);

// The owner-draw DC: a DC on the control's image, the whole control in its
// clip, for the DRAWITEMSTRUCT of WM_DRAWITEM. EndItemDC releases it and
// reports the change; the widget then draws the image (DrawWindowImage).
HDC BeginItemDC(HWND control);
void EndItemDC(HWND control, HDC dc);

// Default processing for DefWindowProc: WM_PAINT validates through
// BeginPaint / EndPaint with nothing drawn; WM_ERASEBKGND fills the client
// area with the class background (a brush, or a system colour index + 1) and
// returns TRUE, or FALSE when the class has no background.
void DefaultPaint(HWND hwnd);
LRESULT DefaultEraseBackground(HWND hwnd, HDC dc);

// Fonts and brushes for widgets: an HFONT (WM_SETFONT) as the QFont GDI
// draws it with, and an HBRUSH (WM_CTLCOLOR) as a QBrush. 0 or a stale
// handle gives the system font, and a null brush (Qt::NoBrush).
QFont QFontOf(HFONT font);
QBrush QBrushOf(HBRUSH brush);

// The window rendered as a whole: its image brought up to date as
// PaintWindow does, with its visible children drawn over it in z-order, or
// the widget's own rendering when the host has one. A null image for a
// handle that is not a window.
QImage RenderWindow(HWND hwnd);

// GDI forgets a window's image and its DCs when the window is destroyed;
// the window side calls this from its OnDestroy.
void ForgetWindowPainting(HWND hwnd);

// The layer's Qt application, made on first need: a QApplication with no
// arguments, on the offscreen platform when neither DISPLAY nor
// WAYLAND_DISPLAY is set and QT_QPA_PLATFORM does not choose. GDI calls it
// before it touches fonts or paints; the window side calls the same function
// before it makes a widget, so the process has one application. An
// application someone else made first is used as it is. It lives until the
// process ends, after every GDI object and window image.
void EnsureQtApplication();

}  // namespace plat
