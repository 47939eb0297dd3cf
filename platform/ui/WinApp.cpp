#include "platform/ui/WinApp.h"

#include <wx/clipbrd.h>
#include <wx/image.h>
#include <wx/window.h>

#include "platform/ui/WindowSinks.h"

CWinApp::CWinApp() = default;

CWinApp::~CWinApp()
{
  RemoveSinks();
}

wxWindow* CWinApp::GetMainWnd() const
{
  return m_mainWnd.get();
}

void CWinApp::SetMainWnd(wxWindow* window)
{
  m_mainWnd = window;
}

bool CWinApp::OnInit()
{
  // wxApp::OnInit would parse the command line; the program takes no
  // options and leaves its arguments to InitInstance.
  InstallSinks();
  // Pictures go to the clipboard and into reports as PNG.
  wxInitAllImageHandlers();
  m_runLoop = InitInstance();
  return true;
}

int CWinApp::OnRun()
{
  if (m_runLoop)
    wxApp::OnRun();
  m_exitInstanceDone = true;
  return ExitInstance();
}

int CWinApp::OnExit()
{
  if (!m_exitInstanceDone) {
    m_exitInstanceDone = true;
    ExitInstance();
  }
  // What the program put on the clipboard stays there after it ends.
  if (wxTheClipboard)
    wxTheClipboard->Flush();
  RemoveSinks();
  return wxApp::OnExit();
}

void CWinApp::InstallSinks()
{
  if (!m_sinks)
    m_sinks = std::make_unique<Platform::WindowSinks>();
}

void CWinApp::RemoveSinks()
{
  m_sinks.reset();
}

CWinApp* AfxGetApp()
{
  return dynamic_cast<CWinApp*>(wxApp::GetInstance());
}

wxWindow* AfxGetMainWnd()
{
  if (CWinApp* app = AfxGetApp(); app && app->GetMainWnd())
    return app->GetMainWnd();
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}
