// A slab project as the calculator holds it, analysed through the solver
// library's exports; results are read back through the program-side model
// and the in-house filter, as the result window and the report read them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "femodel/CombiManager.h"
#include "femodel/ModelFem.h"
#include "filters/FilterTarq.h"
#include "platform/core/MessageSink.h"
#include "slab/Model.h"
#include "slab/SlabCatalogues.h"
#include "slab/testing/ResultFilesRoad.h"
#include "slab/testing/SolveSettings.h"
#include "solver/core/TarqSolver.h"

namespace SlabTest {

constexpr int kNodeEntity = 0, kPlateEntity = 2;
constexpr int kRestraint = 0, kNodeSpring = 2, kFaceSupport = 3, kFacePressure = 5, kPointForce = 6;

inline int DomeIndex(const std::string& name)
{
  const TDomeCatalogue& domes = GetDomeCatalogue();
  for (size_t i = 0; i < domes.size(); ++i)
    if (domes[i]->Name == name)
      return static_cast<int>(i);
  ADD_FAILURE() << "no dome " << name;
  return 0;
}

// Records what the result window is told.
struct TRecordingView : IOrvnResultView {
  void SetModel(TModelFem* model) override { models.push_back(model); }
  void ShowPlateValue(int component) override { shown.push_back(component); }
  std::vector<TModelFem*> models;
  std::vector<int> shown;
};

// While it lives, solves write every case into result files, which tests
// that check single cases read back through the filter.
class TResultFilesRoad {
public:
  TResultFilesRoad() { SetSlabSolveWritesResultFiles(true); }
  ~TResultFilesRoad() { SetSlabSolveWritesResultFiles(false); }
  TResultFilesRoad(const TResultFilesRoad&) = delete;
  TResultFilesRoad& operator=(const TResultFilesRoad&) = delete;
};

class SlabAnalysis : public testing::Test {
protected:
  SlabAnalysis()
  {
    m_previousSink = Platform::SetMessageSink(&m_messages);
    // The tests follow every step the analysis tells, at any pace.
    SetOrvnProgressPaceInterval(0);
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
    ReleaseSlabStandards();
    ResetModel(kStandardEC2);
  }
  ~SlabAnalysis() override
  {
    m_model.reset();
    SetSlabSolveWritesResultFiles(false);
    TOrvnGrid::SetElementSize(0.25);
    ReleaseSlabStandards();
    SetOrvnProgressPaceInterval(-1);
    Platform::SetMessageSink(m_previousSink);
  }

  // The program's fresh project of a standard, built-in materials chosen.
  void ResetModel(int standard)
  {
    m_model.reset();
    m_model = std::make_unique<TOrvnModel>();
    m_model->Standard = standard;
    m_model->RebuildSection(true);
    m_model->SetDefaultValues();
    std::vector<TOrvnConcrete*> concretes;
    std::vector<TOrvnSteel*> steels;
    m_model->GetStandard()->GetMaterialLists(concretes, steels);
    m_model->Analysis.View = &m_view;
  }

  void ChooseConcrete(const std::string& name)
  {
    TOrvnStandard& standard = *m_model->GetStandard();
    for (size_t i = 0; i < standard.Concretes.size(); ++i)
      if (standard.Concretes[i]->Name == name)
        standard.ConcreteIndex = static_cast<int>(i);
    ASSERT_EQ(standard.GetConcrete()->Name, name);
  }

  void SetDome(const std::string& name)
  {
    m_model->Area.DomeIndex = DomeIndex(name);
    m_model->Area.RecalcDomeCentres();
    m_model->RebuildSection(false);
  }

  TOrvnRack& AddRack(double x, double y, double spacing, int rows, int cols, double legLoad)
  {
    auto rack = std::make_unique<TOrvnRack>();
    rack->OriginX = x, rack->OriginY = y;
    rack->LegSpacingX = rack->LegSpacingY = spacing;
    rack->BayRows = rows, rack->BayCols = cols;
    rack->LegLoad = legLoad;
    TOrvnRack& result = *rack;
    m_model->Loads[TOrvnModel::kRackList].push_back(std::move(rack));
    return result;
  }

  TOrvnConcentrated& AddWheel(double x, double y, double load)
  {
    auto wheel = std::make_unique<TOrvnConcentrated>();
    wheel->OriginX = x, wheel->OriginY = y;
    wheel->WheelRows = wheel->WheelCols = 1;
    wheel->WheelLoad = load;
    TOrvnConcentrated& result = *wheel;
    m_model->Loads[TOrvnModel::kWheelList].push_back(std::move(wheel));
    return result;
  }

  // The solver node nearest to a point of the slab.
  static int NodeAt(double x, double y)
  {
    int count = 0, best = -1;
    ModelAPI_NumElement(kNodeEntity, &count);
    double bestDistance = 1e300;
    for (int n = 0; n < count; ++n) {
      double xyz[3] = {};
      ModelAPI_NodeCoord(n, xyz);
      const double d = std::hypot(xyz[0] - x, xyz[1] - y);
      if (d < bestDistance)
        bestDistance = d, best = n;
    }
    EXPECT_LT(bestDistance, 1e-9) << x << ", " << y;
    return best;
  }

  // Vertical displacement (m) of a node in a load case, read as the result
  // window reads it.
  double Dz(int node, int loadCase)
  {
    TModelFem* fem = m_model->Analysis.ModelFem.get();
    EXPECT_NE(fem, nullptr);
    if (!fem || node < 0 || node >= static_cast<int>(fem->GetNodes().size()))
      return NAN;
    fem->GetLoadCaseManager(1)->SetCurrentFlatIndex(loadCase);
    EXPECT_EQ(fem->GetLoadCaseManager(1)->GetCurrentFlatIndex(), loadCase);
    double d[6] = {};
    EXPECT_EQ(m_model->Analysis.Filter->ReadNodeResults(fem->GetNodes()[node], 0, d), 1);
    return d[2];
  }

  // The forces the solver holds for every rack bay and wheel group, plate
  // by plate, against the footprints where the user put them, cut by the
  // slab's edge (a leg's base plate widened by the top slab, a tyre's print
  // by the plate): each plate carries, to round-off, the share of the load
  // its part of a footprint covers of what the slab holds of it, at that
  // part's centroid.
  void ExpectLoadsWhereTheUserPutThem()
  {
    int plates = 0;
    ASSERT_EQ(ModelAPI_NumElement(kPlateEntity, &plates), 0);
    std::vector<T2DRect> rects(static_cast<size_t>(plates));
    for (int p = 0; p < plates; ++p) {
      int count = 0, nodes[8] = {};
      ASSERT_EQ(ModelAPI_ElemConnection(kPlateEntity, p, &count, nodes), 0);
      double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
      for (int i = 0; i < count; ++i) {
        double xyz[3] = {};
        ModelAPI_NodeCoord(nodes[i], xyz);
        x1 = std::min(x1, xyz[0]), x2 = std::max(x2, xyz[0]);
        y1 = std::min(y1, xyz[1]), y2 = std::max(y2, xyz[1]);
      }
      rects[size_t(p)] = T2DRect(x1, y1, x2, y2);
    }
    // Force and its first moments about the axes, by case and plate.
    using TSums = std::map<std::pair<int, int>, std::array<double, 3>>;
    TSums held, placed;
    const T2DRect slab = m_model->Area.GetRect();
    double largest = 0;
    auto place = [&](int loadCase, const T2DPoint& c, double wx, double wy, double force) {
      largest = std::max(largest, std::fabs(force) * (1 + std::fabs(c.x) + std::fabs(c.y)));
      const T2DRect print(c.x - wx / 2, c.y - wy / 2, c.x + wx / 2, c.y + wy / 2);
      // What the slab holds of the footprint takes the whole force.
      double bearing = wx * wy;
      if (!slab.Contains(print))
        bearing = std::max(std::min(print.x2, slab.x2) - std::max(print.x1, slab.x1), 0.0) *
                  std::max(std::min(print.y2, slab.y2) - std::max(print.y1, slab.y1), 0.0);
      for (int p = 0; p < plates; ++p) {
        const T2DRect& r = rects[size_t(p)];
        const double x1 = std::max({print.x1, r.x1, slab.x1}), x2 = std::min({print.x2, r.x2, slab.x2});
        const double y1 = std::max({print.y1, r.y1, slab.y1}), y2 = std::min({print.y2, r.y2, slab.y2});
        if (x2 <= x1 || y2 <= y1)
          continue;
        const double f = force * (x2 - x1) * (y2 - y1) / bearing;
        auto& sum = placed[{loadCase, p}];
        sum[0] += f, sum[1] += f * (x1 + x2) / 2, sum[2] += f * (y1 + y2) / 2;
      }
    };
    const TOrvnSection& section = *m_model->Section;
    for (const auto& load : m_model->Loads[TOrvnModel::kRackList]) {
      const auto& rack = dynamic_cast<const TOrvnRack&>(*load);
      const double w = rack.GetFootprintSide(section.TopThickness);
      for (int c = rack.FirstLoadCase; c < rack.EndLoadCase; ++c) {
        T2DPoint legs[4];
        ASSERT_EQ(rack.GetBayOutline(c, legs), 1);
        for (const T2DPoint& leg : legs)
          place(c, leg, w, w, -rack.LegLoad);
      }
    }
    for (const auto& load : m_model->Loads[TOrvnModel::kWheelList]) {
      const auto& wheel = dynamic_cast<const TOrvnConcentrated&>(*load);
      std::vector<T2DPoint> centres;
      wheel.GetWheelCentres(centres);
      for (const T2DPoint& c : centres)
        place(wheel.FirstLoadCase, c, wheel.TyreX + section.PlateThickness,
              wheel.TyreY + section.PlateThickness, -wheel.WheelLoad);
    }
    // The solver's point forces, each found on the plates its case's
    // footprints cover: one elsewhere is a load moved.
    std::map<int, std::vector<int>> covered;
    for (const auto& [key, sum] : placed)
      covered[key.first].push_back(key.second);
    for (int id = 0;; ++id) {
      double v[12] = {};
      bool flags[12] = {};
      int sub = 0, loadCase = 0, table = 0;
      if (ModelAPI_AttributeFromID(kPlateEntity, -1, kPointForce, id, &sub, &loadCase, v, flags, &table) != 0)
        break;
      int plate = -1;
      for (int p : covered[loadCase])
        if (ModelAPI_AttributeFromID(kPlateEntity, p, kPointForce, id, &sub, &loadCase, v, flags, &table) ==
            0) {
          plate = p;
          break;
        }
      if (plate < 0) {
        ADD_FAILURE() << "a force of case " << loadCase << " (" << v[3] << " N) off its footprints";
        continue;
      }
      const T2DRect& r = rects[size_t(plate)];
      const double x = r.x1 + (v[4] + 1) / 2 * (r.x2 - r.x1), y = r.y1 + (v[5] + 1) / 2 * (r.y2 - r.y1);
      auto& sum = held[{loadCase, plate}];
      sum[0] += v[3], sum[1] += v[3] * x, sum[2] += v[3] * y;
    }
    auto expectSame = [&](const TSums& a, const TSums& b) {
      for (const auto& [key, sum] : a) {
        const auto found = b.find(key);
        const std::array<double, 3> other = found == b.end() ? std::array<double, 3>{} : found->second;
        for (int i = 0; i < 3; ++i)
          EXPECT_NEAR(sum[size_t(i)], other[size_t(i)], 1e-9 * largest)
              << "case " << key.first << ", plate " << key.second << ", sum " << i;
      }
    };
    expectSame(placed, held);
    expectSame(held, placed);
  }

  void Solve()
  {
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    ASSERT_TRUE(answer.Ok) << answer.Message;
  }

  Platform::RecordingMessageSink m_messages;
  Platform::MessageSink* m_previousSink = nullptr;
  TRecordingView m_view;
  std::unique_ptr<TOrvnModel> m_model;
};

} // namespace SlabTest
