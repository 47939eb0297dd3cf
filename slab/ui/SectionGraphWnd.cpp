/*
 * Draws a slab section with its pier and tabulates the section's data. SetModel stores the model,
 * hands its section to the base class and refits the view. Measuring and drawing then both ask
 * GetPierRegion whether there is a pier, and both leave early when it returns null. Region
 * coordinates and pier sizes are multiplied by the display length factor before they are drawn, so
 * the pier matches the section's scale.
 */
#include "slab/ui/SectionGraphWnd.h"

#include <algorithm>
#include <cmath>

#include <wx/glcanvas.h>

#include "foundation/Polygon.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "slab/Model.h"
#include "slab/SlabUnits.h"
#include "slab/ui/PlanGraphWnd.h"

namespace {

// A slenderness this close to the limit counts as reaching it.
constexpr double kLimitTolerance = 1.1920929e-7;
// Colours of the value cells and the pier's bar.
constexpr std::uint32_t kOverLimitColour = 255;
constexpr std::uint32_t kBarColour = 0xFF0000;

} // namespace

COrvnGraphSectionWnd2::COrvnGraphSectionWnd2() { m_flags = 0x5A02; }

int COrvnGraphSectionWnd2::Create(wxWindow* parent, int id, const wxRect& rect, bool show)
{
  return CreateSlabWindow(*this, parent, id, rect, show);
}

void COrvnGraphSectionWnd2::SetModel(const TOrvnModel* model)
{
  m_model = model;
  // The section stays owned by the model, so the model must outlive its use here; a null model
  // clears the section.
  SetSection(model ? model->Section.get() : nullptr, 0.0);
  if (TSection* section = GetSection(); section && section->GetRegion()) {
    const T2DRect bounds = section->GetRegion()->GetBoundingRect();
    SetWorldWindow(&bounds);
  }
  Refit();
  if (GetCanvas())
    GetCanvas()->Refresh(false);
}

// Callers index the first outline polygon without checks of their own, so this is where a missing,
// empty or too short outline is turned away. Three vertices are the least accepted: vertex 1 and
// the last but one then coincide.
TOrvnRegion* COrvnGraphSectionWnd2::GetPierRegion() const
{
  if (!m_model || !m_model->Lunetta.Present || !m_section)
    return nullptr;
  auto* region = dynamic_cast<TOrvnRegion*>(m_section->GetRegion());
  if (!region)
    return nullptr;
  const TPolygonArray* outline = region->GetOutline();
  return outline && !outline->empty() && (*outline)[0] && (*outline)[0]->GetSize() >= 3 ? region : nullptr;
}

T2DPoint COrvnGraphSectionWnd2::GetPierTop(TOrvnRegion& region) const
{
  const TPolygon2D& polygon = *(*region.GetOutline())[0];
  // The index is held inside the polygon: a profile of 12 points picks vertex 12 of a 30-vertex
  // outline, but vertex 9 of a 10-vertex one.
  const int k = std::min(int(m_model->Area.GetDome().Profile.size()), polygon.GetSize() - 1);
  const double f = GetDisplayUnitFactor(uqLength);
  return T2DPoint(f * polygon[k].x, f * polygon[k].y);
}

void COrvnGraphSectionWnd2::MeasureExtras(TVolumeDC& dc)
{
  TOrvnRegion* region = GetPierRegion();
  if (!region)
    return;
  // The section draws itself in display lengths: so does the pier.
  const double f = GetDisplayUnitFactor(uqLength);
  const double y = GetPierTop(*region).y;
  const double d = m_model->Lunetta.Diameter * f, h = m_model->Lunetta.Height * f;
  // Centred on x = 0 and hanging from the pier's top: with factor 100, diameter 0.6 and height 1.5
  // it spans -30 to 30 and reaches 150 down.
  dc.AddRect(T2DPoint(-d / 2, y - h), T2DPoint(d / 2, y));
}

void COrvnGraphSectionWnd2::DrawSectionExtras(TDoubleDC* dc)
{
  // Cleared before the early return, so a picture without a pier does not keep the rectangle of an
  // earlier one.
  m_pierRect = T2DRect();
  TOrvnRegion* region = GetPierRegion();
  if (!region)
    return;
  const TOrvnLunettaPart& pier = m_model->Lunetta;
  const double f = GetDisplayUnitFactor(uqLength);
  const TPolygon2D& polygon = *(*region->GetOutline())[0];
  const T2DPoint p1(f * polygon[1].x, f * polygon[1].y);
  const T2DPoint pn(f * polygon[polygon.GetSize() - 2].x, f * polygon[polygon.GetSize() - 2].y);
  const T2DPoint pk = GetPierTop(*region);
  std::vector<T2DPoint> side;
  pier.GetLunettaProfile(p1, side, nullptr);
  dc->DrawPolyline2D(side.data(), int(side.size()), 0);
  side.clear();
  pier.GetLunettaProfile(pn, side, &pier);
  dc->DrawPolyline2D(side.data(), int(side.size()), 0);
  // The body starts where a rigid node would end, whatever the flags.
  const double top = p1.y - TOrvnLunettaPart::kRigidNodeLength * f;
  // The rigid length cancels out, leaving the bottom one full pier height below p1: with p1.y = 0,
  // height 1.5, rigid length 0.2 and factor 1, the body runs from -0.2 to -1.5.
  const double bottom = top - (pier.Height - TOrvnLunettaPart::kRigidNodeLength) * f;
  m_pierRect = T2DRect(-f * pier.Diameter / 2, bottom, f * pier.Diameter / 2, top);
  dc->DrawRect(T2DPoint(m_pierRect.x1, m_pierRect.y1), T2DPoint(m_pierRect.x2, m_pierRect.y2));
  const double textHeight = GetLabelHeight(1 / m_fitDivisor);
  DrawLinearDimension(dc, T2DPoint(pn.x, pn.y - f * pier.Height), pn, T2DPoint(pn.x + 2 * textHeight, 0), 0,
                      textHeight, 2, "", "%.2lf", 1);
  if (pier.Flags & TOrvnLunettaPart::kReinforced) {
    dc->SetStyle(kBarColour, 0, 2);
    const T2DPoint foot(0, pn.y - f * pier.Height);
    const T2DPoint head(0, pk.y + f * region->GetParameter(TOrvnRegion::kS));
    dc->DrawLine(foot, head);
    // The hook is ten bar diameters long; the division by 1000 turns a diameter of 12 into 0.12
    // before the display factor.
    dc->DrawLine(head, T2DPoint(head.x + 10 * f * pier.BarDiameter / 1000.0, head.y));
    dc->SetStyle(CLR_FOREGROUND, 0, 0);
  }
}

int COrvnGraphSectionWnd2::BuildPropertiesTable(TDoubleDC* dc)
{
  if (!(m_flags & kProperties)) {
    // A null entry still takes the table's place in the list when properties are switched off.
    m_tables.push_back(nullptr);
    return 1;
  }
  // Fixed notation with the units: an engineer reads 0.355 m², not 3.55e-01.
  std::vector<std::pair<std::string, std::string>> rows;
  if (TSection* section = GetSection()) {
    const TAppUnitTables& units = GetAppUnitTables();
    auto value = [&](double v, int q) {
      return " = " + FormatReadable(v * GetDisplayUnitFactor(q)) + " " + units.display[size_t(q)].symbol;
    };
    rows = {{" Area", value(section->GetArea(), uqArea)},
            {" I11", value(section->GetI11(), uqInertia)},
            {" I22", value(section->GetI22(), uqInertia)}};
  }
  const bool pier = m_model && m_model->Lunetta.Present;
  const double lambda = pier ? m_model->Lunetta.GetSlenderness() : 0.0;
  if (pier)
    rows.push_back({"Lambda", " = " + FormatReadable(lambda)});
  TCADTable* table = FillPropertyTable(dc, BuildHeaderLines(dc), rows, 40);
  if (pier && lambda > m_model->MaxSlenderness - kLimitTolerance) {
    // Lambda was pushed last, so it is the bottom row. Rows have one edge more than their number:
    // seven edges mean six rows, the last at index 5.
    const int last = int(table->GetRowEdges().size()) - 2;
    table->GetCellAt(last, 0)->m_colour = kOverLimitColour;
    table->GetCellAt(last, 1)->m_colour = kOverLimitColour;
  }
  return 1;
}
