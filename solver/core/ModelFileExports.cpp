// Loading and saving the model as a Straus7 text exchange file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/TarqSolver.h"
#include "solver/core/Trace.h"

using namespace Tarq;

TARQ_API int ModelAPI_Load(const char* path, int)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    std::ifstream in;
    if (path != nullptr)
      in.open(path, std::ios::binary);
    if (!in.is_open()) {
      PrintOut("\r\nExchange file not opened: %s\r\n", path != nullptr ? path : "(none)");
      return kErrFileRead;
    }
    // The default filter replaces the cases itself and puts everything
    // back when it refuses the file.
    return ApiModel().Read(in, nullptr) ? kOk : kErrFileRead;
  });
}

TARQ_API int ModelAPI_Save(const char* path, int)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (path == nullptr || *path == '\0')
      return kErrFileWrite;
    // Written beside the target and renamed over it only when whole, so
    // that a failed write never leaves a cut file in its place.
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    temporary += ".tmp~";
    bool written = false;
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (out.is_open()) {
        written = ApiModel().Write(out, nullptr);
        out.close();
        written = written && !out.fail();
      }
    }
    std::error_code error;
    if (written)
      std::filesystem::rename(temporary, target, error);
    if (!written || error) {
      std::filesystem::remove(temporary, error);
      return kErrFileWrite;
    }
    return kOk;
  });
}
