#include "solver/io/ResultFile.h"

#include <bit>
#include <cstring>
#include <sys/stat.h>
#include <ctime>

namespace Tarq {

namespace {

// Runs of zeros longer than this that extend the file are not written.
constexpr int64_t kZeroRunBytes = int64_t{1} << 16;

thread_local double t_writingSeconds = 0.0;

double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Adds the thread's processor time of a scope that hands written bytes to
// the system; a file read costs nothing here.
class WritingClock {
public:
  explicit WritingClock(bool writing) : m_start(writing ? ThreadSeconds() : -1.0) {}
  ~WritingClock()
  {
    if (m_start >= 0.0)
      t_writingSeconds += ThreadSeconds() - m_start;
  }
  WritingClock(const WritingClock&) = delete;
  WritingClock& operator=(const WritingClock&) = delete;

private:
  double m_start;
};

} // namespace

double ResultFile::WritingSeconds()
{
  return t_writingSeconds;
}

// Records and node values are copied to the file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "result files are little-endian");

ResultFile::~ResultFile()
{
  Close();
}

bool ResultFile::Open(const std::string& name, bool readOnly)
{
  Close();
  m_readOnly = readOnly;
  m_name = name;
  m_failed = false;
  m_stream = std::fopen(name.c_str(), readOnly ? "rb" : "w+b");
  return m_stream != nullptr;
}

bool ResultFile::Close()
{
  bool ok = true;
  if (m_stream != nullptr) {
    const WritingClock clock(!m_readOnly);
    if (!m_readOnly && std::fflush(m_stream) != 0)
      ok = false;
    if (std::fclose(m_stream) != 0 && !m_readOnly)
      ok = false;
    m_stream = nullptr;
    if (!m_readOnly && m_failed)
      ok = false;
  }
  m_name.clear();
  return ok;
}

bool ResultFile::Fail()
{
  if (!m_readOnly)
    m_failed = true;
  return false;
}

bool ResultFile::Write(const void* data, size_t bytes)
{
  if (m_stream == nullptr || m_readOnly)
    return false;
  if (bytes == 0)
    return true;
  const WritingClock clock(true);
  if (std::fwrite(data, 1, bytes, m_stream) != bytes)
    return Fail();
  return true;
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
  // A seek flushes what is buffered: its failure is a write failure.
  const WritingClock clock(!m_readOnly);
  if (fseeko(m_stream, static_cast<off_t>(position), SEEK_SET) != 0)
    return Fail();
  return true;
}

bool ResultFile::SeekEnd()
{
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
  return static_cast<int64_t>(ftello(m_stream));
}

bool ResultFile::Flush()
{
  if (m_stream == nullptr)
    return false;
  if (m_readOnly)
    return true;
  const WritingClock clock(true);
  if (std::fflush(m_stream) != 0)
    return Fail();
  return !m_failed;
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
