// Node ties as a program meets them: the library loaded at run time and
// every call made through the exported names. A plate strip clamped at one
// end, refined in half of it with the hanging nodes tied to the larger
// plates' sides, bends under a line force at its free end as a cantilever
// beam does; refused ties change nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LoadedLibrary.h"

namespace {

using LoadedSolver::Api;
using LoadedSolver::Library;

constexpr int kNode = 0, kPlate = 2;
constexpr int kRestraint = 0, kFacePressure = 5, kPointForce = 6;
constexpr double kSpan = 4, kWidth = 1, kThickness = 0.2, kModulus = 30e9, kForce = 1000;

// A rectangle of plates in strip coordinates: s along the span, r across.
struct SPatch {
  double s1, r1, s2, r2;
  int ns, nr;
};

// Plates of the patches; nodes shared by coordinates; a node inside the
// side of another plate is tied to that side. With `alongY` the span runs
// along y. Returns the tip nodes.
class Strip {
public:
  Strip(const Api& api, bool alongY) : m_api(api), m_alongY(alongY) {}

  // With `pressure`, a uniform pressure (Pa) on every plate as well;
  // `beforeTie` is called with each node about to be tied.
  void Build(const std::vector<SPatch>& patches, bool tie, double pressure = 0,
             const std::function<void(int)>& beforeTie = {})
  {
    std::vector<std::array<double, 4>> plates;
    for (const SPatch& p : patches)
      for (int j = 0; j < p.nr; ++j)
        for (int i = 0; i < p.ns; ++i)
          plates.push_back({p.s1 + (p.s2 - p.s1) * i / p.ns, p.r1 + (p.r2 - p.r1) * j / p.nr,
                            p.s1 + (p.s2 - p.s1) * (i + 1) / p.ns, p.r1 + (p.r2 - p.r1) * (j + 1) / p.nr});
    std::vector<std::array<int, 4>>& corners = m_corners;
    corners.clear();
    for (const auto& q : plates)
      corners.push_back({Node(q[0], q[1]), Node(q[2], q[1]), Node(q[2], q[3]), Node(q[0], q[3])});
    ASSERT_EQ(m_api.setNum(kNode, int(m_nodes.size())), 0);
    for (const auto& [key, n] : m_nodes) {
      double xyz[3] = {Key(key.first), Key(key.second), 0};
      if (m_alongY)
        xyz[0] = -Key(key.second), xyz[1] = Key(key.first);
      ASSERT_EQ(m_api.setNode(n, xyz), 0);
    }
    ASSERT_EQ(m_api.setNum(kPlate, int(plates.size())), 0);
    int id = 0, property = 0;
    ASSERT_EQ(m_api.addProperty(kPlate, &id, &property), 0);
    double section[20] = {kThickness, kThickness}, material[128] = {kModulus, 0.0, 0.0};
    ASSERT_EQ(m_api.plateProperty(property, section, material), 0);
    for (int p = 0; p < int(plates.size()); ++p) {
      int nodes[4] = {corners[p][0], corners[p][1], corners[p][2], corners[p][3]};
      ASSERT_EQ(m_api.connect(kPlate, p, 4, nodes), 0);
      ASSERT_EQ(m_api.elementProperty(kPlate, p, property), 0);
    }
    // Clamped at s = 0; in-plane and drilling freedoms held everywhere.
    for (const auto& [key, n] : m_nodes) {
      double values[12] = {};
      bool flags[12] = {true, true, false, false, false, true};
      if (Key(key.first) == 0)
        std::fill(flags, flags + 6, true);
      ASSERT_EQ(m_api.addAttribute(kNode, n, kRestraint, 0, 0, values, flags, 0, &id), 0);
    }
    ASSERT_EQ(m_api.setCases(1), 0);
    for (int p = 0; pressure != 0 && p < int(plates.size()); ++p) {
      double values[12] = {1, -pressure, 0};
      bool flags[12] = {};
      ASSERT_EQ(m_api.addAttribute(kPlate, p, kFacePressure, 0, 0, values, flags, 0, &id), 0);
    }
    // The line force at the tip, each tip plate its share at its side's middle.
    for (int p = 0; p < int(plates.size()); ++p)
      if (plates[p][2] == kSpan) {
        double values[12] = {0, 0, 0, -kForce * (plates[p][3] - plates[p][1]) / kWidth, 1, 0};
        bool flags[12] = {};
        ASSERT_EQ(m_api.addAttribute(kPlate, p, kPointForce, 0, 0, values, flags, 0, &id), 0);
      }
    if (!tie)
      return;
    for (const auto& [key, n] : m_nodes)
      for (const auto& c : corners)
        for (int k = 0; k < 4; ++k) {
          const auto a = m_keys[c[k]], b = m_keys[c[(k + 1) % 4]];
          const bool inside =
              (a.first == b.first && key.first == a.first && key.second > std::min(a.second, b.second) &&
               key.second < std::max(a.second, b.second)) ||
              (a.second == b.second && key.second == a.second && key.first > std::min(a.first, b.first) &&
               key.first < std::max(a.first, b.first));
          if (inside) {
            if (beforeTie)
              beforeTie(n);
            ASSERT_EQ(m_api.addTie(n, c[k], c[(k + 1) % 4], nullptr), 0);
            tied.push_back({n, c[k], c[(k + 1) % 4]});
          }
        }
  }

  // The mean deflection of the tip's nodes.
  double TipDeflection() const
  {
    double sum = 0;
    int count = 0;
    for (const auto& [key, n] : m_nodes)
      if (Key(key.first) == kSpan) {
        double values[6] = {};
        EXPECT_EQ(m_api.nodeResult(n, 0, 0, values), 0);
        sum += values[2];
        ++count;
      }
    return sum / count;
  }

  // Deflection of every node against the cantilever's at its place.
  double LargestDeparture() const
  {
    const double inertia = kWidth * std::pow(kThickness, 3) / 12;
    double worst = 0;
    for (const auto& [key, n] : m_nodes) {
      double values[6] = {};
      EXPECT_EQ(m_api.nodeResult(n, 0, 0, values), 0);
      const double s = Key(key.first);
      const double beam = -kForce * s * s * (3 * kSpan - s) / (6 * kModulus * inertia);
      const double tip = kForce * std::pow(kSpan, 3) / (3 * kModulus * inertia);
      worst = std::max(worst, std::fabs(values[2] - beam) / tip);
    }
    return worst;
  }

  // The bending moment along the span (N·m/m) that every plate at the
  // node shows there, smoothed over the plates at each node; NaN when they
  // differ.
  double SmoothedMoment(int node) const
  {
    double value = NAN;
    for (int p = 0; p < int(m_corners.size()); ++p)
      for (int k = 0; k < 4; ++k) {
        if (m_corners[size_t(p)][size_t(k)] != node)
          continue;
        int points = 0, perPoint = 0;
        double values[64] = {};
        EXPECT_EQ(m_api.plateResult(p, 3, m_alongY ? 1 : 0, 1, 0, 3, 0, &points, &perPoint, nullptr, values),
                  0);
        EXPECT_EQ(points, 4);
        const double v = values[k * perPoint];
        if (std::isnan(value))
          value = v;
        else if (std::fabs(v - value) > 1e-9 * std::fabs(value))
          return NAN;
      }
    return value;
  }
  // Where a node stands along the span.
  double Span(int node) const { return Key(m_keys[size_t(node)].first); }
  // The node at (s, r), or -1.
  int NodeAt(double s, double r) const
  {
    const auto found = m_nodes.find({KeyOf(s), KeyOf(r)});
    return found == m_nodes.end() ? -1 : found->second;
  }

  struct STied {
    int node, first, second;
  };
  std::vector<STied> tied;

private:
  static long long KeyOf(double v) { return std::llround(v * 1024); }
  static double Key(long long k) { return k / 1024.0; }
  int Node(double s, double r)
  {
    const std::pair<long long, long long> key{KeyOf(s), KeyOf(r)};
    const auto [it, added] = m_nodes.emplace(key, int(m_nodes.size()));
    if (added)
      m_keys.push_back(key);
    return it->second;
  }

  const Api& m_api;
  bool m_alongY;
  std::map<std::pair<long long, long long>, int> m_nodes;
  std::vector<std::pair<long long, long long>> m_keys;
  std::vector<std::array<int, 4>> m_corners;
};

class NodeTies : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(library.Loaded()) << dlerror();
    ASSERT_TRUE(api.Complete());
    ASSERT_EQ(api.init(), 0);
    path = (std::filesystem::temp_directory_path() / ("tarq_ties_" + std::to_string(::getpid()) + ".lsr"))
               .string();
  }
  void TearDown() override
  {
    api.closeResults();
    api.close();
    std::filesystem::remove(path);
  }

  Library library;
  Api api{library};
  std::string path;
};

// Plates of 0.5 m with a refined part of 0.25 m: across the span (the sides
// the ties follow turn but do not bend), along the span (they bend: the
// deflection between two ends is the side's cubic), and a refined patch in
// the middle of the strip; each with the span along x and along y.
TEST_F(NodeTies, RefinedCantileverBendsAsTheBeam)
{
  const struct {
    const char* name;
    std::vector<SPatch> patches;
  } meshes[] = {
      {"refined past mid-span", {{0, 0, 2, 1, 4, 2}, {2, 0, 4, 1, 8, 4}}},
      {"refined along one side", {{0, 0, 4, 0.5, 8, 1}, {0, 0.5, 4, 1, 16, 2}}},
      {"a refined patch",
       {{0, 0, 1, 1, 2, 2}, {1, 0, 3, 0.5, 4, 1}, {1, 0.5, 3, 1, 8, 2}, {3, 0, 4, 1, 2, 2}}},
  };
  const double inertia = kWidth * std::pow(kThickness, 3) / 12;
  const double beam = -kForce * std::pow(kSpan, 3) / (3 * kModulus * inertia);
  for (const auto& mesh : meshes)
    for (bool alongY : {false, true}) {
      SCOPED_TRACE(std::string(mesh.name) + (alongY ? ", span along y" : ", span along x"));
      ASSERT_EQ(api.init(), 0);
      Strip strip(api, alongY);
      strip.Build(mesh.patches, true);
      ASSERT_FALSE(strip.tied.empty());
      int count = 0;
      ASSERT_EQ(api.numTie(&count), 0);
      EXPECT_EQ(count, int(strip.tied.size()));
      ASSERT_EQ(api.setProblem(0, 0xffff), 0);
      ASSERT_EQ(api.solve(path.c_str()), 0);
      int cases = 0;
      ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
      EXPECT_NEAR(strip.TipDeflection() / beam, 1.0, 0.005);
      // Tied nodes included: every node on the beam's line.
      EXPECT_LT(strip.LargestDeparture(), 0.005);
      api.closeResults();
    }
}

// The same strip with its hanging nodes left loose is no cantilever: the
// ties are what holds the refined mesh together.
TEST_F(NodeTies, LooseHangingNodesLeaveTheStripCracked)
{
  // Across the span: the side the ties follow carries the whole shear.
  const std::vector<std::vector<SPatch>> meshes = {
      {{0, 0, 2, 1, 4, 2}, {2, 0, 4, 1, 8, 4}},
      {{0, 0, 1, 1, 2, 2}, {1, 0, 3, 0.5, 4, 1}, {1, 0.5, 3, 1, 8, 2}, {3, 0, 4, 1, 2, 2}}};
  for (const auto& mesh : meshes) {
    ASSERT_EQ(api.init(), 0);
    Strip strip(api, false);
    strip.Build(mesh, false);
    ASSERT_EQ(api.setProblem(0, 0xffff), 0);
    ASSERT_EQ(api.solve(path.c_str()), 0);
    int cases = 0;
    ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
    EXPECT_GT(strip.LargestDeparture(), 0.02);
    api.closeResults();
  }
}

// The moments the plates show at their nodes, averaged over the plates at
// each node: a tied node shows what the larger plate's side has there, the
// mean of the side's ends, as its freedoms follow that side (the smaller
// plates' own corners there bend against a side held straighter than the
// strip). The strip, refined along one side, bends under a uniform
// pressure q and its tip's line force F as the cantilever does, q (L -
// s)² / 2 + F (L - s) a metre across, within 3 % a metre and more from
// either end.
TEST_F(NodeTies, TiedNodesShowTheirSidesMoment)
{
  constexpr double kPressure = 5000;
  for (bool alongY : {false, true}) {
    SCOPED_TRACE(alongY ? "span along y" : "span along x");
    ASSERT_EQ(api.init(), 0);
    Strip strip(api, alongY);
    strip.Build({{0, 0, 4, 0.5, 8, 1}, {0, 0.5, 4, 1, 16, 2}}, true, kPressure);
    ASSERT_EQ(api.setProblem(0, 0xffff), 0);
    ASSERT_EQ(api.solve(path.c_str()), 0);
    int cases = 0;
    ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
    ASSERT_EQ(strip.tied.size(), 8u);
    for (const auto& t : strip.tied) {
      SCOPED_TRACE(strip.Span(t.node));
      const double m = strip.SmoothedMoment(t.node);
      const double ends = (strip.SmoothedMoment(t.first) + strip.SmoothedMoment(t.second)) / 2;
      EXPECT_NEAR(m, ends, 1e-9 * std::fabs(ends));
      const double s = strip.Span(t.node);
      const double beam = kPressure * (kSpan - s) * (kSpan - s) / 2 + kForce * (kSpan - s);
      if (s > 1 && s < 3) {
        EXPECT_NEAR(std::fabs(m), beam, 0.03 * beam);
      }
    }
    api.closeResults();
  }
}

// Nodes 0 .. 4 on a level line, 5 off it, 6 above the line's level; a
// large plate below the line from 0 to 2, two small ones above it with
// node 1 their shared corner, 12 on the large plate's side but of no plate.
void BuildRefusalModel(const Api& api)
{
  const double points[][3] = {{0, 0, 0},  {1, 0, 0},  {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {1, 0.1, 0}, {2, 0, 1},
                              {0, -2, 0}, {2, -2, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0.5, 0, 0}};
  ASSERT_EQ(api.setNum(kNode, 13), 0);
  for (int n = 0; n < 13; ++n)
    ASSERT_EQ(api.setNode(n, const_cast<double*>(points[n])), 0);
  int corners[3][4] = {{0, 7, 8, 2}, {0, 1, 10, 9}, {1, 2, 11, 10}};
  ASSERT_EQ(api.setNum(kPlate, 3), 0);
  for (int p = 0; p < 3; ++p)
    ASSERT_EQ(api.connect(kPlate, p, 4, corners[p]), 0);
}

TEST_F(NodeTies, RefusedTiesChangeNothing)
{
  BuildRefusalModel(api);
  int index = -1;
  ASSERT_EQ(api.addTie(1, 0, 2, &index), 0);
  EXPECT_EQ(index, 0);
  const struct {
    const char* what;
    int node, first, second, code;
  } refused[] = {
      {"a node the model lacks", 13, 0, 2, 7},     {"a negative node", -1, 0, 2, 7},
      {"an end the model lacks", 3, 2, 13, 7},     {"an end named twice", 3, 2, 2, 25},
      {"the node as an end", 3, 3, 4, 25},         {"a node off the side", 5, 0, 2, 25},
      {"a node past the side's end", 4, 2, 3, 25}, {"a side that is not level", 2, 0, 6, 25},
      {"a node tied already", 1, 0, 3, 25},        {"a tied node as an end", 2, 1, 3, 25},
      {"an end's node tied to it", 0, 1, 2, 25},   {"a side that is no plate's", 10, 9, 11, 25},
      {"a node of no plate", 12, 0, 2, 25},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    int untouched = 42;
    EXPECT_EQ(api.addTie(r.node, r.first, r.second, &untouched), r.code);
    EXPECT_EQ(untouched, 42);
    int count = 0;
    ASSERT_EQ(api.numTie(&count), 0);
    EXPECT_EQ(count, 1);
  }
  int nodes[3] = {};
  ASSERT_EQ(api.tie(0, nodes), 0);
  EXPECT_EQ(nodes[0], 1);
  EXPECT_EQ(nodes[1], 0);
  EXPECT_EQ(nodes[2], 2);
  EXPECT_EQ(api.tie(1, nodes), 7);
  EXPECT_EQ(api.tie(-1, nodes), 7);
  // Only the linear static problem eliminates the tied freedoms.
  ASSERT_EQ(api.setProblem(2, 0xffff), 0);
  EXPECT_EQ(api.solve(path.c_str()), 10);
  // No model: nothing to tie or read.
  ASSERT_EQ(api.close(), 0);
  int count = 0;
  EXPECT_EQ(api.addTie(1, 0, 2, nullptr), 3);
  EXPECT_EQ(api.numTie(&count), 3);
}

// Links and new nodes: a link cannot name a tied node, nor a tie a linked
// one; new nodes take the ties and links of the old ones away, which name
// nodes that are no more.
TEST_F(NodeTies, LinksAndNewNodes)
{
  BuildRefusalModel(api);
  int pair[2] = {4, 1};
  ASSERT_EQ(api.setLink(0, 1, pair, 63), 0);
  EXPECT_EQ(api.addTie(1, 0, 2, nullptr), 25);
  int count = -1;
  ASSERT_EQ(api.setNum(4, 0), 0);
  ASSERT_EQ(api.addTie(1, 0, 2, nullptr), 0);
  EXPECT_EQ(api.setLink(0, 1, pair, 63), 25);
  std::swap(pair[0], pair[1]);
  EXPECT_EQ(api.setLink(0, 1, pair, 63), 25);
  pair[0] = 3;
  pair[1] = 4;
  ASSERT_EQ(api.setLink(0, 1, pair, 63), 0);
  ASSERT_EQ(api.numTie(&count), 0);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(api.setNum(kNode, 3), 0);
  ASSERT_EQ(api.numTie(&count), 0);
  EXPECT_EQ(count, 0);
  int nodes[3] = {};
  EXPECT_EQ(api.tie(0, nodes), 7);
  ASSERT_EQ(api.numElement(4, &count), 0);
  EXPECT_EQ(count, 0);
}

// A tied model saved and loaded again solves as it did: the exchange file
// holds its ties; a file whose tie cannot hold is refused whole.
TEST_F(NodeTies, SavedTiesLoadBack)
{
  const std::string file = path + ".txt";
  ASSERT_EQ(api.init(), 0);
  Strip strip(api, false);
  strip.Build({{0, 0, 4, 0.5, 8, 1}, {0, 0.5, 4, 1, 16, 2}}, true);
  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  ASSERT_EQ(api.solve(path.c_str()), 0);
  int cases = 0;
  ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
  const double tip = strip.TipDeflection();
  api.closeResults();
  ASSERT_EQ(api.save(file.c_str(), 0), 0);

  ASSERT_EQ(api.init(), 0);
  ASSERT_EQ(api.load(file.c_str(), 0), 0);
  int count = 0;
  ASSERT_EQ(api.numTie(&count), 0);
  ASSERT_EQ(count, int(strip.tied.size()));
  for (int i = 0; i < count; ++i) {
    int nodes[3] = {};
    ASSERT_EQ(api.tie(i, nodes), 0);
    EXPECT_EQ(nodes[0], strip.tied[size_t(i)].node);
    EXPECT_EQ(nodes[1], strip.tied[size_t(i)].first);
    EXPECT_EQ(nodes[2], strip.tied[size_t(i)].second);
  }
  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  ASSERT_EQ(api.solve(path.c_str()), 0);
  ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
  EXPECT_NEAR(strip.TipDeflection(), tip, 1e-9 * std::fabs(tip));
  api.closeResults();

  // The first tie's node named as an end too: the file is refused and the
  // model left as it was.
  std::string text;
  {
    std::ifstream in(file);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto& t = strip.tied.front();
  text += "/NodeTie  " + std::to_string(t.first + 1) + "  " + std::to_string(t.node + 1) + "  " +
          std::to_string(t.second + 1) + "\n";
  std::ofstream(file) << text;
  ASSERT_EQ(api.init(), 0);
  EXPECT_EQ(api.load(file.c_str(), 0), 4);
  ASSERT_EQ(api.numTie(&count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(api.numElement(kNode, &count), 0);
  EXPECT_EQ(count, 0);
  std::filesystem::remove(file);
}

std::string g_output;
void Collect(const char* text)
{
  g_output += text;
}

// A support of the node in the freedoms, with a value (enforced) or none.
int Restrain(const Api& api, int node, std::initializer_list<int> freedoms, double value = 0)
{
  double values[12] = {};
  bool flags[12] = {};
  for (int f : freedoms)
    flags[f] = true, values[f] = value;
  int id = 0;
  return api.addAttribute(kNode, node, kRestraint, 0, 0, values, flags, 0, &id);
}

// One value of a node of the open results: block 0 the displacements, 1
// the reactions.
double NodeValue(const Api& api, int node, int block, int freedom)
{
  double values[8] = {};
  EXPECT_EQ(api.nodeResult(node, block, 0, values), 0);
  return values[freedom];
}

// A support, an enforced value or a link on a tied node: a support holds its
// side there too (the strip propped at its hanging nodes bends as the fine
// mesh propped at the same points), the others are refused.
TEST_F(NodeTies, ConstraintsOnTiedNodes)
{
  const std::vector<SPatch> mesh = {{0, 0, 2, 1, 4, 2}, {2, 0, 4, 1, 8, 4}};
  ASSERT_EQ(api.stdOut(Collect), 0);
  auto solve = [&]() {
    g_output.clear();
    EXPECT_EQ(api.setProblem(0, 0xffff), 0);
    return api.solve(path.c_str());
  };
  auto restrain = [&](int node, std::initializer_list<int> freedoms, double value = 0) {
    return Restrain(api, node, freedoms, value);
  };
  // The strip with the first tie's ends and node restrained: its tie.
  auto heldSide = [&](std::initializer_list<int> endFreedoms, double endValue,
                      std::initializer_list<int> nodeFreedoms) {
    EXPECT_EQ(api.init(), 0);
    Strip strip(api, false);
    strip.Build(mesh, true);
    const auto t = strip.tied.front();
    for (int end : {t.first, t.second})
      EXPECT_EQ(restrain(end, endFreedoms, endValue), 0);
    EXPECT_EQ(restrain(t.node, nodeFreedoms), 0);
    return t;
  };
  {
    SCOPED_TRACE("a support where the side moves");
    // Propped across the span at s = 2 only at r = 1/4 and 3/4, the tied
    // nodes of the refined strip; the same props on the strip of fine
    // plates throughout. Held in deflection, then in every bending freedom
    // (three held freedoms of one node on the same ends).
    const std::vector<SPatch> fine = {{0, 0, 4, 1, 16, 4}};
    // Held in every bending freedom, the props are small clamps, whose hold
    // depends on the plates' size round them (0.5 m on one side in the tied
    // strip, 0.25 m throughout in the other): the tips agree less closely.
    const struct {
      std::initializer_list<int> freedoms;
      double tolerance;
    } holds[] = {{{2}, 0.02}, {{2, 3, 4}, 0.15}};
    for (const auto& [freedoms, tolerance] : holds) {
      SCOPED_TRACE(freedoms.size());
      double tips[2] = {}, props[2] = {};
      for (int refined = 0; refined < 2; ++refined) {
        ASSERT_EQ(api.init(), 0);
        Strip strip(api, false);
        strip.Build(refined != 0 ? mesh : fine, refined != 0);
        std::vector<int> propped;
        for (double r : {0.25, 0.75}) {
          propped.push_back(strip.NodeAt(2, r));
          ASSERT_EQ(restrain(propped.back(), freedoms), 0);
        }
        if (refined != 0)
          for (int node : propped)
            EXPECT_TRUE(std::any_of(strip.tied.begin(), strip.tied.end(),
                                    [&](const auto& t) { return t.node == node; }));
        ASSERT_EQ(solve(), 0) << g_output;
        int cases = 0;
        ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
        tips[refined] = strip.TipDeflection();
        // The line across the props: the sides' ends too, where the tied
        // strip takes the deflection from.
        double largest = 0;
        for (double r : {0.0, 0.25, 0.5, 0.75, 1.0}) {
          double values[6] = {};
          ASSERT_EQ(api.nodeResult(strip.NodeAt(2, r), 0, 0, values), 0);
          largest = std::max(largest, std::fabs(values[2]));
        }
        props[refined] = largest;
        api.closeResults();
      }
      // Without the props the tip would go down by P L^3 / 3EI = 10.7 mm:
      // a propped cantilever's is under a third of that.
      const double inertia = kWidth * std::pow(kThickness, 3) / 12;
      const double free = kForce * std::pow(kSpan, 3) / (3 * kModulus * inertia);
      EXPECT_LT(std::fabs(tips[1]), 0.4 * free);
      EXPECT_NEAR(tips[1] / tips[0], 1.0, tolerance);
      EXPECT_NEAR(props[1], props[0], 0.02 * std::fabs(tips[0]));
    }
  }
  {
    SCOPED_TRACE("an enforced deflection, a link");
    ASSERT_EQ(api.init(), 0);
    Strip strip(api, false);
    strip.Build(mesh, true);
    const auto t = strip.tied.front();
    // Each refusal says which node and why.
    const std::string named = "Nodo " + std::to_string(t.node + 1) + " legato al lato di una piastra";
    g_output.clear();
    EXPECT_EQ(restrain(t.node, {2}, -0.001), 25);
    EXPECT_NE(g_output.find(named + ": non ammette uno spostamento imposto"), std::string::npos) << g_output;
    g_output.clear();
    int pair[2] = {t.first, t.node};
    EXPECT_EQ(api.setLink(0, 1, pair, 4), 25);
    EXPECT_NE(g_output.find(named + ": un link"), std::string::npos) << g_output;
    ASSERT_EQ(solve(), 0);
  }
  {
    SCOPED_TRACE("an enforced deflection before the tie");
    ASSERT_EQ(api.init(), 0);
    Strip strip(api, false);
    int first = -1;
    strip.Build(mesh, true, 0, [&](int node) {
      if (first < 0 && restrain(node, {2}, -0.001) == 0)
        first = node;
    });
    ASSERT_GE(first, 0);
    EXPECT_EQ(solve(), 12);
    EXPECT_NE(g_output.find("Nodo " + std::to_string(first + 1) + " legato"), std::string::npos) << g_output;
  }
  {
    SCOPED_TRACE("a support whose side's every free freedom is enforced");
    // Nothing is left for the support to hold the side with: the links and
    // enforced values bind whatever the side's value there names.
    const auto t = heldSide({2, 3, 4}, -0.001, {2});
    EXPECT_EQ(solve(), 12);
    EXPECT_NE(g_output.find("Nodo " + std::to_string(t.node + 1) + " vincolato sul lato"), std::string::npos)
        << g_output;
  }
  {
    SCOPED_TRACE("a support where the side is held");
    const auto t = heldSide({0, 1, 2, 3, 4, 5}, 0, {0, 1, 2, 3, 4, 5});
    ASSERT_EQ(solve(), 0);
    int cases = 0;
    ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
    double values[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_EQ(api.nodeResult(t.node, 0, 0, values), 0);
    for (double v : values)
      EXPECT_EQ(v, 0.0);
    api.closeResults();
  }
  api.stdOut(nullptr);
}

// Values that are no numbers, on the strip (tied as it is refined): every
// load, support or prescribed value and every coordinate-system point is
// refused before it is kept, and the strip still bends as the beam; loads
// beyond the arithmetic's range leave a solution that is no number, which
// the solve refuses with its text.
TEST_F(NodeTies, ValuesThatAreNoNumbers)
{
  const std::vector<SPatch> mesh = {{0, 0, 2, 1, 4, 2}, {2, 0, 4, 1, 8, 4}};
  ASSERT_EQ(api.stdOut(Collect), 0);
  Strip strip(api, false);
  strip.Build(mesh, true);
  const double nan = NAN, inf = INFINITY;
  const struct {
    const char* what;
    int entity, kind;
    std::vector<double> values;
    int flag;
  } refused[] = {
      {"a pressure", kPlate, kFacePressure, {1, nan, 0}, -1},
      {"an infinite pressure", kPlate, kFacePressure, {1, -inf, 0}, -1},
      {"a node force", kNode, 5, {4, 1, nan}, -1},
      {"a point force", kPlate, kPointForce, {0, 0, 0, inf, 1, 0}, -1},
      {"a point force's place", kPlate, kPointForce, {0, 0, 0, -1, nan, 0}, -1},
      {"an enforced value", kNode, kRestraint, {0, 0, nan}, 2},
      {"a face support", kPlate, 3, {nan}, -1},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    std::vector<double> values = r.values;
    values.resize(128);
    bool flags[12] = {};
    if (r.flag >= 0)
      flags[r.flag] = true;
    int id = 0;
    EXPECT_EQ(api.addAttribute(r.entity, 0, r.kind, 0, 0, values.data(), flags, 0, &id), 1);
  }
  for (double bad : {nan, inf, -inf})
    for (int type = 0; type <= 10; ++type) {
      SCOPED_TRACE(type);
      double points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
      points[type % 9] = bad;
      int index = -1;
      EXPECT_EQ(api.addUCS(type, points, &index), 19);
      EXPECT_EQ(index, -1);
    }
  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  ASSERT_EQ(api.solve(path.c_str()), 0);
  int cases = 0;
  ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
  EXPECT_LT(strip.LargestDeparture(), 0.005);
  api.closeResults();

  ASSERT_EQ(api.init(), 0);
  Strip huge(api, false);
  huge.Build(mesh, true, 1e308);
  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  g_output.clear();
  EXPECT_EQ(api.solve(path.c_str()), 12);
  EXPECT_NE(g_output.find("Soluzione non finita"), std::string::npos) << g_output;
  api.stdOut(nullptr);
}

// What the supports of a tied strip carry: the vertical reactions balance
// the loads; a node no support holds (tied nodes and their sides' ends
// among them) carries nothing, as in a mesh without ties; a prop at a
// hanging node carries what the same prop carries on the strip of fine
// plates throughout (its side's share included).
TEST_F(NodeTies, ReactionsBalanceTheLoad)
{
  const std::vector<SPatch> fine = {{0, 0, 4, 1, 16, 4}};
  // The tip's line force and a pressure on every plate, tied nodes' ones too.
  constexpr double kPressure = 5000;
  const double load = kForce + kPressure * kSpan * kWidth;
  const struct {
    const char* name;
    std::vector<SPatch> patches;
    bool propped;
  } meshes[] = {
      {"refined past mid-span", {{0, 0, 2, 1, 4, 2}, {2, 0, 4, 1, 8, 4}}, false},
      // Tied nodes next to the clamp: their sides' clamped ends take a share.
      {"refined along one side", {{0, 0, 4, 0.5, 8, 1}, {0, 0.5, 4, 1, 16, 2}}, false},
      {"a refined patch",
       {{0, 0, 1, 1, 2, 2}, {1, 0, 3, 0.5, 4, 1}, {1, 0.5, 3, 1, 8, 2}, {3, 0, 4, 1, 2, 2}},
       false},
      {"propped at its hanging nodes", {{0, 0, 2, 1, 4, 2}, {2, 0, 4, 1, 8, 4}}, true},
  };
  for (const auto& mesh : meshes) {
    SCOPED_TRACE(mesh.name);
    double props[2][2] = {};
    for (int refined = 0; refined < 2; ++refined) {
      ASSERT_EQ(api.init(), 0);
      Strip strip(api, false);
      strip.Build(refined != 0 ? mesh.patches : fine, refined != 0, kPressure);
      ASSERT_EQ(strip.tied.empty(), refined == 0);
      const int propped[2] = {strip.NodeAt(2, 0.25), strip.NodeAt(2, 0.75)};
      for (int k = 0; mesh.propped && k < 2; ++k)
        ASSERT_EQ(Restrain(api, propped[k], {2}), 0);
      ASSERT_EQ(api.setProblem(0, 0xffff), 0);
      ASSERT_EQ(api.solve(path.c_str()), 0);
      int cases = 0;
      ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
      int count = 0;
      ASSERT_EQ(api.numElement(kNode, &count), 0);
      double vertical = 0;
      for (int n = 0; n < count; ++n) {
        vertical += NodeValue(api, n, 1, 2);
        const bool held = strip.Span(n) == 0 || (mesh.propped && (n == propped[0] || n == propped[1]));
        if (held)
          continue;
        SCOPED_TRACE(n);
        // Round-off of forces of a kilonewton, moments of kilonewton-metres.
        for (int f : {2, 3, 4})
          EXPECT_LT(std::fabs(NodeValue(api, n, 1, f)), 1e-9 * load * kSpan);
      }
      EXPECT_NEAR(vertical, load, 1e-9 * load);
      for (int k = 0; mesh.propped && k < 2; ++k)
        props[refined][k] = NodeValue(api, propped[k], 1, 2);
      api.closeResults();
    }
    // The props carry the propped cantilever's P (3 L - a) / 2 a = 2.5 P
    // for the tip's force and 3 w (6 L² - 4 L a + a²) / 24 a = 4.25 w for
    // the pressure (a = 2 m to the props), each half; the meshes differ only
    // in the plates short of the props.
    const double beam = 2.5 * kForce + 4.25 * kPressure * kWidth;
    for (int k = 0; mesh.propped && k < 2; ++k) {
      EXPECT_NEAR(props[0][k], beam / 2, 0.01 * beam / 2);
      // The pressure on the larger plates there reaches the props through
      // their coarser shape: a few parts in a thousand.
      EXPECT_NEAR(props[1][k], props[0][k], 5e-3 * props[0][k]);
    }
  }
}

// An enforced value or a link on the ends of sides whose hanging nodes are
// held: the tied strip solves as the strip of fine plates throughout with
// the same supports and link. The freedom that each held node's row takes
// away is one that neither the enforced values nor the link name.
TEST_F(NodeTies, SettlementsAndLinksOnHeldSides)
{
  const std::vector<SPatch> mesh = {{0, 0, 2, 1, 4, 2}, {2, 0, 4, 1, 8, 4}};
  const std::vector<SPatch> fine = {{0, 0, 4, 1, 16, 4}};
  const double inertia = kWidth * std::pow(kThickness, 3) / 12;
  const double freeTip = kForce * std::pow(kSpan, 3) / (3 * kModulus * inertia);
  const double settlement = 0.001;
  const struct {
    const char* name;
    std::function<void(Strip&)> support;
    // How near the tips must come: against the tip of the first strip, or
    // of the free cantilever where the tip hardly moves.
    double tipTolerance;
    bool againstFreeTip;
    // What the beam's prop at the line carries (0: not worked out).
    double beamLine;
  } cases[] = {
      // The line at mid-span settles as one and is held level across (its
      // hanging nodes in the slope along the side, whose row names the
      // ends' settled deflections most): the strip is the beam with a
      // settled prop on both meshes.
      {"a settled line",
       [&](Strip& strip) {
         for (double r : {0.25, 0.75})
           ASSERT_EQ(Restrain(api, strip.NodeAt(2, r), {3}), 0);
         for (double r : {0.0, 0.5, 1.0})
           ASSERT_EQ(Restrain(api, strip.NodeAt(2, r), {2}, -settlement), 0);
       },
       // P (3 L - a) / 2 a - 3 E I d / a³: 2.5 kN up, 7.5 kN down.
       0.02, false, kForce * (3 * kSpan - 2) / 4 - 3 * kModulus * inertia * settlement / 8},
      // Propped at the hanging nodes, the tip's middle linked to the sides'
      // shared end: the tip stays near the line's level.
      {"a link from the line to the tip",
       [&](Strip& strip) {
         for (double r : {0.25, 0.75})
           ASSERT_EQ(Restrain(api, strip.NodeAt(2, r), {2}), 0);
         int pair[2] = {strip.NodeAt(2, 0.5), strip.NodeAt(4, 0.5)};
         ASSERT_EQ(api.setLink(0, 1, pair, 4), 0);
       },
       0.02, true, 0},
  };
  ASSERT_EQ(api.stdOut(Collect), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double tips[2] = {}, line[2] = {};
    for (int refined = 0; refined < 2; ++refined) {
      ASSERT_EQ(api.init(), 0);
      Strip strip(api, false);
      strip.Build(refined != 0 ? mesh : fine, refined != 0);
      c.support(strip);
      g_output.clear();
      ASSERT_EQ(api.setProblem(0, 0xffff), 0);
      ASSERT_EQ(api.solve(path.c_str()), 0) << g_output;
      int cases = 0;
      ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
      tips[refined] = strip.TipDeflection();
      int count = 0;
      ASSERT_EQ(api.numElement(kNode, &count), 0);
      double vertical = 0;
      for (int n = 0; n < count; ++n) {
        const double r = NodeValue(api, n, 1, 2);
        vertical += r;
        if (strip.Span(n) == 2)
          line[refined] += r;
      }
      EXPECT_NEAR(vertical, kForce, 1e-9 * kForce);
      api.closeResults();
    }
    EXPECT_NEAR(tips[1], tips[0], c.tipTolerance * std::fabs(c.againstFreeTip ? freeTip : tips[0]));
    // The line carries the same on both meshes, more than the tip's force.
    EXPECT_GT(std::fabs(line[0]), kForce);
    EXPECT_NEAR(line[1], line[0], 0.01 * std::fabs(line[0]));
    if (c.beamLine != 0) {
      EXPECT_NEAR(line[1], c.beamLine, 0.01 * std::fabs(c.beamLine));
    }
  }
  api.stdOut(nullptr);
}

} // namespace
