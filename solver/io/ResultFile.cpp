#include "solver/io/ResultFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <stdio_ext.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>

namespace Tarq {

namespace {

// Runs of zeros longer than this that extend the file are not written.
constexpr int64_t kZeroRunBytes = int64_t{1} << 16;
// The system's page: WriteAt hands over whole pages where it can.
constexpr int64_t kPageBytes = 4096;
// Unwritten ends of runs kept at most; all go to the system past this.
constexpr size_t kMostRuns = 4096;

// Off unless asked for (a benchmark): the thread's processor clock is read
// by a system call, which costs as much as a small write.
std::atomic<bool> g_countWriting{false};
// What a counted scope spends reading the clock between its two readings,
// taken out of each, so that many small transfers are not counted dearer
// than a few large ones; and the whole cost of its two readings.
std::atomic<double> g_clockSeconds{0.0};
std::atomic<double> g_readingsSeconds{0.0};
thread_local double t_writingSeconds = 0.0;
thread_local int64_t t_countedScopes = 0;

double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Measures the clock against itself: the least time between two
// readings, and the average cost of two.
void MeasureClock()
{
  constexpr int kPairs = 1000;
  double least = HUGE_VAL;
  const double first = ThreadSeconds();
  for (int i = 0; i < kPairs; ++i) {
    const double start = ThreadSeconds();
    least = std::min(least, ThreadSeconds() - start);
  }
  g_clockSeconds.store(least, std::memory_order_relaxed);
  g_readingsSeconds.store((ThreadSeconds() - first) / kPairs, std::memory_order_relaxed);
}

// Adds the thread's processor time of a scope that hands written bytes to
// the system; a file read costs nothing here.
// A scope inside another counts once, with it.
thread_local int t_writingDepth = 0;

class WritingClock {
public:
  explicit WritingClock(bool writing) : m_writing(writing && g_countWriting.load(std::memory_order_relaxed))
  {
    if (m_writing && t_writingDepth++ == 0)
      m_start = ThreadSeconds();
  }
  ~WritingClock()
  {
    if (m_writing)
      --t_writingDepth;
    if (m_start >= 0.0) {
      t_writingSeconds +=
          std::max(ThreadSeconds() - m_start - g_clockSeconds.load(std::memory_order_relaxed), 0.0);
      ++t_countedScopes;
    }
  }
  WritingClock(const WritingClock&) = delete;
  WritingClock& operator=(const WritingClock&) = delete;

private:
  bool m_writing;
  double m_start = -1.0;
};

// True when the stream holds written bytes that a flush or seek hands to
// the system.
bool HoldsWrittenBytes(FILE* stream)
{
  return __fpending(stream) > 0;
}

// True when a write of this many bytes may reach the system rather than
// only fill the stream's buffer.
bool ReachesSystem(FILE* stream, size_t bytes)
{
  const size_t buffer = __fbufsize(stream);
  return buffer == 0 || __fpending(stream) + bytes >= buffer;
}

} // namespace

double ResultFile::WritingSeconds()
{
  return t_writingSeconds;
}

double ResultFile::CountingSeconds()
{
  return static_cast<double>(t_countedScopes) * g_readingsSeconds.load(std::memory_order_relaxed);
}

void ResultFile::CountWriting(bool on)
{
  if (on)
    MeasureClock();
  g_countWriting.store(on, std::memory_order_relaxed);
}

// Records and node values are copied to the file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "result files are little-endian");

ResultFile::~ResultFile()
{
  Close();
}

ResultImage::~ResultImage()
{
  if (m_descriptor >= 0)
    ::close(m_descriptor);
}

bool ResultImage::Create()
{
  if (m_descriptor < 0)
    m_descriptor = ::memfd_create("tarq-results", MFD_CLOEXEC);
  return m_descriptor >= 0;
}

bool ResultFile::Opened(FILE* stream, const std::string& name, bool readOnly)
{
  m_readOnly = readOnly;
  m_name = name;
  m_failed = false;
  m_error = 0;
  m_stream = stream;
  if (m_stream == nullptr && !readOnly)
    m_error = errno;
  return m_stream != nullptr;
}

bool ResultFile::Open(const std::string& name, bool readOnly)
{
  Close();
  return Opened(std::fopen(name.c_str(), readOnly ? "rb" : "w+b"), name, readOnly);
}

bool ResultFile::OpenImage(const ResultImage& image, bool readOnly)
{
  Close();
  // The stream owns a descriptor of its own; both share the image and
  // its position, which the stream sets before each transfer.
  FILE* stream = nullptr;
  const int descriptor = image.Descriptor() >= 0 ? ::fcntl(image.Descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
  if (descriptor >= 0 && ::lseek(descriptor, 0, SEEK_SET) == 0)
    stream = ::fdopen(descriptor, readOnly ? "rb" : "w+b");
  if (stream == nullptr && descriptor >= 0) {
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
  return Opened(stream, "(memoria)", readOnly);
}

bool ResultFile::Close()
{
  bool ok = true;
  if (m_stream != nullptr) {
    ok = WritePending();
    const WritingClock clock(!m_readOnly);
    if (!m_readOnly && std::fflush(m_stream) != 0)
      ok = Fail();
    if (std::fclose(m_stream) != 0 && !m_readOnly)
      ok = Fail();
    m_stream = nullptr;
    m_seekTo = -1;
    if (!m_readOnly && m_failed)
      ok = false;
  }
  m_name.clear();
  return ok;
}

bool ResultFile::Fail()
{
  if (!m_readOnly) {
    m_failed = true;
    // The first cause is the one to tell.
    if (m_error == 0)
      m_error = errno;
  }
  return false;
}

bool ResultFile::Write(const void* data, size_t bytes)
{
  if (m_seekTo >= 0 && !m_readOnly && m_stream != nullptr) {
    const int64_t at = m_seekTo;
    if (bytes > 0 && !WriteAt(at, data, bytes))
      return false;
    m_seekTo = at + static_cast<int64_t>(bytes);
    return true;
  }
  if (!WritePending())
    return false;
  if (m_stream == nullptr || m_readOnly)
    return false;
  if (bytes == 0)
    return true;
  const WritingClock clock(ReachesSystem(m_stream, bytes));
  if (std::fwrite(data, 1, bytes, m_stream) != bytes)
    return Fail();
  return true;
}

bool ResultFile::WriteAt(int64_t position, const void* data, size_t bytes)
{
  if (m_stream == nullptr || m_readOnly || position < 0)
    return false;
  if (bytes == 0)
    return true;
  // What the stream holds goes first, so that the two never overlap out
  // of turn, and nothing it read ahead stands for these bytes later.
  {
    const WritingClock clock(HoldsWrittenBytes(m_stream));
    if (std::fflush(m_stream) != 0)
      return Fail();
  }
  const auto* p = static_cast<const unsigned char*>(data);
  const int64_t end = position + static_cast<int64_t>(bytes);
  // Up to the last page boundary now, the rest with the next write that
  // continues this one.
  const int64_t cut = end / kPageBytes * kPageBytes;
  // A waiting end that these bytes write over goes first, so that it
  // does not land on them later.
  for (size_t k = 0; k < m_runs.size();) {
    const int64_t runEnd = m_runs[k].start + static_cast<int64_t>(m_runs[k].bytes.size());
    if (m_runs[k].start >= end || runEnd <= position) {
      ++k;
      continue;
    }
    const iovec piece = {m_runs[k].bytes.data(), m_runs[k].bytes.size()};
    const bool written = WriteAll(m_runs[k].start, &piece, 1);
    if (k + 1 != m_runs.size())
      m_runs[k] = std::move(m_runs.back());
    m_runs.pop_back();
    if (!written)
      return false;
  }
  size_t run = 0;
  while (run < m_runs.size() &&
         m_runs[run].start + static_cast<int64_t>(m_runs[run].bytes.size()) != position)
    ++run;
  if (run == m_runs.size()) {
    if (m_runs.size() >= kMostRuns && !WritePending())
      return false;
    run = m_runs.size();
    m_runs.push_back({position, {}});
  }
  PendingRun& pending = m_runs[run];
  auto forget = [this, run] {
    if (run + 1 != m_runs.size())
      m_runs[run] = std::move(m_runs.back());
    m_runs.pop_back();
  };
  if (cut <= pending.start) {
    pending.bytes.insert(pending.bytes.end(), p, p + bytes);
    return !m_failed;
  }
  const size_t now = static_cast<size_t>(cut - position);
  const iovec pieces[2] = {{pending.bytes.data(), pending.bytes.size()},
                           {const_cast<unsigned char*>(p), now}};
  if (!WriteAll(pending.start, pieces, 2)) {
    forget();
    return false;
  }
  pending.start = cut;
  pending.bytes.assign(p + now, p + bytes);
  if (pending.bytes.empty())
    forget();
  return !m_failed;
}

bool ResultFile::WriteAll(int64_t position, const iovec* pieces, int count)
{
  const WritingClock clock(true);
  const int fd = fileno(m_stream);
  // All pieces in one call, as it nearly always takes them; what it left
  // is written piece by piece.
  const ssize_t first = count > 1 ? ::pwritev(fd, pieces, count, static_cast<off_t>(position)) : 0;
  size_t skip = first > 0 ? static_cast<size_t>(first) : 0;
  for (int i = 0; i < count; ++i) {
    const auto* p = static_cast<const unsigned char*>(pieces[i].iov_base);
    size_t left = pieces[i].iov_len;
    const size_t done = std::min(skip, left);
    skip -= done;
    p += done;
    left -= done;
    position += static_cast<int64_t>(done);
    while (left > 0) {
      const ssize_t n = ::pwrite(fd, p, left, static_cast<off_t>(position));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return Fail();
      p += n;
      position += n;
      left -= static_cast<size_t>(n);
    }
  }
  return true;
}

bool ResultFile::WritePending()
{
  if (m_runs.empty())
    return true;
  const WritingClock clock(true);
  // In the file's order, which the system writes back best.
  std::sort(m_runs.begin(), m_runs.end(),
            [](const PendingRun& a, const PendingRun& b) { return a.start < b.start; });
  bool ok = true;
  for (const PendingRun& run : m_runs) {
    const iovec piece = {const_cast<unsigned char*>(run.bytes.data()), run.bytes.size()};
    ok = WriteAll(run.start, &piece, 1) && ok;
  }
  m_runs.clear();
  return ok;
}

bool ResultFile::WriteInt(int32_t value)
{
  return Write(&value, sizeof value);
}

bool ResultFile::WriteZeros(int64_t bytes)
{
  static const unsigned char zeros[4096] = {};
  // A long run of zeros that extends the file is left to the file system,
  // which reads what was never written as zeros: only the run's last byte
  // is written, so that the file ends where the zeros end it.
  if (bytes > kZeroRunBytes && m_stream != nullptr && !m_readOnly) {
    const int64_t at = Tell(), size = Size();
    if (at >= 0 && size >= 0 && at >= size)
      return Seek(at + bytes - 1) && Write(zeros, 1);
  }
  while (bytes > 0) {
    const size_t n = bytes > static_cast<int64_t>(sizeof zeros) ? sizeof zeros : static_cast<size_t>(bytes);
    if (!Write(zeros, n))
      return false;
    bytes -= static_cast<int64_t>(n);
  }
  return true;
}

bool ResultFile::PadToArea(int64_t& out)
{
  const int64_t a = Tell();
  if (a < 0)
    return Fail();
  if (!WriteZeros(256 - a % 256))
    return false;
  out = (a / 256 + 1) * 256;
  return true;
}

bool ResultFile::Read(void* data, size_t bytes)
{
  if (!WritePending() || !Settle())
    return false;
  if (m_stream == nullptr)
    return false;
  return std::fread(data, 1, bytes, m_stream) == bytes;
}

bool ResultFile::ReadInt(int32_t& value)
{
  return Read(&value, sizeof value);
}

bool ResultFile::Seek(int64_t position)
{
  if (m_stream == nullptr || position < 0)
    return false;
  if (!m_readOnly) {
    m_seekTo = position;
    return true;
  }
  if (fseeko(m_stream, static_cast<off_t>(position), SEEK_SET) != 0)
    return Fail();
  return true;
}

bool ResultFile::Settle()
{
  if (m_seekTo < 0)
    return true;
  const int64_t position = m_seekTo;
  m_seekTo = -1;
  if (!WritePending())
    return false;
  // A seek flushes what is buffered: its failure is a write failure.
  const WritingClock clock(HoldsWrittenBytes(m_stream));
  if (fseeko(m_stream, static_cast<off_t>(position), SEEK_SET) != 0)
    return Fail();
  return true;
}

bool ResultFile::SeekEnd()
{
  m_seekTo = -1;
  if (!WritePending())
    return false;
  if (m_stream == nullptr)
    return false;
  if (fseeko(m_stream, 0, SEEK_END) != 0)
    return Fail();
  return true;
}

int64_t ResultFile::Tell() const
{
  if (m_stream == nullptr)
    return -1;
  if (m_seekTo >= 0)
    return m_seekTo;
  return static_cast<int64_t>(ftello(m_stream));
}

bool ResultFile::Flush()
{
  if (!WritePending())
    return false;
  if (m_stream == nullptr)
    return false;
  if (m_readOnly)
    return true;
  const WritingClock clock(HoldsWrittenBytes(m_stream));
  if (std::fflush(m_stream) != 0)
    return Fail();
  return !m_failed;
}

bool ResultFile::Truncate(int64_t size)
{
  if (m_stream == nullptr || m_readOnly || size < 0 || !Flush())
    return false;
  const WritingClock clock(true);
  if (::ftruncate(fileno(m_stream), static_cast<off_t>(size)) != 0)
    return Fail();
  return true;
}

int64_t ResultFile::Size()
{
  if (m_stream == nullptr || (!m_readOnly && !Flush()))
    return -1;
  struct stat info;
  if (fstat(fileno(m_stream), &info) != 0)
    return -1;
  return static_cast<int64_t>(info.st_size);
}

} // namespace Tarq
