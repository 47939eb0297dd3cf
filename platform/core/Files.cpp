#include "platform/core/Files.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::string Quoted(const std::string& path)
{
  return "\"" + path + "\"";
}

std::string WithSlash(std::string folder)
{
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return folder;
}

std::string ParentOf(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t size)
{
  while (size) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The locks this process holds on its temporary folders, by folder.
std::mutex& HoldsMutex()
{
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, int>& Holds()
{
  static std::map<std::string, int> holds;
  return holds;
}

void HoldTempFolder(const std::string& folder)
{
  std::lock_guard<std::mutex> guard(HoldsMutex());
  const std::string path = folder + kTempFolderLock;
  if (const auto held = Holds().find(folder); held != Holds().end()) {
    // Still the folder's lock file, unless the folder was made anew.
    struct stat now, mine;
    if (::stat(path.c_str(), &now) == 0 && ::fstat(held->second, &mine) == 0 && now.st_ino == mine.st_ino &&
        now.st_dev == mine.st_dev)
      return;
    ::close(held->second);
    Holds().erase(held);
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return; // the folder serves without; another start may then clean it
  // Waits while another process is cleaning the folder.
  while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
  }
  Holds()[folder] = fd;
}

int HeldLock(const std::string& folder)
{
  std::lock_guard<std::mutex> guard(HoldsMutex());
  const auto it = Holds().find(folder);
  return it == Holds().end() ? -1 : it->second;
}

// The word that marks the temporaries of this program's writes, and the
// largest process id a Linux system gives (PID_MAX_LIMIT).
constexpr const char* kWriteMark = "mirandel-";
constexpr long kLargestPid = 4194304;
constexpr int kRandomDigits = 6;

// Takes the lock that tells everyone the write is running, whatever their
// process namespace or machine. A file that lost its name before the lock
// was taken (a clean-up took it for a dead write's) is not used.
bool LockNewTemporary(int fd)
{
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR)
      return true; // no locks on this file system: nobody can take it for a dead write's either
  struct stat st;
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Opens a new file beside `target` that nobody else can have opened,
// ".<file>.mirandel-<pid>-<count>-<random>.tmp", and holds its lock.
int CreateTempBeside(const std::string& target, std::string& tempPath)
{
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const std::string stem = ParentOf(target) + "/." + NameOf(target) + "." + kWriteMark;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string digits = std::to_string(random() % 1000000u);
    digits.insert(0, kRandomDigits - digits.size(), '0');
    tempPath = stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + digits + ".tmp";
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      return fd;
    if (fd >= 0) {
      if (LockNewTemporary(fd))
        return fd;
      ::close(fd);
    }
  }
  errno = EEXIST;
  return -1;
}

// Reads a number of at most `most` digits without a leading zero.
bool ReadNumber(const char*& p, const char* end, int most, long& value)
{
  const char* start = p;
  value = 0;
  while (p < end && *p >= '0' && *p <= '9' && p - start < most)
    value = value * 10 + (*p++ - '0');
  return p > start && !(*start == '0' && p - start > 1);
}

} // namespace

int TemporaryWriteOwner(const std::string& name)
{
  const std::string suffix = ".tmp";
  const std::string mark = std::string(".") + kWriteMark;
  if (name.size() <= suffix.size() || name[0] != '.' ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string body = name.substr(0, name.size() - suffix.size());
  const size_t at = body.rfind(mark);
  // ".<file>" before the mark, with a file name of its own.
  if (at == std::string::npos || at < 2)
    return 0;
  const char* p = body.data() + at + mark.size();
  const char* end = body.data() + body.size();
  long pid = 0, count = 0;
  if (!ReadNumber(p, end, 7, pid) || pid <= 0 || pid > kLargestPid || p == end || *p++ != '-')
    return 0;
  if (!ReadNumber(p, end, 10, count) || p == end || *p++ != '-')
    return 0;
  if (end - p != kRandomDigits || !std::all_of(p, end, [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<int>(pid);
}

namespace {

// A write that was killed leaves its temporary beside the file it was
// writing, as large as the file. The next write in that folder removes the
// temporaries of this program's writes, of this user, whose lock nobody
// holds: the writer is gone, wherever it ran. Any other name is left alone,
// also the temporaries of earlier versions, whose names other programs
// and users may have too.
void RemoveKilledWrites(const std::string& folder)
{
  const uid_t uid = ::getuid();
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (TemporaryWriteOwner(it->path().filename().string()) == 0)
      continue;
    const std::string path = it->path().string();
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != uid)
      continue;
    // Some file systems lock only what is open for writing.
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
      fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str()); // under the lock, so no writer can take it meanwhile
    ::close(fd);
  }
}

} // namespace

std::string ProgramFolder()
{
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
    return CurrentFolder();
  buffer.resize(static_cast<std::size_t>(n));
  return WithSlash(ParentOf(buffer));
}

std::string CurrentFolder()
{
  std::string buffer(PATH_MAX, '\0');
  if (!::getcwd(buffer.data(), buffer.size()))
    return "./";
  buffer.resize(std::strlen(buffer.c_str()));
  return WithSlash(buffer);
}

bool GetTempFolder(std::string& folder, std::string& message)
{
  std::string base = "/tmp";
  if (const char* env = std::getenv("TMPDIR"); env && env[0] == '/')
    base = env;
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  const uid_t uid = ::getuid();
  const std::string path = (base == "/" ? "" : base) + "/mirandel-" + std::to_string(uid);

  if (::mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken bits the owner needs.
    ::chmod(path.c_str(), 0700);
  } else if (errno != EEXIST) {
    message = "Cannot create the temporary folder " + Quoted(path) + ": " + SystemErrorText(errno);
    return false;
  }

  // An existing folder may have been planted by someone else: a link to
  // another place, or a folder others can read or write.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    message = "Cannot use the temporary folder " + Quoted(path) + ": " + SystemErrorText(errno);
    return false;
  }
  std::string fault;
  if (S_ISLNK(st.st_mode))
    fault = "it is a symbolic link";
  else if (!S_ISDIR(st.st_mode))
    fault = "it is not a folder";
  else if (st.st_uid != uid)
    fault = "it belongs to another user";
  else if (st.st_mode & 077)
    fault = "other users have access to it";
  if (!fault.empty()) {
    message = "The temporary folder " + Quoted(path) + " cannot be used safely: " + fault +
              ". Remove it, or set TMPDIR to another folder.";
    return false;
  }
  folder = path + "/";
  HoldTempFolder(folder);
  return true;
}

int RemoveStaleTempFiles(const std::vector<std::string>& prefixes)
{
  std::string folder, message;
  if (!GetTempFolder(folder, message))
    return 0;
  const int lock = HeldLock(folder);
  // Exclusive only while nobody else holds the folder. A refused change
  // may have dropped the shared lock: it is taken again either way.
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (lock >= 0)
      ::flock(lock, LOCK_SH);
    return 0;
  }
  int removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name == kTempFolderLock)
      continue;
    if (!name.empty() && name[0] == '.')
      name.erase(0, 1);
    const bool own = std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) {
      return !prefix.empty() && name.compare(0, prefix.size(), prefix) == 0;
    });
    std::error_code ignored;
    // A link is removed, not what it names.
    if (own && std::filesystem::remove_all(it->path(), ignored) > 0)
      ++removed;
  }
  ::flock(lock, LOCK_SH);
  return removed;
}

namespace {

// Opens a regular file for reading; -1 with a message otherwise.
int OpenRegularFile(const std::string& path, struct stat& st, std::string& message)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    message = "Cannot open " + Quoted(path) + ": " + SystemErrorText(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    message = "Cannot read " + Quoted(path) + ": it is not a file";
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads up to `limit` bytes, plus one more when the file has them, so a
// caller sees a file that grew past its limit.
bool ReadUpTo(int fd, const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& data,
              std::string& message)
{
  std::uint8_t chunk[65536];
  for (;;) {
    if (data.size() > limit)
      return true;
    const std::uint64_t left = limit - data.size();
    const std::size_t wanted = left < sizeof chunk ? static_cast<std::size_t>(left) + 1 : sizeof chunk;
    const ssize_t n = ::read(fd, chunk, wanted);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      message = "Cannot read " + Quoted(path) + ": " + SystemErrorText(errno);
      return false;
    }
    if (n == 0)
      return true;
    data.insert(data.end(), chunk, chunk + n);
  }
}

std::string TooLarge(const std::string& path, std::uint64_t maxSize)
{
  return "Cannot read " + Quoted(path) + ": the file is larger than " + std::to_string(maxSize) +
         " bytes, more than a file of this kind can hold";
}

} // namespace

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& message,
                   std::uint64_t maxSize)
{
  struct stat st;
  const int fd = OpenRegularFile(path, st, message);
  if (fd < 0)
    return false;
  if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    message = TooLarge(path, maxSize);
    return false;
  }
  std::vector<std::uint8_t> data;
  bool read = false;
  try {
    data.reserve(static_cast<std::size_t>(st.st_size));
    read = ReadUpTo(fd, path, maxSize, data, message);
  } catch (const std::bad_alloc&) {
    message = "Cannot read " + Quoted(path) + ": not enough memory for its " + std::to_string(st.st_size) +
              " bytes";
  }
  ::close(fd);
  if (read && data.size() > maxSize) {
    message = TooLarge(path, maxSize);
    read = false;
  }
  if (read)
    bytes = std::move(data);
  return read;
}

bool ReadFileHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>& bytes,
                  std::string& message)
{
  struct stat st;
  const int fd = OpenRegularFile(path, st, message);
  if (fd < 0)
    return false;
  std::vector<std::uint8_t> data;
  bool read = false;
  try {
    read = count == 0 || ReadUpTo(fd, path, count - 1, data, message);
  } catch (const std::bad_alloc&) {
    message = "Cannot read " + Quoted(path) + ": not enough memory";
  }
  ::close(fd);
  if (read)
    bytes = std::move(data);
  return read;
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& message,
                    int* errorNumber)
{
  int ignored = 0;
  int& failure = errorNumber ? *errorNumber : ignored;
  failure = 0;
  // Write through a link to the file it names, keeping the link.
  std::string target = path;
  struct stat st;
  bool exists = false;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      failure = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      message = "Cannot write " + Quoted(path) + ": it is not a file";
      return false;
    }
    exists = true;
  }

  RemoveKilledWrites(ParentOf(target));
  std::string temp;
  const int fd = CreateTempBeside(target, temp);
  if (fd < 0) {
    failure = errno;
    message = "Cannot write " + Quoted(path) + ": " + SystemErrorText(failure);
    return false;
  }
  int error = 0;
  if (exists && ::fchmod(fd, st.st_mode & 07777) != 0)
    error = errno;
  if (!error && !WriteAll(fd, static_cast<const std::uint8_t*>(data), size))
    error = errno;
  if (!error && ::fsync(fd) != 0)
    error = errno;
  // The temporary stays open, and so locked, until it has its final name:
  // a clean-up elsewhere never takes it for a dead write's. What fsync
  // answered is what the file system kept.
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
    error = errno;
  if (error) {
    ::unlink(temp.c_str());
    ::close(fd);
    failure = error;
    message = "Cannot write " + Quoted(path) + ": " + SystemErrorText(error);
    return false;
  }
  ::close(fd);
  // Make the rename itself durable; a failure here loses nothing written.
  const int dir = ::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool MakeFolders(const std::string& path, unsigned mode, std::string& message, int* error)
{
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return true;
    if (error)
      *error = EEXIST;
    message = "Cannot create the folder " + Quoted(path) + ": a file has that name";
    return false;
  }
  const std::string parent = ParentOf(path);
  if (parent != path && parent != "." && parent != "/" && !MakeFolders(parent, mode, message, error))
    return false;
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    if (error)
      *error = errno;
    message = "Cannot create the folder " + Quoted(path) + ": " + SystemErrorText(errno);
    return false;
  }
  return true;
}

std::string SystemErrorText(int error, ELanguage language)
{
  if (language == ELanguage::Italian) {
    // The C library's own Italian texts.
    static const std::map<int, const char*> italian = {
        {ENOSPC, "Spazio esaurito sul device"},
        {EROFS, "File system in sola lettura"},
        {EACCES, "Permesso negato"},
        {EPERM, "Operazione non permessa"},
        {EDQUOT, "Quota disco superata"},
        {EIO, "Errore di input/output"},
        {EFBIG, "File troppo grande"},
        {ENOENT, "File o directory non esistente"},
        {ENOTDIR, "Non è una directory"},
        {EISDIR, "È una directory"},
        {ENAMETOOLONG, "Nome del file troppo lungo"},
        {EEXIST, "File già esistente"},
        {EINVAL, "Argomento non valido"},
    };
    if (const auto it = italian.find(error); it != italian.end())
      return it->second;
  }
  // The English text whatever locale the window toolkit set.
  static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  if (english != locale_t{})
    return ::strerror_l(error, english);
  return std::strerror(error);
}

std::string CauseOf(int error, ELanguage language)
{
  return error == 0 ? std::string() : ": " + SystemErrorText(error, language);
}

} // namespace Platform
