#pragma once
// Memory figures of the benchmark process from /proc/self/status.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

// A /proc/self/status field in KiB ("VmRSS:", "VmHWM:"), or 0.
inline long status_kib(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kib = 0;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, n) == 0) {
      kib = std::strtol(line + n, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kib;
}

}  // namespace bench
