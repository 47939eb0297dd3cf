// Small stand-ins the drawing and picking tests share: a near-equality of
// points, a component with fixed stations and a zooming window mapping.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeFilter.h"
#include "dxf/DxfDC.h"
#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "foundation/GeometryTypes.h"
#include "foundation/ViewMapping.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"
#include "sections/Section.h"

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

// The beam drawn in the mode into a new DXF file (R12) at `path`.
inline void WriteBeamDxf(TBeam& beam, int mode, CFemViewSetting& settings, const std::string& path)
{
  CRecordingDC device(200, 100);
  TViewState view;
  TDrawData data;
  data.CreateDefaults();
  TDxfDC dc(&device, &view, &data, path, 1);
  dc.BeginSections();
  EXPECT_EQ(beam.DrawBeam(&dc, mode, &settings), 1);
  ASSERT_EQ(dc.Finish(), 1) << dc.GetWriteError();
}

// Window coordinates are world x and y times the zoom.
class ZoomMapping : public IViewMapping {
public:
  explicit ZoomMapping(double zoom) : m_zoom(zoom) {}
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return T2DPoint(p.x * m_zoom, p.y * m_zoom); }

private:
  double m_zoom;
};

// A 4 m beam along +X (axis 1 (0, 0, -1), axis 2 (0, 1, 0); node 2 at
// (2, 3, 0) for a reference) whose property is the rectangle 0.3 along the
// section's x by 0.5 along its y, its solids made by the builder.
struct RectangleBeam {
  TModelFem model;
  TBeam beam;
  TBeamSolidBuilder previousBuilder = TSection::s_solidBuilder;
  RectangleBeam(TBeamSolidBuilder builder, int refNode) : beam(0, 1, refNode, -1, 0, 0.0)
  {
    TSection::s_solidBuilder = builder;
    model.Init("m");
    model.SetOwnershipMask(fmNodes);
    model.GetNodes() = {new TNode(0, 0, 0), new TNode(4, 0, 0), new TNode(2, 3, 0)};
    model.SetFilter(std::make_unique<FakeFilter>(), 1);
    beam.m_property = model.AddBeamProperty(1);
    TBeamProperty* property = GetProperty();
    property->m_sectionType = 3;
    property->m_values[11] = 0.3;
    property->m_values[12] = 0.5;
    beam.ComputeLength();
    beam.ComputeLocalAxes();
    beam.SetFlags(beam.GetFlags() | efVisible);
  }
  ~RectangleBeam()
  {
    SetCurrentFilterFem(nullptr);
    TSection::s_solidBuilder = previousBuilder;
  }
  TBeamProperty* GetProperty() { return model.FindBeamProperty(1, 1); }
};
