// The current session: the user whose engine call is running. Storage
// objects remember it when they are made and report their failures to it.
// Exports set it for their body with a CallScope (block_file.h) or a
// ScopedCurrentUser; nested calls (the report writer calling exports)
// restore the outer user when they end.
#pragma once

#include "frame/frame.h"

namespace quil::storage {

// kNoHandle when no call has set one.
frame::Handle CurrentUser();

class ScopedCurrentUser {
 public:
  explicit ScopedCurrentUser(frame::Handle user);
  ~ScopedCurrentUser();
  ScopedCurrentUser(const ScopedCurrentUser&) = delete;
  ScopedCurrentUser& operator=(const ScopedCurrentUser&) = delete;

 private:
  frame::Handle previous_;
};

}  // namespace quil::storage
