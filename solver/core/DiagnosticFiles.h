// Diagnostic files that the solver writes under fixed names (system
// matrices, sub-domain systems, eigen iterations, the mesh file, the
// profile) go into the folder named by the environment variable
// TARQ_DIAGNOSTIC_DIR. Without it none is written: never into the user's
// current folder.
#pragma once

#include <fstream>
#include <string>

namespace Tarq {

constexpr const char* kDiagnosticDirVariable = "TARQ_DIAGNOSTIC_DIR";

// Empty when diagnostics are off.
std::string DiagnosticFolder();
// The folder joined with the name; empty when diagnostics are off or the
// name is not a plain file name.
std::string DiagnosticFilePath(const std::string& name);

// The same as an answer: false when dumps are off or the name is not a
// plain file name.
bool GetDiagnosticPath(const char* fileName, std::string& path);
// Creates the dump file; false (nothing created) when dumps are off or the
// file cannot be created, which the library's output is told with the
// path and the system's cause.
bool OpenDiagnosticFile(const char* fileName, std::ofstream& out);

// A dump file that tells the library's output, with its path and the
// system's cause, when it cannot be created or was not written whole.
class TDiagnosticFile : public std::ofstream {
public:
  TDiagnosticFile() = default;
  ~TDiagnosticFile() override { Finish(); }
  TDiagnosticFile(const TDiagnosticFile&) = delete;
  TDiagnosticFile& operator=(const TDiagnosticFile&) = delete;
  // Finishes the file open before; false as OpenDiagnosticFile.
  bool Open(const char* fileName);
  // An inspection file of the geometric analyses: the name in a subfolder
  // of the folder (the diagnostic folder). False, and nothing told, when
  // the folder is empty or has no such subfolder: the user asks for these
  // files by making it. Any other failure is told as above.
  bool OpenInspection(const std::string& folder, const char* subfolder, const std::string& name);
  // Closes the file; false (told) when its bytes were not all written.
  bool Finish();

private:
  std::string m_path;
};

} // namespace Tarq
