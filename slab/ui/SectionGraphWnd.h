// The slab's cross-section: one dome module of the domed slab, the Lunetta
// pier under it when the model has piers, and a table of the section's
// data with the pier's slenderness.
#pragma once

#include "steel/ui/GraphSectionWnd2.h"

class TOrvnModel;
class TOrvnRegion;

class COrvnGraphSectionWnd2 : public CGraphSectionWnd2 {
public:
  // Dimensions, section, header and properties; no forces.
  COrvnGraphSectionWnd2();

  // Creates the child window with the world rectangle (0, 0)-(10, 6);
  // 0 when it cannot be made.
  int Create(wxWindow* parent, int id, const wxRect& rect, bool show = false);
  // The model whose section and piers are drawn (not owned); fits.
  void SetModel(const TOrvnModel* model);

  int GetContextMenuId() override { return -1; }
  // The pier's body is part of the picture.
  void MeasureExtras(TVolumeDC& dc) override;
  // The pier's profiles, body, height and bar, drawn with the section.
  void DrawSectionExtras(TDoubleDC* dc) override;
  // Type, packed dimensions, Area, I11, I22 and, with piers, Lambda (red
  // at or beyond the model's maximum slenderness).
  int BuildPropertiesTable(TDoubleDC* dc) override;

  // Corners of the pier's body drawn last, in the section's units (for
  // the picture's users and tests); empty without piers.
  const T2DRect& GetPierRect() const { return m_pierRect; }

private:
  // The Dome-module region when the model has piers, else null.
  TOrvnRegion* GetPierRegion() const;
  // The vertex at the foot of the dome's profile, in display lengths.
  T2DPoint GetPierTop(TOrvnRegion& region) const;

  const TOrvnModel* m_model = nullptr;
  T2DRect m_pierRect;
};
