#include "foundation/ui/StaticControls.h"

#include <wx/dcclient.h>
#include <wx/image.h>

#include "platform/core/MessageSink.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemIds.h"
#include "platform/ui/WxDC.h"

using namespace Platform;

CColorStatic::CColorStatic(wxWindow* parent, int id)
    : wxWindow(parent, CreationId(id), wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN)
{
  SetId(id);
  SetMinSize(ConvertDialogToPixels(wxSize(20, 10)));
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
    PickColor();
    event.Skip();
  });
}

void CColorStatic::SetColor(COLORREF colour)
{
  m_colour = colour;
  Refresh();
}

void CColorStatic::PickColor()
{
  CColorDialog dialog(m_colour == kNoColour ? 0 : m_colour, this);
  if (dialog.DoModal() != IDOK)
    return;
  m_colour = dialog.GetColor();
  SendMessage(GetParent(), UM_COLORPICKED, WPARAM(GetId()), 0);
  Refresh();
}

void CColorStatic::OnPaint()
{
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(GetBackgroundColour()));
  dc.DrawRectangle(0, 0, size.x, size.y);
  if (m_colour == kNoColour)
    dc.SetBrush(wxBrush(wxColour(128, 128, 128), wxBRUSHSTYLE_BDIAGONAL_HATCH));
  else
    dc.SetBrush(wxBrush(ToWxColour(m_colour)));
  dc.DrawRectangle(0, 0, size.x, size.y);
}

CMetafileStatic::CMetafileStatic(wxWindow* parent, int id)
    : wxWindow(parent, CreationId(id), wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN)
{
  SetId(id);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
}

void CMetafileStatic::SetResourceId(int id)
{
  m_resourceId = id;
  Refresh();
}

void CMetafileStatic::SetDrawCallback(DrawCallback callback)
{
  m_callback = std::move(callback);
  Refresh();
}

void CMetafileStatic::OnPaint()
{
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  const CRect client{0, 0, size.x, size.y};
  if (m_callback) {
    CWxDC device(dc, this);
    m_callback(device, client, m_resourceId);
    return;
  }
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(0, 0, size.x, size.y);
  wxBitmap picture;
  if (m_resourceId && LoadBitmapResource(m_resourceId, picture) && size.x > 0 && size.y > 0) {
    // The picture's own extent is mapped onto the control's.
    const wxImage scaled = picture.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
    dc.DrawBitmap(wxBitmap(scaled), 0, 0);
  }
}
