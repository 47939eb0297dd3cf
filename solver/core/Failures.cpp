#include "solver/core/Failures.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <new>
#include <vector>

#include "solver/core/Trace.h"
#include "solver/core/UnloadOwned.h"

namespace Tarq {

namespace {

struct Told {
  STarqFailure data;
  std::string path;
};

// The running export's failures, changed and read in the interface's turn.
constinit UnloadOwned<std::vector<Told>> g_failures;
constinit std::atomic<bool> g_stopAnswered{false};

} // namespace

STarqFailure NoFailureData(int reason)
{
  STarqFailure data{};
  data.reason = reason;
  data.entityType = data.entity = data.ends[0] = data.ends[1] = data.freedom = data.loadCase = -1;
  return data;
}

STarqFailure EntityFailure(int reason, int entityType, int entity)
{
  STarqFailure data = NoFailureData(reason);
  data.entityType = entityType;
  data.entity = entity;
  return data;
}

void ReportFailure(const STarqFailure& data, const std::string& path, const char* format, ...)
{
  std::string text;
  va_list args;
  va_start(args, format);
  FormatStringV(text, format, args);
  va_end(args);
  // The mark, then each line, as the output has always received them.
  PrintOut("\r\nERRORE:");
  for (size_t at = 0; at < text.size();) {
    const size_t next = text.find("\r\n", at + 1);
    const size_t end = next == std::string::npos ? text.size() : next;
    PrintOut("%s", text.substr(at, end - at).c_str());
    at = end;
  }
  // The line has been said: a failure whose data cannot be kept for want
  // of memory is still told.
  try {
    g_failures->push_back({data, path});
  } catch (const std::bad_alloc&) {
  }
}

void BeginExportFailures()
{
  g_failures->clear();
  g_stopAnswered = false;
}

void EndExportFailures(int code)
{
  std::vector<Told>& told = *g_failures;
  if (code == 0) {
    told.clear();
  } else if (told.empty() && g_stopAnswered && code == 12) {
    // A stop the caller asked for is the reason of its failure.
    ReportFailure(NoFailureData(ModelAPI_FailureStopped), {}, "\r\nSoluzione interrotta su richiesta.");
  } else if (told.empty() && code == 26) {
    // An allocation refused where no count of the solve was at hand.
    STarqFailure data = NoFailureData(ModelAPI_FailureNoMemory);
    data.systemError = ENOMEM;
    ReportFailure(data, {}, "\r\nMemoria insufficiente.");
  }
  for (Told& failure : told)
    failure.data.code = code;
  g_stopAnswered = false;
}

void ReleaseFailures()
{
  std::vector<Told>().swap(*g_failures);
}

int FailureCount()
{
  return static_cast<int>(g_failures->size());
}

const STarqFailure* FailureAt(int n, const std::string** path)
{
  if (n < 0 || n >= FailureCount())
    return nullptr;
  const Told& told = (*g_failures)[static_cast<size_t>(n)];
  if (path != nullptr)
    *path = &told.path;
  return &told.data;
}

void NoteStopAnswered()
{
  g_stopAnswered = true;
}

} // namespace Tarq
