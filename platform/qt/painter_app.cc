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
  // Made once and never destroyed: by the time a static application's
  // destructor would run at exit, Qt's own statics are gone, and deleting
  // the input devices it owns then crashes. The process's end frees it.
  static QApplication* application = new QApplication(argc, argv);  // NOLINT: lives to exit.
  static_cast<void>(application);
}

}  // namespace plat
