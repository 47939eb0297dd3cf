#include "femodel/DrawShape2D.h"

#include <memory>

namespace {

constexpr double kThird = 1.0 / 3;

// One-dimensional quadratic Lagrange polynomial through -1, 0, 1 that is 1
// at a, and its slope.
double Quadratic(int a, double x)
{
  return a < 0 ? x * (x - 1) / 2 : a > 0 ? x * (x + 1) / 2 : 1 - x * x;
}

double QuadraticSlope(int a, double x)
{
  return a < 0 ? x - 0.5 : a > 0 ? x + 0.5 : -2 * x;
}

} // namespace

TDrawShape2D::TDrawShape2D(int nodes, int corners) : TDrawShape(nodes, 2)
{
  m_cornerCount = corners;
  m_nodesPerSide.assign(size_t(nodes), 0);
  m_boundaryOrder.resize(size_t(nodes));
  for (int k = 0; k < nodes; ++k)
    m_boundaryOrder[size_t(k)] = k;
  m_displayMode = 1;
}

void TDrawShape2D::SetNodes(const std::vector<std::array<double, 3>>& positions, int perSide)
{
  m_nodes = positions;
  for (int s = 0; s < m_cornerCount; ++s)
    m_nodesPerSide[size_t(s)] = perSide;
  m_centre = m_cornerCount == 3 ? std::array<double, 3>{kThird, kThird, 0} : std::array<double, 3>{0, 0, 0};
  if (const int* table = GetNodeOrder())
    m_boundaryOrder.assign(table, table + m_nodeCount);
  ComputeShapeFunctions(m_centre.data());
  m_centreValues = m_n;
}

bool TDrawShape2D::InterpolateAtCentre(const std::vector<TPoint4>& nodes, std::vector<TPoint4>& ordered,
                                       double out[4])
{
  if (m_displayMode)
    for (size_t k = 0; k < ordered.size() && k < m_boundaryOrder.size(); ++k)
      ordered[k] = nodes[size_t(m_boundaryOrder[k])];
  ComputeShapeFunctions(m_centre.data());
  for (size_t i = 0; i < nodes.size() && i < m_n.size(); ++i)
    for (size_t j = 0; j < 4; ++j)
      out[j] += m_n[i] * nodes[i][j];
  return true;
}

TDrawShapeT3::TDrawShapeT3() : TDrawShape2D(3, 3)
{
  SetNodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 2);
}

void TDrawShapeT3::ComputeShapeFunctions(const double p[3])
{
  m_n = {1 - p[0] - p[1], p[0], p[1]};
}

void TDrawShapeT3::ComputeDerivatives(const double*)
{
  m_dn[0] = {-1, 1, 0};
  m_dn[1] = {-1, 0, 1};
}

TDrawShapeT6::TDrawShapeT6() : TDrawShape2D(6, 3)
{
  SetNodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}}, 3);
}

const int* TDrawShapeT6::GetNodeOrder() const
{
  static const int order[6] = {0, 3, 1, 4, 2, 5};
  return order;
}

void TDrawShapeT6::ComputeShapeFunctions(const double p[3])
{
  const double x = p[0], y = p[1], l = 1 - x - y;
  m_n = {l * (2 * l - 1), x * (2 * x - 1), y * (2 * y - 1), 4 * l * x, 4 * x * y, 4 * l * y};
  m_dn[0] = {1 - 4 * l, 4 * x - 1, 0, 4 * (l - x), 4 * y, -4 * y};
}

void TDrawShapeT6::ComputeDerivatives(const double p[3])
{
  const double x = p[0], y = p[1], l = 1 - x - y;
  m_dn[0] = {1 - 4 * l, 4 * x - 1, 0, 4 * (l - x), 4 * y, -4 * y};
  m_dn[1] = {1 - 4 * l, 0, 4 * y - 1, -4 * x, 4 * x, 4 * (l - y)};
}

TDrawShapeQ4::TDrawShapeQ4() : TDrawShape2D(4, 4)
{
  SetNodes({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, 2);
}

void TDrawShapeQ4::ComputeShapeFunctions(const double p[3])
{
  for (size_t i = 0; i < 4; ++i)
    m_n[i] = (1 + p[0] * m_nodes[i][0]) * (1 + p[1] * m_nodes[i][1]) / 4;
}

void TDrawShapeQ4::ComputeDerivatives(const double p[3])
{
  for (size_t i = 0; i < 4; ++i) {
    const double a = m_nodes[i][0], b = m_nodes[i][1];
    m_dn[0][i] = a * (1 + p[1] * b) / 4;
    m_dn[1][i] = b * (1 + p[0] * a) / 4;
  }
}

TDrawShapeQ8::TDrawShapeQ8() : TDrawShape2D(8, 4)
{
  SetNodes({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, 3);
}

const int* TDrawShapeQ8::GetNodeOrder() const
{
  static const int order[8] = {0, 4, 1, 5, 2, 6, 3, 7};
  return order;
}

void TDrawShapeQ8::ComputeShapeFunctions(const double p[3])
{
  const double x = p[0], y = p[1];
  for (size_t i = 0; i < 8; ++i) {
    const double a = m_nodes[i][0], b = m_nodes[i][1];
    if (i < 4)
      m_n[i] = (1 + x * a) * (1 + y * b) * (x * a + y * b - 1) / 4;
    else if (a == 0)
      m_n[i] = (1 - x * x) * (1 + y * b) / 2;
    else
      m_n[i] = (1 + x * a) * (1 - y * y) / 2;
  }
}

void TDrawShapeQ8::ComputeDerivatives(const double p[3])
{
  const double x = p[0], y = p[1];
  for (size_t i = 0; i < 8; ++i) {
    const double a = m_nodes[i][0], b = m_nodes[i][1];
    if (i < 4) {
      m_dn[0][i] = a * (1 + y * b) * (2 * x * a + y * b) / 4;
      m_dn[1][i] = b * (1 + x * a) * (x * a + 2 * y * b) / 4;
    } else if (a == 0) {
      m_dn[0][i] = -x * (1 + y * b);
      m_dn[1][i] = b * (1 - x * x) / 2;
    } else {
      m_dn[0][i] = a * (1 - y * y) / 2;
      m_dn[1][i] = -y * (1 + x * a);
    }
  }
}

TDrawShapeQ9::TDrawShapeQ9() : TDrawShape2D(9, 4)
{
  SetNodes({{-1, -1, 0},
            {0, -1, 0},
            {1, -1, 0},
            {1, 0, 0},
            {1, 1, 0},
            {0, 1, 0},
            {-1, 1, 0},
            {-1, 0, 0},
            {0, 0, 0}},
           3);
}

void TDrawShapeQ9::ComputeShapeFunctions(const double p[3])
{
  for (size_t i = 0; i < 9; ++i)
    m_n[i] = Quadratic(int(m_nodes[i][0]), p[0]) * Quadratic(int(m_nodes[i][1]), p[1]);
}

void TDrawShapeQ9::ComputeDerivatives(const double p[3])
{
  for (size_t i = 0; i < 9; ++i) {
    const int a = int(m_nodes[i][0]), b = int(m_nodes[i][1]);
    m_dn[0][i] = QuadraticSlope(a, p[0]) * Quadratic(b, p[1]);
    m_dn[1][i] = Quadratic(a, p[0]) * QuadraticSlope(b, p[1]);
  }
}

namespace {
std::array<std::unique_ptr<TDrawShape>, 10>& ShapeTable()
{
  static std::array<std::unique_ptr<TDrawShape>, 10> table;
  return table;
}
} // namespace

TDrawShape* GetDrawShape(int nodeCount)
{
  if (nodeCount < 0 || nodeCount > 9)
    return nullptr;
  auto& entry = ShapeTable()[size_t(nodeCount)];
  if (!entry) {
    switch (nodeCount) {
    case 3:
      entry = std::make_unique<TDrawShapeT3>();
      break;
    case 4:
      entry = std::make_unique<TDrawShapeQ4>();
      break;
    case 6:
      entry = std::make_unique<TDrawShapeT6>();
      break;
    case 8:
      entry = std::make_unique<TDrawShapeQ8>();
      break;
    case 9:
      entry = std::make_unique<TDrawShapeQ9>();
      break;
    default:
      break;
    }
  }
  return entry.get();
}

void FreeDrawShapeTable()
{
  for (auto& entry : ShapeTable())
    entry.reset();
}
