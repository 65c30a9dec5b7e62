#include "window/window.h"

#include "window/table_viewer.h"

namespace quil::window {

bool Start() {
  return viewer::RegisterClasses();
}

}  // namespace quil::window
