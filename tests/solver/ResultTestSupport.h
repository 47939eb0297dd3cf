// A small solved model for the result-file tests: nodes with six freedoms,
// four-node plates whose integrator lays out shell records, bricks with
// solid records, load cases, and a solution in which every value tells
// its node, freedom and case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/BeamResultQuery.h"

namespace Tarq {
class TFemResultsManager;
}

namespace TarqTest {

class ResultTestProblem : public Tarq::TFemProblem {
public:
  int GetAnalysisCode() const override { return Tarq::kStaticAnalysis; }
  Tarq::TMatrix* GetSolutionMatrix() override { return &solution; }
  Tarq::TMatrix* GetNodalForceMatrix() override { return &nodalForces; }

  Tarq::TMatrix solution;
  Tarq::TMatrix nodalForces;
};

// Lays out records as the element integrators do: a header with zero
// values. Plates: kind 4 with 8 values (family 0) and kind 5 with 6 values
// (family 1) at `points` points, with the property's thicknesses; bricks:
// kinds 6 and 7, 6 values at 8 points.
class RecordLayoutIntegrator : public Tarq::TFemPendingIntegrator {
public:
  explicit RecordLayoutIntegrator(bool brick) : m_brick(brick) {}

  bool Prepare(Tarq::TFemElement*, Tarq::TFemProblem*) override;
  bool Release() override;
  bool BuildResultRecord(Tarq::TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;
  bool RecordDependsOnCase() const override { return !caseFree; }

  // Whether the integrator says its records are the same for every case
  // (they are; by default it does not say so).
  bool caseFree = false;
  // Points of an element's records (plates); 4 unless set.
  std::function<int(int element)> points;
  int bound = 0;
  int prepared = 0;
  int built = 0;

private:
  bool m_brick;
};

// Beam records from a summary that the test gives per beam and case, as
// the beam integrator builds them: the end forces stay zero until the test
// fills them through a view.
class BeamRecordIntegrator : public Tarq::TFemPendingIntegrator {
public:
  bool Prepare(Tarq::TFemElement*, Tarq::TFemProblem*) override { return true; }
  bool Release() override { return true; }
  bool BuildResultRecord(Tarq::TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;

  // The summary and stations of a beam and case; no loads and the two
  // ends unless set.
  std::function<void(int beam, int loadCase, Tarq::BeamLoadSummary& summary, std::vector<double>& stations)>
      describe;
};

class ResultModel {
public:
  ResultModel();
  ~ResultModel();

  int AddNode(double x, double y, double z);
  // A plate on four nodes with the property (membrane 0.2, bending 0.25).
  int AddPlate(int n0, int n1, int n2, int n3);
  int AddBrick(const std::vector<int>& nodes);
  int AddBeam(int n0, int n1);
  void AddLoadCases(int count);
  // Six freedoms on every node, the given ones restrained, numbered in
  // order; the solution and nodal forces filled with Value (or nodeValue
  // when set) and Force.
  void Solve(const std::vector<int>& restrained = {});

  static double Value(int node, int freedom, int kase)
  {
    return 1000.0 * node + 10.0 * freedom + kase + 0.25;
  }
  static double Force(int node, int freedom, int kase) { return -Value(node, freedom, kase); }

  // Writes the file through a manager as a static problem does; `fill`
  // writes the element results through the manager's blocks.
  bool Write(const std::string& path, const std::function<void(Tarq::TFemResultsManager&)>& fill = {},
             int optionWord = 0xffff);

  Tarq::TFemModel model;
  ResultTestProblem problem;
  RecordLayoutIntegrator plateIntegrator{false};
  RecordLayoutIntegrator brickIntegrator{true};
  BeamRecordIntegrator beamIntegrator;
  std::function<double(int node, int freedom, int kase)> nodeValue;
};

// A folder of its own under the temporary folder, removed with the object.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
  std::filesystem::path m_path;
};

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
int32_t IntAt(const std::vector<unsigned char>& bytes, size_t position);
double DoubleAt(const std::vector<unsigned char>& bytes, size_t position);
void PutInt(std::vector<unsigned char>& bytes, size_t position, int32_t value);

} // namespace TarqTest
