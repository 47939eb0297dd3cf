// A drop-down list of the line styles (solid, dashed, dotted, dash-dot,
// dash-dot-dot), each item drawn as a sample line; the selection index is
// the pen style.
#pragma once

#include <wx/odcombo.h>

class CComboLinePicker : public wxOwnerDrawnComboBox {
public:
  CComboLinePicker(wxWindow* parent, int id);

  static constexpr int kStyles = 5;

protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;
};
