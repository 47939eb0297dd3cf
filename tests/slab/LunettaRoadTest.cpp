// The Lunetta piers through the whole analysis: the slab solved by the
// solver library with the piers as node springs, the pier forces read back
// through the program-side model, and the checks of both standards.
// Dead load 5 kPa on the default pier (D 0.12, H 0.3, plain, λ 10 ≤ 25):
// every pier carries -q × 0.57² = -1,624.5 N without end moments.
#include <gtest/gtest.h>

#include "rcsection/DomainServices.h"
#include "rcsection/PierCapacityCheck.h"
#include "slab/PierVerification.h"
#include "SlabAnalysisFixture.h"

namespace {

class LunettaRoad : public SlabTest::SlabAnalysis {
protected:
  LunettaRoad() { RegisterResistanceDomainServices(); }
  ~LunettaRoad() override
  {
    if (m_model)
      m_model->Analysis.Processor = nullptr;
    SetCurvatureSurfaceFactory(nullptr);
  }

  // A fresh Lunetta project of the standard with its processor attached.
  void Project(int standard, const std::string& concrete)
  {
    ResetModel(standard);
    ChooseConcrete(concrete);
    SetDome("Lunetta");
    ASSERT_TRUE(m_model->Lunetta.Present);
    m_model->DeadLoad = 5000;
    m_processor = std::make_unique<TOrvnResultProcessor>(m_results, m_piers, *m_model);
    m_model->Analysis.Processor = m_processor.get();
  }

  TOrvnSlabResults m_results;
  TOrvnPierCheck m_piers;
  std::unique_ptr<TOrvnResultProcessor> m_processor;
};

TEST_F(LunettaRoad, DeadLoadOnTheDefaultPiers)
{
  {
    SCOPED_TRACE("Eurocode 2, C20/25");
    Project(kStandardEC2, "C20/25");
    Solve();
    const TPierCheckResults& B = m_piers.Characteristic.Results;
    EXPECT_NEAR(B.AxialForce1, -1624.5, 0.01);
    EXPECT_NEAR(B.Moment1, 0, 1e-6);
    // -1,624.5 / (pi 0.06²) = -0.14364 MPa against 0.7 × 0.45 × 20 MPa.
    ASSERT_TRUE(B.ConcreteStress);
    EXPECT_NEAR(*B.ConcreteStress / 1e6, -0.1436, 0.00005);
    ASSERT_TRUE(B.Ratio1);
    EXPECT_NEAR(*B.Ratio1, 0.02280, 0.000005);
    // Buckling of the factored force 1.3 × -1,624.5 without moment.
    const TPierCheckResults& A = m_piers.Factored.Results;
    EXPECT_NEAR(A.AxialForce1, -2111.85, 0.02);
    EXPECT_TRUE(A.IsBucklingVerified(0));
  }
  {
    SCOPED_TRACE("CSA A23.3, C25");
    Project(kStandardCSA, "C25");
    Solve();
    const TPierCheckResults& A = m_piers.Factored.Results;
    EXPECT_NEAR(A.AxialForce1, -2030.6, 0.05);
    // 0.8 k alpha1 phi_c f'c Ag = 0.8 × 0.5 × 0.8125 × 0.65 × 25 MPa ×
    // 0.011310 m² = 59,729.5 N; the ratio 2,030.6 / 59,729.5.
    EXPECT_NEAR(A.MaxAxialResistance, 59729.5, 0.5);
    ASSERT_TRUE(A.Ratio1);
    EXPECT_NEAR(*A.Ratio1, 0.03400, 0.000005);
  }
}

TEST_F(LunettaRoad, APierThatCannotBeCheckedLeavesThePiersUnverified)
{
  // A 30 mm bar in a 0.12 m pier: no CSA A23.3 law. The check says why,
  // nothing of the pier counts as verified, and the slab is still solved.
  Project(kStandardCSA, "C25");
  m_model->Lunetta.Flags |= TOrvnLunettaPart::kReinforced;
  m_model->Lunetta.BarDiameter = 30;
  const TOrvnAnswer answer = m_model->SolveAndVerify();
  EXPECT_TRUE(answer.Ok);
  EXPECT_NE(answer.Message.find("bar"), std::string::npos) << answer.Message;
  EXPECT_FALSE(m_model->Analysis.PierPass) << "the plain pass ran";
  EXPECT_TRUE(m_model->ResultsAreCurrent());
  EXPECT_FALSE(IsRatioVerified(m_piers.Factored.Results.Ratio1));
  EXPECT_FALSE(IsRatioVerified(m_piers.Factored.Results.Ratio2));
}

} // namespace
