// The finite-element properties a geometric file's region properties hand to
// their plates, read from the file's text: every value in its place, the
// coupled property's permeability law as its coefficients name it, and a
// modulus table renumbered as the file's tables join the model's.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "solver/core/FemTime.h"
#include "solver/core/GeoFileProperty.h"
#include "solver/elements/Property.h"
#include "solver/io/GeoStream.h"

using namespace Tarq;

namespace {

class GeoFileProperty : public testing::Test {
protected:
  void SetUp() override { GlobalTime().Clear(); }
  void TearDown() override { GlobalTime().Clear(); }

  // The properties of a file holding only the given [REGION PROPERTIES] lines.
  static std::vector<TGeoProperty> Read(const std::string& lines)
  {
    TGeoModel model;
    TGeoStream stream(model);
    std::istringstream in("[TARQ 1.0 GEOMETRIC DATA EXCHANGE FILE]\n[REGION PROPERTIES]\n" + lines);
    EXPECT_TRUE(stream.Read(in)) << stream.Error();
    return model.properties;
  }
};

TEST_F(GeoFileProperty, CoupledPropertyHoldsItsSkeletonAndItsFluid)
{
  const std::vector<TGeoProperty> read =
      Read("Couple_UP_2D 1 \"Argilla\" \"\"\n  Analysis Strain2D\n  Modulus 1e7\n  Poisson 0.3\n  Density 1800\n"
           "  Porosity 0.4\n  GammaFluid 9810\n  BulkSolid 1e12\n  BulkFluid 2.2e9\n"
           "  Permeability 1e-8 2e-8 3e-8\n  PermType 0.5 2.0 1\n  FH0 4 5 6\n");
  ASSERT_EQ(read.size(), 1u);
  const std::unique_ptr<TFemProperty> made = MakeGeoFileProperty(read[0], {});
  const auto* coupled = dynamic_cast<const TFemProperty_u_p*>(made.get());
  ASSERT_NE(coupled, nullptr);
  const auto* skeleton = dynamic_cast<const TPlateElasticProperty*>(coupled->Elastic());
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->modulus, 1e7);
  EXPECT_EQ(skeleton->poisson, 0.3);
  EXPECT_EQ(skeleton->density, 1800);
  EXPECT_EQ(skeleton->analysis, kPlaneStrain);
  EXPECT_EQ(skeleton->membraneThickness, 1.0); // no thickness key: a plate property's own
  const TFemPorousProperty* fluid = coupled->Porous();
  ASSERT_NE(fluid, nullptr);
  EXPECT_EQ(fluid->porosity, 0.4);
  EXPECT_EQ(fluid->gammaFluid, 9810);
  EXPECT_EQ(fluid->bulkSolid, 1e12);
  EXPECT_EQ(fluid->bulkFluid, 2.2e9);
  EXPECT_EQ(std::vector<double>(fluid->permeability, fluid->permeability + 3),
            (std::vector<double>{1e-8, 2e-8, 3e-8}));
  EXPECT_EQ(std::vector<double>(fluid->further, fluid->further + 3), (std::vector<double>{4, 5, 6}));
  // "PermType c1 c2 1": k0 (1 + c2 p) exp(c1 v), and k0 exp(c2 p) exp(c1 v)
  // below zero pressure.
  const double c1 = 0.5, c2 = 2.0, k0 = 3.0, v = 0.1;
  EXPECT_DOUBLE_EQ(fluid->GetPermeability(k0, 0.25, v), k0 * (1 + c2 * 0.25) * std::exp(c1 * v));
  EXPECT_DOUBLE_EQ(fluid->GetPermeability(k0, -0.25, v), k0 * std::exp(c2 * -0.25) * std::exp(c1 * v));
}

// The file's table 2 is the model's table 4 here; a table the file does not
// hold, or none, leaves the plate without one.
TEST_F(GeoFileProperty, ElasticPropertiesTakeTheirModulusTableAsRenumbered)
{
  struct Case {
    const char* kind;
    const char* table;
    int expected;
  };
  const Case cases[] = {{"Elastic2D", "  ModVsTempTbl 2\n", 4},
                        {"Fracture2D", "  ModVsTempTbl 2\n", 4},
                        {"Elastic2D", "  ModVsTempTbl 3\n", -1},
                        {"Fracture2D", "", -1}};
  const std::vector<int> tableIndex = {-1, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.table);
    const std::vector<TGeoProperty> read =
        Read(std::string(c.kind) + " 1 \"\" \"\"\n  Modulus 2e11\n  Thickness 0.01\n" + c.table);
    ASSERT_EQ(read.size(), 1u);
    const std::unique_ptr<TFemProperty> made = MakeGeoFileProperty(read[0], tableIndex);
    const auto* plate = dynamic_cast<const TPlateElasticProperty*>(made.get());
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->modulus, 2e11);
    EXPECT_EQ(plate->membraneThickness, 0.01);
    EXPECT_EQ(plate->bendingThickness, 0.01);
    EXPECT_EQ(plate->analysis, kPlaneStress); // no "Analysis" line
    EXPECT_EQ(plate->thirdTable, c.expected);
  }
}

} // namespace
