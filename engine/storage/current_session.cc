/*
 * Holds the current user in one plain process-wide variable, which each scope saves and
 * overwrites.
 */
#include "storage/current_session.h"

namespace quil::storage {
namespace {

frame::Handle g_current_user = frame::kNoHandle;

}  // namespace

frame::Handle CurrentUser() {
  return g_current_user;
}

ScopedCurrentUser::ScopedCurrentUser(frame::Handle user) : previous_(g_current_user) {
  g_current_user = user;
}

ScopedCurrentUser::~ScopedCurrentUser() {
  // Scopes must end in reverse order of creation, or a stale user comes back.
  g_current_user = previous_;
}

}  // namespace quil::storage
