// The pace at which an analysis tells the user where it stands.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "slab/SolverModel.h"

namespace {

// A few dozen times a second at most: the window redraws, and answers a
// Cancel, at that rate.
constexpr std::int64_t kDefaultInterval = 40'000'000;
std::int64_t g_interval = kDefaultInterval;

std::int64_t Now()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

} // namespace

// Declared for tests and benchmarks only (slab/testing/SolveSettings.h).
void SetOrvnProgressPaceInterval(int milliseconds)
{
  g_interval = milliseconds < 0 ? kDefaultInterval : std::int64_t(milliseconds) * 1'000'000;
}

void TOrvnProgressPace::Reset()
{
  m_told = nullptr;
  m_going = true;
  m_last = 0;
  m_detail.clear();
  m_detailChanged = false;
}

bool TOrvnProgressPace::Advance(EOrvnStage stage, int done, int total)
{
  IOrvnProgress* target = m_target;
  if (target == nullptr)
    return true;
  const std::int64_t now = Now();
  if (target != m_told) {
    m_told = target;
    m_going = true;
  } else if (!m_going) {
    return false;
  } else if (stage == m_stage && now - m_last < g_interval) {
    return true;
  }
  if (stage != m_stage && !m_detailChanged)
    m_detail.clear();
  m_stage = stage;
  m_last = now;
  if (m_detailChanged)
    target->Detail(m_detail);
  m_detailChanged = false;
  m_going = target->Advance(stage, done, total);
  return m_going;
}

void TOrvnProgressPace::Detail(const std::string& text)
{
  if (text != m_detail) {
    m_detail = text;
    m_detailChanged = true;
  }
}

std::string FormatWaitTime(double seconds)
{
  const double minutes = seconds / 60;
  char text[48];
  if (!(minutes >= 1))
    return "less than a minute";
  if (minutes < 1.5)
    return "about a minute";
  if (minutes < 100) {
    std::snprintf(text, sizeof text, "about %.0f minutes", std::round(minutes));
    return text;
  }
  // Hours to the half hour.
  const double hours = std::round(minutes / 30) / 2;
  std::snprintf(text, sizeof text, hours == std::floor(hours) ? "about %.0f hours" : "about %.1f hours",
                hours);
  return text;
}
