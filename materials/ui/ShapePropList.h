// The property list of one stirrup shape in the stirrup page: its kind and
// rotation, then every named variable of the shape, each change applied to
// the shape at once.
#pragma once

#include <string>

#include <wx/propgrid/property.h>
#include <wx/propgrid/propgrid.h>

#include "foundation/NumString.h"

class CPropPageSteelHanger;
class TShapeHanger;

// Item data of the list's items.
enum : int {
  SHAPE_ITEM_VARIABLE = 0,
  SHAPE_ITEM_KIND = 1,
  SHAPE_ITEM_ROTATION = 2,
  SHAPE_ITEM_N1 = 3,
  SHAPE_ITEM_N2 = 4,
  SHAPE_GROUP_FORM = 256,
  SHAPE_GROUP_VARIABLES = 512,
};

// A numeric variable shown in its display unit: the value stays in the
// internal unit, the text is the value formatted by the item's number
// string, and a typed text may carry a unit.
class CUnitProp : public wxPGProperty {
public:
  CUnitProp(const wxString& name = wxPG_LABEL, const wxString& description = {}, int itemData = 0);

  CNumString& GetNumString() { return m_text; }
  double GetNumber() const { return GetValue().IsNull() ? 0.0 : GetValue().GetDouble(); }
  void SetNumber(double value) { SetValue(WXVARIANT(value)); }

  wxString ValueToString(wxVariant& value, int flags = 0) const override;
  bool StringToValue(wxVariant& variant, const wxString& text, int flags = 0) const override;

private:
  CNumString m_text;
};

class CShapePropList : public wxPropertyGrid {
public:
  CShapePropList(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

  // The page that owns the shape; changes reach the shape only through it.
  void SetOwner(CPropPageSteelHanger* owner) { m_owner = owner; }
  void SetShape(TShapeHanger* shape);
  TShapeHanger* GetShape() const { return m_shape; }

  void BuildList();
  // Replaces the "Variabili" group with the shape's variables.
  void BuildVariables();
  // The item of that item data (the first one), or null.
  wxPGProperty* FindItem(int itemData) const;
  // Index of the item's value among its options; -1 when none matches.
  int GetOptionIndex(wxPGProperty* item) const;
  // Applies the item's new value to the shape, as a change in the list does.
  void OnPropertyChanged(wxPGProperty* item);

private:
  CPropPageSteelHanger* m_owner = nullptr;
  TShapeHanger* m_shape = nullptr;
};
