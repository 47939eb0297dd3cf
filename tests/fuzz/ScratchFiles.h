#pragma once

// Scratch files and folders of a fuzz run. They go when the run ends by
// exit, as libFuzzer ends a run of -runs or -max_total_time; a run stopped
// by a finding (abort) keeps them beside its crash input.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace FuzzScratch {

inline void RemoveAtExit(const std::string& path)
{
  struct Kept {
    std::mutex lock;
    std::vector<std::string> paths;
  };
  // Never destroyed: the exit handler may run after the statics are gone.
  static Kept* const kept = [] {
    auto* k = new Kept;
    std::atexit([] {
      std::lock_guard<std::mutex> guard(kept->lock);
      for (const std::string& p : kept->paths) {
        std::error_code ignored;
        std::filesystem::remove_all(p, ignored);
      }
    });
    return k;
  }();
  std::lock_guard<std::mutex> guard(kept->lock);
  kept->paths.push_back(path);
}

// A new empty folder under /tmp named stem-XXXXXX; "" when none can be made.
inline std::string Folder(const std::string& stem)
{
  std::string name = "/tmp/" + stem + "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr)
    return {};
  RemoveAtExit(name);
  return name;
}

// A new empty file under /tmp named stem-XXXXXX; "" when none can be made.
inline std::string File(const std::string& stem)
{
  std::string name = "/tmp/" + stem + "-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return {};
  close(fd);
  RemoveAtExit(name);
  return name;
}

} // namespace FuzzScratch
