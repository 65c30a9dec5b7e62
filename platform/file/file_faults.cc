// Injected file faults: the n-th call of a kind, counted across every file
// from the moment the fault is armed, fails with the armed code.
#include "platform/file/file_faults.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstddef>

#include "platform/api/file.h"

namespace plat {
namespace {

constexpr std::size_t kOpKinds = static_cast<std::size_t>(FileOp::kReserve) + 1;

struct Fault {
  int nth = 0;  // 0: not armed.
  int code = kDosOk;
  int calls = 0;  // Calls of the kind since arming.
  bool fired = false;
};

std::array<Fault, kOpKinds>& Faults() {
  static std::array<Fault, kOpKinds> faults;
  return faults;
}

struct Counts {
  long changes = 0;
  long flushes = 0;
  long crash_at = 0;  // In changes; 0: not armed.
};

Counts& TheCounts() {
  static Counts counts;
  return counts;
}

Fault* FaultFor(FileOp op) {
  const auto index = static_cast<std::size_t>(op);
  return index < kOpKinds ? &Faults()[index] : nullptr;
}

}  // namespace

int TakeFileFault(FileOp op) {
  Fault* fault = FaultFor(op);
  if (fault == nullptr || fault->nth == 0) return kDosOk;
  if (++fault->calls != fault->nth) return kDosOk;
  fault->nth = 0;  // Later calls succeed again.
  fault->fired = true;
  return fault->code;
}

void NoteFileChange() {
  Counts& counts = TheCounts();
  ++counts.changes;
  if (counts.crash_at != 0 && counts.changes >= counts.crash_at) {
    // As a power cut or kill -9 would leave it: no handler, no flush of
    // anything held in the process.
    kill(getpid(), SIGKILL);
    _exit(137);
  }
}

void NoteFileFlush() {
  ++TheCounts().flushes;
}

}  // namespace plat

void ArmFileCrash(int nth) {
  plat::Counts& counts = plat::TheCounts();
  counts.crash_at = nth > 0 ? counts.changes + nth : 0;
}

long FileChangeCount() {
  return plat::TheCounts().changes;
}

long FileFlushCount() {
  return plat::TheCounts().flushes;
}

void ArmFileFault(FileOp op, int nth, int code) {
  plat::Fault* fault = plat::FaultFor(op);
  if (fault == nullptr) return;
  *fault = plat::Fault{};
  if (nth > 0) {
    fault->nth = nth;
    fault->code = code;
  }
}

bool FileFaultFired(FileOp op) {
  const plat::Fault* fault = plat::FaultFor(op);
  return fault != nullptr && fault->fired;
}

void DisarmFileFaults() {
  plat::Faults().fill(plat::Fault{});
}
