/*
 * Carries a bar's change notice to the windows: once installed as the rods' listener, it walks the
 * main window's tree and sends each descendant the event.
 */
#include "beams/ui/BarsChangedEvent.h"

#include <wx/window.h>

#include "beams/SteelRod.h"
#include "platform/ui/WinApp.h"

wxDEFINE_EVENT(EVT_BEAM_BARS_CHANGED, wxCommandEvent);

namespace {

void SendToDescendants(wxWindow& parent, TPart* part)
{
  for (wxWindow* child : parent.GetChildren()) {
    wxCommandEvent event(EVT_BEAM_BARS_CHANGED);
    event.SetClientData(part);
    event.SetEventObject(child);
    // ProcessEvent returns after the handlers have run, so a window hears before its children.
    child->GetEventHandler()->ProcessEvent(event);
    SendToDescendants(*child, part);
  }
}

} // namespace

void BroadcastBarsChanged(TPart* part)
{
  if (wxWindow* main = AfxGetMainWnd())
    SendToDescendants(*main, part);
}

void InstallBarsChangedBroadcast()
{
  SetRodChangedListener(&BroadcastBarsChanged);
}
