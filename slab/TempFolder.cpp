/*
 * Gives the process one scratch folder, made on first request and deleted on release or when the
 * static holder is destroyed, and sweeps up folders whose processes are gone. The process id in
 * the name and an flock on the folder both mark it as in use, and the sweep deletes only where
 * neither holds. The name built here is also parsed here, so both must change together.
 */
#include "slab/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/Files.h"

namespace {

constexpr const char* kPrefix = "slab-";

int OpenFolder(const std::string& path)
{
  // O_NOFOLLOW refuses a symbolic link; O_CLOEXEC keeps an exec'd child from inheriting the
  // descriptor and with it the lock.
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

class TFolder {
public:
  ~TFolder() { Remove(); }

  const std::string& Get(std::string* why)
  {
    if (!m_path.empty())
      return m_path;
    std::string base, message;
    if (!Platform::GetTempFolder(base, message)) {
      if (why)
        *why = message;
      // The path is still empty, so the next call tries again.
      return m_path;
    }
    const std::string pattern = base + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody can guess.
    if (::mkdtemp(name.data()) == nullptr) {
      if (why)
        *why = "Cannot create a folder in \"" + base + "\"" + Platform::CauseOf(errno);
      return m_path;
    }
    ::chmod(name.data(), S_IRWXU);
    // The lock tells a starting instance that the folder is in use, also
    // across process namespaces where the process id says nothing.
    m_lock = OpenFolder(name.data());
    if (m_lock >= 0)
      ::flock(m_lock, LOCK_EX | LOCK_NB);
    m_path = std::string(name.data()) + "/";
    return m_path;
  }

  void Remove()
  {
    if (!m_path.empty()) {
      std::error_code error;
      std::filesystem::remove_all(m_path, error);
      m_path.clear();
    }
    // Closed only after the deletion, so the lock covers the folder while its contents go.
    if (m_lock >= 0) {
      ::close(m_lock);
      m_lock = -1;
    }
  }

private:
  std::string m_path;
  int m_lock = -1;
};

TFolder& Folder()
{
  static TFolder folder;
  return folder;
}

bool Running(pid_t pid)
{
  // Signal 0 only tests for existence; EPERM means the process exists but may not be signalled.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

int SlabTempFolderOwner(const std::string& name)
{
  const size_t prefix = std::char_traits<char>::length(kPrefix);
  if (name.compare(0, prefix, kPrefix) != 0)
    return 0;
  const size_t dash = name.find('-', prefix);
  // Six characters must follow the second dash: "slab-4321-a1B2c3" has it at 9 and a length of 16.
  if (dash == std::string::npos || dash == prefix || name.size() != dash + 7)
    return 0;
  int pid = 0;
  for (size_t i = prefix; i < dash; ++i) {
    // Checked before multiplying, so the id stays within 999999999 and cannot overflow an int.
    if (name[i] < '0' || name[i] > '9' || pid > 99999999)
      return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

const std::string& GetSlabTempFolder(std::string* why)
{
  return Folder().Get(why);
}

void ReleaseSlabTempFolder()
{
  Folder().Remove();
}

int RemoveStaleSlabTempFolders()
{
  std::string base, message;
  if (!Platform::GetTempFolder(base, message))
    return 0;
  int removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const pid_t owner = SlabTempFolderOwner(name);
    std::error_code ignored;
    if (owner <= 0 || owner == ::getpid() || Running(owner) || !it->is_directory(ignored) ||
        it->is_symlink(ignored))
      continue;
    // An owner in another process namespace looks gone above; its lock still protects the folder.
    const int lock = OpenFolder(it->path().string());
    if (lock < 0)
      continue;
    // Held while it is removed, so that nobody takes it meanwhile.
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && std::filesystem::remove_all(it->path(), ignored) > 0)
      ++removed;
    ::close(lock);
  }
  return removed;
}
