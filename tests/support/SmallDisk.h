// A small disk of its own for one test: a tmpfs of a given size mounted on
// a scratch folder, which the test fills or makes read-only, unmounted and
// removed afterwards. Mounting needs root: for another user Mounted() is
// false, a property of the machine. Root refused a mount (a container
// without the capability, say) is no such property: the running test fails,
// naming the kernel's error, so that the tests that need the disk cannot
// pass by skipping.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "support/ScratchFolder.h"

namespace TestSupport {

class SmallDisk {
public:
  explicit SmallDisk(std::size_t bytes) : m_options("size=" + std::to_string(bytes) + ",mode=0700")
  {
    if (::geteuid() != 0)
      return;
    m_mounted = ::mount("tmpfs", Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, m_options.c_str()) == 0;
    const int error = errno;
    if (!m_mounted)
      ADD_FAILURE() << "the kernel refused root a tmpfs (" << m_options << ") on " << Path() << ": "
                    << Refused(error);
  }
  ~SmallDisk()
  {
    if (m_mounted)
      ::umount2(Path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return m_mounted; }
  const std::string& Path() const { return m_folder.Path(); }
  std::string operator/(const std::string& name) const { return m_folder / name; }

  // Writes one file until the disk refuses more, as another program
  // filling it would; answers the bytes it took.
  std::size_t Fill(const std::string& name = "filler")
  {
    const int fd = ::open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
      return 0;
    static const char block[4096] = {};
    std::size_t taken = 0;
    for (ssize_t n; (n = ::write(fd, block, sizeof block)) > 0;)
      taken += static_cast<std::size_t>(n);
    ::close(fd);
    return taken;
  }
  // The disk from now on refuses every write.
  bool MakeReadOnly()
  {
    if (!m_mounted)
      return false;
    if (::mount("tmpfs", Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                m_options.c_str()) == 0)
      return true;
    const int error = errno;
    ADD_FAILURE() << "the kernel refused to make " << Path() << " read-only: " << Refused(error);
    return false;
  }

  // The error's name and text: "EPERM (Operation not permitted)".
  static std::string Refused(int error)
  {
    const char* name = ::strerrorname_np(error);
    return std::string(name != nullptr ? name : std::to_string(error).c_str()) + " (" + std::strerror(error) +
           ")";
  }

private:
  ScratchFolder m_folder;
  std::string m_options;
  bool m_mounted = false;
};

} // namespace TestSupport
