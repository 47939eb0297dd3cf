/*
 * Registers the report window and implements its view: opening, closing, exporting and printing.
 * RegisterReportView installs OpenReportView as the factory, which builds document, frame and view
 * from the template; OnInitialUpdate then creates the text control inside the view. Text arrives
 * through the IReportView calls, which pass it on to m_text. Export and printing use different
 * sources: export writes the RTF document of the mirror given to SetReport, while PDF, printer and
 * preview draw the control's own document.
 */
#include "reports/ui/ReportView.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/print.h>
#include <wx/sizer.h>

#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Messages.h"
#include "reports/ui/ReportBuilderWnd.h"
#include "reports/ui/ReportPrintout.h"
#include "reports/ui/ReportTree.h"
#include "reports/ui/RichEditReportWnd.h"

IMPLEMENT_DYNAMIC(CReportDoc, CDocument)
IMPLEMENT_DYNAMIC(CReportView, CView)

namespace {

// Returns a reference, so the same function serves for reading and for setting. The window is not
// owned, and it is null until SetReportViewOwner is called.
wxWindow*& Owner()
{
  static wxWindow* owner = nullptr;
  return owner;
}

// Finds the template by its view class. Null means that RegisterReportView has not added it yet,
// which is also how that function avoids adding a second one.
CDocTemplate* ReportTemplate()
{
  for (const auto& docTemplate : GetDocTemplates())
    if (docTemplate->GetViewClass() == RUNTIME_CLASS(CReportView))
      return docTemplate.get();
  return nullptr;
}

// Opens a new report window: its document, frame and view.
IReportView* OpenReportView()
{
  // Each step runs only if the one before it succeeded, so a single test of the frame covers a
  // missing template, document or frame.
  CDocTemplate* docTemplate = ReportTemplate();
  CDocument* document = docTemplate ? docTemplate->CreateNewDocument() : nullptr;
  wxFrame* frame = document ? docTemplate->CreateNewFrame(document, Owner()) : nullptr;
  if (!frame)
    return nullptr;
  frame->SetTitle(kReportFrameTitle);
  frame->SetClientSize(800, 600);
  BindReportEscape(*frame);
  // CloseFrame uses Close(true), which cannot be vetoed, so the wrapper's closing passes without a
  // question. A close by the user can be vetoed and goes through SaveModified.
  frame->Bind(wxEVT_CLOSE_WINDOW, [document](wxCloseEvent& close) {
    // The program's own closing (the view wrapper) has saved the content.
    if (close.CanVeto() && !static_cast<CReportDoc*>(document)->SaveModified()) {
      close.Veto();
      return;
    }
    // Skipping hands the event to the default handling, which destroys the frame; a vetoed event
    // must not get there.
    close.Skip();
  });
  docTemplate->InitialUpdateFrame(frame, document);
  return document->GetViews().empty() ? nullptr : dynamic_cast<CReportView*>(document->GetViews().front());
}

} // namespace

const char* const kReportFrameTitle = "Relazione";

bool CReportDoc::SaveModified()
{
  // Any answer other than Yes keeps the window open, and then no message is sent.
  if (Platform::ShowMessage("Tutto il contenuto della relazione verrà perso.\nContinuare?",
                            Platform::MB_YESNO | Platform::MB_ICONQUESTION) != Platform::IDYES)
    return false;
  wxWindow* main = Owner() ? Owner() : wxTheApp->GetTopWindow();
  // Posted rather than sent, so the main window handles it after the close event under way has run
  // its course.
  Platform::PostMessage(main, UM_REPORTCLOSED);
  return true;
}

// The test against `this` matters when the wrapper already holds another view: that one must not
// be detached by the end of this one.
CReportView::~CReportView()
{
  // The report outlives its window: its wrapper forgets the view.
  if (TReport* report = m_text.GetReport())
    if (auto* wrapper = dynamic_cast<TReportViewWrapper*>(report->GetWrapper());
        wrapper && wrapper->m_view == this)
      wrapper->Detach();
}

void CReportView::OnInitialUpdate()
{
  CRichEditReportCtrl& control = Control();
  // The control is created once, even if the view is initialised again. Its 100 by 100 size is
  // only a start, since the sizer stretches it over the view; Show is needed because the window is
  // created hidden.
  if (!control.GetWindow() && control.Create({0, 0, 100, 100}, this, 1)) {
    auto* window = static_cast<wxWindow*>(control.GetWindow()->GetWindowHandle());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(window, 1, wxEXPAND);
    SetSizer(sizer);
    window->Show();
    Layout();
  }
  // The page width less the print margins, as it prints.
  const SPrintMargins& margins = PrintMargins();
  // The control takes one margin in millimetres, so the mean of both sides is passed, which keeps
  // their sum. With 1440 and 720 twips the mean is 1080, and 1080 * 25.4 / 1440 gives 19.05 mm.
  control.SetTargetDevice(210.0, (margins.left + margins.right) / 2.0 * 25.4 / 1440);
  control.SetReadOnly(true);
  // The control's own "Esporta" command comes here instead of to its built-in export, so both ways
  // write the mirror's document.
  control.SetExportCommand([this] { Export(); });
  for (int id : {int(ID_REPORT_COPY), int(ID_REPORT_SELECT_ALL), int(ID_REPORT_EXPORT_DOCUMENT),
                 int(ID_REPORT_PRINT_PREVIEW), int(wxID_PRINT)})
    Bind(
        wxEVT_MENU, [this, id](wxCommandEvent&) { DoCommand(id); }, id);
  CView::OnInitialUpdate();
}

void CReportView::SetReport(TReport* report, TRtfManager* mirror)
{
  m_text.SetReport(report, mirror);
}

int CReportView::InsertRtfText(const std::string& rtf, int& start, int& end)
{
  return m_text.InsertRtfText(rtf, start, end);
}

int CReportView::InsertRtfFile(const std::string& path, int& start, int& end)
{
  return m_text.InsertRtfFile(path, start, end);
}

int CReportView::InsertPlainText(const std::string& text, int& start, int& end)
{
  return m_text.InsertPlainText(text, start, end);
}

bool CReportView::LoadContent(const std::string& rtf)
{
  return m_text.LoadContent(rtf);
}

void CReportView::CloseFrame()
{
  if (wxWindow* frame = GetParent())
    frame->Close(true);
}

std::string CReportView::ReportName()
{
  return "Relazione di " + CurrentDocumentTitle();
}

void CReportView::DoCommand(int id)
{
  switch (id) {
  case ID_REPORT_COPY:
    Copy();
    break;
  case ID_REPORT_SELECT_ALL:
    // The range from 0 to -1 stands for the whole text.
    SetSel(0, -1);
    break;
  case ID_REPORT_EXPORT:
  case ID_REPORT_EXPORT_DOCUMENT:
    Export();
    break;
  case ID_REPORT_PRINT_PREVIEW:
    Preview();
    break;
  case wxID_PRINT:
    PrintWith(wxPrintData(), true);
    break;
  default:
    break;
  }
}

namespace {
void TellNotSaved(const std::string& path, int error)
{
  Platform::ShowMessage("Il file " + path + " non può essere salvato" +
                            Platform::CauseOf(error, Platform::ELanguage::Italian),
                        Platform::MB_OK | Platform::MB_ICONERROR);
}
} // namespace

// The document is first built whole in memory, so a missing mirror or a failed WriteDocument never
// touches the target. In those cases `error` is still 0 when the user is told; otherwise it holds
// the system's number from the write.
bool CReportView::ExportTo(const std::string& path)
{
  TRtfManager* mirror = m_text.GetMirror();
  std::string text;
  std::string message;
  int error = 0;
  const bool written = mirror && mirror->WriteDocument(text) &&
                       Platform::WriteWholeFile(path, text.data(), text.size(), message, &error);
  if (!written)
    TellNotSaved(path, error);
  return written;
}

void CReportView::Export()
{
  Platform::CFileDialog dialog(false, "rtf", ReportExportName(CurrentDocumentTitle()),
                               Platform::OFN_HIDEREADONLY | Platform::OFN_OVERWRITEPROMPT,
                               "Rtf Files (*.rtf)|*.rtf|All Files (*.*)|*.*||", this);
  // The result can be dropped because ExportTo tells the user about a failure itself.
  if (dialog.DoModal() == Platform::IDOK)
    ExportTo(dialog.GetPathName());
}

bool CReportView::PrintToPdf(const std::string& path)
{
  // The printout keeps a reference to the control's document, not a copy, so the control has to
  // outlive it.
  CReportPrintout printout(Control().GetDocument(), ReportName());
  int error = 0;
  const bool written = PrintReportToPdf(printout, path, &error);
  if (!written)
    TellNotSaved(path, error);
  return written;
}

bool CReportView::PrintWith(const wxPrintData& data, bool prompt)
{
  wxPrintDialogData dialogData(data);
  wxPrinter printer(&dialogData);
  CReportPrintout printout(Control().GetDocument(), ReportName());
  // False also covers a print dialog that the user cancelled, so no error message is shown here.
  return printer.Print(this, &printout, prompt);
}

wxPreviewFrame* CReportView::Preview()
{
  // One printout draws the preview, the other prints from it.
  auto* preview = new wxPrintPreview(new CReportPrintout(Control().GetDocument(), ReportName()),
                                     new CReportPrintout(Control().GetDocument(), ReportName()));
  if (!preview->IsOk()) {
    // The preview owns both printouts, so deleting it frees them too.
    delete preview;
    return nullptr;
  }
  auto* frame = new wxPreviewFrame(preview, this, "Anteprima di stampa");
  // Initialize has to come before Show, as it builds the canvas and the control bar. By default it
  // also disables the program's other windows while the preview is open.
  frame->Initialize();
  frame->Show();
  return frame;
}

// Can be run again without harm to what is set: a company record already present is kept and the
// template is added only once.
void RegisterReportView()
{
  RegisterRichEditReportWindow();
  RegisterReportTreeBitmap();
  SCompanyRecord company;
  if (!GetCompanyRecord() && LoadCompanyRecord(company))
    SetCompanyRecord(&company);
  if (!ReportTemplate())
    AddDocTemplate(std::make_unique<CDocTemplate>(
        RUNTIME_CLASS(CReportView), [] { return std::make_unique<CReportDoc>(); },
        [] { return new CReportView; }));
  SetReportViewFactory(OpenReportView);
  InstallReportInterruptPoll();
}

void SetReportViewOwner(wxWindow* owner)
{
  Owner() = owner;
}
