#include "solver/elements/NodeAttributes.h"

#include <bit>

#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/ModelLookup.h"
#include "solver/elements/SparsePattern.h"
#include "solver/elements/ValueTable.h"

namespace Tarq {

namespace {

constexpr int kTranslations = FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ);
constexpr int kRotations = FreedomBit(kRX) | FreedomBit(kRY) | FreedomBit(kRZ);

// The three equations of a node's translations or rotations at level 0;
// kNoEquation where the node lacks the freedom.
int NodeAxisEquations(int node, bool rotations, int* equations)
{
  const TFemNode* n = BoundNode(node);
  const int first = rotations ? kRX : kDX;
  for (int i = 0; i < 3; ++i)
    equations[i] = n != nullptr ? n->GetEquation(first + i, 0, CurrentTimeScheme()) : kNoEquation;
  return 3;
}

// A node matrix of one type into the system through the current scheme.
bool AddNodeMatrix(const TMatrix& m, int type, const int* equations, TSolMatrix* matrix, TMatrix& rhs,
                   TMatrix& known)
{
  TFemTimeSchema& scheme = ActiveTimeScheme();
  if (matrix != nullptr)
    scheme.AssembleMatrix(m, type, equations, *matrix);
  scheme.AddKnownLoads(m, type, equations, 0, rhs, known);
  return true;
}

// A constraint of prescribed values on a node's freedoms, its multiplier
// rows taken from the running counter and its nodes listed in the graph;
// false, and no constraint, when it cannot be defined.
bool MakeConstraint(std::unique_ptr<TFemCostraint>& slot, int node, int coordSys, int mask,
                    const std::vector<double>& values, int& nextRow, TGraphLink* graph)
{
  auto constraint = std::make_unique<TFemCostraint>();
  if (!constraint->Define(node, coordSys, mask, values.data(), static_cast<int>(values.size())))
    return false;
  constraint->AssignRows(nextRow);
  if (graph != nullptr)
    constraint->RegisterInGraph(*graph);
  slot = std::move(constraint);
  return true;
}

bool ConstraintPattern(const TFemCostraint* constraint, int& counter, int* rowStarts, SparsePattern* pattern)
{
  return constraint == nullptr ||
         constraint->AddToPattern(counter, rowStarts, pattern, pattern == nullptr || pattern->symmetric);
}

// The multiplier rows into the matrix and the prescribed values into every
// right-hand-side column.
bool ConstraintSystem(const TFemCostraint* constraint, TSolMatrix* matrix, TMatrix& rhs)
{
  if (constraint == nullptr)
    return true;
  if (matrix != nullptr)
    constraint->AddToMatrix(*matrix);
  constraint->SetRightHandSide(rhs);
  return true;
}

// The freedoms that later freedom attributes of the same node and case
// name in the same axes: the later restraint or value replaces this one's,
// so that one freedom never gets two rows.
int FreedomsNamedLater(const TFemNodeFreedom& self)
{
  TFemModel* model = BoundModel();
  const AttributeClassInfo* info = AttributeClassOfRow(kNodeFreedomRow);
  if (model == nullptr || info == nullptr)
    return 0;
  const AttributeTableArray& tables = model->attributeTables[kNodeEntity];
  if (info->tableIndex < 0 || info->tableIndex >= static_cast<int>(tables.size()) ||
      !tables[info->tableIndex])
    return 0;
  AttributeTable& table = *tables[info->tableIndex];
  // A sorted table holds a node's attributes together, in the order given.
  const bool sorted = !table.NeedsSorting();
  int position = 0;
  if (sorted && table.FindFirst(self.entityIndex, position) == nullptr)
    return 0;
  int taken = 0;
  bool after = false;
  for (int i = position; i < table.Count(); ++i) {
    const auto* other = static_cast<const TFemNodeFreedom*>(table.At(i));
    if (other->entityIndex != self.entityIndex) {
      if (sorted)
        break;
      continue;
    }
    if (other == &self)
      after = true;
    else if (after && other->freedomCase == self.freedomCase && other->coordSys == self.coordSys)
      taken |= other->restrainedMask | other->enforcedMask;
  }
  return taken;
}

} // namespace

// ---------------------------------------------------------- TFemNodeFreedom

TFemNodeFreedom::TFemNodeFreedom() = default;
TFemNodeFreedom::~TFemNodeFreedom() = default;

bool TFemNodeFreedom::SetValues(int, int kase, const double* values, const bool* flags, int table)
{
  restrainedMask = enforcedMask = 0;
  enforcedValues.clear();
  for (int i = 0; flags != nullptr && i < kNodeFreedomCount; ++i) {
    if (!flags[i])
      continue;
    const double value = values != nullptr ? values[i] : 0.0;
    if (value == 0.0) {
      restrainedMask |= 1 << i;
    } else {
      enforcedMask |= 1 << i;
      enforcedValues.push_back(value);
    }
  }
  freedomCase = kase;
  coordSys = table;
  return true;
}

bool TFemNodeFreedom::GetValues(int*, int* kase, double* values, bool* flags, int* table) const
{
  if (kase != nullptr)
    *kase = freedomCase;
  if (table != nullptr)
    *table = coordSys;
  // As SetValues takes them: a freedom held at 0 or at its enforced value.
  if (flags != nullptr)
    for (int i = 0; i < kNodeFreedomCount; ++i)
      flags[i] = ((restrainedMask | enforcedMask) & (1 << i)) != 0;
  if (values != nullptr)
    GetEnforcedValues((1 << kNodeFreedomCount) - 1, values, kNodeFreedomCount);
  return true;
}

void TFemNodeFreedom::SetEnforced(int mask, const double* values, int count)
{
  enforcedMask = mask;
  enforcedValues.assign(values, values + (values != nullptr && count > 0 ? count : 0));
}

bool TFemNodeFreedom::GetEnforcedValues(int mask, double* values, int count) const
{
  for (int i = 0; i < count; ++i)
    values[i] = 0.0;
  bool written = false;
  int position = 0, stored = 0;
  for (int f = 0; f < 32; ++f) {
    const int bit = 1 << f;
    const bool enforced = (enforcedMask & bit) != 0;
    if ((mask & bit) != 0) {
      if (enforced && position < count && stored < static_cast<int>(enforcedValues.size())) {
        values[position] = enforcedValues[stored];
        written = true;
      }
      ++position;
    }
    if (enforced)
      ++stored;
  }
  return written;
}

const TFemCoordSys* TFemNodeFreedom::GetCoordSys() const
{
  return BoundCoordSys(coordSys);
}

bool TFemNodeFreedom::BuildConstraints(int& nextRow, TGraphLink* graph)
{
  m_constraint.reset();
  // Like the restraints, values of another freedom case have no effect.
  const TFemModel* model = BoundModel();
  if (model != nullptr && freedomCase != model->activeFreedomCase)
    return true;
  // In axes of their own, restrained freedoms are rows too (value 0).
  const bool turned = coordSys != 0;
  const int taken = FreedomsNamedLater(*this);
  std::vector<double> values;
  int mask = 0, stored = 0;
  for (int f = 0; f < 32; ++f) {
    const int bit = 1 << f;
    double value = 0.0;
    if ((enforcedMask & bit) != 0)
      value = stored < static_cast<int>(enforcedValues.size()) ? enforcedValues[stored++] : 0.0;
    else if (!turned || (restrainedMask & bit) == 0)
      continue;
    if ((taken & bit) != 0)
      continue;
    mask |= bit;
    values.push_back(value);
  }
  if (mask == 0)
    return true;
  return MakeConstraint(m_constraint, entityIndex, coordSys, mask, values, nextRow, graph);
}

bool TFemNodeFreedom::AddToPattern(int& counter, int* rowStarts, SparsePattern* pattern)
{
  return ConstraintPattern(m_constraint.get(), counter, rowStarts, pattern);
}

bool TFemNodeFreedom::AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix&)
{
  return ConstraintSystem(m_constraint.get(), matrix, rhs);
}

// ------------------------------------------------------------ TFemNodeForce

bool TFemNodeForce::SetValues(int, int kase, const double* values, const bool*, int)
{
  loadCase = kase;
  if (values == nullptr)
    return false;
  const int count = static_cast<int>(values[1]);
  SetComponents(values + 2, count, static_cast<int>(values[0]));
  return true;
}

bool TFemNodeForce::ValuesFit(const double* values) const
{
  if (values == nullptr)
    return true;
  constexpr double kMasks = (1 << kNodeFreedomCount) - 1;
  if (!IsWholeIn(values[0], 1.0, kMasks))
    return false;
  return values[1] == std::popcount(static_cast<unsigned>(values[0]));
}

bool TFemNodeForce::GetValues(int*, int* kase, double* values, bool*, int*) const
{
  if (kase != nullptr)
    *kase = loadCase;
  if (values != nullptr) {
    values[0] = freedomMask;
    values[1] = static_cast<double>(components.size());
    for (size_t i = 0; i < components.size(); ++i)
      values[2 + i] = components[i];
  }
  return true;
}

void TFemNodeForce::SetComponents(const double* values, int count, int mask)
{
  components.assign(values, values + (count > 0 ? count : 0));
  freedomMask = mask;
}

bool TFemNodeForce::GetMatrix(int kind, TMatrix& out, bool, int step)
{
  if (kind != kStiffnessMatrix || components.empty())
    return false;
  const int n = static_cast<int>(components.size());
  return FillMatrix(out, components.data(), n, n, 1, LoadCaseTimeFactor(loadCase, step));
}

bool TFemNodeForce::AddToSystem(TSolMatrix*, TMatrix& rhs, TMatrix& known)
{
  if (components.empty())
    return false;
  const TFemNode* node = BoundNode(entityIndex);
  TFemTimeSchema& scheme = ActiveTimeScheme();
  // The components go with the freedoms of the mask in ascending order;
  // those the node does not carry are skipped.
  std::vector<int> equations(components.size(), kNoEquation);
  size_t i = 0;
  for (int f = 0; f < 32 && i < equations.size(); ++f)
    if ((freedomMask & (1 << f)) != 0)
      equations[i++] = node != nullptr ? node->GetEquation(f, 0, &scheme) : kNoEquation;
  TMatrix load;
  FormStepLoads(*this, load);
  scheme.AddKnownLoads(load, kLoadVector, equations.data(), loadCase, rhs, known);
  return true;
}

// ------------------------------------------------------------- TFemNodeTemp

bool TFemNodeTemp::SetValues(int, int kase, const double* values, const bool*, int)
{
  loadCase = kase;
  if (values == nullptr)
    return false;
  temperatureKind = static_cast<int>(values[0]);
  temperature = values[1];
  tableIndex = TableIndexFrom(values[2]);
  return true;
}

bool TFemNodeTemp::ValuesFit(const double* values) const
{
  constexpr double kLastKind = 4;
  return values == nullptr || IsWholeIn(values[0], 0.0, kLastKind);
}

const ValueTable* TFemNodeTemp::GetValueTable() const
{
  return BoundValueTable(tableIndex);
}

TFemNodeTemp::TFemNodeTemp() = default;
TFemNodeTemp::~TFemNodeTemp() = default;

bool TFemNodeTemp::FixesTemperature() const
{
  return temperatureKind == kFixedTemperature && TFemProblem::IsFieldAnalysis();
}

bool TFemNodeTemp::BuildConstraints(int& nextRow, TGraphLink* graph)
{
  m_constraint.reset();
  if (!FixesTemperature())
    return true;
  return MakeConstraint(m_constraint, entityIndex, 0, FreedomBit(kT), {temperature}, nextRow, graph);
}

bool TFemNodeTemp::AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix&)
{
  return !FixesTemperature() || ConstraintSystem(m_constraint.get(), matrix, rhs);
}

bool TFemNodeTemp::AddToPattern(int& counter, int* rowStarts, SparsePattern* pattern)
{
  return !FixesTemperature() || ConstraintPattern(m_constraint.get(), counter, rowStarts, pattern);
}

// ------------------------------------------------------- TFemNodeAxisValues

bool TFemNodeAxisValues::SetValues(int, int, const double* v, const bool* flags, int table)
{
  if (v != nullptr)
    for (int i = 0; i < 3; ++i)
      values[i] = v[i];
  rotational = flags != nullptr && flags[0];
  coordSys = table;
  return true;
}

bool TFemNodeAxisValues::GetValues(int*, int*, double* v, bool* flags, int* table) const
{
  if (v != nullptr)
    for (int i = 0; i < 3; ++i)
      v[i] = values[i];
  if (flags != nullptr)
    flags[0] = rotational;
  if (table != nullptr)
    *table = coordSys;
  return true;
}

bool TFemNodeAxisValues::FormMatrix(TMatrix& out, bool rotate) const
{
  out.Resize(3, 3);
  for (int i = 0; i < 3; ++i)
    out(i, i) = values[i];
  const TFemCoordSys* system = rotate && coordSys != 0 ? BoundCoordSys(coordSys) : nullptr;
  const TFemNode* node = BoundNode(entityIndex);
  if (system == nullptr || node == nullptr)
    return true;
  // Rᵀ D R with the system's base directions at the node.
  TMatrix r(3, 3), diagonal(out);
  const double p[3] = {node->x, node->y, node->z};
  system->GetRotation(p, r, true);
  return CongruentTransform(r, diagonal, out);
}

int TFemNodeAxisValues::AxisEquations(bool rotations, int* equations) const
{
  return NodeAxisEquations(entityIndex, rotations, equations);
}

bool TFemNodeAxisValues::AddMatrix(int type, TSolMatrix* matrix, TMatrix& rhs, TMatrix& known, bool rotations)
{
  TMatrix m;
  if (!GetMatrix(type, m, false, 0))
    return false;
  int equations[3];
  AxisEquations(rotations, equations);
  return AddNodeMatrix(m, type, equations, matrix, rhs, known);
}

// -------------------------------------------------------- TFemNodeStiffness

bool TFemNodeStiffness::Prepare(TFemTimeSchema* scheme)
{
  if (TFemNode* node = BoundNode(entityIndex))
    node->dof->AddFreedoms(kTranslations | kRotations, scheme);
  return true;
}

bool TFemNodeStiffness::GetMatrix(int kind, TMatrix& out, bool, int)
{
  return kind == kStiffnessMatrix && FormMatrix(out, true);
}

bool TFemNodeStiffness::AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known)
{
  return AddMatrix(kStiffnessMatrix, matrix, rhs, known, rotational);
}

bool TFemNodeStiffness::AddToPattern(int& counter, int*, SparsePattern* pattern)
{
  if (coordSys == 0)
    return true;
  int e[3];
  AxisEquations(rotational, e);
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b) {
      if (e[a] < 0 || e[b] < 0 || e[a] == e[b])
        continue;
      if (pattern != nullptr)
        pattern->SetColumnIndex(e[a] < e[b] ? e[a] : e[b], e[a] < e[b] ? e[b] : e[a], counter);
      ++counter;
    }
  return true;
}

// ------------------------------------------------------------- TFemNodeMass

bool TFemNodeMass::GetMatrix(int kind, TMatrix& out, bool, int)
{
  return kind == kMassMatrix && FormMatrix(out, true);
}

bool TFemNodeMass::AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known)
{
  return AddMatrix(kMassMatrix, matrix, rhs, known, rotational);
}

// ---------------------------------------------------------- TFemNodeDamping

bool TFemNodeDamping::SetValues(int, int, const double* v, const bool*, int table)
{
  if (v != nullptr)
    for (int i = 0; i < 3; ++i)
      values[i] = v[i];
  extra = table;
  return true;
}

bool TFemNodeDamping::GetValues(int*, int*, double* v, bool*, int* table) const
{
  if (v != nullptr)
    for (int i = 0; i < 3; ++i)
      v[i] = values[i];
  if (table != nullptr)
    *table = extra;
  return true;
}

bool TFemNodeDamping::GetMatrix(int kind, TMatrix& out, bool, int)
{
  if (kind != kDampingMatrix)
    return false;
  // Dampers act along the global axes: never rotated.
  out.Resize(3, 3);
  for (int i = 0; i < 3; ++i)
    out(i, i) = values[i];
  return true;
}

bool TFemNodeDamping::AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known)
{
  TMatrix m;
  GetMatrix(kDampingMatrix, m, false, 0);
  int equations[3];
  NodeAxisEquations(entityIndex, false, equations);
  return AddNodeMatrix(m, kDampingMatrix, equations, matrix, rhs, known);
}

} // namespace Tarq
