// Beam envelopes of a large frame solved by the library: making the
// envelope file (4 envelopes of 30 cases over 5,000 beams) against one plain
// read of every beam's results, and the queries on the file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/ModelFem.h"
#include "filters/FilterTarq.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "bench/filters/BeamRow.h"
#include "solver/core/TarqSolver.h"

namespace {

// Solves a row of beams with the library, reads the solution back through a filter into a fresh
// model, then times a full read of the beam results, the building and merging of the envelope
// files, and point queries on them. The setup runs once before the loop, in a fixed order: solve,
// read the model, open the results, read the case titles, add the envelopes. Each phase is timed
// by itself and reported as a counter.
constexpr int kCases = 30, kEnvelopes = 4;

// A continuous beam of `beams` spans of 1 m along X, supported at every
// other node, with node forces only (no stations but the beam's own).
void BuildContinuousBeam(int beams)
{
  BuildBeamRow(beams);
  int id = 0;
  ModelAPI_SetNumLoadCase(kCases - 1);
  for (int i = 0; i <= beams; ++i) {
    double values[12] = {};
    // The third flag is set at even nodes alone; those nodes then take no load, since the loop
    // skips them before the forces are added.
    bool flags[12] = {true, true, i % 2 == 0, true, false, true};
    ModelAPI_AddAttribute(0, i, 0, 0, 0, values, flags, 0, &id);
    if (i % 2 == 0)
      continue;
    for (int c = 0; c < kCases; ++c) {
      // The last component varies with node and case between -1,000 and -10,000, so that no single
      // case governs everywhere: node 1 gets -8,000 in case 0 (7 % 10 = 7) and -1,000 in case 1
      // (20 % 10 = 0).
      double force[3] = {double(1 << 2), 1.0, -1e3 * (1 + (i * 7 + c * 13) % 10)};
      ModelAPI_AddAttribute(0, i, 5, 0, c, force, nullptr, 0, &id);
    }
  }
}

// Envelope e: cases 0-2 permanent (1.35, 1.0), the others variable (1.5, 0),
// cases 3-5 alternatives of one group.
void AddEnvelopes(TCombiManager& cases)
{
  for (int e = 0; e < kEnvelopes; ++e) {
    auto envelope = std::make_unique<TEnvelopeCase>();
    envelope->m_groups.push_back(std::make_unique<SLoadGroup>());
    // Needs at least six load cases in the manager, which must be filled before this runs.
    for (int m = 3; m < 6; ++m)
      envelope->m_groups[0]->cases.push_back(cases.GetLoadCase(m));
    for (int m = 0; m < cases.GetLoadCaseCount(); ++m) {
      SEnvelopeItem item;
      item.permanent = m < 3;
      item.factor = m < 3 ? 1.35 : 1.5;
      item.secondFactor = m < 3 ? 1.0 : 0.0;
      item.loadCase = cases.GetLoadCase(m);
      item.caseIndex = m;
      // Has to agree with the group filled above: its three cases carry index 0 here, and -1 marks
      // a case outside any group.
      item.group = m >= 3 && m < 6 ? 0 : -1;
      item.combination = e;
      envelope->m_items.push_back(item);
    }
    cases.AddEnvelope("Inv" + std::to_string(e), std::move(envelope));
  }
}

// On Linux, writing 5 to clear_refs sets VmHWM back to the current resident size. The temporary
// stream flushes as it is destroyed, at the end of the statement; if the file can't be opened,
// nothing is reset and nothing is reported.
void ResetPeakMemory()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The kernel gives VmHWM in kB, and stod skips the padding and stops at the unit: "VmHWM:   20480
// kB" yields 20.0. Without such a line the result is 0.
double PeakMiB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

template <class Phase> double Seconds(Phase&& phase)
{
  const auto start = std::chrono::steady_clock::now();
  phase();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BeamEnvelopes(benchmark::State& state)
{
  const int beams = int(state.range(0));
  // The process id keeps the files of two runs at the same time apart.
  const std::string base =
      (std::filesystem::temp_directory_path() / ("envelope_bench_" + std::to_string(::getpid()))).string();
  RegisterResultComponents();
  BuildContinuousBeam(beams);
  ModelAPI_SetProblem(0, 0xffff);
  ModelAPI_SolveProblem((base + ".lsr").c_str());
  auto model = std::make_unique<TModelFem>();
  model->Init(base);
  auto owned = std::make_unique<TFilterTarq>();
  // The model takes ownership below, so this pointer is good only until the model is reset.
  TFilterTarq* filter = owned.get();
  model->SetFilter(std::move(owned), 1);
  filter->ReadModel();
  filter->OpenResultFileForType(base + ".lsr");
  filter->ReadLoadCaseTitles(nullptr, 0);
  TCombiManager& cases = *model->GetLoadCaseManager(1);
  AddEnvelopes(cases);
  const TElementValue& moment = *TBeamValue::Get(6);
  std::vector<double> positions(3072), values(3072);

  for (auto _ : state) {
    // The peer: every beam's results of every case, read once.
    const double peer = Seconds([&] {
      for (int b = 0; b < beams; ++b)
        for (int c = 0; c < cases.GetLoadCaseCount(); ++c) {
          int count = 0;
          filter->GetBeamResult(model->GetBeam(b), c, 12, &count, positions.data(), values.data());
          benchmark::DoNotOptimize(count);
        }
    });
    // Reset after the read pass, so that a peak reached there isn't charged to the preparation.
    // What is already resident, the model included, still counts.
    ResetPeakMemory();
    const double prepare = Seconds([&] {
      for (int e = 0; e < kEnvelopes; ++e)
        cases.BuildEnvelopeFiles(e);
      filter->MergeCombinationFiles();
    });
    state.counters["peer_pass_s"] = peer;
    state.counters["prepare_s"] = prepare;
    state.counters["prepare_per_peer"] = prepare / peer;
    state.counters["prepare_peak_MiB"] = PeakMiB();
    // With an error code, file_size doesn't throw for a missing file but returns the largest
    // uintmax_t, so a huge file_bytes means that no file was found.
    std::error_code error;
    state.counters["file_bytes"] = double(std::filesystem::file_size(base + "..env", error));
    state.counters["stations"] = double(filter->GetTotal(1));

    // Steps past the load cases and the combinations: with 30 and 0 of them the index is 31.
    cases.SetCurrentFlatIndex(cases.GetLoadCaseCount() + cases.GetCombinationCount() + 1);
    const TBeam& beam = *model->GetBeam(beams / 2);
    double upper = 0, lower = 0;
    constexpr int kQueries = 1000;
    // A single query, with the cache reset inside the timed phase, so the reset is part of the
    // figure.
    state.counters["cold_query_us"] = 1e6 * Seconds([&] {
                                        filter->ResetEnvelopeCache();
                                        beam.GetComponentAt(moment, 0.5, upper, lower);
                                      });
    // Seconds for 1,000 queries times 1e6 / 1,000 gives microseconds per query: 0.002 s in all is
    // 2 us each.
    state.counters["warm_query_us"] = 1e6 / kQueries * Seconds([&] {
                                        for (int q = 0; q < kQueries; ++q)
                                          beam.GetComponentAt(moment, 0.001 * q, upper, lower);
                                      });
    std::array<double, 6> out[4];
    state.counters["combination_query_us"] = 1e6 / kQueries * Seconds([&] {
                                               for (int q = 0; q < kQueries; ++q)
                                                 filter->GetCombinationValues(beam, moment, 0.001 * q, out);
                                             });
    benchmark::DoNotOptimize(upper);
  }
  // The model goes first, while the result components still exist; the global pointer is then
  // cleared so that it can't refer to a destroyed model.
  model.reset();
  SetCurrentModelFem(nullptr);
  FreeResultComponents();
  std::filesystem::remove(base + ".lsr");
  std::filesystem::remove(base + "..env");
}
// One iteration is enough for phases this long; the counters are assigned, not summed, so more
// would keep just the last one's figures.
BENCHMARK(BeamEnvelopes)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
