// The solver's diagnostic text dumps under fixed names (system matrices,
// sub-domain systems, eigen iterations) go into the folder named by the
// environment variable TARQ_DIAGNOSTIC_DIR. Without it they are not
// written at all: never into the current folder.
#pragma once

#include <iosfwd>
#include <string>

namespace Tarq {

constexpr const char* kDiagnosticDirVariable = "TARQ_DIAGNOSTIC_DIR";

// The path of a dump file; false when dumps are off or the name is not a
// plain file name.
bool GetDiagnosticPath(const char* fileName, std::string& path);
// Creates the dump file; false (nothing created) when dumps are off or the
// file cannot be created.
bool OpenDiagnosticFile(const char* fileName, std::ofstream& out);

} // namespace Tarq
