// The resisting-moment diagram's own cost: a 12 m beam with 100 bars of 3
// bars each on paths of 4 pieces, whose layout changes at 24 inner
// abscissas (50 stations with the split pairs and the ends), has its
// section filled at every station; against the floor of a loop that only
// writes the 300 records per station.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "beams/ConcreteBeam.h"
#include "beams/SteelRod.h"
#include "femodel/BeamProperty.h"
#include "femodel/ModelFem.h"
#include "femodel/StructuralParts.h"
#include "materials/MaterialClassManager.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ConcreteShapes.h"
#include "sections/GeometryClassManager.h"
#include "sections/SolidRegions.h"

namespace {

constexpr int kRods = 100;
// Even, since each bar takes one abscissa from the lower half and one from the upper; at steps of
// 0.4 m the last is 9.6 m, inside the beam.
constexpr int kInner = 24;
constexpr double kLength = 12.0;

// Members are destroyed in reverse order, so part goes before model. The beam member is a plain
// pointer to an entity handed over to part.
struct BarredBeam {
  TModelFem model;
  TLinearPart part{0, "Travata", 1, 0};
  TConcreteBeam* beam = nullptr;

  BarredBeam()
  {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
    RegisterConcreteSectionClasses();
    model.Init("bench");
    model.SetOwnershipMask(fmNodes);
    SetCurrentModelFem(&model);
    model.GetNodes().push_back(new TNode(0, 0, 0));
    model.GetNodes().push_back(new TNode(kLength, 0, 0));
    const int property = model.AddBeamProperty(1);
    TBeamProperty* p = model.FindBeamProperty(1, 1);
    p->m_sectionType = 3;
    p->m_values[11] = 0.30;
    p->m_values[12] = 0.50;
    auto region = std::make_unique<TRectSolidRegion>();
    region->SetDimensions(0.50, 0.30, 0, 0, 0, 0);
    p->SetSection(CreateConcreteSection(std::move(region)).get());

    auto owned = std::make_unique<TConcreteBeam>();
    beam = owned.get();
    beam->m_startNode = 0;
    beam->m_endNode = 1;
    beam->m_property = property;
    beam->SetMemberType(kMemberBeam);
    beam->SetNumber(2);
    // Length and axes are computed after the end nodes are set; the bars' frame below uses the
    // axes.
    beam->ComputeLength();
    beam->ComputeLocalAxes();
    beam->LinkNodes();
    part.AddEntity(owned.release());

    T3DFrame frame;
    frame.SetFromThreePoints({0, 0, 0}, beam->GetLocalAxis(0), beam->GetLocalAxis(1));
    // Bar 0 splits at 0.4 and 5.2 m, bar 11 at 4.8 and 9.6 m, and bar 12 starts over, so the 100
    // bars share 24 distinct abscissas.
    for (int i = 0; i < kRods; ++i) {
      // Each path changes direction at two of the inner abscissas.
      const double a = 0.4 * (1 + i % (kInner / 2)), b = 0.4 * (1 + kInner / 2 + i % (kInner / 2));
      TRodPieceArray pieces(4);
      const double z[4] = {0, a, b, kLength};
      for (int k = 0; k < 4; ++k) {
        pieces[size_t(k)].Point = {0, 0, z[k]};
        pieces[size_t(k)].Flags = rpSection | (k == 3 ? rpLast : 0);
      }
      TRodDefList bars(3);
      for (int k = 0; k < 3; ++k) {
        // Three bars at -0.1, 0 and 0.1, in a row at -0.2 for even i and 0.2 for odd i.
        bars[size_t(k)].position = {-0.1 + 0.1 * k, -0.2 + 0.4 * (i % 2)};
        bars[size_t(k)].diameter = 16;
        // The high 16 bits hold the side code, the same as the rod's SideCode below; the low bits
        // number the bars 0 to 299 without repeats.
        bars[size_t(k)].key = (0x8001 << 16) | (3 * i + k);
      }
      auto rod = std::make_unique<TSteelRod>();
      auto group = std::make_unique<TSRGroup>();
      group->Init(frame, pieces, bars);
      rod->Groups.push_back(std::move(group));
      rod->SideCode = 0x8001;
      rod->SetOwnerBeam(beam);
      beam->AddLink(rod.get(), 1);
      part.AddEntity(rod.release());
    }
  }
  // The current model is reset before the members are destroyed, so that it does not keep pointing
  // at a dead one.
  ~BarredBeam() { SetCurrentModelFem(nullptr); }
};

void BM_BarsAtEveryStation(benchmark::State& state)
{
  BarredBeam b;
  std::vector<double> stations;
  // Gathered outside the timed loop, so that only the filling is measured.
  b.beam->CollectRodBreakPoints(stations, true);
  size_t records = 0;
  for (auto _ : state)
    for (double x : stations) {
      b.beam->GetRodPositionsAt(x, true, false);
      records = b.beam->GetConcreteSection()->GetRodPositionArray().size();
      benchmark::DoNotOptimize(records);
    }
  state.counters["stations"] = double(stations.size());
  state.counters["records"] = double(records);
}
// The time reported is for one pass over all stations, not for one station.
BENCHMARK(BM_BarsAtEveryStation)->Unit(benchmark::kMillisecond);

// The floor: the same records written, nothing looked up.
void BM_RecordsOnly(benchmark::State& state)
{
  BarredBeam b;
  std::vector<double> stations;
  b.beam->CollectRodBreakPoints(stations, true);
  TRodArray& out = b.beam->GetConcreteSection()->GetRodPositionArray();
  for (auto _ : state)
    for (double x : stations) {
      // Emptied at each station, so that each gets 100 × 3 = 300 records and the array does not
      // grow from pass to pass.
      out.clear();
      for (int i = 0; i < kRods * 3; ++i) {
        SRodPosition r;
        r.x = x;
        r.y = -0.2;
        r.d = 16;
        r.rowCode = i;
        out.push_back(r);
      }
      benchmark::DoNotOptimize(out.data());
    }
  state.counters["stations"] = double(stations.size());
}
BENCHMARK(BM_RecordsOnly)->Unit(benchmark::kMillisecond);

} // namespace
