/*
 * Shows a sample slab drawing above an output pane and answers two messages sent to the frame. The
 * frame creates the drawing window and the pane, stacks them in a sizer and then binds the
 * handlers, one of which hands out the pane. Each call of DrawContent draws the whole picture
 * again from constants, so nothing of it is stored.
 */
#include "app/MainFrame.h"

#include <wx/sizer.h>

#include "foundation/ui/OutputPane.h"
#include "graphics/DoubleDC.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StatusBar.h"

using namespace Platform;

namespace {

// Sets colours 1 and 2 alike, so a shape comes out in `colour` whichever of the two its call uses.
void Paint(TDoubleDC& dc, COLORREF colour)
{
  dc.SetColor(1, colour);
  dc.SetColor(2, colour);
}

} // namespace

CSampleGraphicWnd::CSampleGraphicWnd()
{
  GetDrawData().GetAmbient().SetShadingMode(0); // a plan: flat colours
  RegisterMenuTemplate({IDR_GRAPHIC_MENU, {Popup("", {Command("&Copia\tCtrl+C", ID_EDIT_COPY)})}});
}

int CSampleGraphicWnd::GetContextMenuId()
{
  return IDR_GRAPHIC_MENU;
}

void CSampleGraphicWnd::DrawContent(TDoubleDC* dc)
{
  ++paints;
  TAmbient& ambient = GetDrawData().GetAmbient();
  dc->SetShadingMode(ambient.GetShadingMode());
  dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
  // The slab.
  Paint(*dc, 0xC0C0C0);
  const T2DPoint slab[4] = {{20, 20}, {380, 20}, {380, 280}, {20, 280}};
  dc->FillPolygon2D(slab, 4);
  // The domes under it.
  Paint(*dc, RGB(0, 128, 255));
  // Columns run from x = 60 to 60 + 70 * 4 = 340 and rows from y = 60 to 60 + 60 * 3 = 240, so the
  // centres stay inside the slab.
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 4; ++row)
      dc->DrawCircle(T3DPoint(60 + 70 * column, 60 + 60 * row, 0), 15, 1);
  // A concentrated load.
  Paint(*dc, RGB(255, 0, 0));
  const T2DPoint load[4] = {{185, 140}, {215, 140}, {215, 160}, {185, 160}};
  dc->FillPolygon2D(load, 4);
  // The slab's edge.
  Paint(*dc, 0);
  dc->DrawPolylineArray2D(std::vector<T2DPoint>(slab, slab + 4), true);
  dc->EndDraw();
}

CMainFrame::CMainFrame(const std::string& title) : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title))
{
  SetStatusBar(new CProgressStatusBar(this));
  m_graphic = new CSampleGraphicWnd;
  const T2DRect world(0, 0, kSampleWidth, kSampleHeight);
  m_graphic->CreateGraphic(0, CRect{0, 0, kSampleWidth, kSampleHeight}, &world, this, IDC_GRAPHIC);
  m_graphic->SetMinSize(wxSize(kSampleWidth, kSampleHeight));
  m_pane = new COutputPane(this);
  m_pane->SetMinSize(wxSize(kSampleWidth, 120));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_graphic, 1, wxEXPAND);
  sizer->Add(m_pane, 0, wxEXPAND);
  SetSizerAndFit(sizer);
  // The pointer travels as a TraceSink address, so a receiver must cast it back to TraceSink, not
  // to COutputPane.
  BindMessage(*this, UM_GETOUTPUTPANE,
              [this](WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(static_cast<TraceSink*>(m_pane)); });
  BindMessage(*this, UM_POPUPMENU, [](WPARAM, LPARAM request) {
    if (request)
      ShowPopupMenu(*reinterpret_cast<const PopupMenuRequest*>(request));
    return LRESULT(0);
  });
}
