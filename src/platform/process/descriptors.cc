#include "platform/process/descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>

namespace {

// Free numbers below the soft limit, counted up to `enough`.
int countFree(int enough) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return enough;
  int free = 0;
  for (rlim_t fd = 0; fd < limit.rlim_cur && free < enough; ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) == -1) ++free;
  }
  return free;
}

}  // namespace

bool descriptorsFree(int needed) {
  if (countFree(needed) >= needed) return true;
  // Up to the customary soft limit, which select() still copes with.
  constexpr rlim_t kCustomary = 1024;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kCustomary) return false;
  limit.rlim_cur =
      limit.rlim_max == RLIM_INFINITY ? kCustomary : std::min(kCustomary, limit.rlim_max);
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && countFree(needed) >= needed;
}
