#include "slab/Section.h"

#include "foundation/BreakPointFunction.h"

namespace {

// Thickness factors of the domed slab by top-slab thickness (m), measured
// for two soils: law A at k = 7.5e7 N/m³, law B at k = 1.8e8 N/m³.
constexpr double kSoftK = 7.5e7;
constexpr double kStiffK = 1.8e8;
const T2DPoint kLawA[] = {{0, 2.2},   {0.01, 2.2},  {0.04, 1.6},  {0.06, 1.35},
                          {0.08, 1.25}, {0.1, 1.2}, {0.12, 1.15}, {1.0, 1.1}};
const T2DPoint kLawB[] = {{0, 2.2},  {0.01, 2.0}, {0.04, 1.5},  {0.06, 1.3},
                          {0.08, 1.2}, {0.1, 1.15}, {0.12, 1.1}, {1.0, 1.05}};

} // namespace

int TOrvnSection::Update(const TOrvanaObject&, const TDuvraObject&, double k)
{
  SetPlateThickness(k);
  return 1;
}

int TOrvnSection::SetPlateThickness(double k)
{
  PlateThickness = TopThickness;
  if (TopThickness > kMaxLawThickness)
    return 0;
  static const TPieceFunction lawA(kLawA, 8);
  static const TPieceFunction lawB(kLawB, 8);
  double a = 0, b = 0;
  int segment = 0;
  if (!lawA.GetValue(TopThickness, a, segment) || !lawB.GetValue(TopThickness, b, segment))
    return 0;
  double factor = a + (b - a) * (k - kSoftK) / (kStiffK - kSoftK);
  if (k < kSoftK)
    factor = a;
  else if (k > kStiffK)
    factor = b;
  PlateThickness = factor * TopThickness;
  return 1;
}
