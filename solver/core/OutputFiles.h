// The files the exports write at a caller's path: a model file goes in
// whole or not at all, and a solve that fails leaves no result file.
#pragma once

#include <functional>
#include <ios>
#include <iosfwd>
#include <string>

namespace Tarq {

// Writes a file beside the target (a new file of its own, never one found
// there) and renames it over the target when the writer answered true and
// every byte was written. The target must be absent or a regular file:
// a symbolic link, a device, a folder or a pipe there is left alone. False,
// with the target as it was, on any failure, and the system's error number
// in *error when it gave one.
bool ReplaceFile(const std::string& target, const std::function<bool(std::ostream&)>& write,
                 int* error = nullptr);

// The file a write at path reaches: the file a symbolic link names (its
// link kept), else the path itself.
std::string WrittenFile(const std::string& path);
// Whether what the path reaches is a regular file, or nothing yet.
bool IsFileOrAbsent(const std::string& path);

// The system's own text for a failed write's error number, as the C
// library gives it whatever the locale of the calling program.
std::string SystemCause(int error);

// Tells the library's output that a file could not be written, naming it
// and the system's cause (none for 0): callers say it before they answer.
void ReportFailedWrite(const std::string& path, int error);

// Opens out on path for writing; false, told as above, when the file
// cannot be made.
bool OpenWrittenFile(std::ofstream& out, const std::string& path,
                     std::ios_base::openmode mode = std::ios_base::out);

// Closes a stream written to path; false, told as above with the first
// cause the system gave, when not every byte reached the file (a write
// refused earlier, or the last buffered bytes refused at the flush or the
// close).
bool CloseWrittenFile(std::ofstream& out, const std::string& path);

// While it lives, the calling thread takes a write past the process's file
// size limit (RLIMIT_FSIZE) as a failed write, answered with EFBIG, instead
// of the signal that would end the process: a solve's result file, or its
// image in memory, which the kernel counts as a file too.
class FileSizeSignalHold {
public:
  FileSizeSignalHold();
  ~FileSizeSignalHold();
  FileSizeSignalHold(const FileSizeSignalHold&) = delete;
  FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;

private:
  bool m_held = false;
};

// What a path held before a solve, so that a solve that fails can take away
// the file it made or rewrote there, and nothing else.
class OutputFileWatch {
public:
  explicit OutputFileWatch(const char* path);
  // Removes the file at the path when the solve created or changed it.
  void Discard() const;

private:
  std::string m_path;
  bool m_existed = false;
  unsigned long long m_device = 0, m_inode = 0;
  long long m_size = 0, m_seconds = 0, m_nanoseconds = 0;
};

} // namespace Tarq
