// The result file and the values read back from it stay those of the
// solver as its results were verified against closed forms (the other solve
// tests): a distorted slab on soil under several cases, solved through the
// exports. Faster ways of forming, numbering or writing the results must
// leave them where they were.
//
// What is bit for bit and what is not: on one machine a second solve writes
// the same bytes and answers the same values. Across processors the sparse
// factorisation's BLAS picks kernels of its own (AVX2, AVX-512, ...), whose
// sums round differently in the last bits; so the stored references hold the
// file's size, the layout of every answer (codes and point counts) exactly,
// and the values as sums per case and quantity within a relative 1e-9 of
// the quantity's size, far above what the kernels' rounding moves (about
// 1e-13 between Haswell, SkylakeX and Zen kernels) and far below any change
// in what is computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
constexpr int kSelectors = 10, kKinds = 2, kSurfaces = 3, kBlocks = 2;
// Value groups of one case: each node block, then each plate quantity.
constexpr int kGroups = kBlocks + kSelectors * kKinds * kSurfaces;
// How far a stored value sum may move, relative to its group's size.
constexpr double kTolerance = 1e-9;
// The smallest case's load, N.
constexpr double kSmallestLoad = 10e3;

// Sums of one group of values: plain, absolute and weighted by place (so
// that values moved between places change them).
struct Sums {
  double plain = 0, absolute = 0, weighted = 0;

  void Add(double v, uint64_t place)
  {
    const double w = 1.0 + double((place * 2654435761ULL) % 1000) / 1000.0;
    plain += v;
    absolute += std::fabs(v);
    weighted += w * v;
  }
};

// What one solve answers: the file's bytes, the layout of the answers, and
// the value sums by case and group.
struct Answers {
  std::string fileDigest, queryDigest, layoutDigest;
  uint64_t fileSize = 0;
  int answered = 0;
  std::vector<Sums> sums; // kCases * kGroups
};

// The stored references of one slab.
struct Expected {
  int nx, ny;
  uint64_t fileSize;
  const char* layout;
  const char* sums; // file in tests/data/solver
};

void PrintTo(const Expected& slab, std::ostream* out)
{
  *out << slab.nx << " x " << slab.ny << " plates";
}

std::string SumsPath(const Expected& slab)
{
  return std::string(MIRANDEL_TEST_DATA) + "/solver/" + slab.sums;
}

// One line a group: case, group, then the three sums.
bool ReadSums(const std::string& path, std::vector<Sums>& sums)
{
  std::ifstream in(path);
  sums.assign(kCases * kGroups, Sums{});
  int c = 0, g = 0, read = 0;
  Sums s;
  while (in >> c >> g >> s.plain >> s.absolute >> s.weighted) {
    if (c < 0 || c >= kCases || g < 0 || g >= kGroups)
      return false;
    sums[size_t(c * kGroups + g)] = s;
    ++read;
  }
  return read == kCases * kGroups;
}

void WriteSums(const std::string& path, const std::vector<Sums>& sums)
{
  std::FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr) << path;
  for (int c = 0; c < kCases; ++c)
    for (int g = 0; g < kGroups; ++g) {
      const Sums& s = sums[size_t(c * kGroups + g)];
      std::fprintf(out, "%d %d %.17g %.17g %.17g\n", c, g, s.plain, s.absolute, s.weighted);
    }
  std::fclose(out);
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

  // Every node block and every plate quantity the exports answer, by case:
  // their codes, point counts and values.
  Answers Read() const
  {
    Answers a;
    {
      std::ifstream in(path, std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      Digest digest;
      digest.Add(bytes.data(), bytes.size());
      a.fileDigest = digest.Hex();
      a.fileSize = bytes.size();
    }
    const int kNx = GetParam().nx, kNy = GetParam().ny;
    const int nodes = (kNx + 1) * (kNy + 1), plates = kNx * kNy;
    Digest all, layout;
    a.sums.assign(kCases * kGroups, Sums{});
    std::vector<double> values(1024);
    std::vector<int> codes(256);
    for (int c = 0; c < kCases; ++c) {
      Sums* sums = &a.sums[size_t(c * kGroups)];
      for (int n = 0; n < nodes; ++n)
        for (int block = 0; block < kBlocks; ++block) {
          double v[12] = {};
          const int code = ModelAPI_NodeResult(n, block, c, v);
          all.Add(code);
          all.Add(v);
          layout.Add(code);
          for (int k = 0; k < 12; ++k)
            sums[block].Add(v[k], uint64_t(n) * 12 + uint64_t(k));
        }
      for (int p = 0; p < plates; ++p)
        for (int selector = 0; selector < kSelectors; ++selector)
          for (int kind = 0; kind < kKinds; ++kind)
            for (int surface = 0; surface < kSurfaces; ++surface) {
              int points = 0, perPoint = 0;
              std::fill(values.begin(), values.end(), 0.0);
              const int code = ModelAPI_PlateResult(p, selector, 0, 0, c, kind, surface, &points, &perPoint,
                                                    codes.data(), values.data());
              for (Digest* d : {&all, &layout}) {
                d->Add(code);
                d->Add(points);
                d->Add(perPoint);
              }
              const int count = std::max(0, std::min(points * perPoint, 1024));
              a.answered += count;
              all.Add(values.data(), sizeof(double) * static_cast<size_t>(count));
              Sums& group = sums[kBlocks + (selector * kKinds + kind) * kSurfaces + surface];
              for (int k = 0; k < count; ++k)
                group.Add(values[size_t(k)], uint64_t(p) * 1024 + uint64_t(k));
            }
    }
    a.queryDigest = all.Hex();
    a.layoutDigest = layout.Hex();
    return a;
  }
};

TEST_P(ResultBytes, FileAndQueriesKeepTheirValues)
{
  BuildAndSolve();
  const Answers first = Read();
  // Point values of stresses, moments, strains and curvatures at least.
  EXPECT_GT(first.answered, kCases * GetParam().nx * GetParam().ny * 4 * 16);

  // A new reference is written where asked, from this machine's solve.
  if (const char* dir = std::getenv("MIRANDEL_WRITE_RESULT_SUMS")) {
    WriteSums(std::string(dir) + "/" + GetParam().sums, first.sums);
    std::printf("file size %llu, layout %s\n", static_cast<unsigned long long>(first.fileSize),
                first.layoutDigest.c_str());
  }

  EXPECT_EQ(first.fileSize, GetParam().fileSize);
  EXPECT_EQ(first.layoutDigest, GetParam().layout);
  std::vector<Sums> stored;
  ASSERT_TRUE(ReadSums(SumsPath(GetParam()), stored)) << SumsPath(GetParam());
  // A group's size is that of the largest group of the same quantity, so
  // that a quantity that is round-off in one case (no membrane force under
  // bending) is held to the scale it has where it is real.
  std::vector<double> size(kGroups, 0.0);
  // The node forces are round-off on a slab whose soil is on its plates
  // (1e-9 N here, where the kernels' rounding moves them wholly): they are
  // held to the size of the smallest case's load.
  size[1] = kSmallestLoad;
  for (int c = 0; c < kCases; ++c)
    for (int g = 0; g < kGroups; ++g)
      size[size_t(g)] = std::max(size[size_t(g)], stored[size_t(c * kGroups + g)].absolute);
  int moved = 0;
  for (int c = 0; c < kCases; ++c)
    for (int g = 0; g < kGroups; ++g) {
      const Sums &want = stored[size_t(c * kGroups + g)], &got = first.sums[size_t(c * kGroups + g)];
      const double tolerance = kTolerance * std::max(size[size_t(g)], 1e-300);
      const bool near = std::fabs(got.plain - want.plain) <= tolerance &&
                        std::fabs(got.absolute - want.absolute) <= tolerance &&
                        std::fabs(got.weighted - want.weighted) <= 2 * tolerance;
      if (!near && ++moved <= 10)
        ADD_FAILURE() << "case " << c << " group " << g << ": sums " << got.plain << " " << got.absolute
                      << " " << got.weighted << ", stored " << want.plain << " " << want.absolute << " "
                      << want.weighted;
    }
  EXPECT_EQ(moved, 0) << "value groups away from the stored reference";

  // A second solve of the same model, in the same process, writes the same
  // bytes and answers the same bits.
  ASSERT_EQ(ModelAPI_CloseResultFile(), 0);
  Restart();
  BuildAndSolve();
  const Answers again = Read();
  EXPECT_EQ(again.fileDigest, first.fileDigest);
  EXPECT_EQ(again.queryDigest, first.queryDigest);
}

// The larger slab's node areas are long runs of zeros when the file is laid
// out.
INSTANTIATE_TEST_SUITE_P(
    Slabs, ResultBytes,
    ::testing::Values(Expected{11, 9, 458756, "ecf1211e0e1fd105", "result_sums_11x9.txt"},
                      Expected{34, 26, 3917316, "4d6907a9fddc8405", "result_sums_34x26.txt"}));

} // namespace
