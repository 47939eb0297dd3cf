// Meshing a 50 x 50 m plate with four 48-gon holes (r 4 m) and a 6 x 6 m
// square hole at 0.1 m spacing through the exports (about half a million
// triangles), and generating its finite-element model. Each run is a child
// process, so that its peak resident memory is its own; where gmsh is on
// the path, its 2-D Delaunay (algorithm 5, one thread) meshes the same
// polygons at the same size for comparison.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"
#include "solver/mesher/GeoMesher.h"

namespace {

constexpr double kSpacing = 0.1;

struct Outline {
  std::vector<std::vector<std::array<double, 2>>> loops; // outer first, holes clockwise
};

Outline Plate()
{
  Outline o;
  o.loops.push_back({{0, 0}, {50, 0}, {50, 50}, {0, 50}});
  for (double cx : {12.5, 37.5})
    for (double cy : {12.5, 37.5}) {
      std::vector<std::array<double, 2>> hole;
      for (int i = 0; i < 48; ++i) {
        const double a = -2 * M_PI * i / 48;
        hole.push_back({cx + 4 * std::cos(a), cy + 4 * std::sin(a)});
      }
      o.loops.push_back(hole);
    }
  o.loops.push_back({{22, 22}, {22, 28}, {28, 28}, {28, 22}});
  return o;
}

struct ChildFigures {
  double buildSeconds = 0, generateSeconds = 0;
  long buildPeakKb = 0, generatePeakKb = 0;
  int triangles = 0, nodes = 0;
  int code = 0;
};

long PeakKb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A strip 1 m wide whose long sides take `segments` segments of 33,750 m
// each: every boundary point joins the rows of nearly collinear points.
Outline Strip(int segments)
{
  const double length = 33750.0 * segments;
  Outline o;
  o.loops.push_back({{0, 0}, {length, 0}, {length, 1}, {0, 1}});
  return o;
}

// In the child: the build (MeshAPI_BuildAll with the flags, which also
// generates) of the outline at the spacing, then a generation alone
// (GeoAPI_GenerateFem).
ChildFigures MeshInChild(bool generateOnly, int flags = 1,
                         Tarq::TMeshRoad road = Tarq::TMeshRoad::FaceDomains, const Outline& o = Plate(),
                         double spacing = kSpacing)
{
  ChildFigures f;
  Tarq::InitialiseSolverLibrary();
  Tarq::SetMeshRoad(road);
  GeoAPI_Init();
  int count = 0;
  for (const auto& l : o.loops)
    count += static_cast<int>(l.size());
  GeoAPI_SetNumElement(0, count);
  GeoAPI_SetNumElement(2, 1);
  int v = 0;
  for (const auto& l : o.loops) {
    std::vector<int> ids;
    for (const auto& p : l) {
      SVertexCoord c(p[0], p[1], 0, spacing);
      GeoAPI_SetVertexCoord(v, &c);
      ids.push_back(v++);
    }
    GeoAPI_AddLoop2(0, static_cast<int>(ids.size()), ids.data(), 1, nullptr);
  }
  const long before = PeakKb();
  auto t0 = std::chrono::steady_clock::now();
  f.code = MeshAPI_BuildAll(flags);
  auto t1 = std::chrono::steady_clock::now();
  f.buildSeconds = std::chrono::duration<double>(t1 - t0).count();
  f.buildPeakKb = PeakKb();
  f.generatePeakKb = before; // what the process held before the build
  MeshAPI_GetNumElement(0, &f.triangles);
  ModelAPI_NumElement(0, &f.nodes);
  if (generateOnly) {
    t0 = std::chrono::steady_clock::now();
    GeoAPI_GenerateFem();
    t1 = std::chrono::steady_clock::now();
    f.generateSeconds = std::chrono::duration<double>(t1 - t0).count();
    f.generatePeakKb = PeakKb();
  }
  GeoAPI_Close();
  return f;
}

template <class Child> bool RunInChild(Child child, ChildFigures& out)
{
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    const ChildFigures f = child();
    const ssize_t written = write(pipeEnds[1], &f, sizeof f);
    _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
  }
  close(pipeEnds[1]);
  const bool ok = read(pipeEnds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One build in a child: its time, faces (counted under the given name),
// nodes and peak memory.
void MeasureBuild(benchmark::State& state, int flags, const char* faces,
                  Tarq::TMeshRoad road = Tarq::TMeshRoad::FaceDomains)
{
  for (auto _ : state) {
    ChildFigures f;
    if (!RunInChild([flags, road] { return MeshInChild(false, flags, road); }, f) || f.code != 0) {
      state.SkipWithError("the build failed");
      return;
    }
    state.SetIterationTime(f.buildSeconds);
    state.counters[faces] = f.triangles;
    state.counters["nodes"] = f.nodes;
    state.counters["peak_MB"] = f.buildPeakKb / 1024.0;
    state.counters["before_MB"] = f.generatePeakKb / 1024.0;
  }
}

void BM_PlateMeshBuild(benchmark::State& state)
{
  MeasureBuild(state, 1, "triangles");
}
BENCHMARK(BM_PlateMeshBuild)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The same build on the older triangulation, for comparison.
void BM_PlateMeshBuildTriangulation(benchmark::State& state)
{
  MeasureBuild(state, 1, "triangles", Tarq::TMeshRoad::Triangulation);
}
BENCHMARK(BM_PlateMeshBuildTriangulation)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The same plate in quadrilaterals: triangles paired from the rim, then split.
void BM_PlateQuadMeshBuild(benchmark::State& state)
{
  MeasureBuild(state, 1 | 8, "quadrilaterals");
}
BENCHMARK(BM_PlateQuadMeshBuild)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// A long thin strip, end to end through the exports, over its length: the
// time should grow as n log n in the boundary points (two per segment).
void BM_StripMeshBuild(benchmark::State& state)
{
  const int segments = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ChildFigures f;
    if (!RunInChild(
            [segments] {
              return MeshInChild(false, 1, Tarq::TMeshRoad::FaceDomains, Strip(segments), 33750.0);
            },
            f) ||
        f.code != 0) {
      state.SkipWithError("the build failed");
      return;
    }
    state.SetIterationTime(f.buildSeconds);
    state.counters["triangles"] = f.triangles;
    state.counters["nodes"] = f.nodes;
  }
}
BENCHMARK(BM_StripMeshBuild)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Arg(64000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PlateModelGeneration(benchmark::State& state)
{
  for (auto _ : state) {
    ChildFigures f;
    if (!RunInChild([] { return MeshInChild(true); }, f) || f.code != 0) {
      state.SkipWithError("the build failed");
      return;
    }
    state.SetIterationTime(f.generateSeconds);
    state.counters["process_peak_MB"] = f.generatePeakKb / 1024.0;
  }
}
BENCHMARK(BM_PlateModelGeneration)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// gmsh's own figures on the same polygons, when it is installed.
void BM_PlateMeshGmsh(benchmark::State& state)
{
  if (std::system("command -v gmsh > /dev/null 2>&1") != 0) {
    state.SkipWithError("gmsh is not installed");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string geo = (dir / ("tarq_plate_" + std::to_string(getpid()) + ".geo")).string();
  {
    std::ofstream out(geo);
    const Outline o = Plate();
    int point = 1, line = 1, loop = 1;
    std::vector<int> loops;
    for (const auto& l : o.loops) {
      const int first = point, firstLine = line;
      for (const auto& p : l)
        out << "Point(" << point++ << ") = {" << p[0] << ", " << p[1] << ", 0, " << kSpacing << "};\n";
      for (size_t i = 0; i < l.size(); ++i)
        out << "Line(" << line++ << ") = {" << first + static_cast<int>(i) << ", "
            << first + static_cast<int>((i + 1) % l.size()) << "};\n";
      out << "Curve Loop(" << loop << ") = {";
      for (int k = firstLine; k < line; ++k)
        out << k << (k + 1 < line ? ", " : "};\n");
      loops.push_back(loop++);
    }
    out << "Plane Surface(1) = {";
    for (size_t i = 0; i < loops.size(); ++i)
      out << loops[i] << (i + 1 < loops.size() ? ", " : "};\n");
    out << "Mesh.Algorithm = 5;\nGeneral.NumThreads = 1;\nMesh.MeshSizeExtendFromBoundary = 1;\n";
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      execlp("gmsh", "gmsh", "-2", "-v", "0", "-format", "msh2", "-o", "/dev/null", geo.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("gmsh failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    state.counters["peak_MB"] = usage.ru_maxrss / 1024.0;
  }
  std::filesystem::remove(geo);
}
BENCHMARK(BM_PlateMeshGmsh)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
