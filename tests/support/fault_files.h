// Test support: make the platform's file layer fail on purpose, through its
// test hook, so the engine runs its real code paths into the failure.
#pragma once

#include "platform/api/file.h"
#include "platform/api/test_hooks.h"

namespace quil::test {

// While alive, the n-th call of `op` through the platform file layer
// (counting from 1 over every file, from construction) fails with `code`;
// later calls succeed again. Disarms every file fault when it goes.
class ScopedFileFault {
 public:
  ScopedFileFault(FileOp op, int nth, int code);
  ~ScopedFileFault();
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;

  bool fired() const;  // Whether call n was reached.

 private:
  FileOp op_;
};

// The common case: the n-th write fails as on a full disk.
class ScopedWriteFault : public ScopedFileFault {
 public:
  explicit ScopedWriteFault(int fail_at)
      : ScopedFileFault(FileOp::kWrite, fail_at, kDosDiskWriteError) {}
};

}  // namespace quil::test
