/*
 * Connects elements to the global equation system and to their nodes and properties in the bound
 * model. PrepareIntegrator binds the type's integrator and with it the DoF layout; once the nodes
 * have equation numbers, BuildEquationList maps each DoF to its equation, and the scatter and
 * gather methods work through that list. The sign of a number carries the meaning: zero or above
 * is a free equation, below zero the negated row of a known value, and kNoEquation neither. Node
 * and property positions are looked up again at each use, so a missing one shows up as null there.
 */
#include "solver/elements/FemEntities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "solver/core/Failures.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/SolMatrix.h"
#include "solver/core/Trace.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shape.h"
#include "solver/integrators/ElementIntegrator.h"

namespace Tarq {

namespace {

// Elements with more nodes than this are refused by the adjacency build.
constexpr int kMaxElementNodes = 27;

// The member pointer selects one of the model's three property tables, so a single bounds check
// serves the three families. The default property index of -1 gives null, as does having no bound
// model.
TFemProperty* PropertyAt(std::vector<std::unique_ptr<TFemProperty>> TFemModel::*table, int index)
{
  const TFemModel* model = BoundModel();
  if (model == nullptr || index < 0 || index >= static_cast<int>((model->*table).size()))
    return nullptr;
  return (model->*table)[index].get();
}

TFemNode* NodeAt(int position)
{
  const TFemModel* model = BoundModel();
  if (model == nullptr || position < 0 || position >= static_cast<int>(model->nodes.size()))
    return nullptr;
  return model->nodes[position].get();
}

bool InMatrix(const TMatrix& m, int row, int column)
{
  return row >= 0 && row < m.Rows() && column >= 0 && column < m.Cols();
}

int Levels(const TFemTimeSchema* scheme)
{
  return EquationsPerFreedom(scheme);
}

// The equation of a node's freedom at a level, `levels` equations to a
// freedom; kNoEquation when the node has none.
int EquationOf(const TFemNode& node, int freedom, int level, int levels)
{
  const int position = node.dof->IndexOfFreedom(freedom);
  const std::vector<int>& numbers = node.dof->EquationNumbers();
  // Levels run fastest: with 2 levels, the freedom at position 3 owns entries 6 and 7. The sign of
  // the position needs its own test below, because position -1 at level 1 with one level would
  // give entry 0, which is in range.
  const int entry = level + levels * position;
  if (position < 0 || level < 0 || entry >= static_cast<int>(numbers.size()))
    return kNoEquation;
  return numbers[entry];
}

// Components this close to 1 or 0 become exactly 1 or 0 after a rotation.
void SnapComponent(double& v)
{
  if (std::fabs(v - 1.0) <= 1e-16)
    v = 1.0;
  else if (std::fabs(v) <= 1e-16)
    v = 0.0;
}

// The integrator forms a matrix of the element, which is scattered.
bool AssembleFormed(const TFemElement& element, TSolMatrix& matrix, bool (TFemElementIntegrator::*form)(),
                    bool (TFemElementIntegrator::*get)(TMatrix*&))
{
  // The two member pointers pick stiffness or mass. True means that an integrator was bound, not
  // that anything was added: if it yields no matrix, the global matrix stays as it was.
  TFemElementIntegrator* integrator = element.integrator;
  TMatrix* formed = nullptr;
  if (integrator == nullptr)
    return false;
  (integrator->*form)();
  if ((integrator->*get)(formed) && formed != nullptr)
    element.AssembleMatrix(matrix, *formed);
  return true;
}

} // namespace

// ------------------------------------------------------------ NeighbourList

void NeighbourList::Reserve(int more)
{
  // Capacity counts the two header words, so a new list of 20 words holds 18 items; asking for 19
  // needs 21 words and grows it to 40. Word 1 has to be updated with the resize, since Capacity
  // reads that word and not the vector's size.
  int capacity = Capacity();
  while (Count() + 2 + more > capacity)
    capacity += kGrowth;
  if (capacity != Capacity()) {
    m_words.resize(static_cast<size_t>(capacity), 0);
    m_words[1] = capacity;
  }
}

void NeighbourList::Append(int item)
{
  Reserve(1);
  m_words[2 + m_words[0]] = item;
  ++m_words[0];
}

void NeighbourList::SortDescendingUnique()
{
  int* first = m_words.data() + 2;
  int* last = first + Count();
  // Sorting comes first because std::unique drops only adjacent repeats: 5, 3, 5 becomes 5, 5, 3
  // and then 5, 3 with a count of 2. The capacity is unchanged.
  std::sort(first, last, [](int a, int b) { return a > b; });
  m_words[0] = static_cast<int>(std::unique(first, last) - first);
}

// ----------------------------------------------------------------- TFemNode

void TFemNode::GetValues(TVector& out, const TMatrix& solution, int column) const
{
  const std::vector<int>& numbers = dof->EquationNumbers();
  out.Resize(dof->EntryCount());
  // Bounded by both lengths, so DoFs that have no equation number yet are not read.
  for (int i = 0; i < out.Length() && i < static_cast<int>(numbers.size()); ++i)
    if (numbers[i] >= 0 && InMatrix(solution, numbers[i], column))
      out[i] = solution(numbers[i], column);
}

void TFemNode::GetAllValues(TVector& out, const TMatrix& values, int column) const
{
  const std::vector<int>& numbers = dof->EquationNumbers();
  out.Resize(dof->EntryCount());
  for (int i = 0; i < out.Length() && i < static_cast<int>(numbers.size()); ++i) {
    // kNoEquation is the smallest int and has no positive counterpart, so it is caught before
    // std::abs and turned into a row that InMatrix rejects. A constrained DoF numbered -4 reads
    // row 4.
    const int row = numbers[i] == kNoEquation ? -1 : std::abs(numbers[i]);
    if (InMatrix(values, row, column))
      out[i] = values(row, column);
  }
}

TFemNodeTemp* TFemNode::FindGlobalEntry(int kase) const
{
  const TFemModel* model = BoundModel();
  const AttributeClassInfo* info = AttributeClassOfRow(kNodeTempRow);
  if (firstTemperature < 0 || model == nullptr || info == nullptr)
    return nullptr;
  const AttributeTableArray& tables = model->attributeTables[kNodeEntity];
  if (info->tableIndex >= static_cast<int>(tables.size()))
    return nullptr;
  const AttributeTable& table = *tables[info->tableIndex];
  // A node's entries must lie next to each other in the table, with firstTemperature at the first
  // of them: the scan stops at the first entry of another node. Reordering the table therefore
  // means setting firstTemperature again.
  for (int p = firstTemperature; p < table.Count() && table.At(p)->entityIndex == index; ++p) {
    auto* temperature = static_cast<TFemNodeTemp*>(table.At(p));
    if (temperature->loadCase == kase)
      return temperature;
  }
  return nullptr;
}

int TFemNode::GetEquation(int freedom, int level, const TFemTimeSchema* scheme) const
{
  return EquationOf(*this, freedom, level, Levels(scheme));
}

// -------------------------------------------------------------- TFemElement

bool TFemElement::SetNodes(const int* positions, int count)
{
  if (positions == nullptr || count < 2)
    return false;
  // A later call may name more nodes than the first: the list follows.
  nodes.assign(positions, positions + count);
  return true;
}

int TFemElement::BeginCompute(TFemProblem* problem)
{
  // Elements of one type share the integrator, so it should be released by EndCompute before the
  // next element of that type is prepared.
  return integrator != nullptr ? integrator->Prepare(this, problem) : 0;
}

void TFemElement::EndCompute()
{
  if (integrator != nullptr)
    integrator->Release();
}

bool TFemElement::AssembleStiffness(TSolMatrix& matrix)
{
  return AssembleFormed(*this, matrix, &TFemElementIntegrator::FormSystemMatrix,
                        &TFemElementIntegrator::GetSystemMatrix);
}

bool TFemElement::AssembleLoads(TMatrix& rhs, TMatrix& known)
{
  if (integrator == nullptr)
    return false;
  // Loads are not scattered here as the matrices are: the integrator receives both global matrices
  // and adds to them one column at a time.
  for (int c = 0; c < rhs.Cols(); ++c)
    integrator->FormRightHandSide(rhs, known, c);
  return true;
}

bool TFemElement::AssembleMass(TSolMatrix& matrix)
{
  return AssembleFormed(*this, matrix, &TFemElementIntegrator::FormMass,
                        &TFemElementIntegrator::GetMassMatrix);
}

int TFemElement::GetDoFCount() const
{
  return dof != nullptr ? dof->EntryCount() : 0;
}

int TFemElement::AppendNeighbourNodes(int position, std::unique_ptr<NeighbourList>& list) const
{
  if (!list)
    list = std::make_unique<NeighbourList>();
  const int count = GetNodeCount();
  // Protects the fixed array below. The list has already been made by now, so it is not null even
  // when -1 is returned.
  if (count > kMaxElementNodes)
    return -1;
  int listed[kMaxElementNodes];
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (i != position)
      listed[n++] = nodes[i];
  // Reserving once for the whole batch avoids repeated growth. Nodes already listed by a
  // neighbouring element are appended again; SortDescendingUnique removes such repeats.
  list->Reserve(n);
  for (int i = 0; i < n; ++i)
    list->Append(listed[i]);
  return n;
}

void TFemElement::BuildEquationList(const TFemTimeSchema* scheme)
{
  // Without a layout the element still gets an empty list, so later scatters run and add nothing.
  // A count of 0 thus differs from the initial -1, which means that no list was ever built.
  activeDoFCount = 0;
  equations = std::make_unique<EquationList>();
  if (dof == nullptr)
    return;
  FillEquations(*dof, scheme, equations->equations);
  // `active` stores positions in the layout, not equation numbers: equations 4, -2, 7 give active
  // positions 0 and 2. Equation 0 counts as free.
  for (int k = 0; k < static_cast<int>(equations->equations.size()); ++k)
    if (equations->equations[k] >= 0)
      equations->active.push_back(k);
  activeDoFCount = static_cast<int>(equations->active.size());
}

bool TFemElement::FillEquations(const TFemElementDoF& layout, const TFemTimeSchema* scheme,
                                std::vector<int>& out) const
{
  // Filling the whole list first lets the loop skip a missing node and leave its entries at
  // kNoEquation.
  out.assign(static_cast<size_t>(layout.EntryCount()), kNoEquation);
  const std::vector<int>& offsets = layout.NodeOffsets();
  const std::vector<int>& codes = layout.Codes();
  const int levels = Levels(scheme);
  bool complete = true;
  for (int i = 0; i < layout.NodeCount(); ++i) {
    const TFemNode* node = GetNode(i);
    if (node == nullptr) {
      complete = false;
      continue;
    }
    // The last block has no following offset and ends at the entry count: with offsets 0 and 6 and
    // 12 entries, the second node takes entries 6 to 11.
    const int end = i + 1 < layout.NodeCount() ? offsets[i + 1] : layout.EntryCount();
    for (int p = offsets[i]; p < end; ++p) {
      const int code = codes[p];
      // The low 24 bits hold the freedom and the top four the level, so 0x10000003 is freedom 3 at
      // level 1. The mask after the shift removes the copied sign bits of a negative code. Bits 24
      // to 27 play no part in finding the equation.
      out[p] = EquationOf(*node, code & 0x00FFFFFF, (code >> 28) & 0xF, levels);
    }
  }
  return complete;
}

bool TFemElement::PrepareIntegrator(TFemProblem* problem, TFemTimeSchema* scheme)
{
  TFemProperty* property = GetProperty();
  // An integrator already bound is kept, so a changed property or node count takes effect only
  // once `integrator` has been set back to null.
  if (integrator == nullptr && property != nullptr)
    integrator = property->CreateIntegrator(this, problem);
  if (integrator == nullptr) {
    // No element of this node count serves the property in the analysis
    // (a shell of six to nine nodes among them).
    const int family = GetElementFamily();
    // Any family other than beam or plate is reported as a brick. The messages count elements from
    // 1, while the index starts at 0. In these strings a hex escape takes in every hex digit that
    // follows it, so \xE0 must not be followed directly by a digit or a letter from a to f.
    const char* name = family == kBeamFamily ? "Trave" : family == kPlateFamily ? "Piastra" : "Brick";
    if (property == nullptr) {
      ReportFailure(EntityFailure(ModelAPI_FailureNoProperty, family, index), {},
                    "\r\n%s %d senza propriet\xE0.", name, index + 1);
    } else {
      STarqFailure data = EntityFailure(ModelAPI_FailureNoElementKind, family, index);
      data.count = GetNodeCount();
      ReportFailure(data, {},
                    "\r\n%s %d di %d nodi: nessun elemento per la sua propriet\xE0 in questa analisi.", name,
                    index + 1, GetNodeCount());
    }
    return false;
  }
  // Runs on every call, also for an integrator bound earlier, because these nodes' freedoms must
  // be active before the equations are numbered.
  integrator->ActivateNodeFreedoms(this, scheme);
  return true;
}

int TFemElement::ComputeBandwidth(const TFemTimeSchema* scheme)
{
  equations.reset();
  BuildEquationList(scheme);
  if (activeDoFCount <= 0)
    return kNoBandwidth;
  // Active equations 12, 15 and 40 give 28. A single active equation gives 0, which is why an
  // element with none needs the separate value kNoBandwidth.
  int low = INT_MAX, high = INT_MIN;
  for (int k : equations->active) {
    low = std::min(low, equations->equations[k]);
    high = std::max(high, equations->equations[k]);
  }
  return high - low;
}

int TFemElement::AssembleMatrix(TSolMatrix& matrix, const TMatrix& element) const
{
  if (!equations)
    return 0;
  // `active` picks rows and columns of the element matrix and `equations` says where they go, so
  // the element matrix must be in layout order, not field by field.
  return matrix.AddElementMatrix(element, equations->equations.data(), equations->active.data(),
                                 static_cast<int>(equations->active.size()));
}

void TFemElement::GetValues(const TMatrix& solution, int column, TVector& out, int field, int level) const
{
  if (!equations || dof == nullptr)
    return;
  const std::vector<int>& eq = equations->equations;
  if (field == -1) {
    out.Resize(GetDoFCount());
    // The result keeps the full DoF count; constrained positions are not read from the solution
    // and hold what the resize left.
    for (int k : equations->active)
      if (k < out.Length() && InMatrix(solution, eq[k], column))
        out[k] = solution(eq[k], column);
    return;
  }
  const ElementField* record = dof->FindField(field);
  if (record == nullptr)
    return;
  const int levels = Levels(CurrentTimeScheme());
  const int count = static_cast<int>(record->positions.size()) / levels;
  out.Resize(count);
  for (int i = 0; i < count; ++i) {
    // The field's positions are stored with levels running fastest. With 2 levels, 12 positions
    // give 6 values, and level 1 reads positions 1, 3, 5 and so on. The current scheme must
    // therefore have as many levels as the one the field was coded with.
    const int q = record->positions[level + i * levels];
    if (q >= 0 && q < static_cast<int>(eq.size()) && eq[q] >= 0 && InMatrix(solution, eq[q], column))
      out[i] = solution(eq[q], column);
  }
}

void TFemElement::AddValues(const TVector& v, TMatrix& target, int column, TMatrix* known) const
{
  if (!equations)
    return;
  const std::vector<int>& eq = equations->equations;
  for (int k : equations->active)
    if (k < v.Length() && InMatrix(target, eq[k], column))
      target(eq[k], column) += v[k];
  if (known == nullptr)
    return;
  // Unlike the loop above, this one takes free DoFs too. With v = 5, equation 3 adds 5 to row 3 of
  // the target and subtracts 5 from row 3 of the known values, while equation -3 does only the
  // subtraction.
  for (int k = 0; k < static_cast<int>(eq.size()) && k < v.Length(); ++k) {
    const int row = eq[k] == kNoEquation ? -1 : std::abs(eq[k]);
    if (InMatrix(*known, row, column))
      (*known)(row, column) -= v[k];
  }
}

int TFemElement::AddSelectedValues(const TVector& v, TMatrix& target, int column,
                                   const std::vector<int>& positions, TMatrix* known) const
{
  if (!equations)
    return 0;
  AddSelectedEquationValues(equations->equations, v, target, column, positions, known);
  // This is the number of positions asked for, including those skipped for lack of an equation or
  // a row.
  return static_cast<int>(positions.size());
}

void AddSelectedEquationValues(const std::vector<int>& equations, const TVector& v, TMatrix& target,
                               int column, const std::vector<int>& positions, TMatrix* known)
{
  // v is packed: v[i] belongs to positions[i], not to DoF i as in AddValues. With equations 4 and
  // -2, positions {1} and v = {10}, row 2 of the known values drops by 10 and the target stays
  // unchanged. Here a free DoF never touches the known values.
  const int count = std::min(v.Length(), static_cast<int>(positions.size()));
  for (int i = 0; i < count; ++i) {
    const int p = positions[i];
    if (p < 0 || p >= static_cast<int>(equations.size()) || equations[p] == kNoEquation)
      continue;
    // kNoEquation was skipped above, so negating n cannot overflow.
    const int n = equations[p];
    if (n >= 0 && InMatrix(target, n, column))
      target(n, column) += v[i];
    else if (n < 0 && known != nullptr && InMatrix(*known, -n, column))
      (*known)(-n, column) -= v[i];
  }
}

void TFemElement::AssembleColumn(const double* v, TMatrix& target, int column) const
{
  if (!equations || target.Rows() == 0)
    return;
  const std::vector<int>& eq = equations->equations;
  // v is indexed by layout position, so a vector packed with only the active values would land in
  // the wrong rows.
  for (int k : equations->active)
    if (InMatrix(target, eq[k], column))
      target(eq[k], column) += v[k];
}

bool TFemElement::LoadNodeCoordinates(TFemShape& shape, int dimension) const
{
  for (int i = 0; i < GetNodeCount(); ++i) {
    const TFemNode* node = GetNode(i);
    if (node == nullptr)
      return false;
    // Shapes are shared between elements, so the coordinates must be loaded again for each element
    // before its shape is used. If a node is missing, the shape is left with a mix of new and
    // earlier coordinates.
    const double p[3] = {node->x, node->y, node->z};
    shape.SetNodeCoordinate(p, i, dimension);
  }
  return true;
}

bool TFemElement::LoadLocalFrame(TFemShape& shape, double* frame) const
{
  // The caller provides 12 doubles; the ones at 0, 5 and 10 form the diagonal of three rows of
  // four. Writing them first means the frame holds the global axes even when a node is missing and
  // the result is false.
  for (int k = 0; k < 12; ++k)
    frame[k] = (k == 0 || k == 5 || k == 10) ? 1.0 : 0.0;
  if (!LoadNodeCoordinates(shape, 3))
    return false;
  // A shape that builds no frame (the nine-node quadrilateral) writes
  // nothing, which leaves the global axes.
  shape.LocalFrame(frame, GetAngle());
  return true;
}

TFemNode* TFemElement::GetNode(int i) const
{
  if (i < 0 || i >= GetNodeCount())
    return nullptr;
  return NodeAt(nodes[i]);
}

double TFemElement::GetLength() const
{
  const TFemNode* a = GetNode(0);
  const TFemNode* b = GetNode(1);
  if (a == nullptr || b == nullptr)
    return 0.0;
  return std::sqrt((b->x - a->x) * (b->x - a->x) + (b->y - a->y) * (b->y - a->y) +
                   (b->z - a->z) * (b->z - a->z));
}

TFemNode* TFemElement::GetReferenceNode() const
{
  return NodeAt(GetReferenceNodeIndex());
}

bool TFemElement::ComputeBeamAxes(TMatrix& axes) const
{
  const TFemNode* a = GetNode(0);
  const TFemNode* b = GetNode(1);
  if (a == nullptr || b == nullptr)
    return false;
  const double p1[3] = {a->x, a->y, a->z};
  double a1[3], a2[3], a3[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
  NormalizeVector3D(a3);

  const int reference = GetReferenceNodeIndex();
  // A reference node that is one of the beam's own ends defines no plane with it and is ignored.
  // Both entries of `nodes` exist here, since GetNode found the two ends.
  const TFemNode* r = reference != nodes[0] && reference != nodes[1] ? GetReferenceNode() : nullptr;
  if (r == nullptr) {
    // Along global Z the horizontal perpendicular used in the other branch would have zero length,
    // so global Y is taken as axis 2 instead.
    const bool vertical = std::fabs(a3[0]) < 1e-8 && std::fabs(a3[1]) < 1e-8 &&
                          (std::fabs(a3[2] - 1.0) < 1e-8 || std::fabs(a3[2] + 1.0) < 1e-8);
    if (vertical) {
      a2[0] = 0.0, a2[1] = 1.0, a2[2] = 0.0;
    } else {
      // Horizontal and perpendicular to the beam: a beam along X, (1, 0, 0), gets axis 2 = (0, 1,
      // 0).
      a2[0] = -a3[1], a2[1] = a3[0], a2[2] = 0.0;
      NormalizeVector3D(a2);
    }
  } else {
    const double rp[3] = {r->x, r->y, r->z};
    double u[3], w[3];
    SubtractPoints(rp, p1, u);
    NormalizeVector3D(u);
    // The double cross product keeps the part of u that is perpendicular to the beam, so axis 2
    // points to the side of the reference node. That node has to lie off the beam's line, or no
    // such part remains.
    CrossProduct(u, a3, w);
    CrossProduct(a3, w, a2);
    NormalizeVector3D(a2);
  }
  // Axes 2 and 3 are perpendicular unit vectors, so their product needs no normalising.
  CrossProduct(a2, a3, a1);

  const double angle = GetAngle();
  if (angle != 0.0) {
    // Turns axes 1 and 2 about the beam by an angle in radians: after a quarter turn, axis 1 is
    // the old axis 2 and axis 2 the negated old axis 1. The results go to r1 and r2 because both
    // formulas need the unturned values.
    const double c = std::cos(angle), s = std::sin(angle);
    double r1[3], r2[3];
    for (int i = 0; i < 3; ++i) {
      r1[i] = c * a1[i] + s * a2[i];
      r2[i] = c * a2[i] - s * a1[i];
    }
    for (int i = 0; i < 3; ++i) {
      a1[i] = r1[i], a2[i] = r2[i];
      // The cosine of a quarter turn comes out near 6.1e-17 rather than 0; snapping clears such
      // residues. Axis 3 is not turned, but it is snapped in this branch as well.
      SnapComponent(a1[i]);
      SnapComponent(a2[i]);
      SnapComponent(a3[i]);
    }
  }
  axes.Resize(3, 3);
  for (int j = 0; j < 3; ++j) {
    axes(0, j) = a1[j];
    axes(1, j) = a2[j];
    axes(2, j) = a3[j];
  }
  return true;
}

bool TFemElement::BuildBeamTransformation(const TMatrix& axes, TMatrix& transformation) const
{
  if (axes.Rows() != 3 || axes.Cols() != 3)
    return false;
  transformation.Resize(12, 12);
  // The blocks start at 0, 3, 6 and 9: one for each triple of translations or rotations at the two
  // nodes.
  for (int block = 0; block < 12; block += 3)
    transformation.SetSubMatrix(block, block, axes, false);
  return true;
}

bool TFemElement::HasValidReferences(int nodeCount, int propertyCount) const
{
  for (int node : nodes)
    if (node < 0 || node >= nodeCount)
      return false;
  // The base class's family of -1 needs no property, while a beam, plate or brick with the default
  // index of -1 fails. An element without nodes passes the loop above.
  return GetElementFamily() < kBeamFamily || (propertyIndex >= 0 && propertyIndex < propertyCount);
}

// ---------------------------------------------------------------- families

TFemProperty* TFemBeam::GetProperty() const
{
  return PropertyAt(&TFemModel::beamProperties, propertyIndex);
}

TFemProperty* TFemPlate::GetProperty() const
{
  return PropertyAt(&TFemModel::plateProperties, propertyIndex);
}

const TPlateElasticProperty* TFemPlate::GetElasticProperty() const
{
  TFemProperty* property = GetProperty();
  // A coupled plate keeps its thickness and analysis in its skeleton.
  if (const auto* coupled = dynamic_cast<const TFemProperty_u_p*>(property))
    return dynamic_cast<const TPlateElasticProperty*>(coupled->Elastic());
  // dynamic_cast of a null pointer gives null, so a missing property ends the same way as one of
  // another class.
  return dynamic_cast<const TPlateElasticProperty*>(property);
}

double TFemPlate::GetThickness(bool second) const
{
  const TPlateElasticProperty* property = GetElasticProperty();
  if (property == nullptr)
    return 0.0;
  return second ? property->bendingThickness : property->membraneThickness;
}

bool TFemPlate::PrepareLocalFrame(double* frame)
{
  // The layout is bound by PrepareIntegrator; before that the result is false and the frame is
  // untouched. On success the shared shape is left holding this plate's coordinates.
  TFemShape* shape = dof != nullptr ? dof->FindFieldShape(kPrimaryField) : nullptr;
  return shape != nullptr && LoadLocalFrame(*shape, frame);
}

TFemProperty* TFemBrick::GetProperty() const
{
  return PropertyAt(&TFemModel::brickProperties, propertyIndex);
}

} // namespace Tarq
