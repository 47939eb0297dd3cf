// A slab project as the calculator holds it, analysed through the solver
// library's exports; results are read back through the program-side model
// and the in-house filter, as the result window and the report read them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "femodel/CombiManager.h"
#include "femodel/ModelFem.h"
#include "filters/FilterTarq.h"
#include "platform/core/MessageSink.h"
#include "slab/Model.h"
#include "slab/SlabCatalogues.h"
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

class SlabAnalysis : public testing::Test {
protected:
  SlabAnalysis()
  {
    m_previousSink = Platform::SetMessageSink(&m_messages);
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
    ReleaseSlabStandards();
    ResetModel(kStandardEC2);
  }
  ~SlabAnalysis() override
  {
    m_model.reset();
    TOrvnGrid::SetElementSize(0.25);
    ReleaseSlabStandards();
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
