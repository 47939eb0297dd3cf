#include "detailing/ZoneDiagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "detailing/ConcretePartSetting.h"
#include "detailing/ConcreteViewSetting.h"
#include "foundation/Units.h"

namespace {

constexpr double kTolerance = 1.0 / (1 << 23);
const double kPi = 3 * std::acos(0.5);

T2DPoint LeftNormal(const T2DPoint& d)
{
  return {-d.y, d.x};
}

T2DPoint Unit(const T2DPoint& p0, const T2DPoint& p1)
{
  const T2DPoint d{p1.x - p0.x, p1.y - p0.y};
  const double n = std::hypot(d.x, d.y);
  return n > 0 ? T2DPoint{d.x / n, d.y / n} : T2DPoint{0, 0};
}

} // namespace

double GetBarAreaScale()
{
  return 1000 * GetBaseUnitInverse(0);
}

double GetStirrupAreaScale()
{
  return 1000 * GetBaseUnitInverse(0);
}

double GetZoneBandTextHeight(const CConcreteViewSetting& s)
{
  return s.BuilderData.RodTextHeight * s.BuilderData.DrawingScale * GetBaseUnitInverse(0) / 1000 / 2;
}

double GetZoneBandGap(const CConcreteViewSetting& s)
{
  return 5 * s.BuilderData.DrawingScale * GetBaseUnitInverse(0) / 1000;
}

double GetBarStepHeight(int diameter)
{
  if (diameter <= 0)
    return 0;
  const double r = diameter / 2000.0;
  return GetBarAreaScale() * kPi * r * r;
}

int CountBandTicks(double height, double step)
{
  if (!(step > 0) || !std::isfinite(height) || !std::isfinite(step))
    return 0;
  const double whole = std::trunc(std::fabs(height) / step);
  if (whole > 1e6)
    return 0;
  const double rest = std::fabs(height) - whole * step;
  return int(whole) + (rest > kTolerance * GetBaseUnitInverse(0) ? 1 : 0);
}

std::string FormatStirrupTick(const SRodGroup& stirrup)
{
  char text[64];
  // The spacing rounded: 0.29 m is "29", not the "28" that truncating its
  // binary value would give.
  std::snprintf(text, sizeof text, "ø%d/%.0f %dbr.", stirrup.second, stirrup.value * 100, stirrup.first);
  return text;
}

std::vector<SRodGroup> SelectStirrupTicks(const std::vector<SRodGroup>& candidates, double height,
                                          double limitSpacing)
{
  std::vector<SRodGroup> ticks;
  for (const SRodGroup& c : candidates) {
    if (limitSpacing > c.value)
      ticks.push_back(c);
    if (GetStirrupAreaScale() * GetStirrupAreaPerLength(c) >= std::fabs(height))
      break;
  }
  return ticks;
}

std::vector<T2DPoint> BuildBandPolyline(const T2DPoint& p0, const T2DPoint& p1,
                                        const std::vector<double>& abscissas,
                                        const std::vector<double>& heights, bool perInterval, double scale,
                                        int side, bool mirror, double length, double& largest)
{
  std::vector<T2DPoint> points;
  const T2DPoint b = Unit(p0, p1);
  const T2DPoint c = LeftNormal(b);
  for (size_t i = 1; i < abscissas.size(); ++i) {
    const size_t need = perInterval ? i - 1 : i;
    if (need >= heights.size())
      break;
    const double value = perInterval ? heights[i - 1] : std::max(heights[i - 1], heights[i]);
    const double v = side * scale * value;
    largest = std::max(largest, std::fabs(v));
    for (double x : {abscissas[i - 1], abscissas[i]}) {
      const double along = mirror ? length - x : x;
      points.push_back({p0.x + along * b.x + v * c.x, p0.y + along * b.y + v * c.y});
    }
  }
  return points;
}

void BuildDeficitOutline(const T2DPoint& p0, const T2DPoint& p1, const std::vector<T2DPoint>& provided,
                         const std::vector<T2DPoint>& required, std::vector<T2DPoint>& out)
{
  out.clear();
  if (provided.empty()) {
    out = required;
    return;
  }
  if (required.empty()) {
    out = {p0, p1};
    return;
  }
  T2DFrame frame;
  frame.SetFromTwoPoints(p0, p1);
  double previous = 0;
  size_t i = 1, j = 1;
  while (i < provided.size() && j < required.size()) {
    const T2DPoint pv = frame.PointToLocal(provided[i]);
    const T2DPoint r = frame.PointToLocal(required[j]);
    const double e = std::fabs(r.y) <= std::fabs(pv.y) ? 0 : r.y - pv.y;
    const double end = std::min(pv.x, r.x);
    out.push_back(frame.PointToWorld({previous, e}));
    out.push_back(frame.PointToWorld({end, e}));
    previous = end;
    if (pv.x <= r.x)
      i += 2;
    else
      j += 2;
  }
}
