/*
 * Implements a beam that may stand for a whole chain of beams, held in m_superBeam, and that
 * carries one verification record per design code. With a chain, geometry, result and verification
 * queries go to it; without one they go to TBeam, after the current code's record in the case of
 * section checks. AssignSuperBeam installs a chain, and CopyFrom then clones the records, points
 * the chain's beams back through m_linkedMember and moves the node links to the member. After
 * loading, Notify with code 5 must run before linked beams can be used, since the archive holds
 * only their ids.
 */
#include "femodel/PostBeam.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "femodel/BeamProperty.h"
#include "femodel/DesignComponentMap.h"
#include "femodel/ExtBeamData.h"
#include "femodel/FemViewSetting.h"
#include "femodel/MemberGrouping.h"
#include "femodel/ModelFem.h"
#include "femodel/StructuralParts.h"
#include "femodel/SuperBeam.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "sections/ILTRegions.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(TPostBeam, TBeam, 1)

namespace {

// acos(0.5) is a third of pi, so three times it gives pi.
const double kPi = 3.0 * std::acos(0.5);

TSectionScopeOpen g_scopeOpen = nullptr;
TSectionScopeClose g_scopeClose = nullptr;
// Shared by all beams: BeginSectionScope raises it and EndSectionScope lowers it, never below
// zero.
int g_scopeNesting = 0;

T3DPoint Unit(const T3DPoint& v)
{
  const double length = v.Length();
  // A vector without length gives the zero vector instead of a division by zero; the sign tests
  // below then see a dot product of 0 and take their negative branch.
  return length > 0 ? ScaleVector3D(1.0 / length, v) : T3DPoint();
}

// acos of a value that rounding may have pushed past 1 in size.
double ClampedAcos(double a)
{
  // For an argument such as 1.0000000000000002, acos would answer NaN, which would spread through
  // the whole angle.
  if (std::fabs(a) > 1.0)
    a = a > 0 ? 1.0 : -1.0;
  return std::acos(a);
}

int ManagerVersion()
{
  return GetClassFileVersion(kMaterialManagerNumber);
}

} // namespace

IPostBeamModel* GetPostBeamModel()
{
  // Null when there is no current model or when it does not implement the interface, so callers
  // must test the answer.
  return dynamic_cast<IPostBeamModel*>(GetCurrentModelFem());
}

void SetSectionScopeHooks(TSectionScopeOpen open, TSectionScopeClose close)
{
  g_scopeOpen = open;
  g_scopeClose = close;
}

int GetPostBeamState(TBeam& beam)
{
  auto* post = dynamic_cast<TPostBeam*>(&beam);
  // A record exists only for the current design code here; a plain TBeam, no code in force or an
  // empty slot all lead to -1.
  TExtBeamData* record = post ? post->GetExtBeamData() : nullptr;
  if (!record)
    return -1;
  // The state shown is that of the case shown.
  record->Refresh(*post);
  return record->GetState();
}

int MapComponentToLocal(const TPostBeam& beam, int component, int* sign)
{
  // The mapping depends on how the section is turned about the beam's axis, so the rotation angle
  // is worked out anew at each call.
  return MapDesignComponent(component, beam.GetRotationAngle(), sign);
}

bool IsBendingAboutStrongAxis(const TPostBeam& beam)
{
  // The depth the design plane bends against the width across it; a
  // section without an outline stands upright.
  const T2DPoint plane = beam.GetSectionPlane();
  const double depth = SectionDepthAlong(beam, plane),
               width = SectionDepthAlong(beam, T2DPoint(-plane.y, plane.x));
  // With the plane (0, 1), an outline 300 wide and 500 high gives depth 500 and width 300, hence
  // true; with the plane (1, 0) the two change places and the answer is false.
  if (depth > 0 && width > 0)
    return depth >= width;
  return std::fabs(plane.y) > std::fabs(plane.x);
}

double SectionDepthAlong(const TPostBeam& beam, const T2DPoint& direction)
{
  // Projects each outline point on the direction and answers the spread of the projections. The
  // direction must have length 1 for the result to be a length: along (0, 1), points with y from
  // -200 to 300 give 500. No section, region, outline or point gives 0, which callers read as an
  // unknown depth.
  TSection* section = beam.GetSection();
  TRegion* region = section ? section->GetRegion() : nullptr;
  TPolygonArray* outline = region ? region->GetOutline() : nullptr;
  if (!outline)
    return 0.0;
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (const auto& polygon : *outline)
    if (polygon)
      for (const T2DPoint& p : *polygon) {
        const double v = p.x * direction.x + p.y * direction.y;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
  // The limits start crossed, so an outline without points still has hi below lo here.
  return hi >= lo ? hi - lo : 0.0;
}

// ------------------------------------------------------------ TPostBeam

TPostBeam::TPostBeam() = default;

TPostBeam::TPostBeam(int startNode, int endNode, int refNode, int property, int releases, double angle)
    : TBeam(startNode, endNode, refNode, property, releases, angle)
{
}

TPostBeam::~TPostBeam() = default;

void TPostBeam::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TBeam::Serialize(ar);
    ar << std::int32_t(m_memberType) << std::uint8_t(m_superBeam ? 1 : 0);
    if (m_superBeam)
      m_superBeam->Serialize(ar);
    // After loading and before Notify the link is still only an id; writing the pending id keeps
    // it when the model is saved in that state.
    const int linked = m_linkedMember ? m_linkedMember->GetId() : m_pendingLinkedId;
    ar << std::int32_t(linked) << std::int32_t(m_halfSection);
    return;
  }
  // Loading goes through ReadRecordWhole, which is handed ReadRecord as the step that reads a
  // beam.
  ReadRecordWhole(*this, ar, [](TPostBeam& beam, CArchive& in) { beam.ReadRecord(in); });
}

void TPostBeam::ReadRecord(CArchive& ar)
{
  // The order of reads mirrors Serialize: base, member type, presence byte, chain if present,
  // linked id, half section. The values after the base are gathered in locals and assigned only
  // once all reads are done.
  TBeam::Serialize(ar);
  std::int32_t type = 0;
  std::uint8_t present = 0;
  ar >> type >> present;
  std::unique_ptr<TSuperBeam> superBeam;
  if (present) {
    superBeam = std::make_unique<TSuperBeam>();
    superBeam->Serialize(ar);
  }
  // Older archives lack the last two fields. Each is read only above its own version limit, and a
  // field that was not read leaves the member at its present value.
  const int version = ManagerVersion();
  std::int32_t linked = -1, half = m_halfSection;
  const bool withLinked = version > kLinkedMemberAfter;
  if (withLinked)
    ar >> linked;
  if (version > kHalfSectionAfter)
    ar >> half;
  m_memberType = type;
  if (present)
    m_superBeam = std::move(superBeam);
  if (withLinked) {
    // The old pointer is dropped with the new id, so that no beam from before the load is taken
    // for the linked one.
    m_linkedMember = nullptr;
    m_pendingLinkedId = linked;
  }
  m_halfSection = half;
}

void TPostBeam::Update()
{
  TBeam::Update();
  for (const auto& record : m_records)
    if (record)
      record->Update();
  if (m_superBeam)
    m_superBeam->Update();
}

int TPostBeam::Notify(int code, int a, std::intptr_t b)
{
  // Other codes are answered with 1 and do not reach TBeam.
  if (code != 5)
    return 1;
  ICadDocument* document = GetGlobalDocument();
  TPart* root = document ? document->GetRootPart() : nullptr;
  TEntityMap* map = root ? root->GetEntityMap() : nullptr;
  auto find = [map](int id) -> TEntity* {
    if (!map)
      return nullptr;
    const auto it = map->find(id);
    return it == map->end() ? nullptr : it->second;
  };
  const int id = m_pendingLinkedId;
  // The id is cleared before the lookup, so a second notification does not resolve it again. An id
  // that is missing from the map, or that belongs to something other than a TPostBeam, leaves the
  // link null.
  m_pendingLinkedId = -1;
  if (id != -1)
    m_linkedMember = dynamic_cast<TPostBeam*>(find(id));
  // The chain also loads as ids; they are resolved through the same map, and only while some are
  // pending.
  if (m_superBeam && !m_superBeam->GetPendingIds().empty())
    m_superBeam->ResolveBeams([&find](int beamId) { return dynamic_cast<TBeam*>(find(beamId)); });
  return TBeam::Notify(code, a, b);
}

int TPostBeam::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  auto* context = dynamic_cast<TDoubleDC*>(dc);
  if (!context)
    return 0;
  const CFemViewSetting* settings = g_femViewSettingInUse;
  TPart* part = GetPart();
  // Inside a beam or pillar part, or when the model switch is set, the beam is drawn in full with
  // its chain mark. Elsewhere it is a single line between its end points, in display units.
  const bool memberPart = dynamic_cast<TBeamPart*>(part) || dynamic_cast<TPillarPart*>(part);
  if (memberPart || (settings && settings->StyleRecord1.modelSwitch != 0)) {
    if (!TBeam::Draw(dc, stateFlags, unused))
      return 0;
    if (m_superBeam && settings) {
      TAttributeSuperBeam mark;
      mark.SetOwner(this);
      mark.Draw(dc, settings);
    }
    return 1;
  }
  TEntity::Draw(dc, 0);
  const double v = GetDisplayUnitFactor(0);
  T3DPoint p0, p1;
  GetEndPoint(p0, 0);
  GetEndPoint(p1, 1);
  // A selected beam keeps the colour already set on the context; any other is greyed. The default
  // colour is put back after the line, so that the grey does not reach later drawing.
  if (!(m_flags & efSelected))
    context->SetColor(1, kColorGreyed);
  context->DrawLine(ScaleVector3D(v, p0), ScaleVector3D(v, p1));
  context->SetColor(1, kColorDefault);
  return 1;
}

int TPostBeam::IsVisible() const
{
  // A beam bound to a chain's member answers 1 before its own flag or property is looked at.
  if (m_linkedMember)
    return 1;
  if (!TEntity::IsVisible())
    return 0;
  const TBeamProperty* property = GetProperty();
  // Bit 4 of the property's attribute stands for visible here, as bit 2 stands for enabled in
  // IsEnabled; a beam without a property is neither.
  return property && (property->m_attribute & 4) ? 1 : 0;
}

int TPostBeam::IsEnabled() const
{
  if (const TPart* part = GetPart(); part && !part->IsFlagInForce(0x80))
    return 0;
  const TBeamProperty* property = GetProperty();
  return property && (property->m_attribute & 2) ? 1 : 0;
}

void TPostBeam::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  if (m_superBeam)
    rect = m_superBeam->GetScreenRect(view);
  else
    TBeam::GetBoundingRect(rect, view);
}

void TPostBeam::GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const
{
  if (m_superBeam)
    box = m_superBeam->GetExtents(transform, flags);
  else
    TBeam::GetBoundingBox(box, transform, flags);
}

int TPostBeam::GetDistance(const T3DPoint& p, double& distance, T3DPoint* nearest, int flags) const
{
  if (!m_superBeam)
    return TBeam::GetDistance(p, distance, nearest, flags);
  // The nearest of the chain's beams.
  int found = 0;
  for (const TBeam* beam : m_superBeam->GetBeams()) {
    double d = 0;
    T3DPoint q;
    // The first beam that answers is taken whatever the caller left in distance; from then on only
    // a smaller value replaces it. With answers 5, 3 and 4 the result is 3 and its nearest point.
    if (beam->GetDistance(p, d, &q, flags) && (!found || d < distance)) {
      found = 1;
      distance = d;
      if (nearest)
        *nearest = q;
    }
  }
  return found;
}

int TPostBeam::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  return m_superBeam ? m_superBeam->IntersectsFence(fence, view, point)
                     : TBeam::IntersectsFence(fence, view, point);
}

TEntity* TPostBeam::SetSecondFlag(int on)
{
  if (m_superBeam) {
    // The base version is called by name on each beam. The override would look for the beam's
    // twin, which can be this very member, and set the flag there instead of on the beam.
    for (TBeam* beam : m_superBeam->GetBeams())
      beam->TEntity::SetSecondFlag(on);
    return TEntity::SetSecondFlag(on);
  }
  if (TPostBeam* twin = GetTwinBeam())
    return twin->TEntity::SetSecondFlag(on);
  return TEntity::SetSecondFlag(on);
}

TEntity* TPostBeam::SetVisible(int on)
{
  if (m_superBeam) {
    // As with the second flag, the qualified call keeps a beam from passing the change back to
    // this member through its twin.
    for (TBeam* beam : m_superBeam->GetBeams())
      beam->TEntity::SetVisible(on);
  } else if (TPostBeam* twin = GetTwinBeam()) {
    twin->TEntity::SetVisible(on);
  }
  return TEntity::SetVisible(on);
}

void TPostBeam::DrawVerificationExtras(TDoubleDC* dc, const CFemViewSetting* settings)
{
  if (TExtBeamData* record = GetExtBeamData())
    record->DrawExtras(*this, dc, 0, settings);
}

T3DPoint TPostBeam::PointAt(T3DPoint& out, double x, const T3DPoint* direction) const
{
  // With a chain, x and direction are not used: the chain supplies the point itself.
  if (m_superBeam)
    return out = m_superBeam->PointAt();
  return TBeam::PointAt(out, x, direction);
}

T2DPoint TPostBeam::GetSectionPlane() const
{
  // The solver's "Momento M1" (component 6) is the moment of the plane of
  // local axis 1, section x: its slope is "Taglio V1", it bends the beam
  // with EI22 and its stresses vary along x, a positive M1 compressing the
  // side x points to. "Momento M2" likewise along axis 2, section y. The
  // vertical moment is one of the two, turned by its sign to sagging
  // positive: the plane points to the face sagging compresses.
  int sign = 1;
  const int local = ::MapComponentToLocal(*this, kVerticalMomentId, &sign);
  // Component 6 with sign -1 gives (-1, 0); any other local component gives (0, sign). The result
  // is thus a unit vector along a section axis, as SectionDepthAlong needs.
  return local == 6 ? T2DPoint(sign, 0.0) : T2DPoint(0.0, sign);
}

double TPostBeam::GetRotationAngle() const
{
  const T3DPoint& v = GetGlobalVertical();
  const T3DPoint& e1 = m_axes[0];
  const T3DPoint& e3 = m_axes[2];
  double angle;
  if (IsPillar()) {
    // For a pillar the angle is measured between global X and local axis 1, and its sign tells on
    // which side of the vertical the turn goes.
    const double s = Unit(T3DPoint(1, 0, 0).CrossProduct(e1)).Dot(v) > 0 ? 1.0 : -1.0;
    angle = s * ClampedAcos(e1.x);
  } else {
    // For other beams the reference is the horizontal direction across the beam, at right angles
    // to both its axis and the vertical.
    T3DPoint h = Unit(e3.CrossProduct(v));
    // Along the vertical the cross product vanishes: a turned vertical
    // gives the reference instead.
    if (std::fabs(h.x) < 1.0 / 64 && std::fabs(h.y) < 1.0 / 64 && std::fabs(h.z) < 1.0 / 64)
      h = T3DPoint(v.y, v.z, v.x).CrossProduct(e3);
    const double s = Unit(e1.CrossProduct(h)).Dot(e3) > 0 ? 1.0 : -1.0;
    // When h and e1 are at right angles, s = 1 gives pi - pi/2 = pi/2, and s = -1 gives 3pi/2,
    // which the step below brings to -pi/2. The result lies between -pi and pi.
    angle = kPi - s * ClampedAcos(h.Dot(e1));
  }
  if (std::fabs(angle) > kPi)
    angle -= 2 * kPi;
  return angle;
}

TBeamProperty* TPostBeam::GetProperty() const
{
  // The low 24 bits of m_halfSection are a property index and the bits above them the kind, so
  // 0x1000007 means kind 1 and property 7.
  if (GetHalfSectionKind() != 0) {
    TModelFem* model = GetCurrentModelFem();
    const int index = m_halfSection & 0xFFFFFF;
    // The design catalogue, if there is one, settles the answer even when it is null. This is the
    // same choice of catalogue as in SetHalfSection, where the index was handed out; the two must
    // agree or the index would point into the wrong list.
    if (IPostBeamModel* post = GetPostBeamModel())
      if (CCatalogue<TBeamProperty, 1>* design = post->GetDesignCatalogue())
        return design->GetAt(index);
    if (model && index < model->GetBeamPropertyCount())
      return model->FindBeamProperty(index, 0);
  }
  return TBeam::GetProperty();
}

int TPostBeam::RefreshVerification()
{
  for (const auto& record : m_records)
    if (record)
      record->Refresh(*this);
  return 1;
}

int TPostBeam::ComputeLocalAxes()
{
  // Gives TBeam's computation a fixed answer of 1.
  TBeam::ComputeLocalAxes();
  return 1;
}

int TPostBeam::GetResultsAt(double values[6], double x) const
{
  return m_superBeam ? m_superBeam->GetResultsAt(values, x) : TBeam::GetResultsAt(values, x);
}

int TPostBeam::GetComponentAt(const TElementValue& component, double x, double& value, double& second) const
{
  return m_superBeam ? m_superBeam->GetComponentAt(component, x, value, second)
                     : TBeam::GetComponentAt(component, x, value, second);
}

int TPostBeam::GetComponentExtremes(const TElementValue& component, int which, double& value,
                                    double& position) const
{
  return m_superBeam ? m_superBeam->GetComponentExtremes(component, which, value, position)
                     : TBeam::GetComponentExtremes(component, which, value, position);
}

int TPostBeam::ReadResults(int quantity, int* count, double* positions, double* values, double* secondValues)
{
  return m_superBeam ? m_superBeam->ReadResults(quantity, count, positions, values, secondValues)
                     : TBeam::ReadResults(quantity, count, positions, values, secondValues);
}

int TPostBeam::VerifySectionAt(const std::string& component, double x, const T2DPoint& point, double& value)
{
  if (m_superBeam)
    return m_superBeam->VerifySectionAt(component, x, point, value);
  if (TExtBeamData* record = GetExtBeamData()) {
    // The record may leave the question open with kRecordUndecided; only then does the general
    // check of TBeam decide.
    const int answer = record->VerifySectionAt(*this, component, x, point, value);
    if (answer != kRecordUndecided)
      return answer;
  }
  return TBeam::VerifySectionAt(component, x, point, value);
}

int TPostBeam::VerifySectionComponentAt(const std::string& component, int which, double x, T2DPoint& point,
                                        double& value)
{
  if (m_superBeam)
    return m_superBeam->VerifySectionComponentAt(component, which, x, point, value);
  if (TExtBeamData* record = GetExtBeamData()) {
    const int answer = record->VerifySectionComponentAt(*this, component, which, x, point, value);
    if (answer != kRecordUndecided)
      return answer;
  }
  return TBeam::VerifySectionComponentAt(component, which, x, point, value);
}

int TPostBeam::IsSuperBeamConsistent() const
{
  // CheckConsistency answers 0 for a sound chain, so the sense is turned round here. A beam
  // without a chain is not consistent.
  return m_superBeam && m_superBeam->CheckConsistency() == 0 ? 1 : 0;
}

int TPostBeam::AssignSuperBeam(std::unique_ptr<TSuperBeam> superBeam, TPostBeam* source)
{
  // A null or empty chain or a missing source changes nothing; the front and back of the chain are
  // used below without a further test.
  if (!superBeam || !source || superBeam->GetBeams().empty())
    return 0;
  m_superBeam = std::move(superBeam);
  // The member takes the source's number. Once CopyFrom has linked the chain's beams to it,
  // GetTwinBeam recognises it from the source by that equal number, if the source is one of them.
  SetNumber(source->GetNumber());
  // The argument is empty after the move, so the chain is read from the member.
  const std::vector<TBeam*>& chain = m_superBeam->GetBeams();
  // The member runs from the first beam's start to the last beam's end, whichever beam is the
  // source; orientation, property, offsets and half section come from the source.
  m_startNode = chain.front()->m_startNode;
  m_endNode = chain.back()->m_endNode;
  m_refNode = source->m_refNode;
  m_angle = source->m_angle;
  m_property = source->m_property;
  m_offsets = source->m_offsets;
  m_memberType = source->m_memberType;
  std::copy(std::begin(source->m_cosines), std::end(source->m_cosines), m_cosines);
  m_halfSection = source->m_halfSection;
  m_length = 0;
  // The length is the sum over the chain: beams of 3 and 4 make a member of 7.
  for (const TBeam* beam : chain)
    m_length += beam->GetLength();
  // Comes last because CopyFrom needs the chain in place. Without a code it copies the records of
  // all codes.
  return CopyFrom(source, nullptr);
}

namespace {

// A clone of the record handed to the code's component rules.
std::unique_ptr<TExtBeamData> CloneRecord(const TExtBeamData& record, TReferenceRule* code)
{
  std::unique_ptr<TExtBeamData> clone(record.Clone(nullptr));
  // Without a code the clone is returned as it is, with no rule attached.
  if (clone && code)
    for (const auto& rule : code->m_genericRules)
      if (rule)
        rule->AttachBeamData(*clone);
  return clone;
}

} // namespace

int TPostBeam::CopyFrom(TPostBeam* source, TReferenceRule* code)
{
  // Only a beam that already holds a chain can take over a source.
  if (!m_superBeam || !source)
    return 0;
  for (int i = 0; i < 3; ++i)
    m_axes[i] = source->m_axes[i];
  ComputeLocalAxes();
  if (code) {
    // With a code given, just that code's record is replaced, at the code's own index; a source
    // without such a record leaves the slot alone.
    if (const TExtBeamData* record = source->GetExtBeamData(code))
      SetExtBeamData(code->GetIndex(), CloneRecord(*record, code));
  } else {
    IPostBeamModel* model = GetPostBeamModel();
    for (int i = 0; i < source->GetRecordCount(); ++i) {
      const TExtBeamData* record = source->GetRecord(i);
      TReferenceRule* rule = model && i < model->GetDesignCodeCount() ? model->GetDesignCode(i) : nullptr;
      std::unique_ptr<TExtBeamData> clone = record ? CloneRecord(*record, rule) : nullptr;
      if (clone)
        clone->SetBeam(this);
      // An empty slot is appended too, because a record's position is its code's index. The
      // positions match the source's only if m_records was empty before.
      m_records.push_back(std::move(clone));
    }
  }
  RefreshEndConditions();
  const std::vector<TBeam*>& chain = m_superBeam->GetBeams();
  // The nodes are gathered without duplicates, since neighbouring beams share one. A chain of
  // three beams in a row has six beam ends but four nodes, and each node must receive a single
  // link to the member.
  std::vector<TNode*> nodes;
  for (TBeam* beam : chain)
    for (int end = 0; end < 2; ++end)
      if (TNode* node = beam->GetEndNode(end);
          node && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
        nodes.push_back(node);
  // From here the nodes no longer point to the single beams, while the beams themselves point to
  // the member.
  for (TBeam* beam : chain) {
    for (int end = 0; end < 2; ++end)
      if (TNode* node = beam->GetEndNode(end))
        node->RemoveLink(beam);
    if (auto* post = dynamic_cast<TPostBeam*>(beam))
      post->m_linkedMember = this;
  }
  // Bits 6-11 hold the start's freedoms, bits 0-5 the end's.
  if (!chain.empty())
    m_releases = (chain.front()->m_releases & 0xFC0) | (chain.back()->m_releases & 0x3F);
  for (TNode* node : nodes)
    node->AddLink(this, 1);
  return 1;
}

TSection* TPostBeam::BeginSectionScope()
{
  // Without a property nothing is opened: neither the nesting count nor the hook is touched. With
  // one, the hook is called even when the section is null.
  TBeamProperty* property = GetProperty();
  if (!property)
    return nullptr;
  TSection* section = property->GetSection();
  ++g_scopeNesting;
  if (g_scopeOpen)
    g_scopeOpen(section, GetCurrentDesignCode());
  return section;
}

int TPostBeam::EndSectionScope()
{
  if (g_scopeNesting > 0)
    --g_scopeNesting;
  if (g_scopeClose)
    g_scopeClose();
  // Answers how many scopes are still open, 0 after the outermost one.
  return g_scopeNesting;
}

// Gives the beam one half of its T section as a property of its own. The half is made once for
// each pair of kind and property number and then shared through the model's lookup. An unknown
// kind changes nothing and answers 1; a section that is not a simple T, or a missing model,
// answers 0.
int TPostBeam::SetHalfSection(int kind)
{
  if (kind == kHalfSectionNone) {
    m_halfSection = 0;
    return 1;
  }
  if (kind != kHalfSectionFirst && kind != kHalfSectionSecond)
    return 1;
  TModelFem* model = GetCurrentModelFem();
  IPostBeamModel* post = GetPostBeamModel();
  // The base query is used on purpose: this class's own would answer the half already in force,
  // and a change from one half to the other would start from a half.
  TBeamProperty* source = TBeam::GetProperty();
  TSection* section = source ? source->GetSection() : nullptr;
  const TRegion* region = section ? section->GetRegion() : nullptr;
  if (!model || !post || !region || region->GetTypeCode() != REGION_SIMPLE_T)
    return 0;
  // The kind sits above the low 24 bits of the property number: kind 1 and number 5 give
  // 0x1000005.
  const int key = kind << 24 | (source->m_number & 0xFFFFFF);
  int index = post->FindHalfSectionProperty(key);
  if (index < 0) {
    auto property = std::make_unique<TBeamProperty>();
    property->CopyFrom(*source);
    property->m_name = source->m_name;
    // The index counts in whichever catalogue takes the property, and GetProperty looks there
    // first in the same order.
    CCatalogue<TBeamProperty, 1>* design = post->GetDesignCatalogue();
    auto& catalogue = design ? *design : model->GetBeamProperties();
    index = catalogue.Add(std::move(property));
    if (index < 0)
      return 0;
    // The catalogue owns the property after Add, so the work goes on through the pointer it hands
    // back.
    TBeamProperty* made = catalogue.GetAt(index);
    made->SetIndex(index);
    made->m_number = source->m_number;
    made->m_colour = source->m_colour;
    post->AddHalfSectionProperty(key, index);
    const int type = kind == kHalfSectionFirst ? REGION_RECT_L_LEFT : REGION_RECT_L_RIGHT;
    auto half = std::make_unique<TRectLRegion>(kind == kHalfSectionSecond ? 1 : 0);
    // The half takes over the T's first four dimensions; the flag given to the region tells the
    // second half from the first.
    half->SetDimensions(region->GetDimension(0), region->GetDimension(1), region->GetDimension(2),
                        region->GetDimension(3), 0, 0);
    std::unique_ptr<TSection> built = model->CreateSection(type, std::move(half), source->m_material[0], 0);
    made->m_sectionType = type;
    if (built)
      made->SetSection(built.get());
  }
  // Packed as GetProperty unpacks it: the kind above, the catalogue index in the low 24 bits.
  m_halfSection = kind << 24 | index;
  return 1;
}

TReferenceRule* TPostBeam::GetCurrentDesignCode() const
{
  const IPostBeamModel* model = GetPostBeamModel();
  const int index = GetCurrentBeamRuleIndex();
  // The rule index is a global setting and may not fit the current model, so it is checked against
  // the model's own count.
  if (!model || index < 0 || index >= model->GetDesignCodeCount())
    return nullptr;
  return model->GetDesignCode(index);
}

TExtBeamData* TPostBeam::GetExtBeamData(const TReferenceRule* code) const
{
  // A null code stands for the design code in force; if there is none, the answer is null.
  const TReferenceRule* rule = code ? code : GetCurrentDesignCode();
  return rule ? GetRecord(rule->GetIndex()) : nullptr;
}

void TPostBeam::SetExtBeamData(int index, std::unique_ptr<TExtBeamData> data)
{
  if (index < 0)
    return;
  // The list grows to reach the index and the slots between stay empty: setting index 3 in an
  // empty list makes four slots, the first three null. Loops over the records must therefore test
  // each one.
  if (index >= int(m_records.size()))
    m_records.resize(size_t(index) + 1);
  if (data)
    data->SetBeam(this);
  // The beam takes ownership and any earlier record at this index is destroyed; null empties the
  // slot. Pointers obtained from GetRecord for it are then no longer valid.
  m_records[size_t(index)] = std::move(data);
}

TExtBeamData* TPostBeam::GetRecord(int i) const
{
  return i >= 0 && i < int(m_records.size()) ? m_records[size_t(i)].get() : nullptr;
}

IBeamCodeData* TPostBeam::GetExtBeamData(int codeIndex)
{
  return GetRecord(codeIndex);
}

void TPostBeam::RemoveExtBeamData(int i)
{
  // Later records move down by one, so the indices of the design codes must shift likewise or the
  // beam's records would be matched to the wrong codes.
  if (i >= 0 && i < int(m_records.size()))
    m_records.erase(m_records.begin() + i);
}

void TPostBeam::SetSuperBeam(std::unique_ptr<TSuperBeam> superBeam)
{
  m_superBeam = std::move(superBeam);
}

const std::vector<TBeam*>* TPostBeam::GetSuperBeamMembers() const
{
  return m_superBeam ? &m_superBeam->GetBeams() : nullptr;
}

int TPostBeam::GetAxisSign() const
{
  const T3DPoint& e3 = GetLocalAxis(2);
  // A pillar counts as positive when its axis points up, any other beam when it runs towards
  // positive X.
  if (IsPillar())
    return e3.Dot(GetGlobalVertical()) > 0 ? 1 : -1;
  return IsAxisAlongPositiveX(e3) ? 1 : -1;
}

bool TPostBeam::IsInclinedNear45() const
{
  // The absolute value makes the beam's direction of no account, and the limit of 1 protects acos
  // from rounding. A cosine of about 0.707 gives 45 degrees; exactly 40 or 50 is already outside.
  const double c = std::min(1.0, std::fabs(m_axes[2].Dot(GetGlobalVertical())));
  const double degrees = std::acos(c) * 180.0 / kPi;
  return degrees > 40 && degrees < 50;
}

TPostBeam* TPostBeam::GetTwinBeam() const
{
  // A link alone is not enough: of the beams linked to a member, only one bearing its number is
  // its twin.
  return m_linkedMember && m_linkedMember->GetNumber() == GetNumber() ? m_linkedMember : nullptr;
}

int TPostBeam::GetMemberNodeCount() const
{
  // Two ends plus the marked inner nodes; joints of the chain without a marker are not counted.
  return m_superBeam ? int(m_superBeam->GetInnerMarkers().size()) + 2 : 2;
}

TNode* TPostBeam::GetMemberNode(int index) const
{
  if (index == 0)
    return GetEndNode(0);
  if (m_superBeam) {
    const std::vector<SInnerMarkerNode>& inner = m_superBeam->GetInnerMarkers();
    const std::vector<TBeam*>& chain = m_superBeam->GetBeams();
    // With two markers the member has nodes 0 to 3: 1 and 2 are the markers, each answered by the
    // start node of the beam it names, and 3 falls through to the end node.
    if (index <= int(inner.size())) {
      const int k = inner[size_t(index - 1)].beamIndex;
      return k >= 0 && k < int(chain.size()) ? chain[size_t(k)]->GetEndNode(0) : nullptr;
    }
  }
  return GetEndNode(1);
}

const SInnerMarkerNode* TPostBeam::GetInnerNodeData(int index) const
{
  // Indices follow GetMemberNode, so 0 is the start node and has no marker.
  if (!m_superBeam || index < 1)
    return nullptr;
  const std::vector<SInnerMarkerNode>& inner = m_superBeam->GetInnerMarkers();
  return index <= int(inner.size()) ? &inner[size_t(index - 1)] : nullptr;
}

int TPostBeam::AddInnerNode(const TNode* node)
{
  if (!m_superBeam || !node)
    return 0;
  const std::vector<TBeam*>& chain = m_superBeam->GetBeams();
  int found = 0;
  // The search starts at the second beam because the first one's start is the member's own end,
  // not an inner node.
  for (int i = 1; i < int(chain.size()) && !found; ++i)
    if (chain[size_t(i)]->GetEndNode(0) == node)
      found = i;
  if (!found)
    return 0;
  std::vector<SInnerMarkerNode>& inner = m_superBeam->GetInnerMarkers();
  // The markers stay sorted by beam index and free of duplicates: with markers 2 and 5, beam 3
  // goes in before 5, while beam 5 is refused with 0.
  auto at = std::find_if(inner.begin(), inner.end(),
                         [&](const SInnerMarkerNode& d) { return d.beamIndex >= found; });
  if (at != inner.end() && at->beamIndex == found)
    return 0;
  SInnerMarkerNode record;
  record.beamIndex = found;
  inner.insert(at, record);
  return 1;
}

int TPostBeam::GetInnerSupportCount() const
{
  return m_superBeam ? int(m_superBeam->GetInnerMarkers().size()) : 0;
}

bool TPostBeam::GetInnerSupport(int k, double* position, double* before, double* after) const
{
  // Supports count from 0 and member nodes from 1, hence k + 1.
  const SInnerMarkerNode* data = GetInnerNodeData(k + 1);
  if (!data)
    return false;
  const std::vector<TBeam*>& chain = m_superBeam->GetBeams();
  if (data->beamIndex < 0 || data->beamIndex >= int(chain.size()))
    return false;
  // The support lies at the start of its beam, so its position is abscissa 0 of that beam carried
  // over to the member.
  if (position)
    *position = GetChainAbscissa(0.0, chain[size_t(data->beamIndex)]);
  if (before)
    *before = data->lengthBefore;
  if (after)
    *after = data->lengthAfter;
  return true;
}

double TPostBeam::GetChainAbscissa(double x, const TBeam* beam) const
{
  double abscissa = 0.0;
  // Without a chain, or when the chain cannot place the beam, x comes back unchanged.
  return m_superBeam && m_superBeam->GetAbscissa(x, beam, abscissa) ? abscissa : x;
}

TPostBeam* TPostBeam::GetAdjacentBeam(int side, int* touchingEnd) const
{
  // Side 0 is the first node and any other side the last one.
  const TNode* node = GetMemberNode(side == 0 ? 0 : GetMemberNodeCount() - 1);
  TPart* part = GetPart();
  // A member that is not in a linear part itself borrows the part of its chain's first beam, so
  // that there are entities to search.
  if (!dynamic_cast<TLinearPart*>(part) && m_superBeam && !m_superBeam->GetBeams().empty())
    part = m_superBeam->GetBeams().front()->GetPart();
  if (!node || !dynamic_cast<TLinearPart*>(part))
    return nullptr;
  for (TEntity* e : part->GetEntities()) {
    auto* beam = dynamic_cast<TPostBeam*>(e);
    // The member's own beams touch its end nodes too, and so does the member a beam belongs to;
    // neither counts as a neighbour. Of the rest, the first one in the part's order is answered.
    if (!beam || beam == this || beam->m_linkedMember == this || beam == m_linkedMember)
      continue;
    for (int end = 0; end < 2; ++end)
      if (beam->GetEndNode(end) == node) {
        if (touchingEnd)
          *touchingEnd = end;
        return beam;
      }
  }
  return nullptr;
}

namespace {

// "Taglio V1" (5) .. "Torsione" (10) through the registered quantities.
const TElementValue* ForceComponent(int component)
{
  TBeamQuantityLookup lookup = GetBeamQuantityLookup();
  // Component 5 becomes quantity 0 and component 10 quantity 5; anything outside that range, or a
  // lookup not yet registered, gives null.
  return lookup && component >= 5 && component <= 10 ? lookup(component - 5) : nullptr;
}

} // namespace

int TPostBeam::GetComponentAt(int component, double x, double* upper, double* lower) const
{
  const TElementValue* value = ForceComponent(component);
  double smallest = 0, largest = 0;
  // The component's own query answers the largest value first.
  if (!value || GetComponentAt(*value, x, largest, smallest) != 1)
    return 0;
  if (upper)
    *upper = largest;
  if (lower)
    *lower = smallest;
  return 1;
}

int TPostBeam::GetComponentExtremes(int component, int which, double* value, double* position) const
{
  const TElementValue* quantity = ForceComponent(component);
  double v = 0, at = 0;
  // As in GetComponentAt, the outputs are written only after a full success.
  if (!quantity || GetComponentExtremes(*quantity, which, v, at) != 1)
    return 0;
  if (value)
    *value = v;
  if (position)
    *position = at;
  return 1;
}

void RegisterPostBeamClasses()
{
  // The manager must be in place before classes are entered at their positions.
  EnsureMaterialClassManager();
  SetMaterialClass(kPostBeamPosition, RUNTIME_CLASS(TPostBeam));
  SetMaterialClass(kExtBeamDataPosition, RUNTIME_CLASS(TExtBeamData));
  SetMaterialClass(kExtConcreteBeamDataPosition, RUNTIME_CLASS(TExtConcreteBeamData));
  SetMaterialClass(kExtSteelBeamDataPosition, RUNTIME_CLASS(TExtSteelBeamData));
}
