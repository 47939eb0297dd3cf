/*
 * Assembles a symmetric matrix into its lower triangle, factorises it and solves for many
 * right-hand sides. Assembly writes into m_matrix, MakeFactors hands its arrays to m_factor, and
 * the solves work from those factors, so values changed afterwards have no effect until the next
 * factorisation. m_patternChanged decides whether the earlier analysis may be used again,
 * m_factorized whether a solve may start. The Quiet functions only return codes; their
 * counterparts also record the kit error, and print a line when a solve fails.
 */
#include "solver/core/SolSparseMatrix.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <new>
#include <utility>

#include "solver/core/OutputFiles.h"
#include "solver/core/SparseKit.h"
#include "solver/core/Trace.h"
#include "solver/elements/DenseMatrix.h"

namespace Tarq {

namespace {

// Absolute bound on the assembled diagonal: it is not scaled by the size of the entries and is not
// applied to the pivots of a factorisation.
constexpr double kSmallPivot = 1e-14;
// Right-hand sides solved together: enough for the blocked triangular
// solves, few enough to bound the solver's copies of them (the sides, the
// solutions and a work block, each of the matrix's order) to a few tens of
// megabytes beside the factors.
constexpr int kColumnsPerSolve = 128;
constexpr int kFewestColumnsPerSolve = 8;
constexpr double kSolveCopiesBytes = 64.0 * (1 << 20);

// Writes values in scientific notation with 15 digits and puts the stream's
// format back afterwards.
class ScientificFormat {
public:
  explicit ScientificFormat(std::ostream& out)
      : m_out(out), m_flags(out.flags()), m_precision(out.precision())
  {
    out << std::scientific << std::setprecision(15);
  }
  ~ScientificFormat()
  {
    m_out.flags(m_flags);
    m_out.precision(m_precision);
  }

private:
  std::ostream& m_out;
  std::ios::fmtflags m_flags;
  std::streamsize m_precision;
};

// The positions of a segment in ascending order of their equations.
std::vector<int> SegmentInOrder(const SparseSegments& matrix, int e)
{
  std::vector<int> positions;
  for (int p = matrix.Start(e); p < matrix.End(e); ++p)
    positions.push_back(p);
  // The matrix is const here, so the positions are sorted instead of its entries; stable, so that
  // equal indices keep their stored order.
  if (!matrix.IsSorted())
    std::stable_sort(positions.begin(), positions.end(),
                     [&](int a, int b) { return matrix.Index(a) < matrix.Index(b); });
  return positions;
}

} // namespace

// Constructor and destructor are defined here because the header only declares SymmetricFactor,
// and the unique_ptr needs the full type to delete it.
TSolSparseMatrix::TSolSparseMatrix() = default;
TSolSparseMatrix::~TSolSparseMatrix() = default;

// Only the lower triangle answers: (5, 2) is looked up in segment 2, while (2, 5) gives -1 and is
// not mirrored. A diagonal position still at -1 falls through to the search.
int TSolSparseMatrix::Locate(int row, int column) const
{
  const int n = m_matrix.Order();
  if (row < 0 || column < 0 || row >= n || column >= n || column > row)
    return -1;
  if (row == column && m_diagonal[row] >= 0)
    return m_diagonal[row];
  return m_matrix.Find(row, column);
}

// Writing through the pointer leaves m_factorized as it is, so a later solve would still use the
// factors of the earlier values.
double* TSolSparseMatrix::GetEntryPointer(int row, int column)
{
  const int p = Locate(row, column);
  return p < 0 ? nullptr : &m_matrix.Value(p);
}

bool TSolSparseMatrix::GetEntry(int row, int column, double& value) const
{
  const int p = Locate(row, column);
  if (p < 0)
    return false;
  value = m_matrix.Value(p);
  return true;
}

// m_patternChanged is not set, so the next factorisation can reuse the Cholesky analysis.
void TSolSparseMatrix::ClearValues()
{
  ReleaseFactors();
  m_matrix.ZeroValues();
}

// Replaces a search per entry by one walk per column, which needs sorted segments. The position
// table lies on the stack, 48 × 48 ints at most, so larger elements go to the base class.
int TSolSparseMatrix::AddElementMatrix(const TMatrix& element, const int* equations, const int* active,
                                       int count)
{
  constexpr int kMost = 48;
  const int n = m_matrix.Order();
  if (count > kMost || !m_matrix.IsSorted())
    return TSolMatrix::AddElementMatrix(element, equations, active, count);
  // The positions of the entries first, each column's by one walk along
  // its segment with the rows in ascending order; then the additions in
  // the order of the rows, as entry by entry.
  int byEquation[kMost];
  // Insertion sort of the positions whose equation lies in the matrix. Equations 7, -1, 3 leave
  // byEquation = {2, 0} and used = 2.
  int used = 0;
  for (int i = 0; i < count; ++i) {
    const int e = equations[active[i]];
    if (e < 0 || e >= n)
      continue;
    int k = used++;
    for (; k > 0 && equations[active[byEquation[k - 1]]] > e; --k)
      byEquation[k] = byEquation[k - 1];
    byEquation[k] = i;
  }
  int position[kMost * kMost];
  std::fill(position, position + count * count, -1);
  // Rows and stored indices both ascend, so p never moves back within a column. Rows of a smaller
  // equation than c lie above the diagonal and keep -1.
  for (int a = 0, first = 0; a < used; ++a) {
    const int j = byEquation[a], c = equations[active[j]];
    // Rows from the first of the positions that share this equation.
    if (equations[active[byEquation[first]]] != c)
      first = a;
    int p = m_matrix.Start(c);
    const int end = m_matrix.End(c);
    for (int b = first; b < used && p < end; ++b) {
      const int i = byEquation[b], r = equations[active[i]];
      while (p < end && m_matrix.Index(p) < r)
        ++p;
      // p stays where it is on a match, so the next position with the same equation finds the same
      // entry. Two positions on one equation thus add all four of their values to its diagonal.
      if (p < end && m_matrix.Index(p) == r)
        position[i * count + j] = p;
    }
  }
  const int rows = element.Rows(), cols = element.Cols();
  int added = 0;
  for (int i = 0; i < count; ++i) {
    if (active[i] >= rows)
      continue;
    const double* row = element[active[i]];
    for (int j = 0; j < count; ++j) {
      const int p = position[i * count + j];
      if (p < 0 || active[j] >= cols || row[active[j]] == 0.0)
        continue;
      m_matrix.Value(p) += row[active[j]];
      ++added;
    }
  }
  return added;
}

int TSolSparseMatrix::FindSmallPivot() const
{
  return FindDiagonalBelow(kSmallPivot);
}

void TSolSparseMatrix::PrintInfo() const
{
  PrintOut("\r\n\tMatrix order        \t%d", m_matrix.Order());
  PrintOut("\r\n\tMatrix offdiagonal  \t%d", GetOffDiagonalCount());
}

bool TSolSparseMatrix::DumpDenseToFile(const char* path) const
{
  std::ofstream out;
  if (path == nullptr || !OpenWrittenFile(out, path))
    return false;
  WriteDenseLayout(out, "0.");
  return CloseWrittenFile(out, path);
}

void TSolSparseMatrix::DumpDense(std::ostream& out) const
{
  ScientificFormat format(out);
  WriteDenseLayout(out, "0.");
}

// Column first, then row, both counted from 1; DumpNativeToFile writes the row first.
void TSolSparseMatrix::DumpEntries(std::ostream& out) const
{
  ScientificFormat format(out);
  for (int j = 0; j < m_matrix.Order(); ++j)
    for (int p : SegmentInOrder(m_matrix, j))
      out << j + 1 << '\t' << m_matrix.Index(p) + 1 << '\t' << m_matrix.Value(p) << '\n';
}

bool TSolSparseMatrix::DumpNativeToFile(const char* path) const
{
  std::ofstream out;
  if (path == nullptr || !OpenWrittenFile(out, path)) {
    SetSparseKitError(kKitFileOpen);
    return false;
  }
  // Header: order, off-diagonal count, storage kind (1: lower triangle by
  // columns), a flag and whether values are present; then one line per
  // stored entry: row and column counted from 1 and the value.
  const int n = m_matrix.Order();
  // With n = 3 and two off-diagonal entries the header is "3 2 1 0 1" and five entry lines follow.
  out << n << ' ' << GetOffDiagonalCount() << ' ' << 1 << ' ' << 0 << ' ' << (n > 0 ? 1 : 0) << '\n';
  ScientificFormat format(out);
  for (int j = 0; j < n; ++j)
    for (int p : SegmentInOrder(m_matrix, j))
      out << m_matrix.Index(p) + 1 << ' ' << j + 1 << ' ' << m_matrix.Value(p) << '\n';
  return CloseWrittenFile(out, path);
}

bool TSolSparseMatrix::SetPattern(int n, int m, const int* starts)
{
  SetSparseKitError(kKitOk);
  ReleaseFactors();
  m_patternChanged = true;
  m_diagonal.clear();
  int result = m_matrix.Allocate(n, m, starts);
  if (result == kKitOk) {
    // When this allocation fails the matrix is emptied as well, so that its order never exceeds
    // the length of m_diagonal.
    try {
      m_diagonal.assign(static_cast<size_t>(n), -1);
    } catch (const std::bad_alloc&) {
      m_matrix.Clear();
      result = kKitNoMemory;
    }
  }
  SetSparseKitError(result);
  return result == kKitOk;
}

void TSolSparseMatrix::SetColumnIndex(int other, int e, int position)
{
  if (position == -1)
    return;
  if (m_matrix.SetIndex(other, e, position)) {
    m_patternChanged = true;
    m_factorized = false;
  }
}

// Sorting can move entries, so positions and entry pointers taken earlier may no longer match.
// SymmetricFactor::Factorize refuses rows that do not ascend, which makes this step necessary
// before factorising.
void TSolSparseMatrix::FindDiagonalPositions()
{
  m_matrix.Sort();
  for (int e = 0; e < m_matrix.Order(); ++e)
    m_diagonal[e] = m_matrix.Find(e, e);
  m_patternChanged = true;
  m_factorized = false;
}

// A null source or one of another class is ignored without an error. Copying from itself keeps the
// pattern and only zeroes the values and renews the diagonal positions.
void TSolSparseMatrix::CopyPatternFrom(const TSolMatrix* source)
{
  const auto* other = dynamic_cast<const TSolSparseMatrix*>(source);
  if (other == nullptr)
    return;
  ReleaseFactors();
  m_patternChanged = true;
  if (other != this) {
    const int result = m_matrix.CopyFrom(other->m_matrix);
    SetSparseKitError(result);
    if (result != kKitOk) {
      m_diagonal.clear();
      return;
    }
    m_diagonal = other->m_diagonal;
  }
  m_matrix.ZeroValues();
  FindDiagonalPositions();
}

bool TSolSparseMatrix::Factorize()
{
  const int result = MakeFactors();
  SetSparseKitError(result);
  return result == kKitOk;
}

// Returns the kit code without recording it, which lets the Quiet functions share it with
// Factorize.
int TSolSparseMatrix::MakeFactors()
{
  ReleaseFactors();
  const int n = m_matrix.Order();
  // An empty matrix counts as factorised without a SymmetricFactor, so m_factor may be null while
  // m_factorized is true.
  if (n == 0) {
    m_factorized = true;
    return kKitOk;
  }
  try {
    if (!m_factor)
      m_factor = std::make_unique<SymmetricFactor>();
  } catch (const std::bad_alloc&) {
    return kKitNoMemory;
  }
  // A new pattern with the same order would not be noticed by SymmetricFactor, which compares only
  // the order; its analysis has to be dropped here.
  if (m_patternChanged) {
    m_factor->ForgetPattern();
    m_patternChanged = false;
  }
  const int result = m_factor->Factorize(n, m_matrix.Starts(), m_matrix.Indices(), m_matrix.Values());
  m_factorized = result == kKitOk;
  return result;
}

// A code of kKitOk does not prove that b is solved: skipSolve may have ended the work after the
// factorisation or between two groups. The `solved` counter tells how many columns were reached.
TSolSparseMatrix::QuietOutcome TSolSparseMatrix::FactorizeAndSolveQuietly(TMatrix& b,
                                                                          const std::atomic<bool>& skipSolve,
                                                                          std::atomic<int>* solved,
                                                                          int firstColumn, int allColumns)
{
  QuietOutcome outcome;
  outcome.code = MakeFactors();
  if (outcome.code != kKitOk || skipSolve.load())
    return outcome;
  outcome.solved = true;
  outcome.code = SolveColumnsQuietly(b, &skipSolve, solved, firstColumn, allColumns);
  return outcome;
}

TSolSparseMatrix::QuietOutcome TSolSparseMatrix::SolveQuietly(TMatrix& b, const std::atomic<bool>& skipSolve,
                                                              std::atomic<int>* solved, int firstColumn,
                                                              int allColumns)
{
  QuietOutcome outcome;
  outcome.solved = true;
  outcome.code =
      m_factorized ? SolveColumnsQuietly(b, &skipSolve, solved, firstColumn, allColumns) : kKitInvalidInput;
  return outcome;
}

// Three copies of 8 bytes per value cost 24 bytes per row and side. Order 100000 gives 67108864 /
// 2400000 = 27 sides; orders up to 21845 get the full 128, and a million gets the minimum of 8
// instead of 2.
int TSolSparseMatrix::ColumnsPerSolve(int order)
{
  return static_cast<int>(std::clamp(kSolveCopiesBytes / (3.0 * sizeof(double) * std::max(order, 1)),
                                     double(kFewestColumnsPerSolve), double(kColumnsPerSolve)));
}

bool TSolSparseMatrix::Tell(const QuietOutcome& outcome)
{
  // A failed solve also writes a line to the output, a failed factorisation only sets the kit
  // error. The negative shape mismatch is no kit code, so kKitOk is recorded while the answer is
  // still false.
  if (outcome.solved && outcome.code > kKitOk)
    ReportSolveError(outcome.code);
  else
    SetSparseKitError(outcome.code < kKitOk ? kKitOk : outcome.code);
  return outcome.code == kKitOk;
}

bool TSolSparseMatrix::Solve(TMatrix& b, bool /*flag*/)
{
  if (m_matrix.Order() == 0)
    return true;
  if (!Factorize())
    return false;
  return SolveColumns(b);
}

bool TSolSparseMatrix::SolveVector(TVector& b)
{
  if (!m_factorized)
    return false;
  const int n = m_matrix.Order();
  if (b.Length() != n)
    return false;
  if (n == 0)
    return true;
  // One column of contiguous values: row stride 1, and the column stride does not matter for a
  // single side.
  const int result = m_factor->Solve(b.Data(), 1, 1, static_cast<size_t>(n));
  if (result != kKitOk) {
    ReportSolveError(result);
    return false;
  }
  return true;
}

bool TSolSparseMatrix::SolveMatrix(TMatrix& b)
{
  if (!m_factorized)
    return false;
  return SolveColumns(b);
}

bool TSolSparseMatrix::SolveColumns(TMatrix& b)
{
  const int result = SolveColumnsQuietly(b);
  if (result > kKitOk)
    ReportSolveError(result);
  return result == kKitOk;
}

// Groups are cut at multiples of perSolve counted over all sides, not from the first column of b.
// With perSolve = 27, columns 20 to 29 of 60 are solved as 20 to 26 within group 0 and 27 to 29
// within group 27. When a group fails, earlier columns hold solutions and the rest keep their
// right-hand sides.
int TSolSparseMatrix::SolveColumnsQuietly(TMatrix& b, const std::atomic<bool>* stop, std::atomic<int>* solved,
                                          int firstColumn, int allColumns)
{
  const int n = m_matrix.Order();
  if (b.Rows() != n)
    return kShapeMismatch;
  const int columns = b.Cols();
  if (n == 0 || columns == 0)
    return kKitOk;
  const int end = firstColumn + columns;
  allColumns = std::max(allColumns, end);
  // The right-hand sides are the columns of a row-major matrix, solved a
  // group of columns at a time; the groups are laid out over all the
  // sides, those of b included.
  const size_t rowStride = n > 1 ? static_cast<size_t>(b[1] - b[0]) : static_cast<size_t>(columns);
  const int perSolve = ColumnsPerSolve(n);
  // A last group narrower than the others is solved in the memory they
  // were (SymmetricFactor::Solve), which is let go after the run rather
  // than kept at its full width for a next solve.
  int result = kKitOk;
  int solves = 0;
  // The integer division rounds down to the start of the group that contains firstColumn; `stop`
  // is read only between groups.
  for (int group = firstColumn / perSolve * perSolve;
       result == kKitOk && group < end && !(stop != nullptr && stop->load()); group += perSolve, ++solves) {
    const int width = std::min(perSolve, allColumns - group);
    const int from = std::max(group, firstColumn), to = std::min(group + width, end);
    if (from == group && to == group + width)
      result = m_factor->Solve(b[0] + (group - firstColumn), width, rowStride, 1);
    else
      result = SolvePartOfGroup(b, firstColumn, group, width, from, to);
    if (solved != nullptr && result == kKitOk)
      solved->store(to - firstColumn);
  }
  // After a single group the copies stay, so a next solve of the same width finds its memory
  // ready.
  if (solves > 1)
    m_factor->ReleaseSolveCopies();
  return result;
}

// The solver must see the full width of the group, so the sides that b lacks are filled with zeros
// and their solutions dropped. The copy is stored by columns, and b is written only after a
// successful solve.
int TSolSparseMatrix::SolvePartOfGroup(TMatrix& b, int firstColumn, int group, int width, int from, int to)
{
  const int n = m_matrix.Order();
  std::vector<double> sides;
  try {
    sides.assign(static_cast<size_t>(n) * width, 0.0);
  } catch (const std::bad_alloc&) {
    return kKitNoMemory;
  }
  auto at = [&](int row, int column) -> double& {
    return sides[static_cast<size_t>(column - group) * n + static_cast<size_t>(row)];
  };
  for (int r = 0; r < n; ++r)
    for (int c = from; c < to; ++c)
      at(r, c) = b(r, c - firstColumn);
  const int result = m_factor->Solve(sides.data(), width, 1, static_cast<size_t>(n));
  if (result == kKitOk)
    for (int r = 0; r < n; ++r)
      for (int c = from; c < to; ++c)
        b(r, c - firstColumn) = at(r, c);
  return result;
}

bool TSolSparseMatrix::MultiplyVector(const TVector& x, TVector& y) const
{
  return m_matrix.Multiply(x, y, true);
}

double TSolSparseMatrix::ComputeNorm() const
{
  return m_matrix.FrobeniusNorm(true);
}

int TSolSparseMatrix::GetFactorMethod() const
{
  return m_factorized && m_factor ? m_factor->GetMethod() : SymmetricFactor::kNone;
}

int TSolSparseMatrix::GetNegativePivotCount() const
{
  return m_factorized && m_factor ? m_factor->NegativePivotCount() : -1;
}

// Keeps m_factor itself, whose Cholesky analysis and storage serve the next factorisation of the
// same pattern.
void TSolSparseMatrix::ReleaseFactors()
{
  m_factorized = false;
  if (m_factor)
    m_factor->ReleaseFactors();
}

void TSolSparseMatrix::ReportSolveError(int code)
{
  SetSparseKitError(code);
  std::cout << "Error encountered in Oblio: " << SparseKitErrorText(code) << "." << std::endl;
}

} // namespace Tarq
