// Build of the construction drawing of a 20-span beam line (5 m spans,
// beams 0.30 x 0.50 with a concrete section, 21 pillars below in a line of
// their own, one section position at mid-span of the first beam) on a
// measuring context and on a recording device, against the floor of one
// draw of the finished project part on a measuring context: Build measures
// by drawing (the stirrup rows, the beams' and the drawing's extents).
#include <benchmark/benchmark.h>

#include "RodFixture.h"
#include "detailing/PosSection.h"
#include "detailing/BeamProjection.h"
#include "detailing/ConcreteProjectPart.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectionBuilder.h"
#include "femodel/BeamSolid.h"
#include "graphics/DrawData.h"
#include "graphics/PixelView.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "platform/core/RecordingDC.h"
#include "sections/Section.h"

namespace {

constexpr int kSpans = 20;

struct SBeamLine {
  SBeamLine()
  {
    TSection::s_solidBuilder = BuildBeamSolid;
    InstallBeamProjector();
    line = frame.Part("Trave 1");
    TLinearPart* pillars = frame.Part("Pilastri");
    const int section = frame.Rectangle(0.5, 0.3);
    const int column = frame.Rectangle(0.3, 0.3);
    int previous = -1;
    for (int i = 0; i <= kSpans; ++i) {
      const int top = frame.Node(5.0 * i, 0, 0);
      frame.Beam(frame.Node(5.0 * i, 0, -3), top, column, pillars, kMemberPillar);
      if (previous >= 0) {
        TConcreteBeam* beam = frame.Beam(previous, top, section, line);
        if (!first)
          first = beam;
      }
      previous = top;
    }
    GiveConcreteSection(*first, 0.3, 0.5);
    auto* position = new TPosSection;
    position->SetRelativeAbscissa(0.5);
    line->AddEntity(position);
    position->SetMember(first);
    SetPixelView(view, 1000, 400);
    builder.SetupDrawing(&setting, &data);
  }
  ~SBeamLine()
  {
    builder.Reset();
    CurrentConcreteViewSetting = nullptr;
    SetBeamProjector(nullptr);
    TSection::s_solidBuilder = nullptr;
  }

  ConcreteFrame frame;
  MapDocument document;
  TLinearPart* line = nullptr;
  TConcreteBeam* first = nullptr;
  TViewState view;
  TDrawData data;
  CConcreteViewSetting setting;
  TProjectionBuilder builder;
};

void BM_BuildOnMeasuringContext(benchmark::State& state)
{
  SBeamLine l;
  CRecordingDC device(1000, 400);
  for (auto _ : state) {
    TVolumeDC dc(&device, &l.view, &l.data);
    benchmark::DoNotOptimize(l.builder.Build(l.first, &dc, 0));
  }
  state.counters["beams"] = double(l.builder.GetBeams().size());
  state.counters["nodes"] = double(l.builder.GetNodes().size());
  state.counters["entities"] = double(l.builder.GetProjectPart()->GetEntities().size());
  state.counters["cuts"] = double(l.builder.GetSections().size());
}
BENCHMARK(BM_BuildOnMeasuringContext)->Unit(benchmark::kMillisecond);

void BM_BuildOnRecordingDevice(benchmark::State& state)
{
  SBeamLine l;
  for (auto _ : state) {
    CRecordingDC device(1000, 400);
    TDoubleDC dc(&device, &l.view, &l.data, nullptr);
    benchmark::DoNotOptimize(l.builder.Build(l.first, &dc, 0));
  }
}
BENCHMARK(BM_BuildOnRecordingDevice)->Unit(benchmark::kMillisecond);

// The floor: one draw of the built drawing.
void BM_DrawFinishedPart(benchmark::State& state)
{
  SBeamLine l;
  CRecordingDC device(1000, 400);
  {
    TVolumeDC dc(&device, &l.view, &l.data);
    l.builder.Build(l.first, &dc, 0);
  }
  for (auto _ : state) {
    TVolumeDC dc(&device, &l.view, &l.data);
    l.builder.GetProjectPart()->DrawMarker(&dc, -1, l.setting);
    benchmark::DoNotOptimize(dc.GetExtents());
  }
}
BENCHMARK(BM_DrawFinishedPart)->Unit(benchmark::kMillisecond);

} // namespace
