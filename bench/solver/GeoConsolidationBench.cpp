// Terzaghi's column 0.2 × 1 m (spacing 0.05, cv = 1, drained at the top)
// through the geometric exports as a quasi-static analysis on adapted
// meshes, 250 steps of 0.002 to Tv = 0.5: the whole run, with the systems
// it solved per step and the base's pore pressure over Terzaghi's (a
// separate 1-D model of the column at these steps: 0.3723178). Pressed on
// its top edge (range 0) or at its two top corners (1), where the stress
// error stays above the bound however fine the mesh; range 2 presses the top
// edge on a mesh whose triangles are split into quadrilaterals (mesh flag 32):
// the linear triangles of range 0 stay 2 % under the reference at this
// spacing, a mesh twice as fine comes within 0.5 %.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "solver/core/GeoExportsState.h"
#include "solver/core/GeoQuasiStaticProblem.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

struct Library {
  Library() { Tarq::InitialiseSolverLibrary(); }
  ~Library() { Tarq::ShutdownSolverLibrary(); }
};

std::string ColumnFile(bool edgeForce)
{
  std::string text = "[TARQ 1.0 GEOMETRIC DATA EXCHANGE FILE]\n[LOAD CASE]\n  LoadCase 1 \"Load\"\n"
                     "[VERTEX]\n1 0 0 0\n2 0.2 0 0\n3 0.2 1 0\n4 0 1 0\n"
                     "[VERTEX MESHSPACE]\n1 0.05\n2 0.05\n3 0.05\n4 0.05\n"
                     "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 4 Close\n1 2 3 4\n";
  if (edgeForce)
    text += "[REGION FORCES]\nBoundaryForce 1 1 1 3\n  Force 1\n";
  return text + "[REGION PROPERTIES]\nCouple_UP_2D 1 \"Clay\" \"\"\n  Analysis Strain2D\n  Modulus 1e4\n"
                "  Poisson 0\n  Porosity 0.4\n  GammaFluid 1\n  BulkSolid 1e14\n  BulkFluid 1e14\n"
                "  Permeability 1e-4 1e-4 1e-4\n";
}

// The base's pore pressure in the last result case, 0 when not found.
double BasePressure(const std::string& results)
{
  int cases = 0, nodes = 0;
  if (ModelAPI_OpenResultFile(results.c_str(), 0, &cases) != 0 || cases < 1 ||
      ModelAPI_NumElement(0, &nodes) != 0)
    return 0.0;
  double pressure = 0.0;
  for (int node = 0; node < nodes; ++node) {
    double xyz[3] = {}, v[16] = {};
    if (ModelAPI_NodeCoord(node, xyz) == 0 && xyz[0] == 0.0 && xyz[1] == 0.0 &&
        ModelAPI_NodeResult(node, 0, cases - 1, v) == 0)
      pressure = v[6];
  }
  ModelAPI_CloseResultFile();
  return pressure;
}

void BM_GeoConsolidationColumn(benchmark::State& state)
{
  static Library library;
  const bool corners = state.range(0) == 1, quadSplit = state.range(0) == 2;
  // A folder of its own: the step history goes beside the result file.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("geo_consolidation_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "column.txt").string(), results = (folder / "column.lsr").string();
  std::ofstream(file) << ColumnFile(!corners);
  int solves = 0;
  double base = 0.0;
  for (auto _ : state) {
    if (GeoAPI_Init() != 0 || GeoAPI_Load(file.c_str()) != 0) {
      state.SkipWithError("column not read");
      return;
    }
    double zeros[12] = {};
    bool xy[12] = {true, true}, x[12] = {true}, p[12] = {};
    p[6] = true;
    GeoAPI_AddAttribute(1, 0, 0, 0, 0, zeros, xy, 0);
    GeoAPI_AddAttribute(1, 1, 0, 0, 0, zeros, x, 0);
    GeoAPI_AddAttribute(1, 3, 0, 0, 0, zeros, x, 0);
    GeoAPI_AddAttribute(1, 2, 0, 0, 0, zeros, p, 0);
    if (corners) {
      double down[3] = {2, 1, -0.1};
      GeoAPI_AddAttribute(0, 2, 1, 0, 0, down, nullptr, 0);
      GeoAPI_AddAttribute(0, 3, 1, 0, 0, down, nullptr, 0);
    }
    if (quadSplit && MeshAPI_BuildAll(32) != 0) {
      state.SkipWithError("column not meshed");
      return;
    }
    int steps = 250;
    double increment = 0.002;
    if (GeoAPI_SetTimeTable(1, &steps, &increment) != 0 || GeoAPI_SetProblem(4, 0) != 0 ||
        GeoAPI_SolveProblem(results.c_str()) != 0) {
      state.SkipWithError("not solved");
      return;
    }
    const auto* problem = dynamic_cast<const Tarq::TGeoQuasiStaticPbm*>(Tarq::Geo().problem.get());
    solves = problem != nullptr ? problem->Solves() : 0;
    base = BasePressure(results);
    GeoAPI_Close();
  }
  std::filesystem::remove_all(folder);
  state.counters["solves"] = solves;
  state.counters["solves_per_step"] = solves / 250.0;
  state.counters["base_over_reference"] = base / 0.3723178;
}

} // namespace

BENCHMARK(BM_GeoConsolidationColumn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
