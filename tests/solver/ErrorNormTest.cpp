// The stress error of the planar elements against the nodal smoothing of
// their stresses, as the adaptive problems sum it: zero for fields the
// elements represent exactly, a hand-integrated pair of triangles, the
// rate of the constant-strain triangle in bending, and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "PlateModelSupport.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Property.h"

using namespace Tarq;
using namespace TarqTest;

namespace {

using Point2 = std::array<double, 2>;
using Field = std::function<Point2(double x, double y)>;

// A rectangle a x b of nx x ny cells, each cut along the diagonal from its
// lower left corner; six-node triangles take their midside nodes from a
// grid twice as fine.
struct Patch {
  Patch(double a, double b, int nx, int ny, bool quadratic, const Material& material)
  {
    const int step = quadratic ? 2 : 1, cols = step * nx + 1, rows = step * ny + 1;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i)
        model.AddNode(a * i / (cols - 1), b * j / (rows - 1));
    model.AddProperty(kPlaneStress, material);
    auto node = [&](int i, int j) { return j * cols + i; };
    for (int cj = 0; cj < ny; ++cj)
      for (int ci = 0; ci < nx; ++ci) {
        const int i = step * ci, j = step * cj;
        if (quadratic) {
          AddPlate({node(i, j), node(i + 2, j), node(i + 2, j + 2), node(i + 1, j), node(i + 2, j + 1),
                    node(i + 1, j + 1)});
          AddPlate({node(i, j), node(i + 2, j + 2), node(i, j + 2), node(i + 1, j + 1), node(i + 1, j + 2),
                    node(i, j + 1)});
        } else {
          AddPlate({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
          AddPlate({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
        }
      }
    model.NumberEquations();
  }

  void AddPlate(std::vector<int> nodes) { model.AddPlate({}).nodes = std::move(nodes); }

  void Impose(const Field& field)
  {
    model.problem.solution.Resize(model.freeCount, 1);
    for (size_t n = 0; n < model.model.nodes.size(); ++n) {
      const TFemNode& node = *model.model.nodes[n];
      const Point2 d = field(node.x, node.y);
      model.problem.solution(model.Equation(static_cast<int>(n), kDX), 0) = d[0];
      model.problem.solution(model.Equation(static_cast<int>(n), kDY), 0) = d[1];
    }
  }

  // The smoothing of every plate's point stresses, then each plate's
  // error; false when an element refuses.
  bool Errors(std::vector<double>& errors)
  {
    TSmoothResult& smoother = model.AttachSmoother();
    std::vector<TMatrix> tables(model.model.plates.size());
    for (size_t p = 0; p < tables.size(); ++p) {
      TFemPlateIntegrator* element = model.Integrator(static_cast<int>(p));
      const bool done = element->Prepare(model.model.plates[p].get(), &model.problem) &&
                        element->ComputePointStresses(model.problem.solution, 0, tables[p]);
      element->Release();
      if (!done)
        return false;
    }
    if (!smoother.SmoothMatrices(tables, 0, 0, -1, 1, 0))
      return false;
    errors.clear();
    for (size_t p = 0; p < tables.size(); ++p) {
      TFemPlateIntegrator* element = model.Integrator(static_cast<int>(p));
      TVector out;
      const bool done = element->Prepare(model.model.plates[p].get(), &model.problem) &&
                        element->ComputeErrorNorm(model.problem.solution, 0, out);
      element->Release();
      if (!done || out.Length() != 1)
        return false;
      errors.push_back(out[0]);
    }
    return true;
  }

  double TotalError()
  {
    std::vector<double> errors;
    EXPECT_TRUE(Errors(errors));
    double sum = 0.0;
    for (double e : errors)
      sum += e;
    return sum;
  }

  PlateModel model;
};

// Pure bending of a plane-stress strip about y = 0: σx = E κ y, σy = τ = 0.
Field Bending(double kappa, double nu)
{
  return [=](double x, double y) -> Point2 { return {kappa * x * y, -kappa * x * x / 2 - nu * kappa * y * y / 2}; };
}

TEST(ErrorNorm, FieldsTheElementsRepresentHaveNoError)
{
  const Material material;
  struct Case {
    const char* label;
    bool quadratic;
    Field field;
  };
  const Case cases[] = {
      {"tension, three-node", false, [](double x, double y) -> Point2 { return {1e-4 * x, -2e-5 * y}; }},
      {"shear and tension, six-node", true,
       [](double x, double y) -> Point2 { return {1e-4 * x + 3e-5 * y, 2e-5 * x - 2e-5 * y}; }},
      {"bending, six-node", true, Bending(1e-3, material.poisson)},
  };
  for (const Case& c : cases) {
    Patch patch(2.0, 1.0, 3, 2, c.quadratic, material);
    patch.Impose(c.field);
    std::vector<double> errors;
    ASSERT_TRUE(patch.Errors(errors)) << c.label;
    // Against the element energy of the same strains (E ε² times the area).
    for (double e : errors)
      EXPECT_NEAR(e, 0.0, 1e-20 * material.modulus) << c.label;
  }
}

// Two triangles of the unit square, node 2 moved by d along x, ν = 0:
// σ1 = E (0, 0, d/2), σ2 = E (d, 0, 0); the nodal averages make the error
// linear over each triangle and ∫ eᵀ D⁻¹ e = 3 E d² / 32 on each.
TEST(ErrorNorm, TwoTrianglesAgainstTheHandIntegral)
{
  Material material;
  material.poisson = 0.0;
  material.modulus = 2.0e3;
  Patch patch(1.0, 1.0, 1, 1, false, material);
  const double d = 1e-2;
  patch.Impose([&](double x, double y) -> Point2 { return {x == 1.0 && y == 1.0 ? d : 0.0, 0.0}; });
  std::vector<double> errors;
  ASSERT_TRUE(patch.Errors(errors));
  ASSERT_EQ(errors.size(), 2u);
  const double expected = 3.0 * material.modulus * d * d / 32.0;
  EXPECT_NEAR(errors[0], expected, 1e-12 * expected);
  EXPECT_NEAR(errors[1], expected, 1e-12 * expected);
}

// Constant stress per element against a linear field: the error of each
// point is of order h, so the summed norm falls fourfold per halving.
TEST(ErrorNorm, ConstantStrainTrianglesConvergeInBending)
{
  const Material material;
  std::vector<double> totals;
  for (int n : {4, 8, 16}) {
    Patch patch(4.0, 1.0, 4 * n, n, false, material);
    patch.Impose(Bending(1e-3, material.poisson));
    totals.push_back(patch.TotalError());
  }
  ASSERT_GT(totals[0], 0.0);
  for (size_t k = 1; k < totals.size(); ++k) {
    const double ratio = totals[k - 1] / totals[k];
    EXPECT_GT(ratio, 3.6) << k;
    EXPECT_LT(ratio, 4.4) << k;
  }
}

TEST(ErrorNorm, RefusesWithoutSmootherOrElasticity)
{
  {
    Patch patch(1.0, 1.0, 1, 1, false, Material());
    patch.Impose(Bending(1e-3, 0.2));
    TFemPlateIntegrator* element = patch.model.Integrator(0);
    ASSERT_TRUE(element->Prepare(patch.model.model.plates[0].get(), &patch.model.problem));
    TVector out;
    EXPECT_FALSE(element->ComputeErrorNorm(patch.model.problem.solution, 0, out));
    EXPECT_EQ(out.Length(), 1);
    element->Release();
  }
  {
    Material rigidless;
    rigidless.modulus = 0.0;
    Patch patch(1.0, 1.0, 1, 1, false, rigidless);
    patch.Impose(Bending(1e-3, 0.2));
    std::vector<double> errors;
    EXPECT_FALSE(patch.Errors(errors));
  }
}

} // namespace
