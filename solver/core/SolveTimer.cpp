/*
 * Records two moments of the system clock and answers the time between them and their local time
 * texts. The moments are static and unlocked, so calls must not overlap between threads. Setting
 * the system clock during a run changes the result.
 */
#include "solver/core/SolveTimer.h"

#include <chrono>
#include <cstdio>

namespace Tarq {

SolveTimer::Moment SolveTimer::s_start;
SolveTimer::Moment SolveTimer::s_end;

void SolveTimer::Take(Moment& moment)
{
  const auto now = std::chrono::system_clock::now();
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  moment.calendar = std::chrono::system_clock::to_time_t(now);
  moment.milliseconds = static_cast<int>(sinceEpoch.count() % 1000);
  std::tm local{};
  localtime_r(&moment.calendar, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                moment.milliseconds);
  moment.text = text;
}

void SolveTimer::Start()
{
  Take(s_start);
  // Stop is not needed for a valid end, and the end of an earlier run is overwritten.
  s_end = s_start;
}

void SolveTimer::Stop()
{
  Take(s_end);
}

// From 10:00:00.900 to 10:00:02.100 this gives 2 + (100 - 900) / 1000 = 1.2, where CalendarSeconds
// gives 2.
double SolveTimer::ElapsedSeconds()
{
  // Whole seconds first: the calendar times are too large to add
  // milliseconds to without rounding.
  return std::difftime(s_end.calendar, s_start.calendar) +
         (s_end.milliseconds - s_start.milliseconds) / 1000.0;
}

double SolveTimer::CalendarSeconds()
{
  return std::difftime(s_end.calendar, s_start.calendar);
}

const std::string& SolveTimer::StartText()
{
  return s_start.text;
}

const std::string& SolveTimer::EndText()
{
  return s_end.text;
}

} // namespace Tarq
