/*
 * Turns the concrete part that a given beam belongs to into an elevation drawing held in a
 * separate project part. Build clears the previous drawing, derives a transform from the beam, and
 * creates project beams, nodes, crossing members, rods, hangers and cuts from the links in the
 * model; with a device context it then measures what is drawn and places hangers, rods, cuts and
 * title around it. The stages pass results on through Beams, Nodes, Sections and the levels and
 * rectangles in ViewSetting, so each relies on those before it. Build refuses to run until
 * ViewSetting is set, which SetupDrawing does.
 */
#include "detailing/ProjectionBuilder.h"

#include <cfloat>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "beams/SteelRod.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "detailing/ConcretePartSetting.h"
#include "detailing/ConcreteProjectPart.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectNode.h"
#include "detailing/PlanRod.h"
#include "detailing/PosSection.h"
#include "detailing/ProjectSolid.h"
#include "detailing/StirrupSet.h"
#include "detailing/ZoneDiagram.h"
#include "femodel/StructuralParts.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/GlobalVertical.h"
#include "foundation/Polygon.h"
#include "foundation/Units.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "platform/core/MessageSink.h"

namespace {

const double kPi = std::acos(0.5) * 3;
// Below this an angle counts as a whole number of quarters.
constexpr double kAngleTolerance = 1.0 / (1 << 23);

// One metre in internal lengths.
double Metre()
{
  return GetBaseUnitInverse(0);
}

T3DPoint Scaled(const T3DPoint& p, double f)
{
  return {p.x * f, p.y * f, p.z * f};
}

T3DPoint Unit(const T3DPoint& p)
{
  const double n = p.Length();
  return n > 0 ? Scaled(p, 1 / n) : p;
}

// Visibility of a part is its flag bit and its state bit together.
constexpr int kVisibleBit = 4;

bool IsPartVisible(const TPart& part)
{
  return part.IsFlagInForce(kVisibleBit);
}

void SetPartVisible(TPart& part, bool on)
{
  const int flags = part.GetFlags() & ~pfToSubParts;
  part.SetFlags(on ? flags | kVisibleBit : flags & ~kVisibleBit);
  part.SetStateFlag(on, kVisibleBit);
}

// Makes the part visible while it lives, then puts the visibility back.
class TVisibleScope {
public:
  explicit TVisibleScope(TPart* part) : m_part(part), m_was(part && IsPartVisible(*part))
  {
    if (m_part)
      SetPartVisible(*m_part, true);
  }
  ~TVisibleScope()
  {
    if (m_part)
      SetPartVisible(*m_part, m_was);
  }
  TVisibleScope(const TVisibleScope&) = delete;
  TVisibleScope& operator=(const TVisibleScope&) = delete;

private:
  TPart* m_part;
  bool m_was;
};

std::vector<TConcreteBeam*> ConcreteBeamsOf(TPart* part)
{
  // The beams are copied into a list, so callers can add entities and links while they work
  // through it; a null part gives an empty list.
  std::vector<TConcreteBeam*> beams;
  if (!part)
    return beams;
  TPartIterator it;
  for (it.Init(part, part); it.GetEntity(); it.Next())
    if (auto* beam = dynamic_cast<TConcreteBeam*>(it.GetEntity()))
      beams.push_back(beam);
  return beams;
}

int NextEntityId()
{
  ICadDocument* doc = GetGlobalDocument();
  return doc ? doc->AllocateNextId() : -1;
}

} // namespace

TProjectionBuilder::TProjectionBuilder()
{
  Transform.SetIdentity();
}

TProjectionBuilder::~TProjectionBuilder()
{
  // Beams, Nodes and Sections hold plain pointers to entities added to this part, so they must not
  // be used after it goes.
  delete ProjectPart;
}

int TProjectionBuilder::SetupDrawing(CConcreteViewSetting* setting, TDrawData* data)
{
  // Stored first because DefineDimensionStyles reads the font name from it; without a setting the
  // blocks and styles are still defined, with the default font.
  ViewSetting = setting;
  DefineBlocks(data);
  DefineDimensionStyles(data);
  if (setting)
    setting->ApplyDimensionStyleColors(data);
  return setting != nullptr;
}

void TProjectionBuilder::DefineBlocks(TDrawData* data)
{
  const T3DPoint origin(0, 0, 0);
  const T3DPoint normal(0, 0, 1);
  auto add = [data](std::unique_ptr<TBlock> block) {
    // A block already in the data is kept and the new one is freed, so the set-up can run again on
    // the same data.
    if (data->FindBlock(block->GetName()))
      return;
    data->AddBlock(block);
  };

  auto segment = std::make_unique<TBlock>("_SEGM", origin);
  segment->AddEntity(TPolycurve::ConstructFromPolygon({{-1, -1, 0}, {1, 1, 0}}, -1), CLR_BYBLOCK);
  add(std::move(segment));

  auto circle = std::make_unique<TBlock>("_CIRCLE", origin);
  circle->AddEntity(std::make_unique<TCircle>(origin, 0.5, normal, -1), CLR_BYBLOCK);
  add(std::move(circle));

  // A bar's section with its centre cross.
  auto bar = std::make_unique<TBlock>("_TONDINO", origin);
  bar->AddEntity(std::make_unique<TCircle>(origin, 0.5, normal, -1), CLR_BYBLOCK);
  bar->AddEntity(std::make_unique<TLine>(T3DPoint(2, 0, 0), T3DPoint(-2, 0, 0), -1), CLR_BYBLOCK);
  bar->AddEntity(std::make_unique<TLine>(T3DPoint(0, 2, 0), T3DPoint(0, -2, 0), -1), CLR_BYBLOCK);
  add(std::move(bar));
}

void TProjectionBuilder::DefineDimensionStyles(TDrawData* data) const
{
  const std::string font = ViewSetting ? ViewSetting->BuilderData.FontName : TProjBuilderData().FontName;
  TTextStyle* standard = data->FindOrAddTextStyle("STANDARD");
  standard->m_fontName = font;

  struct SStyle {
    const char* name;
    int flags;
    double arrowSize;
    bool oblique;
    std::uint32_t textColour;
    double scale;
  };
  static const SStyle kStyles[] = {
      {"ARMATURE_1_50", 0x32160, 3, false, 0xFFFF, 0.05},
      {"CARPENTERIA_1_50", 0x12163, 1.5, true, 0xFFFF00, 0.05},
      {"CARPENTERIA_1_25", 0x12163, 1.5, true, 0xFFFF00, 0.025},
      {"STAFFE_1_50", 0x51163, 1, true, 0xFFFF00, 0.05},
      {"ARMATURE_1_25", 0x32160, 3, false, 0xFFFF, 0.025},
  };
  const double u = Metre();
  TBlock* oblique = data->FindBlock("_OBLIQUE");
  for (const SStyle& s : kStyles) {
    data->SetCurrentQuoteStyle(s.name);
    TQuoteStyle* style = data->GetCurrentQuoteStyle();
    if (!style)
      continue;
    style->m_dimLineExtension = 0;
    style->m_textStyle = standard;
    style->m_textHeight = 2.5;
    style->m_textGap = 1.0;
    // Unit format 0: whole centimetres.
    style->m_format.flags = 0;
    style->m_format.decimals = 0;
    // Lengths are shown in centimetres: with 1000 internal units to the metre the factor is 0.1,
    // and 2500 reads 250.
    style->m_linearFactor = 100 / u;
    style->m_flags = s.flags;
    style->m_arrowSize = s.arrowSize;
    style->m_arrow1 = s.oblique ? oblique : nullptr;
    style->m_arrow2 = s.oblique ? oblique : nullptr;
    style->m_textColour = s.textColour;
    // Text and arrow sizes are paper millimetres: at 0.05 a text height of 2.5 becomes 0.125 m in
    // the model, which is 2.5 mm again at 1:50.
    style->m_overallScale = u * s.scale;
  }
}

int TProjectionBuilder::Build(TEntity* entity, TDoubleDC* dc, int activate)
{
  (void)dc;
  // The old drawing goes before the checks, so a refused build leaves none behind.
  Reset();
  ICadDocument* doc = GetGlobalDocument();
  auto* beam = dynamic_cast<TConcreteBeam*>(entity);
  const char* refusal = nullptr;
  if (!doc)
    refusal = "Nessun documento aperto: il disegno non può essere costruito.";
  else if (!beam || !beam->GetPart())
    refusal = "L'elemento non appartiene a una parte: il disegno non può essere costruito.";
  else if (!ViewSetting)
    refusal = "Impostazioni di disegno mancanti: il disegno non può essere costruito.";
  if (refusal) {
    Platform::ShowMessage(refusal);
    return 0;
  }

  Part = beam->GetPart();
  if (auto* line = dynamic_cast<TLinearPart*>(Part); line && !GetConcretePartSetting(line->GetPartSetting()))
    line->SetPartSetting(std::make_unique<TConcretePartSetting>());
  CurrentConcreteViewSetting = ViewSetting;

  // The order matters: the beams need the transform, the crossing members need the nodes and
  // levels found with the beams, and the rods, hangers and cuts are created from the project
  // beams.
  ComputeTransform(*beam);
  CreateProjectBeams();
  CreateCrossingProjections();
  PlaceProjectNodes();
  CreatePlaneRods();
  CreatePlaneHangers();
  CreateSectionPositions();
  if (dc) {
    PlaceHangers(dc);
    PlaceRods(dc, 1);
    PlacePosRods(dc);
    ComputeExtentsAndTitle(dc);
    // Comes after ComputeExtentsAndTitle because the cuts are set out from BeamRect.
    PlaceSections(dc);
    DrawProjectBeams(dc);
  }

  if (activate && ProjectPart)
    doc->ActivatePart(ProjectPart);
  return 1;
}

void TProjectionBuilder::Reset()
{
  // The document must not keep a part active that is about to be deleted, so the root part takes
  // over first.
  if (ICadDocument* doc = GetGlobalDocument(); doc && ProjectPart) {
    if (doc->GetActivePartId() == ProjectPart->GetId() && doc->GetRootPart())
      doc->ActivatePart(doc->GetRootPart());
  }
  RodPoser.reset();
  PosRodPoser.reset();
  PillarSectionPoser.reset();
  // Freed entities leave the link lists of the model entities.
  delete ProjectPart;
  ProjectPart = nullptr;
  Beams.clear();
  Nodes.clear();
  Sections.clear();
}

// Reduces the angle to its distance from the nearest quarter turn, between -45 and 45 degrees, and
// returns false when it is a whole number of quarters. 100 degrees gives k = 1 and a turn of 10;
// 80 gives k = 0, e = 80 and a turn of -10.
bool TProjectionBuilder::PillarTurnAngle(double a, double& turn)
{
  const double quarter = kPi / 2;
  const double sign = a > 0 ? 1 : (a < 0 ? -1 : 0);
  // The tolerance, pushed away from zero, keeps an angle just short of a quarter from truncating
  // to the quarter below: 89.999999 degrees counts as k = 1.
  const double k = std::trunc(a / quarter + sign * kAngleTolerance);
  double e = a - k * quarter;
  if (std::fabs(e) <= kAngleTolerance) {
    turn = 0;
    return false;
  }
  if (e > kPi / 4)
    e -= quarter;
  else if (e < -kPi / 4)
    e += quarter;
  turn = e;
  return true;
}

// Signed angle about the vertical from global X to the beam's second local axis. Cross and dot
// product are both taken in the plan frame, so the way that frame is turned about the vertical
// does not affect the result.
double TProjectionBuilder::GetPlanAngle(const TConcreteBeam& beam, const T3DPoint& vertical)
{
  T3DPoint axis1, axis2, direction;
  beam.ComputeAxisFrame(axis1, axis2, direction);
  T3DFrame plan;
  plan.SetFromNormal({0, 0, 0}, vertical);
  // Global X and the local axis in the horizontal frame.
  auto planXY = [&plan](const T3DPoint& p) {
    return T2DPoint{p.Dot(plan.GetAxis(0)), p.Dot(plan.GetAxis(1))};
  };
  const T2DPoint x = planXY({1, 0, 0});
  const T2DPoint a = planXY(axis2);
  return std::atan2(x.x * a.y - x.y * a.x, x.x * a.x + x.y * a.y);
}

void TProjectionBuilder::ComputeTransform(const TConcreteBeam& beam)
{
  const T3DPoint v = GetGlobalVertical();
  T3DPoint axis1, axis2, d;
  beam.ComputeAxisFrame(axis1, axis2, d);
  T3DPoint x(1, 0, 0);
  // An axis of (0.6, 0, 0.8) with vertical (0, 0, 1) is reduced to (0.6, 0, 0) and gives x = (1,
  // 0, 0).
  if (!beam.IsPillar()) {
    // The axis without its vertical part.
    x = Unit(d.Subtract(Scaled(v, d.Dot(v))));
  } else {
    // A pillar's axis gives no direction in plan, so global X is used, turned by at most 45
    // degrees to line up with the section's nearest quarter direction.
    double turn = 0;
    if (PillarTurnAngle(GetPlanAngle(beam, v), turn)) {
      // X turned about the vertical by the angle.
      const T3DPoint side = v.CrossProduct(x);
      x = Scaled(x, std::cos(turn)).Add(Scaled(side, std::sin(turn)));
    }
  }
  T3DPoint p0;
  beam.GetEndPoint(p0, 0);
  // A negative sign moves the origin to the other end and turns x round, so the drawing reads from
  // that end.
  if (beam.GetAxisSign() < 0) {
    beam.GetEndPoint(p0, 1);
    x = x.Negate();
  }
  Transform.SetFromPoints(p0, p0.Add(x), p0.Add(v));
}

void TProjectionBuilder::CreateProjectBeams()
{
  ICadDocument* doc = GetGlobalDocument();
  ProjectPart = new TConcreteProjectPart("~" + Part->GetName(), this, doc ? doc->AllocatePartId() : -1);
  Beams.clear();
  // One project node stands for each model node: beams that meet there share it, and the first
  // beam to reach it fixes its position and label.
  std::unordered_map<TNode*, TProjectNode*> nodeMap;

  ViewSetting->MaxDepth = -DBL_MAX;
  ViewSetting->TopLevel = -DBL_MAX;
  ViewSetting->BottomLevel = DBL_MAX;

  TVisibleScope visible(Part);
  auto* line = dynamic_cast<TLinearPart*>(Part);
  for (TConcreteBeam* beam : ConcreteBeamsOf(Part)) {
    const int s = beam->GetAxisSign();
    auto* pb = dynamic_cast<TProjectBeam*>(beam->CreateProjectBeam(&Transform));
    if (!pb)
      continue;
    pb->SetIndex(int(Beams.size()));
    Beams.push_back(pb);

    T3DPoint first;
    if (TNode* firstNode = beam->GetEndNode(0))
      first = firstNode->GetPosition();
    T2DPoint along = pb->PlanEnd - pb->PlanStart;
    const double length = std::hypot(along.x, along.y);
    if (length > 0)
      along = {along.x / length, along.y / length};
    const int n = beam->GetMemberNodeCount();
    for (int i = 0; i < n; ++i) {
      TNode* node = beam->GetMemberNode(s < 1 ? n - 1 - i : i);
      if (!node)
        continue;
      TProjectNode*& pn = nodeMap[node];
      if (!pn) {
        pn = new TProjectNode(node, line, -1);
        pn->SetId(NextEntityId());
        ProjectPart->AddEntity(pn);
        Nodes.push_back(pn);
        // The distance in space from the beam's first end node is laid off along its plan
        // direction: 3 m with along (1, 0) lands 3 m to the right of PlanStart.
        const double at = node->GetPosition().Subtract(first).Length();
        pn->Position = {pb->PlanStart.x + along.x * at, pb->PlanStart.y + along.y * at};
        pn->SetLabelFromPart(beam->GetMemberType());
      }
      pn->AddLink(pb, 1);
      pb->SetNode(i, pn);
    }

    ViewSetting->MaxDepth =
        std::max(ViewSetting->MaxDepth, std::fabs(pb->SectionExtent[0] - pb->SectionExtent[1]));
    ViewSetting->TopLevel = std::max(ViewSetting->TopLevel, pb->SectionExtent[0]);
    ViewSetting->BottomLevel = std::min(ViewSetting->BottomLevel, pb->SectionExtent[1]);

    beam->AddLink(pb, 1);
    pb->SetId(NextEntityId());
    ProjectPart->AddEntity(pb);
    pb->SetFlags(pb->GetFlags() | 0x80);
    // Gives the outlines one winding, so later code meets no negative signed area whichever way
    // the beam supplied its points.
    if (PolygonSignedArea(pb->Outline) < 0)
      ReversePolygon(pb->Outline);
  }
}

// Works in three steps: collect the nodes in the back links of the model beams, collect the
// members of other parts linked to those nodes, then project each member. The first two steps end
// before a solid is added, so they read the link lists unchanged.
int TProjectionBuilder::CreateCrossingProjections()
{
  struct SCrossing {
    TNode* node;
    std::vector<TEntity*> members;
  };
  std::vector<SCrossing> crossings;
  for (TProjectBeam* pb : Beams) {
    TConcreteBeam* source = pb->GetSourceBeam();
    if (!source || !source->HasBackLinkList())
      continue;
    for (TParameter* link : source->GetBackLinks())
      if (auto* node = dynamic_cast<TNode*>(link))
        if (std::none_of(crossings.begin(), crossings.end(),
                         [node](const SCrossing& c) { return c.node == node; }))
          crossings.push_back({node, {}});
  }
  if (crossings.empty() || Beams.empty())
    return 0;
  for (SCrossing& c : crossings) {
    if (!c.node->HasLinkList())
      continue;
    for (TParameter* link : c.node->GetLinks()) {
      auto* entity = dynamic_cast<TEntity*>(link);
      // A member that can be projected answers 257 with 0xFFFF. Members of this part are left out
      // because CreateProjectBeams deals with them, and one linked twice to a node is kept once.
      if (entity && entity->Notify(257, 0, 0) == 0xFFFF && entity->GetPart() != Part &&
          std::find(c.members.begin(), c.members.end(), entity) == c.members.end())
        c.members.push_back(entity);
    }
  }
  std::unordered_map<TNode*, TProjectNode*> projected;
  for (TProjectNode* pn : Nodes)
    projected[pn->ModelNode] = pn;
  const TProjectBeam& first = *Beams.front();
  T2DPoint dir = first.EndOrigin - first.StartOrigin;
  const double n = std::hypot(dir.x, dir.y);
  if (n > 0)
    dir = {dir.x / n, dir.y / n};
  const double u = Metre();

  for (SCrossing& c : crossings) {
    const auto found = projected.find(c.node);
    if (found == projected.end())
      continue;
    TProjectNode* pn = found->second;
    for (TEntity* member : c.members) {
      IProjectionEntity* projection = nullptr;
      if (member->Notify(257, 0, reinterpret_cast<std::intptr_t>(&projection)) != 0xFFFF || !projection)
        continue;
      TEntity* made = projection->BuildProjection(&Transform, c.node);
      auto* ps = dynamic_cast<TProjectSolid*>(made);
      if (!ps) {
        // The result of BuildProjection belongs to this method, so one of another type is freed
        // here.
        delete made;
        continue;
      }
      ps->SetId(NextEntityId());
      ProjectPart->AddEntity(ps);
      ps->SetFlags(ps->GetFlags() | 0x80);
      // The same bit that TProjectSolid::Draw tests for the section outline; such a member gets no
      // node link and no trimming.
      const bool cut = ps->Flags & 1;
      if (!cut && ps->StartNode) {
        // TrimAtNode reaches the beams it cuts against through this node, so the link has to be
        // set before it runs.
        pn->AddLink(ps, 1);
        ps->SetNode(0, pn);
      }
      // Which side of the line the member leaves on.
      const T2DPoint end = ps->EndOrigin - ps->StartOrigin;
      // The sign of the cross product tells below from above: with dir (1, 0) an end of (0, -2)
      // gives y = -2, and a BottomLevel of -0.5 m then makes EndLength 0.5 + 1 = 1.5 m.
      const double y = dir.x * end.y - dir.y * end.x;
      const double level = y < 0 ? std::fabs(ViewSetting->BottomLevel) : std::fabs(ViewSetting->TopLevel);
      ps->CutExtension = u;
      ps->EndLength = level + ps->CutExtension;
      T2DPoint t = ps->EndOrigin - ps->StartOrigin;
      const double tn = std::hypot(t.x, t.y);
      if (tn > 0)
        t = {t.x / tn, t.y / tn};
      const T2DPoint normal{-t.y, t.x};
      // These full-length lines are what remains when TrimAtNode finds no node.
      for (int d = 0; d < 2; ++d) {
        ps->SideLines[d].start = {ps->StartOrigin.x + normal.x * ps->SideOffset[d],
                                  ps->StartOrigin.y + normal.y * ps->SideOffset[d]};
        ps->SideLines[d].vector = {t.x * ps->EndLength, t.y * ps->EndLength};
      }
      if (!cut)
        ps->TrimAtNode();
    }
  }
  return 1;
}

void TProjectionBuilder::PlaceProjectNodes()
{
  if (!ViewSetting)
    return;
  const double u = Metre();
  const double spacing = ViewSetting->BuilderData.NodeSpacing * u;
  // For a TopLevel of 0.3 m and NodeSpacing 0.5, anchor is 1.5 m, second is 2 m and the first
  // value of LeaderStart is 2.5 m.
  const double anchor = u + ViewSetting->TopLevel + 0.2 * u;
  const double second = anchor + spacing;
  const double leaderEnd = std::min(ViewSetting->BaseLevel, ViewSetting->BottomLevel - u);

  double maxAy = -DBL_MAX, minAx = DBL_MAX, maxBy = -DBL_MAX, minBx = DBL_MAX;
  for (TProjectNode* pn : Nodes) {
    // The last linked project beam decides: marks go to the left of a pillar and above a beam; a
    // node without a project beam is treated like a beam's.
    T2DPoint direction{0, 1};
    if (pn->HasLinkList())
      for (TParameter* link : pn->GetLinks())
        if (auto* pb = dynamic_cast<TProjectBeam*>(link))
          direction =
              pb->GetSourceBeam() && pb->GetSourceBeam()->IsPillar() ? T2DPoint{-1, 0} : T2DPoint{0, 1};
    pn->Direction = direction;
    pn->AnchorDistance = anchor;
    pn->SecondDistance = second;
    pn->LeaderStart = second + spacing;
    pn->LeaderEnd = leaderEnd;
    const T2DPoint a{pn->Position.x + direction.x * second, pn->Position.y + direction.y * second};
    const T2DPoint b = pn->GetBubbleAnchor();
    // Holds the node's own point for now; the second loop reads it back and moves it to the line
    // common to the nodes.
    pn->ExtentPoint = a;
    maxAy = std::max(maxAy, a.y);
    minAx = std::min(minAx, a.x);
    maxBy = std::max(maxBy, b.y);
    minBx = std::min(minBx, b.x);
  }
  for (TProjectNode* pn : Nodes) {
    const T2DPoint a = pn->ExtentPoint;
    double gap = 0;
    if (pn->Direction.x == -1 && pn->Direction.y == 0) {
      pn->ExtentPoint.x = minAx;
      pn->ExtentValue = minBx;
      gap = a.x - minAx;
    } else {
      pn->ExtentPoint.y = maxAy;
      pn->ExtentValue = maxBy;
      gap = maxAy - a.y;
    }
    // The gap evens out nodes at different heights: with positions 0 and 0.4 m, second 2 and
    // spacing 0.5, LeaderStart becomes 2.9 and 2.5, so both leaders start at 2.9 m.
    pn->LeaderStart = gap + second + spacing;
  }
}

void TProjectionBuilder::ComputeExtentsAndTitle(TDoubleDC* dc)
{
  TViewState* view = dc->GetViewState();
  // Elements 12 and 13 are the shift of the view matrix; taking it off brings the measured boxes
  // back to drawing coordinates.
  const double* m = view->GetCurrentMatrix().m;
  const T2DPoint o{m[12], m[13]};
  auto moved = [&o](const T3DBox& box) {
    return IsBoxEmpty(box) ? T2DRect()
                           : T2DRect(box.min.x - o.x, box.min.y - o.y, box.max.x - o.x, box.max.y - o.y);
  };
  TVolumeDC volume(dc->GetDC(), view, dc->GetDrawData());
  volume.BeginDraw();
  for (TProjectBeam* pb : Beams)
    pb->Draw(&volume, 0, ViewSetting);
  ViewSetting->BeamRect = moved(volume.GetExtents());
  for (TEntity* e : ProjectPart->GetEntities())
    if (auto* pb = dynamic_cast<TProjectBeam*>(e))
      pb->Draw(&volume, 0, ViewSetting);
  ViewSetting->DrawingRect = moved(volume.GetExtents());
  volume.EndDraw();

  const double u = Metre();
  const double scale = ViewSetting->BuilderData.DrawingScale;
  double top = ViewSetting->BeamRect.y2;
  for (TProjectNode* pn : Nodes) {
    // Bubble sizes are paper millimetres: 10 at a drawing scale of 50 is 0.5 m. Direction.y is 0
    // for pillar nodes, so just their position counts towards the top.
    const double size = u / 1000 * pn->BubbleSize * scale;
    top = std::max(top, pn->Position.y + pn->Direction.y * (2 * size + pn->LeaderStart));
  }
  std::string title = Part->GetName();
  // toupper is undefined for negative values other than EOF, so accented letters in a signed char
  // have to pass through unsigned char.
  std::transform(title.begin(), title.end(), title.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  ProjectPart->SetTitle(
      title, {ViewSetting->BeamRect.x1, top + 2 * ViewSetting->BuilderData.TitleHeight * scale * u / 1000});
}

void TProjectionBuilder::CreatePlaneRods()
{
  // Shared by all the beams: a rod linked to several of them is drawn once, from the first beam
  // that lists it.
  std::set<TSteelRod*> seen;
  for (TProjectBeam* pb : Beams) {
    TConcreteBeam* source = pb->GetSourceBeam();
    if (!source || !source->HasLinkList())
      continue;
    // The rods are gathered before a plane rod is made, so nothing created below can disturb the
    // walk over the links.
    std::vector<TSteelRod*> rods;
    for (TParameter* link : source->GetLinks())
      if (auto* rod = dynamic_cast<TSteelRod*>(link); rod && seen.insert(rod).second)
        rods.push_back(rod);
    for (TSteelRod* rod : rods)
      if (TPlaneSteelRod* plan = rod->CreatePlaneSteelRod(ProjectPart, nullptr)) {
        plan->SetId(NextEntityId());
        if (plan->GetPart() != ProjectPart)
          ProjectPart->AddEntity(plan);
      }
  }
}

void TProjectionBuilder::CreatePlaneHangers()
{
  for (TProjectBeam* pb : Beams) {
    TConcreteBeam* source = pb->GetSourceBeam();
    if (!source)
      continue;
    for (const auto& list : source->GetHangerGroupLists()) {
      if (!list)
        continue;
      for (THangerGroup* group : *list) {
        // The part holds the hanger set and the beam links to it; RowOffset is filled in later by
        // PlaceHangers.
        auto* set = new TPlaneSteelHanger(pb, group);
        set->SetId(NextEntityId());
        ProjectPart->AddEntity(set);
        pb->AddLink(set, 1);
      }
    }
  }
}

void TProjectionBuilder::CreateSectionPositions()
{
  TVisibleScope visible(Part);
  // A second pass reads the positions the first one added; a third would
  // add them again and again for members that give no cut.
  for (int pass = 0; pass < 2; ++pass) {
    int created = 0;
    for (TProjectBeam* pb : Beams) {
      TConcreteBeam* source = pb->GetSourceBeam();
      if (!source || !source->HasLinkList())
        continue;
      std::vector<TPosSection*> positions;
      for (TParameter* link : source->GetLinks())
        if (auto* position = dynamic_cast<TPosSection*>(link))
          positions.push_back(position);
      for (TPosSection* position : positions)
        if (TPosConcreteSection* cut = position->CreateSectionCut(pb, ViewSetting)) {
          ++created;
          cut->SetId(NextEntityId());
          ProjectPart->AddEntity(cut);
          pb->AddLink(cut, 1);
        }
    }
    // Ends once cuts were made, after the second pass, or for parts other than pillars, which get
    // no default positions.
    if (created || pass > 0 || !dynamic_cast<TPillarPart*>(Part))
      return;
    std::vector<TPostBeam*> pillars;
    CollectBeams(*Part, pillars);
    for (TPostBeam* pillar : pillars) {
      auto* member = dynamic_cast<TConcreteBeam*>(pillar);
      if (!member)
        continue;
      // A pillar part without a single cut gets a position at the middle of each member. It is
      // added to the model's part and not to ProjectPart, so Reset leaves it in place.
      auto* position = new TPosSection;
      position->SetRelativeAbscissa(0.5);
      position->SetId(NextEntityId());
      member->GetPart()->AddEntity(position);
      position->SetMember(member);
    }
    if (pillars.empty())
      return;
  }
}

void TProjectionBuilder::PlaceHangers(TDoubleDC* dc)
{
  TVolumeDC volume(dc->GetDC(), dc->GetViewState(), dc->GetDrawData());
  volume.BeginDraw();
  double deepest = 0;
  for (TEntity* e : ProjectPart->GetEntities())
    if (auto* pb = dynamic_cast<TProjectBeam*>(e)) {
      pb->Draw(&volume, 0, ViewSetting);
      deepest = std::max({deepest, std::fabs(pb->SectionExtent[0]), std::fabs(pb->SectionExtent[1])});
    }
  volume.EndDraw();
  const T3DBox& box = volume.GetExtents();
  double y = 0;
  if (!IsBoxEmpty(box))
    y = dynamic_cast<TPillarPart*>(Part) ? std::fabs(box.max.x) : std::fabs(box.min.y);
  const TProjBuilderData& b = ViewSetting->BuilderData;
  const double u = Metre();
  // Leaves at least room for mark and text: heights 5 and 2.5 at scale 50 need 0.75 m, and a
  // deepest extent of 0.3 m brings y to 1.05 m.
  y = std::max(y, (b.MarkHeight + b.RodTextHeight) * 2 * b.DrawingScale * u / 1000 + deepest);
  for (TEntity* e : ProjectPart->GetEntities())
    if (auto* set = dynamic_cast<TPlaneSteelHanger*>(e)) {
      const int row = set->GetHangerGroup() ? set->GetHangerGroup()->GetListIndex() : 0;
      // Row 2 with HangerRowSpacing 0.4, NodeSpacing 0.5 and y at 1.05 m gets an offset of 2.35 m.
      set->RowOffset = (row * b.HangerRowSpacing + b.NodeSpacing) * u + y;
    }
}

// Poses the rods, measures how far they spill out of their zones and, if they do, poses them again
// with wider spacing. The inner call passes retry 0, so there is at most one repeat.
void TProjectionBuilder::PlaceRods(TDoubleDC* dc, int retry)
{
  RodPoser = std::make_unique<TSteelRodPoser>();
  if (!RodPoser->Run(Beams, ViewSetting))
    RodPoser.reset();
  PlaceProjectNodes();
  if (!retry)
    return;
  const double overflow = MeasureRodOverflow(dc);
  if (overflow <= 0)
    return;
  // A reference into the view setting that is handed to the poser, so the inner call sees the
  // wider value. The saved one goes back afterwards; otherwise the zones would grow with each
  // build.
  double& spacing = ViewSetting->BuilderData.RodZoneSpacing;
  const double saved = spacing;
  // A spacing of 0.2 with an overflow of 0.1 m becomes 0.35.
  spacing = 1.25 * spacing + overflow / Metre();
  PlaceRods(dc, 0);
  spacing = saved;
}

double TProjectionBuilder::MeasureRodOverflow(TDoubleDC* dc) const
{
  if (!RodPoser)
    return 0;
  const double* m = dc->GetViewState()->GetCurrentMatrix().m;
  double overflow = 0;
  for (int zone = 0; zone < RodPoser->GetZoneCount(); ++zone) {
    // A new volume for each zone keeps the extents of one from mixing into the next.
    TVolumeDC volume(dc->GetDC(), dc->GetViewState(), dc->GetDrawData());
    T2DRect drawn = RodPoser->GetZoneDrawnExtent(&volume, zone, ViewSetting);
    if (drawn.IsEmpty())
      continue;
    drawn = T2DRect(drawn.x1 - m[12], drawn.y1 - m[13], drawn.x2 - m[12], drawn.y2 - m[13]);
    const T2DRect r = RodPoser->GetZoneRect(zone);
    if (drawn.x1 >= r.x1 && drawn.x2 <= r.x2 && drawn.y1 >= r.y1 && drawn.y2 <= r.y2)
      continue;
    // The worst side of the worst zone counts: a zone from y 0 to 1 drawn from -0.1 to 1.3 gives
    // 0.3.
    overflow = std::max({overflow, drawn.y2 - r.y2, r.y1 - drawn.y1, drawn.x2 - r.x2, r.x1 - drawn.x1});
  }
  return overflow;
}

void TProjectionBuilder::PlacePosRods(TDoubleDC* dc)
{
  PosRodPoser = std::make_unique<TPosRodPoser>();
  // A poser whose run fails is dropped, so a non-null PosRodPoser stands for a completed run.
  if (!PosRodPoser->Run(Beams, dc, ViewSetting))
    PosRodPoser.reset();
}

void TProjectionBuilder::PlaceSections(TDoubleDC* dc)
{
  Sections.clear();
  ViewSetting->SectionRect.SetEmpty();
  for (TProjectBeam* pb : Beams) {
    if (!pb->HasLinkList())
      continue;
    const size_t first = Sections.size();
    for (TParameter* link : pb->GetLinks())
      if (auto* cut = dynamic_cast<TPosConcreteSection*>(link)) {
        cut->number = int(Sections.size());
        Sections.push_back(cut);
      }
    // Along the beam by exchange; the letters follow their cuts.
    for (size_t q = first; q < Sections.size(); ++q)
      for (size_t r = q + 1; r < Sections.size(); ++r)
        if (Sections[r]->abscissa < Sections[q]->abscissa) {
          // The pointers change places and then the numbers do, so a cut's number still equals its
          // index in Sections; r = q restarts the scan. Abscissas 3, 1, 2 end as 1, 2, 3 with
          // numbers 0, 1, 2.
          std::swap(Sections[q], Sections[r]);
          std::swap(Sections[q]->number, Sections[r]->number);
          r = q;
        }
  }

  PillarSectionPoser.reset();
  const double u = Metre();
  if (dynamic_cast<TPillarPart*>(Part)) {
    std::vector<IPosedSection*> posed;
    for (TPosConcreteSection* cut : Sections)
      if (auto* position = dynamic_cast<TPosSection*>(cut->drawing);
          position && position->GetSectionCut() == cut)
        posed.push_back(position);
    PillarSectionPoser = std::make_unique<TPillarSectionPoser>();
    if (!PillarSectionPoser->Run(Beams, Nodes, posed, dc, ViewSetting))
      PillarSectionPoser.reset();
  } else {
    const double x = 1.2 * u + ViewSetting->BeamRect.x2;
    // The cuts are stacked downwards to the right of the beams: after heights of 0.5 and 0.4 m the
    // places are at y 0, -0.85 and -1.6 m.
    double y = 0;
    for (TPosConcreteSection* cut : Sections) {
      cut->drawingPlace = {x, y};
      T2DRect r;
      if (!MeasureDrawnCut(*cut, dc, r))
        r = T2DRect();
      y -= r.GetHeight() + 0.35 * u;
    }
  }

  // Measured again because the places are final only now, those set by the pillar poser included.
  for (TPosConcreteSection* cut : Sections) {
    T2DRect r;
    if (MeasureDrawnCut(*cut, dc, r))
      ViewSetting->SectionRect.Union(r);
  }
}

void TProjectionBuilder::DrawProjectBeams(TDoubleDC* dc)
{
  // Cleared before the flag test, so it is 0 when the bands are switched off.
  ViewSetting->AreaBandHeight = 0;
  if (!(ViewSetting->DrawFlags & CConcreteViewSetting::DRAW_ZONE_BANDS))
    return;
  for (TProjectBeam* pb : Beams) {
    std::vector<std::unique_ptr<TZoneDiagramArea>> areas;
    pb->CreateZoneDiagramAreas(dc, areas, *ViewSetting);
  }
}

bool CollectPartRods(TPart* part, std::vector<TSteelRod*>& rods)
{
  // Earlier contents are dropped, so the result is true only if this part has rods. A rod linked
  // to several beams appears once, where it is first met.
  rods.clear();
  std::set<TSteelRod*> seen;
  for (TConcreteBeam* beam : ConcreteBeamsOf(part)) {
    if (!beam->HasLinkList())
      continue;
    for (TParameter* link : beam->GetLinks())
      if (auto* rod = dynamic_cast<TSteelRod*>(link); rod && seen.insert(rod).second)
        rods.push_back(rod);
  }
  return !rods.empty();
}

bool CollectPartHangerGroups(TPart* part, std::vector<THangerGroup*>& groups)
{
  // Unlike the rods, the groups are not checked for repeats; they come in beam order, then in list
  // order.
  groups.clear();
  for (TConcreteBeam* beam : ConcreteBeamsOf(part))
    for (const auto& list : beam->GetHangerGroupLists())
      if (list)
        for (THangerGroup* group : *list)
          groups.push_back(group);
  return !groups.empty();
}
