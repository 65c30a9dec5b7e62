// The process's open-file limit. Programs ask for 200 files; on Linux that is
// the soft RLIMIT_NOFILE, raised up to the hard limit when it is lower.
#include <algorithm>

#include <sys/resource.h>

#include "platform/api/file.h"

UINT SetHandleCount(UINT count) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < count) {
    rlimit raised = limit;
    raised.rlim_cur = std::min<rlim_t>(count, limit.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return static_cast<UINT>(std::min<rlim_t>(limit.rlim_cur, 0xFFFFFFFFu));
}
