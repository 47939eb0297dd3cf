// The binary file behind a result manager: a C stream opened "rb" or
// "w+b", with little-endian int32 words and 32-bit file positions. Every
// transfer is checked, and a written file remembers its first failure, so
// that a full disk is reported instead of leaving a short file that looks
// complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Tarq {

// Result files address their contents with int32 positions.
constexpr int64_t kMaxResultFileSize = INT32_MAX;

class ResultFile {
public:
  ResultFile() = default;
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Closes any open stream, then opens the file for reading, or creates
  // (truncates) it for reading and writing.
  bool Open(const std::string& name, bool readOnly);
  // False when the file was written and a write, the final flush or the
  // close failed.
  bool Close();

  bool IsOpen() const { return m_stream != nullptr; }
  bool IsReadOnly() const { return m_readOnly; }
  // True once a write, flush or seek of a written file has failed.
  bool HasFailed() const { return m_failed; }
  const std::string& Name() const { return m_name; }
  FILE* Stream() const { return m_stream; }

  bool Write(const void* data, size_t bytes);
  bool WriteInt(int32_t value);
  bool WriteZeros(int64_t bytes);
  // Zeros up to the next multiple of 256 (a full 256 when the position is
  // one already); the new position in out.
  bool PadToArea(int64_t& out);
  bool Read(void* data, size_t bytes);
  bool ReadInt(int32_t& value);
  bool Seek(int64_t position);
  bool SeekEnd();
  // -1 when closed or unknown.
  int64_t Tell() const;
  bool Flush();
  // The file's length, written data included; -1 when unknown.
  int64_t Size();

  // Processor seconds the calling thread has spent so far handing bytes of
  // written result files to the system (writes, seeks, flushes, closes),
  // whichever step of a solve wrote them.
  static double WritingSeconds();

private:
  bool Fail();

  FILE* m_stream = nullptr;
  std::string m_name;
  bool m_readOnly = true;
  bool m_failed = false;
};

} // namespace Tarq
