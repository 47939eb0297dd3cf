/*
 * Reads matrix fixtures, builds and compares small matrices, and records the solver's trace texts
 * for the tests. Fixtures come back by name, and the comparisons reduce two matrices to one number
 * that a test can hold against a tolerance. Trace texts go to one global list, so recorders should
 * not overlap.
 */
#include "SolverTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "solver/core/Callbacks.h"

namespace TarqTest {

std::map<std::string, Tarq::TMatrix> LoadMatrixFixtures(const std::string& fileName)
{
  std::map<std::string, Tarq::TMatrix> blocks;
  std::ifstream in(std::string(MIRANDEL_TEST_DATA) + "/solver/" + fileName);
  EXPECT_TRUE(in.good()) << fileName;
  std::string name;
  int rows = 0, cols = 0;
  // Reading ends at the first header that does not parse, the end of the file included. A repeated
  // name keeps its last block.
  while (in >> name >> rows >> cols) {
    Tarq::TMatrix m(rows, cols);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        in >> m(i, j);
    blocks[name] = std::move(m);
  }
  return blocks;
}

Tarq::TMatrix MakeMatrix(int rows, int cols, std::initializer_list<double> values)
{
  Tarq::TMatrix m(rows, cols);
  // Values fill the matrix in storage order and must not exceed rows times cols.
  int k = 0;
  for (double v : values) {
    m.Data()[k++] = v;
  }
  return m;
}

double MaxDifference(const Tarq::TMatrix& a, const Tarq::TMatrix& b)
{
  // Infinity fails any finite tolerance, so a wrong shape cannot pass as a match.
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
    return std::numeric_limits<double>::infinity();
  double worst = 0.0;
  for (int k = 0; k < a.Count(); ++k)
    worst = std::max(worst, std::fabs(a.Data()[k] - b.Data()[k]));
  return worst;
}

double MaxAbs(const Tarq::TMatrix& a)
{
  double worst = 0.0;
  for (int k = 0; k < a.Count(); ++k)
    worst = std::max(worst, std::fabs(a.Data()[k]));
  return worst;
}

namespace {
std::vector<std::string> g_trace;
void Record(const char* text)
{
  g_trace.emplace_back(text);
}
} // namespace

TraceRecorder::TraceRecorder()
{
  // Texts outlive their recorder and are dropped here, when the next one starts.
  g_trace.clear();
  Tarq::SetOutputFunction(Record);
}

TraceRecorder::~TraceRecorder()
{
  Tarq::SetOutputFunction(nullptr);
}

const std::vector<std::string>& TraceRecorder::Texts() const
{
  return g_trace;
}

} // namespace TarqTest
