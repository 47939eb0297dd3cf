// Vector text: loading the romans font from its cache and from shape source
// text of the same glyphs, and drawing 10,000 eight-character labels
// through the device path and through OpenGL (OSMesa), against drawing the
// same strokes as plain polylines.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CountingDC.h"
#include "OsMesaContext.h"
#include "StrokeRecorder.h"
#include "graphics/DrawData.h"
#include "graphics/ShapeFont.h"
#include "graphics/TextFont.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"

namespace {

// Measures how long the romans glyphs take to load from either form and how long labels take to
// draw. The shape source is generated from the cache, so both loading benchmarks handle the same
// glyphs, rounded to whole units in the source. The drawing benchmarks share DrawLabels, which
// first records the labels' strokes with the font itself, then times either the text calls or
// those strokes as polylines; the gap between the two is the cost of handling text.
constexpr int kSize = 512;
constexpr int kLabels = 10000;

std::vector<std::uint8_t> RomansCache()
{
  std::vector<std::uint8_t> bytes;
  std::string message;
  Platform::ReadWholeFile(MIRANDEL_SOURCE_DIR "/app/Font/romans.vfn", bytes, message);
  return bytes;
}

// The romans glyphs as shape source: displacements in units of 1/21 of the
// capital (above 21), pen up between strokes.
std::string RomansSource()
{
  CArchive ar(RomansCache());
  TFilterShp font("romans");
  font.Serialize(ar);
  std::string text = "*0,4,romans\n21,7,0,0\n";
  for (unsigned code = 32; code < 128; ++code) {
    const TCadFont* g = font.GetGlyph(code);
    if (!g)
      continue;
    std::string spec;
    long x = 0, y = 0;
    auto moveTo = [&](const TLoCoord2D& p) {
      // Rounds the absolute position and then takes the difference from the last rounded one, so
      // rounding errors don't add up along a glyph. Going from x = 0.5 to 1.0 gives 11 and 21,
      // hence a step of 10.
      const long tx = std::lround(p.x * 21), ty = std::lround(p.y * 21);
      spec += ",8,(" + std::to_string(tx - x) + "," + std::to_string(ty - y) + ")";
      x = tx;
      y = ty;
    };
    size_t at = 0;
    for (std::int8_t c : g->m_codes) {
      // A positive code c stands for a stroke of c segments and owns c + 1 points: 3 takes one
      // pen-up move and three pen-down moves, then the index advances by 4. Other codes own no
      // points, so the index stays put.
      if (c <= 0)
        continue;
      spec += ",2";
      moveTo(g->m_points[at]);
      spec += ",1";
      for (int k = 1; k <= c; ++k)
        moveTo(g->m_points[at + size_t(k)]);
      at += size_t(c) + 1;
    }
    // The closing move is measured from wherever the last stroke left the pen and ends on the
    // baseline at the advance width, where the next character starts.
    spec += ",2";
    moveTo(TLoCoord2D{g->m_advanceX, 0.0f});
    text += '*';
    text += std::to_string(code);
    text += ",1,x\n";
    // Each piece of the spec begins with a comma, so copying starts at index 1. A strokeless glyph
    // of advance 0.5 gives 2,8,(11,0) here, and the 0 that ends a shape follows.
    text.append(spec, 1, std::string::npos);
    text += ",0\n";
  }
  return text;
}

void BM_LoadRomansCache(benchmark::State& state)
{
  const std::vector<std::uint8_t> bytes = RomansCache();
  for (auto _ : state) {
    TFilterShp font("romans");
    CArchive ar(bytes);
    font.Serialize(ar);
    benchmark::DoNotOptimize(font.GetGlyph('H'));
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadRomansCache)->Unit(benchmark::kMicrosecond);

void BM_LoadRomansShapeSource(benchmark::State& state)
{
  const std::string text = RomansSource();
  for (auto _ : state) {
    TFilterShp font("romans");
    if (!font.LoadShp(text))
      state.SkipWithError("source refused");
    benchmark::DoNotOptimize(font.GetGlyph('H'));
  }
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_LoadRomansShapeSource)->Unit(benchmark::kMicrosecond);

struct Label {
  std::string text;
  T3DPoint at;
};

std::vector<Label> Labels()
{
  std::vector<Label> labels;
  char text[16];
  for (int i = 0; i < kLabels; ++i) {
    std::snprintf(text, sizeof text, "q=%06d", i);
    // A hundred labels to a row, 5 units apart: i = 1234 is column 34 of row 12, at (174, 64). The
    // last column and row sit at 499, inside the 512 view.
    labels.push_back({text, T3DPoint(4 + (i % 100) * 5.0, 4 + (i / 100) * 5.0, 0)});
  }
  return labels;
}

// The strokes of the labels, in world units, as the vector font draws them.
std::vector<std::vector<T3DPoint>> LabelStrokes(TTextFont& font)
{
  TViewState view;
  SetPixelView(view, kSize, kSize);
  CountingDC device(kSize);
  StrokeRecorder recorder(&device, &view, nullptr);
  for (const Label& l : Labels())
    font.DrawText(&recorder, l.text, l.at, 24);
  return recorder.strips;
}

// Argument 0: the labels through the font; 1: their strokes as polylines.
// With a drawing database the context draws OpenGL frames.
void DrawLabels(benchmark::State& state, TDoubleDC& dc, TTextFont& font, TDrawData* data)
{
  const std::vector<Label> labels = Labels();
  // Recorded before the loop so that the recording isn't timed. LabelStrokes passes the same 24
  // that is set as the alignment below, which keeps the two modes comparable.
  const std::vector<std::vector<T3DPoint>> strokes = LabelStrokes(font);
  const bool asPolylines = state.range(0) != 0;
  const bool openGL = data != nullptr;
  for (auto _ : state) {
    if (openGL) {
      dc.BeginDraw(&TAmbient::SetupSceneCallback, &data->GetAmbient());
      dc.SetColor(1, 0x000000);
    }
    if (asPolylines) {
      for (const auto& s : strokes)
        dc.DrawPolyline3D(s.data(), int(s.size()), 0);
    } else {
      dc.SelectFont(&font);
      dc.SetTextAlign(24);
      for (const Label& l : labels)
        dc.DrawText(l.at, l.text);
    }
    if (openGL) {
      dc.EndDraw();
      glFinish();
    }
  }
  // Counted in labels in both modes, so the item rates compare directly although the polyline mode
  // makes one call per stroke.
  state.SetItemsProcessed(state.iterations() * kLabels);
  state.counters["strokes"] = double(strokes.size());
}

void BM_LabelsDevice(benchmark::State& state)
{
  SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app");
  TTextFont font;
  font.Create("romans", TTextFont::kindVector, 3.0, 1.0, 0.0, 0x30000);
  TViewState view;
  SetPixelView(view, kSize, kSize);
  CountingDC device(kSize);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  DrawLabels(state, dc, font, nullptr);
  dc.SelectFont(nullptr);
}
BENCHMARK(BM_LabelsDevice)->ArgName("polylines")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LabelsOSMesa(benchmark::State& state)
{
  OsMesaContext ctx(kSize, kSize);
  if (!ctx.MakeCurrent()) {
    state.SkipWithError("no OSMesa context");
    return;
  }
  SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app");
  TTextFont font;
  font.Create("romans", TTextFont::kindVector, 3.0, 1.0, 0.0, 0x30000);
  TViewState view;
  TDrawData data;
  data.GetAmbient().SetShadingMode(0);
  CountingDC device(kSize);
  view.SetOpenGL(1, 1);
  TDoubleDC dc(&device, &view, &data, &ctx);
  SetPixelView(view, kSize, kSize);
  DrawLabels(state, dc, font, &data);
  dc.SelectFont(nullptr);
}
BENCHMARK(BM_LabelsOSMesa)->ArgName("polylines")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
