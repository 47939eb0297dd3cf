// The cores the calling thread may run on, and the first of them alone:
// for tests that narrow the affinity to one core and put it back.
#pragma once

#include <sched.h>

struct SAffinity {
  cpu_set_t all;
  cpu_set_t one;
  bool read = false;
};

inline SAffinity ReadAffinity()
{
  SAffinity affinity;
  CPU_ZERO(&affinity.all);
  CPU_ZERO(&affinity.one);
  affinity.read = sched_getaffinity(0, sizeof affinity.all, &affinity.all) == 0;
  for (int cpu = 0; affinity.read && cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &affinity.all)) {
      CPU_SET(cpu, &affinity.one);
      break;
    }
  return affinity;
}

// True when the calling thread (and the threads it starts later) may now
// run on `cores` only.
inline bool SetAffinity(const cpu_set_t& cores)
{
  return sched_setaffinity(0, sizeof cores, &cores) == 0;
}
