// The element-type registry: which type an element gets, the layouts the
// factories build, and who owns the integrators.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "solver/core/FemProblem.h"
#include "solver/elements/ElementTypeRegistry.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shapes.h"
#include "solver/integrators/IntegratorClasses.h"

using namespace Tarq;

namespace {

// Answers nothing but an analysis code, so a test can vary the kind of analysis without a model or
// a solver behind it.
class Problem : public TFemProblem {
public:
  explicit Problem(int code) : m_code(code) {}
  int GetAnalysisCode() const override { return m_code; }

private:
  int m_code;
};

// Builds an element that belongs to no model. A family code other than beam or plate falls through
// to a brick, so a mistyped code gives a brick rather than an error.
std::unique_ptr<TFemElement> MakeElement(int family, int nodes)
{
  std::unique_ptr<TFemElement> e;
  if (family == kBeamFamily)
    e = std::make_unique<TFemBeam>();
  else if (family == kPlateFamily)
    e = std::make_unique<TFemPlate>();
  else
    e = std::make_unique<TFemBrick>();
  // Writes the list directly instead of through SetNodes. Only its length matters to these tests:
  // nodes = 4 gives {0, 0, 0, 0}, and the zeros are not meant to name real nodes.
  e->nodes.assign(static_cast<size_t>(nodes), 0);
  return e;
}

// The property's own analysis setting is separate from the problem's analysis code, and the lookup
// depends on both. With four nodes and a static problem, kNormalAnalysis leads to Shell4 but
// kPlaneStress to QuadM6.
std::unique_ptr<TFemProperty> PlateProperty(int analysis)
{
  auto p = std::make_unique<TPlateElasticProperty>();
  p->analysis = analysis;
  return p;
}

// A plate property of a class of its own: exact class identity is asked.
class DerivedPlateProperty : public TPlateElasticProperty {};

// The coupled property takes ownership of both parts. The first part is a plate property even
// where the element is a brick, and hexa_coupled_quasistatic still expects UPHexa8. The plate part
// keeps its default analysis setting.
std::unique_ptr<TFemProperty> Coupled()
{
  return std::make_unique<TFemProperty_u_p>(std::make_unique<TPlateElasticProperty>(),
                                            std::make_unique<TFemPorousProperty>());
}

struct LookupCase {
  // Becomes the suffix of the test name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* label;
  int family;
  int nodes;
  // A maker rather than a finished property: a unique_ptr member would make the case impossible to
  // copy, and GoogleTest copies its parameters. Each test also gets a fresh property this way.
  std::function<std::unique_ptr<TFemProperty>()> property;
  int analysis;
  const char* type; // empty: no type fits
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LookupCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os)
{
  *os << c.label;
}

class ElementTypeLookup : public testing::TestWithParam<LookupCase> {};

// Each case goes through the property's CreateIntegrator, which returns the integrator and also
// sets the element's dof. Both results are compared with the registry entry of the expected name.
TEST_P(ElementTypeLookup, TypeOfTheElement)
{
  const LookupCase& c = GetParam();
  auto element = MakeElement(c.family, c.nodes);
  auto property = c.property();
  Problem problem(c.analysis);
  TFemElementIntegrator* integrator = property->CreateIntegrator(element.get(), &problem);
  const std::string expected = c.type;
  if (expected.empty()) {
    EXPECT_EQ(integrator, nullptr);
    // A failed lookup must leave the element without a layout, not just return null.
    EXPECT_EQ(element->dof, nullptr);
    return;
  }
  // Fetched after the integrator was made, so the entry already holds the objects to compare with.
  // The assertions on null come first because the lines below dereference both pointers.
  const ElementTypeInfo* info = ElementTypes().FindByName(expected);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(integrator, nullptr);
  EXPECT_EQ(integrator, info->integrator.get());
  EXPECT_EQ(element->dof, info->layout.get());
  // Completes the triangle: element, integrator and registry entry must all point to one layout
  // object, so an equal copy would fail.
  EXPECT_EQ(integrator->GetDoF(), info->layout.get());
}

// These lambdas return pointers to concrete classes; std::function converts each result to
// unique_ptr<TFemProperty> when a case calls it.
const auto Beam = [] { return std::make_unique<TBeamElasticProperty>(); };
const auto Solid = [] { return std::make_unique<TElasticProperty>(); };
const auto Shell = [] { return PlateProperty(kNormalAnalysis); };
const auto Stress = [] { return PlateProperty(kPlaneStress); };
const auto Strain = [] { return PlateProperty(kPlaneStrain); };
// A setting of -1 counts as plane, not shell: quad_unset_static expects QuadM6, the same type as
// plane stress and plane strain.
const auto Unset = [] { return PlateProperty(-1); };

// Neighbouring rows differ in one key where possible, so a failure points to the key that was
// misread. The shell or plane setting decides between Shell3 and Tri3 in a static analysis, yet
// both settings give TriSF3 for the steady field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementTypeLookup,
    testing::Values(
        LookupCase{"quad_shell_static", kPlateFamily, 4, Shell, kStaticAnalysis, "Shell4"},
        LookupCase{"quad_plane_strain_static", kPlateFamily, 4, Strain, kStaticAnalysis, "QuadM6"},
        LookupCase{"quad_unset_static", kPlateFamily, 4, Unset, kStaticAnalysis, "QuadM6"},
        LookupCase{"quad_plane_stress_static", kPlateFamily, 4, Stress, kStaticAnalysis, "QuadM6"},
        LookupCase{"quad_plane_stress_quasistatic", kPlateFamily, 4, Stress, kQuasiStaticAnalysis, "TriQS4"},
        LookupCase{"quad_shell_quasistatic", kPlateFamily, 4, Shell, kQuasiStaticAnalysis, ""},
        LookupCase{"tri_shell_static", kPlateFamily, 3, Shell, kStaticAnalysis, "Shell3"},
        LookupCase{"tri_plane_static", kPlateFamily, 3, Stress, kStaticAnalysis, "Tri3"},
        LookupCase{"tri_plane_quasistatic", kPlateFamily, 3, Stress, kQuasiStaticAnalysis, "TriQS3"},
        LookupCase{"tri_plane_frequencies", kPlateFamily, 3, Stress, kNaturalFrequencyAnalysis, "Tri3NF"},
        LookupCase{"tri_plane_dynamic", kPlateFamily, 3, Stress, kLinearDynamicAnalysis, "DynTri3"},
        LookupCase{"tri_shell_quasistatic", kPlateFamily, 3, Shell, kQuasiStaticAnalysis, ""},
        LookupCase{"tri_shell_frequencies", kPlateFamily, 3, Shell, kNaturalFrequencyAnalysis, ""},
        LookupCase{"tri_shell_dynamic", kPlateFamily, 3, Shell, kLinearDynamicAnalysis, ""},
        LookupCase{"tri_shell_steady_field", kPlateFamily, 3, Shell, kSteadyFieldAnalysis, "TriSF3"},
        LookupCase{"tri_plane_steady_field", kPlateFamily, 3, Stress, kSteadyFieldAnalysis, "TriSF3"},
        LookupCase{"tri_transient_heat", kPlateFamily, 3, Strain, kTransientHeatAnalysis, "TriTH3"},
        LookupCase{"quad8_transient_heat", kPlateFamily, 8, Shell, kTransientHeatAnalysis, "QuadTH8"},
        LookupCase{"tri6_shell_static", kPlateFamily, 6, Shell, kStaticAnalysis, ""},
        LookupCase{"tri6_plane_static", kPlateFamily, 6, Stress, kStaticAnalysis, "Tri6"},
        LookupCase{"quad9_plane_static", kPlateFamily, 9, Strain, kStaticAnalysis, "Quad9"},
        LookupCase{"beam_static", kBeamFamily, 2, Beam, kStaticAnalysis, "Beam2"},
        LookupCase{"beam_frequencies", kBeamFamily, 2, Beam, kNaturalFrequencyAnalysis, "Beam2NF"},
        LookupCase{"beam_dynamic", kBeamFamily, 2, Beam, kLinearDynamicAnalysis, "DynBeam2"},
        LookupCase{"beam_steady_field", kBeamFamily, 2, Beam, kSteadyFieldAnalysis, ""},
        LookupCase{"beam_quasistatic", kBeamFamily, 2, Beam, kQuasiStaticAnalysis, ""},
        LookupCase{"beam_transient_heat", kBeamFamily, 2, Beam, kTransientHeatAnalysis, ""},
        LookupCase{"hexa_static", kBrickFamily, 8, Solid, kStaticAnalysis, "Hexa8"},
        LookupCase{"tetra_static", kBrickFamily, 4, Solid, kStaticAnalysis, "Theta4"},
        LookupCase{"wedge_static", kBrickFamily, 6, Solid, kStaticAnalysis, "Wedge6"},
        LookupCase{"hexa_coupled_quasistatic", kBrickFamily, 8, Coupled, kQuasiStaticAnalysis, "UPHexa8"},
        LookupCase{"quad8_coupled_quasistatic", kPlateFamily, 8, Coupled, kQuasiStaticAnalysis, "UPQuad8"},
        LookupCase{"quad_coupled_quasistatic", kPlateFamily, 4, Coupled, kQuasiStaticAnalysis, "UPQuad4"},
        LookupCase{"quad_coupled_static", kPlateFamily, 4, Coupled, kStaticAnalysis, ""},
        LookupCase{"plate_property_on_brick", kBrickFamily, 8, Stress, kStaticAnalysis, ""},
        LookupCase{"solid_property_on_plate", kPlateFamily, 4, Solid, kStaticAnalysis, ""},
        LookupCase{"derived_plate_class", kPlateFamily, 4,
                   [] { return std::make_unique<DerivedPlateProperty>(); }, kStaticAnalysis, ""},
        LookupCase{"five_nodes", kPlateFamily, 5, Stress, kStaticAnalysis, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ElementTypes, OneIntegratorAndLayoutPerType)
{
  Problem problem(kStaticAnalysis);
  auto a = MakeElement(kPlateFamily, 4), b = MakeElement(kPlateFamily, 4);
  // Two separate property objects with equal settings: sharing must follow the element type, not
  // the property instance.
  auto p = PlateProperty(kNormalAnalysis), q = PlateProperty(kNormalAnalysis);
  TFemElementIntegrator* first = p->CreateIntegrator(a.get(), &problem);
  TFemElementIntegrator* second = q->CreateIntegrator(b.get(), &problem);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(a->dof, b->dof);
  EXPECT_NE(dynamic_cast<TFemQuad4Integrator*>(first), nullptr);

  // The shell layout: 24 DoFs, DX to RZ at every node, with the 2 x 2
  // Gauss rule for stiffness and results.
  const TFemElementDoF& layout = *a->dof;
  // 4 nodes x 6 freedoms = 24.
  EXPECT_EQ(layout.EntryCount(), 24);
  // Comparing the code with k relies on the freedom codes DX to RZ being numbered 0 to 5 in that
  // order.
  for (int node = 0; node < 4; ++node)
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(layout.GetNodeEntryCode(node, k), k);
  EXPECT_EQ(layout.FindFieldShape(kPrimaryField), SharedShapes().q4);
  EXPECT_EQ(layout.FindField(5)->freedomCount, 1);
  auto* shell = dynamic_cast<TFemQuad4Integrator*>(first);
  EXPECT_EQ(shell->StiffnessRule()->Count(), 4);
  // Compared by address: both rules have the same points, but the results use a rule object of
  // their own.
  EXPECT_NE(shell->ResultRule(), shell->StiffnessRule());
  EXPECT_EQ(shell->MassRule(), nullptr);

  // Tri3 carries a mass rule; the beam sorts its layout into DX to RZ.
  auto tri = MakeElement(kPlateFamily, 3);
  // The temporary property dies at the end of this statement. The integrator stays usable because
  // the registry entry owns it, not the property.
  auto tri3 =
      dynamic_cast<TFemRuleOwner*>(PlateProperty(kPlaneStress)->CreateIntegrator(tri.get(), &problem));
  ASSERT_NE(tri3, nullptr);
  EXPECT_EQ(tri3->MassRule()->Count(), 3);
  auto beam = MakeElement(kBeamFamily, 2);
  TBeamElasticProperty beamProperty;
  ASSERT_NE(beamProperty.CreateIntegrator(beam.get(), &problem), nullptr);
  // 2 nodes x 6 freedoms = 12; the loop below checks the order at the second node.
  EXPECT_EQ(beam->dof->EntryCount(), 12);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(beam->dof->GetNodeEntryCode(1, k), k);

  // The nine-node coupled element keeps its pressure on the corners.
  Problem quasiStatic(kQuasiStaticAnalysis);
  auto quad9 = MakeElement(kPlateFamily, 9);
  ASSERT_NE(Coupled()->CreateIntegrator(quad9.get(), &quasiStatic), nullptr);
  EXPECT_EQ(quad9->dof->FindField(kPressureField)->nodes, (std::vector<int>{0, 2, 4, 6}));
  // Two displacements at nine nodes and one pressure at four corners: 9 x 2 + 4 = 22.
  EXPECT_EQ(quad9->dof->EntryCount(), 22);

  // Without a problem there is no analysis code to look up, so the answer is null even for an
  // element that was served before.
  EXPECT_EQ(p->CreateIntegrator(a.get(), nullptr), nullptr);
}

// Works on the registry shared by the whole program, so the attempts to register here must be
// refused; an accepted one would stay visible to other tests.
TEST(ElementTypes, RegistrationRules)
{
  const ElementTypeInfo* tri3 = ElementTypes().FindByName("Tri3");
  ASSERT_NE(tri3, nullptr);
  // Has to change together with the second count below whenever a built-in type is added or
  // removed.
  EXPECT_EQ(ElementTypes().Count(), 31);
  auto factory = tri3->factory;
  // The name alone makes this a duplicate: the property class differs from that of the existing
  // Tri3, and it is still refused.
  EXPECT_FALSE(
      RegisterElementType("Tri3", 3, kPlateFamily, kStaticAnalysis, typeid(TElasticProperty), factory, 0));
  EXPECT_EQ(ElementTypes().FindByName("Tri3")->propertyClass, std::type_index(typeid(TPlateElasticProperty)));
  // This name is not taken, so the duplicate rule does not explain the refusal; a name of 32
  // characters is turned down.
  EXPECT_FALSE(
      RegisterElementType(std::string(32, 'x'), 3, kPlateFamily, 9, typeid(TElasticProperty), factory, 0));
  EXPECT_EQ(ElementTypes().Count(), 31);
  // The kind is the last argument of a registration: 1 serves shell properties, 0 plane ones, and
  // -1 does not distinguish, as for the steady field types.
  EXPECT_EQ(ElementTypes().FindByName("Shell4")->kind, 1);
  EXPECT_EQ(ElementTypes().FindByName("QuadSF8")->kind, -1);
  EXPECT_EQ(ElementTypes().FindByName("Beam2NF")->analysisCode, kNaturalFrequencyAnalysis);
}

// Integrators that count how often they are made and deleted.
struct CountingIntegrator : TFemPendingIntegrator {
  CountingIntegrator() { ++made; }
  ~CountingIntegrator() override { ++deleted; }
  // Shared by all instances and never reset by the class, so a test must zero both counters before
  // it counts.
  static inline int made = 0;
  static inline int deleted = 0;
};

// Follows the contract of a factory: fill in the type's layout, then hand over a new integrator
// whose ownership passes to the caller.
std::unique_ptr<TFemElementIntegrator> MakeCounting(ElementTypeInfo& type, TFemElement* element,
                                                    TFemProblem* problem)
{
  // The layout belongs to the type and is built only if it has none yet, so pointers already given
  // to elements stay valid.
  if (!type.layout) {
    type.layout = std::make_unique<TFemElementDoF>(element->GetElementFamily(), problem);
    type.layout->AddField(SharedShapes().t3, kPrimaryField, {kDX, kDY});
    // Build comes after the fields are added, since it lays out the DoFs from them.
    type.layout->Build();
  }
  auto integrator = std::make_unique<CountingIntegrator>();
  // A plain pointer: type.layout remains the owner and must live as long as the integrator uses
  // it.
  integrator->SetDoF(type.layout.get());
  return integrator;
}

TEST(ElementTypes, EachIntegratorMadeOnceAndDeletedOnce)
{
  CountingIntegrator::made = CountingIntegrator::deleted = 0;
  {
    // A local registry keeps these types out of the shared one and lets the test watch its
    // destruction at the end of the block.
    ElementTypeRegistry registry;
    ASSERT_TRUE(registry.Register("A3", 3, kPlateFamily, kStaticAnalysis, typeid(TPlateElasticProperty),
                                  MakeCounting, 0));
    // Same keys as A3 except the kind, so only the property's analysis setting can tell the two
    // apart.
    ASSERT_TRUE(registry.Register("B3", 3, kPlateFamily, kStaticAnalysis, typeid(TPlateElasticProperty),
                                  MakeCounting, 1));
    Problem problem(kStaticAnalysis);
    auto plane = PlateProperty(kPlaneStress), shell = PlateProperty(kNormalAnalysis);
    for (int i = 0; i < 3; ++i) {
      auto element = MakeElement(kPlateFamily, 3);
      ASSERT_NE(registry.CreateIntegrator(element.get(), *plane, &problem), nullptr);
    }
    auto element = MakeElement(kPlateFamily, 3);
    TFemElementIntegrator* b = registry.CreateIntegrator(element.get(), *shell, &problem);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, registry.FindByName("B3")->integrator.get());
    // Three requests for A3 made one integrator and the single request for B3 another: 1 + 1 = 2.
    EXPECT_EQ(CountingIntegrator::made, 2);
    EXPECT_EQ(CountingIntegrator::deleted, 0);
    // From here on b dangles, because its integrator is deleted while the registry itself still
    // exists.
    registry.Clear();
    EXPECT_EQ(CountingIntegrator::deleted, 2);
    EXPECT_EQ(registry.Count(), 0);
  }
  // The registry's own destruction after Clear deletes nothing twice.
  EXPECT_EQ(CountingIntegrator::deleted, 2);
  {
    // No Clear this time: the destructor alone has to delete the integrator.
    ElementTypeRegistry registry;
    registry.Register("C3", 3, kPlateFamily, kStaticAnalysis, typeid(TPlateElasticProperty), MakeCounting,
                      -1);
    Problem problem(kStaticAnalysis);
    auto element = MakeElement(kPlateFamily, 3);
    registry.CreateIntegrator(element.get(), *PlateProperty(kPlaneStrain), &problem);
  }
  // The counters run on from the first block: 2 + 1 = 3 made, and as many deleted.
  EXPECT_EQ(CountingIntegrator::made, 3);
  EXPECT_EQ(CountingIntegrator::deleted, 3);
}

} // namespace
