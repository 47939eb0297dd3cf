#include "app/MirandelApp.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <ios>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include "app/MirandelDlg.h"
#include "app/SlabCalculatorWiring.h"
#include "beams/ConcreteBeam.h"
#include "beams/ConcreteDesignCodes.h"
#include "beams/ui/BarsChangedEvent.h"
#include "detailing/BeamProjection.h"
#include "detailing/ConcretePartSetting.h"
#include "detailing/PlanRod.h"
#include "detailing/PosSection.h"
#include "detailing/StirrupSet.h"
#include "detailing/ui/RodPoserDialogs.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/CurveActions.h"
#include "cad/actions/TextAction.h"
#include "cad/drawing/DrawingFile.h"
#include "cad/entities/Polycurve.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/NuboView.h"
#include "foundation/FrameworkShutdown.h"
#include "foundation/TraceOutput.h"
#include "foundation/VarRegistry.h"
#include "femodel/DrawShape.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemClassManager.h"
#include "femodel/PostBeam.h"
#include "femodel/PostModelFem.h"
#include "femodel/SteelBeam.h"
#include "femodel/StructuralParts.h"
#include "filters/BxsSectionFile.h"
#include "filters/FilterSt7.h"
#include "filters/ui/DialogAnalysisType.h"
#include "filters/ui/DlgSt7Setting.h"
#include "foundation/ui/DialogFormatString.h"
#include "foundation/ui/DialogSettingUnits.h"
#include "foundation/ui/SplashWnd.h"
#include "materials/MaterialClassManager.h"
#include "materials/ui/LimitStatePages.h"
#include "results/DesignComponents.h"
#include "results/ResultTables.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/DocView.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/DomainServices.h"
#include "sections/GeometryClassManager.h"
#include "sections/WEdgeSolid.h"
#include "sections/PolygonalRegions.h"
#include "slab/Model.h"
#include "slab/Results.h"
#include "slab/SlabCatalogues.h"
#include "slab/TempFolder.h"
#include "steel/BxsSectionImport.h"
#include "steel/SteelSection.h"
#include "steel/ui/SectionPropertyPage.h"
#include "steel/ui/SectionReportPictures.h"
#include "detailing/ui/ProjectionGraphWnd.h"
#include "steel/ui/SteelSectionPage.h"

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
  StartUp();
  if (HasDrawingSwitch())
    RunDrawingWindow();
  else
    RunMainDialog();
  return false;
}

bool CMirandelApp::HasDrawingSwitch() const
{
  for (int i = 1; i < argc; ++i)
    if (argv[i] == "--cad")
      return true;
  return false;
}

void CMirandelApp::RunDrawingWindow()
{
  auto* frame = new CCadFrame;
  wxGUIEventLoop loop;
  frame->Bind(wxEVT_CLOSE_WINDOW, [&loop, frame](wxCloseEvent& e) {
    // A changed drawing asks first; the user may stay.
    if (e.CanVeto() && !frame->QuerySaveChanges()) {
      e.Veto();
      return;
    }
    frame->Hide();
    loop.Exit();
  });
  frame->Show();
  PrintMessage("Mirandel %s\r\n", GetVersionText().c_str());
  if (std::getenv("MIRANDEL_CLOSE_AFTER_START"))
    frame->CallAfter([this, frame] {
      const bool ready = frame->IsShown() && frame->GetView() && frame->GetView()->GetCurrentAction();
      std::printf("Mirandel %s\n", ready ? "started" : "started without its drawing view");
      std::fflush(stdout);
      m_exitCode = ready ? 0 : 1;
      frame->Close();
    });
  loop.Run();
  delete frame;
}

void CMirandelApp::StartUp()
{
  CNubo4App::InitInstance();
  SetAppName("Mirandel");
  // A write past the user's file-size limit (ulimit -f) fails with "File too
  // large" and is said like any failed write; the signal the system sends
  // with it would end the program and lose the unsaved project.
  std::signal(SIGXFSZ, SIG_IGN);
  // What an instance that ended without cleaning up left in the user's
  // temporary folder: report documents and templates, command journals,
  // section analyses. Files of instances still running are kept.
  Platform::RemoveStaleTempFiles({"~REV", "~Mask", "journal", "mirandel-section-"});
  // The result folders of slab analyses whose process was killed (a solve
  // the system stopped for its memory), each unless its process still runs.
  RemoveStaleSlabTempFolders();
  // The profile comes first, so that the version it records lands in it.
  Platform::SetProfileName("Mirandel-1.4");
  const std::string version = GetVersionText();
  m_versionText = "Vers." + version;
  CSplashWnd::SetSplashText(m_versionText, kSplashTextX, kSplashTextY);
  Platform::RegisterBitmapResource(IDB_SPLASH, &MakeSplashBitmap);
  CSplashWnd::EnableSplashScreen(true);
  SetProgramFolder(Platform::ProgramFolder());
  SetUnitTables();
  // The format and unit dialogs that the unit edits open (F3, F2 and their
  // menu).
  InstallFormatStringDialog();
  InstallSettingUnitsDialog();
  // Project and catalogue files name their classes through these managers;
  // the framework's shutdown frees them.
  CreateGeometryClassManager();
  CreateMaterialClassManager();
  CreateFemClassManager();
  // Projects name the Straus7 filter by its place in the table.
  RegisterSt7FilterClass();
  // The frame's parts are stored under their positions of manager 4.
  RegisterStructuralPartClasses();
  RegisterPostBeamClasses();
  RegisterPostModelClass();
  RegisterSteelBeamClasses();
  RegisterConcreteBeamClasses();
  RegisterConcreteDesignCodes();
  RegisterConcretePartSetting();
  // Concrete beams become elevation entities through the drawings.
  InstallBeamProjector();
  // A changed bar has the windows of its beam's part redraw.
  InstallBarsChangedBroadcast();
  // Bars are drawn again beside their beams.
  RegisterPlanRods();
  RegisterPlanHangers();
  RegisterPosSectionClass();
  RegisterFemAttributeTypes();
  RegisterResultComponents();
  // The resistance diagrams take the colouring component made just above.
  RegisterResistanceComponents();
  // The member-state plot reads the beams' verification records.
  SetMemberStateSource(GetPostBeamState);
  InstallAnalysisTypeChooser();
  InstallSt7SettingsDialog();
  RegisterSlabResultComponents();
  RegisterConcreteSectionClasses();
  RegisterSteelSectionClasses();
  // The catalogue dialog makes each element's page from its class.
  RegisterMaterialPageClasses();
  RegisterRodPoserDialogs();
  RegisterSteelSectionPages();
  // The steel-section page imports general sections from Straus7 files.
  SetBxsSectionReader(
      [](const std::string& path, bool principalAxes, std::string&) -> std::unique_ptr<TRegion> {
        return ReadBxsSectionFile(path, principalAxes ? 1 : 0);
      });
  RegisterSectionPropertyPage();
  // The report's section table draws each section in a hidden section
  // window.
  InstallSectionReportPictures();
  // Its beam elevations in a hidden projection window.
  InstallProjectionReportPictures();
  // The pier check reads the moment-curvature surface of the section's
  // resistance domain.
  RegisterResistanceDomainServices();
  InstallSlabCalculator();
  // The drawing's commands, in their journal order, and its placed objects.
  RegisterCurveCommands();
  RegisterTextCommand();
  RegisterCadCommands();
  PlaceDrawingClasses();
  // Solids cut by planes give their sections as polycurves.
  SetSectionCurveMaker(NewSectionPolycurve);
}

void CMirandelApp::RunMainDialog()
{
  CMirandelDlg dialog;
  m_dialog = &dialog;
  SetMainWnd(&dialog);
  PrintMessage("Mirandel %s\r\n", GetVersionText().c_str());

  // Start-up check of the test suite: the program comes up with its pages
  // and picture, and closes again without asking.
  if (std::getenv("MIRANDEL_CLOSE_AFTER_START"))
    dialog.CallAfter([this, &dialog] {
      const bool ready = dialog.IsShown() && dialog.GetPageCount() == 8 &&
                         dialog.GetGraphWindow(kGraphPlan) && dialog.GetGraphWindow(kGraphPlan)->IsShown();
      std::printf("Mirandel %s\n", ready ? "started" : "started without its pages");
      std::fflush(stdout);
      m_exitCode = ready ? 0 : 1;
      dialog.EndDialog(Platform::IDCANCEL);
    });
  dialog.DoModal();
  SetMainWnd(nullptr);
  m_dialog = nullptr;
}

namespace {

// What failed, and whether the program's state is known to be whole after
// it: the readers and writers of files work on copies, so an unreadable or
// unwritable file changes nothing.
struct SFailure {
  std::string what;
  bool whole = false;
};

SFailure CurrentFailure()
{
  if (!std::current_exception())
    return {"unknown error", false};
  try {
    throw;
  } catch (const CArchiveException& e) {
    return {e.what(), true};
  } catch (const std::ios_base::failure& e) {
    return {e.what(), true};
  } catch (const std::filesystem::filesystem_error& e) {
    return {e.what(), true};
  } catch (const std::exception& e) {
    return {e.what(), false};
  } catch (...) {
    return {"unknown error", false};
  }
}

// The slab dialog that runs modally, if any.
CMirandelDlg* RunningMainDialog()
{
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<CMirandelDlg*>(window); dialog && dialog->IsModal())
      return dialog;
  return nullptr;
}

// Asks `question` until the user declines or `save` has saved; a save that
// fails in turn is said after `cannotSave`.
void OfferToSave(const std::string& question, const std::string& cannotSave,
                 const std::function<bool()>& save)
{
  using namespace Platform;
  while (ShowMessage(question, MB_YESNO | MB_ICONERROR) == IDYES) {
    try {
      if (save())
        break;
    } catch (...) {
      ShowMessage(cannotSave + CurrentFailure().what, MB_OK | MB_ICONERROR);
      break;
    }
  }
}

// The drawing window while it runs (--cad), if any.
CCadFrame* ShownDrawingWindow()
{
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* frame = dynamic_cast<CCadFrame*>(window); frame && frame->IsShown())
      return frame;
  return nullptr;
}

} // namespace

bool CMirandelApp::OnExceptionInMainLoop()
{
  using namespace Platform;
  const SFailure failure = CurrentFailure();
  CCadFrame* drawing = nullptr;
  try {
    if (failure.whole) {
      ShowMessage("The command stopped on an error:\n" + failure.what +
                      "\n\nThe model is as it was before the command.",
                  MB_OK | MB_ICONWARNING);
      return true;
    }
    m_exitCode = 3;
    // Once the main dialog has been ended, the errors of the commands being
    // left go unsaid.
    if (CMirandelDlg* dialog = RunningMainDialog()) {
      // The file dialog warns before an existing file is replaced.
      OfferToSave("The command stopped on an unexpected error:\n" + failure.what +
                      "\n\nThe model may be left half changed: the program must close.\n"
                      "Save the model to a new file first?",
                  "The model could not be saved:\n", [dialog] { return dialog->OnSave(); });
    } else if ((drawing = ShownDrawingWindow())) {
      // The drawing window's messages are Italian.
      OfferToSave("Il comando si è interrotto per un errore imprevisto:\n" + failure.what +
                      "\n\nIl disegno potrebbe essere rimasto modificato a metà: il programma deve "
                      "chiudersi.\nSalvare prima il disegno in un nuovo file?",
                  "Impossibile salvare il disegno:\n", [drawing] { return drawing->SaveAs(); });
    } else if (!m_closing) {
      ShowMessage("The program stopped on an unexpected error:\n" + failure.what + "\n\nIt must close.",
                  MB_OK | MB_ICONERROR);
    }
  } catch (...) {
    // Saying it failed in turn: close all the same.
  }
  m_closing = true;
  // The drawing window's loop ends when the window closes.
  if (drawing) {
    drawing->Close(true);
    return true;
  }
  // With the modal dialogs ended, their loops unwind to the end of the
  // program; otherwise the loop that ran the command ends.
  return EndModalDialogs();
}

bool CMirandelApp::EndModalDialogs()
{
  bool ended = false;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
      dialog->EndModal(wxID_ABORT);
      ended = true;
    }
  return ended;
}

void CMirandelApp::OnUnhandledException()
{
  using namespace Platform;
  const SFailure failure = CurrentFailure();
  std::fprintf(stderr, "Mirandel: %s\n", failure.what.c_str());
  try {
    ShowMessage("The program stopped on an unexpected error:\n" + failure.what, MB_OK | MB_ICONERROR);
  } catch (...) {
  }
}

int CMirandelApp::ExitInstance()
{
  // The slab's catalogues and standards, the option variables, the
  // framework, the finite-element registries, then the framework
  // application's own clean-up.
  ReleaseSlabCatalogues();
  ReleaseSlabStandards();
  ReleaseSlabTempFolder();
  FreeVarRegistry();
  ShutdownFramework();
  FreeResultComponents();
  FreeFemRegistries();
  FreeDocTemplates();
  CNubo4App::ExitInstance();
  return m_exitCode;
}

void CMirandelApp::SetUnitTables()
{
  GetUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
  GetAppPressureUnits().SetUnits("N/m²", "kN/m²");
}
