// End faces and support geometry of the concrete beam.
#include <cmath>

#include "beams/ConcreteBeam.h"
#include "femodel/FixedEdge.h"
#include "femodel/ModelFem.h"
#include "femodel/StructuralParts.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/Units.h"
#include "graphics/EulerAngles.h"
#include "graphics/TrfMatrix.h"
#include "sections/Region.h"
#include "sections/Section.h"

namespace {

// The arc cosine of 0.5 is a third of pi, so three times it gives pi.
const double kPi = 3 * std::acos(0.5);
constexpr double kTolerance = 1.1920928955078125e-7;
// Both angle methods pass this same order code, so what one reads and the other sets refer to the
// same sequence of turns.
constexpr unsigned kFaceAngleOrder = 21;

T3DPoint operator+(const T3DPoint& a, const T3DPoint& b)
{
  return a.Add(b);
}
T3DPoint operator-(const T3DPoint& a, const T3DPoint& b)
{
  return a.Subtract(b);
}
T3DPoint operator*(double s, const T3DPoint& a)
{
  return ScaleVector3D(s, a);
}

// A vector shorter than 1e-10 comes back as it is instead of being divided by nearly zero, so the
// result is not of unit length for degenerate input.
T3DPoint Unit(const T3DPoint& v)
{
  const double l = std::sqrt(v.Dot(v));
  return l < 1e-10 ? v : (1 / l) * v;
}

// v with its component along the unit normal removed, made unit.
T3DPoint IntoPlane(const T3DPoint& v, const T3DPoint& n)
{
  // The subtraction removes the right amount only if n has unit length. With v = (3, 0, 4) and n =
  // (0, 0, 1) it leaves (3, 0, 0), made (1, 0, 0). A v along n leaves next to nothing to
  // normalise.
  return Unit(v - v.Dot(n) * n);
}

// Where the line through p along d meets the plane through q with normal n.
bool LinePlane(const T3DPoint& p, const T3DPoint& d, const T3DPoint& q, const T3DPoint& n, T3DPoint& out)
{
  // The step along d is the plane's distance from p, measured on n, over the part of d along n.
  // From the origin along z to a plane at height 5 this is 5 / 1. A line parallel to the plane
  // gives false and leaves out untouched, so callers must test the result.
  const double den = d.Dot(n);
  if (std::fabs(den) < 1e-12)
    return false;
  out = p + ((q - p).Dot(n) / den) * d;
  return true;
}

// The section outline's vertices (section coordinates), every closed contour.
std::vector<std::vector<T2DPoint>> Outline(const TBeam& beam)
{
  // A beam without section, region or outline gives an empty list, which the methods below take as
  // having nothing to cut or measure.
  std::vector<std::vector<T2DPoint>> loops;
  TSection* section = beam.GetSection();
  TRegion* region = section ? section->GetRegion() : nullptr;
  TPolygonArray* outline = region ? region->GetOutline() : nullptr;
  if (!outline)
    return loops;
  for (const auto& contour : *outline)
    if (contour && !contour->IsEmpty()) {
      std::vector<T2DPoint> loop;
      for (int i = 0; i < contour->GetSize(); ++i)
        loop.push_back((*contour)[i]);
      loops.push_back(std::move(loop));
    }
  return loops;
}

// The matrix is stored by columns: elements 0-2, 4-6 and 8-10 are the axes and 12-14 the
// translation, so p is moved as a point and not as a direction.
T3DPoint Apply(const double* m, const T3DPoint& p)
{
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

} // namespace

void TConcreteBeam::GetEnds(T3DPoint& p0, T3DPoint& p1) const
{
  GetEndPoint(p0, 0);
  GetEndPoint(p1, 1);
}

// A null node answers -1 and so cannot match a missing end node. If both ends lie at the node, end
// 0 wins.
int TConcreteBeam::EndAt(const TNode* node) const
{
  if (node && GetEndNode(0) == node)
    return 0;
  if (node && GetEndNode(1) == node)
    return 1;
  return -1;
}

// The inherited offsets and the geometric offset add up in the section's plane. The result is in
// model coordinates and has no part along local axis 2.
T3DPoint TConcreteBeam::GetOffsetVector() const
{
  return (m_offsets.x + m_geometricOffset.x) * GetLocalAxis(0) +
         (m_offsets.y + m_geometricOffset.y) * GetLocalAxis(1);
}

// A positive setback moves either face towards the middle of the beam: with length 5 and setbacks
// of 0.2 the faces stand at 0.2 and 4.8. The origins are rebuilt from end points, offset and
// setbacks alone, so an origin placed directly, as by a mitre, is replaced here.
int TConcreteBeam::UpdateEndZoneOrigins()
{
  T3DPoint p0, p1;
  GetEnds(p0, p1);
  const T3DPoint offset = GetOffsetVector();
  m_zones[0].Origin = p0 + offset + m_zones[0].Setback * GetLocalAxis(2);
  m_zones[1].Origin = p1 + offset - m_zones[1].Setback * GetLocalAxis(2);
  return 1;
}

// The direction runs between the face origins and may differ from local axis 2 once a face has
// been moved on its own. The two section axes are then tilted into the plane across it.
void TConcreteBeam::ComputeAxisFrame(T3DPoint& axis1, T3DPoint& axis2, T3DPoint& direction) const
{
  direction = Unit(m_zones[1].Origin - m_zones[0].Origin);
  axis1 = IntoPlane(GetLocalAxis(0), direction);
  axis2 = IntoPlane(GetLocalAxis(1), direction);
}

// Measured from the start point shifted by the section offset, not from the start face. On a beam
// of length 4 a point at local z = 1 has the relative position 0.25; points beyond the ends give
// values below 0 or above 1. At zero length the local point is still filled in, but the result is
// 0.
int TConcreteBeam::ToLocalFrame(const T3DPoint& point, T3DPoint& local, double& relative) const
{
  T3DPoint p0, p1;
  GetEnds(p0, p1);
  const T3DPoint d = point - (p0 + GetOffsetVector());
  local = {d.Dot(GetLocalAxis(0)), d.Dot(GetLocalAxis(1)), d.Dot(GetLocalAxis(2))};
  const double length = GetLength();
  if (length == 0) {
    relative = 0;
    return 0;
  }
  relative = local.z / length;
  return 1;
}

void TConcreteBeam::SetGeometricOffset(const T2DPoint& offset)
{
  m_geometricOffset = offset;
  // The face origins include the offset, so they have to follow it at once.
  UpdateEndZoneOrigins();
}

void TConcreteBeam::GetEndZoneAngles(int end, double& setback, double& angle1, double& angle2) const
{
  const SEndZone& z = GetEndZone(end);
  setback = z.Setback;
  const T3DPoint& a1 = GetLocalAxis(0);
  const T3DPoint& a2 = GetLocalAxis(1);
  const T3DPoint& a3 = GetLocalAxis(2);
  // The cross product completes the two face axes to a frame; this third axis is the face's
  // normal.
  const T3DPoint f3 = z.FaceAxis1.CrossProduct(z.FaceAxis2);
  const T3DPoint cols[3] = {z.FaceAxis1, z.FaceAxis2, f3};
  // The face frame seen from the local axes.
  double m[12] = {};
  // Rows are local axes and columns are face axes, in a matrix of three rows by four whose last
  // column stays zero. SetEndZoneAngles reads its matrix in the same layout.
  for (int c = 0; c < 3; ++c) {
    m[0 * 4 + c] = cols[c].Dot(a1);
    m[1 * 4 + c] = cols[c].Dot(a2);
    m[2 * 4 + c] = cols[c].Dot(a3);
  }
  double third = 0;
  MatrixToEuler(kFaceAngleOrder, m, &angle1, &angle2, &third);
}

int TConcreteBeam::SetEndZoneAngles(int end, double setback, double angle1, double angle2)
{
  const int sign = GetAxisSign();
  int e = end ? 1 : 0;
  // When the axis sign is negative the caller's start is the stored end, so the index is swapped.
  if (sign < 0)
    e = 1 - e;
  SEndZone& z = m_zones[e];
  // The setback given is a shift along the signed axis, while the stored one counts inwards. With
  // sign 1, a shift of 0.1 at end 1 is stored as -0.1, which puts the face 0.1 beyond the end
  // point; with sign -1, 0.1 at end 0 is stored as 0.1 on face 1.
  z.Setback = sign * (e == 0 ? setback : -setback);
  double r[12];
  // The angles arrive in degrees and are turned into radians here; the third turn is fixed at
  // zero.
  EulerToMatrix(kFaceAngleOrder, angle1 * kPi / 180, angle2 * kPi / 180, 0, r);
  const T3DPoint& a1 = GetLocalAxis(0);
  const T3DPoint& a2 = GetLocalAxis(1);
  const T3DPoint& a3 = GetLocalAxis(2);
  z.FaceAxis1 = r[0] * a1 + r[4] * a2 + r[8] * a3;
  z.FaceAxis2 = r[1] * a1 + r[5] * a2 + r[9] * a3;
  // The new setback has to be in place for both calls: the first derives the origins from it, the
  // second decides by it whether the default support offset applies.
  UpdateEndZoneOrigins();
  ApplyDefaultSupportOffsets();
  return 1;
}

// The default offsets belong to the outer ends of a linear part, so just the first and last
// post-processing beams of the part take them; for a beam in between nothing changes.
int TConcreteBeam::ApplyDefaultSupportOffsets()
{
  TLinearPart* part = dynamic_cast<TLinearPart*>(GetPart());
  if (!part)
    return 0;
  const double u = GetBaseUnitInverse(0);
  // A post-processing beam that is not a concrete one is kept as a null entry. It still holds its
  // place, so its neighbour is not mistaken for the outermost beam.
  std::vector<TConcreteBeam*> beams;
  for (TEntity* e : part->GetEntities())
    if (auto* b = dynamic_cast<TPostBeam*>(e))
      beams.push_back(dynamic_cast<TConcreteBeam*>(b));
  if (beams.empty())
    return 1;
  // An offset equal in size to the default is first cleared, then set again if the face has no
  // setback. With u = 1 and a default of 0.03, an offset of 0.03 drops to 0 once the setback is
  // 0.1, while an offset of 0.05 set by other means stays.
  auto apply = [u](SEndZone& z, bool allowed) {
    if (std::fabs(std::fabs(z.SupportOffset) - std::fabs(z.DefaultOffset * u)) <= kTolerance)
      z.SupportOffset = 0;
    if (z.Setback == 0 && z.SupportOffset == 0 && allowed)
      z.SupportOffset = u * z.DefaultOffset;
  };
  // A pillar's start takes no default offset. A beam alone in its part passes both tests and has
  // both ends treated.
  if (beams.front() == this)
    apply(m_zones[0], !IsPillar());
  if (beams.back() == this)
    apply(m_zones[1], true);
  return 1;
}

// Finds how far the members meeting at each end node reach along this beam, by projecting their
// outline corners on its axis. The length kept is signed: zero or more at the start, zero or less
// at the end.
int TConcreteBeam::ComputeSupportLengths(bool setOffsets, bool pillarsOnly)
{
  T3DPoint p0, p1;
  GetEnds(p0, p1);
  const double length = GetLength();
  // A beam of no length has no direction between its end points, so its local axis stands in.
  const T3DPoint axis = length > 0 ? Unit(p1 - p0) : GetLocalAxis(2);
  for (int e = 0; e < 2; ++e) {
    SEndZone& zone = m_zones[e];
    if (IsPillar() && e == 1)
      zone.SupportLength = 0;
    double r = 0;
    TNode* node = GetEndNode(e);
    if (node && node->HasLinkList())
      for (TParameter* link : node->GetLinks()) {
        auto* other = dynamic_cast<TConcreteBeam*>(link);
        // Pieces of the same part continue this beam and do not support it.
        if (!other || other == this || other->GetPart() == GetPart())
          continue;
        // The restriction to pillars applies when this beam is none itself; a pillar still
        // measures the beams that meet it.
        if (pillarsOnly && !IsPillar() && !other->IsPillar())
          continue;
        const int end = other->EndAt(node);
        if (end < 0)
          continue;
        T3DPoint q;
        other->GetEndPoint(q, end);
        const T3DPoint origin = q + other->GetOffsetVector();
        for (const auto& loop : Outline(*other))
          for (const T2DPoint& v : loop) {
            const T3DPoint world = origin + v.x * other->GetLocalAxis(0) + v.y * other->GetLocalAxis(1);
            // The distance runs from this beam's start point. A pillar 0.4 wide centred on the
            // nodes of a beam of length 5 has corners at -0.2 and 0.2, giving 0.2 at the start,
            // and at 4.8 and 5.2, giving -0.2 at the end.
            const double t = (world - p0).Dot(axis);
            if (e == 0 && t > 0)
              r = std::max(r, t);
            if (e == 1 && t < length)
              r = std::min(r, t - length);
          }
      }
    if (!(IsPillar() && e == 1))
      zone.SupportLength = r;
    // Turning the sign at the far end makes the offset a distance into the beam at both ends.
    if (setOffsets)
      zone.SupportOffset = e == 0 ? r : -r;
  }
  return 1;
}

// Shapes the ends of the beams meeting at the node. Each one not running straight through is first
// squared, then compared with the others there: nearly collinear pairs share a mitre plane, the
// rest run up to the far side of the beam they meet.
int TConcreteBeam::TrimBeamEndsAtNode(TNode* node)
{
  if (!node || !node->HasLinkList() || node->GetLinks().empty())
    return 0;
  std::vector<TConcreteBeam*> all;
  for (TParameter* link : node->GetLinks())
    if (auto* b = dynamic_cast<TConcreteBeam*>(link))
      if (b->EndAt(node) >= 0)
        all.push_back(b);
  // Beams running straight through the node are not trimmed there.
  std::vector<TConcreteBeam*> work = all;
  // Two axes are in line when their dot product is 1 or -1 within the tolerance. Such beams skip
  // their own turn but stay in the full list, so that others are still cut against them.
  std::vector<bool> straight(work.size(), false);
  for (size_t i = 0; i < work.size(); ++i)
    for (size_t j = i + 1; j < work.size(); ++j)
      if (std::fabs(std::fabs(work[i]->GetLocalAxis(2).Dot(work[j]->GetLocalAxis(2))) - 1) <= kTolerance)
        straight[i] = straight[j] = true;
  const T3DPoint n0 = node->GetPosition();
  for (size_t i = 0; i < work.size(); ++i) {
    if (straight[i])
      continue;
    TConcreteBeam* B = work[i];
    const int c = B->EndAt(node);
    SEndZone& face = B->m_zones[c];
    // Starting from a square face without setback keeps the cuts of an earlier call from adding
    // up, and gives the comparison of candidates below a zero to start from.
    face.Setback = 0;
    face.FaceAxis1 = B->GetLocalAxis(0);
    face.FaceAxis2 = B->GetLocalAxis(1);
    B->UpdateEndZoneOrigins();
    B->ApplyDefaultSupportOffsets();
    const T3DPoint b3 = B->GetLocalAxis(2);
    const T3DPoint lineStart = n0 + B->GetOffsetVector();
    // Points from the node into the beam, whichever of its ends lies there.
    const T3DPoint intoB = c == 0 ? b3 : b3.Negate();
    for (TConcreteBeam* C : all) {
      if (C == B || Outline(*C).empty())
        continue;
      const T3DPoint c3 = C->GetLocalAxis(2);
      const double cosine = b3.Dot(c3);
      // The limit is the cosine of 30 degrees, about 0.866: axes 10 degrees apart are mitred, axes
      // 60 degrees apart go on to the cut below.
      if (std::fabs(cosine) > std::cos(kPi / 6)) {
        // Nearly collinear: both mitred on the plane of the mean axis.
        const T3DPoint normal = Unit(cosine >= 0 ? b3 + c3 : b3 - c3);
        // Both members are cut by one plane through the node, so their faces lie in the same
        // plane. The mitre sets origin and axes but not the setback.
        for (TConcreteBeam* X : {B, C}) {
          const int xe = X->EndAt(node);
          T3DPoint hit;
          if (xe >= 0 && LinePlane(n0 + X->GetOffsetVector(), X->GetLocalAxis(2), n0, normal, hit)) {
            SEndZone& z = X->m_zones[xe];
            z.Origin = hit;
            z.FaceAxis1 = IntoPlane(X->GetLocalAxis(0), normal);
            z.FaceAxis2 = IntoPlane(X->GetLocalAxis(1), normal);
          }
        }
        continue;
      }
      // n is square to both axes, so L lies in their common plane and square to C's axis. It is
      // then turned to point away from B's body.
      const T3DPoint n = Unit(b3.CrossProduct(c3));
      T3DPoint L = Unit(n.CrossProduct(c3));
      if (L.Dot(intoB) > 0)
        L = L.Negate();
      // The face of C farthest from B.
      const T3DPoint cOrigin = n0 + C->GetOffsetVector();
      double far = -1e300;
      T3DPoint farPoint;
      for (const auto& loop : Outline(*C))
        for (const T2DPoint& v : loop) {
          const T3DPoint w = cOrigin + v.x * C->GetLocalAxis(0) + v.y * C->GetLocalAxis(1);
          const double d = (w - lineStart).Dot(L);
          if (d > far) {
            far = d;
            farPoint = w;
          }
        }
      T3DPoint hit;
      if (!LinePlane(lineStart, b3, farPoint, L, hit))
        continue;
      // For a beam meeting a member 0.4 wide squarely at its centre, the far side lies 0.2 beyond
      // the node and the candidate is -0.2: negative, because the beam is lengthened.
      const double candidate = -(hit - lineStart).Dot(L);
      // The candidate largest in size wins, whatever the order of the beams; on a tie the first
      // one stays.
      if (std::fabs(candidate) > std::fabs(face.Setback)) {
        face.Origin = hit;
        face.Setback = candidate;
        // Called after the setback is stored, since a face with a setback gives up its default
        // support offset.
        B->ApplyDefaultSupportOffsets();
        face.FaceAxis1 = IntoPlane(B->GetLocalAxis(0), L);
        face.FaceAxis2 = IntoPlane(B->GetLocalAxis(1), L);
      }
    }
  }
  return 1;
}

void TConcreteBeam::RemoveFixedEdges(TPart* part)
{
  if (!HasLinkList())
    return;
  // A copy, because removing links while walking the beam's own list would upset the loop.
  const TParameterList links = GetLinks();
  for (TParameter* link : links)
    if (auto* edge = dynamic_cast<TFixedEdge*>(link)) {
      RemoveLink(edge);
      if (part)
        part->RemoveEntity(edge, 1);
    }
}

// Each side of the outline yields three edges: kind 0 on the start face, kind 1 on the end face
// and kind 2 along the beam. A rectangle therefore gives twelve. The old edges go first, even when
// no outline or part is there to make new ones.
int TConcreteBeam::RebuildFixedEdges(TPart* part)
{
  RemoveFixedEdges(part);
  const auto loops = Outline(*this);
  if (loops.empty() || !part)
    return 0;
  T3DPoint a1, a2, dir;
  ComputeAxisFrame(a1, a2, dir);
  const T3DPoint o0 = m_zones[0].Origin;
  const double span = std::sqrt((m_zones[1].Origin - o0).Dot(m_zones[1].Origin - o0));
  const T3DPoint n0 = Unit(m_zones[0].FaceAxis1.CrossProduct(m_zones[0].FaceAxis2));
  const T3DPoint n1 = Unit(m_zones[1].FaceAxis1.CrossProduct(m_zones[1].FaceAxis2));
  ICadDocument* doc = GetGlobalDocument();
  for (size_t e = 0; e < loops.size(); ++e) {
    const auto& loop = loops[e];
    for (size_t g = 0; g < loop.size(); ++g) {
      T3DPoint cut[2][2]; // [vertex][face]
      for (int k = 0; k < 2; ++k) {
        // The remainder closes the contour: with four vertices, side 3 runs from vertex 3 back to
        // vertex 0.
        const T2DPoint& v = loop[(g + size_t(k)) % loop.size()];
        const T3DPoint base = o0 + v.x * a1 + v.y * a2;
        const T3DPoint top = base + span * dir;
        // If the beam's direction lies in the face plane there is no cut point, and the corner of
        // a square end is used.
        if (!LinePlane(base, dir, o0, n0, cut[k][0]))
          cut[k][0] = base;
        if (!LinePlane(base, dir, m_zones[1].Origin, n1, cut[k][1]))
          cut[k][1] = top;
      }
      const int id0 = doc ? doc->AllocateNextId() : -1;
      part->AddEntity(new TFixedEdge(cut[0][0], cut[1][0], 0, int(e), int(g), this, id0));
      const int id1 = doc ? doc->AllocateNextId() : -1;
      part->AddEntity(new TFixedEdge(cut[0][1], cut[1][1], 1, int(e), int(g), this, id1));
      const int id2 = doc ? doc->AllocateNextId() : -1;
      part->AddEntity(new TFixedEdge(cut[0][0], cut[0][1], 2, int(e), int(g), this, id2));
    }
  }
  return 1;
}

// Moves the beam's faces to follow an edge. A transform without an inverse, a null edge or a beam
// without outline gives 0 and changes nothing.
int TConcreteBeam::ApplyEdgeTransform(TFixedEdge* edge, const TTrfMatrix& transform)
{
  if (!edge || Outline(*this).empty())
    return 0;
  TTrfMatrix inverse;
  if (!transform.GetInverse(inverse))
    return 0;
  // An edge along the beam shifts both face origins by the same vector, so the distance and
  // direction between them stay as they were.
  if (edge->GetKind() == 2) {
    const T3DPoint s = Apply(inverse.m, edge->GetStart());
    const T3DPoint t = Apply(inverse.m, edge->GetEnd());
    const double z = std::fabs(s.z) <= std::fabs(t.z) ? s.z : t.z;
    const double* m = inverse.m;
    const T3DPoint shift(m[8] * z, m[9] * z, m[10] * z);
    m_zones[0].Origin = m_zones[0].Origin - shift;
    m_zones[1].Origin = m_zones[1].Origin - shift;
    return 1;
  }
  T3DPoint a1, a2, dir;
  ComputeAxisFrame(a1, a2, dir);
  const double* m = inverse.m;
  const T3DPoint origin(m[12], m[13], m[14]);
  const T3DPoint normal = Unit(T3DPoint(m[8], m[9], m[10]));
  SEndZone& z = m_zones[edge->GetKind() == 1 ? 1 : 0];
  T3DPoint hit;
  // The face slides along the beam's direction until it meets the plane through the inverse's
  // origin, square to its third axis. Sliding along that line keeps the beam's direction. If the
  // two are parallel the face stays, yet the result is still 1.
  if (LinePlane(z.Origin, dir, origin, normal, hit)) {
    z.Origin = hit;
    z.FaceAxis1 = IntoPlane(GetLocalAxis(0), normal);
    z.FaceAxis2 = IntoPlane(GetLocalAxis(1), normal);
  }
  return 1;
}

// Despite its name this changes the beam: it moves the face origins, and the result code is
// dropped.
void TConcreteBeam::GetFixedEdgeGeometry(TFixedEdge* edge, const TTrfMatrix& camera)
{
  ApplyEdgeTransform(edge, camera);
}
