/*
 * Makes dialogs and property sheets resizable by anchoring their controls to the edges of the
 * client area. Init takes the current client size as the reference, detaches the template's sizer
 * and lays the items out at each size event. The layout object computes the rectangles, and
 * m_controls holds the matching window at the same index, so both must grow together. The window's
 * place is saved when a named dialog closes and restored on a message.
 */
#include "foundation/ui/ResizeDialog.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include "foundation/WindowPlacement.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemIds.h"

using namespace Platform;

// -- Size grip: the ridged corner that resizes the owner when dragged.

class CResize::CSizeGrip : public wxWindow {
public:
  CSizeGrip(wxTopLevelWindow* owner, const wxPoint& position, const wxSize& size)
      : wxWindow(owner, CreationId(IDC_SIZEGRIP), position, size), m_owner(owner)
  {
    // AddItem finds controls by id, so the grip must carry this one before Init registers it.
    SetId(IDC_SIZEGRIP);
    SetCursor(LoadStandardCursor(IDC_SIZENWSE));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
      // Screen coordinates are needed because the grip moves with the corner while it is dragged,
      // which would shift its own client coordinates.
      m_start = ClientToScreen(event.GetPosition());
      m_startSize = m_owner->GetSize();
      // The capture keeps the drag going when the pointer leaves the small grip.
      CaptureMouse();
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
      if (HasCapture()) {
        const wxPoint delta = ClientToScreen(event.GetPosition()) - m_start;
        // Works from the size at the start of the drag, so rounding or limits do not add up: 400 x
        // 300 with the pointer moved by (20, -10) asks for 420 x 290.
        m_owner->SetSize(m_startSize + wxSize(delta.x, delta.y));
      }
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
      if (HasCapture())
        ReleaseMouse();
    });
    // wxWidgets requires a window that captures the mouse to handle this event. Nothing needs
    // undoing, since the motion handler tests HasCapture.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
  }

private:
  void Paint()
  {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    // Draws diagonals from the right edge to the bottom edge; a 16-pixel grip gets them at offsets
    // 3, 7, 11 and 15.
    for (int offset = 3; offset < std::min(size.x, size.y); offset += 4)
      dc.DrawLine(size.x - 1, size.y - 1 - offset, size.x - 1 - offset, size.y - 1);
  }

  wxTopLevelWindow* m_owner;
  wxPoint m_start;
  wxSize m_startSize;
};

// -- CResize

CResize::CResize(wxTopLevelWindow* owner, int flags) : m_owner(owner), m_layout(flags) {}

CResize::~CResize() = default;

// Must run once the controls have their template positions and before other items are added, as it
// sets the reference size for their ratios.
void CResize::Init()
{
  const wxSize client = m_owner->GetClientSize();
  m_layout.Init(client.x, client.y);
  if (!m_owner->IsMaximized() && !m_owner->IsIconized())
    m_normalRect = m_owner->GetRect();
  // The template's layout placed the controls; from here on the anchors
  // move them. The sizer is kept (it holds the group boxes) but no longer
  // lays anything out.
  if (wxSizer* sizer = m_owner->GetSizer()) {
    // The false argument stops wxWidgets from deleting the old sizer, which m_templateSizer takes
    // over on the next line.
    m_owner->SetSizer(nullptr, false);
    m_templateSizer.reset(sizer);
  }
  m_owner->Bind(wxEVT_SIZE, [this](wxSizeEvent&) { LayoutItems(); });
  if (!(m_layout.GetFlags() & RSZ_NOSIZEGRIP)) {
    const wxSize size = m_owner->FromDIP(wxSize(16, 16));
    new CSizeGrip(m_owner, wxPoint(client.x - size.x, client.y - size.y), size);
    // With all four ratios at 1 the grip follows the bottom right corner and keeps its size.
    AddItem(IDC_SIZEGRIP, {1, 1, 1, 1});
  }
  ApplySizeLimits();
}

// Looks among the direct children and takes the first with the id. A missing control is still
// registered, with an empty rectangle and a null window, so the indexes stay in step.
void CResize::AddItem(int id, const TResizeRatios& ratios)
{
  wxWindow* control = nullptr;
  for (wxWindow* child : m_owner->GetChildren())
    if (child->GetId() == id) {
      control = child;
      break;
    }
  TResizeRect rect;
  if (control) {
    const wxRect r = control->GetRect();
    rect = {float(r.x), float(r.y), float(r.x + r.width), float(r.y + r.height)};
  }
  // An index equal to the number of controls means a new item; for another index no window is
  // added, which would shift the later entries.
  if (m_layout.AddItem(id, ratios, rect) == m_controls.size())
    m_controls.emplace_back(control);
}

void CResize::AddItemWithRatios(int id, float left, float top, float right, float bottom)
{
  AddItem(id, {left, top, right, bottom});
}

// For a window whose rectangle the caller supplies instead of having it read from the control. A
// null window is allowed and is skipped by LayoutItems.
void CResize::AddWindowItem(wxWindow* window, const TResizeRatios& ratios, const wxRect& rect)
{
  m_layout.AddWindowItem(
      window ? window->GetId() : int(IDC_STATIC), ratios,
      {float(rect.x), float(rect.y), float(rect.x + rect.width), float(rect.y + rect.height)});
  m_controls.emplace_back(window);
}

void CResize::LayoutItems()
{
  // Remembers the last rectangle that was neither maximized nor minimized, for SavePlacement to
  // store.
  if (!m_owner->IsMaximized() && !m_owner->IsIconized())
    m_normalRect = m_owner->GetRect();
  const wxSize client = m_owner->GetClientSize();
  const auto moves = m_layout.Layout(client.x, client.y);
  for (const auto& move : moves)
    if (wxWindow* control = m_controls[move.item].get())
      control->SetSize(move.x, move.y, move.width, move.height);
  if (!moves.empty())
    m_owner->Refresh();
  ApplySizeLimits();
}

void CResize::ApplySizeLimits()
{
  TMinMaxInfo info;
  m_layout.GetMinMaxInfo(info);
  // The limits are of the client area; the window adds its frame.
  const wxSize frame = m_owner->GetSize() - m_owner->GetClientSize();
  // A negative limit means none and becomes -1, which wxWidgets reads the same way. A client limit
  // of 300 with a frame of 16 gives 316.
  auto window = [](int client, int extra) { return client < 0 ? -1 : client + extra; };
  // The tracking limit takes precedence; the maximum size counts only when no tracking limit is
  // set.
  int maxWidth = info.maxTrackWidth >= 0 ? info.maxTrackWidth : info.maxSizeWidth;
  int maxHeight = info.maxTrackHeight >= 0 ? info.maxTrackHeight : info.maxSizeHeight;
  m_owner->SetSizeHints(window(info.minTrackWidth, frame.x), window(info.minTrackHeight, frame.y),
                        window(maxWidth, frame.x), window(maxHeight, frame.y));
}

// Stores the normal rectangle even for a maximized window, so that it can later return to that
// size. Right and bottom are exclusive: x 100 and width 400 give 500, and RestorePlacement
// subtracts them back to 400.
bool CResize::SavePlacement(const std::string& section) const
{
  TWindowPlacement p;
  p.showCmd = m_owner->IsMaximized()  ? SW_SHOWMAXIMIZED
              : m_owner->IsIconized() ? SW_SHOWMINIMIZED
                                      : SW_SHOWNORMAL;
  const wxRect r = m_normalRect.IsEmpty() ? m_owner->GetRect() : m_normalRect;
  p.left = r.x;
  p.top = r.y;
  p.right = r.x + r.width;
  p.bottom = r.y + r.height;
  return SaveWindowPlacement(section, p);
}

void CResize::RestorePlacement(const std::string& section)
{
  if (const auto p = LoadWindowPlacement(section)) {
    wxRect rect(p->left, p->top, p->right - p->left, p->bottom - p->top);
    // A place on a screen no longer there: the size is kept, the window
    // stays where it is.
    if (wxDisplay::GetFromPoint(rect.GetTopLeft()) == wxNOT_FOUND)
      rect.SetPosition(m_owner->GetPosition());
    // The normal rectangle is set before maximizing, so that leaving the maximized state comes
    // back to it. A placement saved as minimized opens at its normal size.
    m_owner->SetSize(rect);
    m_normalRect = rect;
    if (p->showCmd == SW_SHOWMAXIMIZED)
      m_owner->Maximize();
  }
  // Also reached when no placement was saved, so the window is shown either way.
  m_owner->Show();
}

// -- CResizeDialog

CResizeDialog::CResizeDialog(int templateId, wxWindow* parent, int flags)
    : CDialog(templateId, parent), CResize(this, flags)
{
  BindMessage(*this, UM_RESTOREPLACEMENT, [this](WPARAM, LPARAM) {
    // An unnamed dialog has no section to read, so the message leaves it unchanged and does not
    // show it.
    if (!m_name.empty())
      RestorePlacement(ResizeDialogSection(m_name));
    return LRESULT(0);
  });
}

bool CResizeDialog::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Follows the base initialization, so that Init measures the dialog after that step.
  CResize::Init();
  return true;
}

void CResizeDialog::SaveNamedPlacement()
{
  if (!m_name.empty())
    SavePlacement(ResizeDialogSection(m_name));
}

void CResizeDialog::OnOK()
{
  // Saved before the base method ends the dialog, while the window still has its rectangle.
  SaveNamedPlacement();
  CDialog::OnOK();
}

void CResizeDialog::OnCancel()
{
  // Cancelling rejects the entries, not the place of the window, so that is saved here too.
  SaveNamedPlacement();
  CDialog::OnCancel();
}

// -- CResizePropertySheet

CResizePropertySheet::CResizePropertySheet(int flags) : CPropertySheet({}), CResize(this, flags) {}

CResizePropertySheet::CResizePropertySheet(const std::string& caption, wxWindow* parent, int selectPage,
                                           int flags)
    : CPropertySheet(caption, parent, selectPage), CResize(this, flags)
{
}

long CResizePropertySheet::GetCreateStyle() const
{
  // Removal comes before addition, so a flag in both sets ends up set. The resize border is added
  // last and cannot be removed through m_removeStyle.
  return (CPropertySheet::GetCreateStyle() & ~m_removeStyle) | m_addStyle | wxRESIZE_BORDER;
}

bool CResizePropertySheet::BuildWindow()
{
  if (!CPropertySheet::BuildWindow())
    return false;
  CResize::Init();
  // Buttons keep their size and follow the corner. A sheet without one of them gets a null entry,
  // which the layout passes over.
  for (int id : std::initializer_list<int>{IDOK, IDCANCEL, IDHELP, ID_APPLY_NOW})
    AddItem(id, {1, 1, 1, 1});
  // The tab control stretches; it sizes its pages itself.
  AddItem(AFX_IDC_TAB_CONTROL, {0, 0, 1, 1});
  return true;
}
