// The attachment point of the screen backend, and what the layer says about
// its display.
#include "platform/api/test_hooks.h"
#include "platform/core/core.h"

namespace plat {
namespace {

WindowBackend* g_backend = nullptr;

}  // namespace

void AttachWindowBackend(WindowBackend* backend) {
  g_backend = backend;
}

WindowBackend* window_backend() {
  return g_backend;
}

}  // namespace plat

bool HasDisplay() {
  return plat::g_backend != nullptr && plat::g_backend->HasDisplay();
}
