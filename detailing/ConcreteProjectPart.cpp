/*
 * Draws a construction drawing's entities, its title and the formwork dimensions of its beams.
 * DrawMarker draws the entities first and the title last, under a reinforcement context that it
 * supplies when the device has none. DrawFormworkDimensions walks the beams for overall and span
 * dimensions, then the nodes for the widths of crossing members, which fill the gaps between the
 * spans. Both passes use the sign of Cross to tell which face of a crossing member comes first
 * along the beam.
 */
#include "detailing/ConcreteProjectPart.h"

#include <cmath>
#include <optional>

#include "beams/ConcreteBeam.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectNode.h"
#include "detailing/ProjectSolid.h"
#include "graphics/DrawData.h"
#include "graphics/LinearQuote.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/TextFont.h"
#include "rcsection/HangerDCContext.h"

IMPLEMENT_DYNAMIC(TConcreteProjectPart, TPart)

namespace {

// Paper height of the title in internal lengths.
double TitleHeight(const CConcreteViewSetting& s)
{
  // With a base unit inverse of 1, a scale of 50 and a title height of 5 this is 1 / 1000 · 50 · 5
  // = 0.25.
  return GetBaseUnitInverse(0) / 1000 * s.BuilderData.DrawingScale * s.BuilderData.TitleHeight;
}

T2DPoint UnitOf(const T2DPoint& v)
{
  const double n = std::hypot(v.x, v.y);
  // A zero vector stays zero instead of dividing by 0; Cross then gives 0 and OnAxis returns its
  // starting point.
  return n > 0 ? T2DPoint{v.x / n, v.y / n} : T2DPoint{0, 0};
}

double Cross(const T2DPoint& v, const T2DPoint& d)
{
  return v.x * d.y - v.y * d.x;
}

// The solids seen from the side among a node's links.
std::vector<const TProjectSolid*> SideSolids(TProjectNode* node)
{
  std::vector<const TProjectSolid*> solids;
  if (!node || !node->HasLinkList())
    return solids;
  for (TParameter* link : node->GetLinks()) {
    const auto* solid = dynamic_cast<const TProjectSolid*>(link);
    if (solid && (solid->GetKindFlags() & 2))
      solids.push_back(solid);
  }
  return solids;
}

// p projected on the line through `on` along the unit direction d.
T2DPoint OnAxis(const T2DPoint& on, const T2DPoint& d, const T2DPoint& p)
{
  const double along = (p.x - on.x) * d.x + (p.y - on.y) * d.y;
  return {on.x + along * d.x, on.y + along * d.y};
}

// The node's bubble anchor moved to its extent value across the member.
T2DPoint DimensionLinePoint(const TProjectNode& node, bool vertical)
{
  T2DPoint p = node.GetBubbleAnchor();
  (vertical ? p.x : p.y) = node.ExtentValue;
  return p;
}

} // namespace

TConcreteProjectPart::TConcreteProjectPart(const std::string& name, TProjectionBuilder* builder, int id)
    : TPart(name, id, -1, 1), Builder(builder)
{
  SetFlags(GetFlags() | kProjectPartFlag);
}

void TConcreteProjectPart::SetTitle(const std::string& text, const T2DPoint& at)
{
  Title = text;
  TitlePosition = at;
}

T2DPoint TConcreteProjectPart::GetTitleTop(const CConcreteViewSetting& settings) const
{
  return {TitlePosition.x, TitlePosition.y + 2 * TitleHeight(settings)};
}

void TConcreteProjectPart::DrawMarker(TDoubleDC* dc, int depth, const CConcreteViewSetting& settings)
{
  if (!dc)
    return;
  // The section marks draw their cuts through a reinforcement context.
  std::optional<THangerWindowScope> cuts;
  // The scope lives to the end of the method, so it covers the entities and the title; a context
  // already there is used as it is.
  if (!dc->GetReinforcementContext())
    cuts.emplace(*dc);
  TPart::Draw(dc, depth, nullptr);
  DrawTitle(dc, settings);
}

void TConcreteProjectPart::DrawTitle(TDoubleDC* dc, const CConcreteViewSetting& settings) const
{
  if (!dc || Title.empty())
    return;
  const int previousAlign = dc->SetTextAlign(8);
  dc->SetCurrentLayerByName(settings.Style.TitleLayer, 0, 0);
  dc->SetColor(1, settings.Style.TitleColour);
  TTextFont font;
  font.Create(settings.BuilderData.FontName, TTextFont::kindVector, TitleHeight(settings), 0, 0, 0x30000);
  TTextFont* previousFont = dc->GetSelectedFont();
  dc->SelectFont(&font);
  dc->DrawText(T3DPoint(TitlePosition.x, TitlePosition.y, 0), Title);
  // The device has to let go of the local font before that font is destroyed on return.
  dc->SelectFont(previousFont);
  dc->SetTextAlign(previousAlign);
  dc->SetColor(1, 0xFF000000);
}

void TConcreteProjectPart::DrawFormworkDimensions(TDoubleDC* dc, const CConcreteViewSetting& settings,
                                                  const std::vector<TProjectBeam*>& beams,
                                                  const std::vector<TProjectNode*>& nodes,
                                                  std::vector<SFormworkDimension>* drawn) const
{
  // Cleared before the early return, so a call that draws nothing leaves no old entries.
  if (drawn)
    drawn->clear();
  if (!dc || beams.empty())
    return;
  dc->SetCurrentLayerByName(settings.Style.FormworkDimLayer, 0, 0);
  if (TDrawData* data = dc->GetDrawData())
    data->SetCurrentQuoteStyle(TConcreteViewStyle::kDimStyleNames[1]);
  const std::uint32_t colour = settings.Style.DimStyles[1].line;
  auto dimension = [&](const T2DPoint& from, const T2DPoint& to, bool vertical, const T2DPoint& at) {
    TLinearQuote quote;
    quote.SetGeometry(T3DPoint(from.x, from.y, 0), T3DPoint(to.x, to.y, 0),
                      vertical ? TLinearQuote::kindVertical : TLinearQuote::kindHorizontal,
                      T3DPoint(at.x, at.y, 0));
    dc->SetColor(1, colour);
    quote.Draw(dc, nullptr);
    if (drawn)
      drawn->push_back({from, to, vertical, at});
  };

  // Declared outside the loop because the widths after it use the orientation of the last beam
  // that was not null.
  bool vertical = false;
  for (TProjectBeam* pb : beams) {
    if (!pb)
      continue;
    TProjectNode* S = pb->GetFirstNode();
    TProjectNode* E = pb->GetLastNode();
    vertical = pb->GetSourceBeam() && pb->GetSourceBeam()->IsPillar();
    if ((settings.DrawFlags & CConcreteViewSetting::DRAW_OVERALL_DIMENSION) && S && E)
      dimension(S->Position, E->Position, vertical, S->ExtentPoint);
    if (!(settings.DrawFlags & CConcreteViewSetting::DRAW_WIDTH_DIMENSIONS) || !S || !E)
      continue;
    const T2DPoint d = UnitOf(pb->GetEndOrigin() - pb->GetStartOrigin());
    for (int j = 0; j + 1 < pb->GetNodeCount(); ++j) {
      TProjectNode* first = pb->GetNode(j);
      if (!first)
        continue;
      // Between the faces of the members crossing at the span's ends.
      T2DPoint f = S->Position, g = E->Position;
      // k 0 sets the start f from node j, k 1 the end g from node j + 1. A node without a side
      // solid leaves the member's own end in place; of several solids the last one counts.
      for (int k = 0; k < 2; ++k) {
        for (const TProjectSolid* solid : SideSolids(pb->GetNode(j + k))) {
          const T2DPoint v = UnitOf(solid->GetEndOrigin() - solid->GetStartOrigin());
          T2DPoint a = solid->SideLines[1].start, b = solid->SideLines[0].start;
          // For a beam to the right (1, 0) and a member upwards (0, 1) the cross is 0 · 0 - 1 · 1
          // = -1, so a and b swap: the span starts at SideLines[0] and ends at SideLines[1].
          if (Cross(v, d) < 0)
            std::swap(a, b);
          (k == 0 ? f : g) = k == 0 ? a : b;
        }
      }
      // g is projected on the axis through f, so the length is measured along the member even if
      // the faces start at different heights: f (0, 0) and g (5, 0.3) along (1, 0) give (5, 0).
      dimension(f, OnAxis(f, d, g), vertical, DimensionLinePoint(*first, vertical));
    }
  }

  if (!(settings.DrawFlags & CConcreteViewSetting::DRAW_WIDTH_DIMENSIONS) || !beams.front())
    return;
  // The widths of the crossing members.
  const T2DPoint d = UnitOf(beams.front()->GetEndOrigin() - beams.front()->GetStartOrigin());
  for (TProjectNode* node : nodes) {
    if (!node)
      continue;
    T2DPoint c = node->Position, e = node->Position;
    for (const TProjectSolid* solid : SideSolids(node)) {
      const T2DPoint v = UnitOf(solid->GetEndOrigin() - solid->GetStartOrigin());
      // The same rule as for the spans: in that example left is false, and the width runs from
      // SideLines[1], where the span before ends, to SideLines[0], where the next one starts.
      const bool left = Cross(v, d) > 0;
      c = solid->SideLines[left ? 0 : 1].start;
      e = solid->SideLines[left ? 1 : 0].start;
    }
    // Without a side solid both points are still the node's position, and no zero-length dimension
    // is drawn.
    if (c.x != e.x || c.y != e.y)
      dimension(c, OnAxis(c, d, e), vertical, DimensionLinePoint(*node, vertical));
  }
}
