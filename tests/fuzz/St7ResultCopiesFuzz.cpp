// A Straus7 result file as a solve leaves it, or damaged or hostile:
// opened by the Straus7 filter through its working copy and the stand-in
// API library, every result query asked, then closed. The model (a
// cantilever with two load cases, from the solver) is made and loaded once.
// MIRANDEL_FUZZ_SEED, when set, names where the solve's own file is copied
// (the seed of the corpus).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/ModelFem.h"
#include "filters/FilterSt7.h"
#include "fuzz/QuietMessages.h"
#include "fuzz/ResultFileInputs.h"
#include "fuzz/ScratchFiles.h"
#include "platform/core/Profile.h"
#include "solver/core/TarqSolver.h"

namespace {

struct Setup {
  std::string folder, model;
  TModelFem fem;
  TFilterSt7 filter;
};

void SaveSolvedCantilever(const std::string& model)
{
  FuzzCheck::Require(ModelAPI_Init() == 0);
  for (int n = 0; n < 2; ++n) {
    double xyz[3] = {2.0 * n, 0, 0};
    FuzzCheck::Require(ModelAPI_SetNodeCoord(n, xyz) == 0);
  }
  int id = 0, property = 0;
  FuzzCheck::Require(ModelAPI_AddProperty(1, &id, &property) == 0);
  double section[32] = {0.01, 8.3e-6, 8.3e-6, 1.4e-5}, material[128] = {2.1e11, 0.25};
  material[4] = 1.0;
  FuzzCheck::Require(ModelAPI_SetBeamProperty(property, 0, -1, section, material) == 0);
  int ends[2] = {0, 1};
  FuzzCheck::Require(ModelAPI_SetElemConnection(1, 0, 2, ends) == 0);
  FuzzCheck::Require(ModelAPI_SetElementProperty(1, 0, property) == 0);
  FuzzCheck::Require(ModelAPI_SetNumLoadCase(2) == 0);
  double fixed[12] = {};
  bool all[12] = {true, true, true, true, true, true};
  FuzzCheck::Require(ModelAPI_AddAttribute(0, 0, 0, 0, 0, fixed, all, 0, &id) == 0);
  double force[3] = {4.0, 1.0, -1000.0};
  FuzzCheck::Require(ModelAPI_AddAttribute(0, 1, 5, 0, 0, force, nullptr, 0, &id) == 0);
  FuzzCheck::Require(ModelAPI_Save((model + ".st7").c_str(), 0) == 0);
  FuzzCheck::Require(ModelAPI_SetProblem(0, 0xffff) == 0);
  FuzzCheck::Require(ModelAPI_SolveProblem((model + ".lsa").c_str()) == 0);
  FuzzCheck::Require(ModelAPI_Close() == 0);
}

Setup& Prepared()
{
  static Setup* setup = [] {
    auto* s = new Setup;
    s->folder = FuzzScratch::Folder("mirandel-st7-results-fuzz");
    FuzzCheck::Require(!s->folder.empty());
    s->model = s->folder + "/cantilever";
    SaveSolvedCantilever(s->model);
    FuzzResults::KeepSeed(s->model + ".lsa");
    // The stand-in library as the custom installation, in a profile of
    // the run's own.
    setenv("MIRANDEL_PROFILE_DIR", s->folder.c_str(), 1);
    Platform::SetProfileName("St7ResultCopiesFuzz");
    Platform::WriteProfileInt("Product", "Straus7", 2);
    Platform::WriteProfileString("Straus7_Custom", "BinPath", ST7_TEST_LIBRARY_DIR);
    s->fem.Init("cantilever");
    s->filter.SetModel(&s->fem);
    FuzzCheck::Require(s->filter.Connect() == 1);
    FuzzCheck::Require(s->filter.LoadModel(s->model + ".st7", 0xFF) == 1);
    return s;
  }();
  return *setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::QuietMessages quiet;
  Setup& s = Prepared();
  FuzzResults::WriteFile(s.model + ".lsa", data, size);
  if (s.filter.OpenResults(kLinearStatic)) {
    TCombiManager* cases = s.fem.GetLoadCaseManager(1);
    s.filter.ReadLoadCaseTitles(cases, 0);
    double values[16 * 6] = {}, positions[512] = {}, beamValues[512 * 6] = {}, second[512 * 6] = {};
    s.filter.ReadNodeResults(s.fem.GetNodes()[1], 0, values);
    TBeam* beam = s.fem.GetBeams()[0];
    int stations = 0;
    s.filter.ReadBeamResults(beam, 0, &stations, positions, beamValues, second);
    s.filter.ReadBeamValuesAt(*beam, 1.0, values);
    // A combination's stations are its cases', summed.
    if (cases->GetLoadCaseCount() > 0) {
      if (cases->GetCombinationCount() == 0) {
        auto combination = std::make_unique<TCombiCase>();
        combination->m_items = {{1.5, 0}};
        cases->AddCombination("1.5", std::move(combination));
      }
      cases->SetCurrentKind(1);
      cases->SetCurrentIndex(cases->GetCombinationCount() - 1);
      s.filter.ReadBeamResults(beam, 0, &stations, positions, beamValues, second);
      cases->SetCurrentKind(0);
      cases->SetCurrentIndex(0);
    }
    double value = 0, position = 0;
    s.filter.ReadBeamForces(*beam, 1, 1, value, position);
    FuzzCheck::Require(s.filter.IsResultFileOpen() == 1);
  }
  s.filter.CloseResults();
  // Nothing of the results outlives their closing.
  FuzzCheck::Require(!std::filesystem::exists(s.model + "~~.lsa"));
  FuzzCheck::Require(s.filter.IsResultFileOpen() == 0);
  return 0;
}
