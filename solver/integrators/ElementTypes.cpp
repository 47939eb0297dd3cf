#include "solver/integrators/ElementTypes.h"

#include <typeinfo>

#include "solver/core/FemProblem.h"
#include "solver/elements/ElementTypeRegistry.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shapes.h"
#include "solver/integrators/IntegratorClasses.h"

namespace Tarq {

namespace {

using Fields = void (*)(TFemElementDoF&);
using Rules = void (*)(TFemRuleOwner&);

// The type's layout, made on the first call and kept by the type.
TFemElementDoF* Layout(ElementTypeInfo& type, TFemElement* element, TFemProblem* problem, Fields fields)
{
  if (!type.layout) {
    auto layout = std::make_unique<TFemElementDoF>(element->GetElementFamily(), problem);
    fields(*layout);
    layout->Build();
    layout->SortByFreedomOrder();
    type.layout = std::move(layout);
  }
  return type.layout.get();
}

template <class Integrator, Fields fields>
std::unique_ptr<TFemElementIntegrator> Make(ElementTypeInfo& type, TFemElement* element, TFemProblem* problem)
{
  auto integrator = std::make_unique<Integrator>();
  integrator->SetDoF(Layout(type, element, problem, fields));
  return integrator;
}

template <class Integrator, Fields fields, Rules rules>
std::unique_ptr<TFemElementIntegrator> MakeWithRules(ElementTypeInfo& type, TFemElement* element,
                                                     TFemProblem* problem)
{
  auto integrator = std::make_unique<Integrator>();
  rules(*integrator);
  integrator->SetDoF(Layout(type, element, problem, fields));
  return integrator;
}

// ------------------------------------------------------------ layouts

using ShapeOf = TFemShape* (*)();

// The shared instance that a member of the shared set points to.
template <auto member> TFemShape* Shared()
{
  return SharedShapes().*member;
}

constexpr ShapeOf T3 = Shared<&SharedShapeSet::t3>;
constexpr ShapeOf T6 = Shared<&SharedShapeSet::t6>;
constexpr ShapeOf Q4 = Shared<&SharedShapeSet::q4>;
constexpr ShapeOf Q8 = Shared<&SharedShapeSet::q8>;
constexpr ShapeOf Q9 = Shared<&SharedShapeSet::q9>;
constexpr ShapeOf TH4 = Shared<&SharedShapeSet::th4>;
constexpr ShapeOf H8 = Shared<&SharedShapeSet::h8>;
constexpr ShapeOf W6 = Shared<&SharedShapeSet::w6>;

void BeamFields(TFemElementDoF& dof)
{
  // The beam axis is local z: each bending field pairs a translation with
  // the rotation that goes with it.
  SetFreedomOrder({kDX, kDY, kDZ, kRX, kRY, kRZ});
  dof.AddField(SharedShapes().bc2, 2, {kDX, kRY});
  dof.AddField(SharedShapes().bc2, 3, {kDY, kRX});
  dof.AddField(SharedShapes().bl2, 4, {kDZ});
  dof.AddField(SharedShapes().bl2, 6, {kRZ});
}

template <ShapeOf shape> void SolidFields(TFemElementDoF& dof)
{
  dof.AddField(shape(), kPrimaryField, {kDX, kDY, kDZ});
}

template <ShapeOf shape> void PlaneFields(TFemElementDoF& dof)
{
  dof.AddField(shape(), kPrimaryField, {kDX, kDY});
}

template <ShapeOf shape> void ShellFields(TFemElementDoF& dof)
{
  dof.AddField(shape(), kPrimaryField, {kDX, kDY});
  dof.AddField(shape(), 2, {kDZ});
  dof.AddField(shape(), 3, {kRX});
  dof.AddField(shape(), 4, {kRY});
  dof.AddField(shape(), 5, {kRZ});
}

template <ShapeOf shape> void FieldFields(TFemElementDoF& dof)
{
  dof.AddField(shape(), kPrimaryField, {kT});
}

template <ShapeOf shape, ShapeOf pressure> void CoupledFields(TFemElementDoF& dof)
{
  dof.AddField(shape(), kPrimaryField, {kDX, kDY});
  dof.AddField(pressure(), kPressureField, {kP});
}

void CoupledQuad9Fields(TFemElementDoF& dof)
{
  CoupledFields<Q9, Q4>(dof);
  // The pressure lives on the corners, which alternate with the mid-sides.
  dof.SetFieldNodes(kPressureField, {0, 2, 4, 6});
}

void CoupledHexa8Fields(TFemElementDoF& dof)
{
  dof.AddField(H8(), kPrimaryField, {kDX, kDY, kDZ});
  dof.AddField(H8(), kPressureField, {kP});
}

// -------------------------------------------------------------- rules

std::unique_ptr<TFemIntegrPoint> Gauss(int n)
{
  return std::make_unique<TFemGaussPoint>(n, n, 0);
}

std::unique_ptr<TFemIntegrPoint> Triangle3()
{
  return std::make_unique<TFemTriangPoint>(2, 2);
}

void TriangleWithMass(TFemRuleOwner& r)
{
  r.SetRules(Triangle3(), Triangle3(), Triangle3());
}

void TriangleRules(TFemRuleOwner& r)
{
  r.SetRules(Triangle3(), Triangle3(), nullptr);
}

void QuadraticQuadRules(TFemRuleOwner& r)
{
  r.SetRules(Gauss(3), Gauss(2), nullptr);
}

void Gauss2Rules(TFemRuleOwner& r)
{
  r.SetRules(Gauss(2), Gauss(2), nullptr);
}

void TetrahedronRules(TFemRuleOwner& r)
{
  r.SetRules(std::make_unique<TFemTriangPoint>(1, 3), std::make_unique<TFemTriangPoint>(1, 3), nullptr);
}

void WedgeRules(TFemRuleOwner& r)
{
  r.SetRules(std::make_unique<TFemWEdgePoint>(2), std::make_unique<TFemWEdgePoint>(2), nullptr);
}

void HexahedronRules(TFemRuleOwner& r)
{
  r.SetRules(std::make_unique<TFemGaussPoint>(2, 2, 2), std::make_unique<TFemGaussPoint>(2, 2, 2), nullptr);
}

// ------------------------------------------------------- registrations

struct Row {
  const char* name;
  int nodes;
  int family;
  int analysis;
  std::type_index propertyClass;
  int kind;
  ElementFactory factory;
};

void RegisterRows(std::initializer_list<Row> rows)
{
  for (const Row& r : rows)
    RegisterElementType(r.name, r.nodes, r.family, r.analysis, r.propertyClass, r.factory, r.kind);
}

} // namespace

void RegisterElementTypes()
{
  const std::type_index beam = typeid(TBeamElasticProperty), brick = typeid(TElasticProperty),
                        plate = typeid(TPlateElasticProperty), coupled = typeid(TFemProperty_u_p);
  const int b = kBeamFamily, p = kPlateFamily, k = kBrickFamily;
  RegisterRows({
      {"Beam2", 2, b, kStaticAnalysis, beam, 0, Make<TFemBeamIntegrator, BeamFields>},
      {"DynBeam2", 2, b, kLinearDynamicAnalysis, beam, 0, Make<TFemBeamIntegrator, BeamFields>},
      {"Theta4", 4, k, kStaticAnalysis, brick, 0,
       MakeWithRules<TFemBrickIntegrator, SolidFields<TH4>, TetrahedronRules>},
      {"Wedge6", 6, k, kStaticAnalysis, brick, 0,
       MakeWithRules<TFemBrickIntegrator, SolidFields<W6>, WedgeRules>},
      {"Hexa8", 8, k, kStaticAnalysis, brick, 0,
       MakeWithRules<TFemBrickH33Integrator, SolidFields<H8>, HexahedronRules>},
      {"Tri3", 3, p, kStaticAnalysis, plate, 0,
       MakeWithRules<TFemPlateIntegrator, PlaneFields<T3>, TriangleWithMass>},
      {"Tri6", 6, p, kStaticAnalysis, plate, 0,
       MakeWithRules<TFemPlateIntegrator, PlaneFields<T6>, TriangleRules>},
      {"Quad8", 8, p, kStaticAnalysis, plate, 0,
       MakeWithRules<TFemPlateIntegrator, PlaneFields<Q8>, QuadraticQuadRules>},
      {"Quad9", 9, p, kStaticAnalysis, plate, 0,
       MakeWithRules<TFemPlateIntegrator, PlaneFields<Q9>, QuadraticQuadRules>},
      {"TriQS3", 3, p, kQuasiStaticAnalysis, plate, 0,
       MakeWithRules<TFemPlateIntegrator, PlaneFields<T3>, TriangleWithMass>},
      {"TriQS4", 4, p, kQuasiStaticAnalysis, plate, 0,
       MakeWithRules<TFemPlateIntegrator, PlaneFields<Q4>, Gauss2Rules>},
      {"DynTri3", 3, p, kLinearDynamicAnalysis, plate, 0,
       MakeWithRules<TFemPlateIntegrator, PlaneFields<T3>, TriangleWithMass>},
      {"QuadM6", 4, p, kStaticAnalysis, plate, 0,
       MakeWithRules<TFemQM6Integrator, PlaneFields<Q4>, Gauss2Rules>},
      {"Shell4", 4, p, kStaticAnalysis, plate, 1,
       MakeWithRules<TFemQuad4Integrator, ShellFields<Q4>, Gauss2Rules>},
      {"TriSF3", 3, p, kSteadyFieldAnalysis, plate, -1,
       MakeWithRules<TFemPlateSFIntgr, FieldFields<T3>, TriangleRules>},
      {"TriSF6", 6, p, kSteadyFieldAnalysis, plate, -1,
       MakeWithRules<TFemPlateSFIntgr, FieldFields<T6>, TriangleRules>},
      {"QuadSF4", 4, p, kSteadyFieldAnalysis, plate, -1,
       MakeWithRules<TFemPlateSFIntgr, FieldFields<Q4>, Gauss2Rules>},
      {"QuadSF8", 8, p, kSteadyFieldAnalysis, plate, -1,
       MakeWithRules<TFemPlateSFIntgr, FieldFields<Q8>, Gauss2Rules>},
      {"TriTH3", 3, p, kTransientHeatAnalysis, plate, -1,
       MakeWithRules<TFemPlateSFIntgr, FieldFields<T3>, TriangleRules>},
      {"TriTH6", 6, p, kTransientHeatAnalysis, plate, -1,
       MakeWithRules<TFemPlateSFIntgr, FieldFields<T6>, TriangleRules>},
      {"QuadTH4", 4, p, kTransientHeatAnalysis, plate, -1,
       MakeWithRules<TFemPlateSFIntgr, FieldFields<Q4>, Gauss2Rules>},
      {"QuadTH8", 8, p, kTransientHeatAnalysis, plate, -1,
       MakeWithRules<TFemPlateSFIntgr, FieldFields<Q8>, Gauss2Rules>},
      {"Shell3", 3, p, kStaticAnalysis, plate, 1,
       MakeWithRules<TFemTri3Integrator, ShellFields<T3>, TriangleRules>},
      {"UPTri3", 3, p, kQuasiStaticAnalysis, coupled, 0,
       MakeWithRules<TFemUPIntegrator, CoupledFields<T3, T3>, TriangleRules>},
      {"UPTri6", 6, p, kQuasiStaticAnalysis, coupled, 0,
       MakeWithRules<TFemUPIntegrator, CoupledFields<T6, T3>, TriangleRules>},
      {"UPQuad4", 4, p, kQuasiStaticAnalysis, coupled, 0,
       MakeWithRules<TFemUPIntegrator, CoupledFields<Q4, Q4>, Gauss2Rules>},
      {"UPQuad8", 8, p, kQuasiStaticAnalysis, coupled, 0,
       MakeWithRules<TFemUPIntegrator, CoupledFields<Q8, Q8>, Gauss2Rules>},
      {"UPQuad9", 9, p, kQuasiStaticAnalysis, coupled, 0,
       MakeWithRules<TFemUPIntegrator, CoupledQuad9Fields, QuadraticQuadRules>},
      {"UPHexa8", 8, k, kQuasiStaticAnalysis, coupled, 0,
       MakeWithRules<TFemUPBrickIntegrator, CoupledHexa8Fields, HexahedronRules>},
  });
}

void RegisterNaturalFrequencyTypes()
{
  RegisterRows({
      {"Beam2NF", 2, kBeamFamily, kNaturalFrequencyAnalysis, typeid(TBeamElasticProperty), 0,
       Make<TFemBeamIntegrator, BeamFields>},
      {"Tri3NF", 3, kPlateFamily, kNaturalFrequencyAnalysis, typeid(TPlateElasticProperty), 0,
       MakeWithRules<TFemPlateIntegrator, PlaneFields<T3>, TriangleWithMass>},
  });
}

} // namespace Tarq
