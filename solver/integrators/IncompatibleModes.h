// Static condensation of incompatible (bubble) modes: the coupling and
// mode blocks of an element summed over its points with the Jacobian of
// the element centre, the condensed stiffness and the mode amplitudes of
// a displacement vector. Shared by the enriched membrane and brick.
#pragma once

#include <vector>

#include "solver/elements/DenseMatrix.h"

namespace Tarq {

class TFemIntegrPoint;

class IncompatibleModes {
public:
  // K_ua = sum Bᵀ (w f0 s D) G and K_aa = sum Gᵀ (w f0 s D) G over the
  // rule's points, f0 the centre's |det J|, s a scale (thickness). False
  // when K_aa cannot be inverted.
  bool Form(const TFemIntegrPoint& rule, const std::vector<TMatrix>& b, const std::vector<TMatrix>& g,
            const TMatrix& d, double centreFactor, double scale);
  // k := k - K_ua K_aa⁻¹ K_auᵀ.
  void Condense(TMatrix& k);
  // a := -K_aa⁻¹ K_uaᵀ u.
  void Amplitudes(const TVector& u, TVector& a);

private:
  TMatrix m_kua;
  TMatrix m_kaa;
  TMatrix m_kaaInverse;
  TMatrix m_scaled;
  TMatrix m_dg;
  TMatrix m_product;
  TMatrix m_work;
};

} // namespace Tarq
