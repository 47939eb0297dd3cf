// Helpers shared by the solver's white-box tests.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "solver/core/FemProblem.h"
#include "solver/core/SolMatrix.h"
#include "solver/elements/DenseMatrix.h"

namespace TarqTest {

// Blocks "name rows cols" followed by their rows, as written by the
// scripts in tests/data/solver.
std::map<std::string, Tarq::TMatrix> LoadMatrixFixtures(const std::string& fileName);

Tarq::TMatrix MakeMatrix(int rows, int cols, std::initializer_list<double> values);

// Largest absolute difference; infinity when the shapes differ.
double MaxDifference(const Tarq::TMatrix& a, const Tarq::TMatrix& b);
double MaxAbs(const Tarq::TMatrix& a);

// Collects the solver's trace texts while it lives.
class TraceRecorder {
public:
  TraceRecorder();
  ~TraceRecorder();
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;
  const std::vector<std::string>& Texts() const;
};

// A linear static problem with nothing of its own.
class StaticProblem : public Tarq::TFemProblem {
public:
  int GetAnalysisCode() const override { return Tarq::kStaticAnalysis; }
};

// A system matrix for assembly tests: only entry access is real; nothing
// is factorised or solved.
class AssemblyOnlyMatrix : public Tarq::TSolMatrix {
public:
  bool GetEntry(int, int, double&) const override { return false; }
  int GetOrder() const override { return 0; }
  void ClearValues() override {}
  int FindSmallPivot() const override { return -1; }
  void PrintInfo() const override {}
  bool DumpDenseToFile(const char*) const override { return false; }
  void DumpDense(std::ostream&) const override {}
  void DumpEntries(std::ostream&) const override {}
  bool DumpNativeToFile(const char*) const override { return false; }
  bool SetPattern(int, int, const int*) override { return false; }
  void SetColumnIndex(int, int, int) override {}
  void FindDiagonalPositions() override {}
  void CopyPatternFrom(const Tarq::TSolMatrix*) override {}
  bool Solve(Tarq::TMatrix&, bool) override { return false; }
  bool Factorize() override { return false; }
  bool SolveVector(Tarq::TVector&) override { return false; }
  bool SolveMatrix(Tarq::TMatrix&) override { return false; }
  bool MultiplyVector(const Tarq::TVector&, Tarq::TVector&) const override { return false; }
};

// A system matrix of a given order that stores every entry asked for (a
// symmetric one only those with row >= column); requests outside the
// order, negative ones included, are counted and refused.
class MapMatrix : public AssemblyOnlyMatrix {
public:
  MapMatrix(int order, bool symmetric) : m_order(order), m_symmetric(symmetric) {}

  double* GetEntryPointer(int row, int column) override
  {
    if (row < 0 || column < 0 || row >= m_order || column >= m_order) {
      ++refused;
      return nullptr;
    }
    if (m_symmetric && row < column)
      return nullptr;
    return &entries[{row, column}];
  }
  bool IsSymmetric() const override { return m_symmetric; }
  // 0 for an entry never asked for.
  double At(int row, int column) const
  {
    auto it = entries.find({row, column});
    return it == entries.end() ? 0.0 : it->second;
  }

  std::map<std::pair<int, int>, double> entries;
  int refused = 0;

private:
  int m_order;
  bool m_symmetric;
};

} // namespace TarqTest
