// A profile of its own for one test, in a scratch folder, and a helper that
// leaves a text file anywhere below a folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Profile.h"
#include "support/ScratchFolder.h"

namespace TestSupport {

class ScopedProfile {
public:
  explicit ScopedProfile(const std::string& name) : m_env("MIRANDEL_PROFILE_DIR", m_folder.Path().c_str())
  {
    Platform::SetProfileName(name);
  }
  ~ScopedProfile() { Platform::SetProfileName("Mirandel"); }

private:
  ScratchFolder m_folder;
  ScopedEnv m_env;
};

// Writes the file, making the folders it needs.
inline void WriteTextFile(const std::string& path, const std::string& text)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

} // namespace TestSupport
