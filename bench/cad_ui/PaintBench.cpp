// The drawing window painting 50,000 lines, through OpenGL and through the
// device, against the same lines drawn plainly on the same surface: one
// vertex-array draw on the window's OpenGL context, one DrawLines call on
// a memory device of the window's size. Each row ends with the picture in
// memory, as the window's own rows do. Runs on a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <vector>

#include <GL/gl.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/glcanvas.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "bench/display/BenchApp.h"
#include "cad/entities/Line.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/NuboView.h"
#include "foundation/Part.h"

namespace {

constexpr int kLines = 50000;
constexpr double kWidth = 100.0, kHeight = 60.0;

// A zig-zag across the drawing: each line starts where the one before
// ends, so one polyline draws them all.
std::vector<T3DPoint> ZigZag()
{
  std::vector<T3DPoint> points;
  points.reserve(kLines + 1);
  for (int i = 0; i <= kLines; ++i)
    points.emplace_back(kWidth * i / kLines, (i % 2) * kHeight, 0.0);
  return points;
}

void Pump(int milliseconds)
{
  wxStopWatch watch;
  while (watch.Time() < milliseconds) {
    while (wxTheApp->Pending())
      wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
    wxMilliSleep(5);
  }
}

// The display, a shown drawing window and its 50,000 lines, made once.
struct Scene {
  Scene()
  {
    if (!StartBenchDisplay())
      return;
    static wxGUIEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    frame = new CCadFrame;
    frame->SetClientSize(800, 600);
    frame->Show();
    view = frame->GetView();
    for (int i = 0; i < 200 && !view->IsShownOnScreen(); ++i)
      Pump(10);
    const std::vector<T3DPoint> points = ZigZag();
    for (int i = 0; i < kLines; ++i)
      frame->GetDocument().AddEntity(new TLine(points[i], points[i + 1], -1));
    view->ZoomExtents();
    Pump(100);
    ready = view->IsShownOnScreen();
  }
  bool ready = false;
  CCadFrame* frame = nullptr;
  CNuboView* view = nullptr;
};

Scene& TheScene()
{
  static Scene scene;
  return scene;
}

void WindowPaint(benchmark::State& state, bool openGL)
{
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("no display");
    return;
  }
  scene.view->SetOpenGLRouting(openGL);
  for (int i = 0; i < 200 && openGL && !scene.view->IsLaidOut(); ++i)
    Pump(10);
  wxImage image;
  for (auto _ : state)
    if (!scene.view->RenderImage(image)) {
      state.SkipWithError("not drawn");
      break;
    }
  state.counters["lines"] = kLines;
  state.counters["pixels"] = double(image.GetWidth()) * image.GetHeight();
}

void BM_PaintOpenGL(benchmark::State& state)
{
  WindowPaint(state, true);
}

void BM_PaintDevice(benchmark::State& state)
{
  WindowPaint(state, false);
}

// The same lines as one vertex array on the window's context, read back as
// the window's picture is.
void BM_PlainVertexArray(benchmark::State& state)
{
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("no display");
    return;
  }
  scene.view->SetOpenGLRouting(true);
  for (int i = 0; i < 200 && !scene.view->IsLaidOut(); ++i)
    Pump(10);
  const wxSize size = scene.view->GetCanvas()->GetClientSize();
  std::vector<float> vertices;
  for (const T3DPoint& p : ZigZag()) {
    vertices.push_back(float(p.x));
    vertices.push_back(float(p.y));
  }
  std::vector<unsigned char> rgb(size_t(size.x) * size_t(size.y) * 3);
  for (auto _ : state) {
    scene.view->MakeGLCurrent();
    glViewport(0, 0, size.x, size.y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(GL_LINE_STRIP, 0, GLsizei(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    scene.view->ReleaseGLContext();
    benchmark::DoNotOptimize(rgb.data());
  }
  state.counters["lines"] = kLines;
}

// The same lines as one DrawLines call on a memory device of the window's
// size, taken into an image as the window's device picture is.
void BM_PlainDrawLines(benchmark::State& state)
{
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("no display");
    return;
  }
  const wxSize size = scene.view->GetCanvas()->GetClientSize();
  std::vector<wxPoint> points;
  for (const T3DPoint& p : ZigZag())
    points.emplace_back(int(p.x / kWidth * (size.x - 1)), int((1.0 - p.y / kHeight) * (size.y - 1)));
  wxImage image;
  for (auto _ : state) {
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxBLACK_BRUSH);
      dc.Clear();
      dc.SetPen(*wxWHITE_PEN);
      dc.DrawLines(int(points.size()), points.data());
    }
    image = bitmap.ConvertToImage();
  }
  state.counters["lines"] = kLines;
}

} // namespace

BENCHMARK(BM_PaintOpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVertexArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawLines)->Unit(benchmark::kMillisecond);
