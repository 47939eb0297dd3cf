// Built with -ffp-contract=off: a fused multiply-add would round once where
// the one-case road rounds twice. The AVX copies are the same source
// compiled for wider lanes; lane-wise IEEE arithmetic in the same order
// gives the same bits.
#include "solver/integrators/ShellCaseKernels.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace Tarq {

namespace {

std::atomic<bool> wideAllowed{true};

bool UseWideLanes()
{
  static const bool available = __builtin_cpu_supports("avx");
  return available && wideAllowed.load(std::memory_order_relaxed);
}

// Bit i set when row i of u holds a value other than zero in the group of
// lanes from c0; every bit for more rows than the mask has. A term whose
// case value is zero changes no sum (the sums start at +0, and x + ±0 is x
// for every x but -0, which no sum of them can reach), so such rows are
// left out of the products: the slab's restrained membrane freedoms are
// zero in every case.
[[gnu::always_inline]] inline uint32_t LiveRows(const double* u, int rows, int span, int c0)
{
  if (rows > 32)
    return ~uint32_t{0};
  uint32_t live = 0;
  for (int i = 0; i < rows; ++i) {
    const double* ui = u + static_cast<size_t>(i) * span + c0;
    bool any = false;
    for (int l = 0; l < kCaseLanes; ++l)
      any |= ui[l] != 0.0;
    live |= static_cast<uint32_t>(any) << i;
  }
  return live;
}

[[gnu::always_inline]] inline bool Live(uint32_t live, int row)
{
  return row >= 32 || ((live >> row) & 1u) != 0;
}

// Each lane's four running sums as DotProduct ends them.
[[gnu::always_inline]] inline void StoreSums(const double (&sum)[4][kCaseLanes], double* o)
{
  for (int l = 0; l < kCaseLanes; ++l)
    o[l] = (sum[0][l] + sum[1][l]) + (sum[2][l] + sum[3][l]);
}

[[gnu::always_inline]] inline void ProductBody(int span, const double* u, const TMatrix& a, double* out)
{
  const int rows = a.Rows(), cols = a.Cols();
  for (int c0 = 0; c0 < span; c0 += kCaseLanes) {
    const uint32_t live = LiveRows(u, cols, span, c0);
    for (int r = 0; r < rows; ++r) {
      const double* ar = a[r];
      double sum[4][kCaseLanes] = {};
      int i = 0;
      for (; i + 4 <= cols; i += 4)
        for (int k = 0; k < 4; ++k) {
          if (!Live(live, i + k))
            continue;
          const double ark = ar[i + k];
          const double* uk = u + static_cast<size_t>(i + k) * span + c0;
          for (int l = 0; l < kCaseLanes; ++l)
            sum[k][l] += ark * uk[l];
        }
      for (; i < cols; ++i) {
        if (!Live(live, i))
          continue;
        const double* ui = u + static_cast<size_t>(i) * span + c0;
        for (int l = 0; l < kCaseLanes; ++l)
          sum[0][l] += ar[i] * ui[l];
      }
      StoreSums(sum, out + static_cast<size_t>(r) * span + c0);
    }
  }
}

// ProductBody for a row-major a of a known width: every term is taken (a
// term of a zero case value adds a zero, which leaves the sum as it is), so
// that the loops unroll whole.
template <int Cols>
[[gnu::always_inline]] inline void RowsProductBody(int rows, const double* a, int span, const double* u,
                                                   double* out)
{
  constexpr int grouped = Cols / 4 * 4;
  for (int c0 = 0; c0 < span; c0 += kCaseLanes)
    for (int r = 0; r < rows; ++r) {
      const double* ar = a + static_cast<size_t>(r) * Cols;
      double sum[4][kCaseLanes] = {};
      for (int i = 0; i < grouped; i += 4)
        for (int k = 0; k < 4; ++k) {
          const double ark = ar[i + k];
          const double* uk = u + static_cast<size_t>(i + k) * span + c0;
          for (int l = 0; l < kCaseLanes; ++l)
            sum[k][l] += ark * uk[l];
        }
      for (int i = grouped; i < Cols; ++i) {
        const double* ui = u + static_cast<size_t>(i) * span + c0;
        for (int l = 0; l < kCaseLanes; ++l)
          sum[0][l] += ar[i] * ui[l];
      }
      StoreSums(sum, out + static_cast<size_t>(r) * span + c0);
    }
}

// N, when not 0, is a's order known in advance: every term is then taken,
// as in RowsProductBody, and the loops unroll.
template <int N>
[[gnu::always_inline]] inline void BlockProductBody(int span, const double* u, const TMatrix& a, double* out)
{
  const int rows = N != 0 ? N : a.Rows(), cols = N != 0 ? N : a.Cols();
  // Columns past the last whole group of four are summed into the first
  // running sum, as ProductBody's tail does.
  const int grouped = cols / 4 * 4;
  for (int c0 = 0; c0 < span; c0 += kCaseLanes) {
    const uint32_t live = N != 0 ? ~uint32_t{0} : LiveRows(u, cols, span, c0);
    for (int r = 0; r < rows; ++r) {
      const double* ar = a[r];
      double sum[4][kCaseLanes] = {};
      const int end = std::min(cols, r / 3 * 3 + 3);
      for (int i = r / 3 * 3; i < end; ++i) {
        if (!Live(live, i))
          continue;
        const double ari = ar[i];
        const double* ui = u + static_cast<size_t>(i) * span + c0;
        double* s = sum[i < grouped ? i % 4 : 0];
        for (int l = 0; l < kCaseLanes; ++l)
          s[l] += ari * ui[l];
      }
      StoreSums(sum, out + static_cast<size_t>(r) * span + c0);
    }
  }
}

template <int N>
[[gnu::always_inline]] inline void TransposedBlockBody(int span, const double* f, const TMatrix& a,
                                                       double* out)
{
  const int rows = N != 0 ? N : a.Rows(), cols = N != 0 ? N : a.Cols();
  for (int c0 = 0; c0 < span; c0 += kCaseLanes) {
    const uint32_t live = N != 0 ? ~uint32_t{0} : LiveRows(f, rows, span, c0);
    for (int c = 0; c < cols; ++c) {
      double sum[kCaseLanes] = {};
      const int end = std::min(rows, c / 3 * 3 + 3);
      for (int r = c / 3 * 3; r < end; ++r) {
        if (!Live(live, r))
          continue;
        const double arc = a(r, c);
        const double* fr = f + static_cast<size_t>(r) * span + c0;
        for (int l = 0; l < kCaseLanes; ++l)
          sum[l] += arc * fr[l];
      }
      std::copy(sum, sum + kCaseLanes, out + static_cast<size_t>(c) * span + c0);
    }
  }
}

// Points and Nodes, when not 0, are the rule's and the extrapolation's
// sizes known in advance (the loops then unroll).
template <int Points, int Nodes>
[[gnu::always_inline]] inline void StressBody(const ShellCaseStresses& in, double* out)
{
  constexpr int L = kCaseLanes;
  const int span = in.span;
  const int points = Points != 0 ? Points : std::min(in.points, 4);
  const int nodes = Nodes != 0 ? Nodes : std::min(in.nodes, 4);
  const double* Dm = in.membraneElasticity;
  const double* Db = in.bendingElasticity;
  auto at = [span](int r, int c0) { return static_cast<size_t>(r) * span + c0; };
  for (int c0 = 0; c0 < span; c0 += L) {
    double moments[4][3][L];
    const double* tf = in.curvatureFree + c0;
    for (int i = 0; i < points; ++i) {
      const double* e = in.membraneStrains + at(3 * i, c0);
      const double* kappa = in.curvatures + at(3 * i, c0);
      const double* mf = in.membraneFree + at(i, c0);
      for (int r = 0; r < 3; ++r) {
        double* sigma = out + at(8 * i + r, c0);
        double* m = out + at(8 * i + 3 + r, c0);
        for (int l = 0; l < L; ++l) {
          double b = 0.0;
          for (int k = 0; k < 3; ++k)
            b += Db[3 * r + k] * (kappa[static_cast<size_t>(k) * span + l] - (k < 2 ? tf[l] : 0.0));
          m[l] = b;
          moments[i][r][l] = b;
        }
        // Each term of a still membrane is D (+0 - +0), and their sum +0.
        if (in.membraneStill) {
          std::fill(sigma, sigma + L, 0.0);
          continue;
        }
        for (int l = 0; l < L; ++l) {
          double s = 0.0;
          for (int k = 0; k < 3; ++k)
            s += Dm[3 * r + k] * (e[static_cast<size_t>(k) * span + l] - (k < 2 ? mf[l] : 0.0));
          sigma[l] = s;
        }
      }
    }
    // The moments extrapolated to the nodes, then their gradients at the
    // points.
    double nodal[4][3][L] = {};
    for (int n = 0; n < nodes; ++n)
      for (int k = 0; k < points; ++k)
        if (const double e = in.extrapolation[n * points + k]; e != 0.0)
          for (int j = 0; j < 3; ++j)
            for (int l = 0; l < L; ++l)
              nodal[n][j][l] += e * moments[k][j][l];
    const double tb = in.bendingThickness;
    for (int i = 0; i < points; ++i) {
      double gradient[2][3][L] = {};
      const double* G = in.gradients + 2 * nodes * i;
      for (int r = 0; r < 2; ++r)
        for (int n = 0; n < nodes; ++n)
          if (const double g = G[r * nodes + n]; g != 0.0)
            for (int j = 0; j < 3; ++j)
              for (int l = 0; l < L; ++l)
                gradient[r][j][l] += g * nodal[n][j][l];
      double* qx = out + at(8 * i + 6, c0);
      double* qy = out + at(8 * i + 7, c0);
      for (int l = 0; l < L; ++l) {
        qx[l] = (gradient[0][0][l] + gradient[1][2][l]) / tb;
        qy[l] = (gradient[0][2][l] + gradient[1][1][l]) / tb;
      }
    }
  }
}

void ProductNarrow(int span, const double* u, const TMatrix& a, double* out)
{
  ProductBody(span, u, a, out);
}

[[gnu::target("avx")]] void ProductWide(int span, const double* u, const TMatrix& a, double* out)
{
  ProductBody(span, u, a, out);
}

void RowsProductNarrow(int rows, int cols, const double* a, int span, const double* u, double* out)
{
  if (cols == 12)
    RowsProductBody<12>(rows, a, span, u, out);
  else
    RowsProductBody<9>(rows, a, span, u, out);
}

[[gnu::target("avx")]] void RowsProductWide(int rows, int cols, const double* a, int span, const double* u,
                                            double* out)
{
  if (cols == 12)
    RowsProductBody<12>(rows, a, span, u, out);
  else
    RowsProductBody<9>(rows, a, span, u, out);
}

// The T of a Shell4 (24) and of a Shell3 (18) with their order known.
int KnownOrder(const TMatrix& a)
{
  return a.Rows() == a.Cols() && (a.Rows() == 24 || a.Rows() == 18) ? a.Rows() : 0;
}

// The block product, or its transpose, of a T of known order where it is one.
template <bool Transposed>
[[gnu::always_inline]] inline void BlockKernel(int span, const double* u, const TMatrix& a, double* out)
{
  switch (KnownOrder(a)) {
  case 24:
    return Transposed ? TransposedBlockBody<24>(span, u, a, out) : BlockProductBody<24>(span, u, a, out);
  case 18:
    return Transposed ? TransposedBlockBody<18>(span, u, a, out) : BlockProductBody<18>(span, u, a, out);
  default:
    return Transposed ? TransposedBlockBody<0>(span, u, a, out) : BlockProductBody<0>(span, u, a, out);
  }
}

void BlockProductNarrow(int span, const double* u, const TMatrix& a, double* out)
{
  BlockKernel<false>(span, u, a, out);
}

[[gnu::target("avx")]] void BlockProductWide(int span, const double* u, const TMatrix& a, double* out)
{
  BlockKernel<false>(span, u, a, out);
}

void TransposedBlockNarrow(int span, const double* f, const TMatrix& a, double* out)
{
  BlockKernel<true>(span, f, a, out);
}

[[gnu::target("avx")]] void TransposedBlockWide(int span, const double* f, const TMatrix& a, double* out)
{
  BlockKernel<true>(span, f, a, out);
}

void StressesNarrow(const ShellCaseStresses& in, double* out)
{
  if (in.points == 4 && in.nodes == 4)
    StressBody<4, 4>(in, out);
  else
    StressBody<0, 0>(in, out);
}

[[gnu::target("avx")]] void StressesWide(const ShellCaseStresses& in, double* out)
{
  if (in.points == 4 && in.nodes == 4)
    StressBody<4, 4>(in, out);
  else
    StressBody<0, 0>(in, out);
}

} // namespace

void ProductOverCases(int span, const double* u, const TMatrix& a, double* out)
{
  if (UseWideLanes())
    ProductWide(span, u, a, out);
  else
    ProductNarrow(span, u, a, out);
}

bool RowsProductOverCases(int rows, int cols, const double* a, int span, const double* u, double* out)
{
  if (cols != 12 && cols != 9)
    return false;
  if (UseWideLanes())
    RowsProductWide(rows, cols, a, span, u, out);
  else
    RowsProductNarrow(rows, cols, a, span, u, out);
  return true;
}

void BlockProductOverCases(int span, const double* u, const TMatrix& a, double* out)
{
  if (UseWideLanes())
    BlockProductWide(span, u, a, out);
  else
    BlockProductNarrow(span, u, a, out);
}

void TransposedBlockProductOverCases(int span, const double* f, const TMatrix& a, double* out)
{
  if (UseWideLanes())
    TransposedBlockWide(span, f, a, out);
  else
    TransposedBlockNarrow(span, f, a, out);
}

bool HoldsOnlyBlocks(const TMatrix& a)
{
  const int cols = a.Cols();
  for (int r = 0; r < a.Rows(); ++r) {
    // The row outside its block: before it, then after it.
    const double* row = a[r];
    const int first = std::min(cols, r / 3 * 3), last = std::min(cols, first + 3);
    if (std::any_of(row, row + first, [](double v) { return v != 0.0; }) ||
        std::any_of(row + last, row + cols, [](double v) { return v != 0.0; }))
      return false;
  }
  return true;
}

bool HoldsIdentityBlocks(const TMatrix& a)
{
  const int n = a.Rows();
  if (a.Cols() != n)
    return false;
  for (int r = 0; r < n; ++r)
    for (int c = r / 3 * 3; c < std::min(n, r / 3 * 3 + 3); ++c)
      if (a(r, c) != (r == c ? 1.0 : 0.0))
        return false;
  return true;
}

void ShellStressesOverCases(const ShellCaseStresses& in, double* out)
{
  if (UseWideLanes())
    StressesWide(in, out);
  else
    StressesNarrow(in, out);
}

void AllowWideCaseLanes(bool allow)
{
  wideAllowed.store(allow, std::memory_order_relaxed);
}

} // namespace Tarq
