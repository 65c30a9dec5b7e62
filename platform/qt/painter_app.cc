// The layer's Qt application, made the first time painting or a widget
// needs it.
#include <cstdlib>

#include <QApplication>

#include "platform/gdi/paint_bridge.h"

namespace plat {

void EnsureQtApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  // Without a display Qt would stop the process; the offscreen platform
  // paints into memory instead, which is all that headless use needs.
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  static int argc = 0;
  static char* argv[] = {nullptr};
  // A function-local static: it outlives every GDI table, because those make
  // the application before they finish their own construction.
  static QApplication application(argc, argv);
}

}  // namespace plat
