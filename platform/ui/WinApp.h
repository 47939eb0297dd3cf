// The application object. A program derives from CWinApp and builds its
// main window in InitInstance; ExitInstance cleans up after the message
// loop. While the application runs, engine message boxes show real
// dialogs, trace text goes to the main window's output pane, and the wait
// cursor and status-bar progress reach the screen.
#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/weakref.h>

namespace Platform {
class WindowSinks;
}

class CWinApp : public wxApp {
public:
  CWinApp();
  ~CWinApp() override;

  // Start-up of the program. True runs the message loop until the main
  // window closes; false ends the program at once (after ExitInstance),
  // as when the main window is a dialog run modally from here.
  virtual bool InitInstance() { return true; }
  // Clean-up after the message loop; answers the program's exit code.
  virtual int ExitInstance() { return 0; }

  wxWindow* GetMainWnd() const;
  // The window that answers the framework's messages to the main window.
  void SetMainWnd(wxWindow* window);

protected:
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;

private:
  void InstallSinks();
  void RemoveSinks();

  wxWeakRef<wxWindow> m_mainWnd;
  std::unique_ptr<Platform::WindowSinks> m_sinks;
  bool m_runLoop = false;
  bool m_exitInstanceDone = false;
};

// The application object, when it is a CWinApp.
CWinApp* AfxGetApp();
// The main window: the application's, else wx's top window; null when
// there is none (also when there is no application).
wxWindow* AfxGetMainWnd();
