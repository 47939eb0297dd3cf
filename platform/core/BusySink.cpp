/*
 * Passes wait-cursor and progress calls to one global sink; while none is installed they do
 * nothing and SetStatusBarProgress returns 0.
 */
#include "platform/core/BusySink.h"

namespace Platform {

namespace {
BusySink* g_busySink = nullptr;
}

BusySink* SetBusySink(BusySink* sink)
{
  // The old sink goes back to the caller, which can reinstall it later, as ScopedBusyRecorder does
  // in its destructor.
  BusySink* previous = g_busySink;
  g_busySink = sink;
  return previous;
}

void BeginWaitCursor()
{
  if (g_busySink)
    g_busySink->BeginWaitCursor();
}

void EndWaitCursor()
{
  if (g_busySink)
    g_busySink->EndWaitCursor();
}

void RestoreWaitCursor()
{
  if (g_busySink)
    g_busySink->RestoreWaitCursor();
}

void SetStatusProgress(int total, bool displayText)
{
  if (g_busySink)
    g_busySink->SetStatusProgress(total, displayText);
}

int SetStatusBarProgress(int position, bool redraw)
{
  return g_busySink ? g_busySink->SetStatusBarProgress(position, redraw) : 0;
}

void RecordingBusySink::SetStatusProgress(int total, bool displayText)
{
  calls.push_back("SetStatusProgress(" + std::to_string(total) + "," + (displayText ? "1" : "0") + ")");
}

int RecordingBusySink::SetStatusBarProgress(int position, bool redraw)
{
  calls.push_back("SetStatusBarProgress(" + std::to_string(position) + "," + (redraw ? "1" : "0") + ")");
  // Nonzero, as from a window that has a status bar.
  return 1;
}

} // namespace Platform
