// A small wall-clock profiler: named scopes record their opening and
// closing, and the report gives per name the invocations, the inclusive
// and the exclusive time as CSV. Off unless switched on; while off nothing
// is recorded and no report is written.
#pragma once

#include <cstdint>
#include <string>

namespace Tarq {

void SetProfilerEnabled(bool enabled);
bool ProfilerEnabled();

class ProfileScope {
public:
  ProfileScope() = default;
  explicit ProfileScope(const char* name) { Begin(name); }
  ~ProfileScope() { End(); }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

  void Begin(const char* name);
  void End();

private:
  const char* m_name = nullptr;
};

// Writes the report into the diagnostic folder (a relative name is taken
// there; an empty name becomes "prof%Y%m%d_%H%M.csv") and discards the
// recorded events. Nothing is written while the profiler is off or without
// a diagnostic folder.
void WriteProfileReport(const std::string& fileName, const std::string& label);

// The counter that timestamps events and its ticks per second; the
// monotonic clock in nanoseconds by default.
using ProfileCounter = std::uint64_t (*)();
void SetProfileCounter(ProfileCounter counter, std::uint64_t frequency);
// Frees the recorded events (at unload).
void ReleaseProfilerStores();

} // namespace Tarq
