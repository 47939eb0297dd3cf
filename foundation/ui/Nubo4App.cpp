/*
 * Keeps the one application object reachable through a global pointer and publishes its unit
 * tables to the framework. The constructor registers both, and the destructor withdraws each one
 * if it is still the current one. The free functions pass progress calls on to the platform layer
 * and open a view by looking up its document template.
 */
#include "foundation/ui/Nubo4App.h"

#include <wx/frame.h>

#include "foundation/ClassManager.h"
#include "foundation/ProductVersion.h"
#include "platform/core/BusySink.h"
#include "platform/ui/DocView.h"

namespace {

CNubo4App* g_app = nullptr;

TNumFormat MakeFormat(std::uint8_t decimals)
{
  TNumFormat format;
  format.flags = NF_AUTOMATIC;
  format.decimals = decimals;
  format.width = 0;
  format.exponentDigits = 2;
  format.zeroThreshold = 1e-10;
  return format;
}

} // namespace

CNubo4App::CNubo4App() : m_firstFormat(MakeFormat(3)), m_secondFormat(MakeFormat(2))
{
  // The tables are built before they are published, so that GetAppUnitTables does not hand out
  // unprepared ones.
  ConstructAppUnitTables(m_units);
  SetAppUnitTables(&m_units);
  g_app = this;
}

CNubo4App::~CNubo4App()
{
  if (g_app == this)
    g_app = nullptr;
  // If other tables have been registered since, they stay; otherwise the registered pointer would
  // outlive this object.
  if (&GetAppUnitTables() == &m_units)
    SetAppUnitTables(nullptr);
}

CNubo4App* GetNuboApp()
{
  return g_app;
}

bool CNubo4App::InitInstance()
{
  // Tabbed pages take the desktop's theme by themselves here.
  return CWinApp::InitInstance();
}

int CNubo4App::ExitInstance()
{
  return CWinApp::ExitInstance();
}

void CNubo4App::SetUnitTables()
{
  m_units.SetUnits(kFrameworkBaseUnits, kFrameworkDisplayUnits);
}

const CRuntimeClass* CNubo4App::ClassFromId(int id)
{
  // The leading :: selects the global function; without it the method would call itself without
  // end.
  return ::ClassFromId(id);
}

std::string CNubo4App::ReadProductVersion()
{
  return ::ReadProductVersion();
}

std::string CNubo4App::GetVersionText()
{
  return FormatVersionText(ParseVersionNumber(ReadProductVersion()));
}

void CNubo4App::SetProgramFolder(const std::string& folder)
{
  m_programFolder = folder;
  // Strips repeated separators, so "/opt/app//" becomes "/opt/app", while the size test keeps a
  // lone "/" as the root folder.
  while (m_programFolder.size() > 1 && m_programFolder.back() == '/')
    m_programFolder.pop_back();
}

void SetStatusProgress(int total, int displayText)
{
  Platform::SetStatusProgress(total, displayText != 0);
}

int SetStatusBarProgress(int position, int redraw)
{
  return Platform::SetStatusBarProgress(position, redraw != 0);
}

wxWindow* OpenViewForClass(const CRuntimeClass* viewClass, CDocument* document)
{
  CDocTemplate* found = nullptr;
  for (const auto& docTemplate : GetDocTemplates())
    if (docTemplate->GetViewClass() == viewClass) {
      found = docTemplate.get();
      break;
    }
  if (!found)
    return nullptr;
  if (!document)
    document = found->CreateNewDocument();
  wxFrame* frame = found->CreateNewFrame(document, AfxGetMainWnd());
  if (!frame)
    return nullptr;
  found->InitialUpdateFrame(frame, document, true);
  return frame->FindWindow(Platform::AFX_IDW_PANE_FIRST);
}
