// Concrete and steel values against the formulas of the allowable-stress
// rules and of EN 1992-1-1 (Table 3.1, expression 3.15 with alpha_cc = 1),
// computed by hand outside the code.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/Concrete.h"
#include "materials/Reinforcement.h"

namespace {

// Expected values for one concrete. rck goes to the TConcrete constructor as it stands, in MPa,
// but the stress and modulus getters answer in Pa, so the checks divide their results by 1e6
// before comparing.
struct ConcreteCase {
  double rck;
  double sigmaC, tauC0, tauC1, e, fctm, tauRd, ecm; // MPa
};

// Rck 30: sigma_c = -(6 + 15/4), tau_c0 = 0.4 + 15/75, tau_c1 = 1.4 + 15/35,
// E = 5700 sqrt(30), fctm = 0.27 * 30^(2/3), tau_Rd = 0.25 * 0.7 fctm / 1.6,
// Ecm = 9.5 (24.9 + 8)^(1/3) GPa.
const ConcreteCase kConcreteCases[] = {
    {30, -9.75, 0.6, 1.828571, 31220.19, 2.606821, 0.2851211, 30440.77},
    {25, -8.5, 0.533333, 1.685714, 28500, 2.308468, 0.2524886, 29102.90},
    {35, -11, 0.666667, 1.971429, 33721.65, 2.888966, 0.3159807, 31670.36},
    {40, -12.25, 0.733333, 2.114286, 36049.97, 3.157939, 0.3453996, 32811.24},
};

// Shared by the tests that reach a concrete through Rck and through fck, so both ways are held to
// the same row of numbers.
void ExpectConcrete(const TConcrete& c, const ConcreteCase& k)
{
  const double mpa = 1e6;
  // Index 0 is the compressive stress and is negative, 1 and 2 are the two shear limits and are
  // positive.
  EXPECT_NEAR(c.GetAllowableStress(0) / mpa, k.sigmaC, 1e-6);
  EXPECT_NEAR(c.GetAllowableStress(1) / mpa, k.tauC0, 1e-6);
  EXPECT_NEAR(c.GetAllowableStress(2) / mpa, k.tauC1, 1e-6);
  // The tolerances follow the decimals written in the table: two for the moduli, six or seven for
  // the strengths.
  EXPECT_NEAR(c.GetE() / mpa, k.e, 0.01);
  EXPECT_NEAR(c.GetFctm() / mpa, k.fctm, 1e-6);
  EXPECT_NEAR(c.GetTauRd() / mpa, k.tauRd, 1e-7);
  EXPECT_NEAR(c.GetModulusValue(0) / mpa, k.ecm, 0.01);
  // Index 1 is Ecm divided by the default gamma_c: 30440.77 / 1.6 = 19025.48 MPa for Rck 30.
  EXPECT_NEAR(c.GetModulusValue(1) / mpa, k.ecm / 1.6, 0.01);
}

} // namespace

TEST(ConcreteValues, FromRckTable)
{
  for (const ConcreteCase& k : kConcreteCases) {
    // The checks sit in a helper, so without the trace a failure would not tell which Rck it
    // belongs to.
    SCOPED_TRACE(k.rck);
    const TConcrete c(k.rck, 1);
    // fck is compared without scaling because GetFck answers in MPa, unlike the other strengths:
    // 0.83 * 30 = 24.9.
    EXPECT_NEAR(c.GetFck(), 0.83 * k.rck, 1e-12);
    ExpectConcrete(c, k);
  }
}

TEST(ConcreteValues, EurocodeDerivedValuesOfRck30)
{
  const TConcrete c(30, 1);
  // fctk,0.05 = 0.7 fctm, fctk,0.95 = 1.3 fctm (Table 3.1); fcd = fck / gamma_c.
  EXPECT_NEAR(c.GetFctk005() / 1e6, 1.824775, 1e-6);
  EXPECT_NEAR(c.GetFctk095() / 1e6, 3.388868, 1e-6);
  EXPECT_NEAR(c.GetFcd() / 1e6, 15.5625, 1e-9);
  EXPECT_NEAR(c.GetFctd() / 1e6, 1.824775 / 1.6, 1e-6);
  EXPECT_NEAR(c.GetModulusValue(1) / 1e6, 19025.48, 0.01);
  EXPECT_NEAR(c.GetFcfm() / 1e6, 1.2 * 2.606821, 1e-6);
}

TEST(ConcreteValues, SetFckGivesTheSameConcreteAsSetRck)
{
  TConcrete c;
  // The way back divides by 0.83, 24.9 / 0.83 = 30, so the first row of the table applies
  // unchanged.
  c.SetFck(24.9);
  EXPECT_NEAR(c.GetRck(), 30, 1e-12);
  ExpectConcrete(c, kConcreteCases[0]);
  EXPECT_DOUBLE_EQ(c.GetFckCopy(), 24.9);
}

TEST(ConcreteValues, DefaultConstructorAndGammaC)
{
  TConcrete c;
  EXPECT_DOUBLE_EQ(c.GetRck(), 30);
  EXPECT_DOUBLE_EQ(c.GetFckCopy(), 25);
  EXPECT_DOUBLE_EQ(c.GetGammaC(), 1.6);
  // Values under 0.1 are raised to 0.1, which keeps the divisor of the design strengths away from
  // zero.
  c.SetGammaC(0.01);
  EXPECT_DOUBLE_EQ(c.GetGammaC(), 0.1);
  c.SetGammaC(1.5);
  // Nothing is recomputed by a new gamma_c.
  EXPECT_NEAR(c.GetTauRd() / 1e6, 0.2851211, 1e-7);
  // fcd is divided when it is asked for and so follows the new factor, 24.9 / 1.5 = 16.6, while
  // tau_Rd above still holds the result made with 1.6.
  EXPECT_NEAR(c.GetFcd() / 1e6, 24.9 / 1.5, 1e-9);
}

TEST(ConcreteValues, UserModulusIsKept)
{
  TConcrete c(30, 1);
  // The flag has to be set before SetRck, which otherwise computes E from the new strength and
  // overwrites the 25 GPa.
  c.m_attribute |= kConcreteModulusByUser;
  c.SetE(25e9);
  c.SetRck(40);
  EXPECT_FALSE(c.IsModulusComputed());
  EXPECT_DOUBLE_EQ(c.GetE(), 25e9);
  c.m_attribute &= ~kConcreteModulusByUser;
  // Clearing the flag does not bring the computed modulus back by itself. SetRck does, even though
  // the strength is already 40.
  c.SetRck(40);
  EXPECT_NEAR(c.GetE() / 1e6, 36049.97, 0.01);
}

TEST(ConcreteValues, RuleAnswersInPlaceOfStoredValues)
{
  struct HalfRule : IConcreteMaterialRule {
    // The base body answers with the stored value, so the rule can halve it without being asked
    // again by the concrete.
    double GetFctm(const TConcrete& c) const override { return 0.5 * IConcreteMaterialRule::GetFctm(c); }
    double GetGammaC() const override { return 1.5; }
  } rule;
  const TConcrete c(30, 1);
  EXPECT_NEAR(c.GetFctm(&rule) / 1e6, 2.606821 / 2, 1e-6);
  // Derived values start from the rule's answer, not from the stored fctm: 0.7 * 1.3034105 =
  // 0.912387 MPa.
  EXPECT_NEAR(c.GetFctk005(&rule) / 1e6, 0.7 * 2.606821 / 2, 1e-6);
  EXPECT_NEAR(c.GetFcd(&rule) / 1e6, 24.9 / 1.5, 1e-9);
  // Default bodies answer with the stored values.
  const IConcreteMaterialRule plain;
  EXPECT_DOUBLE_EQ(c.GetTauRd(&plain), c.GetTauRd());
  EXPECT_DOUBLE_EQ(c.GetModulusValue(1, &plain), c.GetModulusValue(1));
  EXPECT_NEAR(plain.GetThirdTensileValue(c) / 1e6, std::pow(30.0, 2.0 / 3.0) / 28, 1e-12);
}

// Styles 4 and 6 name a concrete by its strengths in whole MPa (fck
// 0.83 Rck: 20.75, 24.9, 33.2) or by a design code's rule; the class's own
// style and the others keep the element's name.
TEST(ConcreteValues, NameStyles)
{
  struct NamingRule : IConcreteMaterialRule {
    // The qualified call takes the element's own name and bypasses any override in TConcrete.
    std::string GetName(const TConcrete& c) const override { return "EC2 " + c.TCatElement::GetName(); }
  } naming;
  const IConcreteMaterialRule plain;
  struct Case {
    double rck;
    int style;
    const IConcreteMaterialRule* rule;
    const char* name;
  };
  // In styles 4 and 6 a rule takes precedence over the strengths, and the plain rule falls back to
  // the element's name. Without a rule the strengths are rounded: 20.75 gives C21/25 and 33.2
  // gives C33/40. Style 2 ignores the rule.
  for (const Case& c : {Case{25, 4, nullptr, "C21/25"}, Case{30, 4, nullptr, "C25/30"},
                        Case{40, 6, nullptr, "C33/40"}, Case{30, 6, &naming, "EC2 Rck 30"},
                        Case{30, 4, &plain, "Rck 30"}, Case{30, 2, &naming, "Rck 30"},
                        Case{30, 0, nullptr, "Rck 30"}, Case{30, 5, nullptr, "Rck 30"}}) {
    TConcrete concrete(c.rck, 1);
    concrete.m_name = "Rck 30";
    EXPECT_EQ(concrete.GetStyledName(c.style, c.rule), c.name) << c.rck << " style " << c.style;
  }
  TConcrete concrete(30, 1);
  concrete.m_name = "Rck 30";
  EXPECT_EQ(concrete.GetName(), "Rck 30");
}

TEST(SteelValues, B450CDesignValuesAndStressLaw)
{
  TReinforcement b450c(255e6, 450e6, 540e6, 0.12, 15);
  // fyd = 450 / 1.15; eps_yd = fyd / 206000 MPa.
  EXPECT_NEAR(b450c.GetFyd() / 1e6, 391.3043, 1e-4);
  EXPECT_NEAR(b450c.GetYieldStrain(), 1.899536e-3, 1e-9);
  EXPECT_NEAR(b450c.GetStress(-1.0, 0) / 1e6, 391.3043, 1e-4);
  EXPECT_NEAR(b450c.GetStress(1.0, 0) / 1e6, 391.3043, 1e-4);
  // Half the yield strain lies on the elastic branch, so the stress is half of fyd, about 195.65
  // MPa, with the sign of the strain.
  const double half = b450c.GetYieldStrain() / 2;
  EXPECT_NEAR(b450c.GetStress(-half, 0) / 1e6, -391.3043 / 2, 1e-4);
  EXPECT_NEAR(b450c.GetStress(half, 0) / 1e6, 391.3043 / 2, 1e-4);
  // Alternative law: fyk / 1.0 over fyk / Es.
  EXPECT_NEAR(b450c.GetStress(0.01, 1) / 1e6, 450, 1e-9);
  // The second law yields at 450 / 206000 = 0.00218. A strain of 0.001 is still elastic and gives
  // 206 MPa, while 0.01 is past yield and gives the full 450.
  EXPECT_NEAR(b450c.GetStress(1e-3, 1) / 1e6, 1e-3 * 206000, 1e-6);
  // A zero leaves the 255 MPa given to the constructor in force.
  b450c.SetAllowableStress(0);
  EXPECT_DOUBLE_EQ(b450c.GetAllowableStress(), 255e6);
}
