#include "slab/Results.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/FemViewSetting.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/SideBySide.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "slab/Dome.h"
#include "slab/Model.h"
#include "slab/SolverModel.h"
#include "solver/core/TarqSolver.h"

namespace {

// The section stresses of the envelopes' points: the cores that share
// them, and the points each takes at a time.
constexpr size_t kStressThreads = 8;
constexpr size_t kStressRun = 4096;

// Large pages for an array about to be filled: a fresh 4 KB page costs the
// kernel more than the writing of its bytes.
void AdviseLargePages(void* data, size_t bytes)
{
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  const auto from = (reinterpret_cast<uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
  const auto to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kLarge - 1);
  if (to > from)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

constexpr int kP = kSlabPointsPerPlate;
// The fewest plates, or pier nodes, a thread takes of a solved case: a
// thread started for fewer costs more than it saves.
constexpr size_t kSolvedPlatesPerRun = 4096;
// Positions in a node record (from DX) and in a plate moment record (from xx).
constexpr int kNodeDZ = 2, kNodeRX = 3, kNodeRY = 4;
constexpr int kMomentPositions[3] = {0, 1, 3};
// Weight of the concrete top slab (N/m³).
constexpr double kConcreteWeight = 25000.0;

// Sets the cases current in turn and puts the saved case back at the end,
// whatever the outcome.
class TCaseScope {
public:
  explicit TCaseScope(TModelFem& fem) : m_cases(fem.GetLoadCaseManager(1))
  {
    if (m_cases != nullptr)
      m_saved = m_cases->GetCurrentFlatIndex();
  }
  ~TCaseScope()
  {
    if (m_cases != nullptr)
      m_cases->SetCurrentFlatIndex(m_saved);
  }
  TCaseScope(const TCaseScope&) = delete;
  TCaseScope& operator=(const TCaseScope&) = delete;
  bool IsValid() const { return m_cases != nullptr; }
  int GetLoadCaseCount() const { return m_cases->GetLoadCaseCount(); }
  // False for a case the manager does not hold.
  bool Set(int c)
  {
    if (c < 0 || c >= m_cases->GetLoadCaseCount())
      return false;
    m_cases->SetCurrentFlatIndex(c);
    return true;
  }

private:
  TCombiManager* m_cases;
  int m_saved = 0;
};

int PlateCount(TModelFem& fem)
{
  return int(fem.GetPlates().size());
}

std::vector<int> AllLoadCases(TModelFem& fem)
{
  std::vector<int> cases;
  if (TCombiManager* m = fem.GetLoadCaseManager(1))
    for (int c = 0; c < m->GetLoadCaseCount(); ++c)
      cases.push_back(c);
  return cases;
}

double& Governing(SOrvnMomentTriple& t, int component)
{
  return component == 0 ? t.Mxx : component == 1 ? t.Myy : t.Mxy;
}
double Governing(const SOrvnMomentTriple& t, int component)
{
  return component == 0 ? t.Mxx : component == 1 ? t.Myy : t.Mxy;
}

void Add(SOrvnMomentTriple& to, const SOrvnMomentTriple& t)
{
  to.Mxx += t.Mxx;
  to.Myy += t.Myy;
  to.Mxy += t.Mxy;
}

// Larger eigenvalue of the symmetric tensor (a, b; b, d).
double LargerEigenvalue(double a, double b, double d)
{
  const double h = 0.5 * (a - d);
  return 0.5 * (a + d) + std::sqrt(h * h + b * b);
}

// Moment of an envelope entry as the components 69 and 70 show it: of the
// positive and negative envelopes the negative one unless the positive is
// larger in magnitude, with the sign the range (and the report) use.
double ShownMoment(double positive, double negative)
{
  return std::fabs(positive) > std::fabs(negative) ? -positive : -negative;
}

void Widen(double v, double& max, double& min)
{
  max = std::max(max, v);
  min = std::min(min, v);
}

// The nodes of the plates' corners along one mesh line, in order: the
// nodes of one y by x (rows, `along` 0) or of one x by y (columns).
// False when a plate is not a four-node one or a node is missing.
bool FindMeshLines(TModelFem& fem, int along, std::vector<std::vector<int>>& lines)
{
  const auto& plates = fem.GetPlates();
  const auto& nodes = fem.GetNodes();
  lines.clear();
  if (plates.empty())
    return false;
  std::vector<char> corner(nodes.size(), 0);
  for (TPlate* plate : plates) {
    const auto& n = plate->GetNodeIndices();
    if (n.size() != 4)
      return false;
    for (int k : n) {
      if (k < 0 || size_t(k) >= nodes.size() || nodes[size_t(k)] == nullptr)
        return false;
      corner[size_t(k)] = 1;
    }
  }
  const int across = 1 - along;
  auto at = [&](int n, int axis) {
    const T3DPoint p = nodes[size_t(n)]->GetPosition();
    return axis == 0 ? p.x : p.y;
  };
  std::vector<int> order;
  for (size_t n = 0; n < nodes.size(); ++n)
    if (corner[n])
      order.push_back(int(n));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const double ca = at(a, across), cb = at(b, across);
    return ca != cb ? ca < cb : at(a, along) < at(b, along);
  });
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || at(order[i], across) != at(order[i - 1], across))
      lines.emplace_back();
    lines.back().push_back(order[i]);
  }
  return true;
}

// Node values read anywhere on the slab: bilinear over the plate that
// holds the point (its corners; a node in the middle of a larger plate's
// side does not count for that plate), found through a lattice of the
// plain plates' size.
class TMeshField {
public:
  TMeshField(TModelFem& fem, double wide, double tall) : m_fem(fem), m_wide(wide), m_tall(tall)
  {
    m_x1 = m_y1 = DBL_MAX;
    double x2 = -DBL_MAX, y2 = -DBL_MAX;
    for (TPlate* plate : fem.GetPlates()) {
      const T2DRect r = Rect(*plate);
      m_x1 = std::min(m_x1, r.x1), m_y1 = std::min(m_y1, r.y1);
      x2 = std::max(x2, r.x2), y2 = std::max(y2, r.y2);
    }
    m_cols = std::max(1, int(std::ceil((x2 - m_x1) / wide - 1e-9)));
    m_rows = std::max(1, int(std::ceil((y2 - m_y1) / tall - 1e-9)));
    m_cells.assign(size_t(m_cols) * size_t(m_rows), {});
    const auto& plates = fem.GetPlates();
    for (size_t p = 0; p < plates.size(); ++p) {
      const T2DRect r = Rect(*plates[p]);
      const double gx = 1e-9 * wide, gy = 1e-9 * tall;
      for (int j = Row(r.y1 - gy); j <= Row(r.y2 + gy); ++j)
        for (int i = Col(r.x1 - gx); i <= Col(r.x2 + gx); ++i)
          m_cells[size_t(j) * size_t(m_cols) + size_t(i)].push_back(int(p));
    }
  }

  // False off the plates. A point on the side of plates of two sizes is
  // read on the smaller, which has a node in the middle of the larger one's
  // side.
  bool At(const std::vector<double>& v, double x, double y, double& value) const
  {
    const double gx = 1e-9 * m_wide, gy = 1e-9 * m_tall;
    if (!(x >= m_x1 - gx && y >= m_y1 - gy))
      return false;
    const auto& plates = m_fem.GetPlates();
    int best = -1;
    T2DRect in;
    for (int p : m_cells[size_t(Row(y)) * size_t(m_cols) + size_t(Col(x))]) {
      const T2DRect r = Rect(*plates[size_t(p)]);
      if (x < r.x1 - gx || x > r.x2 + gx || y < r.y1 - gy || y > r.y2 + gy)
        continue;
      if (best < 0 || r.GetWidth() * r.GetHeight() < in.GetWidth() * in.GetHeight())
        best = p, in = r;
    }
    if (best < 0)
      return false;
    const double s = std::clamp((x - in.x1) / in.GetWidth(), 0.0, 1.0);
    const double t = std::clamp((y - in.y1) / in.GetHeight(), 0.0, 1.0);
    const auto& n = plates[size_t(best)]->GetNodeIndices();
    value = (1 - s) * (1 - t) * v[size_t(n[0])] + s * (1 - t) * v[size_t(n[1])] + s * t * v[size_t(n[2])] +
            (1 - s) * t * v[size_t(n[3])];
    return true;
  }

private:
  T2DRect Rect(const TFemElement& plate) const
  {
    const auto& n = plate.GetNodeIndices();
    const T3DPoint a = m_fem.GetNodes()[size_t(n[0])]->GetPosition();
    const T3DPoint c = m_fem.GetNodes()[size_t(n[2])]->GetPosition();
    return T2DRect(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y));
  }
  int Col(double x) const { return std::clamp(int(std::floor((x - m_x1) / m_wide)), 0, m_cols - 1); }
  int Row(double y) const { return std::clamp(int(std::floor((y - m_y1) / m_tall)), 0, m_rows - 1); }

  TModelFem& m_fem;
  double m_wide, m_tall;
  double m_x1 = 0, m_y1 = 0;
  int m_cols = 1, m_rows = 1;
  std::vector<std::vector<int>> m_cells;
};

// In place, in order along the line: a node with no neighbour before it
// (off the slab) averaged with the next, one with none after it with the
// smoothed previous one, the others weighted 2:1:1 with both. The
// neighbours are read a plain plate `reach` away (between the nodes where
// the mesh is finer): the smoothing spreads as far as it does on the plain
// grid, whatever the refinement around a load.
void SmoothLine(std::vector<double>& v, const std::vector<int>& line, int along, double reach,
                const TMeshField& field, TModelFem& fem)
{
  for (int node : line) {
    const T3DPoint p = fem.GetNodes()[size_t(node)]->GetPosition();
    const double dx = along == 0 ? reach : 0, dy = along == 0 ? 0 : reach;
    double left = 0, right = 0;
    const bool hasLeft = field.At(v, p.x - dx, p.y - dy, left);
    const bool hasRight = field.At(v, p.x + dx, p.y + dy, right);
    double& x = v[size_t(node)];
    if (hasLeft && hasRight)
      x = (2 * x + left + right) / 4;
    else if (hasRight)
      x = (x + right) / 2;
    else if (hasLeft)
      x = (x + left) / 2;
  }
}

} // namespace

// ---------------------------------------------------------------- caches

void TOrvnDZPair::Prepare(int plates)
{
  Max.assign(size_t(kP * plates), 0.0);
  Min.assign(size_t(kP * plates), 0.0);
}

void TOrvnDZPair::Clear()
{
  Max.clear();
  Min.clear();
}

void TOrvnMomentSet::Prepare(int plates, const std::function<void()>& between)
{
  for (auto& e : Env) {
    e.clear();
    e.reserve(size_t(kP * plates));
    AdviseLargePages(e.data(), e.capacity() * sizeof(SOrvnMomentTriple));
    e.assign(size_t(kP * plates), SOrvnMomentTriple());
    if (between)
      between();
  }
}

void TOrvnMomentSet::Clear()
{
  for (auto& e : Env)
    e.clear();
}

void TOrvnSectionStresses::Clear()
{
  ConcreteMin.clear();
  BarMax.clear();
}

SOrvnCaseLists GetSlabCaseLists(const TOrvnModel& model)
{
  SOrvnCaseLists lists;
  lists.D.push_back(0);
  if (model.LiveLoad != 0)
    for (int c = 1; c <= model.Area.Grid.Cols * model.Area.Grid.Rows; ++c)
      lists.L.push_back(c);
  for (const auto& list : model.Loads)
    for (const auto& load : list)
      for (int c = load->FirstLoadCase; c >= 0 && c < load->EndLoadCase; ++c)
        lists.C.push_back(c);
  return lists;
}

bool IsSolverPierNode(int node)
{
  double values[128] = {};
  bool flags[128] = {};
  int table[128] = {};
  return ModelAPI_Attribute(0, node, 2, 0, 0, values, flags, table) == 0;
}

// ---------------------------------------------------------------- envelopes

namespace {

// Adds a case's settlement at the first `count` points of plate p to the
// pair (the first case sets them).
void AddDZPoints(TOrvnDZPair& pair, int p, int count, const double* x, bool first)
{
  for (int k = 0; k < count; ++k) {
    const size_t i = size_t(kP * p + k);
    if (first) {
      pair.Max[i] = x[k];
      pair.Min[i] = x[k];
    } else {
      // -0 where x does not go: x + (-0) is x itself.
      pair.Max[i] += x[k] > 0 ? x[k] : -0.0;
      pair.Min[i] += x[k] < 0 ? x[k] : -0.0;
    }
  }
}

// Adds the current case c's settlement of every plate to the pair (case 0,
// the dead load, sets it); 0 on a failed read.
int AddDZCase(TFilterFem& filter, TModelFem& fem, int c, TOrvnDZPair& pair)
{
  double* buffer = GetResultBuffers().plateScratch;
  const int plates = PlateCount(fem);
  for (int p = 0; p < plates; ++p) {
    int count = 0, stride = 0;
    if (!filter.ReadPlateResults(fem.GetPlates()[size_t(p)], 5, -1, 1, 2, 0, &count, &stride, buffer))
      return 0;
    // Centroid and corners, DZ third of each record, within the scratch.
    if (count < 1 || count > kP || stride < kNodeDZ + 1 || count * stride > SResultBuffers::kScratch)
      return 0;
    double x[kP];
    for (int k = 0; k < count; ++k)
      x[k] = buffer[kNodeDZ + k * stride];
    AddDZPoints(pair, p, count, x, c == 0);
  }
  return 1;
}

} // namespace

int BuildDZEnvelope(TModelFem& fem, const std::vector<int>& cases, TOrvnDZPair& pair,
                    const std::function<bool()>& proceed)
{
  TFilterFem* filter = fem.GetFilter();
  TCaseScope scope(fem);
  pair.Prepare(PlateCount(fem));
  if (filter == nullptr || !scope.IsValid())
    return 0;
  for (int c : cases) {
    if (!scope.Set(c) || !AddDZCase(*filter, fem, c, pair))
      return 0;
    if (proceed && !proceed())
      return 0;
  }
  return 1;
}

namespace {

// Adds a case's moments at point i to the entries of the set they govern
// (the first case sets them all). The six entries are held in registers:
// each takes the triple where it governs and -0 elsewhere, and x + (-0) is
// x itself, whatever x (a signed zero too), so no branch picks the entry.
void AddToEnvelope(TOrvnMomentSet& set, size_t i, const SOrvnMomentTriple& t, bool first)
{
  const double v[3] = {t.Mxx, t.Myy, t.Mxy};
  for (size_t k = 0; k < 6; ++k) {
    SOrvnMomentTriple& to = set.Env[k][i];
    if (first) {
      to = t;
      continue;
    }
    const double governing = v[k / 2];
    const bool taken = k % 2 == 0 ? governing > 0 : governing < 0;
    to = {to.Mxx + (taken ? v[0] : -0.0), to.Myy + (taken ? v[1] : -0.0), to.Mxy + (taken ? v[2] : -0.0)};
  }
}

// Adds the current case c's moments of every plate to the set (case 0,
// the dead load, sets it); 0 on a failed read.
int AddMomentCase(TFilterFem& filter, TModelFem& fem, int c, TOrvnMomentSet& set)
{
  double* buffer = GetResultBuffers().plateScratch;
  const int plates = PlateCount(fem);
  for (int p = 0; p < plates; ++p) {
    TPlate* plate = fem.GetPlates()[size_t(p)];
    // The plate's points, the centroid first: the corners' smoothed rows
    // hold all three moments (one read), and so does the centroid's record.
    SOrvnMomentTriple at[kP];
    int count = 0, stride = 0;
    if (!filter.ReadPlateResults(plate, 3, -1, 1, 3, 0, &count, &stride, buffer))
      return 0;
    if (count < 0 || count > kP - 1 || stride <= kMomentPositions[2] ||
        count * stride > SResultBuffers::kScratch)
      return 0;
    for (int k = 0; k < count; ++k)
      for (int m = 0; m < 3; ++m)
        Governing(at[1 + k], m) = buffer[k * stride + kMomentPositions[m]];
    int centroid = 0;
    if (!filter.ReadPlateResults(plate, 3, kMomentPositions[0], 1, 1, 0, &centroid, &stride, buffer))
      return 0;
    if (centroid < 1 || stride < 1 || centroid * stride <= kMomentPositions[2] ||
        centroid * stride > SResultBuffers::kScratch)
      return 0;
    for (int m = 0; m < 3; ++m)
      Governing(at[0], m) = buffer[kMomentPositions[m]];
    for (size_t k = 0; k < size_t(kP); ++k)
      AddToEnvelope(set, size_t(kP * p) + k, at[k], c == 0);
  }
  return 1;
}

// Where the solver's values of each plate lie: per plate, its number and
// its corners' node numbers in the plate's node order. Worked out once for
// the solver's counts of nodes and plates; 0 for a plate or node that they
// do not hold.
struct TSolvedPlateIndex {
  int Nodes = -1, Plates = -1;
  std::vector<int> At;

  int Update(TModelFem& fem, const SOrvnSolvedCase& solved)
  {
    if (solved.Nodes == Nodes && solved.Plates == Plates)
      return 1;
    Nodes = Plates = -1;
    const auto& nodes = fem.GetNodes();
    const int plates = PlateCount(fem);
    At.assign(size_t(kP * plates), -1);
    for (int p = 0; p < plates; ++p) {
      TPlate* plate = fem.GetPlates()[size_t(p)];
      const int number = plate->GetNumber();
      const auto& corners = plate->GetNodeIndices();
      if (number < 0 || number >= solved.Plates || corners.size() != size_t(kP - 1))
        return 0;
      At[size_t(kP * p)] = number;
      for (size_t k = 0; k < corners.size(); ++k) {
        const size_t h = size_t(corners[k]);
        const int n = h < nodes.size() ? nodes[h]->GetNumber() : -1;
        if (n < 0 || n >= solved.Nodes)
          return 0;
        At[size_t(kP * p) + 1 + k] = n;
      }
    }
    Nodes = solved.Nodes;
    Plates = solved.Plates;
    return 1;
  }
};

// Adds case c of the plates [first, end) (see AddSolvedSlabCase).
void AddSolvedPlates(const TSolvedPlateIndex& index, int first, int end, int c, const SOrvnSolvedCase& solved,
                     TOrvnDZPair& pair, TOrvnMomentSet& set)
{
  for (int p = first; p < end; ++p) {
    const int* at = index.At.data() + size_t(kP * p);
    double dz[kP];
    SOrvnMomentTriple moments[kP];
    double mean = 0.0;
    for (int k = 1; k < kP; ++k) {
      const size_t n = size_t(at[k]);
      const double x = solved.NodeValues[6 * n + kNodeDZ];
      dz[k] = x;
      // Over four corners the solver multiplies by the reciprocal.
      mean += x * 0.25;
      const double* m = solved.NodeMoments + 3 * n;
      moments[k] = {m[0], m[1], m[2]};
    }
    dz[0] = mean;
    const double* m = solved.PlateMeans + 3 * size_t(at[0]);
    moments[0] = {m[0], m[1], m[2]};
    AddDZPoints(pair, p, kP, dz, c == 0);
    for (size_t k = 0; k < size_t(kP); ++k)
      AddToEnvelope(set, size_t(kP * p) + k, moments[k], c == 0);
  }
}

// Adds case c as the solver handed it over (see SOrvnSolvedCase) to the
// pair and the set, with the values the filter reads from a result file:
// at the corners their nodes' settlement and smoothed moments, in the
// plate's node order; at the centroid the corners' mean settlement, summed
// as the solver sums it, and the plate's mean moments. Each plate's sums
// are its own, taken in the order of the cases: the plates are shared
// among the cores.
void AddSolvedSlabCase(TSharedCores& cores, const TSolvedPlateIndex& index, int c,
                       const SOrvnSolvedCase& solved, TOrvnDZPair& pair, TOrvnMomentSet& set)
{
  cores.Share(index.At.size() / size_t(kP), kSolvedPlatesPerRun, [&](size_t first, size_t end) {
    AddSolvedPlates(index, int(first), int(end), c, solved, pair, set);
    return true;
  });
}

// The settlement of the alternate loads: the dead load's pair takes the
// worse of the live-load cells' and the loads' contributions of each sign.
void CombineAlternateDZ(TOrvnDZPair& dz, const TOrvnDZPair& live, const TOrvnDZPair& loads)
{
  for (size_t i = 0; i < dz.Max.size(); ++i) {
    const double u = std::max(live.Max[i], loads.Max[i]);
    const double v = std::min(live.Min[i], loads.Min[i]);
    if (u > 0)
      dz.Max[i] += u;
    if (v < 0)
      dz.Min[i] += v;
  }
}

// The moments of the alternate loads: each envelope of the dead load takes
// the worse group's entry, with its concomitants.
void CombineAlternateMoments(TOrvnMomentSet& set, const TOrvnMomentSet& live, const TOrvnMomentSet& loads)
{
  for (size_t i = 0; i < set.Env[0].size(); ++i)
    for (int m = 0; m < 3; ++m) {
      const auto& lp = live.Env[size_t(2 * m)][i];
      const auto& cp = loads.Env[size_t(2 * m)][i];
      const auto& pos = Governing(lp, m) >= Governing(cp, m) ? lp : cp;
      if (Governing(pos, m) > 0)
        Add(set.Env[size_t(2 * m)][i], pos);
      const auto& ln = live.Env[size_t(2 * m + 1)][i];
      const auto& cn = loads.Env[size_t(2 * m + 1)][i];
      const auto& neg = Governing(ln, m) <= Governing(cn, m) ? ln : cn;
      if (Governing(neg, m) < 0)
        Add(set.Env[size_t(2 * m + 1)][i], neg);
    }
}

} // namespace

int BuildMomentEnvelope(TModelFem& fem, const std::vector<int>& cases, TOrvnMomentSet& set,
                        const std::function<bool()>& proceed)
{
  TFilterFem* filter = fem.GetFilter();
  TCaseScope scope(fem);
  set.Prepare(PlateCount(fem));
  if (filter == nullptr || !scope.IsValid())
    return 0;
  for (int c : cases) {
    if (!scope.Set(c) || !AddMomentCase(*filter, fem, c, set))
      return 0;
    if (proceed && !proceed())
      return 0;
  }
  return 1;
}

int SmoothMoments(TModelFem& fem, TOrvnMomentSet& set)
{
  std::vector<std::vector<int>> rows, columns;
  if (!FindMeshLines(fem, 0, rows) || !FindMeshLines(fem, 1, columns))
    return 0;
  const auto& plates = fem.GetPlates();
  const auto& all = fem.GetNodes();
  auto& mxx = set.Env[TOrvnMomentSet::kMxxNeg];
  auto& myy = set.Env[TOrvnMomentSet::kMyyNeg];
  // Node values: the last plate with the corner wins. The plain plate: the
  // widest and the tallest of the mesh.
  const size_t nodes = all.size();
  std::vector<double> a(nodes, 0.0), b(nodes, 0.0);
  double wide = 0, tall = 0;
  for (size_t p = 0; p < plates.size(); ++p) {
    const auto& n = plates[p]->GetNodeIndices();
    const T3DPoint first = all[size_t(n[0])]->GetPosition(), third = all[size_t(n[2])]->GetPosition();
    wide = std::max(wide, std::fabs(third.x - first.x));
    tall = std::max(tall, std::fabs(third.y - first.y));
    for (int k = 0; k < 4; ++k) {
      const size_t node = size_t(n[size_t(k)]);
      a[node] = mxx[kP * p + 1 + size_t(k)].Mxx;
      b[node] = myy[kP * p + 1 + size_t(k)].Myy;
    }
  }
  if (!(wide > 0 && tall > 0))
    return 0;
  const TMeshField field(fem, wide, tall);
  for (const auto& row : rows)
    SmoothLine(a, row, 0, wide, field, fem);
  for (const auto& column : columns)
    SmoothLine(b, column, 1, tall, field, fem);
  for (size_t p = 0; p < plates.size(); ++p) {
    double sa = 0, sb = 0;
    for (int k = 0; k < 4; ++k) {
      const size_t node = size_t(plates[p]->GetNodeIndices()[size_t(k)]);
      mxx[kP * p + 1 + size_t(k)].Mxx = a[node];
      myy[kP * p + 1 + size_t(k)].Myy = b[node];
      sa += a[node];
      sb += b[node];
    }
    mxx[kP * p].Mxx = sa / 4;
    myy[kP * p].Myy = sb / 4;
  }
  return 1;
}

// ---------------------------------------------------------------- results

void TOrvnSlabResults::Bind(const TOrvnModel* model, TModelFem* fem)
{
  // The result window and the report bind the same analysis over and over:
  // its envelopes stay (Fem() drops them for a new analysis). A model given
  // from outside has no generation to tell a new one by, so it is read afresh.
  const bool same = model != nullptr && model == m_model &&
                    (fem == nullptr || fem == model->Analysis.ModelFem.get()) &&
                    (m_fem == nullptr || m_fem == model->Analysis.ModelFem.get());
  m_model = model;
  m_fem = fem;
  if (!same)
    Clear();
}

void TOrvnSlabResults::Clear()
{
  m_dz.Clear();
  m_moments.Clear();
  m_principal.clear();
  m_section.Clear();
  m_failed.fill(false);
}

TModelFem* TOrvnSlabResults::Fem()
{
  TModelFem* fem = m_fem;
  if (fem == nullptr && m_model != nullptr)
    fem = m_model->Analysis.ModelFem.get();
  const std::uint64_t generation = m_model != nullptr ? m_model->Analysis.Generation : 0;
  if (fem != m_cachedFrom || generation != m_generation) {
    Clear();
    m_cachedFrom = fem;
    m_generation = generation;
  }
  return fem;
}

bool TOrvnSlabResults::TakeFormed(TModelFem* fem)
{
  // Only the analysis' own model: a model given from outside reads its own.
  if (m_model == nullptr || fem == nullptr || fem != m_model->Analysis.ModelFem.get())
    return false;
  const TOrvnFormedEnvelopes* formed = m_model->Analysis.Formed.get();
  if (formed == nullptr || !formed->Slab)
    return false;
  // Copies: the analysis keeps them for a cache emptied later.
  if (m_dz.IsEmpty())
    m_dz = formed->DZ;
  // Moments the smoothing could not form failed as their own read would.
  if (m_moments.IsEmpty()) {
    m_moments = formed->Moments;
    m_failed[kMoments] = m_moments.IsEmpty();
  }
  return true;
}

int TOrvnSlabResults::EnsureDZ()
{
  TModelFem* fem = Fem();
  if (m_dz.IsEmpty() && !m_failed[kDZ])
    TakeFormed(fem);
  if (!m_dz.IsEmpty())
    return 1;
  if (m_failed[kDZ] || m_model == nullptr || fem == nullptr)
    return 0;
  bool ok;
  if (m_model->AlternateLoads) {
    const SOrvnCaseLists lists = GetSlabCaseLists(*m_model);
    TOrvnDZPair live, loads;
    ok = BuildDZEnvelope(*fem, lists.D, m_dz, Ticker()) && BuildDZEnvelope(*fem, lists.L, live, Ticker()) &&
         BuildDZEnvelope(*fem, lists.C, loads, Ticker());
    if (ok)
      CombineAlternateDZ(m_dz, live, loads);
  } else {
    ok = BuildDZEnvelope(*fem, AllLoadCases(*fem), m_dz, Ticker());
  }
  if (!ok) {
    m_dz.Clear();
    m_failed[kDZ] = true;
    return 0;
  }
  return 1;
}

int TOrvnSlabResults::EnsureMoments()
{
  TModelFem* fem = Fem();
  if (m_moments.IsEmpty() && !m_failed[kMoments])
    TakeFormed(fem);
  if (!m_moments.IsEmpty())
    return 1;
  if (m_failed[kMoments] || m_model == nullptr || fem == nullptr)
    return 0;
  bool ok;
  const bool smooth = m_model->SmoothMoments != 0;
  if (m_model->AlternateLoads) {
    const SOrvnCaseLists lists = GetSlabCaseLists(*m_model);
    TOrvnMomentSet live, loads;
    ok = BuildMomentEnvelope(*fem, lists.D, m_moments, Ticker()) &&
         BuildMomentEnvelope(*fem, lists.L, live, Ticker()) &&
         BuildMomentEnvelope(*fem, lists.C, loads, Ticker()) && (!smooth || SmoothMoments(*fem, loads));
    if (ok)
      CombineAlternateMoments(m_moments, live, loads);
  } else {
    ok = BuildMomentEnvelope(*fem, AllLoadCases(*fem), m_moments, Ticker()) &&
         (!smooth || SmoothMoments(*fem, m_moments));
  }
  if (!ok) {
    m_moments.Clear();
    m_failed[kMoments] = true;
    return 0;
  }
  return 1;
}

int TOrvnSlabResults::EnsurePrincipalStresses()
{
  Fem();
  if (!m_principal.empty())
    return 1;
  if (m_failed[kPrincipal] || !EnsureMoments() || m_model->Section == nullptr)
    return 0;
  const double t = m_model->Section->PlateThickness;
  const double f = 6.0 / (t * t);
  m_principal.assign(m_moments.Env[0].size(), -DBL_MAX);
  for (size_t i = 0; i < m_principal.size(); ++i) {
    // A large slab's points take a second: the progress is told between.
    if (i % kStressRun == kStressRun - 1 && !Look())
      break;
    for (const auto& e : m_moments.Env)
      for (double s : {-1.0, 1.0}) {
        const SOrvnMomentTriple& m = e[i];
        m_principal[i] =
            std::max(m_principal[i], LargerEigenvalue(s * f * m.Mxx, s * f * m.Mxy, s * f * m.Myy));
      }
  }
  return 1;
}

int TOrvnSlabResults::EnsureSectionStresses()
{
  Fem();
  if (!m_section.IsEmpty())
    return 1;
  if (m_failed[kSection] || !EnsureMoments() || m_model->Section == nullptr)
    return 0;
  const TOrvnSection& section = *m_model->Section;
  const TOrvnStandard* standard = m_model->GetStandard();
  const int type = standard != nullptr ? standard->GetStandardType() : 0;
  const size_t n = m_moments.Env[0].size();
  m_section.ConcreteMin.assign(n, DBL_MAX);
  m_section.BarMax.assign(n, -DBL_MAX);
  // Each point on its own: shared in runs among a few cores. This thread
  // tells the progress after each run of its own and while it waits for the
  // others; a Cancel stops them all.
  std::atomic<size_t> next{0};
  const std::thread::id caller = std::this_thread::get_id();
  const auto stresses = [&](const std::atomic<bool>& stop) {
    const bool looks = std::this_thread::get_id() == caller;
    TOrvnCrackedStripSolver solver;
    for (size_t from; !stop && (!looks || Look()) && (from = next.fetch_add(kStressRun)) < n;)
      for (size_t i = from; i < std::min(n, from + kStressRun); ++i) {
        bool computed = true;
        for (int k = 0; k < 2; ++k) {
          const double moments[2] = {-m_moments.Env[size_t(k)][i].Mxx, -m_moments.Env[size_t(2 + k)][i].Myy};
          for (double moment : moments) {
            double s[4] = {};
            T2DPoint points[4];
            // Under Eurocode 2 a moment the strip finds no answer for (no
            // mesh, or a mesh the strip cannot hold) leaves the point
            // without a value, never a stress of 0.
            if (!section.ComputeStresses(type, m_model->TopNet, m_model->BottomNet, moment, s, points, solver) &&
                type == kStandardEC2 && moment != 0)
              computed = false;
            m_section.ConcreteMin[i] = std::min(m_section.ConcreteMin[i], s[1]);
            m_section.BarMax[i] = std::max(m_section.BarMax[i], s[2]);
          }
        }
        if (!computed)
          m_section.ConcreteMin[i] = m_section.BarMax[i] = std::numeric_limits<double>::quiet_NaN();
      }
  };
  RunSideBySide(std::min(kStressThreads, n / kStressRun + 1), stresses, [this](std::atomic<bool>& stopAll) {
    if (!Look())
      stopAll = true;
  });
  return 1;
}

bool TOrvnSlabResults::HasUncomputedPoints(int id)
{
  if (id != kSlabSectionStress && id != kSlabReinforcementStress)
    return false;
  if (!EnsureSectionStresses())
    return false;
  const std::vector<double>& values = id == kSlabSectionStress ? m_section.ConcreteMin : m_section.BarMax;
  return std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
}

bool TOrvnSlabResults::Tick()
{
  m_cancelled = m_cancelled || !m_progress->Advance(EOrvnStage::Results, ++m_done, m_total);
  return !m_cancelled;
}

bool TOrvnSlabResults::Look()
{
  if (m_progress == nullptr || m_cancelled)
    return !m_cancelled;
  m_cancelled = !m_progress->Advance(EOrvnStage::Results, m_done, m_total);
  return !m_cancelled;
}

std::function<bool()> TOrvnSlabResults::Ticker()
{
  if (m_progress == nullptr)
    return {};
  return [this] { return Tick(); };
}

int TOrvnSlabResults::Prepare(IOrvnProgress* progress)
{
  TModelFem* fem = Fem();
  m_progress = progress;
  m_done = 0;
  m_cancelled = false;
  // Formed while solved: only the stresses are left to compute.
  if (!m_failed[kDZ] && !m_failed[kMoments])
    TakeFormed(fem);
  // Both envelopes from one reading of every case when neither is there;
  // else each envelope reads every case. The stresses count as one step.
  const int cases = fem != nullptr && m_model != nullptr ? int(AllLoadCases(*fem).size()) : 0;
  const bool together =
      cases > 0 && m_dz.IsEmpty() && m_moments.IsEmpty() && !m_failed[kDZ] && !m_failed[kMoments];
  m_total = together ? cases + 1 : (m_dz.IsEmpty() ? cases : 0) + (m_moments.IsEmpty() ? cases : 0) + 1;
  if (together) {
    // A read that fails leaves both empty: each is then read on its own,
    // to keep what can be read.
    TOrvnEnvelopeBlocks blocks(*m_model, *fem, TOrvnEnvelopeBlocks::kSlab);
    TOrvnDZPair dz;
    TOrvnMomentSet moments;
    if (blocks.AddCases(0, cases, Ticker()) && blocks.FinishSlab(dz, moments)) {
      m_dz = std::move(dz);
      m_moments = std::move(moments);
    }
  }
  int ok = !m_cancelled && EnsureDZ() && EnsureMoments();
  if (ok && !m_cancelled) {
    ok = EnsurePrincipalStresses() && EnsureSectionStresses();
    if (m_progress != nullptr)
      Tick();
  }
  m_progress = nullptr;
  if (m_cancelled) {
    Clear();
    return -1;
  }
  return ok;
}

void TOrvnSlabResults::Adopt(TOrvnDZPair&& dz, TOrvnMomentSet&& moments)
{
  Fem();
  Clear();
  m_dz = std::move(dz);
  m_moments = std::move(moments);
}

double TOrvnSlabResults::GetGroundStressOffset() const
{
  if (m_model == nullptr || !m_model->SelfWeight || m_model->Section == nullptr)
    return 0.0;
  // The slab's own weight reaches the soil through the same dome feet as
  // every other load: k·DZ carries their amplification k / k_eff, so the
  // weight carries it too (1 on a mud slab).
  const double weight =
      m_model->Area.GetDome().GetFillWeightPerArea() + kConcreteWeight * m_model->Section->TopThickness;
  const double kEff = m_model->Area.GetEffectiveWinkler();
  const double amplification = kEff > 0 ? m_model->Area.GetSoil().Winkler / kEff : 1.0;
  return weight * amplification;
}

int TOrvnSlabResults::GetPointValues(int id, int plate, double (&values)[kP])
{
  if (plate < 0)
    return 0;
  const size_t base = size_t(kP * plate);
  auto take = [&](const std::vector<double>& from, double scale, double offset) {
    if (base + kP > from.size())
      return 0;
    for (size_t k = 0; k < kP; ++k)
      values[k] = scale * from[base + k] + offset;
    return 1;
  };
  auto moment = [&](int component) {
    const auto& pos = m_moments.Env[size_t(2 * component)];
    const auto& neg = m_moments.Env[size_t(2 * component + 1)];
    if (base + kP > pos.size())
      return 0;
    for (size_t k = 0; k < kP; ++k)
      values[k] = ShownMoment(Governing(pos[base + k], component), Governing(neg[base + k], component));
    return 1;
  };
  switch (id) {
  case kSlabDZ:
    return EnsureDZ() && take(m_dz.Min, 1.0, 0.0);
  case kSlabGroundStress:
    return EnsureDZ() && take(m_dz.Min, -m_model->Area.GetSoil().Winkler, GetGroundStressOffset());
  case kSlabPrincipalStress:
    return EnsurePrincipalStresses() && take(m_principal, 1.0, 0.0);
  case kSlabSectionStress:
    return EnsureSectionStresses() && take(m_section.ConcreteMin, 1.0, 0.0);
  case kSlabReinforcementStress:
    return EnsureSectionStresses() && take(m_section.BarMax, 1.0, 0.0);
  case kSlabMoment11:
    return EnsureMoments() && moment(0);
  case kSlabMoment22:
    return EnsureMoments() && moment(1);
  default:
    return 0;
  }
}

int TOrvnSlabResults::WidenRange(int id, int plate, double& max, double& min)
{
  double values[kP];
  if (!GetPointValues(id, plate, values))
    return 0;
  if (id == kSlabMoment11 || id == kSlabMoment22) {
    // Both envelopes count, each with the sign the values are shown with.
    const int component = id == kSlabMoment11 ? 0 : 1;
    const size_t base = size_t(kP * plate);
    for (size_t k = 0; k < kP; ++k) {
      Widen(-Governing(m_moments.Env[size_t(2 * component)][base + k], component), max, min);
      Widen(-Governing(m_moments.Env[size_t(2 * component + 1)][base + k], component), max, min);
    }
    return 1;
  }
  for (double v : values)
    Widen(v, max, min);
  return 1;
}

TOrvnSlabResults& GetSlabResults()
{
  static TOrvnSlabResults results;
  return results;
}

void ClearSlabResultCaches()
{
  GetSlabResults().Clear();
}

// ---------------------------------------------------------------- components

namespace {

int SlabValues(TPlateValue* component, TPlate& plate, int* count, const CFemViewSetting& settings)
{
  double values[kP];
  *count = 0;
  if (!GetSlabResults().GetPointValues(component->m_id, plate.GetNumber(), values))
    return 0;
  std::copy(values, values + kP, GetResultBuffers().values);
  *count = kP;
  return settings.PlateResultStyle.verification == 1 ? (rfVerification | rfColours) : (rfPlain | rfColours);
}

int SlabRange(TPlateValue* component, TPlate& plate, double* max, double* min)
{
  return GetSlabResults().WidenRange(component->m_id, plate.GetNumber(), *max, *min);
}

} // namespace

void RegisterSlabResultComponents()
{
  struct SRow {
    const char* name;
    int id;
    int group;
    int unit;
  };
  static const SRow rows[] = {
      {"DZ", kSlabDZ, rgDisplacements, 0},
      {"Grd.stress", kSlabGroundStress, rgStresses, 5},
      {"Conc.stress", kSlabPrincipalStress, rgStresses, 5},
      {"Conc.stress", kSlabSectionStress, rgStresses, 5},
      {"Reinf.stress", kSlabReinforcementStress, rgStresses, 5},
      {"Moment-11", kSlabMoment11, rgMoments, 4},
      {"Moment-22", kSlabMoment22, rgMoments, 4},
  };
  for (const SRow& row : rows) {
    TPlateValue* c = TPlateValue::Create(row.group, row.name, row.id, 0xffff, row.unit, 0);
    SetResultValuesCallback(c, SlabValues);
    SetResultRangeCallback(c, SlabRange);
  }
}

// ---------------------------------------------------------------- piers

namespace {

// The pier node envelopes formed a case at a time: Start prepares them,
// AddCase adds the current case, Finish turns displacements into forces.
class TPierEnvelopes {
public:
  TPierEnvelopes(TOrvnPierResults& A, TOrvnPierResults& B) : m_A(A), m_B(B) {}

  // 0 without the materials, the section or the solver filter.
  int Start(const TOrvnModel& model, TModelFem& fem, const TOrvnPierNodeTest& isPierNode)
  {
    const size_t nodes = fem.GetNodes().size();
    for (TOrvnPierResults* r : {&m_A, &m_B})
      for (auto& e : r->Envelopes)
        e.assign(nodes, SOrvnNodeTriple());
    m_A.DeadDZ.assign(nodes, 0.0);
    m_A.WorstDZ.assign(nodes, 0.0);
    const TOrvnStandard* standard = model.GetStandard();
    const TOrvnConcrete* concrete = standard != nullptr ? standard->GetConcrete() : nullptr;
    if (concrete == nullptr || model.Section == nullptr || fem.GetFilter() == nullptr ||
        fem.GetLoadCaseManager(1) == nullptr)
      return 0;
    m_gammaG = standard->GetStandardType() == kStandardCSA ? 1.25 : 1.3;
    m_pier.assign(nodes, 0);
    for (size_t n = 0; n < nodes; ++n)
      m_pier[n] = isPierNode(fem.GetNodes()[n]->GetNumber());
    return 1;
  }

  // Adds the current case j; 0 on a failed read.
  int AddCase(TFilterFem& filter, TModelFem& fem, int j)
  {
    double values[64] = {};
    return AddNodes(j, 0, m_pier.size(), [&](size_t n, SOrvnNodeTriple& t) {
      if (!filter.ReadNodeResults(fem.GetNodes()[n], 0, values))
        return false;
      t = {values[kNodeDZ], values[kNodeRX], values[kNodeRY]};
      return true;
    });
  }

  // Adds case j as the solver handed it over, the nodes shared among the
  // cores (each node's sums its own); 0 for a node its values do not hold.
  int AddSolvedCase(TSharedCores& cores, TModelFem& fem, int j, const SOrvnSolvedCase& solved)
  {
    auto read = [&](size_t n, SOrvnNodeTriple& t) {
      const int number = fem.GetNodes()[n]->GetNumber();
      if (number < 0 || number >= solved.Nodes)
        return false;
      const double* v = solved.NodeValues + 6 * size_t(number);
      t = {v[kNodeDZ], v[kNodeRX], v[kNodeRY]};
      return true;
    };
    return cores.Share(m_pier.size(), kSolvedPlatesPerRun,
                       [&](size_t first, size_t end) { return AddNodes(j, first, end, read) != 0; });
  }

  // Adds case j at the nodes [first, end), each pier node's values from
  // read(node, triple).
  template <class Read> int AddNodes(int j, size_t first, size_t end, Read&& read)
  {
    auto add = [](SOrvnNodeTriple& to, const SOrvnNodeTriple& t, double f) {
      to.DZ += f * t.DZ;
      to.RX += f * t.RX;
      to.RY += f * t.RY;
    };
    for (size_t n = first; n < end; ++n) {
      if (!m_pier[n])
        continue;
      SOrvnNodeTriple t;
      if (!read(n, t))
        return 0;
      if (j == 0) {
        for (int e = 0; e < 6; ++e) {
          m_B.Envelopes[size_t(e)][n] = t;
          m_A.Envelopes[size_t(e)][n] = {m_gammaG * t.DZ, m_gammaG * t.RX, m_gammaG * t.RY};
        }
        m_A.DeadDZ[n] = m_A.WorstDZ[n] = m_gammaG * t.DZ;
        continue;
      }
      const double parts[3] = {t.DZ, t.RX, t.RY};
      for (int m = 0; m < 3; ++m) {
        const size_t e = size_t(TOrvnPierResults::Index(m, parts[m] < 0 ? 0 : 1));
        add(m_B.Envelopes[e][n], t, 1.0);
        add(m_A.Envelopes[e][n], t, kGammaQ);
      }
      if (t.DZ < 0)
        m_A.WorstDZ[n] += kGammaQ * t.DZ;
    }
    return 1;
  }

  // Displacements to pier forces: the soil under one dome module, and the
  // rotational springs of the piers that are slender enough to count.
  void Finish(const TOrvnModel& model)
  {
    const TOrvanaObject& dome = model.Area.GetDome();
    const double cell = dome.ModuleX * dome.ModuleY;
    const double k = model.Area.GetEffectiveWinkler();
    const double D = model.Lunetta.Diameter;
    const double I = std::numbers::pi * D * D * D * D / 64;
    const double o = model.SlendernessLimit >= model.Lunetta.GetSlenderness()
                         ? 0.0
                         : model.GetStandard()->GetConcrete()->Ecm * I /
                               (model.Section->TopThickness / 2 + model.Lunetta.Height);
    for (TOrvnPierResults* r : {&m_A, &m_B})
      for (auto& e : r->Envelopes)
        for (SOrvnNodeTriple& t : e)
          t = {cell * k * t.DZ, 3 * o * t.RX, 3 * o * t.RY};
  }

private:
  static constexpr double kGammaQ = 1.5;
  TOrvnPierResults& m_A;
  TOrvnPierResults& m_B;
  double m_gammaG = 1.3;
  std::vector<char> m_pier;
};

} // namespace

int BuildEnvelopes(const TOrvnModel& model, TModelFem& fem, TOrvnPierResults& A, TOrvnPierResults& B,
                   const TOrvnPierNodeTest& isPierNode)
{
  TPierEnvelopes envelopes(A, B);
  if (!envelopes.Start(model, fem, isPierNode))
    return 0;
  TCaseScope scope(fem);
  for (int j = 0; j < scope.GetLoadCaseCount(); ++j) {
    scope.Set(j);
    if (!envelopes.AddCase(*fem.GetFilter(), fem, j))
      return 0;
  }
  envelopes.Finish(model);
  return 1;
}

// ---------------------------------------------------------------- blocks

struct TOrvnEnvelopeBlocks::TState {
  TState() : piers(A, B) {}
  // Where each case goes: -1 nowhere, else its envelope group (0 every
  // case, or the dead load, the live-load cells and the loads of
  // alternate loads).
  std::vector<int> group;
  std::array<TOrvnDZPair, 3> dz;
  std::array<TOrvnMomentSet, 3> moments;
  TOrvnPierResults A, B;
  TPierEnvelopes piers;
  TSolvedPlateIndex solvedIndex;
  // The threads each solved case is shared among, parked between the
  // cases; they end with the blocks, at the end of the solve.
  TSharedCores cores;
};

TOrvnEnvelopeBlocks::TOrvnEnvelopeBlocks(const TOrvnModel& model, TModelFem& fem, unsigned what,
                                         const TOrvnPierNodeTest& isPierNode, const std::function<void()>& between)
    : m_model(model), m_fem(fem), m_what(what), m_state(std::make_unique<TState>())
{
  TCombiManager* cases = fem.GetLoadCaseManager(1);
  const int count = cases != nullptr ? cases->GetLoadCaseCount() : 0;
  m_failed = fem.GetFilter() == nullptr || cases == nullptr;
  if (m_what & kSlab) {
    TState& s = *m_state;
    s.group.assign(size_t(std::max(count, 0)), m_model.AlternateLoads ? -1 : 0);
    if (m_model.AlternateLoads) {
      // A group reads its cases in its list's order, the order of the
      // blocks only when the list rises.
      const SOrvnCaseLists lists = GetSlabCaseLists(m_model);
      const std::vector<int>* groups[3] = {&lists.D, &lists.L, &lists.C};
      for (int g = 0; g < 3; ++g)
        for (size_t i = 0; i < groups[g]->size(); ++i) {
          const int c = (*groups[g])[i];
          if (c < 0 || c >= count || s.group[size_t(c)] != -1 || (i > 0 && c <= (*groups[g])[i - 1]))
            m_failed = true;
          else
            s.group[size_t(c)] = g;
        }
    }
    const int groups = m_model.AlternateLoads ? 3 : 1;
    for (int g = 0; g < groups; ++g) {
      s.dz[size_t(g)].Prepare(PlateCount(fem));
      s.moments[size_t(g)].Prepare(PlateCount(fem), between);
    }
  }
  if ((m_what & kPiers) && !m_state->piers.Start(model, fem, isPierNode))
    m_failed = true;
}

TOrvnEnvelopeBlocks::~TOrvnEnvelopeBlocks() = default;

int TOrvnEnvelopeBlocks::AddNext(int c, bool ok, const std::function<bool(int group)>& slab,
                                 const std::function<bool()>& piers, const std::function<bool()>& proceed)
{
  TState& s = *m_state;
  if (ok && (m_what & kSlab)) {
    if (size_t(c) >= s.group.size())
      ok = false;
    else if (const int g = s.group[size_t(c)]; g >= 0)
      ok = slab(g);
  }
  if (ok && (m_what & kPiers))
    ok = piers();
  if (!ok || (proceed && !proceed())) {
    m_failed = true;
    return 0;
  }
  m_next = c + 1;
  return 1;
}

int TOrvnEnvelopeBlocks::AddCases(int first, int count, const std::function<bool()>& proceed)
{
  if (m_failed || first != m_next || count < 0) {
    m_failed = true;
    return 0;
  }
  TFilterFem& filter = *m_fem.GetFilter();
  TCaseScope scope(m_fem);
  TState& s = *m_state;
  for (int c = first; c < first + count; ++c) {
    auto slab = [&](int g) {
      return AddDZCase(filter, m_fem, c, s.dz[size_t(g)]) && AddMomentCase(filter, m_fem, c, s.moments[size_t(g)]);
    };
    if (!AddNext(c, scope.Set(c), slab, [&] { return s.piers.AddCase(filter, m_fem, c); }, proceed))
      return 0;
  }
  return 1;
}

int TOrvnEnvelopeBlocks::AddCase(int c, const SOrvnSolvedCase& solved, const std::function<bool()>& proceed)
{
  if (m_failed || c != m_next) {
    m_failed = true;
    return 0;
  }
  TState& s = *m_state;
  auto slab = [&](int g) {
    if (!s.solvedIndex.Update(m_fem, solved))
      return false;
    AddSolvedSlabCase(s.cores, s.solvedIndex, c, solved, s.dz[size_t(g)], s.moments[size_t(g)]);
    return true;
  };
  return AddNext(
      c, true, slab, [&] { return s.piers.AddSolvedCase(s.cores, m_fem, c, solved); }, proceed);
}

int TOrvnEnvelopeBlocks::FinishSlab(TOrvnDZPair& dz, TOrvnMomentSet& moments)
{
  TState& s = *m_state;
  if (m_failed || !(m_what & kSlab) || size_t(m_next) != s.group.size())
    return 0;
  if (m_model.AlternateLoads)
    CombineAlternateDZ(s.dz[0], s.dz[1], s.dz[2]);
  // The settlement stands without the moments, as its cache does.
  dz = std::move(s.dz[0]);
  if (m_model.AlternateLoads) {
    if (m_model.SmoothMoments && !SmoothMoments(m_fem, s.moments[2]))
      return 0;
    CombineAlternateMoments(s.moments[0], s.moments[1], s.moments[2]);
  } else if (m_model.SmoothMoments && !SmoothMoments(m_fem, s.moments[0])) {
    return 0;
  }
  moments = std::move(s.moments[0]);
  return 1;
}

int TOrvnEnvelopeBlocks::FinishPiers(TOrvnPierResults& A, TOrvnPierResults& B)
{
  TCombiManager* cases = m_fem.GetLoadCaseManager(1);
  if (m_failed || !(m_what & kPiers) || cases == nullptr || m_next != cases->GetLoadCaseCount())
    return 0;
  m_state->piers.Finish(m_model);
  A = std::move(m_state->A);
  B = std::move(m_state->B);
  return 1;
}

double GetSustainedRatio(const TOrvnPierResults& A, int node)
{
  if (node < 0 || size_t(node) >= A.DeadDZ.size() || size_t(node) >= A.WorstDZ.size() ||
      A.WorstDZ[size_t(node)] == 0)
    return 0.0;
  return std::max(0.0, A.DeadDZ[size_t(node)] / A.WorstDZ[size_t(node)]);
}
