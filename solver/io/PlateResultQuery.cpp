#include "solver/io/PlateResultQuery.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "solver/core/FemModel.h"
#include "solver/core/NodeTies.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/MatrixCache.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shapes.h"
#include "solver/elements/SmallMatrix.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultLabels.h"
#include "solver/io/ResultManager.h"
#include "solver/io/ResultRecord.h"

namespace Tarq {

// ------------------------------------------------------------------ tensors

void RotateTensorToGlobal(const double* axes, const double* local, double* global)
{
  const double s[9] = {local[0], local[3], local[4], local[3], local[1],
                       local[5], local[4], local[5], local[2]};
  // A S, summed as Multiply3x3 sums it, here where the compiler sees it:
  // the smoothing rotates four points of every plate of every case.
  double as[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      as[3 * i + j] = axes[3 * i] * s[j] + axes[3 * i + 1] * s[3 + j] + axes[3 * i + 2] * s[6 + j];
  // t = (A S) Aᵀ, only the six entries of a symmetric tensor.
  const auto t = [&](int i, int j) {
    return as[3 * i] * axes[3 * j] + as[3 * i + 1] * axes[3 * j + 1] + as[3 * i + 2] * axes[3 * j + 2];
  };
  global[0] = t(0, 0);
  global[1] = t(1, 1);
  global[2] = t(2, 2);
  global[3] = t(0, 1);
  global[4] = t(0, 2);
  global[5] = t(1, 2);
}

void GetPlateAxes(TFemElement& element, double* axes)
{
  double frame[15] = {};
  bool built = false;
  if (auto* plate = dynamic_cast<TFemPlate*>(&element); plate != nullptr && plate->dof != nullptr)
    built = plate->PrepareLocalFrame(frame);
  if (!built) {
    const SharedShapeSet& shapes = SharedShapes();
    TFemShape* shape = nullptr;
    switch (element.GetNodeCount()) {
    case 3:
      shape = shapes.t3;
      break;
    case 4:
      shape = shapes.q4;
      break;
    case 6:
      shape = shapes.t6;
      break;
    case 8:
      shape = shapes.q8;
      break;
    default:
      break;
    }
    built = shape != nullptr && element.LoadNodeCoordinates(*shape, 3) &&
            shape->LocalFrame(frame, element.GetAngle());
  }
  if (built) {
    CopyRotationPart(frame, axes);
    return;
  }
  for (int k = 0; k < 9; ++k)
    axes[k] = k % 4 == 0 ? 1.0 : 0.0;
}

namespace {

// Copies a row of n values. The six of a stress row are copied as one
// block of a fixed size: a copy of a variable size is a call whose stores
// the caller's first loads wait for.
template <class T> void CopyRow(const T* from, int n, T* to)
{
  if (n == 6)
    std::memcpy(to, from, 6 * sizeof(T));
  else
    std::copy_n(from, n, to);
}

struct Invariants {
  double mean;
  double j2;
  double theta;
};

Invariants ComputeInvariants(const double* t)
{
  Invariants inv;
  inv.mean = (t[0] + t[1] + t[2]) / 3.0;
  const double dx = t[0] - inv.mean, dy = t[1] - inv.mean, dz = t[2] - inv.mean;
  const double xy = t[3], xz = t[4], yz = t[5];
  inv.j2 = (dx * dx + dy * dy + dz * dz) / 2.0 + xy * xy + xz * xz + yz * yz;
  const double j3 = 2.0 * xy * xz * yz + dx * dy * dz - yz * yz * dx - xz * xz * dy - xy * xy * dz;
  // The Lode angle of a state without deviator is taken as 0, and rounding
  // must not carry the sine past ±1 (uniaxial and equibiaxial states sit
  // exactly there).
  double scale = 0.0;
  for (int k = 0; k < 6; ++k)
    scale = std::max(scale, std::fabs(t[k]));
  if (inv.j2 <= 1e-28 * scale * scale || inv.j2 <= 0.0) {
    inv.theta = 0.0;
  } else {
    const double s = -(3.0 * std::sqrt(3.0) / 2.0) * j3 / std::sqrt(inv.j2 * inv.j2 * inv.j2);
    inv.theta = std::asin(std::clamp(s, -1.0, 1.0)) / 3.0;
  }
  return inv;
}

// Von Mises, Tresca (from the Lode angle), Mohr-Coulomb, Drucker-Prager.
void StrengthValues(const Invariants& inv, double frictionDegrees, double cohesion, double* out)
{
  const double root = std::sqrt(inv.j2);
  const double phi = frictionDegrees / 180.0 * kSolverPi;
  const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
  const double sqrt3 = std::sqrt(3.0);
  out[0] = std::sqrt(3.0 * inv.j2);
  out[1] = 2.0 * root * std::cos(inv.theta);
  out[2] = (std::cos(inv.theta) - std::sin(inv.theta) * sinPhi / sqrt3) * root + inv.mean * sinPhi -
           cohesion * cosPhi;
  const double d = sqrt3 * (3.0 - sinPhi);
  out[3] = root + 3.0 * (2.0 * sinPhi / d) * inv.mean - 6.0 * cohesion * cosPhi / d;
}

} // namespace

void PlatePrincipalQuantities(const double* t, double frictionDegrees, double cohesion, double* out)
{
  const double block[4] = {t[0], t[3], t[3], t[1]};
  double values[2], direction = 0.0;
  Eigenvalues2x2(block, values, direction);
  // The block's angle is that of the second principal direction: the
  // first lies a right angle away.
  double angle = direction * 180.0 / kSolverPi;
  angle = angle >= 90.0 ? angle - 90.0 : angle + 90.0;
  out[0] = values[0];
  out[1] = values[1];
  out[2] = angle;
  StrengthValues(ComputeInvariants(t), frictionDegrees, cohesion, out + 3);
}

void BrickPrincipalQuantities(const double* t, double frictionDegrees, double cohesion, double* out)
{
  const double a[9] = {t[0], t[3], t[4], t[3], t[1], t[5], t[4], t[5], t[2]};
  double values[3];
  if (!PrincipalValues3x3(a, values)) {
    double vectors[9];
    SymmetricEigen3x3(a, vectors, values);
  }
  std::sort(values, values + 3, [](double x, double y) { return x > y; });
  const Invariants inv = ComputeInvariants(t);
  out[0] = values[0];
  out[1] = values[1];
  out[2] = values[2];
  StrengthValues(inv, frictionDegrees, cohesion, out + 3);
  // Tresca of a solid: the largest difference of principal values.
  out[4] = values[0] - values[2];
}

namespace {

// Rows of values, each value with its component code.
struct PointRows {
  int rows = 0;
  int columns = 0;
  double v[kMaxResultPoints][kMaxResultValues];
  int codes[kMaxResultValues];

  void Shape(int r, int c)
  {
    rows = r;
    columns = c;
  }
  void SetCodes(std::initializer_list<int> list)
  {
    int k = 0;
    for (int code : list)
      if (k < kMaxResultValues)
        codes[k++] = code;
  }
  void SetCodeRange()
  {
    for (int k = 0; k < kMaxResultValues; ++k)
      codes[k] = k;
  }
  // The codes of `from`, for rows formed from its rows (copying the rows
  // too would cost more than the forming, at every plate of every case).
  void CodesOf(const PointRows& from) { std::copy_n(from.codes, kMaxResultValues, codes); }
};

void Deliver(const PointRows& rows, int& points, int& valuesPerPoint, int* codes, double* values)
{
  points = rows.rows;
  valuesPerPoint = rows.columns;
  for (int i = 0; i < rows.rows; ++i)
    for (int k = 0; k < rows.columns; ++k) {
      values[i * rows.columns + k] = rows.v[i][k];
      if (codes != nullptr)
        codes[i * rows.columns + k] = rows.codes[k];
    }
}

void ElementStrength(const TFemElement& element, double& friction, double& cohesion)
{
  friction = cohesion = 0.0;
  const TFemProperty* property = element.GetProperty();
  const auto* elastic = dynamic_cast<const TElasticProperty*>(property);
  if (const auto* coupled = dynamic_cast<const TFemProperty_u_p*>(property))
    elastic = coupled->Elastic();
  if (elastic != nullptr) {
    friction = elastic->frictionAngle;
    cohesion = elastic->cohesion;
  }
}

// One element's record with what the evaluation needs of the element.
// The evaluation of kinds 1 (mean) and 2 (nodes) is shared by every
// record family; each family says what its values are at the points.
class RecordEvaluator {
public:
  RecordEvaluator(TFemElement& element, ElementResultView view) : m_element(element), m_view(view)
  {
    m_points = view.GetPointCount();
    m_values = view.GetValuesPerPoint();
  }
  virtual ~RecordEvaluator() = default;

  // A record that a query may read whole: its counts within the limits of
  // valid records and its node count that of the element.
  bool IsUsable() const
  {
    return m_points >= 1 && m_points <= kMaxResultPoints && m_values >= 1 && m_values <= kMaxResultValues &&
           m_view.GetNodeCount() == m_element.GetNodeCount() && m_element.GetNodeCount() <= kMaxResultPoints;
  }

  bool Evaluate(int subType, int kind, PointRows& out)
  {
    out.Shape(0, 0);
    switch (kind) {
    case 0:
      return AtPoints(subType, out);
    case 1:
      return Mean(subType, out);
    case 2:
      return AtNodes(subType, out);
    default:
      return false;
    }
  }

  // The values at the nodes (kind 2) and the element mean (kind 1) from
  // one evaluation at the points, each as Evaluate gives it alone.
  void EvaluateNodesAndMean(int subType, PointRows& nodes, bool& nodesDone, PointRows& mean, bool& meanDone)
  {
    nodes.Shape(0, 0);
    mean.Shape(0, 0);
    if (subType == 3 && HasPrincipal()) {
      nodesDone = AtNodes(subType, nodes);
      meanDone = Mean(subType, mean);
      return;
    }
    PointRows at;
    nodesDone = meanDone = false;
    if (!AtPoints(subType, at) || at.rows == 0)
      return;
    nodesDone = ExtrapolateToNodes(at, nodes);
    MeanOf(at, mean);
    meanDone = true;
  }

protected:
  double Raw(int i, int k) const { return m_view.GetValue(i, k); }
  virtual bool AtPoints(int subType, PointRows& out) = 0;
  virtual bool HasPrincipal() const { return false; }
  // The tensor of a row of sub-type-1 values.
  virtual void RowTensor(const double*, int, double*) const {}
  virtual void Principal(const double*, double*) const {}
  virtual int PrincipalCount() const { return kPrincipalQuantities; }
  virtual TMatrix* Extrapolation(int nodes, int points) const { return MatrixCache::Get(nodes, points); }

  void PrincipalRow(const double* row, int columns, double* out) const
  {
    double t[6];
    RowTensor(row, columns, t);
    Principal(t, out);
  }

  TFemElement& m_element;
  ElementResultView m_view;
  int m_points = 0;
  int m_values = 0;
  // The property's friction and cohesion, looked up for the first
  // principal quantity: most evaluations need none.
  double Friction() const
  {
    ReadStrength();
    return m_friction;
  }
  double Cohesion() const
  {
    ReadStrength();
    return m_cohesion;
  }

private:
  void ReadStrength() const
  {
    if (!m_strengthRead)
      ElementStrength(m_element, m_friction, m_cohesion);
    m_strengthRead = true;
  }
  mutable bool m_strengthRead = false;
  mutable double m_friction = 0.0;
  mutable double m_cohesion = 0.0;

  bool Mean(int subType, PointRows& out)
  {
    const bool principal = subType == 3 && HasPrincipal();
    PointRows at;
    if (!AtPoints(principal ? 1 : subType, at) || at.rows == 0)
      return false;
    if (!principal) {
      MeanOf(at, out);
      return true;
    }
    double mean[kMaxResultValues];
    ColumnMeans(at, mean);
    out.Shape(1, PrincipalCount());
    out.SetCodeRange();
    double q[kPrincipalQuantities];
    PrincipalRow(mean, at.columns, q);
    std::copy_n(q, PrincipalCount(), out.v[0]);
    return true;
  }

  bool AtNodes(int subType, PointRows& out)
  {
    if (subType == 3 && HasPrincipal()) {
      PointRows global;
      if (!AtNodes(1, global))
        return false;
      out.Shape(global.rows, PrincipalCount());
      out.SetCodeRange();
      for (int i = 0; i < global.rows; ++i) {
        double q[kPrincipalQuantities];
        PrincipalRow(global.v[i], global.columns, q);
        std::copy_n(q, PrincipalCount(), out.v[i]);
      }
      return true;
    }
    PointRows at;
    if (!AtPoints(subType, at) || at.rows == 0)
      return false;
    return ExtrapolateToNodes(at, out);
  }

  // The mean of each column of the rows at the points.
  static void ColumnMeans(const PointRows& at, double* mean)
  {
    std::fill_n(mean, kMaxResultValues, 0.0);
    for (int i = 0; i < at.rows; ++i)
      for (int k = 0; k < at.columns; ++k)
        mean[k] += at.v[i][k];
    for (int k = 0; k < at.columns; ++k)
      mean[k] /= at.rows;
  }

  // The mean of the rows at the points, with their codes.
  static void MeanOf(const PointRows& at, PointRows& out)
  {
    double mean[kMaxResultValues];
    ColumnMeans(at, mean);
    out.CodesOf(at);
    out.Shape(1, at.columns);
    std::copy_n(mean, at.columns, out.v[0]);
  }

  bool ExtrapolateToNodes(const PointRows& at, PointRows& out) const
  {
    const int nodes = m_element.GetNodeCount();
    // Without an extrapolation for this node and point count there are no
    // node values.
    const TMatrix* e = Extrapolation(nodes, at.rows);
    if (e == nullptr || e->Rows() != nodes || e->Cols() != at.rows)
      return false;
    out.CodesOf(at);
    out.Shape(nodes, at.columns);
    for (int a = 0; a < nodes; ++a)
      for (int k = 0; k < at.columns; ++k) {
        double sum = 0.0;
        for (int i = 0; i < at.rows; ++i)
          sum += (*e)(a, i) * at.v[i][k];
        out.v[a][k] = sum;
      }
    return true;
  }
};

// Plate records: kinds 2 and 3 of the in-plane elements, 4 and 5 of the
// bending plates (stresses with moments and transverse shears, strains
// with curvatures), all in the element's local axes.
class PlateEvaluator : public RecordEvaluator {
public:
  PlateEvaluator(TFemElement& element, ElementResultView view, int type, int surface, const double* axes)
      : RecordEvaluator(element, view), m_kind(view.Kind()), m_type(type), m_surface(surface)
  {
    std::copy_n(axes, 9, m_axes);
  }

protected:
  bool Bending() const { return m_kind == kPlateStressRecord || m_kind == kPlateStrainRecord; }
  bool StrainRecord() const { return m_kind == kPlaneStrainRecord || m_kind == kPlateStrainRecord; }
  // Engineering shears in the output of strain records.
  double ShearFactor() const { return StrainRecord() ? 2.0 : 1.0; }
  bool HasPrincipal() const override { return true; }
  int PrincipalCount() const override { return m_kind == kPlaneStrainRecord ? 5 : kPrincipalQuantities; }
  void Principal(const double* t, double* out) const override
  {
    PlatePrincipalQuantities(t, Friction(), Cohesion(), out);
  }

  // The type's values of point i of a bending record and their count.
  bool SubVector(int i, double* u, int& n) const
  {
    static const int membrane[5] = {0, 1, 2, 6, 7};
    static const int bending[3] = {3, 4, 5};
    const int* index = membrane;
    n = 5;
    double scale = 1.0;
    switch (m_type) {
    case 1:
      n = 3;
      break;
    case 2:
      scale = m_view.GetPlateHeaderValue(0);
      break;
    case 3:
    case 4:
      index = bending;
      n = 3;
      break;
    default:
      break;
    }
    for (int k = 0; k < n; ++k) {
      if (index[k] >= m_values)
        return false;
      u[k] = scale * Raw(i, index[k]);
    }
    return true;
  }

  // The tensor of point i in local axes: the type's values for bending
  // records, the in-plane values for the others.
  bool LocalTensor(int i, double* t) const
  {
    std::fill(t, t + 6, 0.0);
    if (!Bending()) {
      if (m_values < 3)
        return false;
      t[0] = Raw(i, 0);
      t[1] = Raw(i, 1);
      t[2] = m_values == 4 ? Raw(i, 3) : 0.0;
      t[3] = m_kind == kPlaneStrainRecord ? Raw(i, 2) / 2.0 : Raw(i, 2);
      return true;
    }
    double u[5];
    int n = 0;
    if (!SubVector(i, u, n))
      return false;
    t[0] = u[0];
    t[1] = u[1];
    if (m_type == 1 || m_type == 4) {
      t[3] = u[2] / 2.0;
    } else {
      t[3] = u[2];
      if (n == 5) {
        t[4] = u[3];
        t[5] = u[4];
      }
    }
    return true;
  }

  void RowTensor(const double* row, int columns, double* t) const override
  {
    const double g = StrainRecord() ? 0.5 : 1.0;
    std::fill(t, t + 6, 0.0);
    if (Bending()) {
      t[0] = row[0];
      t[1] = row[1];
      t[2] = row[2];
      t[3] = g * row[3];
      t[4] = g * row[4];
      t[5] = g * row[5];
      return;
    }
    // In-plane rows are xx, yy, xy and, with four values, zz.
    t[0] = row[0];
    t[1] = row[1];
    t[2] = columns == 4 ? row[3] : 0.0;
    t[3] = g * row[2];
  }

  bool AtPoints(int subType, PointRows& out) override
  {
    switch (subType) {
    case 0:
      return Stored(out);
    case 1:
    case 2:
      return Global(out);
    case 3:
      return PrincipalAtPoints(out);
    default:
      return false;
    }
  }

private:
  bool Stored(PointRows& out) const
  {
    if (!Bending()) {
      out.Shape(m_points, m_values);
      out.SetCodes({0, 1, 3, 2, 4, 5, 6, 7});
      for (int i = 0; i < m_points; ++i)
        for (int k = 0; k < m_values; ++k)
          out.v[i][k] = Raw(i, k);
      return true;
    }
    out.SetCodes({0, 1, 3, 4, 5});
    if ((m_surface == 1 || m_surface == 2) && (m_type == 0 || m_type == 1)) {
      // The bending part at a face: 6 M / h² (moments per unit length) for
      // stresses, h / 2 κ for strains.
      const double h = m_view.GetPlateHeaderValue(1);
      const double sign = m_surface == 1 ? -1.0 : 1.0;
      if (m_values < 6 || !(h > 0.0))
        return false;
      const double factor = m_type == 0 ? 6.0 / (h * h) : h / 2.0;
      out.Shape(m_points, 3);
      for (int i = 0; i < m_points; ++i)
        for (int k = 0; k < 3; ++k)
          out.v[i][k] = factor * sign * Raw(i, 3 + k);
      return true;
    }
    for (int i = 0; i < m_points; ++i) {
      int n = 0;
      if (!SubVector(i, out.v[i], n))
        return false;
      out.Shape(m_points, n);
    }
    return true;
  }

  bool Global(PointRows& out) const
  {
    const double f = ShearFactor();
    for (int i = 0; i < m_points; ++i) {
      double local[6], t[6];
      if (!LocalTensor(i, local))
        return false;
      RotateTensorToGlobal(m_axes, local, t);
      double* row = out.v[i];
      if (Bending()) {
        row[0] = t[0];
        row[1] = t[1];
        row[2] = t[2];
        row[3] = f * t[3];
        row[4] = f * t[4];
        row[5] = f * t[5];
        out.Shape(m_points, 6);
        out.SetCodeRange();
      } else {
        row[0] = t[0];
        row[1] = t[1];
        row[2] = f * t[3];
        row[3] = t[2];
        out.Shape(m_points, m_values == 4 ? 4 : 3);
        out.SetCodes({0, 1, 3, 2});
      }
    }
    return true;
  }

  bool PrincipalAtPoints(PointRows& out) const
  {
    out.Shape(m_points, PrincipalCount());
    out.SetCodeRange();
    for (int i = 0; i < m_points; ++i) {
      double t[6], q[kPrincipalQuantities];
      if (!LocalTensor(i, t))
        return false;
      Principal(t, q);
      std::copy_n(q, PrincipalCount(), out.v[i]);
    }
    return true;
  }

  int m_kind;
  int m_type;
  int m_surface;
  double m_axes[9];
};

// Steady-field plate records (kinds 8-10): a flux or gradient vector per
// point, with the section stresses of kind 10 as a second vector.
class FieldEvaluator : public RecordEvaluator {
public:
  FieldEvaluator(TFemElement& element, ElementResultView view) : RecordEvaluator(element, view)
  {
    GetPlateAxes(element, m_axes);
  }

protected:
  bool AtPoints(int subType, PointRows& out) override
  {
    out.SetCodeRange();
    if (subType == 0) {
      out.Shape(m_points, m_values);
      for (int i = 0; i < m_points; ++i)
        for (int k = 0; k < m_values; ++k)
          out.v[i][k] = Raw(i, k);
      return true;
    }
    if (subType != 1 && subType != 2)
      return false;
    const int pairs = m_view.Kind() == kFieldSectionRecord ? 2 : 1;
    if (m_values < 2 * pairs)
      return false;
    out.Shape(m_points, 2 * pairs);
    for (int i = 0; i < m_points; ++i)
      for (int p = 0; p < pairs; ++p) {
        const double v[3] = {Raw(i, 2 * p), Raw(i, 2 * p + 1), 0.0};
        double g[3];
        MultiplyMatrix3Vector(g, m_axes, v);
        out.v[i][2 * p] = g[0];
        out.v[i][2 * p + 1] = g[1];
      }
    return true;
  }

private:
  double m_axes[9];
};

// Brick records (kinds 6 and 7): six values per point, shears in the
// order xy, yz, xz.
class BrickEvaluator : public RecordEvaluator {
public:
  using RecordEvaluator::RecordEvaluator;

protected:
  bool StrainRecord() const { return m_view.Kind() == kBrickStrainRecord; }
  bool HasPrincipal() const override { return true; }
  int PrincipalCount() const override { return StrainRecord() ? 5 : kPrincipalQuantities; }
  void Principal(const double* t, double* out) const override
  {
    BrickPrincipalQuantities(t, Friction(), Cohesion(), out);
  }
  TMatrix* Extrapolation(int nodes, int points) const override
  {
    return MatrixCache::GetExtended(nodes, points);
  }
  // A row as stored into the tensor: yz and xz change places.
  void RowTensor(const double* row, int, double* t) const override
  {
    const double g = StrainRecord() ? 0.5 : 1.0;
    t[0] = row[0];
    t[1] = row[1];
    t[2] = row[2];
    t[3] = g * row[3];
    t[4] = g * row[5];
    t[5] = g * row[4];
  }

  bool AtPoints(int subType, PointRows& out) override
  {
    if (m_values != 6 || subType < 1 || subType > 3)
      return false;
    const double g = StrainRecord() ? 0.5 : 1.0;
    out.SetCodeRange();
    out.Shape(m_points, subType == 3 ? PrincipalCount() : 6);
    for (int i = 0; i < m_points; ++i) {
      double raw[6];
      for (int k = 0; k < 6; ++k)
        raw[k] = Raw(i, k);
      if (subType == 1) {
        std::copy_n(raw, 6, out.v[i]);
      } else if (subType == 2) {
        // The tensor in global axes (the record's own), in the stored order.
        for (int k = 0; k < 6; ++k)
          out.v[i][k] = k < 3 ? raw[k] : g * raw[k];
      } else {
        double t[6], q[kPrincipalQuantities];
        RowTensor(raw, 6, t);
        Principal(t, q);
        std::copy_n(q, PrincipalCount(), out.v[i]);
      }
    }
    return true;
  }
};

TFemElement* ModelElement(const TBlockResult& block, int kind, int index)
{
  const TFemModel* model = block.Manager() != nullptr ? block.Manager()->GetModel() : nullptr;
  return model != nullptr && index >= 0 && index < block.EntityCount() ? model->GetElement(kind, index)
                                                                       : nullptr;
}

} // namespace

// ------------------------------------------------------------- plate queries

// Hands the evaluator of the plate's record of the case to `use`, when the
// record is there and may be read whole.
template <typename Use>
void TPlateResult::WithEvaluator(int plate, int kase, int type, int surface, Use&& use)
{
  TFemElement* element = ModelElement(*this, kPlateEntities, plate);
  unsigned char* record = element != nullptr ? GetRecord(plate, kase) : nullptr;
  if (record != nullptr)
    WithRecordEvaluator(*element, plate, record, type, surface, use);
}

template <typename Use>
void TPlateResult::WithRecordEvaluator(TFemElement& plateElement, int plate, unsigned char* record, int type,
                                       int surface, Use&& use)
{
  TFemElement* element = &plateElement;
  ElementResultView view;
  view.Attach(element, record);
  if (ElementResultView::IsPlateKind(view.Kind())) {
    PlateEvaluator evaluator(*element, view, type, surface, PlateAxes(plate, *element));
    if (evaluator.IsUsable())
      use(evaluator);
  } else if (view.Kind() >= kFieldFluxRecord && view.Kind() <= kFieldSectionRecord) {
    FieldEvaluator evaluator(*element, view);
    if (evaluator.IsUsable())
      use(evaluator);
  }
}

void TPlateResult::GetResult(int plate, int kase, int type, int component, int subType, int kind, int surface,
                             int& points, int& valuesPerPoint, int* codes, double* values)
{
  points = valuesPerPoint = 0;
  if (type == 5 || type == 6) {
    GetNodeAverage(plate, kase, points, valuesPerPoint, values);
    return;
  }
  if (kind == 3) {
    if (m_smoother != nullptr)
      m_smoother->GetPlateValues(plate, kase, type, component, subType, surface, points, valuesPerPoint,
                                 values);
    return;
  }
  // The smoothing of this selection evaluated every plate's mean already.
  if (kind == 1 && m_smoother != nullptr &&
      m_smoother->GetPlateMean(this, plate, kase, type, subType, surface, points, valuesPerPoint, codes,
                               values))
    return;
  PointRows rows;
  bool done = false;
  WithEvaluator(plate, kase, type, surface,
                [&](RecordEvaluator& evaluator) { done = evaluator.Evaluate(subType, kind, rows); });
  if (done)
    Deliver(rows, points, valuesPerPoint, codes, values);
}

void TPlateResult::GetNodesAndMean(int plate, int kase, int type, int subType, int surface, int& points,
                                   int& valuesPerPoint, double* values, int& meanValues, int* meanCodes,
                                   double* mean)
{
  points = valuesPerPoint = meanValues = 0;
  if (type == 5 || type == 6) {
    GetNodeAverage(plate, kase, points, valuesPerPoint, values);
    return;
  }
  TFemElement* element = ModelElement(*this, kPlateEntities, plate);
  unsigned char* record = element != nullptr ? GetRecord(plate, kase) : nullptr;
  if (record != nullptr)
    NodesAndMeanOf(*element, plate, record, type, subType, surface, points, valuesPerPoint, values,
                   meanValues, meanCodes, mean);
}

void TPlateResult::NodesAndMeanOf(TFemElement& element, int plate, unsigned char* record, int type,
                                  int subType, int surface, int& points, int& valuesPerPoint, double* values,
                                  int& meanValues, int* meanCodes, double* mean)
{
  points = valuesPerPoint = meanValues = 0;
  // The smoothing of an envelope asks for the moments in global axes of
  // every plate of every case: a four-node plate's are formed here with
  // the evaluator's own sums, in its order, without its general rows.
  if (type == 3 && (subType == 1 || subType == 2) && element.GetNodeCount() == 4 &&
      BendingQuadNodesAndMean(element, plate, record, values, meanCodes, mean)) {
    points = 4;
    valuesPerPoint = meanValues = 6;
    return;
  }
  PointRows nodes, means;
  bool nodesDone = false, meanDone = false;
  WithRecordEvaluator(element, plate, record, type, surface, [&](RecordEvaluator& evaluator) {
    evaluator.EvaluateNodesAndMean(subType, nodes, nodesDone, means, meanDone);
  });
  if (nodesDone)
    Deliver(nodes, points, valuesPerPoint, nullptr, values);
  if (meanDone) {
    int rows = 0;
    Deliver(means, rows, meanValues, meanCodes, mean);
    if (rows != 1)
      meanValues = 0;
  }
}

bool TPlateResult::BendingQuadNodesAndMean(TFemElement& element, int plate, unsigned char* record,
                                           double* values, int* meanCodes, double* mean)
{
  ElementResultView view;
  view.Attach(&element, record);
  const int columns = view.GetValuesPerPoint();
  if (view.Kind() != kPlateStressRecord || view.GetPointCount() != 4 || view.GetNodeCount() != 4 ||
      columns < 6 || columns > kMaxResultValues)
    return false;
  const TMatrix* e = MatrixCache::Get(4, 4);
  if (e == nullptr || e->Rows() != 4 || e->Cols() != 4)
    return false;
  const double* axes = PlateAxes(plate, element);
  // A plate whose axes are the global ones (a slab's grid): the turn then
  // gives each nonzero moment back as it is and +0 elsewhere, which is
  // taken without the products; a zero moment takes the turn, whose zeros
  // carry signs of their own.
  const bool global = axes[0] == 1 && axes[1] == 0 && axes[2] == 0 && axes[3] == 0 && axes[4] == 1 &&
                      axes[5] == 0 && axes[6] == 0 && axes[7] == 0 && axes[8] == 1;
  auto unchanged = [](double v) { return v != 0 && std::isfinite(v); };
  // The moments (values 3-5: xx, yy, xy) as a local tensor, turned into
  // global axes at each point.
  // (Element by element: a copy of the six made a string move of them,
  // whose start-up cost more than the rest of the evaluation.)
  double at[4][6];
  for (int i = 0; i < 4; ++i) {
    const double xx = view.GetValue(i, 3), yy = view.GetValue(i, 4), xy = view.GetValue(i, 5);
    double* to = at[i];
    if (global && unchanged(xx) && unchanged(yy) && unchanged(xy)) {
      to[0] = xx;
      to[1] = yy;
      to[2] = 0.0;
      to[3] = xy;
      to[4] = 0.0;
      to[5] = 0.0;
    } else {
      const double local[6] = {xx, yy, 0.0, xy, 0.0, 0.0};
      RotateTensorToGlobal(axes, local, to);
    }
  }
  double extrapolation[4][4];
  for (int a = 0; a < 4; ++a)
    for (int i = 0; i < 4; ++i)
      extrapolation[a][i] = (*e)(a, i);
  for (int a = 0; a < 4; ++a)
    for (int k = 0; k < 6; ++k) {
      double sum = 0.0;
      for (int i = 0; i < 4; ++i)
        sum += extrapolation[a][i] * at[i][k];
      values[6 * a + k] = sum;
    }
  for (int k = 0; k < 6; ++k) {
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
      sum += at[i][k];
    mean[k] = sum / 4;
    if (meanCodes != nullptr)
      meanCodes[k] = k;
  }
  return true;
}

const double* TPlateResult::PlateAxes(int plate, TFemElement& element)
{
  const size_t count = static_cast<size_t>(EntityCount());
  if (m_hasAxes.size() != count) {
    m_axes.assign(9 * count, 0.0);
    m_hasAxes.assign(count, 0);
  }
  double* axes = m_axes.data() + 9 * static_cast<size_t>(plate);
  if (!m_hasAxes[static_cast<size_t>(plate)]) {
    GetPlateAxes(element, axes);
    m_hasAxes[static_cast<size_t>(plate)] = 1;
  }
  return axes;
}

void TPlateResult::GetNodeAverage(int plate, int kase, int& rows, int& valuesPerRow, double* values)
{
  rows = valuesPerRow = 0;
  TFemElement* element = ModelElement(*this, kPlateEntities, plate);
  TNodeResult* nodes = m_manager != nullptr ? m_manager->GetNodeBlock(0) : nullptr;
  if (element == nullptr || nodes == nullptr || nodes->ValuesPerNode() > kMaxResultValues)
    return;
  constexpr int kRow = 6;
  const int n = element->GetNodeCount();
  const int width = nodes->ValuesPerNode();
  // Over a power of two, a product by its reciprocal is the quotient itself.
  const bool exact = n > 0 && (n & (n - 1)) == 0;
  const double reciprocal = 1.0 / n;
  double mean[kRow] = {};
  for (int i = 0; i < n; ++i) {
    const unsigned char* row = nodes->GetRow(element->nodes[static_cast<size_t>(i)], kase);
    if (row == nullptr)
      return;
    double node[kRow] = {};
    // A copy of a fixed size: a variable one is a call whose bytes the
    // loads below wait for.
    if (width >= kRow)
      std::memcpy(node, row, sizeof node);
    else
      for (int k = 0; k < width; ++k)
        std::memcpy(node + k, row + k * sizeof(double), sizeof(double));
    std::copy_n(node, kRow, values + kRow * (i + 1));
    for (int k = 0; k < kRow; ++k)
      mean[k] += exact ? node[k] * reciprocal : node[k] / n;
  }
  std::copy_n(mean, kRow, values);
  rows = n + 1;
  valuesPerRow = kRow;
}

void TPlateResult::GetValidIds(int plate, int* types, int& count)
{
  count = 0;
  unsigned char* record = GetRecord(plate, 0);
  if (record == nullptr)
    return;
  auto put = [&](std::initializer_list<int> list) {
    for (int t : list)
      types[count++] = t;
  };
  switch (ElementResultView(record).Kind()) {
  case kPlaneStressRecord:
    put({1});
    break;
  case kPlaneStrainRecord:
    put({0, 2});
    break;
  case kPlateStressRecord:
    put({0, 2, 3});
    break;
  case kPlateStrainRecord:
    put({1, 4});
    break;
  case kFieldFluxRecord:
    put({7});
    break;
  case kFieldGradientRecord:
    put({8});
    break;
  case kFieldSectionRecord:
    put({9});
    break;
  case kPressureRecord0:
    put({11});
    break;
  case kPressureRecord1:
    put({12});
    break;
  default:
    break;
  }
}

int TPlateResult::GetVIDLabel(int type, int column, int n, char* out8) const
{
  char label[8];
  if (type >= 0 && type <= 5) {
    if (!PlateLabelList(type, column).GetLabel(n, label))
      return 18;
    std::memcpy(out8, label, sizeof label);
  } else if (type >= 6 && type <= 9) {
    if (PlateLabelList(type, column).GetLabel(n, label))
      std::memcpy(out8, label, sizeof label);
  }
  return 0;
}

// ------------------------------------------------------------- brick queries

void TBrickResult::GetResult(int brick, int kase, int, int subType, int kind, int& points,
                             int& valuesPerPoint, double* values)
{
  points = valuesPerPoint = 0;
  TFemElement* element = ModelElement(*this, kBrickEntities, brick);
  unsigned char* record = element != nullptr ? GetRecord(brick, kase) : nullptr;
  if (record == nullptr)
    return;
  ElementResultView view;
  view.Attach(element, record);
  if (view.Kind() != kBrickStressRecord && view.Kind() != kBrickStrainRecord)
    return;
  BrickEvaluator evaluator(*element, view);
  PointRows rows;
  if (evaluator.IsUsable() && evaluator.Evaluate(subType, kind, rows))
    Deliver(rows, points, valuesPerPoint, nullptr, values);
}

void TBrickResult::GetValidIds(int brick, int* types, int& count)
{
  count = 0;
  unsigned char* record = GetRecord(brick, 0);
  if (record == nullptr)
    return;
  const int32_t kind = ElementResultView(record).Kind();
  if (kind == kBrickStressRecord)
    types[count++] = 0;
  else if (kind == kBrickStrainRecord)
    types[count++] = 1;
}

int TBrickResult::GetLabel(int brick, int type, int subType, int& count, char* text)
{
  count = 0;
  if (subType < 1 || subType > 3)
    return 1;
  unsigned char* record = GetRecord(brick, 0);
  const int32_t kind = record != nullptr ? ElementResultView(record).Kind() : -1;
  if (kind != kBrickStressRecord && kind != kBrickStrainRecord)
    return 0;
  const int entry = type + 2 * (subType - 1);
  if (entry < 0 || entry > 5)
    return 1;
  const ResultLabelList& list = BrickLabelList(entry);
  count = list.Count();
  std::strcpy(text, list.Text());
  return 0;
}

// ----------------------------------------------------------------- smoothing

void AverageAtNodes(const TFemModel* model, double* sums, const int* counts, size_t nodes, size_t width)
{
  for (size_t node = 0; node < nodes; ++node)
    if (counts[node] != 0)
      for (size_t v = 0; v < width; ++v)
        sums[node * width + v] /= counts[node];
  // A tied node takes the value the larger plate's side has there, between
  // its ends' averages, as its freedoms follow that side: the smaller
  // plates' corners at it bend against a side held straighter than the
  // field, and would show a peak the finer mesh does not have. The smoothed
  // field stays continuous across the change of plate size.
  if (model == nullptr)
    return;
  for (const TFemNodeTie& tie : model->ties) {
    double t = 0;
    const size_t n = static_cast<size_t>(tie.node), first = static_cast<size_t>(tie.first),
                 second = static_cast<size_t>(tie.second);
    if (!FindTieParameter(*model, tie, t) || n >= nodes || first >= nodes || second >= nodes ||
        counts[n] == 0 || counts[first] == 0 || counts[second] == 0)
      continue;
    for (size_t v = 0; v < width; ++v)
      sums[n * width + v] = (1 - t) * sums[first * width + v] + t * sums[second * width + v];
  }
}

TSmoothResult::TSmoothResult(TFemResultsManager* manager, int mode) : m_manager(manager), m_mode(mode) {}

TSmoothResult::~TSmoothResult() = default;

bool TSmoothResult::IsSelected(int kase, int type, int component, int subType, int surface) const
{
  return kase == m_case && type == m_type && component == m_component && subType == m_subType &&
         surface == m_surface;
}

void TSmoothResult::Remember(int kase, int type, int component, int subType, int surface)
{
  m_case = kase;
  m_type = type;
  m_component = component;
  m_subType = subType;
  m_surface = surface;
}

void TSmoothResult::Reset(int nodes)
{
  m_counts.assign(static_cast<size_t>(nodes), 0);
  m_sums.assign(static_cast<size_t>(nodes) * static_cast<size_t>(m_valuesPerNode), 0.0);
}

void TSmoothResult::AddPlateRows(const TFemElement& plate, int rows, int valuesPerRow, const double* values,
                                 int component)
{
  const int nodes = static_cast<int>(m_counts.size());
  for (int k = 0; k < rows && k < plate.GetNodeCount(); ++k) {
    const int node = plate.nodes[static_cast<size_t>(k)];
    if (node < 0 || node >= nodes)
      continue;
    ++m_counts[static_cast<size_t>(node)];
    double* sums = m_sums.data() + static_cast<size_t>(node) * m_valuesPerNode;
    if (component == -1) {
      for (int v = 0; v < valuesPerRow && v < m_valuesPerNode; ++v)
        sums[v] += values[k * valuesPerRow + v];
    } else if (component < valuesPerRow) {
      sums[0] += values[k * valuesPerRow + component];
    }
  }
}

void TSmoothResult::Average()
{
  const TFemModel* model = m_manager != nullptr ? m_manager->GetModel() : nullptr;
  AverageAtNodes(model, m_sums.data(), m_counts.data(), m_counts.size(),
                 static_cast<size_t>(m_valuesPerNode));
}

bool TSmoothResult::HoldsRowsOf(int kase, int type, int subType, int surface) const
{
  return m_wholeRows && !m_counts.empty() && kase == m_case && type == m_type && subType == m_subType &&
         surface == m_surface;
}

bool TSmoothResult::Compute(int kase, int type, int component, int subType, int surface)
{
  Remember(kase, type, component, subType, surface);
  m_valuesPerNode = 1;
  m_rowWidth = 0;
  m_wholeRows = false;
  m_holdsMeans = false;
  m_counts.clear();
  m_sums.clear();
  TFemModel* model = m_manager != nullptr ? m_manager->GetModel() : nullptr;
  TPlateResult* block = m_manager != nullptr ? m_manager->GetPlateBlock(type) : nullptr;
  if (model == nullptr || model->nodes.empty() || block == nullptr)
    return false;
  // Whole rows, each plate evaluated once: the other components of the
  // same selection are then read from them (an envelope asks for three).
  // A column sums the same values in the same order as a single component.
  const int plates = static_cast<int>(model->plates.size());
  // Each plate's mean comes from the same evaluation: the envelopes that
  // smooth a case read the plates' means of it next.
  m_meanBlock = block;
  m_meanWidths.assign(static_cast<size_t>(plates), 0);
  m_means.resize(static_cast<size_t>(plates) * kMaxResultValues);
  m_meanCodes.resize(static_cast<size_t>(plates) * kMaxResultValues);
  // Each plate's rows are summed at its nodes as soon as they are formed,
  // in rows of the widest width a record can give; the sums of every value
  // are those of a row width known beforehand, in the same plate order.
  m_valuesPerNode = kMaxResultValues;
  Reset(static_cast<int>(model->nodes.size()));
  double buffer[kMaxResultPoints * kMaxResultValues];
  for (int j = 0; j < plates; ++j) {
    int points = 0, values = 0;
    const size_t at = static_cast<size_t>(j) * kMaxResultValues;
    block->GetNodesAndMean(j, kase, type, subType, surface, points, values, buffer,
                           m_meanWidths[static_cast<size_t>(j)], m_meanCodes.data() + at,
                           m_means.data() + at);
    if (model->plates[static_cast<size_t>(j)])
      AddPlateRows(*model->plates[static_cast<size_t>(j)], points, values, buffer, -1);
    if (points > 0)
      m_rowWidth = std::max(m_rowWidth, values);
  }
  // The rows packed to the width the plates gave.
  const size_t width = static_cast<size_t>(m_rowWidth);
  for (size_t node = 0; node < m_counts.size(); ++node)
    std::copy_n(m_sums.data() + node * kMaxResultValues, width, m_sums.data() + node * width);
  m_sums.resize(m_counts.size() * width);
  m_wholeRows = true;
  m_holdsMeans = true;
  m_valuesPerNode = m_rowWidth;
  Average();
  m_valuesPerNode = component == -1 ? m_rowWidth : 1;
  return true;
}

bool TSmoothResult::GetPlateMean(const TPlateResult* block, int plate, int kase, int type, int subType,
                                 int surface, int& points, int& valuesPerPoint, int* codes,
                                 double* values) const
{
  if (!m_holdsMeans || block != m_meanBlock || !HoldsRowsOf(kase, type, subType, surface) || plate < 0 ||
      plate >= static_cast<int>(m_meanWidths.size()))
    return false;
  const int width = m_meanWidths[static_cast<size_t>(plate)];
  const size_t at = static_cast<size_t>(plate) * kMaxResultValues;
  points = width > 0 ? 1 : 0;
  valuesPerPoint = width;
  CopyRow(m_means.data() + at, width, values);
  if (codes != nullptr)
    CopyRow(m_meanCodes.data() + at, width, codes);
  return true;
}

void TSmoothResult::GetPlateValues(int plate, int kase, int type, int component, int subType, int surface,
                                   int& nodes, int& valuesPerNode, double* values)
{
  nodes = valuesPerNode = 0;
  TFemModel* model = m_manager != nullptr ? m_manager->GetModel() : nullptr;
  if (model == nullptr || plate < 0 || plate >= static_cast<int>(model->plates.size()) ||
      !model->plates[static_cast<size_t>(plate)])
    return;
  if (HoldsRowsOf(kase, type, subType, surface) && component != m_component) {
    Remember(kase, type, component, subType, surface);
    m_valuesPerNode = component == -1 ? m_rowWidth : 1;
  } else if ((!IsSelected(kase, type, component, subType, surface) || m_counts.empty()) &&
             !Compute(kase, type, component, subType, surface)) {
    return;
  }
  const TFemPlate& element = *model->plates[static_cast<size_t>(plate)];
  const int n = element.GetNodeCount();
  for (int i = 0; i < n; ++i) {
    const int node = element.nodes[static_cast<size_t>(i)];
    if (node < 0 || node >= static_cast<int>(m_counts.size()))
      return;
  }
  // Rows of m_rowWidth values when whole rows are held, else one value a node.
  const size_t stride = m_wholeRows ? static_cast<size_t>(m_rowWidth) : static_cast<size_t>(m_valuesPerNode);
  for (int i = 0; i < n; ++i) {
    const double* row = m_sums.data() + static_cast<size_t>(element.nodes[static_cast<size_t>(i)]) * stride;
    if (!m_wholeRows || component == -1)
      CopyRow(row, m_valuesPerNode, values + i * m_valuesPerNode);
    else
      values[i] = component < m_rowWidth ? row[component] : 0.0;
  }
  nodes = n;
  valuesPerNode = m_valuesPerNode;
}

bool TSmoothResult::SmoothMatrices(const std::vector<TMatrix>& matrices, int kase, int type, int component,
                                   int subType, int surface)
{
  TFemModel* model = m_manager != nullptr ? m_manager->GetModel() : nullptr;
  if (model == nullptr || matrices.empty() || matrices.size() != model->plates.size())
    return false;
  Remember(kase, type, component, subType, surface);
  // A single component is kept as one value per node.
  m_wholeRows = false;
  m_holdsMeans = false;
  m_valuesPerNode = component == -1 ? matrices.front().Cols() : 1;
  Reset(static_cast<int>(model->nodes.size()));
  TMatrix nodal;
  for (size_t j = 0; j < matrices.size(); ++j) {
    const TMatrix& points = matrices[j];
    const TFemPlate* plate = model->plates[j].get();
    if (plate == nullptr)
      continue;
    const TMatrix* e = MatrixCache::Get(plate->GetNodeCount(), points.Rows());
    if (e == nullptr || e->Cols() != points.Rows() || !MultiplyMatrices(*e, points, nodal))
      continue;
    AddPlateRows(*plate, nodal.Rows(), nodal.Cols(), nodal.Data(), component);
  }
  Average();
  return true;
}

} // namespace Tarq
