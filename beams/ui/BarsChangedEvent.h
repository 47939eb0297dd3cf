// Windows showing concrete beams hear that a bar changed: every window
// under the main window gets the event, with the beam's part as client
// data, so that drawings and tables of that part redraw.
#pragma once

#include <wx/event.h>

class TPart;

wxDECLARE_EVENT(EVT_BEAM_BARS_CHANGED, wxCommandEvent);

// Sends the event now to every descendant of the main window, deeply.
void BroadcastBarsChanged(TPart* part);
// Makes every bar send it when told that it changed (start-up).
void InstallBarsChangedBroadcast();
