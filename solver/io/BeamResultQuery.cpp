/*
 * Beam result records are laid out, built and evaluated here. BeamLoadSummary gathers load
 * contributions and BuildRecord packs them into one byte buffer, with the end forces left at zero
 * for SetEndForces to fill in. ComputeOffsets derives the place of each sub-block from the
 * header's counts, so the packing order in BuildRecord and the order there must stay the same. To
 * answer a query, TBeamResult attaches a BeamResultView to a stored record, loads node
 * displacements where they are needed, and hands the view to a BeamEvaluator. The evaluator works
 * out section forces from the first end's forces and the loads before the section, and
 * displacements from the end displacements plus the deflections under load.
 */
#include "solver/io/BeamResultQuery.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "solver/core/FemModel.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Shapes.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultManager.h"
#include "solver/io/ResultRecord.h"

namespace Tarq {

namespace {

// Values per section or node: three forces and three moments, or three translations and three
// rotations.
constexpr int kRow = 6;
// Doubles per item of each sub-block but the foundation, the stations and
// the end forces.
constexpr int kDistributedValues = 8;
// The position along the beam, then one component for each of the three local axes.
constexpr int kConcentratedValues = 4;
// Only entries 2 and 3 are read in the evaluations below, as the shape parameters of the first and
// second bending plane.
constexpr int kFoundationValues = 4;

// Copies the bytes instead of casting the pointer, since a field may sit at an address not aligned
// for T and a cast would also break the aliasing rules.
template <class T> T ReadField(const unsigned char* at)
{
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// T decides how many bytes are written, so callers cast to the field's exact width; a size_t
// passed as it is would run over the neighbouring fields.
template <class T> void WriteField(unsigned char* at, T value)
{
  std::memcpy(at, &value, sizeof value);
}

// Sub-block offsets from the header's counts; false when a count is
// negative. The last entry but one is the stations, the last the end
// forces; `end` receives the offset just past the end forces.
bool ComputeOffsets(const unsigned char* header, int* offsets, int64_t& end)
{
  const int32_t flags = ReadField<int32_t>(header + kBeamFlagsField);
  // In the order of the sub-blocks, counted in doubles. The 32-bit counts are widened before they
  // are multiplied, so a large item count cannot overflow.
  const int64_t counts[] = {
      (flags & (kBeamFoundation1 | kBeamFoundation2)) != 0 ? kFoundationValues : 0,
      ReadField<uint16_t>(header + kBeamReleaseCountField),
      int64_t{ReadField<int32_t>(header + kBeamDistributedField)} * kDistributedValues,
      int64_t{ReadField<int32_t>(header + kBeamDistributed2Field)} * kDistributedValues,
      int64_t{ReadField<int32_t>(header + kBeamForcesField)} * kConcentratedValues,
      int64_t{ReadField<int32_t>(header + kBeamMomentsField)} * kConcentratedValues,
  };
  const int32_t stations = ReadField<int32_t>(header + kBeamStationsField);
  int64_t position = kBeamHeaderBytes;
  for (int i = 0; i < kBeamStationBlock; ++i) {
    if (counts[i] < 0)
      return false;
    // An empty block gets -1, which GetSubBlock turns into null. The running position stays in 64
    // bits and only the stored offset is capped. With two releases and one distributed load, the
    // releases start right after the header, the load 16 bytes on and the stations 64 bytes after
    // that.
    offsets[i] = counts[i] > 0 ? static_cast<int>(std::min<int64_t>(position, INT32_MAX)) : -1;
    position += 8 * counts[i];
  }
  if (stations < 0)
    return false;
  // Stations and end forces get an offset even when there are no stations, unlike the blocks
  // above.
  offsets[kBeamStationBlock] = static_cast<int>(std::min<int64_t>(position, INT32_MAX));
  position += 8 * int64_t{stations};
  offsets[kBeamEndForceBlock] = static_cast<int>(std::min<int64_t>(position, INT32_MAX));
  end = position + 8 * kBeamEndForceCount;
  return true;
}

// How many values of each kind a contribution announces, in value order.
struct ContributionCounts {
  // Counted in doubles, not in items: one concentrated force gives 4 here.
  int foundation = 0;
  int releases = 0;
  int items[4] = {};
  int Total() const { return foundation + releases + items[0] + items[1] + items[2] + items[3]; }
};

} // namespace

// Length implied by the header's counts, including the bytes before the header, or -1 when a count
// is negative. Only header fields are read, so the sub-blocks themselves need not be filled in
// yet.
int64_t BeamRecordBytes(const unsigned char* record)
{
  int offsets[kBeamSubBlockCount];
  int64_t end = 0;
  if (!ComputeOffsets(record + kBeamHeaderStart, offsets, end))
    return -1;
  return kBeamHeaderStart + end;
}

// --------------------------------------------------------- BeamLoadSummary

void BeamLoadSummary::Clear()
{
  std::memset(header, 0, sizeof header);
  for (std::vector<double>* array : {&foundation, &releases, &distributed, &distributed2, &forces, &moments})
    array->clear();
}

int32_t BeamLoadSummary::Int(int field) const
{
  return ReadField<int32_t>(header + field);
}

void BeamLoadSummary::SetInt(int field, int32_t value)
{
  WriteField(header + field, value);
}

uint16_t BeamLoadSummary::Short(int field) const
{
  return ReadField<uint16_t>(header + field);
}

void BeamLoadSummary::SetShort(int field, uint16_t value)
{
  WriteField(header + field, value);
}

double BeamLoadSummary::Double(int field) const
{
  return ReadField<double>(header + field);
}

void BeamLoadSummary::SetDouble(int field, double value)
{
  WriteField(header + field, value);
}

// Adds one contribution, whose values follow each other in the order foundation, releases,
// distributed, distributed2, forces, moments. Load items pile up over successive calls, while
// foundation and release values replace those merged earlier.
bool BeamLoadSummary::Merge(const unsigned char* contribution, const double* values, int n)
{
  const int32_t flags = ReadField<int32_t>(contribution + kBeamFlagsField);
  ContributionCounts counts;
  if ((flags & (kBeamFoundation1 | kBeamFoundation2)) != 0)
    counts.foundation = kFoundationValues;
  // Without the release flag the count is ignored, so a leftover number there does not shift the
  // values that follow.
  if ((flags & kBeamReleased) != 0)
    counts.releases = ReadField<uint16_t>(contribution + kBeamReleaseCountField);
  const int itemFields[4] = {kBeamDistributedField, kBeamDistributed2Field, kBeamForcesField,
                             kBeamMomentsField};
  const int itemValues[4] = {kDistributedValues, kDistributedValues, kConcentratedValues,
                             kConcentratedValues};
  // A nonzero count announces a single item, whatever its size: a distributed load and a
  // concentrated force together take 8 + 4 = 12 values.
  for (int k = 0; k < 4; ++k)
    if (ReadField<int32_t>(contribution + itemFields[k]) != 0)
      counts.items[k] = itemValues[k];
  // Checked before anything is changed, so a refused contribution leaves the summary as it was.
  // Surplus values are accepted and ignored.
  if (n < counts.Total() || (counts.Total() > 0 && values == nullptr))
    return false;

  // Flags accumulate by OR, so one set by an earlier contribution stays set.
  SetInt(kBeamFlagsField, Int(kBeamFlagsField) | flags);
  const double* next = values;
  if (counts.foundation > 0) {
    foundation.assign(next, next + counts.foundation);
    next += counts.foundation;
  }
  // Tests the flag and not the count, so a released contribution with no values still replaces the
  // mask and empties the earlier values.
  if ((flags & kBeamReleased) != 0) {
    SetShort(kBeamReleaseCountField, static_cast<uint16_t>(counts.releases));
    SetShort(kBeamReleaseMaskField, ReadField<uint16_t>(contribution + kBeamReleaseMaskField));
    releases.assign(next, next + counts.releases);
    next += counts.releases;
  }
  std::vector<double>* arrays[4] = {&distributed, &distributed2, &forces, &moments};
  for (int k = 0; k < 4; ++k)
    if (counts.items[k] > 0) {
      SetInt(itemFields[k], Int(itemFields[k]) + 1);
      arrays[k]->insert(arrays[k]->end(), next, next + counts.items[k]);
      next += counts.items[k];
    }
  return true;
}

// Writes the summary as a complete record into buffer, replacing its contents. The summary's own
// header is left alone; the counts are corrected in a copy.
void BeamLoadSummary::BuildRecord(int32_t kind, const std::vector<double>& stations,
                                  std::vector<unsigned char>& buffer) const
{
  unsigned char copy[kBeamHeaderBytes];
  std::memcpy(copy, header, sizeof copy);
  // The counts say what the arrays hold, so that the record describes
  // itself whatever was merged.
  const int32_t flags = ReadField<int32_t>(copy + kBeamFlagsField);
  // The same test as in ComputeOffsets. If the two differed, a reader would look for every later
  // block 32 bytes away from where it was written.
  const bool founded = (flags & (kBeamFoundation1 | kBeamFoundation2)) != 0;
  // The arrays hold plain doubles, so 16 of them in distributed make 2 items.
  WriteField(copy + kBeamDistributedField, static_cast<int32_t>(distributed.size() / kDistributedValues));
  WriteField(copy + kBeamDistributed2Field, static_cast<int32_t>(distributed2.size() / kDistributedValues));
  WriteField(copy + kBeamForcesField, static_cast<int32_t>(forces.size() / kConcentratedValues));
  WriteField(copy + kBeamMomentsField, static_cast<int32_t>(moments.size() / kConcentratedValues));
  WriteField(copy + kBeamStationsField, static_cast<int32_t>(stations.size()));
  WriteField(copy + kBeamReleaseCountField, static_cast<uint16_t>(releases.size()));

  // A foundation flag without merged values still yields four zeros, because the reader expects
  // the block as soon as the flag is set. Without the flag the block is empty even if values are
  // held.
  std::vector<double> foundationValues(founded ? kFoundationValues : 0, 0.0);
  std::copy_n(foundation.begin(), std::min(foundation.size(), foundationValues.size()),
              foundationValues.begin());
  const std::vector<double>* blocks[] = {&foundationValues, &releases, &distributed, &distributed2,
                                         &forces,           &moments,  &stations};
  // The end forces have no vector among the blocks; their room is counted here and stays at the
  // tail.
  size_t doubles = kBeamEndForceCount;
  for (const std::vector<double>* block : blocks)
    doubles += block->size();
  const size_t length = kBeamHeaderStart + kBeamHeaderBytes + 8 * doubles;
  // Zeroes the whole buffer, which gives the end forces their initial value and clears any bytes
  // that are not written below.
  buffer.assign(length, 0);
  WriteField(buffer.data(), kind);
  WriteField(buffer.data() + 4, static_cast<int32_t>(length));
  std::memcpy(buffer.data() + kBeamHeaderStart, copy, sizeof copy);
  unsigned char* at = buffer.data() + kBeamHeaderStart + kBeamHeaderBytes;
  for (const std::vector<double>* block : blocks) {
    // An empty vector may return a null pointer from data(), which memcpy does not allow even for
    // zero bytes.
    if (!block->empty())
      std::memcpy(at, block->data(), 8 * block->size());
    at += 8 * block->size();
  }
}

// ---------------------------------------------------------- BeamResultView

void BeamResultView::Attach(TFemElement* element, unsigned char* record)
{
  // Both pointers are kept without copying, so the element and the record must outlive the view.
  m_element = element;
  m_record = record;
  std::fill(std::begin(m_frame), std::end(m_frame), 0.0);
  std::fill(std::begin(m_offsets), std::end(m_offsets), -1);
  int64_t end = 0;
  // ComputeOffsets may have stored some offsets before it met a negative count, so they are reset
  // to leave no block reachable.
  if (record != nullptr && !ComputeOffsets(record + kBeamHeaderStart, m_offsets, end))
    std::fill(std::begin(m_offsets), std::end(m_offsets), -1);
}

// Null when no record is attached, the index is out of range or the block is empty. The pointer
// leads into the attached record, so writing through it changes the record.
unsigned char* BeamResultView::GetSubBlock(int i) const
{
  if (m_record == nullptr || i < 0 || i >= kBeamSubBlockCount || m_offsets[i] < 0)
    return nullptr;
  return m_record + kBeamHeaderStart + m_offsets[i];
}

// An absent block reads as zero. The index k is not compared with the block's size, so the caller
// has to keep within the count in the header.
double BeamResultView::Value(int subBlock, int k) const
{
  const unsigned char* block = GetSubBlock(subBlock);
  return block != nullptr ? ReadField<double>(block + 8 * k) : 0.0;
}

// The header readers go straight to the record, so one must be attached; unlike Value they have no
// fallback.
int32_t BeamResultView::HeaderInt(int field) const
{
  return ReadField<int32_t>(m_record + kBeamHeaderStart + field);
}

uint16_t BeamResultView::HeaderShort(int field) const
{
  return ReadField<uint16_t>(m_record + kBeamHeaderStart + field);
}

double BeamResultView::HeaderDouble(int field) const
{
  return ReadField<double>(m_record + kBeamHeaderStart + field);
}

void BeamResultView::SetEndForces(const double* forces)
{
  if (unsigned char* block = GetSubBlock(kBeamEndForceBlock))
    std::memcpy(block, forces, 8 * kBeamEndForceCount);
}

// Sets the frame and the displacements of both end nodes for one load case. On false the values
// may be partly filled, with the remainder zero, and are not to be evaluated.
bool BeamResultView::LoadNodeValues(TNodeResult* nodeBlock, int kase)
{
  m_nodeBlock = nodeBlock;
  std::fill(std::begin(m_nodeValues), std::end(m_nodeValues), 0.0);
  TMatrix axes;
  if (m_element == nullptr || nodeBlock == nullptr || !m_element->ComputeBeamAxes(axes))
    return false;
  // F is the transpose of the axes, whose rows are the local axes.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m_frame[3 * i + j] = axes(j, i);
  const int perNode = nodeBlock->ValuesPerNode();
  if (perNode <= 0)
    return false;
  // Takes a node's whole row, of which at most the first six values are kept.
  std::vector<double> row(static_cast<size_t>(perNode));
  for (int end = 0; end < 2; ++end) {
    const TFemNode* node = m_element->GetNode(end);
    if (node == nullptr || !nodeBlock->GetValues(node->index, kase, row.data()))
      return false;
    // Nodes with fewer than six values leave the others at zero: with three per node, entries 3 to
    // 5 and 9 to 11 stay 0.
    std::copy_n(row.begin(), std::min(perNode, kRow), m_nodeValues + kRow * end);
  }
  return true;
}

// ------------------------------------------------------------- evaluation

namespace {

// What the evaluations read of one record, the view attached.
class BeamEvaluator {
public:
  // The view is held by reference and must outlive the evaluator, and its element must be set
  // because the length comes from it. The end forces are copied here, so a later SetEndForces on
  // the view does not reach this evaluator.
  explicit BeamEvaluator(const BeamResultView& view)
      : m_view(view), m_flags(view.Flags()), m_length(view.Element()->GetLength()),
        m_axial(view.HeaderDouble(kBeamAxialField)), m_ei11(view.HeaderDouble(kBeamEI11Field)),
        m_ei22(view.HeaderDouble(kBeamEI22Field))
  {
    for (int k = 0; k < kBeamEndForceCount; ++k)
      m_end[k] = view.Value(kBeamEndForceBlock, k);
  }

  void Forces(double x, double* out) const;
  void Displacement(double xi, double* local6, double* global6) const;

  int Stations() const { return m_view.HeaderInt(kBeamStationsField); }
  double Station(int i) const { return m_view.Value(kBeamStationBlock, i); }
  double Length() const { return m_length; }

private:
  int Items(int field) const { return m_view.HeaderInt(field); }
  double Item(int block, int values, int item, int k) const { return m_view.Value(block, values * item + k); }
  bool Founded(int32_t flag) const { return (m_flags & flag) != 0; }
  // Node 1 then node 2: u1, u2, u3, theta1, theta2, theta3 in local axes.
  void LocalEndDisplacements(bool withReleases, double* d) const;
  void LoadDeflections(double x, double* u) const;

  const BeamResultView& m_view;
  int32_t m_flags;
  double m_length;
  double m_axial;
  double m_ei11;
  double m_ei22;
  double m_end[kBeamEndForceCount] = {};
};

double Dot4(const double* a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// Values and derivative rows of the foundation functions at x.
void FoundationShape(TFemShapeWinkler2& shape, double lambda, double length, double x, double* value,
                     double* d1, double* d2, double* d3)
{
  shape.SetParameters(lambda, length);
  shape.Evaluate(&x);
  const TMatrix& derivatives = shape.Derivatives();
  for (int k = 0; k < 4; ++k) {
    value[k] = shape.Value(k);
    d1[k] = derivatives(0, k);
    d2[k] = derivatives(1, k);
    d3[k] = derivatives(2, k);
  }
}

// Node displacements must be loaded in the view first. With releases, the movement of the released
// ends is added, giving the displacements of the beam's own ends instead of the nodes'.
void BeamEvaluator::LocalEndDisplacements(bool withReleases, double* d) const
{
  const double* f = m_view.Frame();
  const double* g = m_view.NodeValues();
  // Local = Fᵀ global, for the translations and the rotations of each node.
  for (int triple = 0; triple < 4; ++triple)
    for (int i = 0; i < 3; ++i)
      d[3 * triple + i] = f[i] * g[3 * triple] + f[3 + i] * g[3 * triple + 1] + f[6 + i] * g[3 * triple + 2];
  if (!withReleases || !Founded(kBeamReleased))
    return;
  const uint16_t mask = m_view.HeaderShort(kBeamReleaseMaskField);
  const int count = m_view.HeaderShort(kBeamReleaseCountField);
  // Release values are packed, one for each set bit in rising order. With bits 1 and 4 set, d[1]
  // gets the first value and d[4] the second.
  for (int k = 0, next = 0; k < kBeamEndForceCount && next < count; ++k)
    if ((mask & (1u << k)) != 0)
      d[k] += m_view.Value(kBeamReleaseBlock, next++);
}

// Section forces at distance x from the first end, found by equilibrium of the piece before x.
// Each bending plane that lies on a foundation is then overwritten from its displacements.
void BeamEvaluator::Forces(double x, double* out) const
{
  const double* r = m_end;
  // The moments carry the sign that makes their slope equal the shear. With r[0] = 5, r[4] = 3 and
  // x = 2, m is 3 - 10 = -7 and the row receives -m = 7, which is 5 * 2 - 3.
  double o0 = r[0], m = r[4] - x * r[0], o2 = r[1], n = x * r[1] + r[3], o4 = -r[2], o5 = -r[5];
  for (int i = 0; i < Items(kBeamDistributedField); ++i) {
    auto at = [&](int k) { return Item(kBeamDistributedBlock, kDistributedValues, i, k); };
    const double a = at(0), b = at(1), span = b - a;
    // Loaded length before x: zero ahead of the load, growing across it, then constant at b - a.
    const double d = x < a ? 0.0 : std::min(x, b) - a;
    // Resultant over the loaded part and its moment about x.
    auto shear = [&](double qa, double qb) {
      // For a load from 10 at a = 2 to 30 at b = 6, x = 4 gives d = 2 and 4 * 20 / 8 + 2 * 10 =
      // 30, the mean of 10 and 20 over a length of 2. A load of zero span skips the division by
      // span.
      return (span > 0.0 ? d * d * (qb - qa) / (2.0 * span) : 0.0) + d * qa;
    };
    auto moment = [&](double qa, double qb) {
      const double own = (span > 0.0 ? d * d * d * (qb - qa) / (6.0 * span) : 0.0) + d * d * qa / 2.0;
      // Beyond the load, own is the moment about b, so the resultant times the distance from b to
      // x is added. In the example above, x = 8 adds 80 * 2 = 160.
      return own + (x > b ? shear(qa, qb) * (x - b) : 0.0);
    };
    if (at(2) != 0.0 || at(3) != 0.0) {
      o0 += shear(at(2), at(3));
      m -= moment(at(2), at(3));
    }
    if (at(4) != 0.0 || at(5) != 0.0) {
      o2 += shear(at(4), at(5));
      n += moment(at(4), at(5));
    }
    if (at(6) != 0.0 || at(7) != 0.0)
      o4 += shear(at(6), at(7));
  }
  for (int i = 0; i < Items(kBeamForcesField); ++i) {
    auto at = [&](int k) { return Item(kBeamForceBlock, kConcentratedValues, i, k); };
    const double a = at(0);
    if (x <= a)
      continue;
    // A force acts on the moments as the distributed loads of its
    // direction do, so that the moment's slope is the shear on both sides.
    o0 += at(1);
    m -= (x - a) * at(1);
    o2 += at(2);
    n += (x - a) * at(2);
    o4 += at(3);
  }
  for (int i = 0; i < Items(kBeamMomentsField); ++i) {
    auto at = [&](int k) { return Item(kBeamMomentBlock, kConcentratedValues, i, k); };
    // As with the forces, a section exactly at the load still shows the values before the jump.
    if (x <= at(0))
      continue;
    m += at(2);
    n += at(1);
    o5 -= at(3);
  }
  const double plain[kRow] = {o0, -m, o2, n, o4, o5};
  std::copy_n(plain, kRow, out);
  if (!Founded(kBeamFoundation1) && !Founded(kBeamFoundation2))
    return;

  // On a foundation the plane's forces follow from the end displacements;
  // a plane without one keeps the forces of a plain beam.
  out[4] = -r[2];
  out[5] = -r[5];
  double d[kBeamEndForceCount];
  LocalEndDisplacements(false, d);
  TFemShapeWinkler2 shape;
  double w[4], d1[4], d2[4], d3[4];
  if (Founded(kBeamFoundation1)) {
    // The shape functions depend on the foundation parameter, so each plane sets its own before
    // use.
    FoundationShape(shape, m_view.Value(kBeamFoundationBlock, 2), m_length, x, w, d1, d2, d3);
    const double u[4] = {d[0], d[4], d[6], d[10]};
    // Shear is the stiffness times the third derivative of the deflection, moment the stiffness
    // times the second.
    out[0] = m_ei22 * Dot4(d3, u);
    out[1] = m_ei22 * Dot4(d2, u);
  }
  if (Founded(kBeamFoundation2)) {
    FoundationShape(shape, m_view.Value(kBeamFoundationBlock, 3), m_length, x, w, d1, d2, d3);
    // This plane's functions take slopes at the ends, and the slope of u2 is minus theta1, hence
    // the two minus signs.
    const double u[4] = {d[1], -d[3], d[7], -d[9]};
    out[2] = m_ei11 * Dot4(d3, u);
    out[3] = m_ei11 * Dot4(d2, u);
  }
}

// The deflections of the beam fixed at both ends under its load items,
// added to u (u1, u2, u3, theta1, theta2, theta3) at x.
void BeamEvaluator::LoadDeflections(double x, double* u) const
{
  // The names cross over: plane 1 (u1 with theta2) bends with EI22 and plane 2 (u2 with theta1)
  // with EI11.
  const double L = m_length, ei1 = m_ei22, ei2 = m_ei11, ea = m_axial;
  // A stiffness of zero would divide by zero, so that direction simply gets no deflection from the
  // loads.
  const bool bend1 = ei1 > 0.0, bend2 = ei2 > 0.0, axial = ea > 0.0;
  // Deflection and slope of one bending plane; the rotation about axis 1
  // is minus the slope of u2.
  auto add1 = [&](double deflection, double slope) {
    if (bend1) {
      u[0] += deflection / ei1;
      u[4] += slope / ei1;
    }
  };
  auto add2 = [&](double deflection, double slope) {
    if (bend2) {
      u[1] += deflection / ei2;
      u[3] -= slope / ei2;
    }
  };
  for (int i = 0; i < Items(kBeamDistributedField); ++i) {
    auto at = [&](int k) { return Item(kBeamDistributedBlock, kDistributedValues, i, k); };
    // Over the whole length, qa at the first end and qb at the second.
    auto plane = [&](double qa, double qb, double& deflection, double& slope) {
      const double delta = qb - qa;
      const double h = delta * L * L / 60.0 + L * L * qa / 24.0;
      const double w = -L * qa / 12.0 - L * delta / 40.0;
      // Deflection and slope vanish at both ends. For L = 2 and qa = qb = 24, h is 4 and w is -4,
      // so the middle gives -4 + 4 + 1 = 1 and x = 2 gives -32 + 16 + 16 = 0; the stiffness is
      // divided out later.
      deflection =
          w * x * x * x + h * x * x + qa * x * x * x * x / 24.0 + delta * x * x * x * x * x / (120.0 * L);
      slope = 3.0 * w * x * x + 2.0 * h * x + qa * x * x * x / 6.0 + delta * x * x * x * x / (24.0 * L);
    };
    double deflection = 0.0, slope = 0.0;
    plane(at(2), at(3), deflection, slope);
    add1(deflection, slope);
    plane(at(4), at(5), deflection, slope);
    add2(deflection, slope);
    // Fixed at both ends, so that the load moves no end: qa (L x - x²) / 2
    // for the uniform part, delta (L² x - x³) / (6 L) for the rising one.
    const double qa3 = at(6), delta3 = at(7) - at(6);
    if (axial)
      u[2] += (qa3 * (L * x - x * x) / 2.0 + delta3 * (L * L * x - x * x * x) / (6.0 * L)) / ea;
  }
  for (int i = 0; i < Items(kBeamForcesField); ++i) {
    auto at = [&](int k) { return Item(kBeamForceBlock, kConcentratedValues, i, k); };
    // past is the distance beyond the load, zero before it, so one formula serves both sides.
    const double a = at(0), e = L - a, past = x > a ? x - a : 0.0;
    auto plane = [&](double p, double& deflection, double& slope) {
      const double g = -e * e * a * p / (L * L), v = (e + 3.0 * a) * p * e * e / (L * L * L);
      // For L = 2, a = 1 and p = 24, g is -6 and v is 12, so the deflection is 3 - 2 = 1 at the
      // load and 12 - 16 + 4 = 0 at the far end.
      deflection = -g * x * x / 2.0 - v * x * x * x / 6.0 + past * past * past * p / 6.0;
      slope = -g * x - v * x * x / 2.0 + past * past * p / 2.0;
    };
    double deflection = 0.0, slope = 0.0;
    plane(at(1), deflection, slope);
    add1(deflection, slope);
    plane(at(2), deflection, slope);
    add2(deflection, slope);
    // Rises linearly up to the load and falls back to zero at the far end: for L = 4, a = 1 and a
    // force of 8, it is 6 / ea at x = 1 and (24 - 24) / ea at x = 4.
    if (axial)
      u[2] += (x * at(3) * e / L - past * at(3)) / ea;
  }
  for (int i = 0; i < Items(kBeamMomentsField); ++i) {
    auto at = [&](int k) { return Item(kBeamMomentBlock, kConcentratedValues, i, k); };
    const double a = at(0), e = L - a, past = x > a ? x - a : 0.0;
    auto coefficients = [&](double moment, double& g, double& v) {
      g = -(2.0 - 3.0 * e / L) * (e / L) * moment;
      v = -6.0 * a * e * moment / (L * L * L);
    };
    double g = 0.0, v = 0.0;
    const double m1 = at(1), m2 = at(2);
    coefficients(m1, g, v);
    if (bend2) {
      // A moment about axis 1 bends plane 2 and one about axis 2 bends plane 1. The signs of the
      // deflections are opposite because theta1 is minus the slope of u2 while theta2 is the slope
      // of u1.
      u[1] += (x * x * x * v / 6.0 - x * x * g / 2.0 + past * past * m1 / 2.0) / ei2;
      u[3] += (x * g - x * x * v / 2.0 - past * m1) / ei2;
    }
    coefficients(m2, g, v);
    if (bend1) {
      u[0] += (x * x * g / 2.0 - x * x * x * v / 6.0 - past * past * m2 / 2.0) / ei1;
      u[4] += (x * g - x * x * v / 2.0 - past * m2) / ei1;
    }
  }
}

// Displacements at the fraction xi of the length, 0 at the first end and 1 at the second, in local
// and in global axes. The end displacements are interpolated first and the deflections of the
// fixed beam are added on top.
void BeamEvaluator::Displacement(double xi, double* local6, double* global6) const
{
  double d[kBeamEndForceCount];
  LocalEndDisplacements(true, d);
  // The shape functions run from -1 to 1, so l = L / 2 converts between their slopes and slopes
  // along the beam.
  const double r = 2.0 * xi - 1.0, l = m_length / 2.0;
  TFemShapeBL2 line;
  TFemShapeBC2 cubic;
  line.Evaluate(&r);
  cubic.Evaluate(&r);
  const double n1 = line.Value(0), n2 = line.Value(1);
  double h[4], hd[4];
  for (int k = 0; k < 4; ++k) {
    h[k] = cubic.Value(k);
    hd[k] = cubic.Derivatives()(0, k);
  }
  double u[kRow];
  // End rotations are slopes per unit of length, hence the factor l on the functions that carry
  // them.
  u[0] = h[0] * d[0] + h[1] * l * d[4] + h[2] * d[6] + h[3] * l * d[10];
  u[1] = h[0] * d[1] - h[1] * l * d[3] + h[2] * d[7] - h[3] * l * d[9];
  u[2] = n1 * d[2] + n2 * d[8];
  // Theta1 is minus the slope of u2, so that the ends keep their nodes'
  // rotations.
  u[3] = l > 0.0 ? -(hd[0] * d[1] / l - hd[1] * d[3] + hd[2] * d[7] / l - hd[3] * d[9]) : 0.0;
  u[4] = l > 0.0 ? hd[0] * d[0] / l + hd[1] * d[4] + hd[2] * d[6] / l + hd[3] * d[10] : 0.0;
  u[5] = n1 * d[5] + n2 * d[11];

  const double x = xi * m_length;
  TFemShapeWinkler2 shape;
  double w[4], d1[4], d2[4], d3[4];
  if (Founded(kBeamFoundation1)) {
    FoundationShape(shape, m_view.Value(kBeamFoundationBlock, 2), m_length, x, w, d1, d2, d3);
    const double e[4] = {d[0], d[4], d[6], d[10]};
    // Replaces the cubic interpolation in this plane, while the other directions keep theirs.
    u[0] = Dot4(w, e);
    u[4] = Dot4(d1, e);
  }
  if (Founded(kBeamFoundation2)) {
    // The slope of u2 is minus theta1, as in the cubic above.
    FoundationShape(shape, m_view.Value(kBeamFoundationBlock, 3), m_length, x, w, d1, d2, d3);
    const double e[4] = {d[1], -d[3], d[7], -d[9]};
    u[1] = Dot4(w, e);
    u[3] = -Dot4(d1, e);
  }
  // These deflections are zero at both ends, so adding them does not disturb the end
  // displacements. The formulas divide by the length, so a beam of zero length skips them.
  if (m_length > 0.0)
    LoadDeflections(x, u);

  std::copy_n(u, kRow, local6);
  // Global = F local, for the translations and the rotations.
  const double* f = m_view.Frame();
  for (int triple = 0; triple < 2; ++triple)
    for (int i = 0; i < 3; ++i)
      global6[3 * triple + i] =
          f[3 * i] * u[3 * triple] + f[3 * i + 1] * u[3 * triple + 1] + f[3 * i + 2] * u[3 * triple + 2];
}

} // namespace

// ------------------------------------------------------------- TBeamResult

bool TBeamResult::AttachView(int beam, int kase, BeamNeeds needs, BeamResultView& view)
{
  // Any failed lookup turns the next pointer null and ends in kind -1, so one test covers a
  // missing manager, model, element or record as well as a record of another kind.
  const TFemModel* model = m_manager != nullptr ? m_manager->GetModel() : nullptr;
  TFemElement* element = model != nullptr && beam >= 0 && beam < EntityCount()
                             ? model->GetElement(kBeamEntities, beam)
                             : nullptr;
  unsigned char* record = element != nullptr ? GetRecord(beam, kase) : nullptr;
  const int32_t kind = record != nullptr ? ElementResultView(record).Kind() : -1;
  if (kind != kBeamRecord0 && kind != kBeamRecord1)
    return false;
  // Must come before the flags are read, since they are taken from the attached record.
  view.Attach(element, record);
  // Forces need the end displacements only on a foundation.
  const bool nodes =
      needs == kBeamNeedsNodes ||
      (needs == kBeamNeedsNodesOnFoundation && (view.Flags() & (kBeamFoundation1 | kBeamFoundation2)) != 0);
  return !nodes || view.LoadNodeValues(m_manager->GetNodeBlock(0), kase);
}

// On false out6 is not written.
bool TBeamResult::GetPositionResult(int beam, int kase, double x, double* out6)
{
  BeamResultView view;
  if (!AttachView(beam, kase, kBeamNeedsNodesOnFoundation, view))
    return false;
  BeamEvaluator(view).Forces(x, out6);
  return true;
}

// Fills positions and forces, six values per point, or returns false. When the room is too small,
// points holds the number needed and nothing is written, so the caller can enlarge the arrays and
// ask again; after other failures points is 0.
bool TBeamResult::GetResult(int beam, int kase, int count, int capacity, int& points, int& valuesPerPoint,
                            double* positions, double* forces)
{
  points = valuesPerPoint = 0;
  BeamResultView view;
  if (count < 1 || !AttachView(beam, kase, kBeamNeedsNodesOnFoundation, view))
    return false;
  const BeamEvaluator evaluator(view);
  const double length = evaluator.Length();
  // The interior stations merged with the uniform positions; a station
  // comes first when it equals one, and the end is given once. The first
  // walk only counts, so that nothing is written past the caller's room.
  const int interior = evaluator.Stations() - 1;
  auto walk = [&](auto&& put) {
    put(0.0);
    int next = 1;
    // Relies on stations in rising order. With length 10, count 2 and stations 0, 2.5, 5 and 10,
    // the points are 0, 2.5, 5, 5 and 10: the station at 5 precedes the uniform position there.
    // The last position is the length itself, free of rounding.
    for (int j = 1; j <= count; ++j) {
      const double uniform = j == count ? length : length * j / count;
      for (; next < interior && evaluator.Station(next) <= uniform; ++next)
        put(evaluator.Station(next));
      put(uniform);
    }
  };
  long long needed = 0;
  walk([&](double) { ++needed; });
  if (needed > capacity) {
    points = int(std::min<long long>(needed, INT_MAX));
    return false;
  }
  walk([&](double x) {
    positions[points] = x;
    evaluator.Forces(x, forces + kRow * points);
    ++points;
  });
  valuesPerPoint = kRow;
  return true;
}

// A record without releases is still a success, with twelve cleared entries at each output's
// kBeamEndForceCount places.
bool TBeamResult::GetEndReleaseResult(int beam, int kase, bool* flags, double* values)
{
  BeamResultView view;
  if (!AttachView(beam, kase, kBeamNeedsRecord, view))
    return false;
  std::fill_n(flags, kBeamEndForceCount, false);
  std::fill_n(values, kBeamEndForceCount, 0.0);
  if ((view.Flags() & kBeamReleased) == 0)
    return true;
  const uint16_t mask = view.HeaderShort(kBeamReleaseMaskField);
  const int count = view.HeaderShort(kBeamReleaseCountField);
  for (int k = 0, next = 0; k < kBeamEndForceCount; ++k)
    if ((mask & (1u << k)) != 0) {
      flags[k] = true;
      // A set bit without a stored value still reports its release, with a value of 0.
      values[k] = next < count ? view.Value(kBeamReleaseBlock, next++) : 0.0;
    }
  return true;
}

bool TBeamResult::GetDisplacements(int beam, int kase, int n, double*, double* local, double* global)
{
  BeamResultView view;
  if (n < 1 || !AttachView(beam, kase, kBeamNeedsNodes, view))
    return false;
  const BeamEvaluator evaluator(view);
  // One position is the first end.
  for (int i = 0; i < n; ++i)
    evaluator.Displacement(n > 1 ? static_cast<double>(i) / (n - 1) : 0.0, local + kRow * i,
                           global + kRow * i);
  return true;
}

bool TBeamResult::GetPositionDisplacement(int beam, int kase, double x, double* local6, double* global6)
{
  BeamResultView view;
  if (!AttachView(beam, kase, kBeamNeedsNodes, view))
    return false;
  const BeamEvaluator evaluator(view);
  const double length = evaluator.Length();
  // On a beam of zero length any x is taken as the first end, which avoids the division.
  evaluator.Displacement(length > 0.0 ? x / length : 0.0, local6, global6);
  return true;
}

} // namespace Tarq
