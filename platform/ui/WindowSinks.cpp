/*
 * Connects engine services to wx: message boxes, trace text, busy state and view notifications.
 * Creating a WindowSinks registers a sink for each and remembers the previous ones, which its
 * destructor puts back. Message box types are translated to wx styles on the way in and wx answers
 * to ID* values on the way out. Trace, progress and notification calls look up their target window
 * each time and do nothing when there is none.
 */
#include "platform/ui/WindowSinks.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "platform/ui/Messages.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/WinApp.h"

namespace Platform {

namespace {

// The lowest hex digit of a type selects the buttons and the next one the icon: 0x124 splits into
// 4, 0x20 and MB_DEFBUTTON2.
enum : unsigned { buttonMask = 0x0F, iconMask = 0xF0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200 };

bool HasCancel(unsigned type)
{
  const unsigned buttons = type & buttonMask;
  return buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL;
}

// The window a message box belongs over: the active one, else the main one.
wxWindow* MessageParent()
{
  // The focus is usually in a child control, so its top-level window is taken.
  if (wxWindow* focus = wxWindow::FindFocus())
    return wxGetTopLevelParent(focus);
  wxWindow* main = AfxGetMainWnd();
  return main && main->IsShown() ? main : nullptr;
}

// Labels in Italian for the buttons the box has; the toolkit's own follow
// the locale, not the window's language.
void SetItalianLabels(wxMessageDialog& dialog, unsigned type)
{
  const wxString yes = wxString::FromUTF8("&Sì"), no = "&No", cancel = "&Annulla", ok = "OK";
  switch (type & buttonMask) {
  case MB_YESNOCANCEL:
    dialog.SetYesNoCancelLabels(yes, no, cancel);
    break;
  case MB_YESNO:
    dialog.SetYesNoLabels(yes, no);
    break;
  case MB_OKCANCEL:
    dialog.SetOKCancelLabels(ok, cancel);
    break;
  default:
    dialog.SetOKLabel(ok);
    break;
  }
}

} // namespace

long MessageBoxStyle(unsigned type)
{
  long style = 0;
  switch (type & buttonMask) {
  case MB_OKCANCEL:
    style = wxOK | wxCANCEL | ((type & MB_DEFBUTTON2) ? wxCANCEL_DEFAULT : 0);
    break;
  case MB_YESNOCANCEL:
    // Cancel is the third button here but the second in an OK/Cancel box, so wxCANCEL_DEFAULT
    // depends on a different bit in each.
    style = wxYES_NO | wxCANCEL |
            ((type & MB_DEFBUTTON3)   ? wxCANCEL_DEFAULT
             : (type & MB_DEFBUTTON2) ? wxNO_DEFAULT
                                      : 0);
    break;
  case MB_YESNO:
    style = wxYES_NO | ((type & MB_DEFBUTTON2) ? wxNO_DEFAULT : 0);
    break;
  // Button sets not listed above become a plain OK box; MessageBoxAnswer likewise answers IDOK for
  // them when closed.
  default:
    style = wxOK;
    break;
  }
  switch (type & iconMask) {
  case MB_ICONERROR:
    return style | wxICON_ERROR;
  case MB_ICONQUESTION:
    return style | wxICON_QUESTION;
  case MB_ICONWARNING:
    return style | wxICON_WARNING;
  case MB_ICONINFORMATION:
    return style | wxICON_INFORMATION;
  default:
    return style | wxICON_NONE;
  }
}

int MessageBoxAnswer(unsigned type, int wxAnswer)
{
  switch (wxAnswer) {
  case wxID_YES:
    return IDYES;
  case wxID_NO:
    return IDNO;
  case wxID_OK:
    return IDOK;
  default:
    // Closed without a button: Cancel where the box has one; an OK box
    // was acknowledged all the same.
    return HasCancel(type) ? IDCANCEL : IDOK;
  }
}

int WxMessageSink::Show(const std::string& text, const std::string& caption, unsigned type)
{
  const wxString title = caption.empty() ? wxTheApp->GetAppDisplayName() : wxString::FromUTF8(caption);
  // Repeats only for a Yes/No box closed without an answer. The dialog is rebuilt each time, so
  // its parent is looked up afresh.
  for (;;) {
    wxMessageDialog dialog(MessageParent(), wxString::FromUTF8(text), title, MessageBoxStyle(type));
    if (type & MB_ITALIAN)
      SetItalianLabels(dialog, type);
    const int answer = dialog.ShowModal();
    // A Yes/No question has no way out but its two buttons: closing the
    // box asks again rather than guessing the answer.
    if ((type & buttonMask) == MB_YESNO && answer != wxID_YES && answer != wxID_NO)
      continue;
    return MessageBoxAnswer(type, answer);
  }
}

void WindowTraceSink::Trace(const std::string& text)
{
  if (TraceSink* pane = QueryOutputPane())
    pane->Trace(text);
}

ELanguage WindowTraceSink::GetLanguage() const
{
  const TraceSink* pane = QueryOutputPane();
  return pane ? pane->GetLanguage() : TraceSink::GetLanguage();
}

void WxBusySink::BeginWaitCursor()
{
  wxBeginBusyCursor();
}

void WxBusySink::EndWaitCursor()
{
  // An End without a matching Begin is ignored; wx expects the calls to be paired.
  if (wxIsBusy())
    wxEndBusyCursor();
}

void WxBusySink::RestoreWaitCursor()
{
  if (wxIsBusy()) {
    // The nesting count ends as it was; at a single level the pair takes the cursor off and sets
    // it again.
    wxEndBusyCursor();
    wxBeginBusyCursor();
  }
}

void WxBusySink::SetStatusProgress(int total, bool displayText)
{
  if (CProgressStatusBar* bar = GetStatusBar())
    bar->EnablePaneProgressBar(total, displayText);
}

int WxBusySink::SetStatusBarProgress(int position, bool redraw)
{
  CProgressStatusBar* bar = GetStatusBar();
  if (!bar)
    return 0;
  bar->SetPaneProgress(position, redraw);
  return 1;
}

void WxViewNotificationSink::NotifyActiveView(unsigned message, void* object)
{
  // Windows belong to the main thread, so a notification from another thread is dropped.
  if (!wxIsMainThread())
    return;
  // The answer travels as an integer, so the main window must convert its view to wxEvtHandler*
  // before returning it; with multiple bases another pointer type could hold a different address.
  if (auto* view = reinterpret_cast<wxEvtHandler*>(SendMessage(AfxGetMainWnd(), UM_GETACTIVEVIEW)))
    PostMessage(view, message, WPARAM(object));
}

// The sinks are declared before the m_previous pointers, so they are constructed by the time their
// addresses are handed out.
WindowSinks::WindowSinks()
    : m_previousMessage(SetMessageSink(&m_message)), m_previousTrace(SetTraceSink(&m_trace)),
      m_previousBusy(SetBusySink(&m_busy)), m_previousViews(SetViewNotificationSink(&m_views))
{
}

WindowSinks::~WindowSinks()
{
  // Members are destroyed after this body, so the sinks are replaced while they still exist.
  SetMessageSink(m_previousMessage);
  SetTraceSink(m_previousTrace);
  SetBusySink(m_previousBusy);
  SetViewNotificationSink(m_previousViews);
}

} // namespace Platform
