// The result file and the values read back from it stay those of the
// solver as its results were verified against closed forms (the other solve
// tests): a distorted slab on soil under several cases, solved through the
// exports, its file bytes and every plate and node value it answers for
// reduced to digests. Faster ways of forming, numbering or writing the
// results must leave every byte where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

// 64-bit FNV-1a.
class Digest {
public:
  void Add(const void* data, size_t size)
  {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      m_hash ^= p[i];
      m_hash *= 0x100000001b3ULL;
    }
  }
  template <typename T> void Add(const T& value) { Add(&value, sizeof value); }
  std::string Hex() const
  {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_hash));
    return text;
  }

private:
  uint64_t m_hash = 0xcbf29ce484222325ULL;
};

constexpr int kCases = 7;

// A slab and the digests of its result file and answers, as the solver
// wrote them when its results were checked against closed forms.
struct Expected {
  int nx, ny;
  const char* file;
  const char* queries;
};

void PrintTo(const Expected& slab, std::ostream* out)
{
  *out << slab.nx << " x " << slab.ny << " plates";
}

class ResultBytes : public TarqTest::ExportModelTest, public ::testing::WithParamInterface<Expected> {
protected:
  // A slab of 0.5 m plates whose inner nodes are moved off the grid, so
  // that no two plates share their matrices; cases of uniform and patch
  // pressures and of forces inside plates and at their corners.
  void BuildAndSolve()
  {
    const int kNx = GetParam().nx, kNy = GetParam().ny;
    TarqTest::SlabMesh mesh;
    mesh.AddGrid(0.0, 0.0, kNx, kNy, 0.5);
    for (int j = 1; j < kNy; ++j)
      for (int i = 1; i < kNx; ++i) {
        auto& node = mesh.nodes[j * (kNx + 1) + i];
        node[0] += 0.09 * std::sin(1.3 * i + 2.1 * j);
        node[1] += 0.07 * std::cos(0.7 * i - 1.7 * j);
      }
    ASSERT_EQ(mesh.Send(kCases), 0);
    const int plates = kNx * kNy;
    for (int p = 0; p < plates; ++p) {
      ASSERT_EQ(TarqTest::Pressure(p, 0, -5e3), 0);
      if (p % kNx < 5 && p / kNx < 4) {
        ASSERT_EQ(TarqTest::Pressure(p, 1, -20e3), 0);
      }
      if (p % 3 == 0) {
        ASSERT_EQ(TarqTest::Pressure(p, 5, 1.5e3 * (p % 7)), 0);
      }
    }
    ASSERT_EQ(TarqTest::PointLoad(40, 2, -60e3, 0.0, 0.0), 0);
    ASSERT_EQ(TarqTest::PointLoad(17, 3, -45e3, 0.3, -0.6), 0);
    ASSERT_EQ(TarqTest::PointLoad(80, 3, 25e3), 0);
    ASSERT_EQ(TarqTest::PointLoad(0, 4, -10e3, 1.0, 1.0), 0);
    ASSERT_EQ(TarqTest::PointLoad(55, 6, -30e3, -0.25, 0.75), 0);
    ASSERT_EQ(TarqTest::Pressure(55, 6, -8e3), 0);
    SolveAndOpen();
  }

  std::string FileDigest() const
  {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Digest digest;
    digest.Add(bytes.data(), bytes.size());
    return digest.Hex();
  }

  // Every node block and every plate quantity the exports answer, by
  // case: their codes, point counts and values.
  std::string QueryDigest(int& answered) const
  {
    const int kNx = GetParam().nx, kNy = GetParam().ny;
    answered = 0;
    Digest digest;
    const int nodes = (kNx + 1) * (kNy + 1), plates = kNx * kNy;
    std::vector<double> values(1024);
    std::vector<int> codes(256);
    for (int c = 0; c < kCases; ++c) {
      for (int n = 0; n < nodes; ++n)
        for (int block : {0, 1}) {
          double v[12] = {};
          digest.Add(ModelAPI_NodeResult(n, block, c, v));
          digest.Add(v);
        }
      for (int p = 0; p < plates; ++p)
        for (int selector = 0; selector <= 9; ++selector)
          for (int kind = 0; kind <= 1; ++kind)
            for (int surface = 0; surface <= 2; ++surface) {
              int points = 0, perPoint = 0;
              std::fill(values.begin(), values.end(), 0.0);
              digest.Add(ModelAPI_PlateResult(p, selector, 0, 0, c, kind, surface, &points, &perPoint,
                                              codes.data(), values.data()));
              digest.Add(points);
              digest.Add(perPoint);
              const int count = std::max(0, std::min(points * perPoint, 1024));
              answered += count;
              digest.Add(values.data(), sizeof(double) * static_cast<size_t>(count));
            }
    }
    return digest.Hex();
  }
};

TEST_P(ResultBytes, FileAndQueriesKeepTheirBytes)
{
  BuildAndSolve();
  int answered = 0, again = 0;
  const std::string file = FileDigest(), queries = QueryDigest(answered);
  EXPECT_EQ(file, GetParam().file);
  EXPECT_EQ(queries, GetParam().queries);
  // Point values of stresses, moments, strains and curvatures at least.
  EXPECT_GT(answered, kCases * GetParam().nx * GetParam().ny * 4 * 16);
  // A second solve of the same model writes the same bytes.
  ASSERT_EQ(ModelAPI_CloseResultFile(), 0);
  Restart();
  BuildAndSolve();
  EXPECT_EQ(FileDigest(), file);
  EXPECT_EQ(QueryDigest(again), queries);
}

// The larger slab's node areas are long runs of zeros when the file is laid
// out.
INSTANTIATE_TEST_SUITE_P(Slabs, ResultBytes,
                         ::testing::Values(Expected{11, 9, "23c00469a1c826c2", "4d02fe0cedb4453d"},
                                           Expected{34, 26, "c6a2f5899222ee9e", "724536c2ff9be54f"}));

} // namespace
