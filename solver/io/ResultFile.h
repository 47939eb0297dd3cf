// The binary file behind a result manager: a C stream opened "rb" or
// "w+b", with little-endian int32 words and 32-bit file positions. Every
// transfer is checked, and a written file remembers its first failure, so
// that a full disk is reported instead of leaving a short file that looks
// complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct iovec;

namespace Tarq {

// Result files address their contents with int32 positions.
constexpr int64_t kMaxResultFileSize = INT32_MAX;

// A result file that lives in memory only: an anonymous file of the system
// that result files open as they open one on disk, written and then read
// through the same code. It keeps its bytes until it is destroyed,
// whichever stream had it open.
class ResultImage {
public:
  ResultImage() = default;
  ~ResultImage();
  ResultImage(const ResultImage&) = delete;
  ResultImage& operator=(const ResultImage&) = delete;

  // False (with errno) when the system gives no anonymous file.
  bool Create();
  int Descriptor() const { return m_descriptor; }

private:
  int m_descriptor = -1;
};

class ResultFile {
public:
  ResultFile() = default;
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Closes any open stream, then opens the file for reading, or creates
  // (truncates) it for reading and writing.
  bool Open(const std::string& name, bool readOnly);
  // The same over an image. Opened for writing it keeps the pages it
  // holds, which a file in memory would clear again as they are written:
  // its writer writes every byte a reader reads and cuts it to its length
  // (Truncate) before it is read.
  bool OpenImage(const ResultImage& image, bool readOnly);
  // False when the file was written and a write, the final flush or the
  // close failed.
  bool Close();

  bool IsOpen() const { return m_stream != nullptr; }
  bool IsReadOnly() const { return m_readOnly; }
  // True once a write, flush or seek of a written file has failed.
  bool HasFailed() const { return m_failed; }
  // The system's error number of the first failure of a written file (its
  // creation included) since it was opened; 0 when none is known.
  int Error() const { return m_error; }
  const std::string& Name() const { return m_name; }
  // Its position lags a Seek of a written file until the next transfer.
  FILE* Stream() const { return m_stream; }

  bool Write(const void* data, size_t bytes);
  // Writes at a position, leaving the stream's own position where it was.
  // Writes that continue one another go to the system in whole pages (see
  // PendingRun); every other transfer, the size and the close hand over
  // what waits first.
  bool WriteAt(int64_t position, const void* data, size_t bytes);
  bool WriteInt(int32_t value);
  bool WriteZeros(int64_t bytes);
  // Zeros up to the next multiple of 256 (a full 256 when the position is
  // one already); the new position in out.
  bool PadToArea(int64_t& out);
  bool Read(void* data, size_t bytes);
  bool ReadInt(int32_t& value);
  // On a written file the stream moves with the next transfer that needs
  // it: the writes that follow a seek go there as WriteAt does, so that a
  // run of seeks and writes that continue one another (a block's values
  // case by case) reaches the system in whole pages, without a seek and a
  // flush of part of a page each.
  bool Seek(int64_t position);
  bool SeekEnd();
  // -1 when closed or unknown.
  int64_t Tell() const;
  bool Flush();
  // The file's length, written data included; -1 when unknown.
  int64_t Size();
  // Sets the length of a written file: what lies past it goes, what it
  // gains reads as zeros.
  bool Truncate(int64_t size);

  // Processor seconds the calling thread has spent so far handing bytes of
  // written result files to the system (writes, seeks, flushes, closes),
  // whichever step of a solve wrote them, while counting is on. Counted
  // are the transfers that reach the system, not the copies into the
  // stream's buffer or into the ends of runs that wait, nor the clock's
  // own reading.
  static double WritingSeconds();
  // Processor seconds the calling thread has spent so far reading the
  // clock for WritingSeconds, which is neither writing nor the work the
  // writes came between.
  static double CountingSeconds();
  // Counting is off by default: it costs a system call at each end of
  // every transfer it counts.
  static void CountWriting(bool on);

private:
  bool Fail();
  // Resets the state of a stream just opened (null when it did not open).
  bool Opened(FILE* stream, const std::string& name, bool readOnly);
  // Hands every held end of a run to the system.
  bool WritePending();
  // Hands over what waits and moves the stream to where the last Seek
  // asked, if it has not moved there yet.
  bool Settle();
  // pieces[0..count) written from position on, in one call when it can.
  bool WriteAll(int64_t position, const iovec* pieces, int count);

  // The end of a run of WriteAt calls that continue one another, past its
  // last page boundary. The element results write each case's records a
  // few hundred plates at a time into the case's own area: pieces that
  // start and end inside pages make the system set up every page they
  // share apart, at several times the cost of whole pages, so each piece
  // goes to the system up to its last page boundary and its end waits for
  // the next piece.
  struct PendingRun {
    int64_t start = 0;
    std::vector<unsigned char> bytes;
  };
  std::vector<PendingRun> m_runs;

  FILE* m_stream = nullptr;
  // Where the last Seek of a written file asked, while the stream has not
  // moved there; -1 otherwise.
  int64_t m_seekTo = -1;
  std::string m_name;
  bool m_readOnly = true;
  bool m_failed = false;
  int m_error = 0;
};

} // namespace Tarq
