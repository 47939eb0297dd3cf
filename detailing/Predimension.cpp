#include "detailing/Predimension.h"

#include <cmath>

#include "beams/ConcreteBeam.h"
#include "femodel/CombiManager.h"
#include "femodel/ExtBeamData.h"
#include "foundation/Units.h"
#include "rcsection/ConcretePredim.h"

double GetPredimensionStep(double length, const TConcretePredim* settings)
{
  const double m = GetBaseUnitInverse(0);
  if (!settings)
    return 0.25 * m;
  if (settings->flags & TConcretePredim::BY_SPACING)
    return settings->stationSpacing * m;
  return settings->stationCount > 0 ? length / settings->stationCount : 0.25 * m;
}

std::vector<double> ComputePredimensionAbscissas(double length, double step, bool pillar, double startOffset,
                                                 double endOffset)
{
  std::vector<double> x;
  if (pillar) {
    x.push_back(0);
    if (startOffset > 0)
      x.push_back(startOffset);
    if (endOffset > 0 && length - endOffset > 0)
      x.push_back(length - endOffset);
    x.push_back(length);
    return x;
  }
  if (!(step > 0) || !std::isfinite(length) || length < 0 || length / step > 1e6)
    return x;
  const int c = int(length / step);
  const double rest = length - c * step;
  const int n = c + (rest > step / 4 ? 2 : 1);
  const int h = n / 2;
  for (int k = 0; k < h; ++k)
    x.push_back(k * step);
  if (n % 2)
    x.push_back(length / 2);
  for (int k = h - 1; k >= 0; --k)
    x.push_back(length - k * step);
  if (n == 1)
    x.push_back(length);
  return x;
}

int ComputePredimensionAbscissas(const TConcreteBeam* beam, TExtConcreteBeamData* data)
{
  if (!beam || !data)
    return 0;
  const double length = beam->GetLength();
  const bool pillar = beam->IsPillar();
  data->GetPositions() =
      ComputePredimensionAbscissas(length, GetPredimensionStep(length, nullptr), pillar,
                                   beam->GetEndZone(0).SupportOffset, beam->GetEndZone(1).SupportOffset);
  return pillar || !data->GetPositions().empty() ? 1 : 0;
}

TCombiManagerScope::TCombiManagerScope(TCombiManager* manager) : m_manager(manager)
{
  if (!m_manager)
    return;
  m_kind = m_manager->GetCurrentKind();
  m_index = m_kind == 2 ? m_manager->GetCurrentEnvelope() : m_manager->GetCurrentIndex();
}

TCombiManagerScope::~TCombiManagerScope()
{
  if (!m_manager)
    return;
  m_manager->SetCurrentKind(m_kind);
  m_manager->SetCurrentIndex(m_index);
}
