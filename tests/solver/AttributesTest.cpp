// Attributes: the classes made for every (entity type, kind code), the
// value layouts of SetValues and GetValues, the search by case, the
// fixed-end forces of beam loads against the textbook, and the loads and
// supports of nodes, plates and bricks reaching the system.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "SolverTestSupport.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeFactory.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/BrickAttributes.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shape.h"
#include "solver/elements/SparsePattern.h"
#include "solver/integrators/ElementIntegrator.h"

using namespace Tarq;
using TarqTest::MapMatrix;
using TarqTest::StaticProblem;

namespace {

// Runs the attribute classes against small hand-built models, from creation by kind code through
// stored values and search to the loads and springs that reach the system. The fixture fills the
// kind maps and initialises a model. AddNode then numbers equations in the order of its calls, and
// AddElement joins nodes by index. Load tests let an attribute add to the right-hand side and to
// the known values, with one column per load case. They compare entries by equation number, so the
// order in which nodes are added decides where a result is expected.
class AttributeModel : public testing::Test {
protected:
  void SetUp() override
  {
    // Creation and search translate a kind code into a table through these maps, so they must be
    // filled before the first attribute is made.
    ApiState::Instance().FillKindMaps();
    // CreateAttribute and the load classes are not handed a model, yet the tests expect them to
    // reach this one, so it has to be initialised before they are used.
    model.Initialize(true);
  }

  // The freedoms are a bit mask, bit 0 for DX up to bit 5 for RZ. A node added with 0 takes no
  // equations and serves as geometry only.
  TFemNode& AddNode(double x, double y, double z, int freedoms)
  {
    model.nodes.push_back(std::make_unique<TFemNode>(x, y, z));
    // The table holds pointers, so this reference stays valid when more nodes are added.
    TFemNode& node = *model.nodes.back();
    node.index = static_cast<int>(model.nodes.size()) - 1;
    // The order matters: the freedoms must be active before equations are allocated for them, and
    // allocated before they are numbered. The counters run on from node to node, so with mask 0x3F
    // the first node gets equations 0 to 5 and the second 6 to 11.
    node.dof->AddFreedoms(freedoms, nullptr);
    node.dof->AllocateEquations(nullptr);
    node.dof->NumberEquations(nullptr, m_free, m_constrained);
    return node;
  }
  template <class Element>
  Element& AddElement(std::vector<std::unique_ptr<Element>>& table, std::initializer_list<int> nodes)
  {
    table.push_back(std::make_unique<Element>());
    Element& e = *table.back();
    e.index = static_cast<int>(table.size()) - 1;
    const std::vector<int> list(nodes);
    // The nodes need not exist yet: the search test adds plates to a model without any.
    e.SetNodes(list.data(), static_cast<int>(list.size()));
    return e;
  }

  TFemModel model;
  StaticProblem problem;

private:
  // Next free and next constrained equation number, carried over from one AddNode call to the
  // next.
  int m_free = 0, m_constrained = 0;
};

// ------------------------------------------------------------ factories

struct KindCase {
  int entity, kind;
  // A type_index can be stored and compared by value, which a type_info does not allow.
  std::type_index type;
  int table; // -1 stored on the element
};

TEST_F(AttributeModel, ClassesByEntityAndKind)
{
  // Two kinds may share a class and a table, as node kinds 1 and 2 do. The table numbers don't
  // follow the kind codes: plate kind 2 goes to table 1 and kind 3 to table 0. The last column
  // must agree with the kind maps.
  const KindCase cases[] = {
      {0, 0, typeid(TFemNodeFreedom), 1},      {0, 1, typeid(TFemNodeStiffness), 3},
      {0, 2, typeid(TFemNodeStiffness), 3},    {0, 3, typeid(TFemNodeMass), 5},
      {0, 4, typeid(TFemNodeMass), 5},         {0, 5, typeid(TFemNodeForce), 2},
      {0, 6, typeid(TFemNodeTemp), 6},         {1, 0, typeid(TFemBeamAngle), -1},
      {1, 1, typeid(TFemBeamOffset), -1},      {1, 2, typeid(TFemBeamSupport), 0},
      {1, 3, typeid(TFemBeamEndRelease), 1},   {1, 4, typeid(TFemBeamPreTension), 5},
      {1, 5, typeid(TFemBeamPointForce), 2},   {1, 6, typeid(TFemBeamDistForce), 3},
      {1, 7, typeid(TFemBeamTempGrad), 4},     {2, 0, typeid(TFemPlateAngle), -1},
      {2, 1, typeid(TFemPlateOffset), -1},     {2, 2, typeid(TFemEdgeSupport), 1},
      {2, 3, typeid(TFemPlateSupport), 0},     {2, 4, typeid(TFemPlateEdgeForce), 2},
      {2, 5, typeid(TFemPlateFaceForce), 3},   {2, 6, typeid(TFemPlatePointForce), 4},
      {2, 7, typeid(TFemPlateTempGrad), 5},    {2, 8, typeid(TFemPlatePreStress), 6},
      {2, 9, typeid(TFemPlEdgeConvection), 8}, {2, 10, typeid(TFemPlEdgeRadiation), 9},
      {2, 11, typeid(TFemPlEdgeHeatFlux), 7},  {2, 12, typeid(TFemPlateHeatSource), 10},
      {3, 0, typeid(TFemBrickSupport), 0},     {3, 1, typeid(TFemBrickFaceForce), 1},
  };
  for (const KindCase& c : cases) {
    // The model is empty here, so creation does not need entity 4 to exist; this holds for the
    // views on elements too.
    CreatedAttribute created = CreateAttribute(c.entity, 4, c.kind);
    ASSERT_NE(created.attribute, nullptr) << c.entity << "/" << c.kind;
    // Applied to the object behind the base pointer, typeid gives its actual class.
    EXPECT_EQ(std::type_index(typeid(*created.attribute)), c.type) << c.entity << "/" << c.kind;
    EXPECT_EQ(created.attribute->entityIndex, 4);
    // Views are shared, never handed over.
    EXPECT_EQ(created.owned == nullptr, c.table == -1) << c.entity << "/" << c.kind;
    EXPECT_EQ(ApiState::Instance().GetKindTable(c.entity, c.kind), c.table) << c.entity << "/" << c.kind;
  }
  // The first code past each list, a few others and an unknown entity type. Brick kinds 2 to 5
  // have a slot in the kind map but no class, so they give nothing as well.
  for (auto [entity, kind] : {std::pair{0, 7}, {0, -1}, {1, 8}, {1, 11}, {2, 13}, {3, 2}, {3, 5}, {4, 0}})
    EXPECT_EQ(CreateAttribute(entity, 0, kind).attribute, nullptr) << entity << "/" << kind;
  // Node tables 1 to 6: table 0 is the generic one no kind names.
  EXPECT_EQ(model.attributeTables[kNodeEntity].size(), 7u);
}

// ------------------------------------------------------------ layouts

TEST_F(AttributeModel, NodeValueLayouts)
{
  // A flagged 0 restrains, a flagged 1e-300 enforces; unflagged values
  // are ignored.
  TFemNodeFreedom freedom;
  double values[12] = {0, 1e-300, 9, 0, 0, 0, 0, 5};
  bool flags[12] = {true, true, false, false, false, true, false, true};
  ASSERT_TRUE(freedom.SetValues(3, 1, values, flags, 2));
  // Freedoms 0 and 5 are flagged with value 0, which sets bits 0 and 5. Freedoms 1 and 7 have
  // other values and set bits 1 and 7 of the enforced mask. The 9 at freedom 2 has no flag and
  // leaves no trace.
  EXPECT_EQ(freedom.restrainedMask, 0b100001);
  EXPECT_EQ(freedom.enforcedMask, 0b10000010);
  // The values are packed: one for each bit of the enforced mask, in rising order, not one for
  // each freedom.
  EXPECT_EQ(freedom.enforcedValues, (std::vector<double>{1e-300, 5}));
  int kase = -1, table = -1;
  bool out[12];
  // The buffers start with values that are not expected back, so an entry GetValues fails to write
  // would show.
  std::fill(out, out + 12, true);
  double read[12];
  std::fill(read, read + 12, -1.0);
  ASSERT_TRUE(freedom.GetValues(nullptr, &kase, read, out, &table));
  EXPECT_EQ(kase, 1);
  EXPECT_EQ(table, 2);
  // Read back as given: every freedom held, restrained or at its value.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(out[i], i == 0 || i == 1 || i == 5 || i == 7) << i;
    EXPECT_EQ(read[i], i == 1 ? 1e-300 : i == 7 ? 5.0 : 0.0) << i;
  }
  // The sub-index plays no part for nodes: 3 was stored and 7 still matches. The case decides.
  EXPECT_TRUE(freedom.Matches(7, 1));
  EXPECT_FALSE(freedom.Matches(0, 0));
  double enforced[3] = {-1, -1, -1};
  // The mask asks for freedoms 1, 2 and 7, and the answers come in that order without gaps.
  // Freedom 2 is not enforced and gives 0.
  EXPECT_TRUE(freedom.GetEnforcedValues(0b10000110, enforced, 3));
  EXPECT_EQ(enforced[0], 1e-300);
  EXPECT_EQ(enforced[1], 0.0);
  EXPECT_EQ(enforced[2], 5.0);

  // Only enforced freedoms: the flags are written all the same.
  bool onlySecond[12] = {false, true};
  double one[12] = {0, 1};
  freedom.SetValues(0, 0, one, onlySecond, 0);
  std::fill(out, out + 12, true);
  // The values may be left out with a null pointer when just the flags are wanted.
  freedom.GetValues(nullptr, &kase, nullptr, out, &table);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(out[i], i == 1) << i;
  // All twelve fixed at 0.
  bool all[12];
  std::fill(all, all + 12, true);
  double zeros[12] = {};
  freedom.SetValues(0, 0, zeros, all, 0);
  // SetValues starts over each time: the twelve bits are set here, and the enforced mask and
  // values of earlier calls are gone.
  EXPECT_EQ(freedom.restrainedMask, 0xFFF);
  EXPECT_EQ(freedom.enforcedMask, 0);
  EXPECT_TRUE(freedom.enforcedValues.empty());

  TFemNodeForce force;
  // The first number is the freedom mask, 37 = 1 + 4 + 32, the second the number of components,
  // and the rest are the components in the order of the bits.
  const double components[5] = {37, 3, 1, 2, 3}; // DX, DZ, RZ
  ASSERT_TRUE(force.SetValues(0, 2, components, nullptr, 0));
  double forceOut[5] = {};
  ASSERT_TRUE(force.GetValues(nullptr, &kase, forceOut, nullptr, nullptr));
  EXPECT_EQ(kase, 2);
  EXPECT_EQ(std::vector<double>(forceOut, forceOut + 5), std::vector<double>(components, components + 5));
  EXPECT_TRUE(force.Matches(0, 2));

  TFemNodeStiffness spring;
  const double k[3] = {1, 2, 3};
  const bool rotational[1] = {true};
  // For springs the last argument is the coordinate system whose axes they follow, and the single
  // flag makes them rotational.
  ASSERT_TRUE(spring.SetValues(0, 0, k, rotational, 4));
  double kOut[3] = {};
  bool rOut[1] = {false};
  ASSERT_TRUE(spring.GetValues(nullptr, nullptr, kOut, rOut, &table));
  EXPECT_EQ(kOut[2], 3.0);
  EXPECT_TRUE(rOut[0]);
  EXPECT_EQ(table, 4);

  TFemNodeDamping damper;
  ASSERT_TRUE(damper.SetValues(0, 0, k, nullptr, 7));
  ASSERT_TRUE(damper.GetValues(nullptr, nullptr, kOut, nullptr, &table));
  EXPECT_EQ(kOut[0], 1.0);
  EXPECT_EQ(table, 7);

  TFemNodeTemp temperature;
  // Kind, temperature and table index all travel as doubles; the 1 at the end arrives as
  // tableIndex.
  const double t[3] = {2, 20.5, 1};
  ASSERT_TRUE(temperature.SetValues(0, 3, t, nullptr, 0));
  EXPECT_EQ(temperature.temperatureKind, TFemNodeTemp::kFixedTemperature);
  EXPECT_EQ(temperature.temperature, 20.5);
  EXPECT_EQ(temperature.tableIndex, 1);
  EXPECT_EQ(temperature.loadCase, 3);
  // A node temperature can be set through this interface but not read back through it.
  EXPECT_FALSE(temperature.GetValues(nullptr, &kase, kOut, nullptr, nullptr));
}

TEST_F(AttributeModel, BeamValueLayouts)
{
  // End 2 rotations (group 3) release axes 2 and 3, with springs.
  TFemBeamEndRelease release;
  const double springs[3] = {0, 5, 6};
  // The first flag chooses rotations, the other three are the axes.
  const bool rotations[4] = {true, false, true, true};
  ASSERT_TRUE(release.SetValues(1, 3, springs, rotations, 0));
  // The group is 2 x end + rotation, here 2 + 1 = 3, and is kept from bit 12 upwards. Each group
  // owns three bits below that: group 3 has bits 9 to 11, so axes 2 and 3 set bits 10 and 11.
  EXPECT_EQ(release.releaseWord, (3 << 12) | (1 << 10) | (1 << 11));
  int sub = -1, kase = -1;
  double values[8] = {};
  bool flags[4] = {};
  ASSERT_TRUE(release.GetValues(&sub, &kase, values, flags, nullptr));
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(kase, 3);
  EXPECT_TRUE(flags[0] && !flags[1] && flags[2] && flags[3]);
  EXPECT_EQ(values[2], 6.0);
  EXPECT_TRUE(release.Matches(1, 3));
  EXPECT_FALSE(release.Matches(0, 3));
  EXPECT_FALSE(release.Matches(1, 2));
  // End 1 translations are ORed in; the group follows the last call.
  const bool translations[4] = {false, true, false, false};
  release.SetValues(0, -1, springs, translations, 0);
  // Group 0 writes 0 above bit 12 and sets bit 0 for axis 1, while bits 10 and 11 of the other end
  // remain.
  EXPECT_EQ(release.releaseWord, (1 << 10) | (1 << 11) | 1);
  // The stored case is now -1 and case 9 matches; with case 3 stored, case 2 did not.
  EXPECT_TRUE(release.Matches(0, 9));
  int end = -1;
  // Each variable starts at the opposite of what is expected, so a value left unwritten fails the
  // checks below.
  bool rotation = true, f1 = false, f2 = true, f3 = true;
  release.GetReleaseFlags(&end, &rotation, &f1, &f2, &f3);
  EXPECT_EQ(end, 0);
  EXPECT_FALSE(rotation);
  EXPECT_TRUE(f1 && !f2 && !f3);

  TFemBeamPointForce point;
  const double p[4] = {1, 2, 3, 0.25};
  const bool pf[2] = {true, false};
  ASSERT_TRUE(point.SetValues(0, 1, p, pf, 0));
  ASSERT_TRUE(point.GetValues(nullptr, &kase, values, flags, nullptr));
  EXPECT_EQ(std::vector<double>(values, values + 4), std::vector<double>(p, p + 4));
  EXPECT_TRUE(flags[0] && !flags[1]);

  TFemBeamDistForce distributed;
  // The direction code goes through the interface as a double and is stored as an integer.
  const double d[5] = {129, 1, 2, 0.1, 0.2};
  ASSERT_TRUE(distributed.SetValues(0, 4, d, nullptr, 0));
  EXPECT_EQ(distributed.direction, 129);
  ASSERT_TRUE(distributed.GetValues(nullptr, &kase, values, nullptr, nullptr));
  EXPECT_EQ(std::vector<double>(values, values + 5), std::vector<double>(d, d + 5));
  EXPECT_EQ(kase, 4);

  // Classes the exports create with their defaults only.
  TFemBeamSupport support;
  TFemBeamTempGrad gradient;
  TFemBeamPreTension tension;
  EXPECT_FALSE(support.SetValues(0, 0, d, nullptr, 0));
  EXPECT_FALSE(gradient.SetValues(0, 0, d, nullptr, 0));
  EXPECT_FALSE(tension.SetValues(0, 0, d, nullptr, 0));
  // The refused call must not have stored any of its numbers, so the defaults are still there.
  EXPECT_EQ(tension.tension, 0.0);
  EXPECT_EQ(support.stiffness[0], 0.0);
}

TEST_F(AttributeModel, PlateAndBrickValueLayouts)
{
  TFemPlateSupport soil;
  const double modulus[1] = {0.05e9};
  // The nines for sub-index, case and table are accepted and have no effect on the modulus.
  ASSERT_TRUE(soil.SetValues(9, 9, modulus, nullptr, 9));
  double values[6] = {};
  ASSERT_TRUE(soil.GetValues(nullptr, nullptr, values, nullptr, nullptr));
  EXPECT_EQ(values[0], 0.05e9);

  TFemPlateFaceForce pressure;
  // The first number is the load type, the others are the values of the load.
  const double q[3] = {1, -2500, 0};
  ASSERT_TRUE(pressure.SetValues(0, 1, q, nullptr, 0));
  int kase = -1, sub = -1;
  ASSERT_TRUE(pressure.GetValues(nullptr, &kase, values, nullptr, nullptr));
  EXPECT_EQ(kase, 1);
  EXPECT_EQ(std::vector<double>(values, values + 3), std::vector<double>(q, q + 3));
  EXPECT_TRUE(pressure.Matches(0, 1));
  EXPECT_FALSE(pressure.Matches(0, 0));

  TFemPlatePointForce point;
  const double f[6] = {0, 0, 0, -40e3, 0.25, -0.5};
  ASSERT_TRUE(point.SetValues(0, 2, f, nullptr, 0));
  ASSERT_TRUE(point.GetValues(nullptr, &kase, values, nullptr, nullptr));
  EXPECT_EQ(std::vector<double>(values, values + 6), std::vector<double>(f, f + 6));

  // The edge goes to the low 16 bits; the others stay.
  TFemPlEdgeHeatFlux flux;
  // Something is put in the upper half first, to show that setting the edge keeps it and that
  // reading the edge masks it off.
  flux.edgeCode = 0x20000;
  const double h[2] = {3, 4};
  ASSERT_TRUE(flux.SetValues(3, 1, h, nullptr, 0));
  EXPECT_EQ(flux.edgeCode, 0x20003);
  ASSERT_TRUE(flux.GetValues(&sub, &kase, values, nullptr, nullptr));
  EXPECT_EQ(sub, 3);
  EXPECT_EQ(values[1], 4.0);
  EXPECT_TRUE(flux.Matches(3, 1));
  EXPECT_FALSE(flux.Matches(2, 1));

  TFemPlEdgeRadiation radiation;
  const double r[4] = {0.8, 0.9, 20, 5};
  bool withTable[1] = {true}, flags[1] = {true};
  ASSERT_TRUE(radiation.SetValues(1, 0, r, nullptr, 0));
  EXPECT_EQ(radiation.tableIndex, -1);
  // A marker value: without the table flag GetValues must leave the fourth slot alone. With the
  // flag, the same call below writes table 5 there.
  values[3] = -7;
  ASSERT_TRUE(radiation.GetValues(&sub, &kase, values, flags, nullptr));
  EXPECT_FALSE(flags[0]);
  EXPECT_EQ(values[3], -7.0);
  ASSERT_TRUE(radiation.SetValues(1, 0, r, withTable, 0));
  ASSERT_TRUE(radiation.GetValues(&sub, &kase, values, flags, nullptr));
  EXPECT_TRUE(flags[0]);
  EXPECT_EQ(values[3], 5.0);
  EXPECT_EQ(values[2], 20.0);

  TFemPlateHeatSource source;
  ASSERT_TRUE(source.SetValues(0, 2, h, nullptr, 0));
  ASSERT_TRUE(source.GetValues(nullptr, &kase, values, nullptr, nullptr));
  EXPECT_EQ(values[0], 3.0);
  EXPECT_EQ(kase, 2);

  TFemPlateEdgeForce edge;
  TFemPlateTempGrad gradient;
  TFemPlatePreStress prestress;
  TFemEdgeSupport edgeSupport;
  TFemBrickSupport brickSupport;
  TFemBrickFaceForce face;
  // These classes refuse both directions, so the arguments only have to be valid memory.
  for (TFemAttribute* a : std::initializer_list<TFemAttribute*>{&edge, &gradient, &prestress, &edgeSupport,
                                                                &brickSupport, &face}) {
    EXPECT_FALSE(a->SetValues(0, 0, r, flags, 0));
    EXPECT_FALSE(a->GetValues(&sub, &kase, values, flags, nullptr));
  }
  EXPECT_EQ(face.LoadType(), 0);
  EXPECT_EQ(edgeSupport.edge, -1);
}

// ------------------------------------------------------------ search

TEST_F(AttributeModel, FoundAgainByCase)
{
  for (int i = 0; i < 4; ++i)
    AddElement(model.plates, {0, 1, 2, 3});
  // Table 3 is where the kind map sends plate kind 5, the face force searched for below.
  AttributeTable& faces = *model.attributeTables[kPlateEntity][3];
  // Added out of order on purpose, so that the table has to be sorted before it can be searched.
  for (auto [plate, kase] : {std::pair{3, 1}, {1, 0}, {3, 0}}) {
    auto a = std::make_unique<TFemPlateFaceForce>();
    a->entityIndex = plate;
    a->loadCase = kase;
    faces.Add(std::move(a));
  }
  EXPECT_TRUE(faces.NeedsSorting());
  int position = -7;
  TFemAttribute* found = FindAttribute(model, kPlateEntity, 3, 5, 0, 0, position);
  ASSERT_NE(found, nullptr);
  // The search itself sorted the table, so a position noted before a search may no longer fit
  // after it.
  EXPECT_FALSE(faces.NeedsSorting());
  // Plate 3 has two face forces, and the case tells them apart.
  EXPECT_EQ(static_cast<TFemPlateFaceForce*>(found)->loadCase, 0);
  EXPECT_EQ(faces.At(position), found);
  found = FindAttribute(model, kPlateEntity, 3, 5, 0, 1, position);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<TFemPlateFaceForce*>(found)->loadCase, 1);
  EXPECT_EQ(FindAttribute(model, kPlateEntity, 3, 5, 0, 2, position), nullptr);
  // A failed search also resets the position, so an old one can't be used by mistake.
  EXPECT_EQ(position, -1);
  // Plate 2 has no load but lies between plates 1 and 3, which do, so the search has to tell a gap
  // from a hit.
  EXPECT_EQ(FindAttribute(model, kPlateEntity, 2, 5, 0, 0, position), nullptr);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(FindAttribute(model, kPlateEntity, 0, 3, 0, 0, position), nullptr); // empty table
  EXPECT_EQ(FindAttribute(model, kBrickEntity, 0, 4, 0, 0, position), nullptr); // unused kind

  // Views: the element's own angle, read back as it was set.
  AddNode(0, 0, 0, 0);
  AddNode(1, 0, 0, 0);
  AddElement(model.beams, {0, 1});
  CreatedAttribute angle = CreateAttribute(kBeamEntity, 0, 0);
  const double first[1] = {0.5}, second[1] = {0.75};
  angle.attribute->SetValues(0, 0, first, nullptr, 0);
  // A second view is made for the same beam. Both write to the beam's own angle, so the later
  // value wins.
  CreateAttribute(kBeamEntity, 0, 0).attribute->SetValues(0, 0, second, nullptr, 0);
  EXPECT_EQ(model.beams[0]->angle, 0.75);
  found = FindAttribute(model, kBeamEntity, 0, 0, 0, 0, position);
  ASSERT_NE(found, nullptr);
  // Views are in no table, so the position is the element's own index: 0 for this beam and 2 for
  // the plate below.
  EXPECT_EQ(position, 0);
  double value[2] = {};
  found->GetValues(nullptr, nullptr, value, nullptr, nullptr);
  EXPECT_EQ(value[0], 0.75);
  EXPECT_EQ(FindAttribute(model, kBeamEntity, 1, 0, 0, 0, position), nullptr);
  CreateAttribute(kPlateEntity, 2, 0).attribute->SetValues(0, 0, first, nullptr, 0);
  EXPECT_EQ(model.plates[2]->angle, 0.5);
  found = FindAttribute(model, kPlateEntity, 2, 0, 0, 0, position);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(position, 2);
  found->GetValues(nullptr, nullptr, value, nullptr, nullptr);
  EXPECT_EQ(value[0], 0.5);
  EXPECT_EQ(FindAttribute(model, kPlateEntity, 99, 0, 0, 0, position), nullptr);
}

// ------------------------------------------------ fixed-end forces

struct EndForceCase {
  const char* name;
  // A function and not a finished load, because the case table is constant and each test needs a
  // load it can own and change.
  std::function<std::unique_ptr<TFemBeamLoad>()> make;
  double expected[12]; // end 1 force, end 1 moment, end 2 force, end 2 moment
};

// The test framework finds this by its name and prints a failing case by its title instead of its
// raw bytes.
void PrintTo(const EndForceCase& c, std::ostream* os)
{
  *os << c.name;
}

// With these numbers w L / 2 = 6, w L² / 12 = 4 and P L / 8 = 5.
constexpr double L = 4.0, w = 3.0, P = 10.0, M = 8.0;

// The load runs from fraction a to fraction b of the length. An end fraction of 0 stands for the
// far end, so 0, 0 loads the whole beam.
std::unique_ptr<TFemBeamLoad> Distributed(int direction, double w1, double w2, double a, double b)
{
  auto load = std::make_unique<TFemBeamDistForce>();
  load->direction = direction;
  load->startValue = w1;
  load->endValue = w2;
  load->startFraction = a;
  load->endFraction = b;
  return load;
}

// The position s is a fraction of the length, measured from end 1.
std::unique_ptr<TFemBeamLoad> Point(double c1, double c2, double c3, double s, bool global, bool moment)
{
  auto load = std::make_unique<TFemBeamPointForce>();
  load->components[0] = c1;
  load->components[1] = c2;
  load->components[2] = c3;
  load->position = s;
  load->global = global;
  load->moment = moment;
  return load;
}

// A beam of length L along global x: axis 1 = -z, axis 2 = y, axis 3 = x.
// The equivalent end loads of the textbook (fixed-end reactions reversed);
// a load along axis 2 turns about axis 1 (= -z) with the sign opposite to
// the moment about z.
const EndForceCase kEndForces[] = {
    {"UniformAcross",
     [] { return Distributed(1, w, w, 0, 0); },
     {0, w* L / 2, 0, -w* L* L / 12, 0, 0, 0, w* L / 2, 0, w* L* L / 12, 0, 0}},
    {"UniformInThePlaneOfAxisOne",
     [] { return Distributed(0, w, w, 0, 0); },
     {w * L / 2, 0, 0, 0, w* L* L / 12, 0, w* L / 2, 0, 0, 0, -w* L* L / 12, 0}},
    {"UniformAlong",
     [] { return Distributed(2, w, w, 0, 0); },
     {0, 0, w* L / 2, 0, 0, 0, 0, 0, w* L / 2, 0, 0, 0}},
    {"Triangular",
     [] { return Distributed(1, 0, w, 0, 0); },
     {0, 3 * w* L / 20, 0, -w* L* L / 30, 0, 0, 0, 7 * w* L / 20, 0, w* L* L / 20, 0, 0}},
    {"UniformOnTheFirstHalf",
     [] { return Distributed(1, w, w, 0, 0.5); },
     {0, 13 * w* L / 32, 0, -11 * w* L* L / 192, 0, 0, 0, 3 * w* L / 32, 0, 5 * w* L* L / 192, 0, 0}},
    {"GlobalUniformAlongZ",
     [] { return Distributed(2 | TFemBeamDistForce::kGlobalDirection, w, w, 0, 0); },
     {-w * L / 2, 0, 0, 0, -w* L* L / 12, 0, -w* L / 2, 0, 0, 0, w* L* L / 12, 0}},
    {"PointAtMidSpan",
     [] { return Point(0, P, 0, 0.5, false, false); },
     {0, P / 2, 0, -P* L / 8, 0, 0, 0, P / 2, 0, P* L / 8, 0, 0}},
    {"PointAtAThird",
     [] { return Point(P, 0, 0, 1.0 / 3.0, false, false); },
     {20 * P / 27, 0, 0, 0, 4 * P* L / 27, 0, 7 * P / 27, 0, 0, 0, -2 * P* L / 27, 0}},
    {"GlobalPointDown",
     [] { return Point(0, 0, -P, 0.5, true, false); },
     {P / 2, 0, 0, 0, P* L / 8, 0, P / 2, 0, 0, 0, -P* L / 8, 0}},
    {"AxialPoint",
     [] { return Point(0, 0, P, 0.25, false, false); },
     {0, 0, 0.75 * P, 0, 0, 0, 0, 0, 0.25 * P, 0, 0, 0}},
    {"MomentAtMidSpan",
     [] { return Point(M, 0, 0, 0.5, false, true); },
     {0, 3 * M / (2 * L), 0, -M / 4, 0, 0, 0, -3 * M / (2 * L), 0, -M / 4, 0, 0}},
    {"TorqueAtAQuarter",
     [] { return Point(0, 0, M, 0.25, false, true); },
     {0, 0, 0, 0, 0, 0.75 * M, 0, 0, 0, 0, 0, 0.25 * M}},
    {"PreTension",
     [] {
       auto load = std::make_unique<TFemBeamPreTension>();
       // A tension gives end loads that point towards each other: +P along the beam at end 1 and
       // -P at end 2.
       load->tension = P;
       return std::unique_ptr<TFemBeamLoad>(std::move(load));
     },
     {0, 0, P, 0, 0, 0, 0, 0, -P, 0, 0, 0}},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class EndForces : public AttributeModel, public testing::WithParamInterface<EndForceCase> {};

TEST_P(EndForces, AgainstTheTextbook)
{
  // The end loads follow from the beam's geometry, so the nodes need no freedoms here.
  AddNode(0, 0, 0, 0);
  AddNode(L, 0, 0, 0);
  TFemBeam& beam = AddElement(model.beams, {0, 1});
  std::unique_ptr<TFemBeamLoad> load = GetParam().make();
  load->entityIndex = 0;
  double f[12];
  ASSERT_TRUE(load->ComputeEndLoads(f, nullptr));
  // The order is force and moment of end 1, then of end 2. UniformAcross gives 6 at f[1] and f[7],
  // with -4 at f[3] and 4 at f[9]. Triangular gives 1.8 and 4.2, which together are the whole load
  // w L / 2 = 6.
  for (int i = 0; i < 12; ++i)
    EXPECT_NEAR(f[i], GetParam().expected[i], 1e-12) << i;
  // The end forces of the load's case lose them; other cases nothing.
  double ends[12] = {};
  load->loadCase = 1;
  EXPECT_FALSE(load->AddEndForces(ends, nullptr, nullptr, 0));
  ASSERT_TRUE(load->AddEndForces(ends, nullptr, nullptr, 1));
  // The array started at zero, so what remains is the load reversed: -6 for UniformAcross.
  EXPECT_NEAR(ends[1], -GetParam().expected[1], 1e-12);
  (void)beam;
}

// The case titles become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(BeamLoads, EndForces, testing::ValuesIn(kEndForces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttributeModel, TemperatureGradientOfABeam)
{
  AddNode(0, 0, 0, 0);
  AddNode(L, 0, 0, 0);
  TFemBeam& beam = AddElement(model.beams, {0, 1});
  auto property = std::make_unique<TBeamElasticProperty>();
  property->modulus = 2e11;
  property->expansion = 1.2e-5;
  double section[kSectionRecordSize] = {0.01, 2e-4, 5e-5};
  property->SetSection(section);
  model.beamProperties.push_back(std::move(property));
  TFemBeamTempGrad gradient;
  gradient.entityIndex = 0;
  gradient.gradients[0] = 10.0;
  gradient.gradients[1] = 20.0;
  double f[12];
  // The result needs modulus, expansion and section, so a beam without a property is refused.
  EXPECT_FALSE(gradient.ComputeEndLoads(f, nullptr)); // no property yet
  beam.propertyIndex = 0;
  ASSERT_TRUE(gradient.ComputeEndLoads(f, nullptr));
  const double ea = 2e11 * 1.2e-5;
  // The second gradient goes with the second section value, the first gradient with the third. The
  // product of modulus and expansion is 2.4e6, so f[3] = -2.4e6 x 2e-4 x 20 = -9600 and f[4] =
  // -2.4e6 x 5e-5 x 10 = -1200. The other end carries the opposite moment.
  EXPECT_DOUBLE_EQ(f[3], -ea * 2e-4 * 20.0);
  EXPECT_DOUBLE_EQ(f[4], -ea * 5e-5 * 10.0);
  EXPECT_DOUBLE_EQ(f[9], ea * 2e-4 * 20.0);
  EXPECT_EQ(f[0] + f[1] + f[2] + f[5] + f[6] + f[11], 0.0);
}

TEST_F(AttributeModel, BeamLoadStations)
{
  AddNode(0, 0, 0, 0);
  AddNode(L, 0, 0, 0);
  AddElement(model.beams, {0, 1});
  // Very close to the end but not on it: the call is expected to move the load onto the end, which
  // leaves one station instead of two.
  auto load = Point(0, P, 0, 0.9999999, false, false);
  auto& point = static_cast<TFemBeamPointForce&>(*load);
  point.entityIndex = 0;
  point.loadCase = 2;
  double positions[4], values[8];
  bool flags[1];
  int count = 0, valueCount = 0;
  EXPECT_FALSE(point.GetLoadStations(1, positions, &count, flags, values, &valueCount));
  ASSERT_TRUE(point.GetLoadStations(2, positions, &count, flags, values, &valueCount));
  EXPECT_EQ(point.position, 1.0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(positions[0], L);
  EXPECT_EQ(valueCount, 4);
  point.position = 0.5;
  ASSERT_TRUE(point.GetLoadStations(2, positions, &count, flags, values, &valueCount));
  // Inside the span the internal forces jump at the load, so there is a station just before it and
  // one just after it.
  EXPECT_EQ(count, 2);
  EXPECT_LT(positions[0], L / 2);
  EXPECT_GT(positions[1], L / 2);
  // A group of values starts with the position and goes on with the three components, so the
  // second component is at index 2.
  EXPECT_EQ(values[2], P);

  // Starts at a quarter of the length, and the end fraction 0 takes it to the far end.
  auto partial = Distributed(1, w, 2 * w, 0.25, 0);
  partial->entityIndex = 0;
  partial->loadCase = 2;
  ASSERT_TRUE(partial->GetLoadStations(2, positions, &count, flags, values, &valueCount));
  EXPECT_EQ(count, 3);
  // Two groups of four, one for each end of the load. The first begins with its position, L / 4 =
  // 1. The second begins at index 4, so its component along axis 2 is values[6], the end value 2 w
  // = 6.
  EXPECT_EQ(valueCount, 8);
  EXPECT_EQ(positions[2], L);
  EXPECT_EQ(values[0], L / 4);
  EXPECT_EQ(values[6], 2 * w);
}

// A uniform load along global x on a beam along global y, through the
// beam's equations into the load case's column.
TEST_F(AttributeModel, BeamLoadIntoItsColumn)
{
  // Six freedoms per node give twelve equations: DX at 0 and 6, RZ at 5 and 11.
  AddNode(0, 0, 0, 0x3F);
  AddNode(0, L, 0, 0x3F);
  TFemBeam& beam = AddElement(model.beams, {0, 1});
  model.beamProperties.push_back(std::make_unique<TBeamElasticProperty>());
  beam.propertyIndex = 0;
  ASSERT_TRUE(beam.PrepareIntegrator(&problem, nullptr));
  beam.ComputeBandwidth(nullptr);
  auto load = Distributed(0 | TFemBeamDistForce::kGlobalDirection, w, w, 0, 0);
  load->entityIndex = 0;
  load->loadCase = 1;
  TMatrix rhs(12, 2), known(13, 2);
  // A load changes the right-hand side but not the stiffness, so no system matrix is passed.
  ASSERT_TRUE(load->AddToSystem(nullptr, rhs, known));
  // Along +x on a member along +y: the end moments about z are -+wL²/12.
  const double expected[12] = {w * L / 2, 0, 0, 0, 0, -w * L * L / 12, w * L / 2, 0, 0, 0, 0, w * L * L / 12};
  // Column 1 is the load's case: 6 at equations 0 and 6, -4 at 5 and 4 at 11. Column 0 belongs to
  // another case and must stay exactly zero.
  for (int e = 0; e < 12; ++e) {
    EXPECT_NEAR(rhs(e, 1), expected[e], 1e-12) << e;
    EXPECT_EQ(rhs(e, 0), 0.0);
  }
}

// ------------------------------------------------ node loads and springs

TEST_F(AttributeModel, NodeForceAndSpringIntoTheSystem)
{
  TFemNode& node = AddNode(0, 0, 0, FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ));
  // DX, DY and RZ: the node has no RZ, so only two components arrive.
  TFemNodeForce force;
  force.entityIndex = node.index;
  const double components[3] = {1, 2, 3};
  force.SetComponents(components, 3, FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kRZ));
  force.loadCase = 1;
  TMatrix rhs(3, 2), known(3, 2);
  ASSERT_TRUE(force.AddToSystem(nullptr, rhs, known));
  EXPECT_EQ(rhs(0, 1), 1.0);
  EXPECT_EQ(rhs(1, 1), 2.0);
  // The third component belongs to RZ and is dropped. It must not slide into DZ, the node's third
  // equation.
  EXPECT_EQ(rhs(2, 1), 0.0);
  // Whatever is added to the right-hand side is taken from the known values.
  EXPECT_EQ(known(1, 1), -2.0);
  // A force without components reports false, so the caller can tell that nothing was added.
  TFemNodeForce empty;
  EXPECT_FALSE(empty.AddToSystem(nullptr, rhs, known));
  TMatrix vector;
  ASSERT_TRUE(force.GetMatrix(kStiffnessMatrix, vector, true, 0));
  EXPECT_EQ(vector.Rows(), 3);
  EXPECT_FALSE(force.GetMatrix(kMassMatrix, vector, true, 0));

  // A spring along the axes of a system turned a quarter about z.
  auto ucs = std::make_unique<TFemCoordSys>();
  // Origin, a point on the first axis and one on the second: axis 1 runs along global y and axis 2
  // along global -x.
  const double points[9] = {0, 0, 0, 0, 1, 0, -1, 0, 0};
  ASSERT_TRUE(ucs->Define(kRectUCS, points));
  model.coordSystems.push_back(std::move(ucs));
  TFemNodeStiffness spring;
  spring.entityIndex = node.index;
  const double k[3] = {1, 2, 3};
  // The system just added has index 1, since the initialised model already holds system 0.
  spring.SetValues(0, 0, k, nullptr, 1);
  TMatrix matrix;
  ASSERT_TRUE(spring.GetMatrix(kStiffnessMatrix, matrix, false, 0));
  // The stiffness 2 of axis 2 acts along global x and the 1 of axis 1 along global y. A quarter
  // turn swaps the two without coupling them, so the off-diagonal terms stay zero.
  EXPECT_NEAR(matrix(0, 0), 2.0, 1e-12);
  EXPECT_NEAR(matrix(1, 1), 1.0, 1e-12);
  EXPECT_NEAR(matrix(2, 2), 3.0, 1e-12);
  EXPECT_NEAR(matrix(0, 1), 0.0, 1e-12);
  EXPECT_FALSE(spring.GetMatrix(kMassMatrix, matrix, false, 0));
  MapMatrix system(3, true);
  ASSERT_TRUE(spring.AddToSystem(&system, rhs, known));
  EXPECT_NEAR(system.At(0, 0), 2.0, 1e-12);
  EXPECT_NEAR(system.At(2, 2), 3.0, 1e-12);
  EXPECT_NEAR(system.At(1, 0), 0.0, 1e-12);
  // Off-diagonal pattern entries only in a turned system.
  int counter = 0;
  SparsePattern pattern;
  ASSERT_TRUE(spring.AddToPattern(counter, nullptr, &pattern));
  // The three pairs below the diagonal are counted although a quarter turn makes their values
  // zero: the turned system decides, not the numbers. The last pair joins equations 2 and 1.
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(pattern.Entries()[2].other, 1);
  EXPECT_EQ(pattern.Entries()[2].equation, 2);
  spring.coordSys = 0;
  counter = 0;
  // Without a pattern the call just counts. System 0 has the global axes, so there are no pairs to
  // count.
  ASSERT_TRUE(spring.AddToPattern(counter, nullptr, nullptr));
  EXPECT_EQ(counter, 0);

  // A rotational spring activates the rotations and loads them.
  TFemNodeStiffness rotational;
  rotational.entityIndex = node.index;
  rotational.rotational = true;
  rotational.values[0] = 5.0;
  ASSERT_TRUE(rotational.Prepare(nullptr));
  // The node began with the three translations, 0x07. One rotational stiffness is enough to bring
  // in all three rotations.
  EXPECT_EQ(node.dof->ActiveMask(), 0x3F);

  TFemNodeDamping damper;
  damper.entityIndex = node.index;
  damper.values[1] = 4.0;
  ASSERT_TRUE(damper.GetMatrix(kDampingMatrix, matrix, false, 0));
  EXPECT_EQ(matrix(1, 1), 4.0);
  EXPECT_FALSE(damper.GetMatrix(kStiffnessMatrix, matrix, false, 0));
}

// ------------------------------------------------ plates and bricks

// Records what the support attributes hand over.
class RecordingIntegrator : public TFemPendingIntegrator {
public:
  // Both overrides note the value and report success, so a false from ApplyToIntegrator comes from
  // the attribute itself.
  bool SetFoundationModulus(double modulus) override
  {
    foundation = modulus;
    return true;
  }
  bool SetEdgeSupport(int edge, double stiffness) override
  {
    // The array has room for edges 0 to 7, so the attribute must refuse a larger number before it
    // gets here.
    edges[edge] = stiffness;
    return true;
  }
  double foundation = 0.0;
  double edges[8] = {};
};

// Plates here have four nodes with six freedoms each, hence the 24 rows of the matrices below.
class PlateLoads : public AttributeModel {
protected:
  // The unit square in the xy plane, numbered counter-clockwise (or the
  // other way), as a "Shell4" whose nodes carry six freedoms.
  TFemPlate& Square(bool clockwise)
  {
    // The nodes go in the same order for either winding, so node n owns equations 6 n to 6 n + 5
    // in both. What changes is the order in which the plate lists them, and with it the side its
    // normal points to.
    AddNode(0, 0, 0, 0x3F);
    AddNode(1, 0, 0, 0x3F);
    AddNode(1, 1, 0, 0x3F);
    AddNode(0, 1, 0, 0x3F);
    auto property = std::make_unique<TPlateElasticProperty>();
    property->analysis = kNormalAnalysis;
    model.plateProperties.push_back(std::move(property));
    TFemPlate& plate =
        clockwise ? AddElement(model.plates, {0, 3, 2, 1}) : AddElement(model.plates, {0, 1, 2, 3});
    plate.propertyIndex = 0;
    // An ASSERT can't be used in a function that returns a value, so a failure here is recorded
    // and the test goes on.
    EXPECT_TRUE(plate.PrepareIntegrator(&problem, nullptr));
    return plate;
  }
  // DZ of node n is equation 6 n + 2.
  static double Dz(const TMatrix& m, int node, int column) { return m(6 * node + 2, column); }
  // A face force of plate 0 as the exports set it: type, two values.
  static TFemPlateFaceForce FaceForce(int kase, double type, double first)
  {
    TFemPlateFaceForce force;
    force.entityIndex = 0;
    const double values[3] = {type, first, 0};
    force.SetValues(0, kase, values, nullptr, 0);
    return force;
  }
};

TEST_F(PlateLoads, PressureAlongTheNormal)
{
  Square(false);
  // Type 1 acts along the normal. A value of -1 on an area of 1 gives -1 in total, so each of the
  // four nodes takes -0.25.
  TFemPlateFaceForce pressure = FaceForce(0, 1, -1);
  TMatrix rhs(24, 2), known(24, 2);
  ASSERT_TRUE(pressure.AddToSystem(nullptr, rhs, known));
  double total = 0.0;
  for (int n = 0; n < 4; ++n) {
    EXPECT_NEAR(Dz(rhs, n, 0), -0.25, 1e-14) << n;
    EXPECT_NEAR(Dz(known, n, 0), 0.25, 1e-14) << n;
    EXPECT_NEAR(rhs(6 * n, 0), 0.0, 1e-14);
    total += Dz(rhs, n, 0);
  }
  EXPECT_NEAR(total, -1.0, 1e-14);
  // Column 1 is case 1, which the shear below will use.
  EXPECT_EQ(Dz(rhs, 0, 1), 0.0);

  // An in-plane shear: its x components sum to the value times the area.
  TFemPlateFaceForce shear = FaceForce(1, 2, 3);
  // Case 1 puts the shear into the second column, so the pressure already stored in the first does
  // not disturb its sums.
  ASSERT_TRUE(shear.AddToSystem(nullptr, rhs, known));
  double sx = 0.0, sz = 0.0;
  for (int n = 0; n < 4; ++n) {
    sx += rhs(6 * n, 1);
    sz += Dz(rhs, n, 1);
  }
  EXPECT_NEAR(sx, 3.0, 1e-14);
  EXPECT_NEAR(sz, 0.0, 1e-14);

  // Other types add nothing.
  TFemPlateFaceForce other = FaceForce(0, 7, 1);
  TMatrix untouched(24, 1), knownToo(24, 1);
  // An unknown type counts as handled: the call reports true although it adds nothing.
  EXPECT_TRUE(other.AddToSystem(nullptr, untouched, knownToo));
  EXPECT_EQ(TarqTest::MaxAbs(untouched), 0.0);
}

TEST_F(PlateLoads, ClockwiseNodesPushTheOtherWay)
{
  Square(true);
  TFemPlateFaceForce pressure = FaceForce(0, 1, -1);
  TMatrix rhs(24, 1), known(24, 1);
  ASSERT_TRUE(pressure.AddToSystem(nullptr, rhs, known));
  for (int n = 0; n < 4; ++n)
    EXPECT_NEAR(Dz(rhs, n, 0), 0.25, 1e-14) << n;
}

TEST_F(PlateLoads, PointForceSharedByTheShape)
{
  Square(false);
  TFemPlatePointForce point;
  point.entityIndex = 0;
  // The fourth number is the z component and the last two are the parametric position. The point
  // (1, 1) is the third corner, node 2, where its shape function is 1 and the others are 0.
  const double corner[6] = {0, 0, 0, -40, 1, 1};
  point.SetValues(0, 0, corner, nullptr, 0);
  TMatrix rhs(24, 1), known(24, 1);
  ASSERT_TRUE(point.AddToSystem(nullptr, rhs, known));
  EXPECT_EQ(Dz(rhs, 2, 0), -40.0);
  EXPECT_EQ(Dz(rhs, 0, 0) + Dz(rhs, 1, 0) + Dz(rhs, 3, 0), 0.0);
  // Three force components are stored per node, so index 3 x 2 + 2 is the z component of the third
  // one.
  int count = 0, nodes[9];
  double forces[27];
  ASSERT_TRUE(point.GetNodalForces(&count, nodes, forces));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(nodes[2], 2);
  EXPECT_EQ(forces[3 * 2 + 2], -40.0);

  const double centre[6] = {0, 0, 0, -40, 0, 0};
  point.SetValues(0, 0, centre, nullptr, 0);
  // Loads are added to what a matrix holds, so each position of the force gets a fresh one.
  TMatrix shared(24, 1);
  ASSERT_TRUE(point.AddToSystem(nullptr, shared, known));
  // At the centre each of the four shape functions is 1/4, so every node takes -40 / 4 = -10.
  for (int n = 0; n < 4; ++n)
    EXPECT_DOUBLE_EQ(Dz(shared, n, 0), -10.0);

  // Outside the parametric square nothing is added.
  const double outside[6] = {0, 0, 0, -40, 1.5, 0};
  point.SetValues(0, 0, outside, nullptr, 0);
  TMatrix none(24, 1);
  EXPECT_FALSE(point.AddToSystem(nullptr, none, known));
  EXPECT_EQ(TarqTest::MaxAbs(none), 0.0);
}

TEST_F(PlateLoads, SupportsHandedToTheIntegrator)
{
  RecordingIntegrator integrator;
  TFemPlateSupport soil;
  soil.modulus = 0.05e9;
  EXPECT_TRUE(soil.ApplyToIntegrator(&integrator));
  EXPECT_EQ(integrator.foundation, 0.05e9);
  EXPECT_FALSE(soil.ApplyToIntegrator(nullptr));
  TFemEdgeSupport edge;
  edge.stiffness = 7.0;
  // Eight is the first edge the attribute has to turn down; the checks then use a valid edge.
  edge.edge = 8;
  EXPECT_FALSE(edge.ApplyToIntegrator(&integrator));
  edge.edge = 3;
  EXPECT_TRUE(edge.ApplyToIntegrator(&integrator));
  EXPECT_EQ(integrator.edges[3], 7.0);
}

TEST_F(AttributeModel, BrickFacePressure)
{
  // A unit cube with the bottom corners first: each face has an area of 1, and nodes 0 to 3 lie at
  // z = 0.
  const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (const auto& c : corners)
    AddNode(c[0], c[1], c[2], FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ));
  TFemBrick& brick = AddElement(model.bricks, {0, 1, 2, 3, 4, 5, 6, 7});
  model.brickProperties.push_back(std::make_unique<TElasticProperty>());
  brick.propertyIndex = 0;
  ASSERT_TRUE(brick.PrepareIntegrator(&problem, nullptr));
  // The face whose nodes all lie at z = 0.
  TFemShape* shape = brick.dof->FindFieldShape(kPrimaryField);
  int bottom = -1;
  // Looking for the bottom face keeps the test independent of the way the shape numbers its faces.
  for (int face = 0; face < 6 && bottom < 0; ++face) {
    TFemShape* faceShape = nullptr;
    IntList nodes;
    if (!shape->GetFace(face, faceShape, nodes))
      continue;
    bool flat = true;
    // The face lists positions within the element. They can index the corners directly because the
    // brick takes nodes 0 to 7 in order.
    for (int k = 0; k < nodes.Count(); ++k)
      flat = flat && corners[nodes[k]][2] == 0.0;
    if (flat)
      bottom = face;
  }
  // Without a face found, -1 would go into the face code and spoil its type as well.
  ASSERT_GE(bottom, 0);

  TFemBrickFaceForce pressure;
  pressure.entityIndex = 0;
  pressure.loadCase = 0;
  pressure.values[0] = 2.0;
  TMatrix rhs(24, 1), known(24, 1);
  // As the exports make it: type 0, nothing added.
  pressure.faceCode = bottom;
  ASSERT_TRUE(pressure.AddToSystem(nullptr, rhs, known));
  EXPECT_EQ(TarqTest::MaxAbs(rhs), 0.0);
  // The load type sits above bit 16 and the face below it. Matches looks at the face, so the type
  // does not hinder the search.
  pressure.faceCode = (TFemBrickFaceForce::kPressure << 16) | bottom;
  EXPECT_TRUE(pressure.Matches(bottom, 0));
  ASSERT_TRUE(pressure.AddToSystem(nullptr, rhs, known));
  for (int n = 0; n < 4; ++n) {
    // A pressure of 2 on an area of 1 shared by four nodes gives 0.5 each. The sign depends on
    // which way the face's normal points, so the size is checked here and the next line asks for
    // the same sign at all four nodes.
    EXPECT_NEAR(std::fabs(rhs(3 * n + 2, 0)), 0.5, 1e-14) << n;
    EXPECT_NEAR(rhs(3 * n + 2, 0), rhs(2, 0), 1e-14);
    EXPECT_NEAR(rhs(3 * n, 0), 0.0, 1e-14);
  }
  // Node 4 belongs to the top face and must get nothing.
  EXPECT_EQ(rhs(3 * 4 + 2, 0), 0.0);
  // The known values, where the reactions are read, lose the same loads.
  for (int e = 0; e < 24; ++e)
    EXPECT_EQ(known(e, 0), -rhs(e, 0)) << e;
}

} // namespace
