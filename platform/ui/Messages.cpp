/*
 * Carries numbered messages in wx events of a single type. SendMessage processes the event at once
 * and reads back the result that a handler bound by BindMessage stored in it; PostMessage queues
 * the event, and nobody reads its result.
 */
#include "platform/ui/Messages.h"

#include <wx/menu.h>
#include <wx/thread.h>
#include <wx/window.h>

#include "platform/ui/WinApp.h"

namespace Platform {

wxDEFINE_EVENT(EVT_WINDOW_MESSAGE, CWindowMessageEvent);

CWindowMessageEvent::CWindowMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam)
    : wxEvent(0, EVT_WINDOW_MESSAGE), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

namespace {

// A window's messages go to its own handler (which may be pushed on it).
wxEvtHandler* Target(wxEvtHandler* window)
{
  auto* w = dynamic_cast<wxWindow*>(window);
  return w ? w->GetEventHandler() : window;
}

} // namespace

LRESULT SendMessage(wxEvtHandler* window, unsigned message, WPARAM wParam, LPARAM lParam)
{
  if (!window)
    return 0;
  CWindowMessageEvent event(message, wParam, lParam);
  event.SetEventObject(window);
  return Target(window)->SafelyProcessEvent(event) ? event.GetResult() : 0;
}

bool PostMessage(wxEvtHandler* window, unsigned message, WPARAM wParam, LPARAM lParam)
{
  if (!window)
    return false;
  // On the heap because QueueEvent takes ownership and deletes it after processing.
  auto* event = new CWindowMessageEvent(message, wParam, lParam);
  event->SetEventObject(window);
  Target(window)->QueueEvent(event);
  return true;
}

void BindMessage(wxEvtHandler& window, unsigned message, MessageHandler handler)
{
  window.Bind(EVT_WINDOW_MESSAGE, [message, handler = std::move(handler)](CWindowMessageEvent& event) {
    if (event.GetMessage() != message) {
      // All messages share one event type; without Skip the event would end here and handlers
      // bound earlier for other numbers would miss it.
      event.Skip();
      return;
    }
    event.SetResult(handler(event.GetWParam(), event.GetLParam()));
  });
}

void ShowPopupMenu(const PopupMenuRequest& request)
{
  if (!request.menu || !request.owner)
    return;
  // PopupMenu wants the owner's client coordinates, while the request holds screen ones.
  request.owner->PopupMenu(request.menu, request.owner->ScreenToClient(wxPoint(request.x, request.y)));
}

TraceSink* QueryOutputPane()
{
  // Windows belong to the main thread; trace from elsewhere is dropped.
  if (!wxIsMainThread())
    return nullptr;
  // An answer of 0, as when there is no main window, becomes a null pointer.
  return reinterpret_cast<TraceSink*>(SendMessage(AfxGetMainWnd(), UM_GETOUTPUTPANE));
}

} // namespace Platform
