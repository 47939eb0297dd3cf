// The envelope file read back beside a frame model of three load cases, two
// envelopes and two beams: every query answers or refuses, never reads
// outside what it was given. The same bytes also stand for an envelope's
// index file when the merge reads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/QuietMessages.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "tests/results/EnvelopeFrame.h"

namespace {

struct Setup {
  Setup()
  {
    RegisterResultComponents();
    folder =
        (std::filesystem::temp_directory_path() / ("envelope-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    frame = std::make_unique<EnvelopeFrame>(folder, std::vector<double>{2.0, 5.0, -1.0},
                                            std::vector<int>{1, 0, 1});
    frame->AddEnvelope(0, {{1, 1.35, 1.0, -1, 0}, {0, 1.5, 0.0, -1, 0}, {0, 1.5, 0.0, -1, 0}});
    frame->AddEnvelope(1, {{0, 1.0, 0.0, -1, 1}, {0, 1.0, 0.0, -1, 1}, {0, 1.0, 0.0, -1, 1}});
  }
  ~Setup() { std::filesystem::remove_all(folder); }
  std::string folder;
  std::unique_ptr<EnvelopeFrame> frame;
};

void Write(const std::string& path, const std::uint8_t* data, size_t size)
{
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  static Setup setup;
  FuzzCheck::QuietMessages quiet;
  EnvelopeFrame& frame = *setup.frame;
  Write(setup.folder + "/m..env", data, size);
  frame.filter->ResetEnvelopeCache();
  for (int e = 0; e < 2; ++e) {
    frame.SelectEnvelope(e);
    for (int b = 0; b < 2; ++b) {
      const TBeam& beam = *frame.model->GetBeam(b);
      double upper = 0, lower = 0, value = 0, position = 0;
      beam.GetComponentAt(*TBeamValue::Get(6), 1.0, upper, lower);
      beam.GetComponentExtremes(*TBeamValue::Get(6), 1, value, position);
      std::array<double, 6> out[4];
      frame.filter->GetCombinationValues(beam, *TBeamValue::Get(8), 2.5, out);
      std::vector<std::array<double, 6>> values;
      frame.filter->GetEnvelopeValuesAt(beam, 0.5, values);
      // The bounds of a sum of the forces over the envelope's records, as
      // the stress diagrams ask them between stations and at one.
      const double weights[6] = {1, -2, 3, -4, 5, -6};
      for (const double x : {0.0, 1.25})
        frame.filter->GetEnvelopeBounds(beam, x, weights, upper, lower);
    }
  }
  // As envelope 0's index file beside a sound data file of one envelope.
  const std::vector<std::uint8_t> header = {1, 0, 0, 0};
  Write(setup.folder + "/m..c00", header.data(), header.size());
  Write(setup.folder + "/m..b00", data, size);
  Write(setup.folder + "/m..c01", header.data(), header.size());
  Write(setup.folder + "/m..b01", data, size);
  frame.filter->MergeCombinationFiles();
  return 0;
}
