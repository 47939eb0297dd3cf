/*
 * Places a section mark across a plan beam, draws it with its letters, and draws the reinforced
 * section found at that place. Place fixes the cut line, the abscissa and the pointers that later
 * calls use. Draw puts the mark on the plan and, if the context offers a reinforcement face, goes
 * on to the section through DrawSection, which DrawSectionCut also uses to measure it. There a
 * short-lived TPosSectionDrawer runs its steps in a fixed order, passing extents, label anchor and
 * row counter from one step to the next. The remaining marker methods handle picking, snapping,
 * windows and links, and work on the two ends of the cut.
 */
#include "rcsection/SectionCutMarker.h"

#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/Part.h"
#include "foundation/Polygon.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "foundation/Units.h"
#include "materials/SteelHangerProperty.h"
#include "rcsection/BeamServices.h"
#include "rcsection/ConcreteSection.h"
#include "sections/Region.h"

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>

IMPLEMENT_SERIAL(TPosConcreteSection, TEntity, 1)

namespace {
const int kAlignBottomCentre = 46;
const int kAlignBottom = 8;
const std::uint32_t kByLayer = 0xff000000;

T2DPoint Scaled(const T2DPoint& p, double s)
{
  return {p.x * s, p.y * s};
}

T2DPoint Turned(const T2DPoint& p, double c, double s)
{
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// Draws into another context with every point turned about the origin.
class TTurnedHangerContext : public IHangerDrawContext {
public:
  // Keeps a reference to the inner context, which must outlive this object. The sine and cosine
  // are computed once because each point drawn needs them.
  TTurnedHangerContext(IHangerDrawContext& inner, double angle)
      : m_inner(inner), m_cos(std::cos(angle)), m_sin(std::sin(angle))
  {
  }
  T2DPoint GetTextExtent(const std::string& text) override { return m_inner.GetTextExtent(text); }
  int SetTextAlign(int align) override { return m_inner.SetTextAlign(align); }
  void SetColor(int kind, std::uint32_t colour) override { m_inner.SetColor(kind, colour); }
  void SelectLayer(const std::string& name, std::uint32_t colour, int lineType) override
  {
    m_inner.SelectLayer(name, colour, lineType);
  }
  void SelectFont(const THangerFont& font) override { m_inner.SelectFont(font); }
  // Only the anchor point is turned; the text itself is passed on without an angle.
  void DrawText(const T2DPoint& at, const std::string& text) override { m_inner.DrawText(Turn(at), text); }
  void DrawContour(const TExPolygon2D& contour) override
  {
    // A rotation keeps the arcs' bulges.
    TExPolygon2D turned(contour);
    for (int i = 0; i < turned.GetSize(); ++i) {
      const T2DPoint p = Turn({turned[i].x, turned[i].y});
      turned[i].x = p.x;
      turned[i].y = p.y;
    }
    m_inner.DrawContour(turned);
  }
  void DrawDimension(const T2DPoint& p1, const T2DPoint& p2) override
  {
    m_inner.DrawDimension(Turn(p1), Turn(p2));
  }
  void SetDimensionStyle(const std::string& name) override { m_inner.SetDimensionStyle(name); }
  void PushTransform() override { m_inner.PushTransform(); }
  void Translate(double dx, double dy) override
  {
    // The inner context shifts points that are already turned, so the shift must be turned as
    // well: at 90 degrees, Translate(10, 0) has to reach it as (0, 10).
    const T2DPoint d = Turn({dx, dy});
    m_inner.Translate(d.x, d.y);
  }
  void PopTransform() override { m_inner.PopTransform(); }

private:
  T2DPoint Turn(const T2DPoint& p) const { return Turned(p, m_cos, m_sin); }
  IHangerDrawContext& m_inner;
  double m_cos, m_sin;
};
} // namespace

double SnapSectionRotation(double rot, bool pillar)
{
  const double quarter = M_PI / 2;
  const double sign = rot > 0 ? 1 : rot < 0 ? -1 : 0;
  const double g = std::trunc(rot / quarter + 0.05 * sign);
  if (std::fabs(rot - g * quarter) > 1.19e-7) {
    rot = g * quarter;
    if (pillar)
      rot -= quarter;
  }
  return rot;
}

// Length of one millimetre in the base length unit; sizes of symbols and texts given in settings
// are multiplied by it.
double GetSymbolUnit()
{
  return GetBaseUnitInverse(0) / 1000;
}

int TPosConcreteSection::Place(double fraction, IBarPositionDrawing* barDrawing, const ISectionCutBeam& beam,
                               const SSectionMarkSettings& s)
{
  // The beam, the drawing and the settings are kept as plain pointers, so they must stay alive for
  // as long as the marker uses them.
  projectBeam = &beam;
  drawing = barDrawing;
  settings = &s;
  // The abscissa is measured on the concrete beam's own length, while the point p below uses the
  // same fraction of the plan axis; the two lengths may differ.
  abscissa = beam.GetCutBeamLength() * fraction;
  const T2DPoint a = beam.GetCutPlanStart(), b = beam.GetCutPlanEnd();
  const T2DPoint p = a + Scaled(b - a, fraction);
  T2DPoint dir = b - a;
  const double l = dir.Length();
  // An axis of almost no length is left undivided, which avoids a division by zero.
  if (l >= 1e-10)
    dir = Scaled(dir, 1 / l);
  const T2DPoint n(dir.y, -dir.x); // turned clockwise
  const double d = 2 * s.sizeFactorA * s.sizeFactorB * GetSymbolUnit();
  // Each end goes d beyond its side of the section. For an axis along +x, n is (0, -1), so offsets
  // of -150 (side 1) and 150 (side 0) with d = 20 give a start at y = -170 and an end at y = 170
  // from the axis.
  cutStart = p - Scaled(n, beam.GetSideOffset(1) - d);
  cutEnd = p - Scaled(n, beam.GetSideOffset(0) + d);
  return 1;
}

std::string TPosConcreteSection::GetLetter(const SSectionMarkSettings& settings) const
{
  // The marker's number counts on from the first letter: with 'A' as first letter, number 2 gives
  // "C".
  return std::string(1, static_cast<char>(settings.firstSectionLetter + number));
}

int TPosConcreteSection::Draw(IDoubleDC* dc, int stateFlags, int)
{
  // Without settings there is no mark to draw, and only the base entity's drawing is done.
  if (!settings)
    return dc && TEntity::Draw(dc, stateFlags) ? 1 : 0;
  return Draw(dc, *settings, stateFlags);
}

int TPosConcreteSection::Draw(IDoubleDC* dc, const SSectionMarkSettings& s, int stateFlags)
{
  if (!dc || !TEntity::Draw(dc, stateFlags))
    return 0;
  // Leaving here also skips the section drawing at the end, so the flag governs both.
  if (!(s.flags & SSectionMarkSettings::SHOW_SECTION_MARKS))
    return 1;
  dc->SelectDrawingLayer(s.markLayer, s.markColour);
  dc->SetColor(1, s.markColour);
  const T2DPoint S = cutStart, E = cutEnd;
  T2DPoint u = E - S;
  const double l = u.Length();
  // A cut of zero length keeps u at zero, and n with it, so the strokes collapse to a point
  // instead of dividing by zero.
  if (l > 0)
    u = Scaled(u, 1 / l);
  const T2DPoint n(u.y, -u.x);
  const double c = s.sizeFactorA * s.sizeFactorB * GetSymbolUnit();
  const double e = 1.5 * c;
  dc->DrawLine(S, S + Scaled(u, c));
  dc->DrawLine(E, E - Scaled(u, c));
  dc->DrawLine(S, S + Scaled(n, e));
  dc->DrawLine(E, E + Scaled(n, e));
  // Each end is an L: a stroke of length c along the cut and one of 1.5 * c across it, on the same
  // side at both ends. The filled triangle covers the first third of the cross stroke and widens
  // away from the cut's middle.
  const T2DPoint tipS = S + Scaled(n, e / 3), tipE = E + Scaled(n, e / 3);
  dc->FillPolyPolygon({S, tipS, tipS - Scaled(u, e / 8)});
  dc->FillPolyPolygon({E, tipE, tipE + Scaled(u, e / 8)});
  dc->SelectTextFont(s.fontFace, c);
  dc->SetTextAlign(kAlignBottomCentre);
  const std::string letter = GetLetter(s);
  const T2DPoint atS = S + Scaled(n, e / 2) + Scaled(u, c), atE = E + Scaled(n, e / 2) - Scaled(u, c);
  dc->DrawText({atS.x, atS.y, 0}, letter);
  dc->DrawText({atE.x, atE.y, 0}, letter);
  dc->SetColor(1, kByLayer);
  dc->SetLineType(0);
  // A context without a reinforcement face (a plain plan view) has the mark only.
  if (IHangerDrawContext* sheet = dc->GetReinforcementContext())
    DrawSectionOnView(*sheet, s);
  return 1;
}

int TPosConcreteSection::DrawSectionOnView(IHangerDrawContext& dc, const SSectionMarkSettings& settings) const
{
  return DrawSection(dc, 0, settings);
}

int TPosConcreteSection::DrawSectionCut(THangerExtentContext& dc, T2DRect& out,
                                        const SSectionMarkSettings& settings) const
{
  // Without a section the result is 0 and out is left untouched; a section that leaves no extent
  // gives 1 and an empty out.
  if (!DrawSection(dc, 1, settings))
    return 0;
  if (!dc.GetExtent(out))
    out.SetEmpty();
  return 1;
}

// Mode 0 draws at the drawing place, mode 1 at the origin.
int TPosConcreteSection::DrawSection(IHangerDrawContext& dc, int mode,
                                     const SSectionMarkSettings& settings) const
{
  TConcreteSection* section = drawing ? drawing->GetSection() : nullptr;
  if (!section || !section->GetRegion())
    return 0;
  // Must come before the drawer, whose steps read the section's bar array and stirrup groups. The
  // same mode is passed on, so the drawing knows whether the section goes to its place or to the
  // origin.
  drawing->GetRodPositionsAt(abscissa, mode);
  // The push and pop keep the shift to the drawing place from reaching whatever is drawn next in
  // this context.
  dc.PushTransform();
  if (mode == 0)
    dc.Translate(drawingPlace.x, drawingPlace.y);
  TPosSectionDrawer drawer(dc, *this, settings, *section);
  drawer.Build();
  dc.SetColor(1, kByLayer);
  dc.PopTransform();
  return 1;
}

// ------------------------------------------------------------ the drawing

TPosSectionDrawer::TPosSectionDrawer(IHangerDrawContext& t, const TPosConcreteSection& m,
                                     const SSectionMarkSettings& s, TConcreteSection& sec)
    : target(t), marker(m), settings(s), section(sec), groups(sec.GetStirrupGroups())
{
  // Height of the bar labels in base units. Leaders, row spacing and gaps in the later steps are
  // multiples of it, so changing it scales the whole layout.
  baseSize = s.labelTextHeight * s.textFactorB * GetSymbolUnit();
  font.face = s.fontFace;
  font.kind = 2;
  font.height = baseSize;
  font.style = 0x30000;
  extent.SetEmpty();
  drawingExtent.SetEmpty();
  shapesExtent.SetEmpty();
}

// The order matters. SetupSection sets the rotation that ToDrawing needs and the extent of the
// concrete. CollectBarsBySide fills the lists and label width for the label steps, and
// DrawSideLabels sets the anchor and row counter that DrawTopBottomLabels continues from.
// Dimensions, stirrup shapes and title come last because they are placed around the extents grown
// until then.
int TPosSectionDrawer::Build()
{
  target.SelectFont(font);
  SetupSection();
  DrawSection();
  DrawSectionStirrups();
  CollectBarsBySide();
  DrawSideLabels();
  DrawTopBottomLabels();
  DrawSectionDimensions();
  DrawStirrupShapes();
  DrawLabel();
  return 1;
}

T2DPoint TPosSectionDrawer::ToDrawing(const T2DPoint& p) const
{
  // Turns counterclockwise by the snapped rotation plus the section's own angle: at 90 degrees (1,
  // 0) becomes (0, 1). Outline, bars and stirrups must share this sum to stay in register.
  const double a = rotation + alpha;
  return Turned(p, std::cos(a), std::sin(a));
}

int TPosSectionDrawer::SetupSection()
{
  TRegion* region = section.GetRegion();
  alpha = region ? region->GetPropertyBlock()[TSectionProps::Angle] : 0.0;
  // An angle that is not finite would spoil each turned point, so it counts as 0; the member's
  // angle is treated the same way below.
  if (!std::isfinite(alpha))
    alpha = 0;
  IBarPositionDrawing* member = marker.drawing;
  const double angle = member ? member->GetMemberSectionAngle() : 0.0;
  rotation =
      SnapSectionRotation((std::isfinite(angle) ? angle : 0.0) - alpha, member && member->IsMemberPillar());
  extent.SetEmpty();
  TPolygonArray* outline = region ? region->GetOutline() : nullptr;
  // The extent stays empty here, and the label and stirrup-shape steps return early on that.
  if (!outline)
    return 1;
  for (const auto& polygon : *outline)
    for (int i = 0; polygon && i < polygon->GetSize(); ++i) {
      // ToDrawing already uses alpha and rotation, so both must be set before this loop. The
      // extent is that of the turned vertices, not of the outline in section coordinates.
      const T2DPoint p = ToDrawing((*polygon)[i]);
      extent.Union(T2DRect(p, p));
    }
  if (!extent.IsEmpty())
    leftPosition = extent.x1;
  return 1;
}

// Returns null for a null group, a missing catalogue or an index outside it, so callers only need
// to skip null. The property belongs to the catalogue and not to this section, so its shapes are
// placed for the section on each lookup before they are used.
TSteelHangerProperty* TPosSectionDrawer::PlacedProperty(const IStirrupGroup* group) const
{
  const THangerPropertyCatalogue* catalogue = GetHangerPropertyCatalogue(section.GetRegionType());
  const int count = catalogue ? catalogue->GetItemCount() : 0;
  const int index = group ? group->GetCatalogueIndex() : -1;
  TSteelHangerProperty* property = index >= 0 && index < count ? catalogue->GetAt(index) : nullptr;
  if (property)
    property->PlaceShapes(&section);
  return property;
}

int TPosSectionDrawer::DrawSectionStirrups()
{
  target.SelectLayer(settings.stirrupLayer, settings.stirrupColour, 0);
  target.SetColor(1, settings.stirrupColour);
  target.PushTransform();
  // The shapes are in section coordinates; the wrapper turns them by the same angle as ToDrawing,
  // which keeps them around the bars.
  TTurnedHangerContext turned(target, rotation + alpha);
  for (IStirrupGroup* group : groups) {
    TSteelHangerProperty* property = PlacedProperty(group);
    if (!property)
      continue;
    for (const auto& shape : property->GetShapes())
      if (shape)
        shape->Draw(turned, settings.reinforcementView, false, 0.0);
  }
  target.PopTransform();
  target.SetColor(1, kByLayer);
  return 1;
}

int TPosSectionDrawer::DrawSectionDimensions()
{
  TRegion* region = section.GetRegion();
  if (!region || !region->GetOutline())
    return 1;
  target.SetDimensionStyle("CARPENTERIA_1_25");
  target.SelectLayer(settings.formworkDimensionLayer, kByLayer, 0);
  target.SetColor(1, kByLayer);
  const double a = rotation + alpha;
  TRegionQuoteFrame frame;
  // The same rotation as ToDrawing, written as matrix rows: m[0] and m[1] give x, m[3] and m[4]
  // give y.
  frame.m[0] = std::cos(a);
  frame.m[1] = -std::sin(a);
  frame.m[3] = std::sin(a);
  frame.m[4] = std::cos(a);
  // The box grown by the labels is preferred, so that the dimensions take the labels into account.
  const T2DRect box = drawingExtent.IsEmpty() ? extent : drawingExtent;
  target.DrawRegionDimensions(*region, box, frame);
  return 1;
}

int TPosSectionDrawer::SideOf(const SRodPosition& rod)
{
  // The cast to unsigned comes before the shift because a code such as 0x80020005 is negative as
  // an int. Its high half 0x8002 gives side 2. The sides are 0 top, 1 bottom, 2 right and 3 left;
  // an unset rowCode of -1 has the high half 0xFFFF and gives -1.
  const int code = int((unsigned(rod.rowCode) >> 16) & 0xFFFF);
  return code >= 0x8000 && code <= 0x8003 ? code - 0x8000 : -1;
}

std::string TPosSectionDrawer::LabelOf(ISteelRodLink* rod) const
{
  // A cross-cast from the link to the entity that carries the name; a null link, another kind of
  // object or a nameless one gives just "POS.".
  const auto* entity = dynamic_cast<const TEntity*>(rod);
  return "POS." + (entity && entity->HasName() ? entity->GetName() : std::string());
}

// Finds the outermost coordinate of one rod's bars on a side, after turning: y for top and bottom,
// x for right and left. Top bars at y = 240 and 250 give 250, bottom bars at 30 and 40 give 30.
// When the rod has no bar on that side the result is false and out is not set.
bool TPosSectionDrawer::GetRodSideExtreme(const ISteelRodLink* rod, int side, double& out) const
{
  bool found = false;
  for (const SRodPosition& r : section.GetRodPositionArray()) {
    if (r.barLink != rod || SideOf(r) != side)
      continue;
    const T2DPoint p = ToDrawing({r.x, r.y});
    const double v = side < 2 ? p.y : p.x;
    // Outwards: the top and right sides grow, the bottom and left shrink.
    const bool outwards = side == 0 || side == 2;
    out = !found ? v : outwards ? std::max(out, v) : std::min(out, v);
    found = true;
  }
  return found;
}

// Only a context that is also an ISectionCutContext can draw plain lines; on others the call does
// nothing, while texts and contours still go through.
void TPosSectionDrawer::Line(const T2DPoint& a, const T2DPoint& b)
{
  if (auto* cut = dynamic_cast<ISectionCutContext*>(&target))
    cut->DrawLine(a, b);
}

void TPosSectionDrawer::Block(const char* name, const T2DPoint& at, double scale)
{
  if (auto* cut = dynamic_cast<ISectionCutContext*>(&target))
    cut->DrawBlock(name, at, 0.0, scale);
}

void TPosSectionDrawer::Grow(const T2DPoint& p)
{
  drawingExtent.Union(T2DRect(p, p));
}

int TPosSectionDrawer::CollectBarsBySide()
{
  for (auto& side : sideRods)
    side.clear();
  std::string longest;
  for (const SRodPosition& r : section.GetRodPositionArray()) {
    if (!r.barLink)
      continue;
    std::vector<ISteelRodLink*>& list = sideRods[size_t(std::max(0, SideOf(r)))];
    // A link is listed once per side, in the order its first bar appears. Its place in the list
    // becomes its row in the label steps.
    if (std::find(list.begin(), list.end(), r.barLink) == list.end())
      list.push_back(r.barLink);
    const auto* entity = dynamic_cast<const TEntity*>(r.barLink);
    if (entity && entity->HasName() && entity->GetName().size() > longest.size())
      longest = entity->GetName();
  }
  // One width serves all labels, taken from the name with the most characters. It is measured with
  // the font that Build selected first.
  labelSize = longest.empty() ? T2DPoint() : target.GetTextExtent("POS." + longest);
  return 1;
}

int TPosSectionDrawer::DrawSideLabels()
{
  const double h = baseSize;
  labelAnchor = T2DPoint(extent.x2, extent.y2);
  // -1 means that no side has set the counter yet; the first pass of the loop replaces it.
  rowCounter = -1;
  drawingExtent = extent;
  if (extent.IsEmpty())
    return 1;
  const double barUnit = GetBaseUnitInverse(0) / 1000;
  for (int side : {2, 3}) {
    const double sign = side == 2 ? 1 : -1;
    bool columnSet = false, rowSet = false;
    double columnX = 0, firstRowY = 0;
    const std::vector<ISteelRodLink*>& rods = sideRods[size_t(side)];
    for (size_t j = 0; j < rods.size(); ++j) {
      double E = 0;
      const bool hasExtreme = GetRodSideExtreme(rods[j], side, E);
      // Each further rod's leader reaches half a text height more, both outwards and up: with h =
      // 3 the offsets are 3, 4.5 and 6. This keeps the collecting lines of different rods apart.
      const double t = (double(j) / 2 + 1) * h;
      const T2DPoint v(sign * t, t);
      bool any = false;
      T2DPoint lowest, highest;
      for (const SRodPosition& r : section.GetRodPositionArray()) {
        if (r.barLink != rods[j] || SideOf(r) != side)
          continue;
        const T2DPoint B = ToDrawing({r.x, r.y});
        // The x of the outermost bar replaces the bar's own, so the collecting line is straight
        // even when the bars are not exactly aligned.
        const T2DPoint at(hasExtreme ? E : B.x, B.y);
        if (!any || at.y < lowest.y)
          lowest = at;
        if (!any || at.y > highest.y)
          highest = at;
        any = true;
        target.SelectLayer(settings.positionLayer, settings.positionColour, 0);
        target.SetColor(1, settings.positionColour);
        Line(B, B + v);
        target.SetColor(1, 0xFF000000);
        Block("_SEGM", B + v, h / 4);
        target.SelectLayer(settings.barLayer, settings.barColour, 0);
        target.SetColor(1, settings.barColour);
        Block("_TONDINO", B, r.d * barUnit);
      }
      if (!rowSet && any) {
        firstRowY = lowest.y + t;
        rowSet = true;
      }
      const double columnWidth = (2 * h / 6 + labelSize.x) * sign;
      if (!any)
        continue;
      T2DPoint D = highest - lowest;
      // A single bar has highest equal to lowest, and the zero vector must not be divided by its
      // length.
      if (D.Length() > 0)
        D = ScaleVector2D(1 / D.Length(), D);
      const T2DPoint F = highest + v;
      target.SelectLayer(settings.positionLayer, settings.positionColour, 0);
      target.SetColor(1, settings.positionColour);
      Line(lowest + v, F);
      T2DPoint G = F;
      // Label rows are 2 * h apart, counted from the first rod's row. With h = 3 and firstRowY =
      // 13, j = 1 gives K = 19; if the rod's highest bar is at y = 12, F.y is 16.5 and the line is
      // extended by 2.5 to reach the row.
      const double K = double(j) * 2 * h + firstRowY;
      if (j > 0 && K > F.y) {
        G = F + ScaleVector2D(K - F.y, D);
        Line(F, G);
      }
      if (!columnSet) {
        // Fixed by the first rod drawn, so the side's labels line up. Three rods with h = 3 put
        // the column 6 beyond the first line, while the third rod's line is only 3 beyond it when
        // their outermost bars agree, so the leaders stay inside.
        columnX = double(rods.size() - 1) * sign * h + G.x;
        columnSet = true;
      }
      const T2DPoint M(columnX + columnWidth, G.y);
      Line(G, M);
      target.SetColor(1, settings.positionTextColour);
      // One row above the line's end is included as well, to leave room for the text standing on
      // it.
      Grow(M + T2DPoint(0, 2 * h));
      target.SetTextAlign(side == 2 ? 8 : 10);
      target.DrawText(T2DPoint(columnX, G.y) + T2DPoint(sign * h / 6, h / 6), LabelOf(rods[j]));
    }
    if (side == 2 && !rods.empty()) {
      // The rows of the top labels go on from the right-hand ones: three right-hand rods use rows
      // 0 to 2, and the first top rod takes row 3.
      labelAnchor = T2DPoint(columnX, firstRowY);
      rowCounter = int(rods.size());
    }
    if (rowCounter < 0)
      rowCounter = 1;
  }
  return 1;
}

int TPosSectionDrawer::DrawTopBottomLabels()
{
  if (extent.IsEmpty())
    return 1;
  const double h = baseSize;
  const double barUnit = GetBaseUnitInverse(0) / 1000;
  // Row 0 must not lie below the top of the concrete, or top labels could run through the section.
  labelAnchor.y = std::max(labelAnchor.y, extent.y2);
  for (int side : {0, 1}) {
    const std::vector<ISteelRodLink*>& rods = sideRods[size_t(side)];
    for (size_t j = 0; j < rods.size(); ++j, ++rowCounter) {
      double E = 0;
      const bool hasExtreme = GetRodSideExtreme(rods[j], side, E);
      bool any = false;
      double smallestX = 0, rowY = 0;
      for (const SRodPosition& r : section.GetRodPositionArray()) {
        if (r.barLink != rods[j] || SideOf(r) != side)
          continue;
        const T2DPoint B = ToDrawing({r.x, r.y});
        const double n = side == 0 ? rowCounter : double(j) + 1;
        // Top rows are stacked upwards from the shared anchor with the running counter. Bottom
        // rows start again at 1 and go down from the rod's lowest bar: with h = 3 and E = 30 they
        // lie at 24, 18 and so on.
        rowY = side == 0 ? labelAnchor.y + n * 2 * h : (hasExtreme ? E : B.y) - n * 2 * h;
        smallestX = any ? std::min(smallestX, B.x) : B.x;
        any = true;
        target.SelectLayer(settings.positionLayer, settings.positionColour, 0);
        target.SetColor(1, settings.positionColour);
        Line(B, T2DPoint(B.x, rowY));
        target.SetColor(1, 0xFF000000);
        Block("_SEGM", T2DPoint(B.x, rowY), h / 4);
        target.SelectLayer(settings.barLayer, settings.barColour, 0);
        target.SetColor(1, settings.barColour);
        Block("_TONDINO", B, r.d * barUnit);
      }
      if (!any)
        continue;
      // The text starts to the right of both the concrete and the right-hand label column; the row
      // line runs from the leftmost bar to the end of the text.
      const double x0 = std::max(extent.x2, labelAnchor.x);
      target.SelectLayer(settings.positionLayer, settings.positionColour, 0);
      target.SetColor(1, settings.positionColour);
      const T2DPoint end(x0 + 2 * h / 6 + labelSize.x, rowY);
      Line(T2DPoint(smallestX, rowY), end);
      Grow(T2DPoint(smallestX, rowY));
      Grow(end);
      target.SetColor(1, settings.positionTextColour);
      target.SetTextAlign(8);
      target.DrawText(T2DPoint(x0 + h / 6, rowY + h / 6), LabelOf(rods[j]));
    }
  }
  return 1;
}

// The contour is taken by value because its points are overwritten here; the region's own contour
// must keep its section coordinates.
void TPosSectionDrawer::DrawTurned(TExPolygon2D contour)
{
  // A rotation keeps the arcs' bulges.
  for (int i = 0; i < contour.GetSize(); ++i) {
    const T2DPoint p = ToDrawing({contour[i].x, contour[i].y});
    contour[i].x = p.x;
    contour[i].y = p.y;
  }
  target.DrawContour(contour);
}

int TPosSectionDrawer::DrawSection()
{
  TRegion* region = section.GetRegion();
  // The region is used without a test because the marker's DrawSection returns before making a
  // drawer when there is none.
  TPolygonArray* outline = region->GetOutline();
  if (!outline)
    return 0;
  target.SelectLayer(settings.formworkLayer, settings.formworkColour, 0);
  // A region drawn by its own contours with arcs (a circle) is drawn by
  // them in place of the polygons that approximate it, turned by the frame
  // like the bars.
  const TExArrayPolygon2D& contours = region->GetContourSet();
  if (contours.GetSize() > 0) {
    for (int k = 0; k < contours.GetSize(); ++k)
      if (const TExPolygon2D* c = contours.GetAt(k); c && c->GetSize() > 0)
        DrawTurned(*c);
    return 1;
  }
  for (const auto& polygon : *outline) {
    if (!polygon || polygon->GetSize() == 0)
      continue;
    TExPolygon2D contour;
    contour.CopyConstruct(*polygon);
    DrawTurned(std::move(contour));
  }
  return 1;
}

int TPosSectionDrawer::DrawStirrupShapes()
{
  THangerExtentContext measuring;
  measuring.SelectFont(font);
  const double g = baseSize / 6;
  shapesExtent.SetEmpty();
  if (extent.IsEmpty())
    return 1;
  THangerLayerStyle style;
  style.layer = settings.stirrupLayer;
  style.colour = settings.stirrupColour;
  style.fontFace = settings.fontFace;
  // The view's own reinforcement style, where there is a view, replaces the one built from the
  // marker's settings.
  if (settings.reinforcementView)
    style = settings.reinforcementView->GetReinforcementStyle();
  target.PushTransform();
  measuring.PushTransform();
  const double right = drawingExtent.IsEmpty() ? extent.x2 : drawingExtent.x2;
  // A shape that begins at leftPosition lands 2 * baseSize + g to the right of everything drawn so
  // far, labels included.
  double shift = right - leftPosition + 2 * baseSize + g;
  target.Translate(shift, 0);
  measuring.Translate(shift, 0);
  for (IStirrupGroup* group : groups) {
    TSteelHangerProperty* property = PlacedProperty(group);
    if (!property)
      continue;
    THangerExtentContext fresh;
    fresh.SelectFont(font);
    target.SelectFont(font);
    const THangerScheduleGroup schedule = group->GetScheduleGroup();
    // The schedule keeps the section's scale.
    T2DRect r;
    const IHangerViewSetting* view = settings.reinforcementView;
    // Measured in a fresh context, so r holds this schedule alone, without the shift. A schedule
    // that yields no extent takes up no space.
    if (!property->GetScheduleExtent(&fresh, &schedule, r, &style, 1.0, view))
      continue;
    property->DrawSchedule(target, &schedule, &style, 1.0, view);
    property->DrawSchedule(measuring, &schedule, &style, 1.0, view);
    // Brings r to drawing coordinates before it joins shapesExtent. The shift must grow in step
    // with the two translations: from 100, a schedule 30 wide puts the next one at 130.
    r.OffsetByPoint({shift, 0});
    shapesExtent.Union(r);
    target.Translate(r.GetWidth(), 0);
    measuring.Translate(r.GetWidth(), 0);
    shift += r.GetWidth();
  }
  measuring.PopTransform();
  target.PopTransform();
  return 1;
}

int TPosSectionDrawer::DrawLabel()
{
  // The title stands 2 * baseSize above the highest of concrete, labels and stirrup shapes. Empty
  // extents are left out, since their coordinates mean nothing.
  double top = extent.IsEmpty() ? 0 : extent.y2;
  if (!drawingExtent.IsEmpty())
    top = std::max(top, drawingExtent.y2);
  if (!shapesExtent.IsEmpty())
    top = std::max(top, shapesExtent.y2);
  THangerFont title = font;
  title.height = GetSymbolUnit() * settings.textFactorA * settings.textFactorB;
  target.SelectFont(title);
  const std::string letter = marker.GetLetter(settings);
  target.SelectLayer(settings.titleLayer, settings.titleColour, 0);
  target.SetColor(1, settings.titleColour);
  target.SetTextAlign(kAlignBottom);
  target.DrawText({leftPosition, 2 * baseSize + top}, "SEZ." + letter + "-" + letter);
  return 1;
}

void TPosConcreteSection::Serialize(CArchive& ar)
{
  // Only the entity's own data are stored; the cut line, the abscissa and the pointers are not,
  // and come from Place.
  TEntity::Serialize(ar);
}

void TPosConcreteSection::GetEndPoint(T3DPoint& point, int which) const
{
  const T2DPoint& p = which == 0 ? cutStart : cutEnd;
  point = T3DPoint(p.x, p.y, 0);
}

// Covers the cut line only, not the letters or arrowheads. With a view the result is in its
// pixel-grid coordinates, without one in plan coordinates.
void TPosConcreteSection::GetBoundingRect(T2DRect& r, IViewMapping* view) const
{
  T2DPoint a = cutStart, b = cutEnd;
  if (view) {
    a = view->SnapToPixelGrid({a.x, a.y, 0});
    b = view->SnapToPixelGrid({b.x, b.y, 0});
  }
  r.SetNormalized(a.x, a.y, b.x, b.y);
}

int TPosConcreteSection::GetInfoLines(std::vector<std::string>* lines) const
{
  if (!lines)
    return 0;
  // The C numeric locale: a point, whatever the user's locale.
  char text[64];
  // The name is copied into a string because the next setlocale call may overwrite the buffer it
  // returned. The locale belongs to the whole process, so it is put back straight after the
  // formatting.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "C");
  std::snprintf(text, sizeof text, "Pos:   %lf", abscissa);
  std::setlocale(LC_NUMERIC, previous.c_str());
  lines->emplace_back(text);
  return 1;
}

int TPosConcreteSection::SaveLinks(TCommandJournal* journal)
{
  if (TEntity* entity = drawing ? drawing->GetEntity() : nullptr) {
    // The entity's links are saved before it is taken out of its part.
    entity->SaveLinks(journal);
    if (TPart* part = entity->GetPart())
      part->RemoveEntity(entity, 0);
  }
  if (HasBackLinkList()) {
    // The loop walks its own list, since RemoveLink may change the marker's back links.
    const TParameterList beams = GetBackLinks();
    for (TParameter* beam : beams)
      beam->RemoveLink(this);
  }
  return 1;
}

void TPosConcreteSection::FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out,
                                        IViewMapping* view)
{
  if (!view)
    return;
  int kind = 0;
  // Both ends share best and out, so the second is tested against what the first left.
  for (const T2DPoint& p : {cutStart, cutEnd})
    TestSnapPoint(best, out, cursor, T3DPoint(p.x, p.y, 0), 1, kind, view);
}

// Returns the distance to the nearer end within the tolerance, or -1 when neither is close enough:
// distances 3 and 4 with tolerance 5 give 3. The stretch between the ends does not count, and z is
// ignored.
double TPosConcreteSection::HitTest(const T3DPoint& cursor, double tolerance, IViewMapping*) const
{
  double best = -1;
  for (const T2DPoint& p : {cutStart, cutEnd}) {
    const double d = std::hypot(cursor.x - p.x, cursor.y - p.y);
    if (d <= tolerance && (best < 0 || d < best))
      best = d;
  }
  return best;
}

int TPosConcreteSection::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view,
                                         T3DPoint* point) const
{
  T2DPoint A = cutStart, B = cutEnd;
  if (view) {
    A = view->SnapToPixelGrid({A.x, A.y, 0});
    B = view->SnapToPixelGrid({B.x, B.y, 0});
  }
  const double ab = (B - A).Length();
  // The fence is an open polyline: a closing side is tested only if the caller repeats the first
  // point. The first crossing in fence order is reported, not the nearest to the start.
  for (std::size_t i = 0; i + 1 < fence.size(); ++i) {
    T2DPoint first, second;
    const int r = IntersectSegments2D(A, B, fence[i], fence[i + 1], &first, &second);
    if (!r)
      continue;
    if (point) {
      // The crossing's share of the projected cut is its share of the plan cut.
      const T2DPoint& at = r == 1 ? first : second;
      // A crossing 4 along a projected cut of length 10 gives t = 0.4, so the point lies at 40% of
      // the plan cut. A cut projected onto a single point gives 0, its start.
      const double t = ab > 0 ? (at - A).Length() / ab : 0;
      const T2DPoint p = cutStart + Scaled(cutEnd - cutStart, t);
      *point = T3DPoint(p.x, p.y, 0);
    }
    return 1;
  }
  return 0;
}

int TPosConcreteSection::IsInsideWindow(const T3DBox& w, const TTrfMatrix* matrix, int crossing) const
{
  auto inside = [&](const T2DPoint& p2) {
    T3DPoint p(p2.x, p2.y, 0);
    if (matrix)
      p = TransformPoint(matrix->m, p);
    return p.x >= w.min.x && p.x <= w.max.x && p.y >= w.min.y && p.y <= w.max.y && p.z >= w.min.z &&
           p.z <= w.max.z;
  };
  // Only the two ends are tested, borders included, after the matrix has been applied. Both inside
  // always counts; one inside counts only when crossing is set.
  const bool a = inside(cutStart), b = inside(cutEnd);
  if (a && b)
    return 1;
  return crossing && (a || b) ? 1 : 0;
}
