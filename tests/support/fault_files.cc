/*
 * Ties a fault in the platform's file layer to an object's lifetime: construction arms it,
 * destruction disarms it.
 */
#include "tests/support/fault_files.h"

namespace quil::test {

ScopedFileFault::ScopedFileFault(FileOp op, int nth, int code) : op_(op) {
  ArmFileFault(op, nth, code);
}

ScopedFileFault::~ScopedFileFault() {
  DisarmFileFaults();
}

bool ScopedFileFault::fired() const {
  return FileFaultFired(op_);
}

}  // namespace quil::test
