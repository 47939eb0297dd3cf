/*
 * Paints each list entry as a line in the pen style equal to its index.
 */
#include "graphics/ui/ComboLinePicker.h"

#include "platform/ui/SystemIds.h"
#include "platform/ui/WxDC.h"

CComboLinePicker::CComboLinePicker(wxWindow* parent, int id)
{
  wxArrayString items;
  // The strings stay empty because only their number matters; OnDrawItem supplies what is seen.
  for (int i = 0; i < kStyles; ++i)
    items.Add(wxString());
  Create(parent, Platform::CreationId(id), wxString(), wxDefaultPosition, wxSize(FromDIP(90), -1), items,
         wxCB_READONLY);
  SetId(id);
}

void CComboLinePicker::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int) const
{
  // A negative item means no selection, which is no pen style.
  if (item < 0)
    return;
  CWxDC device(dc);
  CPen pen(item, 0, 0);
  device.SelectObject(&pen);
  const int y = rect.y + rect.height / 2;
  device.MoveTo(rect.x + 4, y);
  device.LineTo(rect.GetRight() - 4, y);
  device.SelectStockObject(BLACK_PEN);
}

wxCoord CComboLinePicker::OnMeasureItem(size_t) const
{
  return FromDIP(16);
}
