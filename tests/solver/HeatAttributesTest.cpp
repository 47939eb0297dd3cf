// What the heat-transfer attributes of plates and the fixed node
// temperatures give the steady-field system, against the closed-form
// integrals of a bilinear rectangle: h·A shares of sources, fluxes and
// films, and one constraint row per fixed temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "SolverTestSupport.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Property.h"

using namespace Tarq;
using TarqTest::MapMatrix;

namespace {

constexpr double kA = 2.0, kB = 1.0, kThickness = 0.1;

// A 2 x 1 rectangle of four nodes that carry only the temperature freedom
// (equations 0-3), counter-clockwise from the origin: edge 0 runs along x
// (length 2), edge 1 along y at x = 2 (length 1).
class HeatPlate : public testing::Test {
protected:
  void SetUp() override
  {
    ApiState::Instance().FillKindMaps();
    model.Initialize(true);
    TFemProblem::SetActiveProblem(&problem);
    const double corners[4][2] = {{0, 0}, {kA, 0}, {kA, kB}, {0, kB}};
    int free = 0, constrained = 0;
    for (const auto& c : corners) {
      model.nodes.push_back(std::make_unique<TFemNode>(c[0], c[1], 0.0));
      TFemNode& node = *model.nodes.back();
      node.index = static_cast<int>(model.nodes.size()) - 1;
      node.dof->AddFreedoms(FreedomBit(kT), nullptr);
      node.dof->AllocateEquations(nullptr);
      node.dof->NumberEquations(nullptr, free, constrained);
    }
    auto property = std::make_unique<TPlateElasticProperty>();
    property->membraneThickness = property->bendingThickness = kThickness;
    model.plateProperties.push_back(std::move(property));
    model.plates.push_back(std::make_unique<TFemPlate>());
    TFemPlate& plate = *model.plates.back();
    plate.index = 0;
    const int nodes[4] = {0, 1, 2, 3};
    plate.SetNodes(nodes, 4);
    plate.propertyIndex = 0;
  }
  void TearDown() override
  {
    TFemProblem::SetFieldAnalysis(false);
    TFemProblem::SetActiveProblem(nullptr);
  }

  TFemModel model;
  TarqTest::StaticProblem problem;
};

template <class T> std::unique_ptr<T> OnPlate(int edge, int loadCase)
{
  auto attribute = std::make_unique<T>();
  attribute->entityIndex = 0;
  attribute->edgeCode = edge;
  attribute->loadCase = loadCase;
  return attribute;
}

// ------------------------------------------------------------- load shares

struct LoadCase {
  const char* name;
  std::function<std::unique_ptr<TFemAttribute>()> make;
  // The share of each plate node (equations 0-3).
  double shares[4];
};

TEST_F(HeatPlate, LoadsShareTheirTotalsAmongTheNodes)
{
  const double source = 5.0, flux = 3.0, h = 10.0, ambient = 20.0;
  const LoadCase cases[] = {
      {"source over the plate",
       [&] {
         auto a = std::make_unique<TFemPlateHeatSource>();
         a->entityIndex = 0;
         a->source = source;
         a->loadCase = 1;
         return a;
       },
       {source * kThickness * kA * kB / 4, source * kThickness * kA * kB / 4,
        source * kThickness * kA * kB / 4, source * kThickness * kA * kB / 4}},
      {"flux on edge 0",
       [&] {
         auto a = OnPlate<TFemPlEdgeHeatFlux>(0, 1);
         a->values[0] = a->values[1] = flux;
         return a;
       },
       {flux * kThickness * kA / 2, flux * kThickness * kA / 2, 0, 0}},
      {"flux on edge 1",
       [&] {
         auto a = OnPlate<TFemPlEdgeHeatFlux>(1, 1);
         a->values[0] = a->values[1] = flux;
         return a;
       },
       {0, flux * kThickness * kB / 2, flux * kThickness * kB / 2, 0}},
      // A linear q from q0 to q1 over length l: l (2 q0 + q1) / 6 and
      // l (q0 + 2 q1) / 6, not the start value's halves.
      {"flux rising threefold along edge 0",
       [&] {
         auto a = OnPlate<TFemPlEdgeHeatFlux>(0, 1);
         a->values[0] = flux;
         a->values[1] = 3 * flux;
         return a;
       },
       {kThickness * kA * (2 * flux + 3 * flux) / 6, kThickness * kA * (flux + 6 * flux) / 6, 0, 0}},
      {"film on edge 1, coefficient running from h - 2 to h + 2",
       [&] {
         auto a = OnPlate<TFemPlEdgeConvection>(1, 1);
         a->values[0] = h - 2.0;
         a->values[1] = h + 2.0;
         a->values[2] = ambient;
         return a;
       },
       {0, (3 * h - 2.0) * kThickness * ambient * kB / 6, (3 * h + 2.0) * kThickness * ambient * kB / 6, 0}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TFemAttribute> attribute = c.make();
    TMatrix rhs(4, 2), known(4, 2);
    MapMatrix system(4, true);
    ASSERT_TRUE(attribute->AddToSystem(&system, rhs, known));
    for (int n = 0; n < 4; ++n) {
      EXPECT_NEAR(rhs(n, 1), c.shares[n], 1e-12) << n;
      EXPECT_NEAR(known(n, 1), -c.shares[n], 1e-12) << n;
      EXPECT_EQ(rhs(n, 0), 0.0);
    }
  }
}

// ----------------------------------------------------------- conductances

// A film of coefficient h on edge 1 (length b) gives h t b / 6 [2 1; 1 2]
// between nodes 1 and 2, one running from h0 to h1 gives
// t b / 12 [3h0 + h1, h0 + h1; h0 + h1, h0 + 3h1]; radiation linearises eps sigma (T + Ta)(T² + Ta²)
// at T = 0 (no solution yet), absolute temperatures taken as given with
// unit code 2 and shifted by 273 otherwise.
TEST_F(HeatPlate, FilmConductanceOnAnEdge)
{
  const double eps = 0.8, ambient = 27.0;
  struct Film {
    const char* name;
    bool radiation;
    int unitCode;
    double h0, h1;
  };
  const double shifted = 273.0 + ambient;
  const double degrees = eps * kStefanBoltzmann * (273.0 + shifted) * (273.0 * 273.0 + shifted * shifted);
  const double kelvin = eps * kStefanBoltzmann * ambient * ambient * ambient;
  const Film films[] = {
      {"convection", false, 0, 10.0, 10.0},
      {"convection rising along the edge", false, 0, 4.0, 16.0},
      {"radiation in degrees", true, 0, degrees, degrees},
      {"radiation in kelvin", true, 2, kelvin, kelvin},
      {"radiation in kelvin, emissivity falling along the edge", true, 2, kelvin, kelvin / 4},
  };
  for (const Film& f : films) {
    SCOPED_TRACE(f.name);
    model.units[kTemperatureUnit] = f.unitCode;
    std::unique_ptr<TFemPlEdgeConvection> film =
        f.radiation ? OnPlate<TFemPlEdgeRadiation>(1, 0) : OnPlate<TFemPlEdgeConvection>(1, 0);
    // Radiation's coefficient scales with the emissivity.
    film->values[0] = f.radiation ? eps : f.h0;
    film->values[1] = f.radiation ? eps * f.h1 / f.h0 : f.h1;
    film->values[2] = ambient;
    TMatrix k;
    ASSERT_TRUE(film->GetMatrix(kStiffnessMatrix, k, false, 0));
    ASSERT_EQ(k.Rows(), 2);
    ASSERT_EQ(k.Cols(), 2);
    const double c = kThickness * kB / 12.0;
    const double k00 = c * (3 * f.h0 + f.h1), k01 = c * (f.h0 + f.h1), k11 = c * (f.h0 + 3 * f.h1);
    EXPECT_NEAR(k(0, 0), k00, 1e-12 * k00);
    EXPECT_NEAR(k(0, 1), k01, 1e-12 * k00);
    EXPECT_NEAR(k(1, 0), k01, 1e-12 * k00);
    EXPECT_NEAR(k(1, 1), k11, 1e-12 * k00);
    EXPECT_FALSE(film->GetMatrix(kMassMatrix, k, false, 0));

    // Into the system between the edge's equations 1 and 2.
    TMatrix rhs(4, 1), known(4, 1);
    MapMatrix system(4, true);
    ASSERT_TRUE(film->AddToSystem(&system, rhs, known));
    EXPECT_NEAR(system.At(1, 1), k00, 1e-12 * k00);
    EXPECT_NEAR(system.At(2, 1), k01, 1e-12 * k00);
    EXPECT_NEAR(system.At(2, 2), k11, 1e-12 * k00);
    EXPECT_EQ(system.At(0, 0), 0.0);
    EXPECT_NEAR(rhs(1, 0), ambient * kThickness * kB * (2 * f.h0 + f.h1) / 6, 1e-12 * k00 * ambient);
    EXPECT_NEAR(rhs(2, 0), ambient * kThickness * kB * (f.h0 + 2 * f.h1) / 6, 1e-12 * k00 * ambient);
  }
}

TEST_F(HeatPlate, EdgeOutsideThePlateAddsNothing)
{
  auto flux = OnPlate<TFemPlEdgeHeatFlux>(4, 0);
  flux->values[0] = 1.0;
  TMatrix rhs(4, 1), known(4, 1);
  EXPECT_FALSE(flux->AddToSystem(nullptr, rhs, known));
  EXPECT_EQ(TarqTest::MaxAbs(rhs), 0.0);
}

// ------------------------------------------------------ node temperatures

// A fixed temperature is one constraint row on the temperature freedom in
// a field problem, and nothing in a structural one or for another kind.
TEST_F(HeatPlate, FixedNodeTemperatureConstrainsOnlyFieldProblems)
{
  struct Case {
    const char* name;
    bool field;
    int kind;
    bool constrains;
  };
  const Case cases[] = {{"field, fixed", true, TFemNodeTemp::kFixedTemperature, true},
                        {"structural, fixed", false, TFemNodeTemp::kFixedTemperature, false},
                        {"field, load temperature", true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFemProblem::SetFieldAnalysis(c.field);
    TFemNodeTemp temperature;
    temperature.entityIndex = 2;
    const double values[3] = {static_cast<double>(c.kind), 80.0, -1};
    temperature.SetValues(0, 0, values, nullptr, 0);
    int nextRow = 4, counter = 0;
    ASSERT_TRUE(temperature.BuildConstraints(nextRow, nullptr));
    ASSERT_TRUE(temperature.AddToPattern(counter, nullptr, nullptr));
    TMatrix rhs(5, 2), known(5, 2);
    MapMatrix system(5, true);
    ASSERT_TRUE(temperature.AddToSystem(&system, rhs, known));
    if (!c.constrains) {
      EXPECT_EQ(temperature.Constraint(), nullptr);
      EXPECT_EQ(nextRow, 4);
      EXPECT_EQ(counter, 0);
      EXPECT_EQ(TarqTest::MaxAbs(rhs), 0.0);
      EXPECT_TRUE(system.entries.empty());
      continue;
    }
    ASSERT_NE(temperature.Constraint(), nullptr);
    EXPECT_EQ(nextRow, 5);
    // The row ties node 2's temperature (equation 2) to the value, in every
    // column.
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(system.At(4, 2), 1.0);
    EXPECT_EQ(rhs(4, 0), 80.0);
    EXPECT_EQ(rhs(4, 1), 80.0);
    const ConstraintEquation& row = temperature.Constraint()->equations.at(0);
    EXPECT_EQ(row.primaryFreedom, kT);
  }
}

} // namespace
