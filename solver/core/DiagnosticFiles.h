// Diagnostic files that the solver writes under fixed names go into the
// folder named by the environment variable TARQ_DIAGNOSTIC_DIR, never into
// the user's current folder; without the variable none is written.
#pragma once

#include <string>

namespace Tarq {

constexpr const char* kDiagnosticFolderVariable = "TARQ_DIAGNOSTIC_DIR";

// Empty when diagnostics are off.
std::string DiagnosticFolder();
// The folder joined with the name; empty when diagnostics are off.
std::string DiagnosticFilePath(const std::string& name);

} // namespace Tarq
