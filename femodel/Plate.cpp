/*
 * Gives plate and brick elements their geometry, picking and drawing. An element holds node
 * indices, and the points are fetched afresh from its nodes on each call. A plate takes its centre
 * and boundary order from the drawing shape for its node count, then fills, outlines and hit-tests
 * itself as a fan of triangles from that centre. Its colours come from the result component chosen
 * in the view settings, or from a flat colour when that component supplies no fill. Bricks draw
 * from a face table or, for eight-node results, from fixed face and edge lists.
 */
#include "femodel/Plate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "femodel/DrawShape2D.h"
#include "femodel/DrawShape3D.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "femodel/PlateProperty.h"
#include "foundation/BlockPool.h"
#include "foundation/Intersections.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/ElementFill.h"
#include "graphics/TrfMatrix.h"

IMPLEMENT_DYNAMIC(TFemElement, TFemEntity)
IMPLEMENT_DYNAMIC(TPlate, TFemElement)
DEFINE_POOLED_ALLOCATION(TPlate)
IMPLEMENT_DYNAMIC(TBrick, TFemElement)

namespace {

// An absolute distance in whatever plane the points were projected to; it does not scale with the
// size of the plate.
constexpr double kFenceTolerance = 1.1920928955078125e-07;

// Twice the signed area of a, b, c: positive when c lies to the left of a→b with y pointing up.
// For (0,0), (4,0), (1,1) it is 4.
double Cross2D(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c)
{
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Measures from p to the nearest point of the segment, not of its endless line. With a=(0,0),
// b=(4,0), p=(6,0), t is 1.5, clamped to 1, so the distance is 2 and p is off.
bool OnSegment(const T2DPoint& a, const T2DPoint& b, const T2DPoint& p, double tolerance)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Coincident ends would divide by zero below, so the segment is treated as a single point.
  if (length2 == 0)
    return std::hypot(p.x - a.x, p.y - a.y) <= tolerance;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y) <= tolerance;
}

// Accepts either winding, because it asks only that the three cross products agree in sign. For
// (0,0), (4,0), (0,4), the point (1,1) gives 4, 8, 4 and is inside, while (5,5) gives 20 and -24
// for the first two and is outside.
bool InProjectedTriangle(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c, const T2DPoint& p)
{
  const double c1 = Cross2D(a, b, p), c2 = Cross2D(b, c, p), c3 = Cross2D(c, a, p);
  // A zero product puts p on the line through that edge, which runs on past the corners, so the
  // distance to the segment decides.
  if (c1 == 0)
    return OnSegment(a, b, p, kFenceTolerance);
  if (c2 == 0)
    return OnSegment(b, c, p, kFenceTolerance);
  if (c3 == 0)
    return OnSegment(c, a, p, kFenceTolerance);
  return c1 * c2 >= 0 && c2 * c3 >= 0;
}

// A null matrix means the point is used as it is.
T3DPoint Transformed(const double* m, const T3DPoint& p)
{
  return m ? TransformPoint(m, p) : p;
}

} // namespace

// Every slot starts at -1, and a negative count gives an empty list instead of a huge size_t.
TFemElement::TFemElement(int nodeCount, int property) : m_property(property)
{
  m_nodeIndices.assign(size_t(std::max(nodeCount, 0)), -1);
}

// Replaces the whole list, so the node count may change. A negative count empties the list but is
// still returned unchanged.
int TFemElement::SetNodes(const int* indices, int count)
{
  m_nodeIndices.assign(indices, indices + std::max(count, 0));
  return count;
}

// Registers this element with each node it can reach and skips the rest, so the node indices have
// to be set first.
void TFemElement::LinkNodes()
{
  for (int i = 0; i < GetNodeCount(); ++i)
    if (TNode* node = GetNode(i))
      node->AddLink(this, 1);
}

// On failure the points gathered before the missing node stay in the vector, so callers must test
// the result before using it.
bool TFemElement::GetNodePoints(std::vector<T3DPoint>& points) const
{
  points.clear();
  for (int i = 0; i < GetNodeCount(); ++i) {
    const TNode* node = GetNode(i);
    if (!node)
      return false;
    points.push_back(node->GetPosition());
  }
  return true;
}

// A missing node gives a default-constructed point, with no sign of failure to the caller.
void TFemElement::GetEndPoint(T3DPoint& point, int which) const
{
  const TNode* node = GetNode(which);
  point = node ? node->GetPosition() : T3DPoint();
}

// The box is in display units and in the matrix's frame: each node is transformed first and scaled
// afterwards. On failure the caller's box is left untouched.
bool TFemElement::GetElementBox(T3DBox& box, const double* matrix) const
{
  std::vector<T3DPoint> points;
  if (!HasShape() || !GetNodePoints(points))
    return false;
  const double f = GetDisplayUnitFactor(0);
  // Starting with min above max lets the first node set both corners.
  box.min = T3DPoint(DBL_MAX, DBL_MAX, DBL_MAX);
  box.max = T3DPoint(-DBL_MAX, -DBL_MAX, -DBL_MAX);
  for (const T3DPoint& node : points) {
    const T3DPoint p = ScaleVector3D(f, Transformed(matrix, node));
    box.min = T3DPoint(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
    box.max = T3DPoint(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
  }
  return true;
}

// The given box must be in the same frame and display units as GetElementBox produces. With
// partial set, one node inside is enough; an element that crosses the box with no node in it still
// returns 0.
int TFemElement::IsInsideBoxOf(const T3DBox& box, const double* matrix, int partial) const
{
  auto inside = [&](const T3DPoint& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
  };
  T3DBox own;
  if (!GetElementBox(own, matrix))
    return 0;
  // Both boxes are axis-aligned, so two opposite corners inside mean that all of the element's
  // nodes are inside.
  if (inside(own.min) && inside(own.max))
    return 1;
  if (!partial)
    return 0;
  std::vector<T3DPoint> points;
  // The result needs no test here, since GetElementBox has already fetched the same nodes
  // successfully.
  GetNodePoints(points);
  const double f = GetDisplayUnitFactor(0);
  for (const T3DPoint& node : points)
    if (inside(ScaleVector3D(f, Transformed(matrix, node))))
      return 1;
  return 0;
}

// Drawing and picking rely on this check: the node count must be one of those listed and every
// node must be found.
bool TPlate::HasShape() const
{
  const int n = GetNodeCount();
  if (n != 3 && n != 4 && n != 6 && n != 8 && n != 9)
    return false;
  for (int i = 0; i < n; ++i)
    if (!GetNode(i))
      return false;
  return true;
}

// The lookup goes through the current model and passes 0 for byNumber, so m_property is not
// matched as a property number. No current model or a negative m_property gives null.
TPlateProperty* TPlate::GetProperty() const
{
  TModelFem* model = GetCurrentModelFem();
  return model && m_property >= 0 ? model->FindPlateProperty(m_property, 0) : nullptr;
}

// Appends to the caller's lines without clearing them. The plate number is shown counting from
// one, the property as stored.
int TPlate::GetInfoLines(std::vector<std::string>* lines) const
{
  char text[300];
  std::snprintf(text, sizeof text, "Plate : %d", GetNumber() + 1);
  lines->push_back(text);
  std::snprintf(text, sizeof text, "Prop  : %d", m_property);
  lines->push_back(text);
  lines->push_back("Gruppo: " + (GetPart() ? GetPart()->GetName() : std::string()));
  return 1;
}

// The number of points selects the shape, and the centre is the sum of the points weighted by its
// centre values. A count without a shape gives the default point.
T3DPoint TPlate::GetShapeCentre(const std::vector<T3DPoint>& p)
{
  // The shape's functions at its centre, kept by the shape: the result
  // map asks for every plate, and InterpolateAtCentre would copy them.
  const TDrawShape* shape = GetDrawShape(int(p.size()));
  if (!shape)
    return {};
  const std::vector<double>& n = shape->GetCentreValues();
  T3DPoint c;
  for (size_t i = 0; i < p.size(); ++i) {
    c.x += n[i] * p[i].x;
    c.y += n[i] * p[i].y;
    c.z += n[i] * p[i].z;
  }
  return c;
}

// The span does not own its indices; they belong to the shape. It is empty for a count without a
// shape, so loops over it simply do nothing.
std::span<const int> TPlate::GetBoundaryOrder(int nodeCount)
{
  const TDrawShape* shape = GetDrawShape(nodeCount);
  if (!shape)
    return {};
  return {shape->GetBoundaryOrder().data(), size_t(shape->GetBoundaryNodeCount())};
}

namespace {

bool IsRootComponent(const TElementValue* c, const char* name)
{
  return c && c->m_parent == -1 && c->m_name == name;
}

// Values at the nodes and at the centre from what a component gave: the
// centre's value first when there is one more value than nodes, a single
// value for the whole plate, else the centre interpolated like the point.
void SpreadValues(const double* values, int count, int nodes, std::vector<double>& atNodes, double& atCentre)
{
  atNodes.assign(size_t(nodes), values[0]);
  atCentre = values[0];
  if (count == nodes + 1) {
    std::copy(values + 1, values + 1 + nodes, atNodes.begin());
    return;
  }
  if (count < nodes)
    return;
  std::copy(values, values + nodes, atNodes.begin());
  // Each value travels as an x coordinate, so that GetShapeCentre weights it exactly as it weights
  // the positions.
  std::vector<T3DPoint> asPoints;
  for (double v : atNodes)
    asPoints.emplace_back(v, 0, 0);
  atCentre = TPlate::GetShapeCentre(asPoints).x;
}

} // namespace

// Builds one list of value-carrying triangles for both ways of drawing. Values are indexed by
// node, like the points, while the boundary order only decides how they are joined. Without
// OpenGL, a null legend means nothing is filled.
void TPlate::FillResult(TDoubleDC* dc, const std::vector<T3DPoint>& nodes, const T3DPoint& centre,
                        const double* values, int count, TColorScale* legend) const
{
  std::vector<double> v;
  double vc = 0;
  SpreadValues(values, count, int(nodes.size()), v, vc);
  auto vertex = [&](const T3DPoint& p, double value) { return TBandVertex{p.x, p.y, p.z, value}; };
  const std::span<const int> order = GetBoundaryOrder(int(nodes.size()));
  const size_t n = order.size();
  std::vector<TBandVertex> triangles;
  // Three boundary nodes already form one triangle; otherwise each boundary edge makes a triangle
  // with the centre, so 4 edges give 12 vertices.
  if (n == 3) {
    for (int k : order)
      triangles.push_back(vertex(nodes[size_t(k)], v[size_t(k)]));
  } else {
    for (size_t i = 0; i < n; ++i) {
      const size_t a = size_t(order[i]), b = size_t(order[(i + 1) % n]);
      triangles.push_back(vertex(nodes[a], v[a]));
      triangles.push_back(vertex(nodes[b], v[b]));
      triangles.push_back(vertex(centre, vc));
    }
  }
  if (dc->IsOpenGL()) {
    BeginResultFill(dc, legend);
    FillValueTriangles(dc, triangles.data(), int(triangles.size()), legend);
    EndElementFill(dc, legend);
    return;
  }
  if (!legend)
    return;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    FillContourPolygon(*dc, *legend, &triangles[t], 3);
}

// Paints in layers: fill, outline, selection mark, then labels. It returns 1 even when missing
// settings or nodes leave nothing to draw.
int TPlate::DrawPlate(TDoubleDC* dc, const CFemViewSetting* settings)
{
  std::vector<T3DPoint> nodes;
  if (!settings || !HasShape() || !GetNodePoints(nodes))
    return 1;
  const SPlateStyle& style = settings->PlateResultStyle;
  const T3DPoint centre = GetShapeCentre(nodes);
  std::vector<T3DPoint> points;
  for (int k : GetBoundaryOrder(int(nodes.size())))
    points.push_back(nodes[size_t(k)]);
  const int n = int(points.size());
  TColorScale* legend = settings->GetSettingLegend();

  TElementValue* current = settings->ShownPlateResult;
  // The link has to be set before EvaluateElement runs below on the shown component.
  if (current && style.colourBy)
    current->SetLinkedComponent(style.colourBy);
  // The style's own component takes over when no result is current or the current one is the root
  // "Ness. par." entry. If that is null too, mode stays 0 and the flat fill is used.
  TElementValue* shown = !current || IsRootComponent(current, "Ness. par.") ? style.colourBy : current;
  const double* values = nullptr;
  int count = 0;
  const int mode = shown ? shown->EvaluateElement(*this, *settings, &values, &count) : 0;
  // Any of the bits 4, 8 and 16 suppresses the flat fill, but only bit 4 with values fills here. A
  // mode of 8, for example, leaves the interior unfilled by this method.
  if (mode & 0x1C) {
    if ((mode & 4) && values && count > 0)
      FillResult(dc, nodes, centre, values, count, legend);
  } else {
    std::uint32_t colour = style.colour;
    if (IsRootComponent(style.colourBy, "Propriet\u00e0"))
      if (const TPlateProperty* property = GetProperty())
        colour = std::uint32_t(property->m_colour);
    dc->SelectStockObject(8);
    if (dc->IsOpenGL() && legend)
      legend->EnableTexture(0);
    dc->SetColor(2, colour);
    BeginFlatFill(dc);
    for (int j = 0; j < n; ++j)
      dc->FillTriangle(points[size_t(j)], points[size_t((j + 1) % n)], centre);
    EndElementFill(dc, nullptr);
  }
  if (dc->IsOpenGL() && legend)
    legend->EnableTexture(0);
  if (style.PlateFlags & 0x10) {
    BeginUnlitLines(dc);
    dc->SetColor(1, style.outlineColour);
    dc->DrawPolylineArray3D(points, 1);
    EndUnlitLines(dc);
  }
  if (IsSelected()) {
    std::vector<T3DPoint> mark;
    // The mark is the outline shrunk to 80% about the centre: with the centre at the origin, a
    // corner at (10,0,0) moves to (8,0,0).
    for (const T3DPoint& p : points)
      mark.push_back(centre.Add(ScaleVector3D(0.8, p.Subtract(centre))));
    dc->SetStyle(0xFFFF, 2, 0);
    dc->DrawPolylineArray3D(mark, 1);
  }
  dc->SetStyle(0xFF000000, 0, 0);
  if (style.PlateFlags & 3)
    dc->SetColor(3, 0xFF000000);
  // The plate and property labels share the centre as anchor and differ in alignment.
  if (style.PlateFlags & 1) {
    dc->SetTextAlign(14);
    dc->DrawText(centre, "PN" + std::to_string(GetNumber() + 1));
  }
  if (style.PlateFlags & 2) {
    dc->SetTextAlign(6);
    dc->DrawText(centre, "PP" + std::to_string(m_property));
  }
  return 1;
}

// Works in window coordinates: a cheap bounding-box test first, then the same fan of triangles
// that DrawPlate fills. The cursor must therefore be in the space that toWindow maps to.
int TPlate::IntersectsFenceAt(const T2DPoint& cursor, const TWindowMapping& toWindow) const
{
  std::vector<T3DPoint> points;
  if (!HasShape() || !GetNodePoints(points))
    return 0;
  const T2DPoint centre = toWindow(GetShapeCentre(points));
  std::vector<T2DPoint> mapped;
  double x1 = centre.x, y1 = centre.y, x2 = centre.x, y2 = centre.y;
  for (int k : GetBoundaryOrder(int(points.size()))) {
    mapped.push_back(toWindow(points[size_t(k)]));
    x1 = std::min(x1, mapped.back().x);
    y1 = std::min(y1, mapped.back().y);
    x2 = std::max(x2, mapped.back().x);
    y2 = std::max(y2, mapped.back().y);
  }
  if (cursor.x < x1 - kFenceTolerance || cursor.x > x2 + kFenceTolerance || cursor.y < y1 - kFenceTolerance ||
      cursor.y > y2 + kFenceTolerance)
    return 0;
  const size_t n = mapped.size();
  for (size_t j = 0; j < n; ++j)
    if (InProjectedTriangle(mapped[j], mapped[(j + 1) % n], centre, cursor))
      return 1;
  return 0;
}

// Handles three-node plates only. The test is made in the matrix's xy plane, while the point
// written to out is in the untransformed coordinates of the nodes.
bool TPlate::PickPoint(const T3DPoint& point, const double* matrix, T3DPoint* out) const
{
  std::vector<T3DPoint> nodes;
  if (GetNodeCount() != 3 || !GetNodePoints(nodes))
    return false;
  T2DPoint a[3];
  for (int i = 0; i < 3; ++i) {
    const T3DPoint t = Transformed(matrix, nodes[size_t(i)]);
    a[i] = T2DPoint(t.x, t.y);
  }
  const T3DPoint tp = Transformed(matrix, point);
  const T2DPoint p(tp.x, tp.y);
  // Seen edge-on, the triangle has almost no projected area and the side tests mean little, so the
  // point must lie on one of the projected edges.
  if (std::fabs(Cross2D(a[0], a[1], a[2])) <= 1e-6) {
    for (int e = 0; e < 3; ++e) {
      const T2DPoint& s = a[e];
      const T2DPoint& t = a[(e + 1) % 3];
      if (!OnSegment(s, t, p, kFenceTolerance))
        continue;
      if (out) {
        // The fraction along the projected edge is applied to the edge in space: d1=1 and d2=4
        // give a point a quarter of the way from n0 to n1. An edge projected to a single point
        // gives n0.
        const double d1 = std::hypot(p.x - s.x, p.y - s.y), d2 = std::hypot(t.x - s.x, t.y - s.y);
        const T3DPoint& n0 = nodes[size_t(e)];
        const T3DPoint& n1 = nodes[size_t((e + 1) % 3)];
        *out = d1 < 1e-8 && std::hypot(p.x - t.x, p.y - t.y) < 1e-8
                   ? n0
                   : n0.Add(ScaleVector3D(d2 > 0 ? d1 / d2 : 0, n1.Subtract(n0)));
      }
      return true;
    }
    return false;
  }
  const bool s0 = Cross2D(a[0], a[1], p) > -1e-12;
  const bool s1 = Cross2D(a[1], a[2], p) > -1e-12;
  const bool s2 = Cross2D(a[2], a[0], p) > -1e-12;
  // All three sides must agree, whether all true or all false, so both windings are accepted.
  if (s0 != s1 || s1 != s2)
    return false;
  if (out) {
    // Where the line of sight (the matrix's third row) meets the plane.
    const T3DPoint normal = nodes[1].Subtract(nodes[0]).CrossProduct(nodes[2].Subtract(nodes[0]));
    const double length = normal.Length();
    const T3DPoint nn = ScaleVector3D(1.0 / length, normal);
    const double n3 = -nn.Dot(nodes[0]);
    const T3DPoint d = matrix ? T3DPoint(matrix[2], matrix[6], matrix[10]) : T3DPoint(0, 0, 1);
    const double nd = nn.Dot(d);
    if (std::fabs(nd) > 1e-6) {
      // Solves nn·(point + t·d) + n3 = 0. For the plane z=2, a point at z=5 and d=(0,0,1), n3 is
      // -2 and t is -3, which lands on z=2. A direction nearly parallel to the plane leaves out
      // unwritten.
      const double t = -(nn.Dot(point) + n3) / nd;
      *out = point.Add(ScaleVector3D(t, d));
    }
  }
  return true;
}

bool TBrick::HasShape() const
{
  if (!GetShape3D(GetNodeCount()))
    return false;
  for (int i = 0; i < GetNodeCount(); ++i)
    if (!GetNode(i))
      return false;
  return true;
}

// Face and edge indices refer to the display points returned by the shape, not to the element's
// own nodes, and centres runs parallel to the table's faces. Each face is filled as a fan around
// its centre.
int TBrick::DrawBrick(TDoubleDC* dc, const CFemViewSetting* settings)
{
  std::vector<T3DPoint> points;
  TDrawShape3D* shape = GetShape3D(GetNodeCount());
  if (!settings || !shape || !GetNodePoints(points))
    return 1;
  std::vector<TPoint4> nodes, display, centres;
  for (const T3DPoint& p : points)
    nodes.push_back({p.x, p.y, p.z, 1});
  const TShapeFaceTable* table = nullptr;
  shape->InterpolateFaceCentres(nodes, display, centres, table);
  auto at = [&](int k) {
    return T3DPoint(display[size_t(k)][0], display[size_t(k)][1], display[size_t(k)][2]);
  };
  const SBrickStyle& style = settings->StyleRecord4;
  dc->SetColor(2, style.faceColour);
  for (size_t f = 0; f < table->faces.size(); ++f) {
    const auto& face = table->faces[f];
    const T3DPoint c(centres[f][0], centres[f][1], centres[f][2]);
    for (size_t j = 0; j < face.size(); ++j)
      dc->FillTriangle(at(face[j]), at(face[(j + 1) % face.size()]), c);
  }
  if (style.flags & 4) {
    dc->SetColor(1, style.edgeColour);
    for (const auto& edge : table->edges)
      dc->DrawLine(at(edge[0]), at(edge[1]));
  }
  if (style.flags & 3) {
    dc->SetColor(3, 0xFF000000);
    // The labels are repeated at every face centre, so they can be read from whichever side faces
    // the viewer.
    for (const TPoint4& c : centres) {
      const T3DPoint p(c[0], c[1], c[2]);
      if (style.flags & 1) {
        dc->SetTextAlign(14);
        dc->DrawText(p, "BN" + std::to_string(GetNumber() + 1));
      }
      if (style.flags & 2) {
        dc->SetTextAlign(6);
        dc->DrawText(p, "BP" + std::to_string(m_property));
      }
    }
  }
  return 1;
}

// Needs exactly eight nodes and one value for each, in node order; otherwise it returns 0 and
// draws nothing.
int TBrick::DrawHexaResult(TDoubleDC* dc, const double* values, TColorScale* legend)
{
  std::vector<T3DPoint> points;
  if (GetNodeCount() != 8 || !values || !GetNodePoints(points))
    return 0;
  // Nodes 0 to 3 go round one face and 4 to 7 round the opposite one, with node i+4 joined to node
  // i. A different node numbering would need both tables changed together.
  static const int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                   {0, 4, 7, 3}, {3, 7, 6, 2}, {2, 6, 5, 1}};
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  std::vector<TBandVertex> quads;
  for (const auto& face : kFaces)
    for (int k : face) {
      const T3DPoint& p = points[size_t(k)];
      quads.push_back({p.x, p.y, p.z, values[k]});
    }
  dc->SetColor(2, GetColor(dc));
  if (dc->IsOpenGL()) {
    BeginResultFill(dc, legend);
    FillValueQuads(dc, quads.data(), int(quads.size()), legend);
    EndElementFill(dc, legend);
  } else if (legend) {
    // The band fill takes triangles: each face as two.
    for (size_t f = 0; f < quads.size(); f += 4) {
      const TBandVertex* q = &quads[f];
      // Both halves share the diagonal from q[0] to q[2]: face {0, 3, 2, 1} becomes 0, 3, 2 and 0,
      // 2, 1.
      const TBandVertex halves[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
      for (const auto& half : halves)
        FillContourPolygon(*dc, *legend, half, 3);
    }
  }
  // The edges are drawn after the fill, from their own table, so each of the twelve is drawn once
  // although two faces share it.
  BeginUnlitLines(dc);
  dc->SetColor(1, 0);
  for (const auto& edge : kEdges)
    dc->DrawLine(points[size_t(edge[0])], points[size_t(edge[1])]);
  EndUnlitLines(dc);
  return 1;
}
