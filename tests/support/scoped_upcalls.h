// ScopedUpcalls: a test's stand-ins for calls into higher layers
// (frame/upcalls.h). While alive, the test may replace any upcall; the ones
// library start filled come back when it ends.
#pragma once

#include "frame/frame.h"

namespace quil::test {

class ScopedUpcalls {
 public:
  ScopedUpcalls() : saved_(frame::TheUpcalls()) {}
  ~ScopedUpcalls() { frame::TheUpcalls() = saved_; }
  ScopedUpcalls(const ScopedUpcalls&) = delete;
  ScopedUpcalls& operator=(const ScopedUpcalls&) = delete;

  frame::Upcalls* operator->() { return &frame::TheUpcalls(); }

 private:
  frame::Upcalls saved_;
};

}  // namespace quil::test
