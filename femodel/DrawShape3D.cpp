/*
 * Holds the natural node coordinates, shape functions and derivatives of the tetrahedron, wedge
 * and hexahedron, and interpolates nodal values to their face centres. Each constructor hands flat
 * index lists to SetTables, which cuts them into faces and edges. InterpolateFaceCentres then
 * evaluates the shape functions once per stored centre, and each evaluation overwrites m_n.
 * GetShape3D hands the same object to every caller asking for a node count, so m_n and m_dn must
 * be used before the next evaluation.
 */
#include "femodel/DrawShape3D.h"

#include <memory>

#include "femodel/DrawShape2D.h"
#include "femodel/FemAttribute.h"
#include "femodel/SectionClassRegistry.h"

namespace {
constexpr double kThird = 0.3333333333333333;
}

TDrawShape::TDrawShape(int nodes, int dimension) : m_nodeCount(nodes), m_dimension(dimension)
{
  m_n.assign(size_t(nodes), 0.0);
  // Only the directions the element has get a derivative array; for a plane shape m_dn[2] is not
  // sized here.
  for (int a = 0; a < dimension && a < 3; ++a)
    m_dn[a].assign(size_t(nodes), 0.0);
  m_nodes.resize(size_t(nodes));
}

TDrawShape3D::TDrawShape3D(int nodes, int faces, int) : TDrawShape(nodes, 3)
{
  m_faceCentres.resize(size_t(faces));
}

void TDrawShape3D::SetTables(const std::vector<std::array<double, 3>>& nodes,
                             const std::vector<std::array<double, 3>>& centres,
                             const std::vector<int>& faceList, const std::vector<int>& faceCounts,
                             const std::vector<int>& edgeList)
{
  m_nodes = nodes;
  m_faceCentres = centres;
  // k is the start of the current face in faceList. The wedge's counts 3, 3, 4, 4, 4 cut its 18
  // indexes at 3, 6, 10 and 14. The counts must not add up to more than the list holds, as the
  // iterators are not checked.
  size_t k = 0;
  for (int count : faceCounts) {
    m_table.faces.emplace_back(faceList.begin() + long(k), faceList.begin() + long(k + size_t(count)));
    k += size_t(count);
  }
  for (size_t e = 0; e + 1 < edgeList.size(); e += 2)
    m_table.edges.push_back({edgeList[e], edgeList[e + 1]});
}

bool TDrawShape3D::InterpolateFaceCentres(const std::vector<TPoint4>& nodes, std::vector<TPoint4>& display,
                                          std::vector<TPoint4>& centres, const TShapeFaceTable*& table)
{
  centres.assign(m_faceCentres.size(), TPoint4{});
  // In other display modes the caller's display points stay untouched.
  if (m_displayMode == 1)
    display = nodes;
  for (size_t f = 0; f < m_faceCentres.size(); ++f) {
    // This fills m_n for the loop below. At the tetrahedron's first centre (1/3, 1/3, 0) it gives
    // {1/3, 1/3, 1/3, 0}, the mean of nodes 0, 1 and 2, which are that face's corners.
    ComputeShapeFunctions(m_faceCentres[f].data());
    for (int m = 0; m < m_nodeCount && size_t(m) < nodes.size(); ++m)
      for (int c = 0; c < 4; ++c)
        centres[f][size_t(c)] += m_n[size_t(m)] * nodes[size_t(m)][size_t(c)];
  }
  // The table stays owned by this shape, so the pointer is good only as long as the shape is.
  table = &m_table;
  return true;
}

TDrawShapeTH4::TDrawShapeTH4() : TDrawShape3D(4, 4, 6)
{
  // Centres and faces pair up by position: the third centre lies on face 1, 2, 3. Faces run
  // counter-clockwise seen from outside, here and in the wedge and hexahedron tables.
  SetTables({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{kThird, kThird, 0}, {kThird, 0, kThird}, {kThird, kThird, kThird}, {0, kThird, kThird}},
            {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3}, {3, 3, 3, 3}, {0, 1, 1, 2, 2, 0, 0, 3, 1, 3, 2, 3});
}

void TDrawShapeTH4::ComputeShapeFunctions(const double p[3])
{
  m_n = {1 - p[0] - p[1] - p[2], p[0], p[1], p[2]};
}

void TDrawShapeTH4::ComputeDerivatives(const double*)
{
  m_dn[0] = {-1, 1, 0, 0};
  m_dn[1] = {-1, 0, 1, 0};
  m_dn[2] = {-1, 0, 0, 1};
}

TDrawShapeW6::TDrawShapeW6() : TDrawShape3D(6, 5, 9)
{
  SetTables({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
            {{kThird, kThird, -1}, {kThird, kThird, 1}, {kThird, 0, 0}, {0.5, 0.5, 0}, {0, kThird, 0}},
            {0, 2, 1, 3, 4, 5, 0, 1, 4, 3, 1, 2, 5, 4, 2, 0, 3, 5}, {3, 3, 4, 4, 4},
            {0, 1, 1, 2, 2, 0, 0, 3, 1, 4, 2, 5, 3, 4, 4, 5, 5, 3});
}

void TDrawShapeW6::ComputeShapeFunctions(const double p[3])
{
  // l, p[0] and p[1] are the weights within the triangle, a and b those of the bottom and top. At
  // p[2] = -1, a is 1 and b is 0, so the top nodes drop out.
  const double l = 1 - p[0] - p[1], a = (1 - p[2]) / 2, b = (1 + p[2]) / 2;
  m_n = {l * a, p[0] * a, p[1] * a, l * b, p[0] * b, p[1] * b};
}

void TDrawShapeW6::ComputeDerivatives(const double p[3])
{
  const double l = 1 - p[0] - p[1], a = (1 - p[2]) / 2, b = (1 + p[2]) / 2;
  m_dn[0] = {-a, a, 0, -b, b, 0};
  m_dn[1] = {-a, 0, a, -b, 0, b};
  m_dn[2] = {-l / 2, -p[0] / 2, -p[1] / 2, l / 2, p[0] / 2, p[1] / 2};
}

TDrawShapeH8::TDrawShapeH8() : TDrawShape3D(8, 6, 12)
{
  SetTables(
      {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
      {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {0, 3, 2, 1, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7, 4, 5, 6, 7}, {4, 4, 4, 4, 4, 4},
      {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 5, 2, 6, 3, 7, 4, 5, 5, 6, 6, 7, 7, 4});
}

void TDrawShapeH8::ComputeShapeFunctions(const double p[3])
{
  for (size_t i = 0; i < 8; ++i) {
    // The node's own coordinates, all -1 or 1, serve as signs. At the node itself each factor is
    // 2, giving 8 / 8 = 1; at another node at least one factor is 0.
    const auto& c = m_nodes[i];
    m_n[i] = (1 + p[0] * c[0]) * (1 + p[1] * c[1]) * (1 + p[2] * c[2]) / 8;
  }
}

void TDrawShapeH8::ComputeDerivatives(const double p[3])
{
  for (size_t i = 0; i < 8; ++i) {
    const auto& c = m_nodes[i];
    const double fx = 1 + p[0] * c[0], fy = 1 + p[1] * c[1], fz = 1 + p[2] * c[2];
    m_dn[0][i] = c[0] * fy * fz / 8;
    m_dn[1][i] = fx * c[1] * fz / 8;
    m_dn[2][i] = fx * fy * c[2] / 8;
  }
}

namespace {
std::array<std::unique_ptr<TDrawShape3D>, 27>& ShapeTable()
{
  static std::array<std::unique_ptr<TDrawShape3D>, 27> table;
  return table;
}
} // namespace

TDrawShape3D* GetShape3D(int n)
{
  if (n != 4 && n != 6 && n != 8)
    return nullptr;
  // Node count n sits at index n - 1, so the three shapes take entries 3, 5 and 7.
  auto& entry = ShapeTable()[size_t(n - 1)];
  if (!entry) {
    if (n == 4)
      entry = std::make_unique<TDrawShapeTH4>();
    else if (n == 6)
      entry = std::make_unique<TDrawShapeW6>();
    else
      entry = std::make_unique<TDrawShapeH8>();
  }
  return entry.get();
}

void FreeShape3DTable()
{
  // Pointers handed out earlier dangle after this; a later GetShape3D makes a new shape.
  for (auto& entry : ShapeTable())
    entry.reset();
}

void FreeFemRegistries()
{
  FreeElemValueGroups();
  FreeFemAttributes();
  FreeDrawShapeTable();
  FreeShape3DTable();
  FreeRuntimeClassIdTables();
}
