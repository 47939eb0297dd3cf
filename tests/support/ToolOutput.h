// Outside programs the tests read files with (poppler, ...).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ToolOutput {

inline bool HaveTool(const char* name)
{
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// What the command wrote to its standard output.
inline std::string Output(const std::string& command)
{
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

} // namespace ToolOutput
