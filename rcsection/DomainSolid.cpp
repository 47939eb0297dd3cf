/*
 * Turns the meridians of a resistance domain into a closed triangle solid and answers geometric
 * questions about it. Once stitched, the solid can be hit by a ray, which yields the facet and the
 * boundary point; the triangle weights then place such a point within its facet. It can also be
 * cut by a plane set across N, My or Mz, and the resulting polygons written as text. No state is
 * kept between calls.
 */
#include "rcsection/DomainSolid.h"

#include "rcsection/DomainBoundarySearch.h"
#include "sections/Section.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <fstream>
#include <locale>

namespace {
const double kLeadingZero = 1.1920928955078125e-7; // 2^-23
const int kSliceTries = 8;

// A zero vector comes back unchanged instead of being divided by zero.
T3DPoint Unit(const T3DPoint& v)
{
  const double l = v.Length();
  return l > 0 ? ScaleVector3D(1 / l, v) : v;
}
} // namespace

TLinePlane LineThrough(const T2DPoint& p, const T2DPoint& d)
{
  // With p = (0, 2) and d = (1, 0) this gives -y + 2, which is -1 at y = 3, on the left of the
  // line.
  return {d.y, -d.x, -(d.y * p.x - d.x * p.y)};
}

TDirectionGeometry GetDirectionGeometry(const TSection& section, const T2DPoint& d)
{
  TDirectionGeometry g;
  g.d = d;
  g.left = {-d.y, d.x};
  const T2DRect box = section.GetBoundsAlong({0, 0}, d, &g.P1, &g.P2);
  g.h = box.IsEmpty() ? 0 : box.y2 - box.y1;
  return g;
}

int StitchMeridians(TWEdgeSolid& solid, const std::vector<std::vector<T3DPoint>>& meridians,
                    const std::function<T3DPoint(const T3DPoint&)>& convert)
{
  const int q = static_cast<int>(meridians.size());
  if (q < 2 || q % 2 != 0)
    return 0;
  const int a = static_cast<int>(meridians[0].size());
  if (a < 3)
    return 0;
  for (const auto& m : meridians)
    if (static_cast<int>(m.size()) != a)
      return 0;
  const int p = a - 2;
  solid.FindOrAddVertex(convert(meridians[0].front()), 0);
  solid.FindOrAddVertex(convert(meridians[0].back()), 0);
  for (int i = 0; i < q; ++i)
    for (int j = 1; j <= p; ++j)
      solid.FindOrAddVertex(convert(meridians[i][j]), 0);

  // Holds only if the calls above created the vertices in exactly that order, poles first. With p
  // = 3, M(1, 1) is 5, after the two poles and the three inner points of meridian 0.
  auto M = [p](int i, int j) { return 2 + i * p + (j - 1); };
  auto face = [&solid](int c0, int c1, int c2, int features) { AddFeatureFace(solid, c0, c1, c2, features); };
  for (int i = 0; i < q; ++i) {
    // The last meridian joins the first again, which closes the solid.
    const int B = (i + 1) % q;
    const bool firstHalf = i < q / 2;
    face(0, M(B, 1), M(i, 1), 1 | 4);
    for (int j = 1; j <= p - 1; ++j) {
      if (firstHalf) {
        face(M(i, j), M(B, j), M(i, j + 1), 4);
        face(M(B, j), M(B, j + 1), M(i, j + 1), 1);
      } else {
        // The other diagonal, so that the two halves mirror each other.
        face(M(i, j), M(B, j + 1), M(i, j + 1), 4);
        face(M(i, j), M(B, j), M(B, j + 1), 2);
      }
    }
    face(1, M(i, p), M(B, p), 1 | 4);
  }
  // A strip has one triangle at each pole and 2(p - 1) between, so 2p in all. A face that could
  // not be added makes the count fall short: 4 meridians of 5 points need 24.
  return solid.GetFaceCount() == 2 * q * p ? 1 : 0;
}

void AddFeatureFace(TWEdgeSolid& solid, int c0, int c1, int c2, int features)
{
  const int corners[3] = {c0, c1, c2};
  if (!solid.AddFace(solid.NewFace(), corners, 3))
    return;
  const TFace* f = solid.GetFace(solid.GetFaceCount() - 1);
  for (int k = 0; k < 3; ++k)
    if (features & (1 << k))
      f->GetEdge(k)->record->SetFlag(TEdge::Feature);
}

TRayHit CastDomainRay(const TWEdgeSolid& solid, const T3DPoint& start, const T3DPoint& r)
{
  TRayHit out{DBL_MAX, {0, 0, 0}, nullptr};
  const double L = r.Length();
  if (!(L > 0))
    return out;
  const T3DPoint u = ScaleVector3D(1 / L, r);
  T3DFrame view;
  view.SetFromNormal(start, u);
  for (int i = 0; i < solid.GetFaceCount(); ++i) {
    const TFace* f = solid.GetFace(i);
    T3DPoint hit;
    if (!f->IntersectRay(start, view.m, &hit))
      continue;
    // Hits behind the start are dropped, as is one exactly at the start, whose zero vector gives a
    // dot product of 0.
    const T3DPoint along = hit.Subtract(start);
    if (Unit(along).Dot(u) <= 0)
      continue;
    // Measured in lengths of r: a hit 100 away along an r of length 50 gives 2, and a value below
    // 1 means the tip of r lies beyond the boundary.
    const double x = along.Length() / L;
    if (x < out.ratio) {
      out.ratio = x;
      out.boundary = hit;
      out.face = f;
    }
  }
  return out;
}

bool TriangleWeights(const T3DPoint v[3], const T3DPoint& p, double w[3], int* edge, double* t)
{
  T3DPoint weights;
  if (TriangleWeights(v, &weights, p)) {
    w[0] = weights.x;
    w[1] = weights.y;
    w[2] = weights.z;
    // The areas carry no sign, so off the triangle they add up to more than 1. For corners (0,0),
    // (1,0), (0,1) and p = (1,1) the sum is 3, and the search below answers edge 1 with t = 0.5.
    if (std::fabs(w[0] + w[1] + w[2] - 1) < 1e-4)
      return true;
  }
  // Off the face: the nearest point of its edges.
  double best = DBL_MAX;
  *edge = 0;
  *t = 0;
  for (int i = 0; i < 3; ++i) {
    const T3DPoint& a = v[i];
    const T3DPoint e = v[(i + 1) % 3].Subtract(a);
    const double l2 = e.Dot(e);
    // An edge without length counts as its first corner.
    double s = l2 > 0 ? p.Subtract(a).Dot(e) / l2 : 0;
    s = std::min(1.0, std::max(0.0, s));
    const double d = p.Subtract(a.Add(ScaleVector3D(s, e))).Length();
    if (d < best) {
      best = d;
      *edge = i;
      *t = s;
    }
  }
  return false;
}

bool GetAxisSliceFrame(int axis, double value, T3DFrame& frame)
{
  frame = T3DFrame();
  // Columns are the slice's local axes in domain coordinates (N, My, Mz).
  double r[3][3];
  T3DPoint origin;
  switch (axis) {
  case 0: { // about x by +90 degrees, then about y by -90 degrees
    const double m[3][3] = {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};
    std::copy(&m[0][0], &m[0][0] + 9, &r[0][0]);
    origin = {value, 0, 0};
    break;
  }
  case 1: { // about x by +90 degrees
    const double m[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    std::copy(&m[0][0], &m[0][0] + 9, &r[0][0]);
    origin = {0, value, 0};
    break;
  }
  case 2: {
    const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::copy(&m[0][0], &m[0][0] + 9, &r[0][0]);
    origin = {0, 0, value};
    break;
  }
  default:
    return false;
  }
  // The third column is the slice normal, pointing to -N, -My or +Mz for axis 0, 1 or 2;
  // SliceSolid shifts a failed cut that way.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      frame.m[i * 4 + j] = r[i][j];
  SetFrameOrigin(frame, origin);
  return true;
}

int SliceSolid(TWEdgeSolid& solid, T3DFrame frame, int extentAxis, bool keepClosing, TPolygonArray& out)
{
  const T3DBox box = solid.GetBoundingBox();
  const double extent = GetDoubleValueAt(box.max, extentAxis) - GetDoubleValueAt(box.min, extentAxis);
  const double step = extent * 1e-8;
  std::vector<std::vector<T2DPoint>> loops;
  int tries = 0;
  while (!solid.GetPlaneSection(frame, loops)) {
    loops.clear();
    // A flat solid has no extent to move by: it would fail for ever.
    if (++tries >= kSliceTries || !(step > 0))
      return 0;
    // The frame is this function's own copy, so the shifts add up, to seven steps at most, without
    // reaching the caller.
    SetFrameOrigin(frame, frame.GetOrigin().Add(ScaleVector3D(step, frame.GetAxis(2))));
  }
  for (auto& loop : loops) {
    if (!keepClosing && !loop.empty())
      loop.pop_back();
    auto polygon = std::make_unique<TPolygon2D>();
    for (const T2DPoint& p : loop)
      polygon->Add(p);
    out.push_back(std::move(polygon));
  }
  return 1;
}

int DumpSlices(const TPolygonArray& polygons, const char* path)
{
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (!file)
    return 0;
  // Keeps the decimal point a dot whatever the program's global locale is.
  file.imbue(std::locale::classic());
  for (const auto& polygon : polygons) {
    if (polygon)
      for (const T2DPoint& p : *polygon)
        file << p.x << '\t' << p.y << '\n';
    file << '\n';
  }
  return file.good() ? 1 : 0;
}

void NormalizeByLeading(T3DPoint* v)
{
  for (int i = 0; i < 3; ++i) {
    // The magnitude keeps the signs: (0, -4, 2) becomes (0, -1, 0.5). The first component that
    // counts decides, even if a later one is larger.
    const double lead = std::fabs(GetDoubleValueAt(*v, i));
    if (lead > kLeadingZero) {
      *v = ScaleVector3D(1 / lead, *v);
      return;
    }
  }
}
