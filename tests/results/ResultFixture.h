// A model with plates and beams, its case manager, and a solver filter that
// serves closed-form results, made current for the components to read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "results/ResultTables.h"

// Plate p, node i, case c: displacement component k is 100p + 10i + k + 1000c;
// field kind K, component k at node i is 1000K + 10k + i + 0.5, at the
// centre 1000K + 10k - 0.25. Beam j, station i of x_i = i·L/(n-1): column
// k is (k + 1)(j + 1)x_i (+ c), the lower record its negative; the same at
// any x once resultsOpen is set.
class ClosedFormFilter : public TFilterFem {
public:
  int ReadPlateResults(TPlate* plate, int kind, int component, int, int where, int, int* count, int* stride,
                       double* values) override
  {
    ++plateReads;
    lastComponent = component;
    if (failPlates)
      return 0;
    const int nodes = int(plate->GetNodeIndices().size());
    const int p = plate->GetNumber();
    const int c = CurrentCase();
    *count = overReport ? 5000 : nodes;
    if (where == 2) {
      *stride = 6;
      for (int i = 0; i < nodes; ++i)
        for (int k = 0; k < 6; ++k)
          values[6 * i + k] = 100.0 * p + 10.0 * i + k + 1000.0 * c;
    } else if (where == 3) {
      *stride = 1;
      for (int i = 0; i < nodes; ++i)
        values[i] = 1000.0 * kind + 10.0 * component + i + 0.5;
    } else {
      *stride = 1;
      *count = 8;
      for (int k = 0; k < 8; ++k)
        values[k] = 1000.0 * kind + 10.0 * k - 0.25;
    }
    return 1;
  }

  int ReadBeamResults(TBeam* beam, int requested, int* count, double* stations, double* upper,
                      double* lower) override
  {
    ++beamReads;
    const int j = beam->GetNumber();
    const int c = CurrentCase();
    const double length = beam->GetLength();
    *count = requested;
    for (int i = 0; i < requested; ++i) {
      const double x = i * length / (requested - 1);
      stations[i] = x;
      for (int k = 0; k < 6; ++k) {
        upper[6 * i + k] = (k + 1.0) * (j + 1.0) * x + c;
        lower[6 * i + k] = -upper[6 * i + k];
      }
    }
    return 1;
  }

  // The same closed form at any abscissa, once the results count as open.
  int IsResultFileOpen() override { return resultsOpen; }
  int ReadBeamValuesAt(const TBeam& beam, double x, double values[6]) override
  {
    if (!resultsOpen)
      return 0;
    const int j = beam.GetNumber();
    for (int k = 0; k < 6; ++k)
      values[k] = (k + 1.0) * (j + 1.0) * x + CurrentCase();
    return 1;
  }

  // Under a combination or envelope: the lower record's value, then the upper.
  int GetEnvelopeValue(const TBeam& beam, const TElementValue& component, double x, double& smallest,
                       double& largest) override
  {
    double values[6];
    if (!ReadBeamValuesAt(beam, x, values))
      return 0;
    largest = values[component.m_id - 5];
    smallest = -largest;
    return 1;
  }

  static int CurrentCase()
  {
    TCombiManager* cases = GetCurrentModelFem()->GetLoadCaseManager(1);
    return cases->GetCurrentFlatIndex();
  }

  int plateReads = 0;
  int beamReads = 0;
  int lastComponent = -99;
  bool failPlates = false;
  bool overReport = false;
  int resultsOpen = 0;
};

class ResultModel : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterResultComponents();
    model = std::make_unique<TModelFem>();
    model->Init("m");
    model->SetOwnershipMask(fmBeams | fmPlates);
    auto owned = std::make_unique<ClosedFormFilter>();
    filter = owned.get();
    model->SetFilter(std::move(owned), 1);
    cases = model->GetLoadCaseManager(1);
    cases->AddLoadCase("A");
    cases->SetCurrentFlatIndex(0);
  }
  void TearDown() override
  {
    model.reset();
    SetCurrentModelFem(nullptr);
    FreeResultComponents();
  }

  TPlate* AddPlate(int nodes)
  {
    auto* plate = new TPlate(nodes, 0);
    plate->GetNodeIndices().assign(size_t(nodes), 0);
    plate->SetNumber(int(model->GetPlates().size()));
    model->GetPlates().push_back(plate);
    return plate;
  }
  TBeam* AddBeam(double length)
  {
    auto* beam = new TBeam(0, 1, -1, -1, 0, 0.0);
    beam->m_length = length;
    beam->SetNumber(model->GetBeamCount());
    model->GetBeams().push_back(beam);
    return beam;
  }

  std::unique_ptr<TModelFem> model;
  ClosedFormFilter* filter = nullptr;
  TCombiManager* cases = nullptr;
};
