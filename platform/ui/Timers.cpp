/*
 * Keeps one wxTimer per id, created at the first SetTimer and reused afterwards. Each passes its
 * id to the one handler given at construction.
 */
#include "platform/ui/Timers.h"

#include <wx/timer.h>

namespace Platform {

class CWindowTimers::Timer : public wxTimer {
public:
  Timer(CWindowTimers& owner, unsigned id) : m_owner(owner), m_id(id) {}
  void Notify() override { m_owner.m_onTimer(m_id); }

private:
  // Stays valid because the owner holds its timers and cannot be copied.
  CWindowTimers& m_owner;
  unsigned m_id;
};

CWindowTimers::CWindowTimers(Handler onTimer) : m_onTimer(std::move(onTimer)) {}

CWindowTimers::~CWindowTimers() = default;

bool CWindowTimers::SetTimer(unsigned id, unsigned elapseMs)
{
  auto& timer = m_timers[id];
  if (!timer)
    timer = std::make_unique<Timer>(*this, id);
  // A period of 0 becomes 1 ms.
  return timer->Start(static_cast<int>(elapseMs == 0 ? 1 : elapseMs));
}

bool CWindowTimers::KillTimer(unsigned id)
{
  auto it = m_timers.find(id);
  if (it == m_timers.end() || !it->second->IsRunning())
    return false;
  // Stopped, not deleted: the handler may be the one killing it.
  it->second->Stop();
  return true;
}

bool CWindowTimers::IsRunning(unsigned id) const
{
  auto it = m_timers.find(id);
  return it != m_timers.end() && it->second->IsRunning();
}

} // namespace Platform
