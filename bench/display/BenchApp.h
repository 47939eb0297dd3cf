// The application object and display that window benchmarks run in.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include "platform/ui/WinApp.h"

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
