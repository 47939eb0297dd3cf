// Storage for a part of the library's process-wide state.
//
// The C++ run time destroys static objects at process exit before the
// library's unload code runs, but after it when a host unloads the library
// with dlclose. So that the state has one end whatever the host does, the
// run time never destroys these objects: ShutdownSolverLibrary, run when
// the library unloads or the process exits, empties them, and memory they
// still hold stays reachable from them.
#pragma once

namespace Tarq {

template <class T> class UnloadOwned {
public:
  constexpr UnloadOwned() : m_value() {}
  // Deliberately leaves m_value alone.
  ~UnloadOwned() {}
  UnloadOwned(const UnloadOwned&) = delete;
  UnloadOwned& operator=(const UnloadOwned&) = delete;

  constexpr T& operator*() { return m_value; }
  constexpr T* operator->() { return &m_value; }

private:
  union {
    T m_value;
  };
};

} // namespace Tarq
