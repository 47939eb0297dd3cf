// The time-history analyses write a monitoring history (out.txt beside the
// results) as they step.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "SlabMesh.h"

namespace TarqTest {

// A history that cannot be made (a folder in its place), or whose bytes the
// disk refuses (a link to /dev/full, which opens and refuses them), fails
// the solve with 12, and the output says which file and why before the code
// is answered.
inline void ExpectRefusedHistoriesNamed(const std::filesystem::path& history,
                                        const std::function<int()>& solve)
{
  const struct {
    bool folder; // else a link to /dev/full
    const char* cause;
  } refused[] = {{true, "Is a directory"}, {false, "No space left on device"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.cause);
    std::filesystem::remove_all(history);
    if (c.folder)
      std::filesystem::create_directory(history);
    else
      std::filesystem::create_symlink("/dev/full", history);
    OutputRecorder output;
    EXPECT_EQ(solve(), 12);
    EXPECT_NE(output.Text().find("\r\nERRORE:\r\nScrittura del file \"" + history.string() +
                                 "\" fallita: " + c.cause + "."),
              std::string::npos)
        << output.Text();
  }
}

} // namespace TarqTest
