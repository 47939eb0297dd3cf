// Files and folders: the program folder, the current folder, the user's
// private temporary folder, and whole-file reads and atomic writes.
// Folders are answered with a trailing '/', so callers append file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// Folder of the executable, where the data folders are installed.
std::string ProgramFolder();

// The current working folder.
std::string CurrentFolder();

// The temporary folder of this user: "mirandel-<uid>" under $TMPDIR (when it
// is an absolute path) or /tmp, created with mode 0700. An existing one is
// reused only when it is a real folder (not a link) owned by this user with
// no group or other permissions; otherwise false and `message` says why.
// From then on the process holds the folder (a shared lock on its file
// kTempFolderLock) until it ends, so that another process's cleaning
// leaves the files it makes there alone.
bool GetTempFolder(std::string& folder, std::string& message);
inline constexpr const char* kTempFolderLock = "instances.lock";

// Removes from the temporary folder the files and folders whose names
// begin with one of the prefixes (also after a leading '.', as the
// temporary files of atomic writes have them), but only when no other
// process holds the folder: they are then what ended processes left.
// Answers how many were removed. For the start of a program, before it
// makes files there itself.
int RemoveStaleTempFiles(const std::vector<std::string>& prefixes);

// Largest file ReadWholeFile takes when its caller names no limit of its
// own: far above any settings or data file the program reads.
constexpr std::uint64_t kDefaultMaxReadSize = 64ull << 20;

// Reads a whole regular file of at most maxSize bytes. A larger file is
// refused before anything is read. False with a message on any failure,
// a lack of memory included; `bytes` is then unchanged.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& message,
                   std::uint64_t maxSize = kDefaultMaxReadSize);

// Reads the first `count` bytes of a regular file, fewer when it is
// shorter, for a look at its header without reading the rest.
bool ReadFileHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>& bytes,
                  std::string& message);

// Writes a whole file through a temporary file in the same folder and a
// rename, so the file is either the old one or the new one, never half
// written. An existing file keeps its permissions; a link is followed.
// The temporary is locked (flock) until it is renamed. Temporaries of this
// program's writes that this user's killed writes left in that folder, those
// whose lock nobody holds, are removed first; no other file is touched.
// On failure `message` names the file and the system's cause, in English,
// and *error (when asked) holds the system's error number, for a window
// that says it in its own words.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& message,
                    int* error = nullptr);
inline bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string& message, int* error = nullptr)
{
  return WriteWholeFile(path, bytes.data(), bytes.size(), message, error);
}

// The process id in the name of a temporary that WriteWholeFile makes
// beside its file, ".<file>.mirandel-<pid>-<count>-<random>.tmp" (the pid
// within the system's range, the random part six digits); 0 for any other
// name.
int TemporaryWriteOwner(const std::string& name);

// Creates a folder and its missing parents with the given mode; on failure
// the system's error number in *error when asked.
bool MakeFolders(const std::string& path, unsigned mode, std::string& message, int* error = nullptr);

// The languages of the program's windows.
enum class ELanguage { English, Italian };

// The system's own text for an error number ("No space left on device"),
// in the language of the window that shows it: the C library's English
// text, or its Italian one for the causes a failed write has ("Spazio
// esaurito sul device"; English for the rarer others), whatever the
// process's locale.
std::string SystemErrorText(int error, ELanguage language = ELanguage::English);
// ": " and that text, to follow a window's own sentence on a failed write;
// empty for 0 (no cause known).
std::string CauseOf(int error, ELanguage language = ELanguage::English);

} // namespace Platform
