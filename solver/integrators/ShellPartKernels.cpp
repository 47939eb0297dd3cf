// Built with -ffp-contract=off: a fused multiply-add would round once where
// AddPartCongruent rounds twice. One body on a vector of lanes, compiled for
// 128-bit lanes (every x86-64) and 256-bit ones (AVX); lane-wise IEEE
// arithmetic in the same order gives the same bits at either width.
#include "solver/integrators/CaseLanes.h"
#include "solver/integrators/ShellParts.h"

namespace Tarq {

namespace {

using namespace Lanes;

constexpr int kColumns = 12;

// AddPartCongruent<12> with each row of 12 held in vectors: every entry
// gets the same terms in the same order, the same zeros of D and B left
// out, so the same bits.
template <class V>
[[gnu::always_inline]] inline void CongruentBody(const TMatrix& b, const TMatrix& d, double scale,
                                                 TMatrix& part)
{
  using Row = typename InRows<V>::Type;
  constexpr int width = static_cast<int>(sizeof(V) / sizeof(double)), pieces = kColumns / width;
  double scaled[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      scaled[i][k] = scale * d(i, k);
  // Each sum held in a register from +0, none zeroed in memory first.
  V db[3][pieces];
  for (int i = 0; i < 3; ++i)
    for (int m = 0; m < pieces; ++m) {
      V sum = {};
      for (int k = 0; k < 3; ++k)
        if (const double s = scaled[i][k]; s != 0.0)
          sum += s * *reinterpret_cast<const Row*>(b[k] + m * width);
      db[i][m] = sum;
    }
  for (int i = 0; i < kColumns; ++i) {
    V product[pieces] = {};
    for (int k = 0; k < 3; ++k)
      if (const double bki = b(k, i); bki != 0.0)
        for (int m = 0; m < pieces; ++m)
          product[m] += bki * db[k][m];
    double* row = part[i];
    for (int m = 0; m < pieces; ++m) {
      Row* to = reinterpret_cast<Row*>(row + m * width);
      *to = *to + product[m];
    }
  }
}

void Run128(const TMatrix& b, const TMatrix& d, double scale, TMatrix& part)
{
  CongruentBody<Lanes2>(b, d, scale, part);
}

[[gnu::target("avx")]] void Run256(const TMatrix& b, const TMatrix& d, double scale, TMatrix& part)
{
  CongruentBody<Lanes4>(b, d, scale, part);
}

bool HasWideLanes()
{
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

} // namespace

void AddPartCongruent12(const TMatrix& b, const TMatrix& d, double scale, TMatrix& part)
{
  if (HasWideLanes())
    Run256(b, d, scale, part);
  else
    Run128(b, d, scale, part);
}

bool AddPartCongruent12OnLanes(int bits, const TMatrix& b, const TMatrix& d, double scale, TMatrix& part)
{
  if (bits == 128)
    Run128(b, d, scale, part);
  else if (bits == 256 && HasWideLanes())
    Run256(b, d, scale, part);
  else
    return false;
  return true;
}

} // namespace Tarq
