/*
 * Stores, reads and edits steel beams and the attributes attached to them: section holes, built-up
 * members and fillet radii. Loading is gated by the file version of the material class manager and
 * gathers a record's values in locals before they reach the object. The record structs derive
 * areas, spacings, inertias and lengths on request, scaling stored lengths by the display unit
 * factor. The drawing functions share one symbol frame, which has to be set successfully before
 * any point is computed. The registration at the end puts the concrete classes at their manager
 * positions.
 */
#include "femodel/SteelBeam.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "femodel/BeamEnds.h"
#include "femodel/ExtBeamData.h"
#include "femodel/FemViewSetting.h"
#include "foundation/ClassManager.h"
#include "foundation/ItemControls.h"
#include "foundation/SectionProps.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"

IMPLEMENT_SERIAL(TSteelBeam, TPostBeam, 1)
IMPLEMENT_SERIAL(TSteelBeamAttribute, TFemAttribute, 1)
IMPLEMENT_SERIAL(THoleSectionAttr, TSteelBeamAttribute, 1)
IMPLEMENT_SERIAL(TUniformBuildUpAttr, TSteelBeamAttribute, 1)
IMPLEMENT_SERIAL(TSteelRayAttr, TSteelBeamAttribute, 1)

namespace {

// The loaders below compare this with the k...From constants to know which fields a file holds.
// The schema number 1 in the macros above plays no part in that choice, so a new field needs a new
// constant and a test here in the reading order.
int FileVersion()
{
  return GetClassFileVersion(kMaterialManagerNumber);
}

} // namespace

// ------------------------------------------------------------ TSteelBeam

void TSteelBeam::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TPostBeam::Serialize(ar);
    ar << std::int32_t(m_option) << std::int32_t(m_endConditions[0]) << std::int32_t(m_endConditions[1]);
    // Just the steel attributes go into this list; the count written before them tells the loader
    // how many objects follow, so both must come from the same filter.
    std::vector<const TSteelBeamAttribute*> steel;
    for (const TFemAttribute* a = GetAttributes(); a; a = a->m_next)
      if (const auto* s = dynamic_cast<const TSteelBeamAttribute*>(a))
        steel.push_back(s);
    ar << std::int32_t(steel.size());
    for (const TSteelBeamAttribute* s : steel)
      WriteObjectById(ar, *s);
    for (double f : m_factors)
      ar << f;
    return;
  }
  ReadRecordWhole(*this, ar, [](TSteelBeam& beam, CArchive& in) { beam.ReadRecord(in); });
}

void TSteelBeam::ReadRecord(CArchive& ar)
{
  TPostBeam::Serialize(ar);
  const int version = FileVersion();
  // The locals start from the beam's present values, so a field that an older file lacks keeps
  // what the beam already has.
  std::int32_t option = m_option, ends[2] = {m_endConditions[0], m_endConditions[1]};
  if (version >= kSteelOptionFrom)
    ar >> option;
  if (version >= kSteelEndsFrom)
    ar >> ends[0] >> ends[1];
  // Attributes that no entity owns until the whole record has been read.
  std::vector<std::unique_ptr<TSteelBeamAttribute>> attributes;
  if (version >= kSteelAttributesFrom) {
    std::int32_t count = 0;
    ar >> count;
    // Each attribute takes at least its class identifier.
    ar.CheckCount(count, 4);
    for (std::int32_t i = 0; i < count; ++i)
      attributes.push_back(ReadObjectById<TSteelBeamAttribute>(ar, RUNTIME_CLASS(TSteelBeamAttribute)));
  }
  double factors[3] = {m_factors[0], m_factors[1], m_factors[2]};
  if (version >= kSteelFactorsFrom)
    for (double& f : factors)
      ar >> f;
  // From here on nothing is read from the archive. A read that throws earlier leaves these fields
  // and the attribute list as they were, and the vector deletes the attributes read so far.
  m_option = option;
  m_endConditions[0] = ends[0];
  m_endConditions[1] = ends[1];
  for (auto& a : attributes) {
    // The owner is set before the attribute joins the list, and release() hands the object over,
    // so the vector no longer deletes it.
    a->SetOwner(this);
    AddAttribute(a.release());
  }
  for (int i = 0; i < 3; ++i)
    m_factors[i] = factors[i];
}

int TSteelBeam::InsertIntoTree(ITreeControl* tree, TTreeItem parent)
{
  // The beam's number counts from zero, the label from one: number 0 shows as "Trave 1".
  tree->InsertItem("Trave " + std::to_string(GetNumber() + 1), 9, 9, this, parent);
  return 1;
}

int TSteelBeam::VerifySectionAt(const std::string& component, double x, const T2DPoint& point, double& value)
{
  // The base class's check has to run inside the section scope, so its result is kept in a local
  // until the scope is closed again. An early return added between the two calls would leave the
  // scope open.
  BeginSectionScope();
  const int result = TPostBeam::VerifySectionAt(component, x, point, value);
  EndSectionScope();
  return result;
}

int TSteelBeam::VerifySectionComponentAt(const std::string& component, int which, double x, T2DPoint& point,
                                         double& value)
{
  BeginSectionScope();
  const int result = TPostBeam::VerifySectionComponentAt(component, which, x, point, value);
  EndSectionScope();
  return result;
}

void TSteelBeam::SetOption(int option)
{
  // The beam takes the option first, then each steel record is told; records of other classes are
  // passed over by the cast.
  m_option = option;
  for (int i = 0; i < GetRecordCount(); ++i)
    if (auto* record = dynamic_cast<TExtSteelBeamData*>(GetRecord(i)))
      record->OnOptionChanged(option);
}

void TSteelBeam::SetBucklingLength(double length, int plane)
{
  // The length is kept as a factor of the beam's length: 3 on a beam of 6 stores 0.5. A length of
  // zero or less, or a beam without length, leaves the factor unchanged and also avoids a division
  // by zero.
  if (length > 0 && m_length != 0)
    SetBucklingFactor(length / m_length, plane);
}

double TSteelBeam::GetBucklingFactor(int plane) const
{
  // A plane outside 0 to 2 gives the neutral factor 1, while the setter ignores such a plane.
  return plane >= 0 && plane < 3 ? m_factors[plane] : 1.0;
}

void TSteelBeam::SetBucklingFactor(double factor, int plane)
{
  if (plane >= 0 && plane < 3)
    m_factors[plane] = factor;
}

void TSteelBeam::RefreshEndConditions()
{
  TBeamEndHelper helper;
  helper.SetBeam(this);
  for (int plane = 0; plane < 2; ++plane) {
    int code = 0;
    // An end condition that cannot be classified keeps its previous code, so a refresh does not
    // wipe a value read from file.
    if (helper.ClassifyBeamEnd(plane, code))
      m_endConditions[plane] = code;
  }
}

// ------------------------------------------------------------ attributes

void TSteelBeamAttribute::Serialize(CArchive& ar)
{
  if (ar.IsStoring())
    ar << m_value;
  else
    ar >> m_value;
}

double SHoleRecord::GetArea() const
{
  // An area scales with the square of the length factor: with a factor of 10, a stored 2 becomes
  // 200.
  const double f = GetDisplayUnitFactor(0);
  return area * f * f;
}

void THoleSectionAttr::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TSteelBeamAttribute::Serialize(ar);
    ar << std::int32_t(m_record.first) << m_record.area << std::int32_t(m_record.second)
       << std::int32_t(m_record.third) << m_record.last;
    return;
  }
  double value = 0;
  ar >> value;
  // Reading goes into a copy, so an old file without the last value keeps the present one, and a
  // failed read leaves the attribute untouched.
  SHoleRecord r = m_record;
  std::int32_t first = 0, second = 0, third = 0;
  ar >> first >> r.area >> second >> third;
  if (FileVersion() >= kHoleLastValueFrom)
    ar >> r.last;
  r.first = first;
  r.second = second;
  r.third = third;
  m_value = value;
  m_record = r;
}

void THoleSectionAttr::CopyFrom(const TSteelBeamAttribute& other)
{
  TSteelBeamAttribute::CopyFrom(other);
  // From an attribute of another class just the base part is copied; the hole record stays as it
  // is.
  if (const auto* o = dynamic_cast<const THoleSectionAttr*>(&other))
    m_record = o->m_record;
}

double SBuildUpRecord::GetSpacing(double x) const
{
  // With option bit 1, a nonzero length x and at least two connections, the spacing comes from
  // dividing x into connections + 1 equal bays: 600 with 5 connections and a unit factor of 1
  // gives 100. Otherwise the stored spacing holds. Both results are in stored units, so callers
  // multiply by the factor.
  if (x == 0 || !(options & 1) || connections < 2)
    return spacing;
  return x / GetDisplayUnitFactor(0) / (connections + 1);
}

int SBuildUpRecord::GetComponentCount(const TRegion* region) const
{
  // A stored count wins over the shape. Zero means it follows from the region's type code, and a
  // null region counts as one component.
  if (components != 0)
    return components;
  switch (region ? region->GetTypeCode() : -1) {
  case 3:
  case 4:
  case 5:
  case 8:
  case 9:
  case 10:
  case 15:
  case 16:
    return 2;
  default:
    return 1;
  }
}

double SBuildUpRecord::GetConnectionInertia() const
{
  // Option bit 2 replaces the stored inertia by that of a rectangular plate, depth cubed times
  // width over 12: depth 10 and width 1.2 give 100.
  if (!(options & 2))
    return connectionInertia;
  return plateDepth * plateDepth * plateDepth * plateWidth / 12;
}

int SBuildUpRecord::GetComponentDistance(TRegion* region, double x, int a, double& distance,
                                         double& result) const
{
  // Both outputs are cleared first, so each return of 0 leaves them at zero.
  distance = result = 0;
  if (!region || region->GetCompositionType() == 0)
    return 0;
  TPolygonArray* outline = region->GetPolygonArray();
  if (!outline)
    return 0;
  int closed = 0;
  for (const auto& p : *outline)
    if (p && p->m_solid && p->GetSize() >= 3)
      ++closed;
  // Without a closed contour there are no profiles to measure between.
  if (closed == 0)
    return 0;
  // Each profile is taken to own an equal run of consecutive contours, its solid one plus any
  // others. Four contours of which two are solid give runs of 2: contours 0-1 and 2-3.
  const int perGroup = int(outline->size()) / closed;
  const int type = region->GetCompositionType();
  const int multiplier = type >= 5 && type <= 8 ? 2 : 1;
  T2DPoint centres[2];
  for (int k = 0; k < 2; ++k) {
    // For composition types 5 to 8 the second group in direction `a` != 0 lies two runs further
    // on, not one: with one contour per profile, groups 0 and 2 are compared there, and groups 0
    // and 1 when `a` is 0.
    const int first = a != 0 ? k * perGroup * multiplier : k * perGroup;
    TPolygonArray group;
    for (int i = first; i < first + perGroup; ++i) {
      if (i < 0 || i >= int(outline->size()) || !(*outline)[size_t(i)])
        return 0;
      // The array owns its polygons, so the group gets copies and the region's outline stays
      // intact.
      group.push_back(std::make_unique<TPolygon2D>(*(*outline)[size_t(i)]));
    }
    TSectionProps props;
    if (!PolygonsAreaProperties(group, props, false))
      return 0;
    centres[k] = T2DPoint(props[TSectionProps::RefX], props[TSectionProps::RefY]);
  }
  // `distance` is the gap between the centroids along one axis; `result` is the diagonal across
  // one bay, so a distance of 30 and a bay of 40 give 50.
  distance = a == 0 ? std::fabs(centres[1].x - centres[0].x) : std::fabs(centres[1].y - centres[0].y);
  const double bay = GetDisplayUnitFactor(0) * GetSpacing(x);
  result = std::sqrt(distance * distance + bay * bay);
  return 1;
}

int GetBuildUpAxisKind(const TRegion* region)
{
  const int type = region ? region->GetCompositionType() : 0;
  // -1 marks a region that is missing or not composed, and so has no axis kind.
  if (type == 0)
    return -1;
  return type == 1 || type == 2 ? 0 : 1;
}

void TUniformBuildUpAttr::Serialize(CArchive& ar)
{
  SBuildUpRecord& r = m_record;
  if (ar.IsStoring()) {
    TSteelBeamAttribute::Serialize(ar);
    ar << r.spacing << r.second << r.third << std::int32_t(r.first) << std::int32_t(r.fourth)
       << std::int32_t(r.options) << std::int32_t(r.connections) << r.connectionInertia << r.plateDepth
       << r.plateWidth << std::int32_t(r.components);
    return;
  }
  double value = 0;
  ar >> value;
  // The copy supplies the fields that older files lack; the attribute changes once everything has
  // been read.
  SBuildUpRecord n = r;
  std::int32_t first = 0, fourth = 0;
  ar >> n.spacing >> n.second >> n.third >> first >> fourth;
  n.first = first;
  n.fourth = fourth;
  const int version = FileVersion();
  if (version >= kBuildUpOptionsFrom) {
    std::int32_t options = 0, connections = 0;
    ar >> options >> connections >> n.connectionInertia >> n.plateDepth >> n.plateWidth;
    n.options = options;
    n.connections = connections;
  }
  // Tested apart from the block above, since the component count joined the record under its own
  // version. It has to stay last, as it is written last.
  if (version >= kBuildUpComponentsFrom) {
    std::int32_t components = 0;
    ar >> components;
    n.components = components;
  }
  m_value = value;
  r = n;
}

void TUniformBuildUpAttr::CopyFrom(const TSteelBeamAttribute& other)
{
  TSteelBeamAttribute::CopyFrom(other);
  if (const auto* o = dynamic_cast<const TUniformBuildUpAttr*>(&other))
    m_record = o->m_record;
}

double SRayRecord::GetLength(double characteristicDimension) const
{
  // Kinds 0 and 1 are shares of the dimension passed in and keep its units: 20 gives 10 for kind
  // 0. Kind 2 is a stored length, so it alone needs the unit factor. Other kinds give 0.
  switch (kind) {
  case 0:
    return characteristicDimension / 2;
  case 1:
    return characteristicDimension * ratio;
  case 2:
    return length * GetDisplayUnitFactor(0);
  default:
    return 0.0;
  }
}

void TSteelRayAttr::Serialize(CArchive& ar)
{
  // Unlike the hole and build-up records, this one does not begin with the base value, so neither
  // branch may call the base class without breaking the format.
  if (ar.IsStoring()) {
    ar << std::int32_t(m_record.kind) << m_record.length << m_record.ratio;
    return;
  }
  std::int32_t kind = 0;
  SRayRecord r;
  ar >> kind >> r.length >> r.ratio;
  r.kind = kind;
  m_record = r;
}

void TSteelRayAttr::CopyFrom(const TSteelBeamAttribute& other)
{
  TSteelBeamAttribute::CopyFrom(other);
  if (const auto* o = dynamic_cast<const TSteelRayAttr*>(&other))
    m_record = o->m_record;
}

namespace {

template <class T> T* FindAttr(const TFemEntity& entity)
{
  // The first match in list order wins; null when the entity has none.
  for (TFemAttribute* a = entity.GetAttributes(); a; a = a->m_next)
    if (auto* found = dynamic_cast<T*>(a))
      return found;
  return nullptr;
}

template <class T> int RemoveAttrs(TFemEntity& entity)
{
  int removed = 0;
  // The search restarts from the head after each removal, because the deleted attribute's link can
  // no longer be followed. Unlinking comes before the delete so the list does not point at freed
  // memory.
  while (T* found = FindAttr<T>(entity)) {
    entity.RemoveAttribute(found);
    delete found;
    ++removed;
  }
  return removed;
}

} // namespace

THoleSectionAttr* FindHoleSectionAttr(const TFemEntity& entity)
{
  return FindAttr<THoleSectionAttr>(entity);
}
TUniformBuildUpAttr* FindUniformBuildUpAttr(const TFemEntity& entity)
{
  return FindAttr<TUniformBuildUpAttr>(entity);
}
TSteelRayAttr* FindSteelRayAttr(const TFemEntity& entity)
{
  return FindAttr<TSteelRayAttr>(entity);
}
int RemoveHoleSectionAttrs(TFemEntity& entity)
{
  return RemoveAttrs<THoleSectionAttr>(entity);
}
int RemoveUniformBuildUpAttrs(TFemEntity& entity)
{
  return RemoveAttrs<TUniformBuildUpAttr>(entity);
}
int RemoveSteelRayAttrs(TFemEntity& entity)
{
  return RemoveAttrs<TSteelRayAttr>(entity);
}

namespace {

// Where a steel symbol goes: a frame at the share t of the beam, points
// given across (axis 2) and along (axis 3) in symbol sizes.
struct SSymbolFrame {
  TDoubleDC* dc = nullptr;
  T3DPoint e2{0, 1, 0}, e3{0, 0, 1};
  T3DPoint start;
  double length = 0, size = 0;

  // False when the target is not a TDoubleDC, has no view state, or the owner is not a beam; the
  // frame must not be used then. `type` is dereferenced and must not be null.
  bool Set(IDoubleDC* target, TFemEntity* owner, TFemAttrManager* type, const CFemViewSetting* settings)
  {
    dc = dynamic_cast<TDoubleDC*>(target);
    auto* beam = dynamic_cast<TBeam*>(owner);
    TViewState* view = dc ? dc->GetViewState() : nullptr;
    if (!beam || !view)
      return false;
    const double f = GetDisplayUnitFactor(0);
    // Without a first node the default axes above stay in use.
    if (beam->GetEndNode(0)) {
      e2 = beam->GetLocalAxis(1);
      e3 = beam->GetLocalAxis(2);
    }
    beam->GetEndPoint(start, 0);
    start = ScaleVector3D(f, start);
    length = f * beam->GetLength();
    const SFemAttrView& style = type->GetModelData(settings);
    // Scaling by the view ties the symbol's size to the view scale and not to the beam's length.
    size = view->GetScaleY() * style.size;
    dc->SetColor(1, std::uint32_t(style.colours[0]));
    return true;
  }
  T3DPoint At(double t, double across, double along) const
  {
    // e3 runs along the beam. With length 5, size 0.2, t 0.5 and `along` 1, the point lies 2.5 +
    // 0.2 = 2.7 from the start.
    return start.Add(ScaleVector3D(t * length + along * size, e3)).Add(ScaleVector3D(across * size, e2));
  }
  void Lines(double t, const T2DPoint* points, const int (*pairs)[2], int count) const
  {
    for (int i = 0; i < count; ++i) {
      const T2DPoint& p = points[pairs[i][0]];
      const T2DPoint& q = points[pairs[i][1]];
      dc->DrawLine(At(t, p.x, p.y), At(t, q.x, q.y));
    }
  }
};

} // namespace

void DrawHoleSymbols(IDoubleDC* dc, TFemEntity* owner, TFemAttrManager* type, const CFemViewSetting* settings)
{
  SSymbolFrame frame;
  if (!frame.Set(dc, owner, type, settings))
    return;
  // Three points in a row across the beam near each end, at 10% and 90% of its length.
  for (double t : {0.1, 0.9})
    for (double across : {0.0, 1.0, -1.0})
      frame.dc->DrawPointAt(frame.At(t, across, 0), 4);
}

void DrawBuildUpSymbol(IDoubleDC* dc, TFemEntity* owner, TFemAttrManager* type,
                       const CFemViewSetting* settings)
{
  SSymbolFrame frame;
  if (!frame.Set(dc, owner, type, settings))
    return;
  // The names index `points`, so their order must match the table. The pairs draw two chords,
  // three rungs and two diagonals, a short piece of lattice at mid-beam; the count passed below
  // must equal the number of pairs.
  enum { F, H, O, V, A, C };
  static const T2DPoint points[] = {{-0.5, -1}, {-0.5, 0}, {-0.5, 1}, {0.5, -1}, {0.5, 0}, {0.5, 1}};
  static const int pairs[][2] = {{F, H}, {H, O}, {V, A}, {A, C}, {F, V}, {H, A}, {O, C}, {H, V}, {O, A}};
  frame.Lines(0.5, points, pairs, 9);
}

void DrawFilletSymbol(IDoubleDC* dc, TFemEntity* owner, TFemAttrManager* type,
                      const CFemViewSetting* settings)
{
  SSymbolFrame frame;
  if (!frame.Set(dc, owner, type, settings))
    return;
  enum { G, M, U, W, B };
  // The first three points form a square corner. The other two lie on the arc of radius 1 about
  // (-0.5, -1.5), 30 degrees apart, so three short chords from G to U stand for the fillet: W is
  // (-0.5 + 0.5, -1.5 - 0.866).
  static const T2DPoint points[] = {{-0.5, -2.5}, {0.5, -2.5}, {0.5, -1.5}, {0, -2.366}, {0.366, -2.0}};
  static const int pairs[][2] = {{G, M}, {M, U}, {G, W}, {W, B}, {U, B}};
  frame.Lines(0.5, points, pairs, 5);
}

void RegisterSteelBeamClasses()
{
  // The manager has to exist before classes are placed in it. The common attribute base gets no
  // position, just the beam and the three concrete attributes.
  EnsureMaterialClassManager();
  SetMaterialClass(kSteelBeamPosition, RUNTIME_CLASS(TSteelBeam));
  SetMaterialClass(kHoleSectionAttrPosition, RUNTIME_CLASS(THoleSectionAttr));
  SetMaterialClass(kUniformBuildUpAttrPosition, RUNTIME_CLASS(TUniformBuildUpAttr));
  SetMaterialClass(kSteelRayAttrPosition, RUNTIME_CLASS(TSteelRayAttr));
}
