#include "solver/core/OutputFiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <locale.h>
#include <ext/stdio_filebuf.h>
#include <ostream>

#include "solver/core/Failures.h"

namespace Tarq {

namespace {

// Absent, or a regular file: the only things a save may replace.
bool MayReplace(const std::string& target)
{
  struct stat status {};
  if (lstat(target.c_str(), &status) != 0)
    return errno == ENOENT;
  return S_ISREG(status.st_mode);
}

// A new file beside the target, created here and nowhere else (O_EXCL
// refuses a name that exists, a symbolic link among them); -1 on failure.
int CreateBeside(const std::string& target, std::string& name)
{
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp~" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

} // namespace

bool ReplaceFile(const std::string& target, const std::function<bool(std::ostream&)>& write, int* error)
{
  int ignored = 0;
  int& failure = error != nullptr ? *error : ignored;
  failure = 0;
  if (target.empty() || !MayReplace(target))
    return false;
  std::string temporary;
  const int fd = CreateBeside(target, temporary);
  if (fd < 0) {
    failure = errno;
    return false;
  }
  bool written = false;
  try {
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::out | std::ios::binary);
    std::ostream out(&buffer);
    errno = 0;
    written = write(out);
    out.flush();
    written = written && out.good();
    if (!written)
      failure = errno;
    // Closing reports the last write's failure (a full disk among them).
    if (buffer.close() == nullptr) {
      if (written)
        failure = errno;
      written = false;
    }
  } catch (...) {
    unlink(temporary.c_str());
    throw;
  }
  // Asked again at the last moment: what lies there now is what the rename
  // would replace.
  if (!written || !MayReplace(target) || std::rename(temporary.c_str(), target.c_str()) != 0) {
    if (written && failure == 0)
      failure = errno;
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string WrittenFile(const std::string& path)
{
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
    return path;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr)
    return path;
  std::string named = real;
  std::free(real);
  return named;
}

bool IsFileOrAbsent(const std::string& path)
{
  struct stat status {};
  if (stat(path.c_str(), &status) != 0)
    return errno == ENOENT;
  return S_ISREG(status.st_mode);
}

std::string SystemCause(int error)
{
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c != locale_t{} ? strerror_l(error, c) : std::strerror(error);
}

void ReportFailedWrite(const std::string& path, int error)
{
  const std::string cause = error != 0 ? SystemCause(error) : std::string();
  STarqFailure data = NoFailureData(ModelAPI_FailureFileWrite);
  data.systemError = error;
  ReportFailure(data, path, "\r\nScrittura del file \"%s\" fallita%s%s.", path.c_str(),
                cause.empty() ? "" : ": ", cause.c_str());
}

bool OpenWrittenFile(std::ofstream& out, const std::string& path, std::ios_base::openmode mode)
{
  errno = 0;
  out.open(path, mode);
  if (out.is_open())
    return true;
  ReportFailedWrite(path, errno);
  return false;
}

bool CloseWrittenFile(std::ofstream& out, const std::string& path)
{
  // A write refused earlier left the stream failed with the system's
  // number; the last buffered bytes are refused at the flush or the close.
  int error = out.fail() ? errno : 0;
  const bool written = !out.fail() && !out.flush().fail();
  if (!written && error == 0)
    error = errno;
  out.close();
  if (written && out.fail())
    error = errno;
  if (written && !out.fail())
    return true;
  ReportFailedWrite(path, error);
  return false;
}

FileSizeSignalHold::FileSizeSignalHold()
{
  sigset_t fileSize, old;
  sigemptyset(&fileSize);
  sigaddset(&fileSize, SIGXFSZ);
  // One the host blocks already stays its own business.
  m_held = pthread_sigmask(SIG_BLOCK, &fileSize, &old) == 0 && sigismember(&old, SIGXFSZ) == 0;
}

FileSizeSignalHold::~FileSizeSignalHold()
{
  if (!m_held)
    return;
  const int error = errno;
  sigset_t fileSize;
  sigemptyset(&fileSize);
  sigaddset(&fileSize, SIGXFSZ);
  // The signals of the writes refused meanwhile are taken here: the failed
  // write has been told already.
  sigset_t pending;
  const timespec now{0, 0};
  while (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1 &&
         sigtimedwait(&fileSize, nullptr, &now) == SIGXFSZ) {
  }
  pthread_sigmask(SIG_UNBLOCK, &fileSize, nullptr);
  errno = error;
}

OutputFileWatch::OutputFileWatch(const char* path) : m_path(path != nullptr ? path : "")
{
  struct stat status {};
  if (m_path.empty() || lstat(m_path.c_str(), &status) != 0)
    return;
  m_existed = true;
  m_device = status.st_dev;
  m_inode = status.st_ino;
  m_size = status.st_size;
  m_seconds = status.st_mtim.tv_sec;
  m_nanoseconds = status.st_mtim.tv_nsec;
}

void OutputFileWatch::Discard() const
{
  struct stat status {};
  if (m_path.empty() || lstat(m_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return;
  const bool unchanged = m_existed && status.st_dev == m_device && status.st_ino == m_inode &&
                         status.st_size == m_size && status.st_mtim.tv_sec == m_seconds &&
                         status.st_mtim.tv_nsec == m_nanoseconds;
  if (!unchanged)
    unlink(m_path.c_str());
}

} // namespace Tarq
