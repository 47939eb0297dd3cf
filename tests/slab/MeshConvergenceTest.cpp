// The automatic mesh against a mesh twice as fine: the table of cases its
// rule comes from (TOrvnModel::GetMeshSize). Each row is a slab with one
// leg, one tyre or the live load of its cells, solved with the automatic
// element size and with half of it; the governing values (the largest
// moment, under the load; the settlement; the ground stress) are compared.
#include <algorithm>
#include <cmath>

#include "SlabAnalysisFixture.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "slab/Results.h"

namespace {

using namespace SlabTest;

enum class ELoad { Leg, Tyre, Cells };

struct SRow {
  const char* name;
  ELoad load;
  double sideX, sideY; // base plate or tyre print (m)
  double top;          // top slab (m)
  int mud;             // 1: on a mud slab, 0: on the dome feet
  double winkler;      // soil (N/m³)
  double slab;         // side of the square slab (m), 4 × 4 cells
  double at;           // place of the load, in plates from the centre node
  double automatic;    // the automatic element size (m)
  double above;        // the most the moment may stand above the finer mesh
};

// Footprints: a leg's side + t, a tyre's shorter side + h; l the radius of
// relative stiffness of the plate on its soil, (D / k)^(1/4): 0.51 to 1.08 m
// on a mud slab of 1e7 (t 0.04 to 0.15), 0.24 to 0.51 m on gravel (1.8e8),
// 1.07 to 2.25 m on the dome feet on 1e7, 0.56 on gravel at t 0.05. One plate
// across a footprint within the plain size min(5 t, 0.9 module, 0.75 l), in
// plates of 1 to 1.2 footprints up to 0.5 l (0.9 to 1.2 up to 0.25 l, 1.05 to
// 1.15 past 0.5 l): 0.5 to 2.7 % above the finer mesh (2.7 %: the 0.1 m leg at
// t 0.15 on gravel, half of l). At one plate of one footprint, a footprint of
// more than 0.5 l stood 3 to 5.6 % above (the 0.2 m leg at t 0.05 on gravel
// 4.6 %; the 0.3 m tyre at t 0.08 on gravel 9.3 % on a cell's 1.19 plates).
// Footprints beyond the plain size, and cells without a count of such plates
// (1 m cells), take whole plates across the footprint: two of at most 0.35 l
// (0.8 to 2.4 %), three or more of at most 0.6 l (0.9 to 1.7 %), where the
// plain size's plates stood up to 5.3 % above (the 0.3 m leg at t 0.05; on
// gravel at t 0.04, two plates of 0.7 l, 4.7 %) and one plate more in a 1 m
// cell (1.04 to 1.14 plates across) 3 to 4.4 %. A load placed anywhere is
// centred on the nearest node: the same values at a plate centre. The cells'
// live load: within 2.3 % (0.66 l plates at t 0.04 on gravel; 0.88 l stood
// -0.1 %, 0.82 l 3 % short, 0.97 l 6 % above); settlement and ground stress
// within 0.7 % everywhere.
const SRow kRows[] = {
    {"leg 0.1, t 0.05, mud slab", ELoad::Leg, 0.1, 0.1, 0.05, 1, 1e7, 4, 0, 0.15, 0.03},
    {"leg 0.1 at a plate centre", ELoad::Leg, 0.1, 0.1, 0.05, 1, 1e7, 4, 0.5, 0.15, 0.03},
    // 0.59 l: two plates across (one plate of 0.14 stood 2.7 to 3.1 % above).
    {"leg 0.1, t 0.04, gravel: two across", ELoad::Leg, 0.1, 0.1, 0.04, 1, 1.8e8, 4, 0.3, 1.0 / 15, 0.03},
    // 0.89 l and above the plain size (0.38): three plates across (the
    // plates of 0.5 it took alone as one stood within 2 % here, but 3 to 5 %
    // at 1 to 1.05 footprints).
    {"leg 0.3, t 0.15, gravel: three across", ELoad::Leg, 0.3, 0.3, 0.15, 1, 1.8e8, 4, 0, 1.0 / 7, 0.03},
    {"leg 0.2, t 0.10, dome feet", ELoad::Leg, 0.2, 0.2, 0.10, 0, 1e7, 8, 0, 0.3, 0.03},
    {"leg 0.3, t 0.05: two plates across", ELoad::Leg, 0.3, 0.3, 0.05, 1, 1e7, 4, 0, 1.0 / 6, 0.03},
    {"leg 0.3, t 0.05 at a plate centre", ELoad::Leg, 0.3, 0.3, 0.05, 1, 1e7, 4, 0.5, 1.0 / 6, 0.03},
    {"leg 0.25, t 0.05: two plates across", ELoad::Leg, 0.25, 0.25, 0.05, 1, 1e7, 4, 0, 1.0 / 7, 0.03},
    {"leg 0.2125, t 0.05: 1.05 plain", ELoad::Leg, 0.2125, 0.2125, 0.05, 1, 1e7, 4, 0, 0.125, 0.03},
    {"leg 0.3, t 0.04: two plates across", ELoad::Leg, 0.3, 0.3, 0.04, 1, 1e7, 4, 0, 1.0 / 6, 0.03},
    {"leg 0.25, t 0.04: two plates across", ELoad::Leg, 0.25, 0.25, 0.04, 1, 1e7, 4, 0, 1.0 / 7, 0.03},
    {"tyre 0.1 × 0.1 at a plate centre", ELoad::Tyre, 0.1, 0.1, 0.05, 1, 1e7, 4, 0.5, 0.17375, 0.03},
    {"tyre 0.1 × 0.4, t 0.05", ELoad::Tyre, 0.1, 0.4, 0.05, 1, 1e7, 4, 0, 0.17375, 0.03},
    {"tyre 0.3 × 0.3, t 0.05: two plates across", ELoad::Tyre, 0.3, 0.3, 0.05, 1, 1e7, 4, 0, 1.0 / 6, 0.03},
    // Two plates of 0.41 l would be wider than 0.35 l: three.
    {"tyre 0.4 × 0.4, t 0.05: three plates across", ELoad::Tyre, 0.4, 0.4, 0.05, 1, 1e7, 4, 0, 1.0 / 7, 0.03},
    {"tyre 0.4 × 0.4, t 0.08: two plates, exactly", ELoad::Tyre, 0.4, 0.4, 0.08, 1, 1e7, 4, 0, 0.25, 0.03},
    {"tyre 0.4 × 0.4, t 0.04: three plates across", ELoad::Tyre, 0.4, 0.4, 0.04, 1, 1e7, 4, 0, 1.0 / 7, 0.03},
    {"cells, t 0.05, mud slab", ELoad::Cells, 0, 0, 0.05, 1, 1e7, 5, 0, 0.25, 0.03},
    // 0.75 l rules: 8 plates of 0.66 l in a cell (6 of 0.88 l before).
    {"cells, t 0.04, gravel", ELoad::Cells, 0, 0, 0.04, 1, 1.8e8, 5, 0, 0.15625, 0.03},
    {"cells, t 0.10, dome feet", ELoad::Cells, 0, 0, 0.10, 0, 1e7, 10, 0, 0.5, 0.03},
    // Gravel: footprints at one plate across and above the plain size.
    {"leg 0.1, t 0.15, gravel: one across, 0.49 l", ELoad::Leg, 0.1, 0.1, 0.15, 1, 1.8e8, 4, 0, 0.25, 0.03},
    {"leg 0.2, t 0.05, gravel: three across", ELoad::Leg, 0.2, 0.2, 0.05, 1, 1.8e8, 4, 0, 1.0 / 12, 0.03},
    {"leg 0.2, t 0.08, gravel, 2 m cells", ELoad::Leg, 0.2, 0.2, 0.08, 1, 1.8e8, 8, 0, 2.0 / 22, 0.03},
    {"leg 0.3, t 0.04, gravel: above plain", ELoad::Leg, 0.3, 0.3, 0.04, 1, 1.8e8, 4, 0, 1.0 / 9, 0.03},
    // 2 m cells take one plate of 1.05 to 1.15 footprints (0.59 and 0.69 l).
    {"leg 0.1, t 0.04, gravel, 2 m cells", ELoad::Leg, 0.1, 0.1, 0.04, 1, 1.8e8, 8, 0, 2.0 / 13, 0.03},
    {"leg 0.2, t 0.15, gravel, 2 m cells", ELoad::Leg, 0.2, 0.2, 0.15, 1, 1.8e8, 8, 0, 0.35, 0.03},
    {"tyre 0.1 × 0.4, t 0.10, gravel: two across", ELoad::Tyre, 0.1, 0.4, 0.10, 1, 1.8e8, 4, 0, 0.1, 0.03},
    {"tyre 0.2 × 0.2, t 0.05, gravel", ELoad::Tyre, 0.2, 0.2, 0.05, 1, 1.8e8, 4, 0, 1.0 / 12, 0.03},
    {"tyre 0.3 × 0.3, t 0.08, gravel", ELoad::Tyre, 0.3, 0.3, 0.08, 1, 1.8e8, 4, 0, 0.125, 0.03},
    {"tyre 0.4, t 0.04, gravel: four across", ELoad::Tyre, 0.4, 0.4, 0.04, 1, 1.8e8, 4, 0, 1.0 / 9, 0.03},
    {"cells, t 0.08, gravel", ELoad::Cells, 0, 0, 0.08, 1, 1.8e8, 5, 0, 0.25, 0.03},
    {"cells, t 0.15, gravel", ELoad::Cells, 0, 0, 0.15, 1, 1.8e8, 5, 0, 0.3125, 0.03},
    {"cells, t 0.05, compact sand", ELoad::Cells, 0, 0, 0.05, 1, 6.4e7, 5, 0, 0.25, 0.03},
    // 1 m cells without a count of plates of 1 to 1.2 footprints.
    {"leg 0.25, t 0.10, 1 m cells", ELoad::Leg, 0.25, 0.25, 0.10, 1, 1e7, 4, 0, 1.0 / 6, 0.03},
    {"leg 0.2, t 0.15, 1 m cells", ELoad::Leg, 0.2, 0.2, 0.15, 1, 1e7, 4, 0, 1.0 / 6, 0.03},
    {"leg 0.3, t 0.08, 1 m cells (0.53 l)", ELoad::Leg, 0.3, 0.3, 0.08, 1, 1e7, 4, 0, 1.0 / 6, 0.03},
    {"tyre 0.2 × 0.2, t 0.15, 1 m cells", ELoad::Tyre, 0.2, 0.2, 0.15, 1, 1e7, 4, 0, 1.0 / 6, 0.03},
    {"tyre 0.3 × 0.3, t 0.10, 1 m cells", ELoad::Tyre, 0.3, 0.3, 0.10, 1, 1e7, 4, 0, 0.2, 0.03},
    // The dome feet: footprints of 0.14 to 0.2 l take plates down to 0.9
    // footprint (one plate more in a cell, not two across); on gravel, at
    // 0.43 to 0.45 l, plates of 1 to 1.2 footprints.
    {"leg 0.25, t 0.10, dome feet, 1 m cells", ELoad::Leg, 0.25, 0.25, 0.10, 0, 1e7, 4, 0, 1.0 / 3, 0.03},
    {"leg 0.2, t 0.12, dome feet, 1.25 m cells", ELoad::Leg, 0.2, 0.2, 0.12, 0, 1e7, 5, 0, 0.3125, 0.03},
    {"leg 0.2, t 0.05, dome feet on gravel", ELoad::Leg, 0.2, 0.2, 0.05, 0, 1.8e8, 4, 0, 0.25, 0.03},
    {"leg 0.3, t 0.15, dome feet on gravel", ELoad::Leg, 0.3, 0.3, 0.15, 0, 1.8e8, 4, 0, 0.45, 0.03},
};

class MeshConvergence : public SlabAnalysis {
protected:
  MeshConvergence()
  {
    RegisterResultComponents();
    RegisterSlabResultComponents();
  }
  ~MeshConvergence() override
  {
    GetSlabResults().Bind(nullptr, nullptr);
    m_model.reset();
    FreeResultComponents();
  }

  struct SValues {
    double moment = 0, settlement = 0, ground = 0;
  };

  // The governing values as the result window and the report read them.
  SValues Solved(int automatic, double size)
  {
    m_model->SetMeshSize(automatic, size);
    Solve();
    TOrvnSlabResults& results = GetSlabResults();
    results.Bind(m_model.get(), m_model->Analysis.ModelFem.get());
    SValues v;
    const int plates = static_cast<int>(m_model->Analysis.ModelFem->GetPlates().size());
    for (int plate = 0; plate < plates; ++plate) {
      double m[kSlabPointsPerPlate] = {};
      for (int id : {kSlabMoment11, kSlabMoment22}) {
        EXPECT_EQ(results.GetPointValues(id, plate, m), 1);
        for (double x : m)
          v.moment = std::max(v.moment, std::fabs(x));
      }
      EXPECT_EQ(results.GetPointValues(kSlabDZ, plate, m), 1);
      for (double x : m)
        v.settlement = std::min(v.settlement, x);
      EXPECT_EQ(results.GetPointValues(kSlabGroundStress, plate, m), 1);
      for (double x : m)
        v.ground = std::max(v.ground, x);
    }
    return v;
  }
};

TEST_F(MeshConvergence, AutomaticMeshAgainstOneTwiceAsFine)
{
  for (const SRow& row : kRows) {
    SCOPED_TRACE(row.name);
    ResetModel(kStandardEC2);
    m_model->Area.SetSize(row.slab, row.slab);
    m_model->Area.MudSlabActive = row.mud;
    m_model->Area.GetSoil().Winkler = row.winkler;
    m_model->Section->TopThickness = row.top;
    m_model->RebuildSection(false);
    ChooseConcrete("C25/30");
    TOrvnLoad* load = nullptr;
    if (row.load == ELoad::Leg) {
      TOrvnRack& rack = AddRack(0, 0, row.slab, 1, 1, 10000);
      rack.LegSide = row.sideX;
      load = &rack;
    } else if (row.load == ELoad::Tyre) {
      TOrvnConcentrated& wheel = AddWheel(0, 0, 10000);
      wheel.TyreX = row.sideX;
      wheel.TyreY = row.sideY;
      load = &wheel;
    } else {
      m_model->LiveLoad = 10000;
    }
    m_model->SetMeshSize(1, 0);
    const double size = m_model->GetMeshSize();
    EXPECT_NEAR(size, row.automatic, 1e-9);
    // Moved from the centre node by `at` plates of the automatic mesh.
    const double cell = row.slab / 4;
    const double shift = row.at * cell / std::trunc(cell / size + 1e-9);
    if (auto* rack = dynamic_cast<TOrvnRack*>(load))
      rack->OriginX = rack->OriginY = shift;
    else if (auto* wheel = dynamic_cast<TOrvnConcentrated*>(load))
      wheel->OriginX = wheel->OriginY = shift;
    const SValues coarse = Solved(1, 0);
    const SValues fine = Solved(0, size / 2);
    // On the safe side, or 1 % short at most.
    EXPECT_GE(coarse.moment, 0.99 * fine.moment);
    EXPECT_LE(coarse.moment, (1 + row.above) * fine.moment);
    EXPECT_NEAR(coarse.settlement, fine.settlement, 0.015 * std::fabs(fine.settlement));
    EXPECT_NEAR(coarse.ground, fine.ground, 0.015 * std::fabs(fine.ground));
  }
}

} // namespace
