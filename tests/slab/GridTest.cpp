#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "SlabBytes.h"
#include "support/ScratchFolder.h"
#include "support/ThisTestInAChild.h"
#include "platform/core/Archive.h"
#include "slab/Grid.h"

namespace {

class LoadCellGrid : public ::testing::Test {
protected:
  void SetUp() override { TOrvnGrid::SetElementSize(0.25); }
  void TearDown() override { TOrvnGrid::SetElementSize(0.25); }
  // Plates per cell and plate size with `size`, the same both ways on the
  // square slab.
  int Divisions(double size, double& d)
  {
    TOrvnGrid::SetElementSize(size);
    int nx, ny;
    double dy;
    grid.GetDivisions(slab, nx, ny, d, dy);
    EXPECT_EQ(ny, nx) << size;
    EXPECT_EQ(dy, d) << size;
    return nx;
  }
  const T2DRect slab{-2, -2, 2, 2};
  TOrvnGrid grid;
};

TEST_F(LoadCellGrid, SetSizeAcceptsOneToTen)
{
  EXPECT_EQ(grid.SetSize(0, 4), 0);
  EXPECT_EQ(grid.SetSize(4, 11), 0);
  EXPECT_EQ(grid.SetSize(11, 11), 0);
  EXPECT_EQ(grid.Cols, 4);
  grid.FirstLoadCase = 1;
  EXPECT_EQ(grid.SetSize(10, 1), 1);
  EXPECT_EQ(grid.Cols, 10);
  EXPECT_EQ(grid.Rows, 1);
  EXPECT_EQ(grid.FirstLoadCase, -1);
  EXPECT_EQ(TOrvnGrid::SetElementSize(0), 0);
  EXPECT_EQ(TOrvnGrid::GetElementSize(), 0.25);
}

TEST_F(LoadCellGrid, RecordIsColsAndRows)
{
  grid.SetSize(3, 7);
  CArchive out;
  grid.Serialize(out);
  EXPECT_EQ(out.Bytes(), SlabBytes().Int(3).Int(7).bytes);
  for (auto [cols, rows] : {std::pair{0, 4}, {4, 11}, {-1, 2}}) {
    TOrvnGrid read;
    CArchive in(SlabBytes().Int(cols).Int(rows).bytes);
    EXPECT_THROW(read.Serialize(in), CArchiveException);
    EXPECT_EQ(read.Cols, 4);
    EXPECT_EQ(read.Rows, 4);
  }
}

TEST_F(LoadCellGrid, DivisionsFollowTheElementSize)
{
  struct Case {
    double size;
    int n;
    double d;
  } cases[] = {{0.25, 4, 0.25}, {0.3, 3, 1.0 / 3}, {2, 1, 1}, {0.26, 3, 1.0 / 3}, {0.2, 5, 0.2}};
  for (const Case& c : cases) {
    double d = 0;
    EXPECT_EQ(Divisions(c.size, d), c.n) << c.size;
    EXPECT_NEAR(d, c.d, 1e-15) << c.size;
  }
}

// Element sizes far below any slab: the plate count is known before the
// mesh is built, the divisions never overflow an int, and a mesh past the
// budget gives no lines at all.
TEST_F(LoadCellGrid, MeshesPastTheBudgetAreCountedNotBuilt)
{
  const struct {
    double size;
    double plates;
    int n;
    bool built;
  } cases[] = {
      // 4 cells of 1 m a side, 250 plates each way: exactly the budget.
      {0.004, 1e6, 250, true},
      {0.0039, 1024.0 * 1024.0, 256, false},
      {1e-5, 1.6e11, TOrvnGrid::kMaxDivisions, false},
      {1e-170, INFINITY, TOrvnGrid::kMaxDivisions, false},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(grid.CountPlates(slab, c.size), c.plates) << c.size;
    double d = 0;
    EXPECT_EQ(Divisions(c.size, d), c.n) << c.size;
    std::vector<double> xs{1}, ys{1};
    EXPECT_EQ(grid.BuildMeshLines(slab, xs, ys), c.built ? 1 : 0) << c.size;
    EXPECT_EQ(xs.size(), c.built ? 4u * c.n + 1 : 0u) << c.size;
    // Plate indexes stay within an int; a mesh not built locates nothing.
    int plate = -1;
    T2DPoint local;
    ASSERT_EQ(grid.LocatePoint(slab, {2, 2}, plate, local), c.built ? 1 : 0);
    if (c.built) {
      EXPECT_EQ(plate, 4 * c.n * 4 * c.n - 1) << c.size;
    }
  }
}

// The element sizes from one up fall in ranges of one mesh each: every
// size of a range gives the plain plates and the refined mesh its count
// says (built at both ends to compare), the next size past its end the
// next range's. Cells of 1.5 × 1.75 m, footprints crowded, lone and past
// the edge; the counts follow the footprints asked about, not those before.
TEST_F(LoadCellGrid, SizesInRangesMakeOneMeshEach)
{
  const T2DRect rect{-2, -1.5, 2.5, 2};
  ASSERT_EQ(grid.SetSize(3, 2), 1);
  const std::vector<SOrvnFootprint> prints = {{{-1.37, 0.61}, 0.125, 0.125},
                                              {{-1.07, 0.61}, 0.125, 0.125},
                                              {{2.43, -0.4}, 0.125, 0.3},
                                              {{0.5, 1.91}, 0.3, 0.125}};
  for (const auto& footprints : {prints, std::vector<SOrvnFootprint>(prints.begin(), prints.begin() + 1)}) {
    SCOPED_TRACE(footprints.size());
    const std::vector<TOrvnGrid::SSizeRange> ranges = grid.CountMeshSizes(rect, 0.05, footprints);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().Least, 0.05);
    EXPECT_TRUE(std::isinf(ranges.back().Most));
    // 30 plates a cell across, 35 up: at most one range for each count.
    EXPECT_LE(ranges.size(), 30u + 35u);
    grid.SetFootprints(footprints);
    auto mesh = [&](double size, int& nx, int& ny) {
      TOrvnGrid::SetElementSize(size);
      double dx, dy;
      grid.GetDivisions(rect, nx, ny, dx, dy);
      const SOrvnMesh* built = grid.BuildMesh(rect);
      return built ? double(built->Plates.size()) : -1.0;
    };
    for (size_t k = 0; k < ranges.size(); ++k) {
      const TOrvnGrid::SSizeRange& r = ranges[k];
      SCOPED_TRACE(r.Least);
      ASSERT_LE(r.Least, r.Most);
      int nx = 0, ny = 0, mx = 0, my = 0;
      EXPECT_EQ(mesh(r.Least, nx, ny), r.Plates);
      if (std::isfinite(r.Most)) {
        EXPECT_EQ(mesh(r.Most, mx, my), r.Plates);
        EXPECT_EQ(mx, nx);
        EXPECT_EQ(my, ny);
        ASSERT_LT(k + 1, ranges.size());
        EXPECT_EQ(ranges[k + 1].Least, std::nextafter(r.Most, INFINITY));
        mesh(ranges[k + 1].Least, mx, my);
        EXPECT_TRUE(mx != nx || my != ny);
      } else {
        EXPECT_EQ(nx, 1);
        EXPECT_EQ(ny, 1);
        EXPECT_EQ(mesh(1e6, mx, my), r.Plates);
      }
    }
  }
  // Up to a size, or to the first that fits.
  const auto upTo = grid.CountMeshSizes(rect, 0.05, prints, 0.1);
  EXPECT_LE(upTo.back().Least, 0.1);
  EXPECT_GE(upTo.back().Most, 0.1);
  EXPECT_EQ(grid.CountMeshSizes(rect, 0.05, prints, INFINITY, true).size(), 1u);
}

// The sizes counted side by side when no thread can be started (memory
// short, an address-space limit that leaves no room for a thread's stack):
// the same counts, made on the calling thread (the program ended before).
constexpr const char* kNoThreadsVariable = "MIRANDEL_GRID_COUNT_WITHOUT_THREADS";

TEST_F(LoadCellGrid, SizesCountedWithoutRoomForThreads)
{
  const T2DRect rect{-2, -1.5, 2.5, 2};
  ASSERT_EQ(grid.SetSize(3, 2), 1);
  const std::vector<SOrvnFootprint> prints = {{{-1.37, 0.61}, 0.125, 0.125}, {{2.43, -0.4}, 0.125, 0.3}};
  auto counts = [&] {
    std::vector<double> plates;
    for (const TOrvnGrid::SSizeRange& range : grid.CountMeshSizes(rect, 0.05, prints))
      plates.push_back(range.Plates);
    return plates;
  };
  if (const char* answerPath = std::getenv(kNoThreadsVariable)) {
    // Room for the counts, none for a thread's stack (8 MiB).
    std::ifstream status("/proc/self/status");
    long held = -1;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0)
        held = std::stol(line.substr(7)) * 1024;
    const rlimit cap{rlim_t(held + (4L << 20)), rlim_t(held + (4L << 20))};
    if (held < 0 || setrlimit(RLIMIT_AS, &cap) != 0)
      _exit(4);
    bool refused = false;
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      refused = true;
    }
    const std::vector<double> plates = counts();
    std::ofstream answer(answerPath);
    answer << refused;
    for (double p : plates)
      answer << " " << p;
    answer.close();
    _exit(answer ? 0 : 2);
  }
  TestSupport::ScratchFolder scratch;
  const std::string answerPath = scratch / "counts.txt";
  const int status = TestSupport::RunThisTestInAChild(
      {TestSupport::CappedSanitizerOptions(), std::string(kNoThreadsVariable) + "=" + answerPath});
  ASSERT_TRUE(WIFEXITED(status)) << "the capped process ended by signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(answerPath);
  bool refused = false;
  ASSERT_TRUE(in >> refused);
  EXPECT_TRUE(refused) << "a thread was started under the cap";
  std::vector<double> plates;
  for (double p; in >> p;)
    plates.push_back(p);
  EXPECT_EQ(plates, counts());
}

TEST_F(LoadCellGrid, MeshLinesAndCellPlates)
{
  std::vector<double> xs, ys;
  grid.BuildMeshLines(slab, xs, ys);
  ASSERT_EQ(xs.size(), 17u);
  EXPECT_EQ(xs.front(), -2.0);
  EXPECT_EQ(xs[5], -0.75);
  EXPECT_EQ(ys.back(), 2.0);
  grid.GetCellLines(slab, xs, ys);
  EXPECT_EQ(xs, (std::vector<double>{-2, -1, 0, 1, 2}));

  // Row 1, column 2 of a 16 x 16 plate mesh: plate rows 4..7, columns 8..11.
  std::vector<unsigned> plates;
  ASSERT_EQ(grid.GetCellPlates(slab, 1, 2, plates), 1);
  const std::vector<unsigned> expected = {72,  73,  74,  75,  88,  89,  90,  91,
                                          104, 105, 106, 107, 120, 121, 122, 123};
  EXPECT_EQ(plates, expected);
  EXPECT_EQ(grid.GetCellPlates(slab, 4, 0, plates), 0);
  EXPECT_EQ(grid.GetCellPlates(slab, 0, -1, plates), 0);
  T2DRect cell;
  ASSERT_EQ(grid.GetCellRect(slab, 1, 2, cell), 1);
  EXPECT_EQ(cell.x1, 0.0);
  EXPECT_EQ(cell.y1, -1.0);
  EXPECT_EQ(cell.x2, 1.0);
  EXPECT_EQ(cell.y2, 0.0);
}

// The quadtree around the footprints it is given (a pair 0.3 m apart, a
// print the slab's edge cuts, a long one, one off the slab): the plain
// 0.25 m plates away from them, at each print's centre (and midway between
// the pair) plates of an eighth of its shorter side (at most one halving
// more), neighbours within 2:1 and their hanging nodes tied, every plate
// in one cell and the cells covered; the same footprints moved by 0.37 m
// make as many plates within 1.3 times.
TEST_F(LoadCellGrid, MeshIsRefinedAroundTheFootprints)
{
  const std::vector<SOrvnFootprint> prints = {{{-1.37, 0.61}, 0.125, 0.125},
                                              {{-1.07, 0.61}, 0.125, 0.125},
                                              {{1.93, -0.4}, 0.125, 0.3},
                                              {{0.5, 1.51}, 0.3, 0.125},
                                              {{7, 7}, 0.125, 0.125}};
  size_t counts[2] = {};
  for (int moved = 0; moved < 2; ++moved) {
    SCOPED_TRACE(moved ? "moved" : "as given");
    std::vector<SOrvnFootprint> shifted = prints;
    for (SOrvnFootprint& f : shifted)
      f.Centre.x -= moved * 0.37, f.Centre.y -= moved * 0.37;
    grid.SetFootprints(shifted);
    const SOrvnMesh* mesh = grid.BuildMesh(slab);
    ASSERT_NE(mesh, nullptr);
    counts[moved] = mesh->Plates.size();
    EXPECT_EQ(grid.CountMeshPlates(slab), double(counts[moved]));
    const auto& rects = mesh->PlateRects;
    double covered = 0;
    std::vector<int> seen(rects.size());
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        std::vector<unsigned> plates;
        ASSERT_EQ(grid.GetCellPlates(slab, row, col, plates), 1);
        for (unsigned p : plates) {
          ++seen[p];
          const T2DRect& r = rects[p];
          covered += (r.x2 - r.x1) * (r.y2 - r.y1);
          EXPECT_GE(r.x1, -2 + col - 1e-12);
          EXPECT_LE(r.x2, -1 + col + 1e-12);
          EXPECT_GE(r.y1, -2 + row - 1e-12);
          EXPECT_LE(r.y2, -1 + row + 1e-12);
        }
      }
    EXPECT_NEAR(covered, 16, 1e-9);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    for (const T2DRect& r : rects) {
      const double w = r.x2 - r.x1, h = r.y2 - r.y1;
      EXPECT_LE(std::max(w / h, h / w), 5.0);
      EXPECT_LE(w, 0.25 + 1e-12);
    }
    // Under each print, and far from them all.
    const struct {
      T2DPoint at;
      double widest;
    } places[] = {{shifted[0].Centre, 0.25 / 8},
                  {shifted[1].Centre, 0.25 / 8},
                  {{(shifted[0].Centre.x + shifted[1].Centre.x) / 2, shifted[0].Centre.y}, 0.25 / 8},
                  {shifted[2].Centre, 0.25 / 8},
                  {shifted[3].Centre, 0.25 / 8},
                  {{-1.9, -1.9}, 0.25},
                  {{1.1, 1.9}, 0.25}};
    for (const auto& place : places) {
      int plate = -1;
      T2DPoint local;
      ASSERT_EQ(grid.LocatePoint(slab, place.at, plate, local), 1);
      const T2DRect& r = rects[size_t(plate)];
      EXPECT_LE(r.x2 - r.x1, place.widest + 1e-12) << place.at.x << " " << place.at.y;
      EXPECT_GE(r.x2 - r.x1, place.widest / 4 - 1e-12) << place.at.x << " " << place.at.y;
      EXPECT_GE(place.at.x, r.x1 - 1e-12);
      EXPECT_LE(place.at.x, r.x2 + 1e-12);
    }
    // Each hanging node halfway along a side twice as long as its own plates'.
    ASSERT_FALSE(mesh->Ties.empty());
    for (const SOrvnMesh::STie& t : mesh->Ties) {
      const T2DPoint &n = mesh->Nodes[size_t(t.Node)], &a = mesh->Nodes[size_t(t.First)],
                     &b = mesh->Nodes[size_t(t.Second)];
      EXPECT_NEAR(n.x, (a.x + b.x) / 2, 1e-12);
      EXPECT_NEAR(n.y, (a.y + b.y) / 2, 1e-12);
    }
  }
  EXPECT_LE(double(counts[1]), 1.3 * double(counts[0]));
  EXPECT_LE(double(counts[0]), 1.3 * double(counts[1]));
  // Without footprints, the plain mesh again.
  grid.SetFootprints({});
  std::vector<double> xs, ys;
  ASSERT_EQ(grid.BuildMeshLines(slab, xs, ys), 1);
  EXPECT_EQ(xs.size(), 17u);
  EXPECT_EQ(grid.BuildMesh(slab)->Plates.size(), 256u);
  EXPECT_TRUE(grid.BuildMesh(slab)->Ties.empty());
}

TEST_F(LoadCellGrid, LocatePoint)
{
  struct Case {
    T2DPoint p;
    int found, plate;
    double xi, eta;
  } cases[] = {
      {{-2, -2}, 1, 0, -1, -1},
      {{2, 0.1}, 1, 8 * 16 + 15, 1, -0.2}, // right edge: last column, xi 1
      {{-1.5, -2}, 1, 2, -1, -1},          // inner mesh line: the plate to the right
      {{0.05, 0.05}, 1, 8 * 16 + 8, -0.6, -0.6},
      {{2.001, 0}, 0, -7, 0, 0},
      {{0, -2.001}, 0, -7, 0, 0},
  };
  for (const Case& c : cases) {
    int plate = -7;
    T2DPoint local;
    EXPECT_EQ(grid.LocatePoint(slab, c.p, plate, local), c.found) << c.p.x << "," << c.p.y;
    EXPECT_EQ(plate, c.plate);
    EXPECT_NEAR(local.x, c.xi, 1e-12);
    EXPECT_NEAR(local.y, c.eta, 1e-12);
  }
}

TEST_F(LoadCellGrid, SplitInsideOnePlate)
{
  std::vector<SOrvnLoadArea> pieces;
  ASSERT_EQ(grid.SplitRect(slab, T2DRect(0.05, 0.05, 0.15, 0.2), pieces), 1);
  EXPECT_EQ(pieces[0].Plate, 8 * 16 + 8);
  EXPECT_NEAR(pieces[0].Xi1, -0.6, 1e-12);
  EXPECT_NEAR(pieces[0].Xi2, 0.2, 1e-12);
  EXPECT_NEAR(pieces[0].Eta1, -0.6, 1e-12);
  EXPECT_NEAR(pieces[0].Eta2, 0.6, 1e-12);
}

TEST_F(LoadCellGrid, SplitAcrossPlatesAndOverTheEdge)
{
  // 0.1 over the left edge, across two plate columns and two plate rows:
  // the pieces start at the slab edge.
  std::vector<SOrvnLoadArea> pieces;
  ASSERT_EQ(grid.SplitRect(slab, T2DRect(-2.1, -0.1, -1.9, 0.1), pieces), 2);
  EXPECT_EQ(pieces[0].Plate, 7 * 16);
  EXPECT_EQ(pieces[1].Plate, 8 * 16);
  for (const SOrvnLoadArea& piece : pieces) {
    EXPECT_EQ(piece.Rect.x1, -2.0);
    EXPECT_NEAR(piece.Rect.x2, -1.9, 1e-15);
    EXPECT_EQ(piece.Xi1, -1.0);
    EXPECT_NEAR(piece.Xi2, -0.2, 1e-12);
  }
  EXPECT_NEAR(pieces[0].Eta1, 0.2, 1e-12);
  EXPECT_EQ(pieces[0].Eta2, 1.0);
  EXPECT_EQ(pieces[1].Eta1, -1.0);
  EXPECT_NEAR(pieces[1].Eta2, -0.2, 1e-12);

  // Over the upper-right corner: only the corner plate, cut at both edges.
  pieces.clear();
  ASSERT_EQ(grid.SplitRect(slab, T2DRect(1.9, 1.9, 2.3, 2.3), pieces), 1);
  EXPECT_EQ(pieces[0].Plate, 255);
  EXPECT_EQ(pieces[0].Rect.x2, 2.0);
  EXPECT_EQ(pieces[0].Xi2, 1.0);
  EXPECT_EQ(pieces[0].Eta2, 1.0);

  // Wholly outside: nothing.
  pieces.clear();
  EXPECT_EQ(grid.SplitRect(slab, T2DRect(2.5, 0, 3, 1), pieces), 0);

  // Edges just short of a line, within the lines' tolerance, take in the
  // plates beyond with nothing on them: the pieces still tile the load
  // (they once overlapped it by the gap, adding load).
  for (const double gap : {1.4e-9, 1e-12}) {
    SCOPED_TRACE(gap);
    pieces.clear();
    const T2DRect load(0.05, 0.05, 0.25 - gap, 0.25 - gap);
    grid.SplitRect(slab, load, pieces);
    double area = 0;
    for (const SOrvnLoadArea& piece : pieces)
      area += piece.Rect.GetWidth() * piece.Rect.GetHeight();
    EXPECT_NEAR(area, load.GetWidth() * load.GetHeight(), 1e-15);
  }
}

} // namespace

namespace {

TEST_F(LoadCellGrid, SplitOfALoadReachingFarBeyondTheSlab)
{
  // Plate indexes of 1e12 m no longer fit an int: the load is still cut at
  // the slab edge.
  std::vector<SOrvnLoadArea> pieces;
  ASSERT_EQ(grid.SplitRect(slab, T2DRect(0, 0, 1e12, 0.1), pieces), 8);
  double width = 0;
  for (const SOrvnLoadArea& p : pieces) {
    EXPECT_EQ(p.Plate / 16, 8);
    width += p.Rect.GetWidth();
  }
  EXPECT_DOUBLE_EQ(width, 2);
  EXPECT_EQ(pieces.back().Plate, 8 * 16 + 15);
  pieces.clear();
  EXPECT_EQ(grid.SplitRect(slab, T2DRect(-1e300, -1e300, -1e299, 1e300), pieces), 0);
}

} // namespace
