/*
 * Records the opening and closing of named scopes as a flat list of events and turns that list
 * into a CSV of times per name. ProfileScope only appends raw counter readings. WriteProfileReport
 * later replays the list with a stack, which pairs each closing with the latest open scope, and
 * then empties it. The counter and its frequency have to be chosen before recording starts,
 * because ticks are converted only in the report.
 */
#include "solver/core/Profiler.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <ctime>
#include <fstream>
#include <map>
#include <vector>

#include "solver/core/DiagnosticFiles.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/UnloadOwned.h"

namespace Tarq {

namespace {

struct Event {
  bool opening;
  std::uint64_t counter;
  std::uint64_t adjustedStart;
  // Only the pointer is kept, so the text must live until the report is written.
  const char* name;
};

struct FunctionRecord {
  int invocations = 0;
  int total = 0;     // milliseconds
  int execution = 0; // milliseconds
};

std::uint64_t SteadyNanoseconds()
{
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

constinit bool g_enabled = false;
constinit ProfileCounter g_counter = SteadyNanoseconds;
constinit std::uint64_t g_frequency = 1000000000;
constinit UnloadOwned<std::vector<Event>> g_eventsStore;
constinit std::vector<Event>& g_events = *g_eventsStore;

void AddEvent(bool opening, const char* name)
{
  const std::uint64_t now = g_counter();
  g_events.push_back(Event{opening, now, now, name});
}

// The user's list separator: ";" where the decimal separator is a comma.
std::string ListSeparator()
{
  const std::lconv* conv = std::localeconv();
  return conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] == ',' ? ";" : ",";
}

std::string FormatLocalTime(const std::tm& when, const char* format)
{
  char text[64];
  const size_t n = std::strftime(text, sizeof text, format, &when);
  return std::string(text, n);
}

void WriteReport(std::ostream& out, const std::string& label, const std::tm& now)
{
  const std::string sep = ListSeparator();
  // At least 1, so that a counter slower than 1000 ticks per second does not cause a division by
  // zero.
  const std::uint64_t ticksPerMs = g_frequency / 1000 > 0 ? g_frequency / 1000 : 1;
  out << "App" << sep << "Date" << sep << "Time" << sep << "CPU\n";
  out << label << sep << FormatLocalTime(now, "%Y%m%d") << sep << FormatLocalTime(now, "%H%M") << sep
      << static_cast<double>(ticksPerMs) / 1000000.0 << "\n";

  std::vector<Event*> open;
  std::map<std::string, FunctionRecord> functions;
  for (Event& e : g_events) {
    if (e.opening) {
      open.push_back(&e);
      continue;
    }
    // A closing whose opening was discarded, as when a report is written inside the scope, is
    // dropped.
    if (open.empty())
      continue;
    Event* b = open.back();
    open.pop_back();
    const std::uint64_t total = e.counter - b->counter;
    // With A open from 0 to 100, B from 10 to 50 and C from 20 to 30, C gets 10 and moves the
    // adjusted starts of B to 20 and of A to 10. B then gets 50 - 20 = 30 and moves A to 40, so A
    // gets 100 - 40 = 60.
    const std::uint64_t exclusive = e.counter - b->adjustedStart;
    // The enclosing scopes leave out the time of this one.
    for (Event* outer : open)
      outer->adjustedStart += exclusive;
    FunctionRecord& r = functions[e.name != nullptr ? e.name : ""];
    r.invocations += 1;
    r.total += static_cast<int>(total / ticksPerMs);
    r.execution += static_cast<int>(exclusive / ticksPerMs);
  }

  out << "Function" << sep << "Invocations" << sep << "Total" << sep << "Execution" << sep << "T/I" << sep
      << "E/I\n";
  int invocations = 0;
  double total = 0.0, execution = 0.0;
  for (const auto& [name, r] : functions) {
    const double t = r.total / 1000.0, x = r.execution / 1000.0;
    out << name << sep << r.invocations << sep << t << sep << x << sep << t / r.invocations << sep
        << x / r.invocations << "\n";
    invocations += r.invocations;
    // Nested time is counted again for every enclosing scope here, while the execution sum counts
    // it once.
    total += t;
    execution += x;
  }
  out << "Total" << sep << invocations << sep << total << sep << execution << "\n";
}

} // namespace

void SetProfilerEnabled(bool enabled)
{
  g_enabled = enabled;
}

bool ProfilerEnabled()
{
  return g_enabled;
}

void ProfileScope::Begin(const char* name)
{
  if (!g_enabled)
    return;
  m_name = name;
  AddEvent(true, name);
}

void ProfileScope::End()
{
  if (!g_enabled || m_name == nullptr)
    return;
  AddEvent(false, m_name);
  // The cleared name makes a second End do nothing, so an explicit End and the destructor record
  // one closing.
  m_name = nullptr;
}

void WriteProfileReport(const std::string& fileName, const std::string& label)
{
  if (!g_enabled)
    return;
  const std::time_t seconds = std::time(nullptr);
  std::tm now{};
  localtime_r(&seconds, &now);
  const std::string name = fileName.empty() ? FormatLocalTime(now, "prof%Y%m%d_%H%M.csv") : fileName;
  const std::string path = name.front() == '/' ? name : DiagnosticFilePath(name);
  if (!path.empty()) {
    std::ofstream out;
    if (OpenWrittenFile(out, path, std::ios::trunc)) {
      WriteReport(out, label, now);
      CloseWrittenFile(out, path);
    }
  }
  // Swapping frees the memory as well, and happens even when no file could be written.
  std::vector<Event>().swap(g_events);
}

void SetProfileCounter(ProfileCounter counter, std::uint64_t frequency)
{
  // Null brings back the steady clock and ignores the given frequency.
  g_counter = counter != nullptr ? counter : SteadyNanoseconds;
  g_frequency = counter != nullptr ? frequency : 1000000000;
}

void ReleaseProfilerStores()
{
  std::vector<Event>().swap(g_events);
}

} // namespace Tarq
