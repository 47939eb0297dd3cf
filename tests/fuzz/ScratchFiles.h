#pragma once

// Scratch files and folders of a fuzz run, all in one scratch folder of the
// run's own. It goes when the run ends by exit, as libFuzzer ends a run of
// -runs or -max_total_time; a run stopped by a finding (abort) keeps it
// beside its crash input.

#include <unistd.h>

#include <string>

#include "support/ScratchFolder.h"

namespace FuzzScratch {

inline const std::string& RunFolder()
{
  static const TestSupport::ScratchFolder folder;
  return folder.Path();
}

// A new empty folder named stem-XXXXXX; "" when none can be made.
inline std::string Folder(const std::string& stem)
{
  std::string name = RunFolder() + "/" + stem + "-XXXXXX";
  return mkdtemp(name.data()) != nullptr ? name : std::string();
}

// A new empty file named stem-XXXXXX; "" when none can be made.
inline std::string File(const std::string& stem)
{
  std::string name = RunFolder() + "/" + stem + "-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return {};
  close(fd);
  return name;
}

} // namespace FuzzScratch
