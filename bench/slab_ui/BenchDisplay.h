// What the window benchmarks of this program share: one display and one
// registry of result components, made by whichever scene comes first.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include "platform/ui/WinApp.h"
#include "results/ResultTables.h"
#include "slab/Results.h"

class CBenchApp : public CWinApp {
public:
  bool InitInstance() override { return true; }
};

// False without a display.
inline bool StartBenchDisplay()
{
  static const bool started = [] {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new CBenchApp);
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
  }();
  return started;
}

// The registry takes each component once.
inline void RegisterBenchResultComponents()
{
  static const bool registered = [] {
    RegisterResultComponents();
    RegisterSlabResultComponents();
    return true;
  }();
  (void)registered;
}
