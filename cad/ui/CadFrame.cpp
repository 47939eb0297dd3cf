#include "cad/ui/CadFrame.h"

#include <functional>

#include <wx/artprov.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "cad/CadRegistrations.h"
#include "cad/ViewCommands.h"
#include "cad/actions/CurveActions.h"
#include "cad/actions/TextAction.h"
#include "cad/drawing/DrawingFile.h"
#include "cad/entities/Clothoid.h"
#include "cad/ui/NuboView.h"
#include "cad/ui/ClothoidDialog.h"
#include "platform/core/MessageSink.h"

namespace {
enum {
  ID_EXPORT_DXF = wxID_HIGHEST + 1,
  ID_PRINT_PDF,
  // The steps of the undo and redo drop-down lists, the next step first.
  ID_UNDO_STEP,
  ID_REDO_STEP = ID_UNDO_STEP + CCadFrame::listedSteps,
};
} // namespace

CCadFrame::CCadFrame()
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Mirandel - Disegno"), wxDefaultPosition,
              wxSize(800, 600)),
      m_document(std::make_unique<TCadDocument>())
{
  m_previousTrace = Platform::SetTraceSink(this);
  // Its command names (once for the program), the drawing commands built
  // so far in their places.
  RegisterCurveCommands();
  RegisterTextCommand();
  RegisterCadCommands();
  SetGlobalDocument(m_document.get());
  RegisterClothoidDialog(m_document.get());
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* viewHolder = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(800, 420));
  m_output =
      new wxTextCtrl(this, wxID_ANY, {}, wxDefaultPosition, wxSize(-1, 80), wxTE_MULTILINE | wxTE_READONLY);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_prompt = new wxStaticText(this, wxID_ANY, "Comando: ");
  m_input = new wxTextCtrl(this, wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  row->Add(m_prompt, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  row->Add(m_input, 1, wxEXPAND);
  column->Add(viewHolder, 1, wxEXPAND);
  column->Add(m_output, 0, wxEXPAND);
  column->Add(row, 0, wxEXPAND);
  SetSizer(column);
  CreateStatusBar(3);
  Layout();

  m_view = new CNuboView;
  m_view->CreateView(viewHolder, m_document.get(), this);
  viewHolder->Bind(wxEVT_SIZE,
                   [this, viewHolder](wxSizeEvent&) { m_view->SetSize(viewHolder->GetClientSize()); });
  m_view->onStatusText = [this](const std::string& text) { SetStatusText(wxString::FromUTF8(text), 0); };
  m_view->onIndicator = [this](int pane, const std::string& text) {
    SetStatusText(wxString::FromUTF8(text), pane);
  };

  // Typing in the line's own field: the text is the line; Enter ends it.
  m_input->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (!m_showing) {
      m_line.input = m_input->GetValue().utf8_string();
      m_ended = false;
    }
  });
  m_input->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    const std::string typed = m_line.input;
    if (typed.empty())
      m_view->KeyEnter();
    else
      m_view->CommandText(typed);
  });
  SetCommandLineText("Comando: ");
  CreateMenus();
  CreateEditTools();
  // Keys that reach the running command wherever the focus is.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (!FrameKey(e.GetKeyCode(), e.GetModifiers()))
      e.Skip();
  });
}

bool CCadFrame::FrameKey(int code, int modifiers)
{
  if (modifiers != wxMOD_NONE || !m_view)
    return false;
  switch (code) {
  case WXK_ESCAPE:
    m_view->KeyEscape();
    return true;
  case WXK_DELETE:
    // In the command line it deletes what is typed, when there is any.
    if (FindFocus() == m_input && !m_input->GetValue().empty())
      return false;
    m_view->DeleteSelection();
    return true;
  default:
    return code >= WXK_F1 && code <= WXK_F12 && m_view->FunctionKey(code);
  }
}

void CCadFrame::CreateEditTools()
{
  // The drawing keeps its size; the frame grows by the bar.
  const wxSize client = GetClientSize();
  wxToolBar* tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
  tools->AddTool(wxID_UNDO, wxString::FromUTF8("Annulla"),
                 wxArtProvider::GetBitmap(wxART_UNDO, wxART_TOOLBAR), wxString::FromUTF8("Annulla"),
                 wxITEM_DROPDOWN);
  tools->AddTool(wxID_REDO, wxString::FromUTF8("Ripristina"),
                 wxArtProvider::GetBitmap(wxART_REDO, wxART_TOOLBAR), wxString::FromUTF8("Ripristina"),
                 wxITEM_DROPDOWN);
  tools->SetDropdownMenu(wxID_UNDO, new wxMenu);
  tools->SetDropdownMenu(wxID_REDO, new wxMenu);
  tools->Realize();
  SetClientSize(client);
  // Each list is filled as it opens: picking its n-th name undoes (or
  // redoes) n steps.
  tools->Bind(wxEVT_TOOL_DROPDOWN, [this](wxCommandEvent& e) {
    FillStepList(e.GetId() == wxID_UNDO);
    e.Skip();
  });
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& e) {
        const bool undo = e.GetId() < ID_REDO_STEP;
        m_view->UndoRedo(undo ? idEditUndo : idEditRedo,
                         e.GetId() - (undo ? ID_UNDO_STEP : ID_REDO_STEP) + 1);
      },
      ID_UNDO_STEP, ID_REDO_STEP + listedSteps - 1);
}

wxMenu* CCadFrame::FillStepList(bool undo)
{
  wxToolBar* tools = GetToolBar();
  wxToolBarToolBase* tool = tools ? tools->FindById(undo ? wxID_UNDO : wxID_REDO) : nullptr;
  wxMenu* menu = tool ? tool->GetDropdownMenu() : nullptr;
  if (!menu)
    return nullptr;
  while (menu->GetMenuItemCount() > 0)
    menu->Destroy(menu->FindItemByPosition(0));
  const std::vector<std::string> names = undo ? m_view->GetUndoList() : m_view->GetRedoList();
  for (size_t i = 0; i < names.size() && i < size_t(listedSteps); ++i)
    menu->Append((undo ? ID_UNDO_STEP : ID_REDO_STEP) + int(i), wxString::FromUTF8(names[i]));
  return menu;
}

void CCadFrame::CreateMenus()
{
  auto* file = new wxMenu;
  file->Append(wxID_OPEN, wxString::FromUTF8("&Apri...\tCtrl+O"));
  file->Append(wxID_SAVE, wxString::FromUTF8("&Salva...\tCtrl+S"));
  file->Append(ID_EXPORT_DXF, wxString::FromUTF8("&Esporta DXF..."));
  file->AppendSeparator();
  file->Append(wxID_PREVIEW, wxString::FromUTF8("Ante&prima di stampa"));
  file->Append(ID_PRINT_PDF, wxString::FromUTF8("Stampa su P&DF..."));
  auto* edit = new wxMenu;
  edit->Append(wxID_UNDO, wxString::FromUTF8("&Annulla\tCtrl+Z"));
  edit->Append(wxID_REDO, wxString::FromUTF8("&Ripristina\tCtrl+Y"));
  edit->AppendSeparator();
  // The Delete key is the frame's own (FrameKey): as an accelerator it
  // would never reach the command line.
  edit->Append(wxID_DELETE, wxString::FromUTF8("Ca&ncella"));
  edit->Append(wxID_COPY, wxString::FromUTF8("&Copia\tCtrl+C"));
  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(edit, "&Modifica");
  // The bar takes its height from the frame, not from the drawing.
  const wxSize client = GetClientSize();
  SetMenuBar(bar);
  SetClientSize(client);

  // A command that first asks for a file name; nothing when cancelled.
  const auto onFile = [this](int id, const char* title, const char* wildcard, bool save,
                             std::function<void(const std::string&)> run) {
    Bind(
        wxEVT_MENU,
        [this, title, wildcard, save, run](wxCommandEvent&) {
          const std::string path = AskPath(title, wildcard, save);
          if (!path.empty())
            run(path);
        },
        id);
  };
  const char* drawings = "Disegni (*.mcd)|*.mcd";
  onFile(wxID_OPEN, "Apri disegno", drawings, false, [this](const std::string& p) { OpenDrawing(p); });
  onFile(wxID_SAVE, "Salva disegno", drawings, true, [this](const std::string& p) { SaveDrawing(p); });
  onFile(ID_EXPORT_DXF, "Esporta DXF", "DXF (*.dxf)|*.dxf", true,
         [this](const std::string& p) { m_view->ExportDxf(p); });
  onFile(ID_PRINT_PDF, "Stampa su PDF", "PDF (*.pdf)|*.pdf", true,
         [this](const std::string& p) { m_view->PrintToPdf(p); });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { m_view->ShowPrintPreview(); }, wxID_PREVIEW);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { m_view->OnEditCopy(); }, wxID_COPY);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { m_view->UndoRedo(idEditUndo, 1); }, wxID_UNDO);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { m_view->UndoRedo(idEditRedo, 1); }, wxID_REDO);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { m_view->DeleteSelection(); }, wxID_DELETE);
  // Enabled while there is something to undo, redo or delete.
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_document->GetJournal().GetUndoCount() > 0); },
      wxID_UNDO);
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_document->GetJournal().GetRedoCount() > 0); },
      wxID_REDO);
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& e) { e.Enable(m_document->GetSelection().GetSelectedCount() > 0); },
      wxID_DELETE);
}

std::string CCadFrame::AskPath(const char* title, const char* wildcard, bool save)
{
  wxFileDialog dialog(this, wxString::FromUTF8(title), {}, {}, wxString::FromUTF8(wildcard),
                      save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

namespace {
// The user hears why a file command failed.
bool Told(bool done, const std::string& error)
{
  if (!done)
    Platform::ShowMessage(error, Platform::MB_ICONWARNING);
  return done;
}
} // namespace

bool CCadFrame::OpenDrawing(const std::string& path)
{
  // A running action lets go of what it holds of the old drawing first.
  m_view->KeyEscape();
  std::string error;
  if (!Told(OpenDrawingFile(*m_document, path, error), error))
    return false;
  m_view->ZoomExtents();
  m_view->Refresh(false);
  return true;
}

bool CCadFrame::SaveDrawing(const std::string& path)
{
  std::string error;
  return Told(SaveDrawingFile(*m_document, path, error), error);
}

CCadFrame::~CCadFrame()
{
  // The view goes with its actions before the document they point at.
  m_view->Destroy();
  m_view = nullptr;
  if (GetGlobalDocument() == m_document.get())
    SetGlobalDocument(nullptr);
  // The transitions' dialog worked on this document.
  SetClothoidEditor({});
  Platform::SetTraceSink(m_previousTrace);
}

void CCadFrame::ShowLine()
{
  m_showing = true;
  m_prompt->SetLabel(wxString::FromUTF8(m_line.prompt));
  m_input->ChangeValue(wxString::FromUTF8(m_line.input));
  m_input->SetInsertionPointEnd();
  m_showing = false;
  Layout();
}

void CCadFrame::SetCommandLineText(const std::string& prompt)
{
  m_ended = false;
  m_line.SetText(prompt);
  ShowLine();
}

void CCadFrame::EndCommandLineInput(bool cancel)
{
  // The view ends a line before the action reads it; an action that ends
  // it again (an unknown name) finds it ended already.
  if (!cancel && m_ended && m_line.input.empty())
    return;
  m_ended = true;
  Trace(m_line.Echo(cancel));
  ShowLine();
}

void CCadFrame::AddTypedChar(char c)
{
  m_ended = false;
  m_line.input += c;
  ShowLine();
}

void CCadFrame::Trace(const std::string& text)
{
  m_outputText.Append(text);
  // The pane shows what the text keeps: the same bytes, valid or not, never
  // read as a format; its newest line in sight.
  m_output->ChangeValue(wxString::FromUTF8(m_outputText.GetText()));
  m_output->ShowPosition(m_output->GetLastPosition());
}

std::string CCadFrame::GetOutputText() const
{
  return m_outputText.GetText();
}

std::string CCadFrame::GetStatusText(int pane) const
{
  return GetStatusBar() ? GetStatusBar()->GetStatusText(pane).utf8_string() : std::string();
}
