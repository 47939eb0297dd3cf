// Beams drawn in solid mode on the off-screen OpenGL canvas: the frame of
// 5 x 5 columns at 6 m and ten storeys of 3.2 m, columns in 8 elements a
// storey and 6 m spans in 20 (10,000 elements), every element a 0.3 x 0.5
// rectangle. One frame drawn with the section solids (12 triangles an
// element) and with the result solids (132 triangles, coloured through the
// legend's texture by a moment running from 0 to 100 along each element),
// each against its floor: the same world triangles, prepared once in one
// vertex array (with texture coordinates for the result solids) and
// submitted with one glDrawArrays. Each flat (the scene without depth test,
// drawn in order: the result fills wait, each member at a depth of its own,
// until other drawing comes) and shaded (depth-tested: the result fills of
// the frame wait and go to OpenGL together); flat once more with a line
// after each member, where waiting does not pay.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "DrawFixtures.h"
#include "FrameGrid.h"
#include "OsMesaContext.h"
#include "WorldRecorder.h"
#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/BeamSolid.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "graphics/ColorScale.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "sections/Region.h"
#include "sections/Section.h"

namespace {

constexpr int kStoreys = 10;
constexpr int kW = 640;
constexpr int kH = 480;

struct Frame {
  TModelFem model;
  std::unique_ptr<TSection> section;
  std::vector<std::unique_ptr<TBeam>> beams;

  Frame()
  {
    model.Init("frame");
    model.SetOwnershipMask(fmNodes);
    SetCurrentModelFem(&model);
    const int property = model.AddBeamProperty(1);
    TBeamProperty* p = model.FindBeamProperty(property, 0);
    p->m_sectionType = 3;
    std::unique_ptr<TRegion> region = p->CreateSectionRegion();
    region->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
    section = std::make_unique<TSection>(std::move(region));
    p->SetSection(section.get());
    p->GetSection()->BuildSolids();
    auto& nodes = model.GetNodes();
    auto node = [&nodes](double x, double y, double z) {
      nodes.push_back(new TNode(x, y, z));
      return int(nodes.size()) - 1;
    };
    auto beam = [&](int a, int b) {
      auto e = std::make_unique<TBeam>(a, b, -1, property, 0, 0.0);
      e->ComputeLength();
      e->ComputeLocalAxes();
      e->SetFlags(e->GetFlags() | efVisible);
      beams.push_back(std::move(e));
    };
    BuildFrameGrid(kStoreys, node, beam);
  }
  ~Frame() { SetCurrentModelFem(nullptr); }
};

Frame& TheFrame()
{
  static Frame frame;
  return frame;
}

// The moment of every element, 0 at its start and 100 at its end.
struct Moments {
  StationComponent component;
  CFemViewSetting settings;
  TColorScale* legend;
  explicit Moments(bool results)
  {
    settings.BeamResultStyle.drawingMode = 1;
    settings.CreateLegends(nullptr);
    legend = settings.GetSettingLegend();
    legend->SetScale(8, 0, 100);
    component.flags = sdResultSolid;
    component.upper = {0, 100};
    if (results)
      settings.ShownBeamResult = &component;
  }
  // Stations in the element's own length.
  void For(const TBeam& beam) { component.stations = {0, GetDisplayUnitFactor(0) * beam.GetLength()}; }
};

// The frame seen obliquely, the whole of it in the picture.
struct Canvas {
  OsMesaContext ctx{kW, kH};
  TViewState view;
  TDrawData data;
  CRecordingDC device{kW, kH};
  std::unique_ptr<TDoubleDC> dc;
  explicit Canvas(int shading)
  {
    ctx.MakeCurrent();
    data.GetAmbient().SetShadingMode(shading);
    view.SetOpenGL(1, 1);
    dc = std::make_unique<TDoubleDC>(&device, &view, &data, &ctx);
  }
  void Begin()
  {
    dc->BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
    view.SetViewport(kW, kH);
    T2DRect window(-30, -30, 30, 30);
    view.SetWindow(window, false);
    view.MatrixMode(GL_PROJECTION_MODE);
    view.GetCurrentMatrix().SetIdentity();
    view.GetCurrentMatrix().Ortho(-30, 30, -30, 30, -60, 60);
    view.MatrixMode(GL_MODELVIEW_MODE);
    view.GetCurrentMatrix().SetIdentity();
    view.GetCurrentMatrix().Rotate(-60, T3DPoint(1, 0, 0));
    view.GetCurrentMatrix().Rotate(-30, T3DPoint(0, 0, 1));
    view.GetCurrentMatrix().Translate(-12, -12, -16);
  }
  void End()
  {
    dc->EndDraw();
    glFinish();
  }
};

void DrawFrame(benchmark::State& state, bool results, int shading = 0, bool axisAfterEach = false)
{
  if (TSection::s_solidBuilder != &BuildBeamSolid) {
    state.SkipWithError("sections have no beam-solid builder");
    return;
  }
  Frame& frame = TheFrame();
  Moments moments(results);
  Canvas canvas(shading);
  moments.legend->BuildTexture();
  for (auto _ : state) {
    canvas.Begin();
    for (const auto& beam : frame.beams) {
      moments.For(*beam);
      beam->DrawBeam(canvas.dc.get(), results ? 0 : 4, &moments.settings);
      if (axisAfterEach) {
        T3DPoint start, end;
        beam->GetEndPoint(start, 0);
        beam->GetEndPoint(end, 1);
        const double v = GetDisplayUnitFactor(0);
        canvas.dc->DrawLine(ScaleVector3D(v, start), ScaleVector3D(v, end));
      }
    }
    canvas.End();
  }
  moments.legend->DeleteTexture();
  state.counters["elements"] = double(frame.beams.size());
}

// The triangles the beams draw, in world coordinates, with each corner's
// legend texture coordinate.
struct Floor {
  std::vector<GLdouble> points;
  std::vector<GLfloat> coords;
};

Floor PrepareFloor(bool results)
{
  Frame& frame = TheFrame();
  Moments moments(results);
  Floor floor;
  const double v = GetDisplayUnitFactor(0);
  for (const auto& beam : frame.beams) {
    WorldRecorder recorder;
    moments.For(*beam);
    beam->DrawBeam(&recorder, results ? 0 : 4, &moments.settings);
    T3DPoint start, end;
    beam->GetEndPoint(start, 0);
    beam->GetEndPoint(end, 1);
    start = ScaleVector3D(v, start);
    const T3DPoint axis = ScaleVector3D(v, end).Subtract(start);
    const double squared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    for (const auto& fill : recorder.fills)
      for (size_t i = 1; i + 1 < fill.points.size(); ++i)
        for (size_t k : {size_t(0), i, i + 1}) {
          const T3DPoint& p = fill.points[k];
          floor.points.insert(floor.points.end(), {p.x, p.y, p.z});
          // The moment grows along the element's axis.
          const T3DPoint d = p.Subtract(start);
          floor.coords.push_back(GLfloat((d.x * axis.x + d.y * axis.y + d.z * axis.z) / squared));
        }
  }
  return floor;
}

void DrawFloor(benchmark::State& state, bool results, int shading = 0)
{
  const Floor floor = PrepareFloor(results);
  Moments moments(results);
  Canvas canvas(shading);
  moments.legend->BuildTexture();
  for (auto _ : state) {
    canvas.Begin();
    // The texture alone colours the triangles: unlit, as cheap as they go.
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, floor.points.data());
    if (results) {
      moments.legend->EnableTexture(1);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(1, GL_FLOAT, 0, floor.coords.data());
    }
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(floor.points.size() / 3));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    moments.legend->EnableTexture(0);
    canvas.End();
  }
  moments.legend->DeleteTexture();
  state.counters["triangles"] = double(floor.points.size() / 9);
}

void BM_SectionSolids(benchmark::State& state)
{
  DrawFrame(state, false);
}
void BM_SectionSolidsFloor(benchmark::State& state)
{
  DrawFloor(state, false);
}
void BM_ResultSolids(benchmark::State& state)
{
  DrawFrame(state, true);
}
void BM_ResultSolidsFloor(benchmark::State& state)
{
  DrawFloor(state, true);
}

// Each member followed by its axis as a line, so that the members that
// wait in a flat frame go to OpenGL one by one.
void BM_ResultSolidsEachWithAxis(benchmark::State& state)
{
  DrawFrame(state, true, 0, true);
}

// Shading mode 2: the lit scene with depth test.
void BM_ResultSolidsShaded(benchmark::State& state)
{
  DrawFrame(state, true, 2);
}
void BM_ResultSolidsShadedFloor(benchmark::State& state)
{
  DrawFloor(state, true, 2);
}

BENCHMARK(BM_SectionSolids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionSolidsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultSolids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultSolidsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultSolidsEachWithAxis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultSolidsShaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultSolidsShadedFloor)->Unit(benchmark::kMillisecond);

} // namespace
