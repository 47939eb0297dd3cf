// The bar entity: its links to beams, file form, label, marks and the
// placement of its groups in space.
#include "beams/SteelRod.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/Intersections.h"
#include "foundation/Part.h"
#include "foundation/RodGroupArray.h"
#include "foundation/Units.h"
#include "femodel/StructuralParts.h"
#include "materials/CatalogueLinks.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteSection.h"
#include "sections/Region.h"
#include "sections/Section.h"

// Holds a steel rod's groups of bars, ties the rod to its concrete beams, and answers for its
// geometry, label and colour. Loading reads beams as numbers only; the notification with code 5
// later turns them into pointers, and until then owner-dependent queries have no beam to work
// with. Geometry comes from each group's path of pieces, carried into space by the group's frame
// and, in most placed results, shifted by the owner beam's offset. The plane rod factory, the
// change listener and the colour counter are module-wide state shared by all rods.
IMPLEMENT_SERIAL(TSteelRod, TEntity, 1)

namespace {

constexpr double kEpsilon = 1.1920928955078125e-7;
// Smallest stored group: empty path, the frame, no lists, points, records.
constexpr size_t kMinGroupBytes = 4 + 120 + 4 + 48 + 2 * 28;

// While this is null, creating or finding a plane rod gives null.
IPlaneRodFactory* g_planeRods = nullptr;
TRodChangedListener g_rodChanged = nullptr;
// The value -1 means that no colour has been handed out yet.
int g_colourCounter = -1;

// The result is null without an open document or a root part.
TEntityMap* DocumentEntityMap()
{
  if (ICadDocument* doc = GetGlobalDocument())
    if (TPart* root = doc->GetRootPart())
      return root->GetEntityMap();
  return nullptr;
}

// Null both for an unknown number and for an entity that is not a concrete beam.
TConcreteBeam* BeamNumbered(TEntityMap* map, int number)
{
  const auto it = map->find(number);
  return it == map->end() ? nullptr : dynamic_cast<TConcreteBeam*>(it->second);
}

T3DFrame Translated(const T3DFrame& frame, const T3DPoint& by)
{
  T3DFrame out = frame;
  SetFrameOrigin(out, frame.GetOrigin().Add(by));
  return out;
}

// The size passed on is the least that one record takes in the file: 4 bytes for a beam number,
// 232 for a group.
std::int32_t ReadCount(CArchive& ar, size_t bytesEach)
{
  return ReadRecordCount(ar, bytesEach, "bar with a count beyond the file");
}

} // namespace

void SetPlaneRodFactory(IPlaneRodFactory* factory)
{
  g_planeRods = factory;
}

void SetRodChangedListener(TRodChangedListener listener)
{
  g_rodChanged = listener;
}

TSteelRod::TSteelRod() = default;

TSteelRod::~TSteelRod()
{
  DeleteGroups();
}

// The order of the writes is the file format, and the reading half must follow it field by field.
void TSteelRod::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TEntity::Serialize(ar);
    // A number not yet resolved is kept as read; a rod without owner -1.
    const int owner = m_ownerBeam ? m_ownerBeam->GetId() : m_pendingOwner;
    std::vector<TEntity*> beams;
    CollectLinkedBeams(beams);
    // The count covers resolved and still unresolved links together, so saving before the numbers
    // are resolved loses none of them.
    ar << RodIndex << SideCode << std::int32_t(owner) << std::int32_t(beams.size() + m_pendingLinks.size());
    for (TEntity* beam : beams)
      ar << std::int32_t(beam->GetId());
    for (int number : m_pendingLinks)
      ar << std::int32_t(number);
    ar << std::int32_t(Groups.size());
    for (const auto& group : Groups)
      group->Serialize(ar);
    return;
  }
  // Everything is read before anything is kept.
  TSteelRod scratch;
  scratch.TEntity::Serialize(ar);
  std::int32_t index = -1, side = -1, owner = -1;
  ar >> index >> side >> owner;
  const std::int32_t n = ReadCount(ar, 4);
  std::vector<int> links(static_cast<size_t>(n));
  for (int& number : links) {
    std::int32_t v = 0;
    ar >> v;
    number = v;
  }
  const std::int32_t m = ReadCount(ar, kMinGroupBytes);
  std::vector<std::unique_ptr<TSRGroup>> groups;
  for (std::int32_t i = 0; i < m; ++i) {
    groups.push_back(std::make_unique<TSRGroup>());
    groups.back()->Serialize(ar);
  }
  m_colour = scratch.m_colour;
  m_lineType = scratch.m_lineType;
  TEntity::m_flags = scratch.TEntity::m_flags;
  m_index = scratch.m_index;
  TEntity::m_owner = scratch.TEntity::m_owner;
  m_pendingOwnerId = scratch.m_pendingOwnerId;
  m_name = std::move(scratch.m_name);
  RodIndex = index;
  SideCode = side;
  // Only the number is known at this point; ResolveNumbers sets the pointer.
  m_ownerBeam = nullptr;
  m_pendingOwner = owner;
  m_pendingLinks = std::move(links);
  Groups = std::move(groups);
}

// Without an entity map the numbers stay pending for a later call. Otherwise they are used up, and
// links whose number leads to no concrete beam are dropped.
void TSteelRod::ResolveNumbers()
{
  TEntityMap* map = DocumentEntityMap();
  if (!map)
    return;
  if (m_pendingOwner != -1)
    m_ownerBeam = BeamNumbered(map, m_pendingOwner);
  m_pendingOwner = -1;
  std::vector<int> numbers;
  // The pending list is emptied before links are made, so a number is not held both as pending and
  // as a link.
  numbers.swap(m_pendingLinks);
  for (int number : numbers)
    if (TConcreteBeam* beam = BeamNumbered(map, number))
      beam->AddLink(this, 1);
}

// Code 5 resolves the loaded numbers; code 3 spreads a change of the rod. The base class is told
// last and supplies the result.
int TSteelRod::Notify(int code, int a, std::intptr_t b)
{
  OnCatalogueChange(code, a, b);
  if (code == 5)
    ResolveNumbers();
  if (code == 3) {
    std::vector<TEntity*> beams;
    CollectLinkedBeams(beams);
    for (TEntity* beam : beams)
      static_cast<TConcreteBeam*>(beam)->NotifyConnectedBeams(1);
    if (m_ownerBeam)
      if (TConcreteSection* section = m_ownerBeam->GetConcreteSection()) {
        // Bar positions are brought up to date before the listener runs, so that it sees the new
        // ones.
        for (auto& group : Groups)
          group->UpdateDefPositions(this, section);
        if (g_rodChanged)
          g_rodChanged(m_ownerBeam->GetPart());
      }
  }
  return TEntity::Notify(code, a, b);
}

// Here which is an index into the pieces of the first group, not a start or end switch. The point
// is in the group's own coordinates and stays untouched when the index is out of range.
void TSteelRod::GetEndPoint(T3DPoint& point, int which) const
{
  if (Groups.empty() || which < 0 || size_t(which) >= Groups.front()->Pieces.size())
    return;
  point = Groups.front()->Pieces[size_t(which)].Point;
}

// Takes the rod out of the links of its concrete beams.
int TSteelRod::SaveLinks(TCommandJournal*)
{
  UnlinkFromConcreteBeams(*this);
  return 1;
}

// Without a target a new rod is made to receive the attributes.
TEntity* TSteelRod::CopyAttributesTo(TEntity* other) const
{
  if (!other)
    other = new TSteelRod;
  return TEntity::CopyAttributesTo(other);
}

// The first group's path gives the length for the whole rod; a rod without groups has length 0.
double TSteelRod::GetLength(bool withHooks) const
{
  return Groups.empty() ? 0.0 : Groups.front()->GetLength(withHooks);
}

// Gives the end of the first group's path in group coordinates, without the frame or the beam's
// offset.
void TSteelRod::GetTerminalPoint(T3DPoint& point, int last) const
{
  if (Groups.empty() || Groups.front()->Pieces.empty())
    return;
  const TRodPieceArray& pieces = Groups.front()->Pieces;
  point = last ? pieces.back().Point : pieces.front().Point;
}

// Follows the path of the first bar in the first group. Distance is added to s, so the caller must
// set its starting value: with pieces 3 and 4 long and a point 1 into the second, s grows by 4.
// When the point is not on the path, s has still grown by the whole length.
bool TSteelRod::GetAbscissaOfPoint(const T3DPoint& point, double& s) const
{
  if (Groups.empty() || !Groups.front()->GetFirstDefs() || Groups.front()->GetFirstDefs()->empty())
    return false;
  T3DFrame f;
  GetGroupPlacement(0, f);
  const SRodDef& bar = Groups.front()->GetFirstDefs()->front();
  const T3DPoint r(bar.position.x, bar.position.y, 0);
  const TRodPieceArray& pieces = Groups.front()->Pieces;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    const T3DPoint a = TransformPointRowMajor(f.m, pieces[i].Point.Add(r));
    const T3DPoint b = TransformPointRowMajor(f.m, pieces[i + 1].Point.Add(r));
    const double length = b.Subtract(a).Length();
    // A piece of zero length gets a default direction, which avoids dividing by zero.
    const T3DPoint u = length > 0 ? ScaleVector3D(1 / length, b.Subtract(a)) : T3DPoint();
    const T3DPoint w = point.Subtract(a);
    const double foot = w.Dot(u);
    const double off = w.Subtract(ScaleVector3D(foot, u)).Length();
    // The point must lie within 1e-6 of the line, and its foot must fall on the piece, with a
    // small margin at both ends.
    if (off < 1e-6 && foot >= -kEpsilon && foot <= length + kEpsilon) {
      s += foot;
      return true;
    }
    s += length;
  }
  return false;
}

int& TSteelRod::GetSelectionRef(int catalogue)
{
  return SteelRodCatalogueLinks().IndexRef(catalogue, RodIndex);
}

const std::vector<CElementCatalogue*>& TSteelRod::GetCatalogues() const
{
  return SteelRodCatalogueLinks().GetCatalogues();
}

const std::vector<const CRuntimeClass*>& TSteelRod::GetElementClasses() const
{
  return SteelRodCatalogueLinks().GetElementClasses();
}

int TSteelRod::GetSectionTypeCode() const
{
  return SectionTypeCodeOf(m_ownerBeam);
}

// The catalogue is chosen by the owner beam's section type and the entry by RodIndex. The result
// is null without an owner, with a negative type code, or with an index outside the catalogue.
TSteelRodProperty* TSteelRod::GetRodProperty() const
{
  if (!m_ownerBeam)
    return nullptr;
  const int code = GetSectionTypeCode();
  if (code < 0)
    return nullptr;
  TRodPropertyCatalogue* catalogue = GetRodPropertyCatalogue(code);
  if (!catalogue || RodIndex < 0 || RodIndex >= catalogue->GetItemCount())
    return nullptr;
  return dynamic_cast<TSteelRodProperty*>(catalogue->GetElementAt(RodIndex));
}

std::string TSteelRod::BuildLabel(int flag) const
{
  char buffer[64];
  std::string bars;
  // For these two side codes the first group's count is written twice: two bars of 12 read as 2+2,
  // the diameter sign and 12. Other codes use the notation built from all groups.
  if (SideCode == 0x8005 || SideCode == 0x8006) {
    const TRodDefList* defs = Groups.empty() ? nullptr : Groups.front()->GetFirstDefs();
    const int n = defs ? int(defs->size()) : 0;
    const int d = defs && n ? defs->front().diameter : 0;
    std::snprintf(buffer, sizeof buffer, "%d+%d%s%d", n, n, kDiameterSign, d);
    bars = buffer;
  } else {
    TRodGroupArray groups;
    CollectNotationGroups(groups);
    bars = groups.GetText(1);
  }
  // The length is in hundredths of the base unit, rounded by adding 0.49 and cutting off: 325.6
  // gives 326, while exactly 325.5 gives 325.
  const int length = int(GetLength(true) / GetBaseUnitInverse(0) * 100 + 0.49);
  const std::string mark = HasName() ? GetName() : std::string();
  // The SUP or INF prefix appears only for a named rod, with flag set, on one of these two sides.
  if (HasName() && flag && (SideCode == 0x8000 || SideCode == 0x8001))
    return std::string(SideCode == 0x8000 ? "SUP" : "INF") + " POS." + mark + " " + bars +
           " L=" + std::to_string(length);
  if (HasName())
    return "POS." + mark + " " + bars + " L=" + std::to_string(length);
  return bars + " L=" + std::to_string(length);
}

std::string TSteelRod::GetPositionText() const
{
  // An unset or negative code names no side.
  std::string text;
  if (SideCode >= 0)
    GetDirectionLabel(text, SideCode);
  return text;
}

// The result is 0 when there are no bars.
int TSteelRod::GetMaxDiameter() const
{
  int d = 0;
  for (const auto& group : Groups)
    if (const TRodDefList* defs = group->GetFirstDefs())
      for (const SRodDef& bar : *defs)
        d = std::max(d, bar.diameter);
  return d;
}

// Adds to out without clearing it. Whatever it adds is a concrete beam, and other methods rely on
// this when they cast the entries back with static_cast.
void TSteelRod::CollectLinkedBeams(std::vector<TEntity*>& out) const
{
  if (!HasBackLinkList())
    return;
  for (TParameter* p : const_cast<TSteelRod*>(this)->GetBackLinks())
    if (auto* beam = dynamic_cast<TConcreteBeam*>(p))
      out.push_back(beam);
}

// Each bar goes in as a group of one with its own diameter.
void TSteelRod::CollectNotationGroups(TRodGroupArray& out) const
{
  for (const auto& group : Groups)
    if (const TRodDefList* defs = group->GetFirstDefs())
      for (const SRodDef& bar : *defs) {
        SRodGroup g;
        g.Set(1, bar.diameter, 0, 0);
        out.Add(g);
      }
}

// Gives the bars where the groups hold them, from start point plus bar offset, with no cut through
// the path as in TConcreteBeam::GetRodPositionsAt.
void TSteelRod::AppendBarPositions(TRodArray& out) const
{
  for (size_t j = 0; j < Groups.size(); ++j)
    if (const TRodDefList* defs = Groups[j]->GetFirstDefs())
      for (const SRodDef& bar : *defs) {
        SRodPosition r;
        r.x = Groups[j]->StartPoint.x + bar.position.x;
        r.y = Groups[j]->StartPoint.y + bar.position.y;
        r.d = bar.diameter;
        // Every bar counts whole in the checks.
        r.multiplier = 1.0;
        // This is the number of the group, whereas GetRodPositionsAt stores the bar's index within
        // its group in the same field.
        r.firstIndex = int(j);
        r.barLink = const_cast<TSteelRod*>(this);
        r.secondRowCode = SideCode;
        r.rowCode = bar.key;
        out.push_back(r);
      }
}

// The stored frame leaves out the owner beam's offsets; they are added here along its local axes.
// For offsets (0.1, -0.2) the origin moves by 0.1 along the first axis and -0.2 along the second.
// Without an owner the stored frame is returned unchanged.
bool TSteelRod::GetGroupPlacement(int a, T3DFrame& frame) const
{
  if (a < 0 || size_t(a) >= Groups.size())
    return false;
  T3DPoint v;
  if (m_ownerBeam) {
    const T2DPoint o = m_ownerBeam->m_offsets + m_ownerBeam->GetGeometricOffset();
    v = ScaleVector3D(o.x, m_ownerBeam->GetLocalAxis(0))
            .Add(ScaleVector3D(o.y, m_ownerBeam->GetLocalAxis(1)));
  }
  frame = Translated(Groups[size_t(a)]->Frame, v);
  return true;
}

// The indices a, b and c pick the group, the path point and the bar. If any is out of range, out
// is left untouched.
int TSteelRod::GetBarPoint(int a, int b, T3DPoint& out, int c) const
{
  T3DFrame f;
  if (!GetGroupPlacement(a, f))
    return 1;
  const TSRGroup& g = *Groups[size_t(a)];
  const TRodDefList* defs = g.GetFirstDefs();
  if (b < 0 || size_t(b) >= g.Pieces.size() || !defs || c < 0 || size_t(c) >= defs->size())
    return 1;
  const SRodDef& bar = (*defs)[size_t(c)];
  out =
      TransformPointRowMajor(f.m, g.Pieces[size_t(b)].Point.Add(T3DPoint(bar.position.x, bar.position.y, 0)));
  return 1;
}

// Without a beam the whole path is returned. With one, only the points that fall to this beam are
// kept, so a path over several beams can be divided among them. The stored frame is used, without
// the owner's offset.
bool TSteelRod::GetGroupPathPoints(int a, std::vector<T3DPoint>& out, const TConcreteBeam* beam) const
{
  out.clear();
  int k = -1, count = 0;
  if (beam)
    if (auto* part = dynamic_cast<TLinearPart*>(beam->GetPart())) {
      const auto& members = part->GetEntities();
      count = int(members.size());
      const auto it = std::find(members.begin(), members.end(), beam);
      k = it == members.end() ? -1 : int(std::distance(members.begin(), it));
    }
  if (a < 0 || size_t(a) >= Groups.size())
    return false;
  const TSRGroup& g = *Groups[size_t(a)];
  for (const SRodPiece& piece : g.Pieces) {
    const T3DPoint p = TransformPointRowMajor(g.Frame.m, piece.Point);
    if (!beam) {
      out.push_back(p);
      continue;
    }
    T3DPoint local;
    double t = 0;
    if (!beam->ToLocalFrame(p, local, t))
      continue;
    // Points before the start go to the first member of the part and points past the end to the
    // last. Of three members, the first keeps t = -0.1, the third keeps t = 1.1, and the middle
    // one keeps only 0 to 1 with a small margin.
    if ((t < 0 && k == 0) || (t >= -kEpsilon && t <= 1 + kEpsilon) || (t > 1 && k + 1 == count))
      out.push_back(p);
  }
  return true;
}

// A straight path is projected onto the plan. A bent one is first turned about the plan's x
// direction, so that its shape shows instead of collapsing to a line when it stands upright.
bool TSteelRod::BuildGroupPlanPath(int a, const T3DFrame& plan, std::vector<T2DPoint>& out) const
{
  T3DFrame f;
  if (!GetGroupPlacement(a, f))
    return false;
  const TSRGroup& g = *Groups[size_t(a)];
  // The path is that of the first bar, or the group's reference line when there are no bars.
  T3DPoint r;
  if (g.GetFirstDefs() && !g.GetFirstDefs()->empty())
    r = {g.GetFirstDefs()->front().position.x, g.GetFirstDefs()->front().position.y, 0};
  std::vector<T3DPoint> q;
  for (const SRodPiece& piece : g.Pieces)
    q.push_back(TransformPointRowMajor(f.m, piece.Point.Add(r)));
  // The plan frame maps plan coordinates into the model; its inverse the
  // model into the plan.
  const auto toPlan = [&plan](const T3DPoint& p) {
    const T3DPoint l = TransformPoint(plan.m, p);
    return T2DPoint{l.x, l.y};
  };
  out.assign(q.size(), T2DPoint());
  // One point gives no direction, so the output is filled with the group's origin and the call
  // reports false.
  if (q.size() < 2) {
    const T2DPoint o = toPlan(g.Frame.GetOrigin());
    std::fill(out.begin(), out.end(), o);
    return false;
  }
  // Index of the first point off the line through the first two. The search starts at 2, so 0 can
  // mean a straight path.
  size_t bend = 0;
  for (size_t i = 2; i < q.size() && !bend; ++i) {
    const T3DPoint axis = q[1].Subtract(q[0]);
    const double l = axis.Length();
    const T3DPoint w = q[i].Subtract(q[0]);
    // The cross product divided by l is the distance from the line. If the first two points nearly
    // coincide there is no line, and the distance from the first point is used.
    const double off = l < 1.0 / (1 << 26) ? w.Length() : axis.CrossProduct(w).Length() / l;
    if (off >= (l < 1.0 / (1 << 26) ? kEpsilon : 1e-6))
      bend = i;
  }
  if (!bend) {
    for (size_t i = 0; i < q.size(); ++i)
      out[i] = toPlan(q[i]);
    return true;
  }
  T3DFrame through;
  through.SetFromThreePoints(q[0], q[1], q[bend]);
  const T3DPoint normal = through.GetAxis(2);
  T3DPoint gx = RotatePointRowMajor(plan.m, T3DPoint(1, 0, 0));
  // When the plan's x direction is the normal of the bending plane, it cannot serve as an axis
  // within that plane, so the plan's negative z direction replaces it.
  if (std::fabs(gx.x - normal.x) < 1e-4 && std::fabs(gx.y - normal.y) < 1e-4 &&
      std::fabs(gx.z - normal.z) < 1e-4)
    gx = RotatePointRowMajor(plan.m, T3DPoint(0, 0, -1));
  T3DPoint m = normal.CrossProduct(gx);
  const double ml = m.Length();
  if (ml > 0)
    m = ScaleVector3D(1 / ml, m);
  // Of the two possible senses the one nearer the plan's y direction is taken, which keeps the
  // drawing from being turned over.
  if (m.Dot(RotatePointRowMajor(plan.m, T3DPoint(0, 1, 0))) < 0)
    m = m.Negate();
  const T3DPoint o = g.Frame.GetOrigin();
  T3DFrame flat;
  flat.SetFromThreePoints(o, o.Add(gx), o.Add(m));
  // The flat frame has its zero at the group's origin, so adding that origin's plan position puts
  // the shape back in its place.
  const T2DPoint e = toPlan(o);
  for (size_t i = 0; i < q.size(); ++i) {
    const T3DPoint l = TransformPoint(flat.m, q[i]);
    out[i] = T2DPoint{l.x + e.x, l.y + e.y};
  }
  return true;
}

// The first linked beam that contains the point wins, so a point on a joint goes to the beam
// linked earlier. For t = 0.25 on a beam 6 long, x is 1.5. On failure x and beam are not set.
bool TSteelRod::FindBeamAbscissa(const T3DPoint& point, double& x, TConcreteBeam*& beam) const
{
  std::vector<TEntity*> beams;
  CollectLinkedBeams(beams);
  for (TEntity* e : beams) {
    auto* b = static_cast<TConcreteBeam*>(e);
    T3DPoint local;
    double t = 0;
    if (!b->ToLocalFrame(point, local, t))
      return false;
    if (t >= 0 && t <= 1.000000000001) {
      x = t * b->GetLength();
      beam = b;
      return true;
    }
  }
  return false;
}

// Sums how far the rod's start lies along its linked beams. With beams of 5 and 4 in line and a
// start at 7, the first is passed completely and adds 5, the second adds 2.
double TSteelRod::GetStartAbscissa() const
{
  if (Groups.empty())
    return 0;
  const TSRGroup& g = *Groups.front();
  T3DPoint r = g.StartPoint;
  if (g.GetFirstDefs() && !g.GetFirstDefs()->empty())
    r = r.Add(T3DPoint(g.GetFirstDefs()->front().position.x, g.GetFirstDefs()->front().position.y, 0));
  const T3DPoint reference = TransformPointRowMajor(g.Frame.m, r);
  double sum = 0;
  std::vector<TEntity*> beams;
  CollectLinkedBeams(beams);
  for (TEntity* e : beams) {
    auto* b = static_cast<TConcreteBeam*>(e);
    T3DPoint p0, p1;
    b->GetEndPoint(p0, 0);
    b->GetEndPoint(p1, 1);
    T3DFrame f0, f1;
    f0.SetFromThreePoints(p0, p0.Add(b->GetLocalAxis(0)), p0.Add(b->GetLocalAxis(1)));
    f1.SetFromThreePoints(p1, p1.Add(b->GetLocalAxis(0)), p1.Add(b->GetLocalAxis(1)));
    const double z0 = TransformPoint(f0.m, reference).z;
    const double z1 = TransformPoint(f1.m, reference).z;
    // A start beyond the beam's far end counts the full length; one between the ends counts the
    // distance from the near end; one before the beam adds nothing.
    if (z1 >= kEpsilon)
      sum += b->GetLength();
    else if (z0 >= kEpsilon)
      sum += z0;
  }
  return sum;
}

// Needs both a linked beam list and a registered factory; otherwise the result is null.
TPlaneSteelRod* TSteelRod::CreatePlaneSteelRod(TPart* part, TPlaneSteelRod* given)
{
  if (!HasBackLinkList() || !g_planeRods)
    return nullptr;
  return g_planeRods->CreatePlaneSteelRod(*this, part, given);
}

TPlaneSteelRod* TSteelRod::FindPlaneSteelRod(TPart* part) const
{
  if (!HasBackLinkList() || !g_planeRods)
    return nullptr;
  return g_planeRods->FindPlaneSteelRod(*this, part);
}

bool TSteelRod::UnlinkFromBeams()
{
  return UnlinkFromConcreteBeams(*this);
}

namespace {

// Null entries and entities without a name are passed over.
bool NameTaken(const std::string& text, const std::vector<TEntity*>& list)
{
  for (const TEntity* e : list)
    if (e && e->HasName() && e->GetName() == text)
      return true;
  return false;
}

} // namespace

// Steps the mark until it is free: with 3 and 4 taken, 3 becomes 5.
std::string TSteelRod::MakeUniqueName(const std::string& text, const std::vector<TEntity*>& list)
{
  std::string name = text;
  while (NameTaken(name, list)) {
    const std::string next = NextPositionMark(name, true);
    if (next == name) {
      // A mark that does not step: the smallest number that makes it unique.
      for (int k = 1;; ++k)
        if (!NameTaken(text + std::to_string(k), list))
          return text + std::to_string(k);
    }
    name = next;
  }
  return name;
}

// The last character decides between number and letter. Going up, 9 gives 10 and B gives C. Where
// there is no next mark, as after z or below 1, the text comes back unchanged, which
// MakeUniqueName reads as the sign to stop stepping.
std::string NextPositionMark(const std::string& text, bool up)
{
  char c = text.empty() ? '0' : text.back();
  const bool upper = c >= 'A' && c <= 'Z';
  // Letters are stepped in lower case, and the case is restored in the result.
  if (upper)
    c = char(c - 'A' + 'a');
  if (c >= '0' && c <= '9') {
    const long n = std::strtol(text.c_str(), nullptr, 10) + (up ? 1 : -1);
    return n > 0 && n < 0x7FFFFFFF ? std::to_string(n) : text;
  }
  if (c >= 'a' && c <= 'z') {
    const char next = char(c + (up ? 1 : -1));
    if (next >= 'a' && next <= 'z')
      return std::string(1, upper ? char(next - 'a' + 'A') : next);
  }
  return text;
}

void ResetColourSequence()
{
  g_colourCounter = -1;
}

// A nonzero keep returns the current colour again without moving on. If none has been handed out
// yet, that gives 0xFF000000.
std::uint32_t NextSequenceColour(int keep)
{
  static const std::uint32_t base[6] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00, 0xFF00FF, 0x00FFFF};
  static const double factors[9] = {0.5, 0.75, 0.875, 0.625, 0.375, 0.9, 0.8, 0.7, 0.6};
  if (!keep)
    ++g_colourCounter;
  if (g_colourCounter < 0)
    return 0xFF000000;
  if (g_colourCounter < 6)
    return base[g_colourCounter];
  const std::uint32_t c = base[g_colourCounter % 6];
  // After the six base colours come darker shades, one factor for each round of six. Counter 6 is
  // in round 1 with factor 0.75, so 0xFF0000 becomes 0xBF0000. From there the shades repeat after
  // 54 steps.
  const double f = factors[(g_colourCounter / 6) % 9];
  std::uint32_t out = 0;
  // Each 8-bit channel is scaled on its own and its fraction cut off, so no channel spills into
  // the next: 255 times 0.75 is 191.25 and gives 191.
  for (int shift = 0; shift < 24; shift += 8)
    out |= std::uint32_t(double((c >> shift) & 0xFF) * f) << shift;
  return out;
}
