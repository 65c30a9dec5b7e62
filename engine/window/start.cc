/*
 * Makes the table viewer's window classes available, returning the registration's own result.
 */
#include "window/table_viewer.h"
#include "window/window.h"

namespace quil::window {

bool Start() {
  return viewer::RegisterClasses();
}

}  // namespace quil::window
