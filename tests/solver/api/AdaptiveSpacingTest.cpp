// The adaptive spacing problem through the exports: a strip in uniform
// tension is solved once, a clamped strip is re-meshed finer where its
// stresses jump from plate to plate, the inspection files go
// only into the diagnostic folder and are numbered by the model, and
// failures of the mesh or the solve are reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVertex = 0, kBoundary = 1, kRegion = 2;
constexpr int kAdaptiveSpacing = 0;
constexpr double kModulus = 2e11, kPoisson = 0.3, kThickness = 0.05;

std::vector<std::string> Lines(const fs::path& file)
{
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

class AdaptiveSpacing : public ::testing::Test {
protected:
  void SetUp() override
  {
    root = fs::temp_directory_path() / ("tarq_adaptive_" + std::to_string(::getpid()));
    fs::remove_all(root);
    diagnostics = root / "diag";
    work = root / "work";
    fs::create_directories(diagnostics / "Out");
    fs::create_directories(diagnostics / "Sol");
    fs::create_directories(work);
    previous = fs::current_path();
    fs::current_path(work);
    ::setenv("TARQ_DIAGNOSTIC_DIR", diagnostics.c_str(), 1);
    path = (root / "adaptive.lsr").string();
    ASSERT_EQ(GeoAPI_Init(), 0);
  }
  void TearDown() override
  {
    ModelAPI_CloseResultFile();
    GeoAPI_Close();
    ::unsetenv("TARQ_DIAGNOSTIC_DIR");
    fs::current_path(previous);
    fs::remove_all(root);
  }

  void Vertices(const std::vector<std::array<double, 2>>& points, double spacing)
  {
    ASSERT_EQ(GeoAPI_SetNumElement(0, static_cast<int>(points.size())), 0);
    for (size_t i = 0; i < points.size(); ++i) {
      SVertexCoord c(points[i][0], points[i][1], 0, spacing);
      ASSERT_EQ(GeoAPI_SetVertexCoord(static_cast<int>(i), &c), 0);
    }
  }
  // Regions of one plane-stress property, each a loop of vertices, and
  // one load case.
  void Regions(const std::vector<std::vector<int>>& loops)
  {
    ASSERT_EQ(GeoAPI_SetNumElement(2, static_cast<int>(loops.size())), 0);
    int id = -1, index = -1;
    ASSERT_EQ(GeoAPI_AddProperty(2, &id, &index), 0);
    double section[20] = {kThickness, kThickness}, material[128] = {kModulus, kPoisson};
    material[13] = 1;
    ASSERT_EQ(GeoAPI_SetRegionProperty(index, section, material), 0);
    for (size_t r = 0; r < loops.size(); ++r) {
      std::vector<int> loop = loops[r];
      ASSERT_EQ(GeoAPI_AddLoop2(static_cast<int>(r), static_cast<int>(loop.size()), loop.data(), 1, nullptr),
                0);
      ASSERT_EQ(GeoAPI_SetElementProperty(2, static_cast<int>(r), index), 0);
    }
    ASSERT_EQ(GeoAPI_AddLoadCase(nullptr), 0);
  }
  // The strip 0..length x 0..1, boundaries 0 bottom, 1 right, 2 top, 3 left.
  void Strip(double length, double spacing)
  {
    Vertices({{0, 0}, {length, 0}, {length, 1}, {0, 1}}, spacing);
    Regions({{0, 1, 2, 3}});
  }
  // The left boundary slides along y, vertex 0 is held.
  void HoldLeft(bool clamp = false)
  {
    double zeros[12] = {};
    bool x[12] = {true, clamp}, xy[12] = {true, true};
    ASSERT_EQ(GeoAPI_AddAttribute(kBoundary, 3, 0, 0, 0, zeros, x, 0), 0);
    ASSERT_EQ(GeoAPI_AddAttribute(kVertex, 0, 0, 0, 0, zeros, xy, 0), 0);
  }

  // Solves; the code, the solutions counted from the printed iterations.
  int Solve(int& solutions)
  {
    EXPECT_EQ(GeoAPI_SetProblem(kAdaptiveSpacing, 0), 0);
    TarqTest::OutputRecorder output;
    const int code = GeoAPI_SolveProblem(path.c_str());
    const std::string text = said = output.Text();
    solutions = 0;
    for (size_t at = text.find("Iter.:"); at != std::string::npos; at = text.find("Iter.:", at + 1))
      ++solutions;
    return code;
  }

  std::vector<std::string> Files(const char* folder) const
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(diagnostics / folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  int ModelCount(int kind) const
  {
    int count = 0;
    EXPECT_EQ(ModelAPI_NumElement(kind, &count), 0);
    return count;
  }

  fs::path root, diagnostics, work, previous;
  std::string path;
  // The output of the last solve.
  std::string said;
};

TEST_F(AdaptiveSpacing, UniformTensionIsSolvedOnce)
{
  Strip(2.0, 0.25);
  HoldLeft();
  double pressure[1] = {-1e8};
  ASSERT_EQ(GeoAPI_AddAttribute(kRegion, 0, 0, 1, 0, pressure, nullptr, 0), 0);
  int solutions = 0;
  ASSERT_EQ(Solve(solutions), 0);
  EXPECT_EQ(solutions, 1);
  EXPECT_EQ(Files("Out"), std::vector<std::string>{"FileOut0.txt"});
  EXPECT_TRUE(Files("Sol").empty());
  // Nothing of it in the current folder; the result file where asked.
  EXPECT_TRUE(fs::is_empty(work));
  int cases = 0;
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  EXPECT_EQ(cases, 1);
}

// An inspection file that cannot be made, or whose bytes the disk refuses
// (a link to /dev/full, which opens and refuses them), is named on the
// output with the system's cause, and the analysis goes on as it would
// without the file. A missing subfolder is no failure: the user asks for
// its files by making it.
TEST_F(AdaptiveSpacing, InspectionFilesThatCannotBeWrittenAreNamed)
{
  const fs::path file = diagnostics / "Out" / "FileOut0.txt";
  const fs::path missing = root / "missing";
  enum Kind { MissingFolder, FileIsAFolder, FullDisk, NoSubfolder };
  const struct {
    Kind kind;
    std::string line; // empty: nothing told
  } cases[] = {
      {MissingFolder, "Scrittura del file \"" + (missing / "Out" / "FileOut0.txt").string() +
                          "\" fallita: No such file or directory."},
      {FileIsAFolder, "Scrittura del file \"" + file.string() + "\" fallita: Is a directory."},
      {FullDisk, "Scrittura del file \"" + file.string() + "\" fallita: No space left on device."},
      {NoSubfolder, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ModelAPI_CloseResultFile();
    GeoAPI_Close();
    ASSERT_EQ(GeoAPI_Init(), 0);
    fs::remove_all(diagnostics / "Out");
    fs::create_directories(diagnostics / "Out");
    ::setenv("TARQ_DIAGNOSTIC_DIR", (c.kind == MissingFolder ? missing : diagnostics).c_str(), 1);
    if (c.kind == FileIsAFolder)
      fs::create_directory(file);
    else if (c.kind == FullDisk)
      fs::create_symlink("/dev/full", file);
    else if (c.kind == NoSubfolder)
      fs::remove(diagnostics / "Out");
    Strip(2.0, 0.25);
    HoldLeft();
    double pressure[1] = {-1e8};
    ASSERT_EQ(GeoAPI_AddAttribute(kRegion, 0, 0, 1, 0, pressure, nullptr, 0), 0);
    int solutions = 0;
    EXPECT_EQ(Solve(solutions), 0) << said;
    EXPECT_EQ(solutions, 1);
    if (c.line.empty())
      EXPECT_EQ(said.find("ERRORE"), std::string::npos) << said;
    else
      EXPECT_NE(said.find("\r\nERRORE:\r\n" + c.line), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(work));
  }
  ::setenv("TARQ_DIAGNOSTIC_DIR", diagnostics.c_str(), 1);
}

// A strip clamped at one end and pulled at the other: the clamp's corners
// concentrate the stresses, the constant-strain triangles there exceed the
// bound, and the next mesh is finer.
TEST_F(AdaptiveSpacing, ClampedCornersAreMeshedFinerUntilTheBoundIsMet)
{
  Strip(4.0, 0.5);
  HoldLeft(true);
  double pull[1] = {-1e6};
  ASSERT_EQ(GeoAPI_AddAttribute(kRegion, 0, 0, 1, 0, pull, nullptr, 0), 0);
  int solutions = 0;
  ASSERT_EQ(Solve(solutions), 0);
  ASSERT_GE(solutions, 2);
  ASSERT_LE(solutions, 10);
  // One model file per solution, the spacing files of each adaptation.
  std::vector<std::string> out = Files("Out"), sol = Files("Sol");
  EXPECT_EQ(static_cast<int>(sol.size()), solutions == 10 ? 10 : solutions - 1);
  EXPECT_EQ(static_cast<int>(out.size()), solutions + 2 * static_cast<int>(sol.size()));

  // The first adaptation, of the mesh made from the vertex spacings: every
  // node of the model had 0.5, and takes at most that now.
  const std::vector<std::string> old = Lines(diagnostics / "Sol" / "NodalSpace-0.txt");
  const std::vector<std::string> next = Lines(diagnostics / "Out" / "NodalSpaceContour-0.txt");
  const std::vector<std::string> error = Lines(diagnostics / "Out" / "ErrorContour-0.txt");
  ASSERT_FALSE(old.empty());
  EXPECT_EQ(old[0], "TITLE Space function");
  EXPECT_EQ(next[0], "TITLE Space function");
  EXPECT_EQ(error[0], "TITLE Error function");
  ASSERT_EQ(old.size(), next.size());
  bool finer = false;
  for (size_t k = 1; k < old.size(); ++k) {
    std::istringstream a(old[k]), b(next[k]);
    int na = 0, nb = 0;
    double ha = 0, hb = 0;
    a >> na >> ha;
    b >> nb >> hb;
    EXPECT_EQ(na, static_cast<int>(k));
    EXPECT_EQ(nb, static_cast<int>(k));
    EXPECT_EQ(ha, 0.5) << k;
    EXPECT_GT(hb, 0.0) << k;
    EXPECT_LE(hb, 0.5) << k;
    finer = finer || hb < 0.49;
  }
  EXPECT_TRUE(finer);
  bool above = false;
  for (size_t k = 1; k < error.size(); ++k) {
    std::istringstream line(error[k]);
    int n = 0;
    double e[3] = {};
    line >> n >> e[0] >> e[1] >> e[2];
    EXPECT_EQ(n, static_cast<int>(k));
    EXPECT_GE(e[0], 0.0);
    EXPECT_EQ(e[0], e[1]);
    EXPECT_EQ(e[0], e[2]);
    above = above || e[0] > 0;
  }
  EXPECT_TRUE(above);

  // The last model is the one solved last, and finer than the first.
  EXPECT_GT(ModelCount(2), static_cast<int>(error.size()) - 1);
  EXPECT_TRUE(fs::is_empty(work));
}

// The first adaptation of two constant-strain triangles, against a
// separate computation of the same model (stiffness, solution, nodal
// averages, exact error integrals, η, factors and averages): the
// quadrilateral (0, 0), (1, 0), (1, 0.8), (0, 1) is meshed along its
// diagonal from (0, 0) with no further node, clamped along x = 0 and pulled
// by 1e6 on x = 1. W = 0.172665, errors 0.0302996 and 0.0378745,
// η = 0.00464092. The computation was made with spacing 1; the spacing here
// is 2, where refinement finds no room for a point (at 1 it places one
// inside), and the new spacings, means of factor times old spacing, are
// twice the computed ones; the errors do not depend on it. The clamped corners keep their stresses
// singular however fine the mesh: the bound is never met, and ten
// solutions are made.
TEST_F(AdaptiveSpacing, FirstAdaptationOfTwoTrianglesAsComputedApartAndTenSolutions)
{
  Vertices({{0, 0}, {1, 0}, {1, 0.8}, {0, 1}}, 2.0);
  Regions({{0, 1, 2, 3}});
  HoldLeft(true);
  double pull[1] = {-1e6};
  ASSERT_EQ(GeoAPI_AddAttribute(kRegion, 0, 0, 1, 0, pull, nullptr, 0), 0);
  int solutions = 0;
  ASSERT_EQ(Solve(solutions), 0);
  EXPECT_EQ(solutions, 10);
  std::vector<std::string> out = Files("Out"), sol = Files("Sol");
  EXPECT_EQ(out.size(), 30u);
  EXPECT_EQ(sol.size(), 10u);
  EXPECT_EQ(std::count(out.begin(), out.end(), "FileOut9.txt"), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), "FileOut10.txt"), 0);
  auto text = [&](const char* folder, const char* name) {
    std::ifstream in(diagnostics / folder / name);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  EXPECT_EQ(text("Sol", "NodalSpace-0.txt"), "TITLE Space function\n1 2\n2 2\n3 2\n4 2\n");
  {
    const double computed[] = {0.137851, 0.153167, 0.137851, 0.122534};
    std::istringstream contour(text("Out", "NodalSpaceContour-0.txt"));
    std::string title;
    std::getline(contour, title);
    EXPECT_EQ(title, "TITLE Space function");
    int n = 0, lines = 0;
    double h = 0;
    while (contour >> n >> h) {
      ASSERT_LT(lines, 4);
      EXPECT_EQ(n, lines + 1);
      // Six written digits of the computation, doubled, against six of ours.
      EXPECT_NEAR(h, 2 * computed[lines], 1.5e-6) << n;
      ++lines;
    }
    EXPECT_EQ(lines, 4);
  }
  EXPECT_EQ(text("Out", "ErrorContour-0.txt"),
            "TITLE Error function\n1 0.0302996 0.0302996 0.0302996\n2 0.0378745 0.0378745 0.0378745\n");
  // The model file of the first solution is the text exchange of the four
  // nodes and two plates, read back by the model reader.
  EXPECT_NE(text("Out", "FileOut0.txt").find("Tri3"), std::string::npos);
}

// Two regions meet along x = 2: the lists of the adaptation are numbered
// by the model, whose node and plate counts they hold, and the shared
// boundary keeps one set of nodes.
TEST_F(AdaptiveSpacing, TwoRegionsAreNumberedByTheModel)
{
  Vertices({{0, 0}, {2, 0}, {2, 1}, {0, 1}, {4, 0}, {4, 1}}, 0.5);
  Regions({{0, 1, 2, 3}, {1, 4, 5, 2}});
  double zeros[12] = {};
  bool xy[12] = {true, true, true};
  ASSERT_EQ(GeoAPI_AddAttribute(kBoundary, 3, 0, 0, 0, zeros, xy, 0), 0);
  double pull[1] = {-1e6};
  ASSERT_EQ(GeoAPI_AddAttribute(kRegion, 1, 0, 1, 0, pull, nullptr, 0), 0);
  int solutions = 0;
  ASSERT_EQ(Solve(solutions), 0);
  ASSERT_GE(solutions, 2);
  // The files of the last adaptation match the model it adapted: the
  // model file of the same iteration counts its nodes and plates.
  const int last = solutions == 10 ? 9 : solutions - 2;
  const std::string suffix = std::to_string(last) + ".txt";
  const size_t nodes = Lines(diagnostics / "Sol" / ("NodalSpace-" + suffix)).size() - 1;
  const size_t plates = Lines(diagnostics / "Out" / ("ErrorContour-" + suffix)).size() - 1;
  EXPECT_EQ(Lines(diagnostics / "Out" / ("NodalSpaceContour-" + suffix)).size() - 1, nodes);
  EXPECT_GT(nodes, 12u);
  EXPECT_GT(plates, 8u);
  // The shared boundary was discretised once for both regions: a point
  // one region placed and the other missed would be two nodes there.
  std::vector<double> onShared;
  for (int node = 0; node < ModelCount(0); ++node) {
    double xyz[3] = {};
    ASSERT_EQ(ModelAPI_NodeCoord(node, xyz), 0);
    if (std::fabs(xyz[0] - 2.0) < 1e-12)
      onShared.push_back(xyz[1]);
  }
  std::sort(onShared.begin(), onShared.end());
  EXPECT_GE(onShared.size(), 3u);
  for (size_t k = 1; k < onShared.size(); ++k)
    EXPECT_GT(onShared[k] - onShared[k - 1], 1e-9) << k;
}

TEST_F(AdaptiveSpacing, MeshAndSolveFailuresAnswer12)
{
  {
    // Nothing holds the strip: the solve fails.
    Strip(2.0, 0.5);
    double pressure[1] = {-1e6};
    ASSERT_EQ(GeoAPI_AddAttribute(kRegion, 0, 0, 1, 0, pressure, nullptr, 0), 0);
    int solutions = 0;
    EXPECT_EQ(Solve(solutions), 12);
  }
  ModelAPI_CloseResultFile();
  GeoAPI_Close();
  ASSERT_EQ(GeoAPI_Init(), 0);
  {
    // A loop turning clockwise cannot be meshed.
    Vertices({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 0.5);
    Regions({{0, 3, 2, 1}});
    HoldLeft();
    int solutions = 0;
    EXPECT_EQ(Solve(solutions), 12);
    EXPECT_EQ(solutions, 1);
  }
  EXPECT_TRUE(fs::is_empty(work));
}

} // namespace
