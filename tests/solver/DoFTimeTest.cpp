// Freedoms, node and element DoF layouts, the time object and the schemes.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <utility>

#include "SolverTestSupport.h"
#include "solver/core/FemTime.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/SolMatrix.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Shapes.h"
#include "solver/integrators/ElementIntegrator.h"

using namespace Tarq;
using TarqTest::MakeMatrix;

namespace {

// Installs a scheme in the global time object for one test and puts the
// previous state back.
class SchemeScope {
public:
  // Builds the scheme for the global time object and without a problem; the scope then hands its
  // ownership to that object.
  template <class Scheme> static SchemeScope Make()
  {
    return SchemeScope(std::make_unique<Scheme>(&GlobalTime(), nullptr));
  }
  explicit SchemeScope(std::unique_ptr<TFemTimeSchema> scheme) { GlobalTime().SetSchema(std::move(scheme)); }
  SchemeScope(SchemeScope&&) = default;
  // Leaves no scheme installed, which also deletes the one this scope brought in.
  ~SchemeScope() { GlobalTime().SetSchema(nullptr); }
};

// The freedom order is global state, so a test that sets or clears it would otherwise change the
// layouts built by later tests. The order is copied on entry and restored on exit, also when an
// assertion leaves the test early.
class FreedomOrderScope {
public:
  FreedomOrderScope() : m_saved(FreedomOrder()) {}
  ~FreedomOrderScope() { SetFreedomOrder(m_saved); }

private:
  std::vector<int> m_saved;
};

TEST(Freedoms, FixedIndicesBitsAndNames)
{
  ASSERT_EQ(FreedomCount(), 8);
  const char* names[8] = {"DX", "DY", "DZ", "RX", "RY", "RZ", "P", "T"};
  for (int i = 0; i < 8; ++i) {
    const FreedomDescriptor* d = GetFreedom(i);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, names[i]);
    // The bit follows from the index, so masks can be formed by shifting: RZ at index 5 has bit
    // 32.
    EXPECT_EQ(d->bit, 1 << i);
  }
  EXPECT_EQ(FindFreedom("P")->index, 6);
  EXPECT_EQ(FindFreedom("T")->index, 7);
  EXPECT_EQ(GetFreedom(8), nullptr);
  EXPECT_EQ(FindFreedom("Q"), nullptr);
}

TEST(NodeDoF, NumbersFreeAndConstrainedEquations)
{
  // The constructor takes the restrained freedoms; which freedoms exist at all is told by
  // AddFreedoms.
  TFemNodeDoF dof(FreedomBit(kDZ));
  dof.AddFreedoms(FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ), nullptr);
  dof.AllocateEquations(nullptr);
  EXPECT_EQ(dof.FreeCount(), 2);
  int nextFree = 10, nextConstrained = 0;
  // Free equations count up from 10 and constrained ones count down from below 0. Both counters
  // are left ready for the next node.
  ASSERT_TRUE(dof.NumberEquations(nullptr, nextFree, nextConstrained));
  EXPECT_EQ(dof.EquationNumbers(), (std::vector<int>{10, 11, -1}));
  EXPECT_EQ(nextFree, 12);
  EXPECT_EQ(nextConstrained, -1);
  // Moves only the negative numbers, -1 to -4 here, and leaves the free ones alone.
  dof.ShiftConstrainedNumbers(3);
  EXPECT_EQ(dof.EquationNumbers(), (std::vector<int>{10, 11, -4}));

  // Twelve rows, so that equation 11 is the last one that fits.
  TMatrix m(12, 2);
  // The last two arguments are the column and the level of the freedom; the answer is the equation
  // number, which is also the row written.
  EXPECT_EQ(dof.SetValueInColumn(kDY, 2.5, m, 1, 0), 11);
  EXPECT_EQ(m(11, 1), 2.5);
  EXPECT_EQ(dof.AddValueInColumn(kDY, 1.0, m, 1, 0), 11);
  EXPECT_EQ(m(11, 1), 3.5);
  // A constrained freedom has no row in m, so its negative number comes back and nothing is
  // stored.
  EXPECT_EQ(dof.SetValueInColumn(kDZ, 9.0, m, 1, 0), -4);
  // RX is not active at this node and answers -1. The shift above has moved the constrained
  // numbers away from that value.
  EXPECT_EQ(dof.SetValueInColumn(kRX, 9.0, m, 1, 0), -1);
}

TEST(NodeDoF, EveryActiveFreedomRestrainedWhateverItsBits)
{
  // Translations and the drilling rotation: the active bits are not the
  // lowest three.
  TFemNodeDoF dof(TFemNodeDoF::kAllActive);
  // The mask is 1 + 2 + 32 = 35, whereas taking the lowest three bits would give 7 and restrain DZ
  // in place of RZ.
  dof.AddFreedoms(FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kRZ), nullptr);
  dof.AllocateEquations(nullptr);
  EXPECT_EQ(dof.RestraintMask(), FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kRZ));
  EXPECT_EQ(dof.FreeCount(), 0);
  int nextFree = 0, nextConstrained = 0;
  dof.NumberEquations(nullptr, nextFree, nextConstrained);
  EXPECT_EQ(dof.EquationNumbers(), (std::vector<int>{-1, -2, -3}));
  EXPECT_EQ(nextFree, 0);
}

TEST(NodeDoF, IndicesAndActiveFreedoms)
{
  TFemNodeDoF dof;
  dof.AddFreedoms(FreedomBit(kDX) | FreedomBit(kDZ), nullptr);
  // The index counts active freedoms only: DX is 0 and DZ is 1, since DY is absent.
  EXPECT_EQ(dof.IndexOfFreedom(kDZ), 1);
  EXPECT_EQ(dof.IndexOfFreedom(kDY), -1);
  EXPECT_EQ(TFemNodeDoF().IndexOfFreedom(kDX), -1);
  EXPECT_EQ(dof.GetActiveFreedom(1)->name, "DZ");
  EXPECT_EQ(dof.GetActiveFreedom(2), nullptr);
}

TEST(NodeDoF, TwoEquationsPerFreedomUnderDiscontinuousGalerkin)
{
  TFemTimeDiscontGalerkin scheme(&GlobalTime(), nullptr);
  TFemNodeDoF dof(FreedomBit(kDY));
  dof.AddFreedoms(FreedomBit(kDX) | FreedomBit(kDY), &scheme);
  // Two freedoms with two levels each.
  EXPECT_EQ(dof.EntryCount(), 4);
  dof.AllocateEquations(&scheme);
  EXPECT_EQ(dof.FreeCount(), 2);
  // Starting at -2 stands for a node numbered after others, so the constrained equations continue
  // with -3.
  int nextFree = 0, nextConstrained = -2;
  dof.NumberEquations(&scheme, nextFree, nextConstrained);
  // The levels of one freedom lie side by side, before the next freedom begins.
  EXPECT_EQ(dof.EquationNumbers(), (std::vector<int>{0, 1, -3, -4}));
  TMatrix m(2, 1);
  // Level 1 of DX is the equation right after its level 0.
  EXPECT_EQ(dof.SetValueInColumn(kDX, 7.0, m, 0, 1), 1);
  EXPECT_EQ(m(1, 0), 7.0);
}

TEST(ElementDoF, BeamLayoutSortedIntoTheFreedomOrder)
{
  FreedomOrderScope keep;
  SetFreedomOrder({kDX, kDY, kDZ, kRX, kRY, kRZ});
  const SharedShapeSet& s = SharedShapes();
  TFemElementDoF beam(1, nullptr);
  // Numbers are given out field by field and, within a field, node by node: this one takes 0 to 3,
  // with DX and RY of node 0 first. The expected list further down relies on this order of calls.
  beam.AddField(s.bc2, 2, {kDX, kRY});
  beam.AddField(s.bc2, 3, {kDY, kRX});
  beam.AddField(s.bl2, 4, {kDZ});
  beam.AddField(s.bl2, 6, {kRZ});
  ASSERT_TRUE(beam.Build());
  EXPECT_EQ(beam.EntryCount(), 12);
  EXPECT_EQ(beam.NodeOffsets(), (std::vector<int>{0, 6}));
  // Field order within each node block before the sort.
  EXPECT_EQ(beam.GetNodeEntryCode(0, 1), kRY);
  ASSERT_TRUE(beam.SortByFreedomOrder());
  for (int node = 0; node < 2; ++node)
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(beam.GetNodeEntryCode(node, k), k) << node;
  // Node 0's DoFs by field-order number: DX 0, DY 4, DZ 8, RX 5, RY 1, RZ 10;
  // the entry map follows them.
  const std::vector<int> expected{0, 4, 8, 5, 1, 10, 2, 6, 9, 7, 3, 11};
  EXPECT_EQ(beam.EntryNumbers(), expected);
  EXPECT_EQ(beam.EntryMap().values, expected);
  // Every field's positions point at its own codes.
  for (const auto& field : beam.Fields())
    for (size_t i = 0; i < field->codes.size(); ++i)
      EXPECT_EQ(beam.Codes()[field->positions[i]], field->codes[i]);
  // DZ is third in each block of six: 2 in node 0 and 6 + 2 = 8 in node 1.
  EXPECT_EQ(beam.FindField(4)->positions, (std::vector<int>{2, 8}));
}

TEST(ElementDoF, PlateLayoutWithoutAFreedomOrder)
{
  FreedomOrderScope keep;
  ClearFreedomOrder();
  TFemElementDoF plate(2, nullptr);
  plate.AddField(SharedShapes().q4, kPrimaryField, {kDX, kDY});
  // Field ids 2 to 5 take DZ, RX, RY and RZ in turn, which relies on those codes being
  // consecutive.
  for (int id = 2; id <= 5; ++id)
    plate.AddField(SharedShapes().q4, id, {kDZ + id - 2});
  ASSERT_TRUE(plate.Build());
  EXPECT_EQ(plate.EntryCount(), 24);
  EXPECT_EQ(plate.NodeCount(), 4);
  // With no order set there is nothing to sort by, and the field order stays.
  EXPECT_FALSE(plate.SortByFreedomOrder());
  // Node 1's block: DX, DY of field 0, then DZ, RX, RY, RZ of fields 2-5.
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(plate.GetNodeEntryCode(1, k), k);
  // Entry 6 opens the block of node 1. Its DX has number 2, after the two of node 0; DZ of field 2
  // follows the eight numbers of the primary field, so node 1 has 8 + 1.
  EXPECT_EQ(plate.EntryNumbers()[6], 2);
  EXPECT_EQ(plate.EntryNumbers()[8], 8 + 1);
  EXPECT_EQ(plate.FindFieldShape(0), SharedShapes().q4);
  EXPECT_EQ(plate.FindFieldShape(1), nullptr);
  EXPECT_EQ(TFemElementDoF(2, nullptr).FindField(0), nullptr);

  // A copy is deep.
  TFemElementDoF copy(plate);
  EXPECT_EQ(copy.EntryNumbers(), plate.EntryNumbers());
  // Different addresses show that the copy has field objects of its own.
  EXPECT_NE(copy.FindField(0), plate.FindField(0));
}

TEST(ElementDoF, PressureFieldOnChosenNodes)
{
  TFemElementDoF up(2, nullptr);
  up.AddField(SharedShapes().q9, kPrimaryField, {kDX, kDY});
  up.AddField(SharedShapes().q4, kPressureField, {kP});
  // One element node is named for each node of the field's shape. Two nodes for a shape of four
  // are refused, as is a field that was never added.
  ASSERT_TRUE(up.SetFieldNodes(kPressureField, {0, 2, 4, 6}));
  EXPECT_FALSE(up.SetFieldNodes(kPressureField, {0, 2}));
  EXPECT_FALSE(up.SetFieldNodes(3, {0}));
  ASSERT_TRUE(up.Build());
  // Nine nodes with DX and DY make 18, and the four corners add one P each.
  EXPECT_EQ(up.EntryCount(), 22);
  // Corner 2 carries DX, DY and P; mid-side 1 only DX, DY.
  EXPECT_EQ(up.NodeOffsets()[1] - up.NodeOffsets()[0], 3);
  EXPECT_EQ(up.NodeOffsets()[2] - up.NodeOffsets()[1], 2);
  EXPECT_EQ(up.GetNodeEntryCode(2, 2), kP);
}

TEST(ElementDoF, CodesCarryTheSchemesLevels)
{
  FreedomOrderScope keep;
  ClearFreedomOrder();
  // Must be in place before the layout is built, because Build takes the number of levels from the
  // global scheme.
  SchemeScope scheme = SchemeScope::Make<TFemTimeDiscontGalerkin>();
  TFemElementDoF layout(2, nullptr);
  layout.AddField(SharedShapes().t3, kPrimaryField, {kDX, kDY});
  ASSERT_TRUE(layout.Build());
  EXPECT_EQ(layout.EntryCount(), 12);
  // The level is held from bit 28 upwards, bit 24 is set in both levels, and the freedom itself
  // stays in the low bits.
  const int level1 = 1 << 28, value = 1 << 24;
  EXPECT_EQ(layout.GetNodeEntryCode(0, 0), value | kDX);
  EXPECT_EQ(layout.GetNodeEntryCode(0, 1), level1 | value | kDX);
  EXPECT_EQ(layout.GetNodeEntryCode(0, 3), level1 | value | kDY);
  // The map has one entry per freedom, not per level: three nodes with two freedoms give 6,
  // against 12 equations.
  EXPECT_EQ(layout.EntryMap().Count(), 6);
  EXPECT_EQ(layout.EntryMap()[1], 1);
}

// ------------------------------------------------------------- time

TEST(FemTime, StepsThroughTheIntervals)
{
  TFemTime time;
  // Without intervals there is no step to take.
  EXPECT_FALSE(time.Advance());
  time.AddInterval(3, 0.1);
  time.AddInterval(2, 0.5);
  time.Reset();
  EXPECT_DOUBLE_EQ(time.GetCurrentValue(), 0.1);
  // Three steps of 0.1 reach 0.3, then the second interval adds 0.5 twice. The sum carries on
  // across the boundary.
  const double expected[5] = {0.1, 0.2, 0.3, 0.8, 1.3};
  for (double t : expected) {
    ASSERT_TRUE(time.Advance());
    EXPECT_NEAR(time.CurrentTime(), t, 1e-12);
  }
  EXPECT_DOUBLE_EQ(time.GetCurrentValue(), 0.5);
  EXPECT_EQ(time.StepCount(), 5);
  EXPECT_FALSE(time.Advance());
  // Asked again past the end, the answer stays false.
  EXPECT_FALSE(time.Advance());
  // Reset goes back to the start but keeps the intervals, while Clear below drops them and leaves
  // a step of 0.
  time.Reset();
  EXPECT_EQ(time.Intervals().size(), 2u);
  ASSERT_TRUE(time.Advance());
  EXPECT_NEAR(time.CurrentTime(), 0.1, 1e-15);
  time.Clear();
  EXPECT_EQ(time.GetCurrentValue(), 0.0);
}

TEST(FemTime, InstallingASchemeDeletesTheOneBefore)
{
  struct Counted : TFemTimeStatic {
    Counted(int* deleted) : TFemTimeStatic(nullptr, nullptr), count(deleted) {}
    // Counting in the destructor makes each deletion visible after the object is gone. The counter
    // belongs to the test and must outlive the time object.
    ~Counted() override { ++*count; }
    int* count;
  };
  int deleted = 0;
  TFemTime time;
  time.SetSchema(std::make_unique<Counted>(&deleted));
  time.SetSchema(std::make_unique<Counted>(&deleted));
  EXPECT_EQ(deleted, 1);
  time.SetSchema(nullptr);
  EXPECT_EQ(deleted, 2);
}

TEST(TimeSchemes, KindsLevelsAndDamping)
{
  TFemTime time;
  TFemTimeStatic s(&time, nullptr);
  TFemTimeWeightedResidual w(&time, nullptr);
  TFemTimeDiscontGalerkin d(&time, nullptr);
  EXPECT_EQ(s.GetKind(), 1);
  EXPECT_EQ(w.GetKind(), 2);
  EXPECT_EQ(d.GetKind(), 3);
  EXPECT_EQ(w.theta, 0.5);
  EXPECT_EQ(s.EquationsPerFreedom(), 1);
  EXPECT_EQ(d.EquationsPerFreedom(), 2);
  // For this scheme the level code is the level itself, and a scheme with one level adds nothing
  // to the freedom code.
  EXPECT_EQ(d.GetLevelCode(1), 1);
  EXPECT_EQ(s.DoFCode(0, 0, kRZ), kRZ);

  struct Case {
    double alpha, beta;
    int flag;
    double storedAlpha, storedBeta;
  };
  // A negative value on its own is stored as 0 and leaves damping off, but a negative value beside
  // a positive one is kept: (0.2, -0.1) stays as given.
  for (const Case& c : {Case{0, 0, 0, 0, 0}, Case{-1, 0, 0, 0, 0}, Case{0.05, 0.05, 1, 0.05, 0.05},
                        Case{0.2, -0.1, 1, 0.2, -0.1}}) {
    s.SetDamping(c.alpha, c.beta);
    EXPECT_EQ(s.DampingFlag(), c.flag) << c.alpha << " " << c.beta;
    EXPECT_EQ(s.Alpha(), c.storedAlpha);
    EXPECT_EQ(s.Beta(), c.storedBeta);
  }
}

// An integrator that hands out fixed element matrices.
class FixedMatrices : public TFemPendingIntegrator {
public:
  // Computes nothing and only records which kind the scheme asked for.
  bool ComputeMatrices(int kind) override
  {
    lastKind = kind;
    return true;
  }
  // Separates a known type without a matrix, which is true with a null pointer, from an unknown
  // type, which is false. The pointer refers into the map and ends with the entry.
  bool GetMatrix(int type, TMatrix*& out) override
  {
    out = nullptr;
    auto it = matrices.find(type);
    if (it != matrices.end())
      out = &it->second;
    return type >= 1 && type <= 3;
  }
  std::map<int, TMatrix> matrices;
  int lastKind = 0;
};

TEST(TimeSchemes, WeightedResidualEffectiveMatrix)
{
  TFemTime time;
  time.AddInterval(4, 0.1);
  TFemTimeWeightedResidual w(&time, nullptr);
  FixedMatrices integrator;
  integrator.matrices[1] = MakeMatrix(2, 2, {2, -1, -1, 2});
  integrator.matrices[2] = MakeMatrix(2, 2, {1, 0, 0, 3});
  TMatrix out;
  // The result is theta * dt * K + C with theta 0.5 and dt 0.1, so K is weighted by 0.05 and C by
  // 1: the first entry is 0.1 + 1 = 1.1.
  ASSERT_TRUE(w.FormEffectiveMatrix(&integrator, out));
  EXPECT_EQ(integrator.lastKind, 2);
  EXPECT_DOUBLE_EQ(out(0, 0), 0.05 * 2 + 1);
  EXPECT_DOUBLE_EQ(out(0, 1), -0.05);
  EXPECT_DOUBLE_EQ(out(1, 1), 0.05 * 2 + 3);
  // Without a capacity matrix the stiffness share stands alone.
  integrator.matrices.erase(2);
  ASSERT_TRUE(w.FormEffectiveMatrix(&integrator, out));
  EXPECT_DOUBLE_EQ(out(1, 1), 0.1);
}

TEST(TimeSchemes, DiscontinuousGalerkinEffectiveMatrix)
{
  TFemTime time;
  time.AddInterval(1, 0.2);
  TFemTimeDiscontGalerkin d(&time, nullptr);
  // Damping of 0.5 on the mass and none on the stiffness, so no damping matrix has to be supplied.
  d.SetDamping(0.5, 0.0);
  FixedMatrices integrator;
  integrator.matrices[1] = MakeMatrix(1, 1, {300.0});
  integrator.matrices[3] = MakeMatrix(1, 1, {2.0});
  TMatrix out;
  // One freedom gives a 2 x 2 result. With dt 0.2 the first entry is 2 + 2 + 0.1 = 4.1.
  ASSERT_TRUE(d.FormEffectiveMatrix(&integrator, out));
  ASSERT_EQ(out.Rows(), 2);
  // C' = 0.5 M = 1; A11 = M + dt²/6 K + dt/2 C', A12 = 2/3 M + dt/6 C',
  // A21 = dt²/3 K + dt/2 C'.
  const double dt = 0.2;
  EXPECT_DOUBLE_EQ(out(0, 0), 2.0 + dt * dt / 6 * 300 + dt / 2);
  EXPECT_DOUBLE_EQ(out(0, 1), 2.0 * 2 / 3 + dt / 6);
  EXPECT_DOUBLE_EQ(out(1, 0), dt * dt / 3 * 300 + dt / 2);
  EXPECT_DOUBLE_EQ(out(1, 1), out(0, 0));

  // With two freedoms the rows and columns i and n + i become 2i and
  // 2i + 1, the order of the element's equations.
  integrator.matrices[1] = MakeMatrix(2, 2, {300, 0, 0, 600});
  integrator.matrices[3] = MakeMatrix(2, 2, {2, 0, 0, 4});
  ASSERT_TRUE(d.FormEffectiveMatrix(&integrator, out));
  // The second freedom has twice the values of the first, so a wrong reordering would put the
  // wrong number at (2, 2), where 4 + 4 + 0.2 = 8.2 belongs.
  ASSERT_EQ(out.Rows(), 4);
  EXPECT_DOUBLE_EQ(out(2, 2), 4.0 + dt * dt / 6 * 600 + dt / 2 * 2); // A11 of freedom 1
  EXPECT_DOUBLE_EQ(out(1, 0), dt * dt / 3 * 300 + dt / 2);           // A21 of freedom 0
  EXPECT_DOUBLE_EQ(out(0, 1), 2.0 * 2 / 3 + dt / 6);                 // A12 of freedom 0
  EXPECT_DOUBLE_EQ(out(1, 1), out(0, 0));                            // A22 of freedom 0
  EXPECT_DOUBLE_EQ(out(0, 2), 0.0);                                  // no coupling
}

// A dense system matrix, full or keeping the lower triangle.
class DenseSystem : public TarqTest::AssemblyOnlyMatrix {
public:
  DenseSystem(int n, bool symmetric) : values(n, n), symmetric(symmetric) {}
  // A null pointer means that the entry is not stored, either beyond the order or above the
  // diagonal of a symmetric matrix. Row and column must not be negative. The pointer leads into
  // values, so the scheme adds in place.
  double* GetEntryPointer(int row, int column) override
  {
    if (row >= values.Rows() || column >= values.Cols() || (symmetric && row < column))
      return nullptr;
    return &values(row, column);
  }
  bool IsSymmetric() const override { return symmetric; }
  TMatrix values;
  bool symmetric;
};

TEST(TimeSchemes, AssemblyAtTheElementEquations)
{
  TFemTime time;
  time.AddInterval(1, 0.1);
  const TMatrix k = MakeMatrix(3, 3, {4, -1, 2, -1, 5, 0, 2, 0, 6});
  // Element freedom 0 goes to equation 2 and freedom 2 to equation 0; the negative number keeps
  // row and column 1 of k out of the system.
  const int equations[3] = {2, -1, 0};

  DenseSystem lower(3, true);
  TFemTimeStatic s(&time, nullptr);
  // The mirrored entry (0, 2) gets a null pointer, which is no failure for a symmetric matrix. The
  // entry k(0, 2) = 2 arrives once, at (2, 0).
  ASSERT_TRUE(s.AssembleMatrix(k, kStiffnessMatrix, equations, lower));
  EXPECT_EQ(lower.values(2, 2), 4.0);
  EXPECT_EQ(lower.values(2, 0), 2.0);
  EXPECT_EQ(lower.values(0, 2), 0.0);
  EXPECT_EQ(lower.values(0, 0), 6.0);

  DenseSystem full(3, false);
  TFemTimeWeightedResidual w(&time, nullptr);
  ASSERT_TRUE(w.AssembleMatrix(k, kStiffnessMatrix, equations, full));
  EXPECT_DOUBLE_EQ(full.values(0, 2), 0.05 * 2);
  // Damping goes in unscaled on top of the stiffness share: 0.05 * 2 + 2 = 2.1.
  ASSERT_TRUE(w.AssembleMatrix(k, kDampingMatrix, equations, full));
  EXPECT_DOUBLE_EQ(full.values(0, 2), 0.05 * 2 + 2);

  DenseSystem tooSmall(2, false);
  // Equation 2 lies outside a system of order 2. A full matrix stores every entry in range, so a
  // null pointer here is an error.
  EXPECT_FALSE(s.AssembleMatrix(k, kStiffnessMatrix, equations, tooSmall));
}

TEST(TimeSchemes, GalerkinAssemblyKeepsConstrainedLevelsOut)
{
  TFemTime time;
  time.AddInterval(1, 0.3);
  TFemTimeDiscontGalerkin d(&time, nullptr);
  const TMatrix m = MakeMatrix(2, 2, {1, 1, 1, 1});
  // Freedom 0 is free at equations 0, 1; freedom 1 is constrained at -1, -2.
  const int equations[2] = {0, -1};
  DenseSystem system(2, false);
  ASSERT_TRUE(d.AssembleMatrix(m, kMassMatrix, equations, system));
  // The mass enters with weight 1 on both diagonal blocks, 2/3 above and 0 below.
  EXPECT_EQ(system.values(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(system.values(0, 1), 2.0 / 3.0);
  EXPECT_EQ(system.values(1, 1), 1.0);
  EXPECT_EQ(system.values(1, 0), 0.0);

  DenseSystem stiffness(2, false);
  ASSERT_TRUE(d.AssembleMatrix(m, kStiffnessMatrix, equations, stiffness));
  // The stiffness weights are dt²/3 = 0.03 below the diagonal and dt²/6 = 0.015 on it, for dt 0.3.
  EXPECT_DOUBLE_EQ(stiffness.values(1, 0), 0.09 / 3);
  EXPECT_DOUBLE_EQ(stiffness.values(0, 0), 0.09 / 6);
  EXPECT_EQ(d.AssembleMatrix(m, 7, equations, stiffness), false);
}

TEST(TimeSchemes, KnownLoadsGoToFreeRowsAndNodeForces)
{
  TFemTime time;
  TFemTimeStatic s(&time, nullptr);
  const TMatrix v = MakeMatrix(3, 1, {1.5, -2.0, 4.0});
  // A node-force row is the number without its sign, so -3 means row 3. INT_MIN has no positive
  // counterpart in an int and cannot be negated like the others.
  const int equations[3] = {1, -3, INT_MIN};
  TMatrix load(4, 2), forces(4, 2);
  ASSERT_TRUE(s.AddKnownLoads(v, kLoadVector, equations, 1, load, forces));
  EXPECT_EQ(load(1, 1), 1.5);
  // A free load also enters the node forces with its sign reversed, while a constrained one
  // appears there only: -2 becomes 2 in row 3.
  EXPECT_EQ(forces(1, 1), -1.5);
  EXPECT_EQ(forces(3, 1), 2.0);
  EXPECT_EQ(load(3, 1), 0.0);
  EXPECT_FALSE(s.AddKnownLoads(v, kStiffnessMatrix, equations, 1, load, forces));

  TFemTimeWeightedResidual w(&time, nullptr);
  // Here a vector is also accepted under the mass kind, but not under the damping kind.
  EXPECT_TRUE(w.AddKnownLoads(v, kMassMatrix, equations, 1, load, forces));
  EXPECT_FALSE(w.AddKnownLoads(v, kDampingMatrix, equations, 1, load, forces));

  // Galerkin: loads a (level 0) over b (level 1).
  TFemTimeDiscontGalerkin d(&time, nullptr);
  // The first two entries are level 0 of both freedoms, 3 and 6, and the last two are level 1, 1
  // and 2.
  const TMatrix ab = MakeMatrix(4, 1, {3.0, 6.0, 1.0, 2.0});
  const int levels0[2] = {0, -1};
  TMatrix dLoad(2, 1), dForces(3, 1);
  ASSERT_TRUE(d.AddKnownLoads(ab, kLoadVector, levels0, 0, dLoad, dForces));
  // Level 0 receives 5/3 a - 1/3 b = 5 - 1/3, and level 1 receives a + b = 3 + 1 = 4.
  EXPECT_DOUBLE_EQ(dLoad(0, 0), 5.0 / 3.0 * 3 - 1.0 / 3.0 * 1);
  EXPECT_DOUBLE_EQ(dLoad(1, 0), 4.0);
  // The constrained freedom's levels are -1 and -2: node-force rows 1, 2.
  EXPECT_DOUBLE_EQ(dForces(0, 0), -(5.0 / 3.0 * 3 - 1.0 / 3.0 * 1));
  // Row 1 collects two shares, since equation 1 and equation -1 both lead there: -4 from the free
  // level and -(10 - 2/3) from the constrained one.
  EXPECT_DOUBLE_EQ(dForces(1, 0), -4.0 - (5.0 / 3.0 * 6 - 1.0 / 3.0 * 2));
  EXPECT_DOUBLE_EQ(dForces(2, 0), -(6.0 + 2.0));
}

TEST(TimeSchemes, SchemeForgetsTheProblemItWasInstalledFor)
{
  // The static problem installs its scheme in the global time object, which
  // outlives it: no pointer to the deleted problem may stay behind.
  auto problem = std::make_unique<TStaticProblem>();
  ASSERT_NE(CurrentTimeScheme(), nullptr);
  EXPECT_EQ(CurrentTimeScheme()->Problem(), problem.get());
  // Only the problem goes. Its scheme belongs to the global time object and stays installed, with
  // the link back set to null.
  problem.reset();
  ASSERT_NE(CurrentTimeScheme(), nullptr);
  EXPECT_EQ(CurrentTimeScheme()->Problem(), nullptr);
}

} // namespace
