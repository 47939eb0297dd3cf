/*
 * Eliminates an element's internal modes: Form sums the two blocks and inverts K_aa, and Condense
 * and Amplitudes then reuse that inverse and K_ua, so both need a successful Form for the same
 * element first.
 */
#include "solver/integrators/IncompatibleModes.h"

#include "solver/elements/IntegrPoint.h"

namespace Tarq {

bool IncompatibleModes::Form(const TFemIntegrPoint& rule, const std::vector<TMatrix>& b,
                             const std::vector<TMatrix>& g, const TMatrix& d, double centreFactor, double scale)
{
  const int n = b[0].Cols(), modes = g[0].Cols();
  m_kua.Resize(n, modes);
  m_kaa.Resize(modes, modes);
  for (int i = 0; i < rule.Count(); ++i) {
    // The product D G, with the point's factor in it, is formed once and serves both blocks.
    ScaleMatrix(rule.GetWeight(i) * centreFactor * scale, d, m_scaled);
    MultiplyMatrices(m_scaled, g[i], m_dg);
    MultiplyTransposed(b[i], m_dg, m_product);
    AddMatrix(m_product, m_kua);
    MultiplyTransposed(g[i], m_dg, m_product);
    AddMatrix(m_product, m_kaa);
  }
  m_kaaInverse.Resize(modes, modes);
  return InvertMatrix(m_kaa, m_kaaInverse, 0.0);
}

void IncompatibleModes::Condense(TMatrix& k)
{
  MultiplyByTransposed(m_kaaInverse, m_kua, m_work); // K_aa⁻¹ K_au
  MultiplyMatrices(m_kua, m_work, m_product);
  SubtractMatrix(m_product, k);
}

void IncompatibleModes::Amplitudes(const TVector& u, TVector& a)
{
  TVector coupling;
  coupling.Resize(m_kua.Cols());
  for (int j = 0; j < m_kua.Cols(); ++j) {
    double s = 0.0;
    for (int r = 0; r < m_kua.Rows(); ++r)
      s += m_kua(r, j) * u[r];
    // The minus sign goes in here, so the product with the inverse gives the amplitudes directly.
    coupling[j] = -s;
  }
  MultiplyMatrixVector(m_kaaInverse, coupling, a);
}

} // namespace Tarq
