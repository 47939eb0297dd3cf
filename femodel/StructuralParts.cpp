/*
 * Groups the entities of a frame model into parts: storeys that keep their beams within a narrow
 * band of levels, a part for pillars, and linear members whose elements join end to end. A part is
 * asked through its CanAccept methods, and a storey records or widens its band as it says yes, so
 * for storeys the question changes state. Linear members are sorted again when an entity moves,
 * and abscissas and node names are counted along that order. Loading goes over a record twice,
 * first into a scratch part or locals, so that a truncated record is noticed before the part
 * changes.
 */
#include "femodel/StructuralParts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "femodel/MaterialParts.h"
#include "femodel/MemberGrouping.h"
#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"
#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "graphics/TrfMatrix.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TMaterialFemPart, TPart, 1)
IMPLEMENT_SERIAL(TPostFemPart, TPart, 1)
IMPLEMENT_SERIAL(TFramePart, TPostFemPart, 1)
IMPLEMENT_SERIAL(TPillarsPart, TPostFemPart, 1)
IMPLEMENT_SERIAL(TLinearPart, TPostFemPart, 1)
IMPLEMENT_SERIAL(TBeamPart, TLinearPart, 1)
IMPLEMENT_SERIAL(TPillarPart, TLinearPart, 1)

namespace {

double Dot(const T3DPoint& a, const T3DPoint& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The two levels of an entity's end points along the vertical, ordered.
void EntityLevels(const TEntity& entity, double& z1, double& z2)
{
  T3DPoint p0, p1;
  entity.GetEndPoint(p0, 0);
  entity.GetEndPoint(p1, 1);
  const T3DPoint& v = GetGlobalVertical();
  z1 = Dot(v, p0);
  z2 = Dot(v, p1);
  if (z2 < z1)
    std::swap(z1, z2);
}

// Only loading asks for the version. Storing writes the newest layout unconditionally, so a field
// added to a storing branch needs its own version test in the loading branch.
int FileVersion()
{
  return GetClassFileVersion(kMaterialManagerNumber);
}

// Reads a record into a scratch part first and, when the whole of it
// reads, again into the part itself: a record that fails half-way leaves
// the part as it was.
template <class Part, class ReadOwn> void ReadWhole(Part& part, CArchive& ar, ReadOwn readOwn)
{
  // The archive is read again from here, so it must be able to seek backwards. readOwn also runs
  // twice, and its second run has to overwrite what the first left in captured variables, not add
  // to it.
  const size_t start = ar.Position();
  {
    Part probe;
    probe.TPart::Serialize(ar);
    readOwn(probe, ar);
    probe.GetSubParts().clear();
    probe.RemoveAll(0, 0);
  }
  ar.Seek(start);
  // The call is qualified to stay with TPart's own record; a virtual call would land in the
  // derived Serialize, which called this function, and recurse without end.
  part.TPart::Serialize(ar);
  readOwn(part, ar);
}

} // namespace

// A storey's band may be at most this wide in total; a member's end points may spread over less
// than twice as much.
double GetLevelTolerance()
{
  return 0.5 * GetBaseUnitInverse(uqLength);
}

// The order of the part's entities is kept, which GetNodeIndex relies on to number nodes along the
// member.
void CollectBeams(TPart& part, std::vector<TPostBeam*>& beams)
{
  beams.clear();
  for (TEntity* e : part.GetEntities())
    if (auto* beam = dynamic_cast<TPostBeam*>(e))
      beams.push_back(beam);
}

// ------------------------------------------------------------ TMaterialFemPart

TMaterialFemPart::TMaterialFemPart(const std::string& name, int id, int kind) : TPart(name, id, kind, 1)
{
  SetFlags(GetFlags() | pfFemPart);
}

void TMaterialFemPart::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TPart::Serialize(ar);
    ar << std::int32_t(m_marker);
    return;
  }
  const bool withMarker = FileVersion() >= kMarkerWordFrom;
  // Stays 0 for files older than the marker word, since the lambda then reads nothing.
  std::int32_t marker = 0;
  ReadWhole(*this, ar, [&](TMaterialFemPart&, CArchive& in) {
    if (withMarker)
      in >> marker;
  });
  // The member is assigned only after both passes succeeded. A nonzero marker adds the flag; a
  // zero one does not clear a flag that is already set.
  m_marker = marker;
  if (m_marker != 0)
    SetFlags(GetFlags() | pfMarked);
}

// ------------------------------------------------------------ TPostFemPart

TPostFemPart::TPostFemPart()
{
  SetFlags(GetFlags() | pfFemPart);
}

TPostFemPart::TPostFemPart(int material, const std::string& name, int id, int kind)
    : TPart(name, id, kind, 1), m_material(material)
{
  SetFlags(GetFlags() | pfFemPart);
}

TPostFemPart::~TPostFemPart() = default;

void TPostFemPart::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TPart::Serialize(ar);
    ar << std::int32_t(m_material);
    if (m_setting)
      WriteObjectById(ar, *m_setting);
    else
      ar << std::int32_t(-1);
    return;
  }
  const bool withSetting = FileVersion() >= kPartSettingFrom;
  std::int32_t material = kMaterialNone;
  std::unique_ptr<CObject> setting;
  auto readOwn = [&](TPart&, CArchive& in) {
    in >> material;
    // Drops the object made by the first pass, so the second starts from null and a record without
    // a setting ends with none.
    setting.reset();
    if (!withSetting)
      return;
    // The identifier is looked at first because -1 stands for "no setting". For any other value
    // the archive goes back, as the object reader takes the identifier itself.
    const size_t at = in.Position();
    std::int32_t id;
    in >> id;
    if (id == -1)
      return;
    in.Seek(at);
    // Only the settings class of manager 4 (or a class derived from it).
    setting = ReadObjectById(in, GetMaterialClass(kPartSettingPosition));
  };
  // The cast makes the scratch part a plain TPart, which is enough because readOwn writes to the
  // captured locals and not to the part.
  ReadWhole(static_cast<TPart&>(*this), ar, readOwn);
  m_material = material;
  m_setting = std::move(setting);
}

// The virtual Rearrange picks the order: beam and pillar members sort their chain again.
TPart* TPostFemPart::OnEntityMoved(int code)
{
  Rearrange(code);
  return nullptr;
}

// The material can be set once, while it is still kMaterialNone; later calls return 0 and change
// nothing, even when they name the same kind.
int TPostFemPart::SetMaterialKind(int kind)
{
  if (m_material != kMaterialNone)
    return 0;
  m_material = kind;
  return 1;
}

void TPostFemPart::SetPartSetting(std::unique_ptr<CObject> setting)
{
  m_setting = std::move(setting);
}

// ------------------------------------------------------------ TFramePart

TFramePart::TFramePart() : m_lowest(DBL_MAX), m_highest(DBL_MAX) {}

// The widest possible pair, -DBL_MAX to DBL_MAX, is the mark for "no level yet" that HasLevel
// tests. The first accepted entity or sub-part replaces it.
TFramePart::TFramePart(int material, const std::string& name, int id)
    : TPostFemPart(material, name, id, kFramePartKind), m_lowest(-DBL_MAX), m_highest(DBL_MAX)
{
}

void TFramePart::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TPostFemPart::Serialize(ar);
    ar << m_lowest << m_highest;
    return;
  }
  // The base reads whole on its own; the levels are checked before it.
  const size_t start = ar.Position();
  {
    // The scratch part has the base class, so it consumes exactly the base section and leaves the
    // archive at the two levels.
    TPostFemPart probe;
    probe.Serialize(ar);
    probe.GetSubParts().clear();
    probe.RemoveAll(0, 0);
  }
  double lowest, highest;
  ar >> lowest >> highest;
  // Infinity and NaN are refused, but DBL_MAX and -DBL_MAX are finite, so a storey stored without
  // a level loads as such.
  if (!std::isfinite(lowest) || !std::isfinite(highest))
    throw CArchiveException(CArchiveException::badIndex, "a storey's level is not a number");
  ar.Seek(start);
  TPostFemPart::Serialize(ar);
  ar >> m_lowest >> m_highest;
}

// Exact comparison is enough here: the limits are assigned and archived as they are, never
// computed.
bool TFramePart::HasLevel() const
{
  return !(m_lowest == -DBL_MAX && m_highest == DBL_MAX);
}

// Tests the range z1 to z2 and, on success, stores it. The first range sets the band and must be
// narrower than the tolerance t; later ones may widen it to t. With t = 10 and a band of 100 to
// 104, d is 3, so ranges inside 97 to 107 pass; after accepting 97 to 98 the band is 97 to 104 and
// d falls to 1.5. The negated comparisons also turn away NaN.
int TFramePart::AcceptLevels(double z1, double z2)
{
  const double t = GetLevelTolerance();
  if (!HasLevel()) {
    if (!(z2 - z1 < t))
      return 0;
    m_lowest = z1;
    m_highest = z2;
    return 1;
  }
  // What is left of the tolerance, half on either side: the band never
  // grows wider than t.
  const double d = (t - (m_highest - m_lowest)) / 2;
  if (!(m_lowest - d <= z1 && m_highest + d >= z2))
    return 0;
  m_lowest = std::min(m_lowest, z1);
  m_highest = std::max(m_highest, z2);
  return 1;
}

// Takes material parts and beam members, judged by the end points of all entities the iterator
// finds under the part. A part without any is refused, as it has no level to compare. Accepting it
// may widen the storey's band.
int TFramePart::CanAcceptSubPart(TPart* part)
{
  if (!dynamic_cast<TMaterialFemPart*>(part) && !dynamic_cast<TBeamPart*>(part))
    return 0;
  T3DBox box;
  box.Reset();
  TPartIterator it;
  it.Init(part, part);
  for (; it.GetEntity(); it.Next()) {
    T3DPoint p;
    for (int i = 0; i < 2; ++i) {
      it.GetEntity()->GetEndPoint(p, i);
      box.Extend(p);
    }
  }
  if (IsBoxEmpty(box))
    return 0;
  const T3DPoint& v = GetGlobalVertical();
  // The box corners are ordered along the global axes, so the projections come out reversed when
  // the vertical points in a negative direction.
  double z1 = Dot(v, box.min), z2 = Dot(v, box.max);
  if (z2 < z1)
    std::swap(z1, z2);
  return AcceptLevels(z1, z2);
}

// Pillars are refused before the levels are looked at, so they cannot affect the band.
int TFramePart::CanAcceptEntity(TEntity* entity)
{
  auto* beam = dynamic_cast<TPostBeam*>(entity);
  if (!beam || beam->IsPillar())
    return 0;
  double z1, z2;
  EntityLevels(*beam, z1, z2);
  return AcceptLevels(z1, z2);
}

// Rebuilds the band from the beam members alone, starting from inverted limits so that the first
// member sets both. An empty member returns the same inverted limits and so leaves the result as
// it is.
void TFramePart::RecomputeLevels()
{
  m_lowest = DBL_MAX;
  m_highest = -DBL_MAX;
  for (TPart* sub : GetSubParts())
    if (auto* member = dynamic_cast<TBeamPart*>(sub)) {
      double lowest, highest;
      member->GetLevelRange(lowest, highest);
      m_lowest = std::min(m_lowest, lowest);
      m_highest = std::max(m_highest, highest);
    }
}

// Boxes the beam ends in axes whose normal is the global vertical, and puts the frame's origin at
// the box's minimum corner, with the first two of those axes as its directions. Without beams the
// box collapses to zero.
void TFramePart::GetPlanFrame(TTrfMatrix& frame)
{
  T3DFrame local;
  local.SetFromNormal(T3DPoint(), GetGlobalVertical());
  T3DBox box;
  box.Reset();
  TPartIterator it;
  it.Init(this, this);
  for (; it.GetEntity(); it.Next())
    if (auto* beam = dynamic_cast<TBeam*>(it.GetEntity())) {
      T3DPoint p;
      for (int i = 0; i < 2; ++i) {
        beam->GetEndPoint(p, i);
        box.Extend(TransformPoint(local.m, p));
      }
    }
  if (IsBoxEmpty(box))
    box.Set(0, 0, 0, 0, 0, 0);
  frame.SetFromAxes(TransformPointRowMajor(local.m, box.min), local.GetAxis(0), local.GetAxis(1));
}

// ------------------------------------------------------------ TPillarsPart

TPillarsPart::TPillarsPart(int material, const std::string& name, int id)
    : TPostFemPart(material, name, id, kPillarsPartKind)
{
}

int TPillarsPart::CanAcceptSubPart(TPart* part)
{
  return dynamic_cast<TPillarPart*>(part) != nullptr;
}

int TPillarsPart::CanAcceptEntity(TEntity* entity)
{
  auto* beam = dynamic_cast<TPostBeam*>(entity);
  return beam && beam->IsPillar();
}

// ------------------------------------------------------------ TLinearPart

TLinearPart::TLinearPart(int material, const std::string& name, int id, int kind)
    : TPostFemPart(material, name, id, kind)
{
}

// The label and node names are first read into locals, after a scratch part has consumed the base
// section. Only then does the archive go back and fill the part itself.
void TLinearPart::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TPostFemPart::Serialize(ar);
    ar << m_label;
    ar.WriteCount(m_nodeNames.size());
    for (const std::string& name : m_nodeNames)
      ar << name;
    return;
  }
  auto readOwn = [](CArchive& in, std::string& label, std::vector<std::string>& names) {
    in >> label;
    // Each name takes at least its length byte.
    const std::uint64_t count = in.ReadCount(1);
    names.clear();
    names.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
      names.push_back(in.ReadString());
  };
  const size_t start = ar.Position();
  {
    TPostFemPart probe;
    probe.Serialize(ar);
    probe.GetSubParts().clear();
    probe.RemoveAll(0, 0);
  }
  std::string label;
  std::vector<std::string> names;
  readOwn(ar, label, names);
  ar.Seek(start);
  TPostFemPart::Serialize(ar);
  readOwn(ar, m_label, m_nodeNames);
}

int TLinearPart::GetBeamCount()
{
  std::vector<TPostBeam*> beams;
  CollectBeams(*this, beams);
  return int(beams.size());
}

// Counts every entity, whatever its class, whereas GetBeamCount counts only TPostBeam objects.
// Returns -1 if the beam is not in the part.
int TLinearPart::GetBeamIndex(const TEntity* beam)
{
  int i = 0;
  for (const TEntity* e : GetEntities()) {
    if (e == beam)
      return i;
    ++i;
  }
  return -1;
}

namespace {

// A station a rounding error past a length still lies on it: lengths are
// computed from coordinates and added up element after element.
constexpr double kRelativeLengthTolerance = 1e-9;

} // namespace

// Turns a station on one beam into a distance along the member by adding the lengths of the beams
// before it. With beams of 3 and 4, x = 1 on the second gives 4. A station within the tolerance
// outside the beam is clamped to its end; one further out, or a beam of another part, returns 0
// and leaves out untouched.
int TLinearPart::GetAbscissa(const TPostBeam* beam, double x, double& out)
{
  if (!beam)
    return 0;
  const double length = beam->GetLength();
  const double tolerance = kRelativeLengthTolerance * length;
  if (!(x >= -tolerance && x <= length + tolerance))
    return 0;
  double before = 0;
  for (TEntity* e : GetEntities())
    if (auto* b = dynamic_cast<TPostBeam*>(e)) {
      if (b == beam) {
        out = before + std::clamp(x, 0.0, length);
        return 1;
      }
      before += b->GetLength();
    }
  return 0;
}

// Goes from a distance along the member back to a beam and a station on it. With beams of 3 and 4,
// a = 5 gives the second beam at 2, while a = 3 gives the first at 3: a joint belongs to the
// earlier beam. Beyond the total length plus tolerance the result is 0 with a null beam.
int TLinearPart::FindBeamAt(double a, TPostBeam*& beam, double& x)
{
  double total = 0;
  for (TEntity* e : GetEntities())
    if (auto* b = dynamic_cast<TPostBeam*>(e))
      total += b->GetLength();
  const double tolerance = kRelativeLengthTolerance * total;
  double before = 0;
  for (TEntity* e : GetEntities())
    if (auto* b = dynamic_cast<TPostBeam*>(e)) {
      if (before + b->GetLength() + tolerance >= a) {
        beam = b;
        // The tolerance can admit a distance just past the beam's end, so the station is held to
        // its length.
        x = std::min(a - before, b->GetLength());
        return 1;
      }
      before += b->GetLength();
    }
  beam = nullptr;
  x = 0;
  return 0;
}

// The limits are filled in whatever the result; the return value only says whether the end points
// are nearly level. With no entities the limits stay inverted, lowest above highest.
int TLinearPart::GetLevelRange(double& lowest, double& highest)
{
  lowest = DBL_MAX;
  highest = -DBL_MAX;
  for (TEntity* e : GetEntities()) {
    double z1, z2;
    EntityLevels(*e, z1, z2);
    lowest = std::min(lowest, z1);
    highest = std::max(highest, z2);
  }
  return highest - lowest < 2 * GetLevelTolerance();
}

int TLinearPart::GetNodeIndex(const TEntity* node)
{
  std::vector<TPostBeam*> beams;
  CollectBeams(*this, beams);
  int counter = 0;
  const size_t count = beams.size();
  for (size_t k = 0; k < count; ++k) {
    const TPostBeam* b = beams[k];
    const int n = b->GetMemberNodeCount();
    // A beam whose axis runs against the member is walked from its last node to its first, so that
    // the numbers rise in one direction along the chain.
    const bool forward = b->GetAxisSign() > 0;
    for (int c = 0; c < n; ++c) {
      if (b->GetMemberNode(forward ? c : n - 1 - c) == node)
        return counter;
      // The far node of an inner beam is the next beam's first.
      if (c == n - 1 && k + 1 < count)
        break;
      ++counter;
    }
    ++counter;
  }
  return -1;
}

// Returns 0 for a node outside the member, for one past the end of the list and for an empty name
// alike; the name is cleared in each case.
int TLinearPart::GetNodeName(const TEntity* node, std::string& name)
{
  name.clear();
  const int index = GetNodeIndex(node);
  if (index == -1 || index >= int(m_nodeNames.size()))
    return 0;
  name = m_nodeNames[size_t(index)];
  return !name.empty();
}

// Names are kept by position, not by node, so after the chain is reordered a name stays with its
// position. The list grows only as far as needed: naming index 4 in an empty list makes five
// entries, and the four empty ones read as unnamed.
int TLinearPart::SetNodeName(const TEntity* node, const std::string& name)
{
  const int index = GetNodeIndex(node);
  if (index == -1)
    return 0;
  if (index >= int(m_nodeNames.size()))
    m_nodeNames.resize(size_t(index) + 1);
  m_nodeNames[size_t(index)] = name;
  return 1;
}

// Compares class and number of entities only, not geometry or sections. A part is not similar to
// itself.
int TLinearPart::IsSimilar(TPart* part)
{
  return part != this && part && part->GetRuntimeClass() == GetRuntimeClass() &&
         part->GetEntities().size() == GetEntities().size();
}

int TLinearPart::AcceptsElement(TEntity* entity, bool pillar)
{
  auto* beam = dynamic_cast<TPostBeam*>(entity);
  return beam && bool(beam->IsPillar()) == pillar && CanChainIntoMember(beam);
}

// The first element is always welcome. Later ones need a beam of this member linked to one of
// their end nodes that CanChainMember agrees to join; touching at one end is enough. An end node
// without a link list is passed over.
int TLinearPart::CanChainIntoMember(TPostBeam* candidate)
{
  if (GetEntities().empty())
    return 1;
  // The member's beams at the candidate's ends are those linked to its
  // end nodes.
  for (int i = 0; i < 2; ++i) {
    TNode* node = candidate->GetEndNode(i);
    if (!node || !node->HasLinkList())
      continue;
    for (TParameter* linked : node->GetLinks()) {
      if (linked == candidate)
        continue;
      auto* beam = dynamic_cast<TPostBeam*>(linked);
      double angle;
      // The angle is only an output that the call requires; the decision rests on its return
      // value.
      if (beam && beam->GetPart() == this && CanChainMember(candidate, beam, angle))
        return 1;
    }
  }
  return 0;
}

// CanAcceptSubPart is virtual and leads back here in both member classes, so the test descends the
// whole tree: one sub-part of another class at any depth refuses it all. A material part without
// sub-parts passes.
int TLinearPart::AcceptsMaterialTree(TPart* part)
{
  if (!dynamic_cast<TMaterialFemPart*>(part))
    return 0;
  for (TPart* sub : part->GetSubParts())
    if (!CanAcceptSubPart(sub))
      return 0;
  return 1;
}

// ------------------------------------------------------------ members

TBeamPart::TBeamPart(int material, const std::string& name, int id)
    : TLinearPart(material, name, id, kBeamPartKind)
{
}

int TBeamPart::CanAcceptSubPart(TPart* part)
{
  return AcceptsMaterialTree(part);
}

int TBeamPart::CanAcceptEntity(TEntity* entity)
{
  return AcceptsElement(entity, false);
}

// The move code is ignored, as the whole chain is sorted again whatever moved. The second argument
// is 0 here and 1 for pillars.
int TBeamPart::Rearrange(int)
{
  return OrderChain(GetEntities(), 0);
}

TPillarPart::TPillarPart(int material, const std::string& name, int id)
    : TLinearPart(material, name, id, kPillarPartKind)
{
}

int TPillarPart::CanAcceptSubPart(TPart* part)
{
  return AcceptsMaterialTree(part);
}

int TPillarPart::CanAcceptEntity(TEntity* entity)
{
  return AcceptsElement(entity, true);
}

int TPillarPart::Rearrange(int)
{
  return OrderChain(GetEntities(), 1);
}

// The manager has to exist before its positions are filled, hence the first call. Positions
// identify classes when objects are read, so a class should keep its number.
void RegisterStructuralPartClasses()
{
  EnsureMaterialClassManager();
  SetMaterialClass(11, RUNTIME_CLASS(TMaterialFemPart));
  SetMaterialClass(12, RUNTIME_CLASS(TFramePart));
  SetMaterialClass(13, RUNTIME_CLASS(TBeamPart));
  SetMaterialClass(14, RUNTIME_CLASS(TPillarPart));
  SetMaterialClass(52, RUNTIME_CLASS(TPillarsPart));
  RegisterMaterialPartClasses();
}
