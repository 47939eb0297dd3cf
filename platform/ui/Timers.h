// Timers of a window by numeric id: each running timer calls the
// window's handler with its id every time it elapses.
#pragma once

#include <functional>
#include <map>
#include <memory>

class wxTimer;

namespace Platform {

class CWindowTimers {
public:
  using Handler = std::function<void(unsigned id)>;

  explicit CWindowTimers(Handler onTimer);
  ~CWindowTimers();
  CWindowTimers(const CWindowTimers&) = delete;
  CWindowTimers& operator=(const CWindowTimers&) = delete;

  // Starts timer `id`, or restarts it with the new period.
  bool SetTimer(unsigned id, unsigned elapseMs);
  // False when the timer was not running.
  bool KillTimer(unsigned id);
  bool IsRunning(unsigned id) const;

private:
  class Timer;
  Handler m_onTimer;
  std::map<unsigned, std::unique_ptr<Timer>> m_timers;
};

} // namespace Platform
