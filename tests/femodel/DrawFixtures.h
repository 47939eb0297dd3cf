// Small stand-ins the drawing and picking tests share: a near-equality of
// points, a component with fixed stations and a zooming window mapping.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "femodel/FemAttribute.h"
#include "foundation/GeometryTypes.h"
#include "foundation/ViewMapping.h"

inline void ExpectNear(const T3DPoint& p, const T3DPoint& q)
{
  EXPECT_NEAR(p.x, q.x, 1e-9);
  EXPECT_NEAR(p.y, q.y, 1e-9);
  EXPECT_NEAR(p.z, q.z, 1e-9);
}

// A component that leaves fixed stations.
struct StationComponent : TElementValue {
  int flags = sdDiagram;
  std::vector<double> stations, upper, lower;
  std::vector<int> colours;
  int Evaluate(const TFemEntity&, const double*, double&) const override { return 0; }
  int EvaluateStations(TFemEntity&, const CFemViewSetting&, SStationValues& out) override
  {
    // Station bands give two abscissae a station.
    out.count = int(upper.size());
    out.stations = stations.data();
    out.upper = upper.data();
    out.lower = lower.empty() ? upper.data() : lower.data();
    out.colours = colours.data();
    out.colourCount = int(colours.size());
    return flags;
  }
};

// Window coordinates are world x and y times the zoom.
class ZoomMapping : public IViewMapping {
public:
  explicit ZoomMapping(double zoom) : m_zoom(zoom) {}
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return T2DPoint(p.x * m_zoom, p.y * m_zoom); }

private:
  double m_zoom;
};
