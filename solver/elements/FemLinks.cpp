/*
 * Turns links between node freedoms into linear equations, each enforced by one extra matrix row
 * whose unknown is its multiplier. The subclasses that build equations fill equations and
 * rowCount, in BuildEquations or Define. AssignRows then gives the link its rows, and the pattern,
 * matrix and right-hand-side methods place equation i at firstRow + i, so both steps must come
 * before them. Equation numbers are not stored but looked up in the bound model under the current
 * time scheme at each use. After the solve, AddReactions turns the multipliers back into node
 * forces.
 */
#include "solver/elements/FemLinks.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "solver/core/ElementGraph.h"
#include "solver/core/FemTime.h"
#include "solver/core/SolMatrix.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/ModelLookup.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/SparsePattern.h"

namespace Tarq {

namespace {

// The equation of a node freedom at level 0 under the current scheme.
int EquationOf(int node, int freedom)
{
  const TFemNode* n = BoundNode(node);
  // Callers tell three results apart: a number from 0 up is a free equation, kNoEquation means
  // there is none, and AddReactions reads another negative number as the negated row in which a
  // restrained freedom collects its force.
  return n != nullptr && freedom >= 0 ? n->GetEquation(freedom, 0, CurrentTimeScheme()) : kNoEquation;
}

// Activates on every node the freedoms of the set that any of them
// already carries.
void ShareFreedoms(std::initializer_list<int> nodeIndices, int set, const TFemTimeSchema* scheme)
{
  // Two passes, because a node early in the list must also receive what a later one carries. With
  // masks 3 and 33 the union is 35; a set of 7 cuts it to 3, and both nodes are asked for DX and
  // DY. A freedom that no node carries is not created.
  int carried = 0;
  for (int index : nodeIndices)
    if (const TFemNode* node = BoundNode(index))
      carried |= node->dof->ActiveMask();
  for (int index : nodeIndices)
    if (TFemNode* node = BoundNode(index))
      node->dof->AddFreedoms(carried & set, scheme);
}

// The second node's coordinates less the first's; zeros when either is
// missing.
std::array<double, 3> Offset(int first, int second)
{
  const TFemNode* a = BoundNode(first);
  const TFemNode* b = BoundNode(second);
  // A zero offset still lets the link be built: the terms that depend on the distance just get
  // zero coefficients.
  if (a == nullptr || b == nullptr)
    return {0.0, 0.0, 0.0};
  return {b->x - a->x, b->y - a->y, b->z - a->z};
}

// Link types as the query export reports them.
constexpr int kCouplingLinkType = 3, kPinnedLinkType = 4, kRigidLinkType = 5;

// The two-node links describe themselves by their type alone.
int WriteType(int* type, int value)
{
  *type = value;
  return 0;
}

constexpr int kTranslationSet = FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ);
// Bits 0 to 5, value 63; P and T stay outside, so a rigid link does not share them.
constexpr int kMechanicalSet = kTranslationSet | FreedomBit(kRX) | FreedomBit(kRY) | FreedomBit(kRZ);

} // namespace

// ----------------------------------------------------------------- TFemLink

int TFemLink::Describe(int* type, int* a, int* b) const
{
  *type = 0;
  *a = 0;
  b[0] = 0;
  b[1] = -1;
  return 0;
}

// Needs the final rowCount, so the equations must be built first. With nextRow 20 and three rows
// the link takes 20 to 22 and the next link starts at 23.
int TFemLink::AssignRows(int& nextRow)
{
  firstRow = nextRow;
  nextRow += rowCount;
  return nextRow;
}

bool TFemLink::AddToPattern(int& counter, int* rowStarts, SparsePattern* pattern, bool symmetric) const
{
  for (int i = 0; i < static_cast<int>(equations.size()); ++i) {
    const ConstraintEquation& eq = equations[i];
    const int r = firstRow + i;
    // The multiplier row r meets the freedom's equation e; a symmetric
    // matrix keeps the entry in the segment of the smaller number.
    auto place = [&](int e) {
      if (pattern != nullptr) {
        if (symmetric && e < r)
          pattern->SetColumnIndex(r, e, counter);
        else
          pattern->SetColumnIndex(e, r, counter);
      }
      // Advances with or without a pattern, so a counting pass and a storing pass number the
      // entries alike.
      ++counter;
    };
    if (eq.primaryFreedom >= 0) {
      const int e = EquationOf(eq.primaryNode, eq.primaryFreedom);
      if (e >= 0)
        place(e);
    }
    for (const ConstraintTerm& term : eq.terms) {
      const int e = EquationOf(term.node, term.freedom);
      if (e >= 0)
        place(e);
    }
    // The diagonal gets a place although a coupled row leaves it unwritten: AddToMatrix needs it
    // when the row ends up without a coefficient.
    place(r);
    // Closes row r with the running count. If the count is 40 before a row with two free terms,
    // the diagonal makes it 43, and that is the start of row r + 1.
    if (rowStarts != nullptr)
      rowStarts[r + 1] = counter;
  }
  return true;
}

void TFemLink::AddToMatrix(TSolMatrix& matrix) const
{
  const bool lower = matrix.IsSymmetric();
  // Entries are assigned, not added to, so each column must come here once with its full sum. An
  // unsymmetric matrix also gets the mirrored entry, through which the multiplier acts on the
  // freedom's own equation.
  auto write = [&](int r, int e, double x) {
    if (double* entry = matrix.GetEntryPointer(r, e))
      *entry = x;
    if (!lower && e != r)
      if (double* entry = matrix.GetEntryPointer(e, r))
        *entry = x;
  };
  std::vector<std::pair<int, double>> row;
  for (int i = 0; i < static_cast<int>(equations.size()); ++i) {
    const ConstraintEquation& eq = equations[i];
    const int r = firstRow + i;
    row.clear();
    auto add = [&](int e, double x) {
      if (e < 0)
        return;
      // Merges freedoms that share an equation number. Without this the later assignment would
      // overwrite the earlier coefficient.
      for (auto& [column, sum] : row)
        if (column == e) {
          sum += x;
          return;
        }
      row.emplace_back(e, x);
    };
    if (eq.primaryFreedom >= 0)
      add(EquationOf(eq.primaryNode, eq.primaryFreedom), 1.0);
    for (const ConstraintTerm& term : eq.terms)
      add(EquationOf(term.node, term.freedom), term.coefficient);
    bool coupled = false;
    for (const auto& [e, x] : row) {
      write(r, e, x);
      coupled = coupled || x != 0.0;
    }
    // This also catches terms on free equations whose coefficients are all zero, as in a pinned
    // link between coincident nodes. With 1 on the diagonal and a value of 0 on the right, its
    // multiplier comes out as 0.
    if (!coupled)
      write(r, r, 1.0);
  }
}

void TFemLink::SetRightHandSide(TMatrix& rhs) const
{
  for (int i = 0; i < static_cast<int>(equations.size()); ++i) {
    const int r = firstRow + i;
    if (r < 0 || r >= rhs.Rows())
      continue;
    // The prescribed value is the same for every right-hand side, so it goes into each column.
    for (int c = 0; c < rhs.Cols(); ++c)
      rhs(r, c) = equations[i].value;
  }
}

void TFemLink::AddReactions(const TMatrix& solution, TMatrix& reactions, int column) const
{
  auto add = [&](int node, int freedom, double force) {
    const int e = EquationOf(node, freedom);
    if (e == kNoEquation)
      return;
    // A restrained freedom's number is negative; its absolute value is the row of the force table,
    // which is how a support receives its part.
    const int row = e < 0 ? -e : e;
    if (row < reactions.Rows())
      reactions(row, column) += force;
  };
  // A link that has not been given rows has no multipliers to read, so it adds nothing.
  if (firstRow < 0 || column < 0 || column >= solution.Cols() || column >= reactions.Cols())
    return;
  for (int i = 0; i < static_cast<int>(equations.size()); ++i) {
    const int r = firstRow + i;
    if (r >= solution.Rows())
      return;
    const ConstraintEquation& eq = equations[i];
    const double m = solution(r, column);
    // The primary freedom has the implied coefficient 1, so it takes the multiplier itself. With a
    // multiplier of 10, a term with coefficient -1 takes -10.
    if (eq.primaryFreedom >= 0)
      add(eq.primaryNode, eq.primaryFreedom, m);
    for (const ConstraintTerm& term : eq.terms)
      add(term.node, term.freedom, m * term.coefficient);
  }
}

void TFemLink::RegisterInGraph(TGraphLink& graph) const
{
  for (const ConstraintEquation& eq : equations) {
    if (eq.primaryFreedom >= 0)
      graph.Add(eq.primaryNode, this);
    for (const ConstraintTerm& term : eq.terms)
      graph.Add(term.node, this);
  }
}

int TFemLink::GetLinkedEquation(int i, int e) const
{
  // Negative numbers are refused at once, since restrained freedoms also have them and could
  // otherwise match.
  if (i < 0 || i >= static_cast<int>(equations.size()) || e < 0)
    return -1;
  const ConstraintEquation& eq = equations[i];
  if (eq.primaryFreedom >= 0 && EquationOf(eq.primaryNode, eq.primaryFreedom) == e)
    return firstRow + i;
  for (const ConstraintTerm& term : eq.terms)
    if (EquationOf(term.node, term.freedom) == e)
      return firstRow + i;
  return -1;
}

void TFemLink::EquationColumns(int i, std::vector<int>& out) const
{
  // The list is replaced, not extended, and stays empty for an index out of range. Columns keep
  // the order of first appearance, primary freedom first; the multiplier's own row is not among
  // them.
  out.clear();
  if (i < 0 || i >= static_cast<int>(equations.size()))
    return;
  const ConstraintEquation& eq = equations[i];
  auto add = [&](int e) {
    if (e >= 0 && std::find(out.begin(), out.end(), e) == out.end())
      out.push_back(e);
  };
  if (eq.primaryFreedom >= 0)
    add(EquationOf(eq.primaryNode, eq.primaryFreedom));
  for (const ConstraintTerm& term : eq.terms)
    add(EquationOf(term.node, term.freedom));
}

// A primary node is checked only where the equation has a primary freedom, because the default -1
// names no node. A link without equations passes.
bool TFemLink::NamesExistingNodes() const
{
  for (const ConstraintEquation& eq : equations) {
    if (eq.primaryFreedom >= 0 && BoundNode(eq.primaryNode) == nullptr)
      return false;
    for (const ConstraintTerm& term : eq.terms)
      if (BoundNode(term.node) == nullptr)
        return false;
  }
  return true;
}

// ---------------------------------------------------------- TFemMasterSlave

bool TFemMasterSlave::Set(int master, int slave, int freedoms, int equalSigns, int system)
{
  masterNode = master;
  slaveNode = slave;
  freedomMask = freedoms;
  equalSignMask = equalSigns;
  coordSys = system;
  return true;
}

bool TFemMasterSlave::BuildEquations()
{
  equations.clear();
  rowCount = 0;
  for (int f = 0; f < 32; ++f)
    if ((freedomMask & (1 << f)) != 0)
      ++rowCount;
  // An empty mask succeeds before the coordinate system is looked up, so such a link needs no
  // valid system.
  if (rowCount == 0)
    return true;
  const TFemCoordSys* system = BoundCoordSys(coordSys);
  if (system == nullptr || system->type != kGlobalXYZ)
    return false;
  for (int f = 0; f < 32; ++f) {
    if ((freedomMask & (1 << f)) == 0)
      continue;
    // A set bit means equal: slave - master = 0. A clear bit gives slave + master = 0, so the two
    // move in opposite directions.
    const double c = (equalSignMask & (1 << f)) != 0 ? -1.0 : 1.0;
    equations.push_back({slaveNode, f, 0.0, {{masterNode, f, c}}});
  }
  return true;
}

bool TFemMasterSlave::ActivateFreedoms(const TFemTimeSchema* scheme)
{
  ShareFreedoms({masterNode, slaveNode}, freedomMask, scheme);
  return true;
}

int TFemMasterSlave::Describe(int* type, int*, int*) const
{
  return WriteType(type, kMasterSlaveLink);
}

// ----------------------------------------------------------- TFemPinnedLink

bool TFemPinnedLink::BuildEquations()
{
  // The condition is d . (u1 - u2) = 0, a single equation with no primary freedom. For d = (3, 4,
  // 0) it reads 3 u1x - 3 u2x + 4 u1y - 4 u2y = 0. As d is not normalised, the multiplier is a
  // force per unit length: a value of 10 puts (30, 40, 0) on the first node and the opposite on
  // the second.
  const std::array<double, 3> d = Offset(firstNode, secondNode);
  ConstraintEquation eq;
  for (int j = 0; j < 3; ++j) {
    eq.terms.push_back({firstNode, kDX + j, d[j]});
    eq.terms.push_back({secondNode, kDX + j, -d[j]});
  }
  equations.assign(1, std::move(eq));
  rowCount = 1;
  return true;
}

bool TFemPinnedLink::ActivateFreedoms(const TFemTimeSchema* scheme)
{
  ShareFreedoms({firstNode, secondNode}, kTranslationSet, scheme);
  return true;
}

int TFemPinnedLink::Describe(int* type, int*, int*) const
{
  return WriteType(type, kPinnedLinkType);
}

// ------------------------------------------------------------ TFemRigidLink

bool TFemRigidLink::BuildEquations()
{
  const std::array<double, 3> d = Offset(firstNode, secondNode);
  const int a = firstNode, b = secondNode;
  equations.clear();
  // Each call makes one row: the second node's freedom as primary, minus the same freedom of the
  // first node, plus the rotation terms.
  auto tie = [&](int freedom, std::vector<ConstraintTerm> rotationTerms) {
    ConstraintEquation eq{b, freedom, 0.0, {{a, freedom, -1.0}}};
    for (const ConstraintTerm& term : rotationTerms)
      eq.terms.push_back(term);
    equations.push_back(std::move(eq));
  };
  // u2 - u1 - t1 x d = 0 component by component, t2 - t1 = 0.
  switch (planeCode) {
  case kRigidSpatial:
    for (int j = 0; j < 3; ++j)
      tie(kRX + j, {});
    tie(kDX, {{a, kRZ, d[1]}, {a, kRY, -d[2]}});
    tie(kDY, {{a, kRX, d[2]}, {a, kRZ, -d[0]}});
    tie(kDZ, {{a, kRY, d[0]}, {a, kRX, -d[1]}});
    break;
  // In this plane d = (2, 0, 0) and a rotation of 0.01 about Z give u2y = u1y + 0.02, while u2x =
  // u1x. The other two planes follow the same pattern with their own axes.
  case kRigidXY:
    tie(kRZ, {});
    tie(kDX, {{a, kRZ, d[1]}});
    tie(kDY, {{a, kRZ, -d[0]}});
    break;
  case kRigidYZ:
    tie(kRX, {});
    tie(kDY, {{a, kRX, d[2]}});
    tie(kDZ, {{a, kRX, -d[1]}});
    break;
  case kRigidXZ:
    tie(kRY, {});
    tie(kDX, {{a, kRY, -d[2]}});
    tie(kDZ, {{a, kRY, d[0]}});
    break;
  default:
    // An unknown plane code leaves the link with no equations and no rows.
    rowCount = 0;
    return false;
  }
  rowCount = static_cast<int>(equations.size());
  return true;
}

bool TFemRigidLink::ActivateFreedoms(const TFemTimeSchema* scheme)
{
  // Only the freedoms the plane ties: another freedom passed to a node of
  // no element would have nothing to hold it.
  int set = kMechanicalSet;
  if (planeCode == kRigidXY)
    set = FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kRZ);
  else if (planeCode == kRigidYZ)
    set = FreedomBit(kDY) | FreedomBit(kDZ) | FreedomBit(kRX);
  else if (planeCode == kRigidXZ)
    set = FreedomBit(kDX) | FreedomBit(kDZ) | FreedomBit(kRY);
  ShareFreedoms({firstNode, secondNode}, set, scheme);
  return true;
}

int TFemRigidLink::Describe(int* type, int*, int*) const
{
  return WriteType(type, kRigidLinkType);
}

// --------------------------------------------------------- TFemCouplingLink

int TFemCouplingLink::Describe(int* type, int*, int*) const
{
  return WriteType(type, kCouplingLinkType);
}

// ------------------------------------------------------------ TFemCostraint

bool TFemCostraint::Define(int nodeIndex, int system, int freedoms, const double* values, int count)
{
  node = nodeIndex;
  coordSys = system;
  freedomMask = freedoms;
  equations.clear();
  constexpr int kMechanical = (1 << (kRZ + 1)) - 1;
  // The system is looked up only when it can matter: system 0 and masks of P and T alone need no
  // axes.
  const TFemCoordSys* axes = system != 0 && (freedoms & kMechanical) != 0 ? BoundCoordSys(system) : nullptr;
  const TFemNode* n = BoundNode(nodeIndex);
  TMatrix rotation(3, 3);
  if (axes != nullptr && n != nullptr) {
    const double p[3] = {n->x, n->y, n->z};
    axes->GetRotation(p, rotation, true);
  } else {
    // Without both a system and a node there is no rotation to use, and every freedom is
    // prescribed as it stands.
    axes = nullptr;
  }
  int i = 0;
  for (int f = 0; f < 32 && i < count; ++f) {
    if ((freedoms & (1 << f)) == 0)
      continue;
    // Values are packed in the order of the set bits, not indexed by freedom. Mask 5 with values
    // 0.1 and 0.2 prescribes DX = 0.1 and DZ = 0.2. The loop ends once count values are used, even
    // if bits remain.
    const double value = values != nullptr ? values[i] : 0.0;
    ++i;
    if (axes != nullptr && f <= kRZ) {
      // The freedom's component along the system's axis s.
      const int s = f < kRX ? f - kDX : f - kRX, first = f < kRX ? kDX : kRX;
      // A skew freedom mixes up to three global ones, so none is primary. With the axis (0.6, 0.8,
      // 0) and value 0.01 the equation is 0.6 DX + 0.8 DY = 0.01, and the zero DZ term is dropped.
      // Rotations work alike: RY has s = 1 and its terms start at RX.
      ConstraintEquation eq{-1, -1, value, {}};
      for (int j = 0; j < 3; ++j)
        if (rotation(s, j) != 0.0)
          eq.terms.push_back({nodeIndex, first + j, rotation(s, j)});
      equations.push_back(std::move(eq));
    } else {
      // Freedoms without axes are prescribed as they stand.
      equations.push_back({nodeIndex, f, value, {}});
    }
  }
  rowCount = static_cast<int>(equations.size());
  return true;
}

} // namespace Tarq
