#include "femodel/Beam.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "femodel/BeamDrawSolid.h"
#include "femodel/BeamEnds.h"
#include "femodel/BeamProperty.h"
#include "femodel/CombiManager.h"
#include "femodel/DesignComponentMap.h"
#include "femodel/FemClassManager.h"
#include "femodel/FemViewSetting.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"
#include "foundation/NumString.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"
#include "foundation/Units.h"
#include "foundation/Intersections.h"
#include "graphics/DoubleDC.h"
#include "graphics/ColorScale.h"
#include "graphics/ElementFill.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "sections/Section.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"

IMPLEMENT_SERIAL(TBeam, TFemEntity, 1)

namespace {

const double kPi = 3 * std::acos(0.5);

T3DPoint Normalized(const T3DPoint& v)
{
  const double length = v.Length();
  return length > 1e-10 ? ScaleVector3D(1.0 / length, v) : v;
}

double Snap(double v)
{
  if (std::fabs(v - 1.0) < 1e-16)
    return 1.0;
  if (std::fabs(v) < 1e-16)
    return 0.0;
  return v;
}

} // namespace

TBeam::TBeam() = default;

TBeam::TBeam(int startNode, int endNode, int refNode, int property, int releases, double angle)
    : m_startNode(startNode), m_endNode(endNode), m_refNode(refNode), m_releases(releases),
      m_property(property), m_angle(angle)
{
}

void TBeam::Serialize(CArchive& ar)
{
  TFemEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << std::int32_t(m_startNode) << std::int32_t(m_endNode) << std::int32_t(m_refNode)
       << std::int32_t(m_releases) << std::int32_t(m_property) << std::int32_t(0) << m_buckling1
       << m_buckling2 << m_length << m_angle << m_offsets.x << m_offsets.y;
    return;
  }
  std::int32_t v[6];
  double d[4];
  for (auto& i : v)
    ar >> i;
  for (auto& x : d)
    ar >> x;
  T2DPoint offsets = m_offsets;
  if (GetFemFileVersion() >= kBeamOffsetsFrom)
    ar >> offsets.x >> offsets.y;
  m_startNode = v[0];
  m_endNode = v[1];
  m_refNode = v[2];
  m_releases = v[3];
  m_property = v[4];
  m_buckling1 = d[0];
  m_buckling2 = d[1];
  m_length = d[2];
  m_angle = d[3];
  m_offsets = offsets;
}

void TBeam::Update()
{
  TFemEntity::Update();
  GetEndNode(0);
  GetEndNode(1);
  GetRefNode();
}

TNode* TBeam::GetEndNode(int i) const
{
  const TModelFem* model = GetCurrentModelFem();
  const int index = i == 0 ? m_startNode : m_endNode;
  if (!model || index < 0 || index >= int(model->GetNodes().size()))
    return nullptr;
  return model->GetNodes()[size_t(index)];
}

TNode* TBeam::GetRefNode() const
{
  const TModelFem* model = GetCurrentModelFem();
  if (!model || m_refNode < 0 || m_refNode >= int(model->GetNodes().size()))
    return nullptr;
  return model->GetNodes()[size_t(m_refNode)];
}

void TBeam::GetEndPoint(T3DPoint& point, int which) const
{
  const TNode* node = GetEndNode(which == 0 ? 0 : 1);
  point = node ? node->GetPosition() : T3DPoint();
}

TBeamProperty* TBeam::GetProperty() const
{
  TModelFem* model = GetCurrentModelFem();
  return model && m_property >= 0 ? model->FindBeamProperty(m_property, 0) : nullptr;
}

TSection* TBeam::GetSection() const
{
  TBeamProperty* property = GetProperty();
  return property ? property->GetSection() : nullptr;
}

int TBeam::GetPropertyNumber() const
{
  const TBeamProperty* property = GetProperty();
  return property ? property->m_number : -1;
}

bool TBeam::ComputeLength()
{
  T3DPoint p0, p1;
  GetEndPoint(p0, 0);
  GetEndPoint(p1, 1);
  m_length = p1.Subtract(p0).Length();
  m_buckling1 = m_buckling2 = m_length;
  return m_length > 0;
}

void TBeam::LinkNodes()
{
  for (int i = 0; i < 2; ++i)
    if (TNode* node = GetEndNode(i)) {
      node->AddLink(this, 1);
    }
}

int TBeam::ComputeLocalAxes()
{
  T3DPoint p0, p1;
  GetEndPoint(p0, 0);
  GetEndPoint(p1, 1);
  T3DPoint& a1 = m_axes[0];
  T3DPoint& a2 = m_axes[1];
  T3DPoint& a3 = m_axes[2];
  a3 = Normalized(p1.Subtract(p0));
  if (m_refNode == m_startNode || m_refNode == m_endNode)
    PrintMessage("Attenzione: RefN dell'asta %d \xC3\xA8 coincidente con %s\r\n", GetNumber() + 1,
                 m_refNode == m_startNode ? "N1" : "N2");
  const TNode* ref = GetRefNode();
  if (m_refNode >= 0 && m_refNode != m_startNode && m_refNode != m_endNode && ref) {
    a2 = Normalized(ref->GetPosition().Subtract(p0));
    a2 = a3.CrossProduct(a2.CrossProduct(a3));
  } else {
    const T3DPoint z(0, 0, 1);
    const double d = a3.Dot(z);
    a2 = std::fabs(std::fabs(d) - 1) < 1e-12 ? T3DPoint(0, 1, 0) : z.CrossProduct(a3);
  }
  a2 = Normalized(a2);
  a1 = a2.CrossProduct(a3);
  if (m_angle != 0) {
    const double c = std::cos(m_angle), s = std::sin(m_angle);
    const T3DPoint b1 = ScaleVector3D(c, a1).Add(ScaleVector3D(s, a2));
    const T3DPoint b2 = ScaleVector3D(-s, a1).Add(ScaleVector3D(c, a2));
    const T3DPoint b3 = b1.CrossProduct(b2);
    a1 = b1;
    a2 = b2;
    a3 = b3;
    for (T3DPoint* a : {&a1, &a2, &a3}) {
      a->x = Snap(a->x);
      a->y = Snap(a->y);
      a->z = Snap(a->z);
    }
  }
  return 1;
}

void TBeam::ComputeRotationMatrix()
{
  for (int i = 0; i < 3; ++i) {
    m_cosines[3 * i] = m_axes[i].x;
    m_cosines[3 * i + 1] = m_axes[i].y;
    m_cosines[3 * i + 2] = m_axes[i].z;
  }
}

void TBeam::GetRotationMatrix(double out[9]) const
{
  std::memcpy(out, m_cosines, sizeof m_cosines);
}

int TBeam::GetOrientationSign() const
{
  T3DPoint v = GetGlobalVertical();
  const T3DPoint& a3 = m_axes[2];
  T3DPoint c = a3.CrossProduct(v);
  if (std::fabs(c.x) < 1.0 / 64 && std::fabs(c.y) < 1.0 / 64 && std::fabs(c.z) < 1.0 / 64) {
    v = T3DPoint(v.y, v.z, v.x);
    c = v.CrossProduct(a3);
  }
  c = Normalized(c);
  double d = c.Dot(T3DPoint(v.z, v.x, v.y));
  if (std::fabs(d) < 1e-10)
    d = c.Negate().Dot(T3DPoint(v.y, v.z, v.x));
  return d >= 0 ? 1 : -1;
}

double TBeam::GetRollAngle() const
{
  const T3DPoint v = GetGlobalVertical();
  const T3DPoint& a1 = m_axes[0];
  const T3DPoint& a3 = m_axes[2];
  T3DPoint q = Normalized(a3.CrossProduct(v));
  if (std::fabs(q.x) < 1.0 / 64 && std::fabs(q.y) < 1.0 / 64 && std::fabs(q.z) < 1.0 / 64)
    q = T3DPoint(v.y, v.z, v.x).CrossProduct(a3);
  double a = q.Dot(a1);
  if (std::fabs(a) > 1)
    a = a > 0 ? 1 : -1;
  const double s = Normalized(a1.CrossProduct(q)).Dot(a3) > 0 ? 1 : -1;
  double angle = kPi - s * std::acos(a);
  if (std::fabs(angle) > kPi)
    angle -= 2 * kPi;
  return angle;
}

void TBeam::GetFixityFlags(int out[12]) const
{
  for (int k = 0; k < 12; ++k)
    out[k] = (m_releases >> (11 - k)) & 1 ? 0 : 1;
}

namespace {

TBeamQuantityLookup g_beamQuantities = nullptr;

} // namespace

void SetBeamQuantityLookup(TBeamQuantityLookup lookup)
{
  g_beamQuantities = lookup;
}
TBeamQuantityLookup GetBeamQuantityLookup()
{
  return g_beamQuantities;
}

// Under a combination or envelope the library has no record of its own:
// the record is put together component by component (the largest value of
// each for an envelope).
int TBeam::GetResultsAt(double values[6], double x) const
{
  for (int i = 0; i < 6; ++i)
    values[i] = 0;
  TFilterFem* filter = GetCurrentFilterFem();
  if (!filter || !filter->IsResultFileOpen())
    return 0;
  const TModelFem* model = GetCurrentModelFem();
  const TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  const int kind = cases ? cases->GetCurrentKind() : 0;
  if (kind != 1 && kind != 2)
    return filter->ReadBeamValuesAt(*this, x, values);
  if (g_beamQuantities == nullptr)
    return 0;
  double record[6] = {};
  for (int k = 0; k < 6; ++k) {
    const TElementValue* component = g_beamQuantities(k);
    double second = 0;
    if (component == nullptr || !GetComponentAt(*component, x, record[k], second))
      return 0;
  }
  std::copy(record, record + 6, values);
  return 1;
}

int TBeam::GetInfoLines(std::vector<std::string>* lines) const
{
  char text[300];
  std::snprintf(text, sizeof text, "Beam  : %d", GetNumber() + 1);
  lines->push_back(text);
  const TBeamProperty* property = GetProperty();
  std::snprintf(text, sizeof text, "Prop  : %d (%s)", property ? property->m_number : -1,
                property ? property->m_name.c_str() : "");
  lines->push_back(text);
  lines->push_back("Gruppo: " + (GetPart() ? GetPart()->GetName() : std::string()));
  std::snprintf(text, sizeof text, "Nodi  : %d,%d", m_startNode + 1, m_endNode + 1);
  lines->push_back(text);
  CNumString length(0);
  length.SetValue(m_length * GetDisplayUnitFactor(0));
  lines->push_back("Lungh.: " + static_cast<const std::string&>(length) + " " +
                   GetAppUnitTables().display[0].symbol);
  return 1;
}

const IBeamSolidVertices* TBeam::GetSectionRegion() const
{
  TSection* section = GetSection();
  return section ? dynamic_cast<const IBeamSolidVertices*>(section->GetSolid(false)) : nullptr;
}

int TBeam::GetComponentAt(const TElementValue& component, double x, double& value, double& second) const
{
  TFilterFem* filter = GetCurrentFilterFem();
  TModelFem* model = GetCurrentModelFem();
  TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  if (!filter)
    return 0;
  const int kind = cases ? cases->GetCurrentKind() : 0;
  // The upper value is the largest.
  if (kind == 1 || kind == 2)
    return filter->GetEnvelopeValue(*this, component, x, second, value) ? 1 : 0;
  if (kind != 0 || !filter->GetBeamValueAt(*this, component, x, value))
    return 0;
  second = value;
  return 1;
}

int TBeam::GetSectionAndForces(double x, double forces[6], TSection** section) const
{
  if (!GetResultsAt(forces, x))
    return 1;
  *section = GetSection();
  return *section ? 0 : 256;
}

namespace {

// The ways round the sections read the solver's moments: as they stand
// (+1), turned (-1), or, when the solver's sense cannot be told, both.
std::vector<int> SectionMomentTurns()
{
  const TFilterFem* filter = GetCurrentFilterFem();
  const int sense = filter ? filter->GetDesignMomentSense() : 1;
  if (sense == 0)
    return {1, -1};
  return {sense < 0 ? -1 : 1};
}

// The record at x with both moments turned by `turn`. Under a combination
// or an envelope the record holds each component's largest value, so the
// largest of a turned moment is the solver's smallest turned. False when
// the bounds cannot be read.
bool TurnedMoments(const TBeam& beam, double x, const double read[6], int turn, double out[6])
{
  std::copy(read, read + 6, out);
  if (turn == 1)
    return true;
  const TModelFem* model = GetCurrentModelFem();
  const TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  const int kind = cases ? cases->GetCurrentKind() : 0;
  const TBeamQuantityLookup lookup = GetBeamQuantityLookup();
  for (const int k : {1, 3}) {
    if (kind != 1 && kind != 2) {
      out[k] = -read[k];
      continue;
    }
    const TElementValue* component = lookup ? lookup(k) : nullptr;
    double largest = 0, smallest = 0;
    if (!component || !beam.GetComponentAt(*component, x, largest, smallest))
      return false;
    out[k] = -std::min(smallest, largest);
  }
  return true;
}

} // namespace

namespace {

int CurrentCaseKind()
{
  const TModelFem* model = GetCurrentModelFem();
  const TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  return cases ? cases->GetCurrentKind() : 0;
}

// A component's stress at the point under each of the six unit forces, the
// moments turned by `turn`: false when the stress is not the sum of them
// (a component that does not grow with the forces, as von Mises'), or the
// section's code when it cannot be had.
bool UnitStresses(TSection& section, const std::string& component, const T2DPoint& point, int turn,
                  double weights[6], int& code)
{
  code = 0;
  for (int k = 0; k < 6; ++k) {
    double unit[6] = {};
    unit[k] = (k == 1 || k == 3) ? turn : 1;
    if ((code = section.GetStressAtPoint(component, unit, point, weights[k])) != 0)
      return false;
  }
  // One record of every force tells whether the stress is their sum.
  const double probe[6] = {3, -5, 7, -11, 13, -17};
  double turned[6], sum = 0, size = 0, value = 0;
  for (int k = 0; k < 6; ++k) {
    turned[k] = (k == 1 || k == 3) ? turn * probe[k] : probe[k];
    sum += weights[k] * probe[k];
    size += std::fabs(weights[k] * probe[k]);
  }
  if ((code = section.GetStressAtPoint(component, turned, point, value)) != 0)
    return false;
  return std::fabs(value - sum) <= 1e-9 * size;
}

// The stress at a point over the current envelope's records: the largest
// and smallest value there, each record's forces read in the sense the
// sections take them. False when the stress cannot be bounded so (no
// envelope bounds from the filter, or a component that is not linear in
// the forces); code the section's when it refused.
bool EnvelopeStressAt(const TBeam& beam, TSection& section, const std::string& component, double x,
                      const T2DPoint& point, double& largest, double& smallest, int& code)
{
  TFilterFem* filter = GetCurrentFilterFem();
  if (!filter)
    return false;
  bool found = false;
  for (const int turn : SectionMomentTurns()) {
    double weights[6], hi = 0, lo = 0;
    if (!UnitStresses(section, component, point, turn, weights, code) ||
        !filter->GetEnvelopeBounds(beam, x, weights, hi, lo))
      return false;
    largest = found ? std::max(largest, hi) : hi;
    smallest = found ? std::min(smallest, lo) : lo;
    found = true;
  }
  return found;
}

} // namespace

// The sections read the moments in the in-house solver's sense (a positive
// M1 compresses the side section x points to, M2 the side y points to):
// another solver's moments are turned to it first; a solver whose sense is
// not known is read both ways and the worse kept. Under an envelope the
// stress is the worst over the envelope's records (the bound of larger
// size at a point; the largest or smallest over the section), not that of
// one record put together from each force's own extreme.
int TBeam::VerifySectionAt(const std::string& component, double x, const T2DPoint& point, double& value)
{
  double forces[6];
  TSection* section = nullptr;
  if (const int code = GetSectionAndForces(x, forces, &section))
    return code;
  if (CurrentCaseKind() == 2) {
    double largest = 0, smallest = 0;
    int code = 0;
    if (EnvelopeStressAt(*this, *section, component, x, point, largest, smallest, code)) {
      value = std::fabs(smallest) > std::fabs(largest) ? smallest : largest;
      return 0;
    }
    if (code)
      return code;
  }
  bool found = false;
  for (const int turn : SectionMomentTurns()) {
    double turned[6], v = 0;
    if (!TurnedMoments(*this, x, forces, turn, turned))
      return 1;
    if (const int code = section->GetStressAtPoint(component, turned, point, v))
      return code;
    if (!found || std::fabs(v) > std::fabs(value))
      value = v;
    found = true;
  }
  return 0;
}

int TBeam::VerifySectionComponentAt(const std::string& component, int which, double x, T2DPoint& point,
                                    double& value)
{
  double forces[6];
  TSection* section = nullptr;
  if (const int code = GetSectionAndForces(x, forces, &section))
    return code;
  const bool largest = which == 1;
  const TRegion* region = section->GetRegion();
  const TPolygonArray* outline = region ? const_cast<TRegion*>(region)->GetOutline() : nullptr;
  if (CurrentCaseKind() == 2 && outline && !outline->empty() && (*outline)[0]) {
    // Linear in the forces, the stress is worst at a corner of the outline.
    bool found = false, bounded = true;
    int code = 0;
    for (const T2DPoint& p : *(*outline)[0]) {
      double hi = 0, lo = 0;
      if (!EnvelopeStressAt(*this, *section, component, x, p, hi, lo, code)) {
        bounded = false;
        break;
      }
      const double v = largest ? hi : lo;
      if (!found || (largest ? v > value : v < value)) {
        value = v;
        point = p;
      }
      found = true;
    }
    if (bounded && found)
      return 0;
    if (code)
      return code;
  }
  bool found = false;
  for (const int turn : SectionMomentTurns()) {
    double turned[6], v = 0;
    T2DPoint at;
    if (!TurnedMoments(*this, x, forces, turn, turned))
      return 1;
    if (const int code = section->GetExtremeStress(component, turned, largest, at, v))
      return code;
    if (!found || (largest ? v > value : v < value)) {
      value = v;
      point = at;
    }
    found = true;
  }
  return 0;
}

void TBeam::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  rect.SetEmpty();
  if (!view)
    return;
  T3DPoint p[2];
  GetDisplayEndPoints(p[0], p[1]);
  for (const T3DPoint& q : p) {
    const T2DPoint w = view->SnapToPixelGrid(q);
    ExtendRect(rect, w);
  }
}

void TBeam::GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int) const
{
  box.SetEmpty();
  T3DPoint p[2];
  GetDisplayEndPoints(p[0], p[1]);
  for (const T3DPoint& end : p) {
    const T3DPoint q = transform ? TransformPoint(transform->m, end) : end;
    ExtendBox(box, q);
  }
}

int TBeam::IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const
{
  const auto inside = [&box](const T3DPoint& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
  };
  T3DBox own;
  GetBoundingBox(own, matrix, 0);
  if (inside(own.min) && inside(own.max))
    return 1;
  if (!crossing)
    return 0;
  T3DPoint p[2];
  GetDisplayEndPoints(p[0], p[1]);
  for (const T3DPoint& end : p)
    if (inside(matrix ? TransformPoint(matrix->m, end) : end))
      return 1;
  return 0;
}

T3DPoint TBeam::PointAt(T3DPoint& out, double x, const T3DPoint* direction) const
{
  T3DPoint p0, p1;
  GetEndPoint(p0, 0);
  GetEndPoint(p1, 1);
  T3DPoint along = direction ? *direction : p1.Subtract(p0);
  if (!direction) {
    const double length = std::sqrt(along.Dot(along));
    if (length > 0)
      along = ScaleVector3D(1 / length, along);
  }
  out = p0.Add(ScaleVector3D(x, along));
  return out;
}

double TBeam::GetMaxAbsComponent(const TElementValue& component, double& value, int option) const
{
  double largest = 0, largestAt = 0, smallest = 0, smallestAt = 0;
  if (option == 0 || option == 2)
    GetComponentExtremes(component, 1, largest, largestAt);
  if (option == 1 || option == 2)
    GetComponentExtremes(component, 0, smallest, smallestAt);
  if (option == 0) {
    value = largest;
    return largestAt;
  }
  if (option == 1 || std::fabs(smallest) >= std::fabs(largest)) {
    value = option == 1 ? smallest : std::fabs(smallest);
    return smallestAt;
  }
  value = std::fabs(largest);
  return largestAt;
}

int TBeam::GetValuesAt(const TElementValue*, double x, double values[6]) const
{
  GetResultsAt(values, x);
  return 1;
}

int TBeam::GetEnvelopeValuesAt(double x, std::vector<std::array<double, 6>>& values) const
{
  TFilterFem* filter = GetCurrentFilterFem();
  return filter ? filter->GetEnvelopeValuesAt(*this, x, values) : 0;
}

int TBeam::GetCombinationValues(const TElementValue& component, double x, std::array<double, 6> out[4]) const
{
  TFilterFem* filter = GetCurrentFilterFem();
  return filter ? filter->GetCombinationValues(*this, component, x, out) : 0;
}

int TBeam::ReadResults(int quantity, int* count, double* positions, double* values, double* secondValues)
{
  TFilterFem* filter = GetCurrentFilterFem();
  return filter ? filter->ReadBeamResults(this, quantity, count, positions, values, secondValues) : 0;
}

const CObject* TBeam::GetSectionSolid() const
{
  const TSection* section = GetSection();
  return section ? section->GetSolid(false) : nullptr;
}

const CObject* TBeam::GetResultSolid() const
{
  const TSection* section = GetSection();
  return section ? section->GetSolid(true) : nullptr;
}

int TBeam::GetMaxAbsVerification(const std::string& component, double x, T2DPoint& point, double& out)
{
  double largest = 0, smallest = 0;
  T2DPoint a, b;
  VerifySectionComponentAt(component, 1, x, a, largest);
  VerifySectionComponentAt(component, 0, x, b, smallest);
  const bool smaller = std::fabs(smallest) >= std::fabs(largest);
  out = std::fabs(smaller ? smallest : largest);
  point = smaller ? b : a;
  return 0;
}

void TBeam::GetDisplayEndPoints(T3DPoint& p0, T3DPoint& p1) const
{
  const double v = GetDisplayUnitFactor(0);
  GetEndPoint(p0, 0);
  GetEndPoint(p1, 1);
  p0 = ScaleVector3D(v, p0);
  p1 = ScaleVector3D(v, p1);
}

namespace {

// Plain lines stay unlit where the view lights its faces.
struct TUnlitLines {
  explicit TUnlitLines(TDoubleDC* dc) : m_dc(dc) { BeginUnlitLines(dc); }
  ~TUnlitLines() { EndUnlitLines(m_dc); }
  TDoubleDC* m_dc;
};

void DrawStrip(TDoubleDC* dc, const std::vector<T3DPoint>& points)
{
  for (size_t i = 1; i < points.size(); ++i)
    dc->DrawLine(points[i - 1], points[i]);
}

// The positive (sign 1) or negative (sign -1) part of a curve between two
// stations, split where it changes sign.
void DrawSignedPart(TDoubleDC* dc, double z0, double v0, double z1, double v1, double sign)
{
  const bool in0 = sign * v0 >= 0, in1 = sign * v1 >= 0;
  if (!in0 && !in1)
    return;
  if (in0 && in1) {
    dc->DrawLine(T3DPoint(0, v0, z0), T3DPoint(0, v1, z1));
    return;
  }
  const double z = z0 + (z1 - z0) * v0 / (v0 - v1);
  if (in0)
    dc->DrawLine(T3DPoint(0, v0, z0), T3DPoint(0, 0, z));
  else
    dc->DrawLine(T3DPoint(0, 0, z), T3DPoint(0, v1, z1));
}

} // namespace

int g_fillBeamDiagrams = 0;

void TBeam::ApplyLocalFrame(TViewState* view) const
{
  const double v = GetDisplayUnitFactor(0);
  T3DPoint p0;
  GetEndPoint(p0, 0);
  const T3DPoint origin = ScaleVector3D(
      v, p0.Add(ScaleVector3D(m_offsets.x, m_axes[0])).Add(ScaleVector3D(m_offsets.y, m_axes[1])));
  TTrfMatrix frame;
  frame.SetFromPoints(origin, origin.Add(m_axes[0]), origin.Add(m_axes[1]));
  view->GetCurrentMatrix().Multiply(frame);
}

void TBeam::DrawColouredAxis(TDoubleDC* dc, const SStationValues& values) const
{
  const double z = GetDisplayUnitFactor(0) * m_length;
  TUnlitLines unlit(dc);
  if (values.colourCount >= 1)
    dc->SetColor(1, std::uint32_t(values.colours[0]));
  if (values.colourCount < 2) {
    dc->DrawLine(T3DPoint(0, 0, 0), T3DPoint(0, 0, z));
    return;
  }
  dc->DrawLine(T3DPoint(0, 0, 0), T3DPoint(0, 0, z / 2));
  dc->SetColor(1, std::uint32_t(values.colours[1]));
  dc->DrawLine(T3DPoint(0, 0, z / 2), T3DPoint(0, 0, z));
}

namespace {

// Pushes the turn about the beam's axis into the plane a diagram of these
// flags is drawn in (0x20000 the plane of local axis 1, 0x100000 the
// design plane) and answers true; false, nothing pushed, for the plane of
// local axis 2.
bool PushDiagramPlane(const TBeam& beam, TViewState* view, int planeFlags)
{
  if (!(planeFlags & (0x20000 | 0x100000 | 0x200000)))
    return false;
  view->PushMatrix();
  double degrees = 90;
  if (planeFlags & (0x100000 | 0x200000)) {
    // A design plane is a post-processing beam's; any other beam bends
    // along local axis 2. Across the plane, the direction a positive value
    // of the moment across it compresses.
    const auto* post = dynamic_cast<const TPostBeam*>(&beam);
    T2DPoint plane = post ? post->GetSectionPlane() : T2DPoint(0.0, 1.0);
    if (planeFlags & 0x200000) {
      int sign = 1;
      const bool alongX = post && MapComponentToLocal(*post, kHorizontalMomentId, &sign) == 6;
      plane = post ? (alongX ? T2DPoint(sign, 0.0) : T2DPoint(0.0, sign)) : T2DPoint(1.0, 0.0);
    }
    // The turn about the beam's axis that takes local axis 2 to -plane.
    degrees = std::atan2(plane.x, -plane.y) * 180 / std::acos(-1.0);
  }
  view->GetCurrentMatrix().Rotate(degrees, T3DPoint(0, 0, 1));
  return true;
}

} // namespace

void TBeam::DrawDiagram(TDoubleDC* dc, const TElementValue& component, const SStationValues& values,
                        int flags) const
{
  const int n = values.count;
  if (n < 1)
    return;
  TViewState* view = dc->GetViewState();
  // The component's values carry their display sign already; the plane is
  // the component's, or the one its values callback answers (a design
  // component stands for M1 on some turns). Values of the design plane are
  // drawn along it, a positive (sagging) value on the side it stretches.
  const bool otherPlane = PushDiagramPlane(*this, view, component.m_flags | flags);
  const double* z = values.stations;
  const double* up = values.upper;
  if (g_fillBeamDiagrams && n > 1) {
    BeginFlatFill(dc);
    dc->SetColor(2, 255);
    for (int i = 0; i + 1 < n; ++i)
      dc->FillQuad(T3DPoint(0, 0, z[i]), T3DPoint(0, up[i], z[i]), T3DPoint(0, up[i + 1], z[i + 1]),
                   T3DPoint(0, 0, z[i + 1]));
    EndElementFill(dc, nullptr);
    std::vector<T3DPoint> outline{T3DPoint(0, 0, z[0])};
    for (int i = 0; i < n; ++i)
      outline.emplace_back(0, up[i], z[i]);
    outline.emplace_back(0, 0, z[n - 1]);
    TUnlitLines unlit(dc);
    DrawStrip(dc, outline);
  }
  TUnlitLines unlit(dc);
  dc->SetColor(1, std::uint32_t(component.m_colour));
  if (flags & sdBothCurves) {
    const double* low = values.lower;
    for (int i = 0; i + 1 < n; ++i) {
      DrawSignedPart(dc, z[i], up[i], z[i + 1], up[i + 1], 1);
      DrawSignedPart(dc, z[i], low[i], z[i + 1], low[i + 1], -1);
    }
    for (int i = 0; i < n; ++i)
      dc->DrawLine(T3DPoint(0, low[i], z[i]), T3DPoint(0, up[i], z[i]));
  } else {
    std::vector<T3DPoint> curve;
    for (int i = 0; i < n; ++i)
      curve.emplace_back(0, up[i], z[i]);
    DrawStrip(dc, curve);
    // Hatched: a line from the axis at every station.
    if (BeamDiagramLineStyle()) {
      for (int i = 0; i < n; ++i)
        dc->DrawLine(T3DPoint(0, 0, z[i]), curve[size_t(i)]);
    } else {
      for (int i : {0, n - 1})
        dc->DrawLine(T3DPoint(0, 0, z[i]), curve[size_t(i)]);
    }
  }
  dc->SetColor(1, 0xFF000000);
  if (otherPlane)
    view->PopMatrix();
}

namespace {

// The legend's value of a station: the diagram scale and the reversed
// sign taken back out. Components scale by the scale's size only.
// The legend's 1-D texture exists only where the context renders through
// OpenGL.
void SetLegendTexture(TDoubleDC* dc, TColorScale* legend, int on)
{
  if (legend && dc->IsOpenGL())
    legend->EnableTexture(on);
}

double LegendValue(double value, const TElementValue& component, const CFemViewSetting& settings)
{
  const double scale = std::fabs(settings.BeamResultStyle.DiagramScale);
  if (scale > 0)
    value /= scale;
  return (component.m_flags & 0x10000) ? -value : value;
}

} // namespace

void TBeam::DrawGradedLine(TDoubleDC* dc, const TElementValue& component, const SStationValues& values,
                           const CFemViewSetting& settings) const
{
  const TColorScale* legend = settings.GetSettingLegend();
  const int n = values.count;
  if (!legend || n < 1)
    return;
  std::vector<std::uint32_t> colours;
  for (int i = 0; i < n; ++i)
    colours.push_back(legend->GetColorForValue(LegendValue(values.upper[i], component, settings)));
  const double* z = values.stations;
  TUnlitLines unlit(dc);
  if (dc->IsOpenGL()) {
    // Colours blend between the stations.
    constexpr int kLineStrip = 3;
    dc->SetColor(1, colours[0]);
    dc->BeginPrimitive(kLineStrip, 0, 0, z[0]);
    for (int i = 1; i < n; ++i) {
      dc->SetColor(1, colours[size_t(i)]);
      dc->Vertex(0, 0, z[i]);
    }
    dc->EndPrimitive();
  } else {
    // Each station's colour reaches half-way to its neighbours.
    for (int i = 0; i + 1 < n; ++i) {
      const double mid = 0.5 * (z[i] + z[i + 1]);
      dc->SetColor(1, colours[size_t(i)]);
      dc->DrawLine(T3DPoint(0, 0, z[i]), T3DPoint(0, 0, mid));
      dc->SetColor(1, colours[size_t(i + 1)]);
      dc->DrawLine(T3DPoint(0, 0, mid), T3DPoint(0, 0, z[i + 1]));
    }
  }
  dc->SetColor(1, 0xFF000000);
}

void TBeam::DrawStationBands(TDoubleDC* dc, const TElementValue& component, const SStationValues& values,
                             const CFemViewSetting& settings) const
{
  const TColorScale* legend = settings.GetSettingLegend();
  if (!legend)
    return;
  const double scale = settings.BeamResultStyle.DiagramScale;
  const double sign = (component.m_flags & 0x10000) ? -1.0 : 1.0;
  // The station buffer holds each station's two abscissae, one after the other.
  const int n = std::min(values.count, SStationValues::kMaxStations / 2);
  const double* z = values.stations;
  BeginFlatFill(dc);
  for (int i = 0; i < n; ++i) {
    const double value = values.upper[i];
    const double y = sign * value * scale;
    const double z0 = z[2 * i], z1 = z[2 * i + 1];
    dc->SetColor(2, legend->GetColorForValue(value));
    dc->FillQuad(T3DPoint(0, 0, z0), T3DPoint(0, y, z0), T3DPoint(0, y, z1), T3DPoint(0, 0, z1));
  }
  EndElementFill(dc, nullptr);
}

int TBeam::GetComponentExtremes(const TElementValue& component, int which, double& value,
                                double& position) const
{
  TFilterFem* filter = GetCurrentFilterFem();
  return filter && filter->GetBeamComponentValues(*this, component, which, value, position) ? 1 : 0;
}

namespace {

bool IsBeamForce(const TElementValue& component)
{
  const TBeamQuantityLookup lookup = GetBeamQuantityLookup();
  for (int position = 0; lookup && position < 6; ++position)
    if (lookup(position) == &component)
      return true;
  return false;
}

} // namespace

void TBeam::DrawExtremeLabels(TDoubleDC* dc, const TElementValue& component, int flags,
                              const CFemViewSetting& settings) const
{
  if (!IsBeamForce(component))
    return;
  const SBeamStyle& style = settings.BeamResultStyle;
  const int signs = flags | component.m_flags;
  double sign = 1.0;
  if (!settings.EvaluationFlag) {
    if (signs & 0x10000)
      sign = -sign;
    if (signs & 0x40000)
      sign *= GetOrientationSign();
  }
  const double unit = component.m_unitKind >= 0 ? GetDisplayUnitFactor(component.m_unitKind) : 1.0;
  const double v = GetDisplayUnitFactor(0);
  // On the diagram's curve, in the plane the diagram is drawn in.
  TViewState* view = dc->GetViewState();
  const bool otherPlane = PushDiagramPlane(*this, view, signs);
  for (int which : {1, 0}) {
    double value = 0, position = 0;
    if (!GetComponentExtremes(component, which, value, position))
      continue;
    const double shown = value * unit;
    if (std::fabs(shown) <= 1e-9)
      continue;
    // On the diagram's curve: the value as the diagram scales it.
    const T3DPoint at(0, sign * shown * std::fabs(style.DiagramScale), v * position);
    CNumString text(0);
    text.SetValue(shown);
    if (style.Mode == 1) {
      dc->SetTextAlign(which == 1 ? 6 : 14);
      dc->DrawText(at, text);
    } else {
      // The setting keeps the largest of all beams and writes them last.
      settings.AddExtremeValue(TransformPoint(view->GetCurrentMatrix().m, at), shown);
    }
  }
  if (otherPlane)
    view->PopMatrix();
}

void TBeam::DrawSectionAtMid(TDoubleDC* dc, double z) const
{
  TSection* section = GetSection();
  TRegion* region = section ? section->GetRegion() : nullptr;
  if (!region)
    return;
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  const T2DPoint place = region->GetReferencePoint();
  view->GetCurrentMatrix().Translate(T3DPoint(place.x, place.y, z));
  TUnlitLines unlit(dc);
  dc->SetColor(1, 0x808080);
  region->DrawOutline(*dc);
  dc->SetColor(1, 0xFF000000);
  view->PopMatrix();
}

void TBeam::DrawLocalAxes(TDoubleDC* dc, double z, const CFemViewSetting& settings) const
{
  const double s =
      (dc->GetViewState() ? dc->GetViewState()->GetScaleX() : 1.0) * settings.BeamResultStyle.axisSymbolSize;
  TUnlitLines unlit(dc);
  dc->SetColor(1, 0x808080);
  auto at = [&](double x, double y) { return T3DPoint(x * s, y * s, z); };
  DrawStrip(dc, {at(0, 0), at(1, 0)});
  DrawStrip(dc, {at(0.8, 0.2), at(1, 0), at(0.8, -0.2)});
  DrawStrip(dc, {at(1.1, 0.1), at(1.2, 0.2), at(1.2, -0.2)}); // the numeral one
  DrawStrip(dc, {at(0, 0), at(0, 1)});
  DrawStrip(dc, {at(0.2, 0.8), at(0, 1), at(-0.2, 0.8)});
}

int TBeam::DrawBeam(TDoubleDC* dc, int mode, const CFemViewSetting* settings)
{
  if (!IsVisible() || (settings && (settings->BeamResultStyle.flags & 0x80)))
    return 0;
  const double v = GetDisplayUnitFactor(0);
  T3DPoint p0, p1;
  GetDisplayEndPoints(p0, p1);
  if (mode & 0x200) {
    // Rubber band: inverted pixels, so that drawing it again wipes it.
    CDC* device = dc->GetDC();
    const int rop = device ? device->SetROP2(R2_NOTXORPEN) : 0;
    dc->SetColor(1, 0xFF0000);
    dc->SetLineType(0);
    const int width = dc->SetLineWidth(3);
    dc->DrawLine(p0, p1);
    dc->SetLineWidth(width);
    if (device)
      device->SetROP2(rop);
    dc->SetColor(1, 0xFF000000);
    return 1;
  }
  if (settings && settings->m_simplifiedDrawing) {
    dc->DrawLine(p0, p1);
    return 1;
  }
  TEntity::Draw(dc, mode);
  const int flags = settings ? settings->BeamResultStyle.flags : 0;
  const double length = v * m_length;
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  ApplyLocalFrame(view);
  TElementValue* component = settings ? settings->ShownBeamResult : nullptr;
  const bool solid = IsSolidMode(settings);
  if ((mode & 4) || !component) {
    SetLegendTexture(dc, settings ? settings->GetSettingLegend() : nullptr, 0);
    if (solid) {
      view->PushMatrix();
      view->GetCurrentMatrix().Scale(v, v, length);
      dynamic_cast<const IBeamDrawSolid*>(GetSectionSolid())->DrawSolid(dc, GetFlags());
      view->PopMatrix();
    } else {
      TUnlitLines unlit(dc);
      dc->DrawLine(T3DPoint(0, 0, 0), T3DPoint(0, 0, length));
    }
  } else {
    // The body takes the colouring component's colours, when there is one;
    // the stations share one buffer, so the colours are kept aside first.
    SStationValues values;
    int body = 0;
    int bodyColours[2] = {0, 0};
    SStationValues bodyValues;
    if (TElementValue* parent = component->GetLinkedComponent()) {
      body = parent->EvaluateStations(*this, *settings, values);
      bodyValues.colourCount = std::clamp(values.colourCount, 0, 2);
      std::copy(values.colours, values.colours + bodyValues.colourCount, bodyColours);
      bodyValues.colours = bodyColours;
    }
    const int shown = component->EvaluateStations(*this, *settings, values);
    if (!component->GetLinkedComponent()) {
      body = shown;
      bodyValues = values;
    }
    // A graded line or a result solid takes the body's place.
    const int savedWidth = dc->SetLineWidth(settings->BeamResultStyle.lineWidth);
    const bool plainBody = (body & sdBodyPlain) && !(shown & sdGradedLine);
    const bool verifiedBody = (body & sdBodyVerification) && !(shown & sdResultSolid);
    if (plainBody || (verifiedBody && !solid))
      DrawColouredAxis(dc, bodyValues);
    else if (verifiedBody)
      DrawColouredSolid(dc, bodyValues, *settings);
    dc->SetLineWidth(savedWidth);
    if (shown & sdDiagram)
      DrawDiagram(dc, *component, values, shown);
    if (shown & sdStationBands)
      DrawStationBands(dc, *component, values, *settings);
    if (shown & sdGradedLine)
      DrawGradedLine(dc, *component, values, *settings);
    if (shown & sdResultSolid)
      DrawResultSolid(dc, *component, values, *settings);
    SetLegendTexture(dc, settings->GetSettingLegend(), 0);
    const SBeamStyle& style = settings->BeamResultStyle;
    if (style.Mode != 0 && style.verification == 0) {
      CDC* device = dc->GetDC();
      if (device)
        device->SetBkMode(OPAQUE);
      DrawExtremeLabels(dc, *component, shown, *settings);
      if (device)
        device->SetBkMode(TRANSPARENT);
    }
  }
  dc->SetLineType(0);
  if (settings && settings->BeamResultStyle.drawingMode == 2)
    DrawSectionAtMid(dc, length / 2);
  if (flags & 4)
    DrawLocalAxes(dc, length / 2, *settings);
  DrawExtra(dc, settings);
  // Only for the drawing: the releases stand in the local frame.
  TFemBeamEndRel releases(this);
  releases.Draw(dc, settings);
  view->PopMatrix();
  if (flags & 0x40)
    DrawRefNodeLine(dc, settings);
  const T3DPoint mid = ScaleVector3D(0.5, p0.Add(p1));
  if (flags & 3)
    dc->SetColor(3, 0xFF000000);
  if (flags & 1) {
    dc->SetTextAlign(8);
    dc->DrawText(mid, " A" + std::to_string(GetNumber() + 1));
  }
  if (flags & 2) {
    dc->SetTextAlign(0);
    dc->DrawText(mid, " P" + std::to_string(GetPropertyNumber()));
  }
  if (GetForces())
    DrawForces(dc, settings);
  NotifyAttributes(dc, settings);
  return 1;
}

void TBeam::DrawRefNodeLine(TDoubleDC* dc, const CFemViewSetting* settings) const
{
  const TNode* ref = GetRefNode();
  if (!ref)
    return;
  T3DPoint p0, p1;
  GetDisplayEndPoints(p0, p1);
  TUnlitLines unlit(dc);
  if (settings)
    dc->SetColor(1, settings->BeamResultStyle.refLineColour);
  dc->DrawLine(ScaleVector3D(0.5, p0.Add(p1)), ScaleVector3D(GetDisplayUnitFactor(0), ref->GetPosition()));
}

bool TBeam::IsSolidMode(const CFemViewSetting* settings) const
{
  return settings && settings->BeamResultStyle.drawingMode == 1 &&
         dynamic_cast<const IBeamDrawSolid*>(GetSectionSolid()) &&
         dynamic_cast<const IBeamDrawSolid*>(GetResultSolid());
}

void TBeam::DrawColouredSolid(TDoubleDC* dc, const SStationValues& values,
                              const CFemViewSetting& settings) const
{
  const auto* solid = dynamic_cast<const IBeamDrawSolid*>(GetSectionSolid());
  if (!solid)
    return;
  const double v = GetDisplayUnitFactor(0), length = v * m_length;
  TViewState* view = dc->GetViewState();
  const auto paint = [dc](int colour) {
    dc->SetColor(1, std::uint32_t(colour));
    dc->SetColor(2, std::uint32_t(colour));
  };
  const bool edges = (settings.BeamResultStyle.flags & 0x20) != 0;
  view->PushMatrix();
  if (values.colourCount < 2) {
    if (values.colourCount == 1)
      paint(values.colours[0]);
    view->GetCurrentMatrix().Scale(v, v, length);
    solid->DrawSolid(dc, GetFlags());
    if (edges)
      solid->DrawFeatureEdges(dc, settings.BeamResultStyle.solidEdgeColour);
  } else {
    // Two halves meeting at mid-length, the edges once over the whole beam.
    view->GetCurrentMatrix().Scale(v, v, length / 2);
    paint(values.colours[0]);
    solid->DrawSolid(dc, GetFlags());
    view->GetCurrentMatrix().Translate(0, 0, 1);
    paint(values.colours[1]);
    solid->DrawSolid(dc, GetFlags());
    if (edges) {
      view->PopMatrix();
      view->PushMatrix();
      view->GetCurrentMatrix().Scale(v, v, length);
      solid->DrawFeatureEdges(dc, settings.BeamResultStyle.solidEdgeColour);
    }
  }
  view->PopMatrix();
}

void TBeam::DrawResultSolid(TDoubleDC* dc, const TElementValue& component, const SStationValues& values,
                            const CFemViewSetting& settings) const
{
  const auto* solid = dynamic_cast<const IBeamDrawSolid*>(GetResultSolid());
  TColorScale* legend = settings.GetSettingLegend();
  const double length = GetDisplayUnitFactor(0) * m_length;
  if (!solid || !legend || values.count < 1 || !(length > 0))
    return;
  // Stations run along the drawn beam; the solid has unit length.
  std::vector<double> positions, shown;
  for (int i = 0; i < values.count; ++i) {
    positions.push_back(values.stations[i] / length);
    shown.push_back(LegendValue(values.upper[i], component, settings));
  }
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  view->GetCurrentMatrix().Scale(GetDisplayUnitFactor(0), GetDisplayUnitFactor(0), length);
  SetLegendTexture(dc, legend, 1);
  solid->DrawValues(dc, positions.data(), shown.data(), values.count, *legend);
  SetLegendTexture(dc, legend, 0);
  view->PopMatrix();
}

int TBeam::Draw(IDoubleDC* dc, int stateFlags, int)
{
  auto* context = dynamic_cast<TDoubleDC*>(dc);
  return context ? DrawBeam(context, stateFlags, g_femViewSettingInUse) : 0;
}

int TBeam::IsDrawable() const
{
  const CFemViewSetting* settings = g_femViewSettingInUse;
  if (settings && (settings->BeamResultStyle.flags & 0x80))
    return 0;
  return TFemEntity::IsDrawable();
}

int TBeam::InsertIntoTree(ITreeControl* tree, TTreeItem parent)
{
  tree->InsertItem("Trave " + std::to_string(GetNumber() + 1), 4, 4, this, parent);
  return 1;
}

void TBeam::NotifyActiveView()
{
  Platform::NotifyActiveView(0x600, this);
}

int TBeam::GetPropertyField() const
{
  const TBeamProperty* property = GetProperty();
  return property ? property->m_colour : -1;
}

double TBeam::HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const
{
  T3DPoint p0, p1;
  GetDisplayEndPoints(p0, p1);
  const auto onScreen = [view](const T3DPoint& q) {
    return view ? view->SnapToPixelGrid(q) : T2DPoint(q.x, q.y);
  };
  const T2DPoint a = onScreen(p0), ab = onScreen(p1) - a, ac = onScreen(p) - a;
  const double l2 = ab.GetSquaredLength();
  const double t = l2 > 0 ? std::clamp((ac.x * ab.x + ac.y * ab.y) / l2, 0.0, 1.0) : 0.0;
  const double d = (ac - ScaleVector2D(t, ab)).Length();
  return d <= tolerance ? d : -1.0;
}

double TBeam::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint&, IViewMapping* view,
                            int modes, T3DPoint& out, int& outKind, const std::vector<SSnapEntity>& others)
{
  TEntityList list;
  for (const SSnapEntity& other : others)
    if (other.entity && other.entity != this)
      list.push_back(other.entity);
  // The perpendicular foot is taken as the plan shows it.
  const TTrfMatrix plan;
  double best = DBL_MAX;
  SnapToBeam(cursor, plan.m, modes, &list, best, out, outKind, view);
  return best == DBL_MAX ? -1.0 : best;
}

int TBeam::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  if (const CFemViewSetting* settings = g_femViewSettingInUse)
    if ((settings->BeamResultStyle.flags & 0x80) || settings->m_deformationScale != 0)
      return 0;
  if (!view)
    return 0;
  T3DPoint p0, p1;
  GetDisplayEndPoints(p0, p1);
  double t = 0;
  if (!CrossFence(view->SnapToPixelGrid(p0), view->SnapToPixelGrid(p1), fence, point ? &t : nullptr))
    return 0;
  if (point)
    *point = p0.Add(ScaleVector3D(t, p1.Subtract(p0)));
  return 1;
}

double TBeam::SnapToBeam(const T3DPoint& cursor, const double* matrix, int kinds, const TEntityList* others,
                         double& best, T3DPoint& point, int& kind, IViewMapping* view) const
{
  best = DBL_MAX;
  if (!view)
    return best;
  T3DPoint p0, p1;
  GetEndPoint(p0, 0);
  GetEndPoint(p1, 1);
  if (kinds & 1) {
    TestSnapPoint(best, point, cursor, p0, 1, kind, view);
    TestSnapPoint(best, point, cursor, p1, 1, kind, view);
  }
  if (kinds & 2)
    TestSnapPoint(best, point, cursor, ScaleVector3D(0.5, p0.Add(p1)), 2, kind, view);
  if (kinds & 0x10) {
    T3DPoint foot;
    ProjectPointOnLine3D(cursor, p0, p1, &foot);
    TestSnapPoint(best, point, cursor, foot, 16, kind, view);
  }
  if (kinds & 8)
    FindIntersectionSnaps(others, cursor, best, point, kind, view);
  if ((kinds & 0x20) && matrix) {
    // The foot as the matrix shows the beam and the cursor.
    const T3DPoint a = TransformPoint(matrix, p0), b = TransformPoint(matrix, p1),
                   c = TransformPoint(matrix, cursor);
    const double dx = b.x - a.x, dy = b.y - a.y, d2 = dx * dx + dy * dy;
    if (d2 > 0) {
      const double t = ((c.x - a.x) * dx + (c.y - a.y) * dy) / d2;
      TestSnapPoint(best, point, cursor, p0.Add(ScaleVector3D(t, p1.Subtract(p0))), 32, kind, view);
    }
  }
  return best;
}

int TBeam::CrossesWindowSegment(const T2DPoint& a, const T2DPoint& b,
                                const std::function<T2DPoint(const T3DPoint&)>& toWindow,
                                T3DPoint* point) const
{
  T3DPoint p0, p1;
  GetDisplayEndPoints(p0, p1);
  const T2DPoint w0 = toWindow(p0), w1 = toWindow(p1);
  const double rx = w1.x - w0.x, ry = w1.y - w0.y, sx = b.x - a.x, sy = b.y - a.y;
  const double denominator = rx * sy - ry * sx;
  if (std::fabs(denominator) < 1e-10)
    return 0;
  const double t = ((a.x - w0.x) * sy - (a.y - w0.y) * sx) / denominator;
  const double u = ((a.x - w0.x) * ry - (a.y - w0.y) * rx) / denominator;
  if (t < 0 || t > 1 || u < 0 || u > 1)
    return 0;
  if (point)
    *point = p0.Add(ScaleVector3D(t, p1.Subtract(p0)));
  return 1;
}

void TBeam::CopyFrom(const TBeam& other)
{
  // A property with the other's number exists afterwards; the index is
  // the other's, as the two beams share the model.
  if (TModelFem* model = GetCurrentModelFem())
    if (const TBeamProperty* property = other.GetProperty())
      model->AddBeamProperty(property->m_number);
  SetNumber(other.GetNumber());
  SetStoredNumber(other.GetStoredNumber());
  m_startNode = other.m_startNode;
  m_endNode = other.m_endNode;
  m_refNode = other.m_refNode;
  m_releases = other.m_releases;
  m_property = other.m_property;
  m_angle = other.m_angle;
  m_offsets = other.m_offsets;
  m_buckling1 = other.m_buckling1;
  m_buckling2 = other.m_buckling2;
  m_length = other.m_length;
  for (int i = 0; i < 3; ++i)
    m_axes[i] = other.m_axes[i];
  std::memcpy(m_cosines, other.m_cosines, sizeof m_cosines);
}

int RemoveDuplicateRecords(TVector6* records, int count, TVector6* out)
{
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    bool seen = false;
    for (int j = 0; j < kept && !seen; ++j)
      seen = std::equal(records[j].v, records[j].v + 6, records[i].v);
    if (!seen)
      records[kept++] = records[i];
  }
  if (out != records)
    for (int i = 0; i < kept; ++i)
      out[i] = records[i];
  return kept;
}

int RemoveDuplicateRecordsInto(TVector6* records, int count, std::vector<TVector6>& out)
{
  out.resize(size_t(std::max(count, 0)));
  const int kept = RemoveDuplicateRecords(records, count, out.data());
  out.resize(size_t(kept));
  return kept;
}
