// Wait cursor and the progress pane of the main window's status bar, as
// engine code reaches them. The window layer installs a sink that drives
// the real cursor and status bar; without one both are silent.
#pragma once

#include <string>
#include <vector>

namespace Platform {

class BusySink {
public:
  virtual ~BusySink() = default;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // Shows the wait cursor again after something (a message box) changed it.
  virtual void RestoreWaitCursor() = 0;
  // Shows the progress bar on the status bar's first pane with range
  // `total`; a total of -1 removes the bar.
  virtual void SetStatusProgress(int total, bool displayText) = 0;
  // Moves the bar; answers 0 when there is no status bar.
  virtual int SetStatusBarProgress(int position, bool redraw) = 0;
};

// Installs a sink (not owned) and answers the one it replaces.
BusySink* SetBusySink(BusySink* sink);

void BeginWaitCursor();
void EndWaitCursor();
void RestoreWaitCursor();
void SetStatusProgress(int total, bool displayText);
int SetStatusBarProgress(int position, bool redraw);

// Records every call (tests).
class RecordingBusySink : public BusySink {
public:
  void BeginWaitCursor() override { calls.push_back("BeginWaitCursor"); }
  void EndWaitCursor() override { calls.push_back("EndWaitCursor"); }
  void RestoreWaitCursor() override { calls.push_back("RestoreWaitCursor"); }
  void SetStatusProgress(int total, bool displayText) override;
  int SetStatusBarProgress(int position, bool redraw) override;
  std::vector<std::string> calls;
};

class ScopedBusyRecorder {
public:
  ScopedBusyRecorder() : m_previous(SetBusySink(&sink)) {}
  ~ScopedBusyRecorder() { SetBusySink(m_previous); }
  ScopedBusyRecorder(const ScopedBusyRecorder&) = delete;
  ScopedBusyRecorder& operator=(const ScopedBusyRecorder&) = delete;
  RecordingBusySink sink;

private:
  BusySink* m_previous;
};

} // namespace Platform

// Shows the wait cursor for the lifetime of a scope; scopes nest.
class CWaitCursor {
public:
  CWaitCursor() { Platform::BeginWaitCursor(); }
  ~CWaitCursor() { Platform::EndWaitCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() { Platform::RestoreWaitCursor(); }
};
