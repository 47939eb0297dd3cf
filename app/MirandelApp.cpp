#include "app/MirandelApp.h"

#include <cstdio>
#include <cstdlib>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "app/MainFrame.h"
#include "foundation/FrameworkShutdown.h"
#include "foundation/TraceOutput.h"
#include "foundation/VarRegistry.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemClassManager.h"
#include "foundation/ui/SplashWnd.h"
#include "materials/MaterialClassManager.h"
#include "results/ResultTables.h"
#include "platform/core/Files.h"
#include "platform/core/Profile.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/DocView.h"
#include "platform/ui/StatusBar.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/DomainServices.h"
#include "sections/GeometryClassManager.h"
#include "slab/Model.h"
#include "slab/Results.h"
#include "slab/SlabCatalogues.h"
#include "slab/TempFolder.h"

wxBitmap MakeSplashBitmap()
{
  wxBitmap bitmap(480, 160, 24);
  wxMemoryDC dc(bitmap);
  dc.GradientFillLinear(wxRect(0, 0, 480, 160), wxColour(250, 250, 250), wxColour(200, 212, 228), wxSOUTH);
  dc.SetTextForeground(wxColour(32, 64, 112));
  dc.SetFont(wxFont(wxFontInfo(30).Bold()));
  dc.DrawText("Mirandel", 24, 40);
  dc.SetFont(wxFont(wxFontInfo(10)));
  dc.DrawText(wxString::FromUTF8("Platee su casseri a perdere"), 26, 100);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

bool CMirandelApp::InitInstance()
{
  CNubo4App::InitInstance();
  SetAppName("Mirandel");
  // The profile comes first, so that the version it records lands in it.
  Platform::SetProfileName("Mirandel-1.4");
  const std::string version = GetVersionText();
  m_versionText = "Vers." + version;
  CSplashWnd::SetSplashText(m_versionText, kSplashTextX, kSplashTextY);
  Platform::RegisterBitmapResource(IDB_SPLASH, &MakeSplashBitmap);
  CSplashWnd::EnableSplashScreen(true);
  SetProgramFolder(Platform::ProgramFolder());
  SetUnitTables();
  // Project and catalogue files name their classes through these managers;
  // the framework's shutdown frees them.
  CreateGeometryClassManager();
  CreateMaterialClassManager();
  CreateFemClassManager();
  RegisterFemAttributeTypes();
  RegisterResultComponents();
  RegisterSlabResultComponents();
  RegisterConcreteSectionClasses();
  // The pier check reads the moment-curvature surface of the section's
  // resistance domain.
  RegisterResistanceDomainServices();

  m_frame = new CMainFrame("Mirandel-" + version);
  SetMainWnd(m_frame);
  SetTopWindow(m_frame);
  m_frame->Show();
  m_frame->GetGraphicWnd()->SetOpenGLRouting(true);
  ShowSplashWindow(m_frame);
  PrintMessage("Mirandel %s\r\n", version.c_str());

  // Start-up check of the test suite: the program comes up, finds its
  // window's panes and closes again.
  if (std::getenv("MIRANDEL_CLOSE_AFTER_START"))
    m_frame->CallAfter([this] {
      const bool ready = m_frame->IsShown() && Platform::GetStatusBar() && Platform::QueryOutputPane() &&
                         m_frame->GetGraphicWnd()->IsShownOnScreen();
      std::printf("Mirandel %s\n", ready ? "started" : "started without its panes");
      std::fflush(stdout);
      m_exitCode = ready ? 0 : 1;
      m_frame->Close();
    });
  return true;
}

int CMirandelApp::ExitInstance()
{
  FreeDocTemplates();
  FreeVarRegistry();
  ReleaseSlabCatalogues();
  ReleaseSlabStandards();
  ReleaseSlabTempFolder();
  FreeResultComponents();
  FreeFemAttributes();
  ShutdownFramework();
  CNubo4App::ExitInstance();
  return m_exitCode;
}

void CMirandelApp::SetUnitTables()
{
  GetUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
}
