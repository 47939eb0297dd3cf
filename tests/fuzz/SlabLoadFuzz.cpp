// Reads arbitrary bytes as a concentrated-load record of a project file (the
// first byte picks the kind) and hands an accepted load to a plate model: a
// damaged record may be refused with an archive exception, never crash or
// hang, and a refused one leaves the load as it was. A load that stands on
// the slab puts its whole force on it, case by case, wherever it stands.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/Archive.h"
#include "slab/Area.h"
#include "slab/Load.h"

namespace {

struct CountingTarget : IOrvnPlateLoadTarget {
  int plates = 256;
  int forces = 0;
  int GetPlateCount() override { return plates; }
  double GetPlateThickness() override { return 0.07; }
  double GetTopSlabThickness() override { return 0.05; }
  void AddPlateForce(int plate, int loadCase, const double (&values)[12]) override
  {
    if (plate < 0 || plate >= plates)
      std::abort();
    ++forces;
    // The load's cases are numbered from 0.
    if (loadCase < 0 || loadCase > TOrvnLoad::kMaxTotal)
      std::abort();
    sums[size_t(loadCase)] += values[3];
  }
  std::vector<double> sums = std::vector<double>(TOrvnLoad::kMaxTotal + 1);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  auto load = CreateLoadByType(data[0] % 3 - 1);
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  try {
    CArchive ar(bytes);
    load->Serialize(ar);
  } catch (const CArchiveException&) {
    if (load->FirstLoadCase != -1 || load->ListIndex != -1)
      std::abort();
    return 0;
  }
  static const TOrvnArea area;
  CountingTarget target;
  load->AssignLoadCases(0);
  load->ApplyToSolver(area, target);
  T2DRect rect;
  load->GetBoundingRect(rect);
  if (load->ClassifyInArea(area.GetRect()) != 0)
    return 0;
  // Every case of a rack or wheel load on the slab carries the load whole.
  double each = 0;
  if (const auto* rack = dynamic_cast<const TOrvnRack*>(load.get()))
    each = 4 * rack->LegLoad;
  else if (const auto* wheels = dynamic_cast<const TOrvnConcentrated*>(load.get()))
    each = wheels->WheelRows * wheels->WheelCols * wheels->WheelLoad;
  else
    return 0;
  if (!std::isfinite(each) || std::fabs(each) > 1e300)
    return 0;
  // Denormal loads lose their last bits in any sum.
  for (int c = load->FirstLoadCase; c < load->EndLoadCase; ++c)
    if (std::fabs(target.sums[size_t(c)] + each) > 1e-9 * std::fabs(each) + 1e-290)
      std::abort();
  return 0;
}
