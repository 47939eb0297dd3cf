#include "slab/TempFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

class TFolder {
public:
  ~TFolder() { Remove(); }

  const std::string& Get()
  {
    if (m_path.empty()) {
      std::error_code error;
      std::filesystem::path base = std::filesystem::temp_directory_path(error);
      if (error)
        base = "/tmp";
      std::string pattern = (base / "mirandel-XXXXXX").string();
      std::vector<char> name(pattern.begin(), pattern.end());
      name.push_back('\0');
      // mkdtemp makes the folder with mode 0700 under a name nobody can guess.
      if (::mkdtemp(name.data()) != nullptr) {
        ::chmod(name.data(), S_IRWXU);
        m_path = std::string(name.data()) + "/";
      }
    }
    return m_path;
  }

  void Remove()
  {
    if (m_path.empty())
      return;
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
    m_path.clear();
  }

private:
  std::string m_path;
};

TFolder& Folder()
{
  static TFolder folder;
  return folder;
}

} // namespace

const std::string& GetSlabTempFolder() { return Folder().Get(); }

void ReleaseSlabTempFolder() { Folder().Remove(); }
