/*
 * Draws and picks the labelled bubble of a model node, and reads and writes the support data of
 * the beams meeting there. All geometry is derived on demand from Position, Direction and a few
 * distances, so drawing, highlighting, bounding box and picking agree as long as they use the same
 * settings. Redistribution and calculation limits are not kept here: they are looked up through
 * the linked project beams in the end zones of their concrete beams, and a change made here
 * changes the beam itself. The label is held here and also passed to the part.
 */
#include "detailing/ProjectNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "beams/ConcreteBeam.h"
#include "detailing/ProjectBeam.h"
#include "femodel/FemEntity.h"
#include "femodel/PostBeam.h"
#include "femodel/StructuralParts.h"
#include "foundation/Intersections.h"
#include "foundation/NumString.h"
#include "foundation/Units.h"
#include "foundation/ViewMapping.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextFont.h"

IMPLEMENT_SERIAL(TProjectNode, TEntity, 1)

int GlobalCodeSwitch = 0;

namespace {

// The Windows R2_NOTXORPEN mode: drawing the same figure twice restores the pixels beneath.
constexpr int kNotXorPen = 10;
constexpr int kAlignCentre = 46;
constexpr int kAlignMark = 40;

// The end zone of the beam whose end node is the model node, or null.
SEndZone* ZoneAtNode(TProjectBeam* beam, const TNode* node)
{
  // The end is found by comparing model nodes, so the answer does not depend on the direction in
  // which the project beam runs.
  TConcreteBeam* source = beam ? beam->GetSourceBeam() : nullptr;
  if (!source)
    return nullptr;
  for (int end = 0; end < 2; ++end)
    if (source->GetEndNode(end) == node)
      return &source->GetEndZone(end);
  return nullptr;
}

std::string LengthText(double value)
{
  CNumString text(0);
  // Values are held in base units and are scaled to the display unit just for the text.
  text.SetValue(value * GetDisplayUnitFactor(0));
  return static_cast<const std::string&>(text);
}

} // namespace

TProjectNode::TProjectNode() = default;

// Node and part are referenced, not owned.
TProjectNode::TProjectNode(TNode* node, TLinearPart* part, int id) : ModelNode(node), Part(part)
{
  SetId(id);
}

void TProjectNode::Serialize(CArchive&) {}

double TProjectNode::GetBubbleRadius(const CConcreteViewSetting* settings) const
{
  // A thousandth of a metre is one paper millimetre, enlarged by the scale: 6.4 at 1:50 gives a
  // radius of 320 mm in the drawing.
  return GetProjectMetre() / 1000 * BubbleSize * GetProjectPaper(settings).drawingScale;
}

T2DPoint TProjectNode::GetBubbleCentre(const CConcreteViewSetting* settings) const
{
  // LeaderStart is a drawing distance and is not scaled, unlike BubbleSize. Adding the radius
  // makes the circle touch the leader start point: with LeaderStart 2 and radius 0.32 the centre
  // lies 2.32 along Direction. This needs Direction to have unit length.
  return Position + ScaleVector2D(LeaderStart + GetBubbleRadius(settings), Direction);
}

T2DPoint TProjectNode::GetLeaderStart() const
{
  return Position + ScaleVector2D(LeaderStart, Direction);
}

T2DPoint TProjectNode::GetLeaderEnd() const
{
  return Position + ScaleVector2D(LeaderEnd, Direction);
}

T2DPoint TProjectNode::GetBubbleAnchor() const
{
  return Position + ScaleVector2D(AnchorDistance, Direction);
}

int TProjectNode::Draw(IDoubleDC* dc, int stateFlags, int)
{
  auto* doubleDC = dynamic_cast<TDoubleDC*>(dc);
  return doubleDC ? Draw(doubleDC, stateFlags, GetCurrentProjectSettings()) : 0;
}

int TProjectNode::Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* settings)
{
  // The highlight is handled before the base class set-up and replaces the normal picture.
  if (stateFlags & 0x200)
    return DrawHighlight(dc, settings);
  if (!TEntity::Draw(dc, stateFlags))
    return 0;
  const double rho = GetBubbleRadius(settings);
  const T2DPoint centre = GetBubbleCentre(settings);

  SelectProjectLayer(dc, settings, EProjectLayer::Axes);
  dc->DrawLine(GetLeaderStart(), GetLeaderEnd());
  SelectProjectLayer(dc, settings, EProjectLayer::Bubble);
  dc->DrawCircle(centre, rho, false);

  const SProjectPaper paper = GetProjectPaper(settings);
  // Paper millimetres become drawing units as for the bubble: a title height of 2.5 at 1:50 gives
  // 125 mm.
  const double height = GetProjectMetre() / 1000 * paper.drawingScale * paper.titleHeight;
  TTextFont font;
  font.Create(paper.fontName, TTextFont::kindVector, height, 0, 0, 0x30000);
  // The font is local to this call, so the previous one must be selected again before returning,
  // or the context would keep a destroyed font.
  TTextFont* previousFont = dc->GetSelectedFont();
  dc->SelectFont(&font);
  const int previousAlign = dc->SetTextAlign(kAlignCentre);
  const std::uint32_t labelColour = GetProjectLayerStyle(settings, EProjectLayer::Axes).secondColour;
  dc->SetColor(3, labelColour);
  // The line colour is set too because the redistribution mark draws its shaft and arrow with it.
  dc->SetColor(1, labelColour);
  dc->DrawText(T3DPoint(centre.x, centre.y, 0), m_label);

  // The mark starts on the far side of the bubble, one radius beyond the centre, and reuses the
  // font selected above.
  if (dc->GetKind() != 4 && (GetProjectDrawFlags(settings) & 0x1000) && GlobalCodeSwitch)
    DrawRedistributionMark(dc, centre + ScaleVector2D(rho, Direction), height);

  // Restored after the mark, which sets its own alignment and leaves it set.
  dc->SetTextAlign(previousAlign);
  dc->SelectFont(previousFont);
  ResetProjectStyle(dc);
  return 1;
}

int TProjectNode::DrawHighlight(TDoubleDC* dc, const CConcreteViewSetting* settings)
{
  dc->SetStyle(0xFF0000, 0, 3);
  // A second call with unchanged geometry and settings removes the highlight, so the node must not
  // move between the two. The previous mode is put back so that later drawing is not inverted.
  const int previous = dc->SetRop2(kNotXorPen);
  dc->DrawLine(GetLeaderStart(), GetLeaderEnd());
  dc->DrawCircle(GetBubbleCentre(settings), GetBubbleRadius(settings), false);
  dc->SetRop2(previous);
  ResetProjectStyle(dc);
  return 1;
}

int TProjectNode::DrawRedistributionMark(TDoubleDC* dc, const T2DPoint& at, double size) const
{
  const SEndZone* zone = nullptr;
  // Side 0 is asked first; the other beam is used when that one is missing or has no end at this
  // node.
  for (int side = 0; side < 2 && !zone; ++side)
    zone = ZoneAtNode(GetLinkedBeam(side), ModelNode);
  if (!zone)
    return 1;
  // The zone stores the share taken away: 15 gives a coefficient of 85 and the text "M.R. 85%". A
  // coefficient of 100 or more means nothing is redistributed, and no mark is drawn.
  const double a = 100 - zone->RedistributionShare;
  if (a >= 100)
    return 1;
  const T2DPoint d = Direction;
  const T2DPoint n(-d.y, d.x);
  dc->SetTextAlign(kAlignMark);
  dc->DrawLine(at + ScaleVector2D(2 * size, d), at);
  DrawArrowHead(dc, at, ScaleVector2D(-1, d), 4, size);
  char text[64];
  std::snprintf(text, sizeof text, "M.R. %.lf%%", a);
  // For an upward Direction the text point lies half a text height to the right of the shaft,
  // midway along its length of two heights.
  const T2DPoint p = at + ScaleVector2D(size, d) - ScaleVector2D(size / 2, n);
  dc->DrawText(T3DPoint(p.x, p.y, 0), text);
  return 1;
}

void TProjectNode::GetBoundingRect(T2DRect& rect, IViewMapping*) const
{
  rect.SetEmpty();
  const CConcreteViewSetting* settings = GetCurrentProjectSettings();
  if (!settings)
    return;
  const double rho = GetBubbleRadius(settings);
  const T2DPoint c = GetBubbleCentre(settings);
  rect = T2DRect(c.x - rho, c.y - rho, c.x + rho, c.y + rho);
  for (const T2DPoint& p : {GetLeaderStart(), GetLeaderEnd()}) {
    rect.x1 = std::min(rect.x1, p.x);
    rect.y1 = std::min(rect.y1, p.y);
    rect.x2 = std::max(rect.x2, p.x);
    rect.y2 = std::max(rect.y2, p.y);
  }
}

int TProjectNode::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view,
                                  T3DPoint* point) const
{
  const T2DPoint l1 = GetLeaderStart(), l2 = GetLeaderEnd();
  // With a view, the fence is compared in view coordinates, so the leader ends are mapped first;
  // without one, everything stays in drawing units.
  T2DPoint s1 = l1, s2 = l2;
  if (view) {
    s1 = view->SnapToPixelGrid(T3DPoint(l1.x, l1.y, 0));
    s2 = view->SnapToPixelGrid(T3DPoint(l2.x, l2.y, 0));
  }
  // The bubble lives in drawing units: its centre and a point on it go
  // through the view like the leader, so that the fence meets it there.
  const CConcreteViewSetting* settings = GetCurrentProjectSettings();
  // The bubble size depends on the settings, so without them the leader alone can be hit.
  const bool bubble = settings != nullptr;
  T2DPoint centre, onCircle;
  double radius = 0;
  if (bubble) {
    const double rho = GetBubbleRadius(settings);
    const T2DPoint c = GetBubbleCentre(settings);
    const T2DPoint r = c + T2DPoint(rho, 0);
    centre = view ? view->SnapToPixelGrid(T3DPoint(c.x, c.y, 0)) : c;
    onCircle = view ? view->SnapToPixelGrid(T3DPoint(r.x, r.y, 0)) : r;
    radius = Distance2D(centre, onCircle);
  }
  const double screenLength = Distance2D(s1, s2);
  // Consecutive points form the edges and the last is not joined to the first, so a closed fence
  // must repeat its first point. Fewer than two points give 0.
  for (std::size_t k = 0; k + 1 < fence.size(); ++k) {
    T2DPoint first, second;
    if (IntersectSegments2D(s1, s2, fence[k], fence[k + 1], &first, &second)) {
      if (point) {
        // The hit is carried back to the drawing by its relative position: 50 along a mapped
        // leader of 200 gives t = 0.25, a quarter of the way from l1 to l2. A leader of zero
        // length gives its start.
        const double t = screenLength > 0 ? Distance2D(s1, first) / screenLength : 0;
        const T2DPoint p = l1 + ScaleVector2D(t, l2 - l1);
        *point = T3DPoint(p.x, p.y, 0);
      }
      return 1;
    }
    if (bubble && IntersectSegmentCircle2D(fence[k], fence[k + 1], centre, radius, &first, &second)) {
      if (point)
        *point = T3DPoint(second.x, second.y, 0);
      return 1;
    }
  }
  return 0;
}

TProjectBeam* TProjectNode::GetLinkedBeam(int side) const
{
  // At most two project beams are considered, in link order. One whose first node is this takes
  // side 1, and the remaining one takes side 0. At an end support with a single starting beam,
  // side 0 is therefore null.
  TProjectBeam* found[2] = {nullptr, nullptr};
  int count = 0;
  for (TParameter* link : const_cast<TProjectNode*>(this)->GetLinks()) {
    if (auto* beam = dynamic_cast<TProjectBeam*>(link)) {
      found[count++] = beam;
      if (count == 2)
        break;
    }
  }
  TProjectBeam* starting = nullptr;
  TProjectBeam* ending = nullptr;
  for (int i = 0; i < count; ++i) {
    if (found[i]->GetFirstNode() == this && !starting)
      starting = found[i];
    else if (!ending)
      ending = found[i];
  }
  return side == 1 ? starting : side == 0 ? ending : nullptr;
}

SEndZone* TProjectNode::GetLimitZone(int side) const
{
  // The left beam ends here, the right one starts here.
  TProjectBeam* beam = GetLinkedBeam(side);
  TConcreteBeam* source = beam ? beam->GetSourceBeam() : nullptr;
  // End 1 of the left beam and end 0 of the right beam face this node. The pointer leads into the
  // concrete beam's own data, so writing through it alters the beam.
  return source ? &source->GetEndZone(side == 0 ? 1 : 0) : nullptr;
}

bool TProjectNode::GetCalcLimit(int side, double& value) const
{
  // The value is cleared first, so a caller that ignores the result reads 0 when the beam is
  // missing. False means no beam on that side; a side other than 0 or 1 gives true with 0.
  value = 0;
  if (side != 0 && side != 1)
    return true;
  const SEndZone* zone = GetLimitZone(side);
  if (zone)
    value = zone->SupportOffset;
  return zone != nullptr;
}

bool TProjectNode::SetCalcLimit(int side, double value)
{
  if (side != 0 && side != 1)
    return true;
  SEndZone* zone = GetLimitZone(side);
  if (zone)
    zone->SupportOffset = value;
  return zone != nullptr;
}

double TProjectNode::GetRedistribution() const
{
  // The left beam's value stands for the node, and the right one is read when there is no left
  // beam. Without either the result is 0.
  const SEndZone* zone = GetLimitZone(0);
  if (!zone)
    zone = GetLimitZone(1);
  return zone ? 100 - zone->RedistributionShare : 0;
}

int TProjectNode::SetRedistribution(double coefficient)
{
  // Both beams receive the same share, so their faces at the node agree: a coefficient of 85
  // stores 15 in each.
  for (int side = 0; side < 2; ++side)
    if (SEndZone* zone = ZoneAtNode(GetLinkedBeam(side), ModelNode))
      zone->RedistributionShare = 100 - coefficient;
  return 1;
}

void TProjectNode::SetLabel(const std::string& label)
{
  m_label = label;
  if (Part)
    Part->SetNodeName(ModelNode, label);
}

void TProjectNode::SetLabelFromPart(int memberType)
{
  MemberType = memberType;
  std::string name;
  // A name already held by the part wins and is copied directly, since there is no need to write
  // it back.
  if (Part && ModelNode && Part->GetNodeName(ModelNode, name)) {
    m_label = name;
    return;
  }
  if (!ModelNode || !ModelNode->HasLinkList())
    return;
  for (TParameter* link : ModelNode->GetLinks()) {
    auto* beam = dynamic_cast<TPostBeam*>(link);
    auto* line = beam ? dynamic_cast<TLinearPart*>(beam->GetPart()) : nullptr;
    // Otherwise the node takes the label of the first linear part that has a beam of another
    // member type at this node. SetLabel also records it in this node's part. If none is found the
    // label stays as it was.
    if (line && beam->GetMemberType() != memberType) {
      SetLabel(line->GetLabel());
      return;
    }
  }
}

int TProjectNode::GetInfoLines(std::vector<std::string>* lines) const
{
  if (!lines)
    return 0;
  char text[256];
  // A label too long for the buffer is cut off by snprintf.
  std::snprintf(text, sizeof text, "Etichetta:    %s", m_label.c_str());
  lines->push_back(text);
  std::snprintf(text, sizeof text, "Coeff. Ridistribuzione: %.lf %%", GetRedistribution());
  lines->push_back(text);
  const std::string unit = GetAppUnitTables().display[0].symbol;
  const char* names[2] = {"sx", "dx"};
  for (int side = 0; side < 2; ++side) {
    double limit = 0;
    // The result can be ignored because a missing beam leaves the limit at 0, which is then
    // listed.
    GetCalcLimit(side, limit);
    lines->push_back(std::string("Limite di calcolo ") + names[side] + ": " + LengthText(limit) + " " + unit);
  }
  return 1;
}
