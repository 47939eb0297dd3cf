// Links that the exchange files bring (rigid, pinned, coupling) in a static
// solve: a load on a rigid arm acts on the slab as the same load and its
// couple at the arm's root, and the arm's end moves with the root as a
// rigid body, and its force reaches the root's supports.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/FemModel.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/FemLinks.h"

namespace {

constexpr int kNodeForce = 5;
constexpr int kDX = 0, kDY = 1, kDZ = 2, kRX = 3, kRY = 4, kRZ = 5;

// A node force with the components of the freedoms in the mask, in order.
void NodeForce(int node, int mask, std::vector<double> components)
{
  std::vector<double> values = {double(mask), double(components.size())};
  values.insert(values.end(), components.begin(), components.end());
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(0, node, kNodeForce, 0, 0, values.data(), nullptr, 0, &id), 0);
}

template <class Link, class... Args> void AddLink(Args... args)
{
  auto& links = Tarq::ApiModel().links;
  links.push_back(std::make_unique<Link>(args...));
  links.back()->index = static_cast<int>(links.size()) - 1;
}

class LinkKinds : public TarqTest::ExportModelTest {
protected:
  // A 4 × 4 slab of 1 m plates on soil, and the arm's end node.
  void Build()
  {
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    ASSERT_EQ(ModelAPI_Init(), 0);
    slab.nodes.clear();
    slab.plates.clear();
    slab.AddGrid(0.0, 0.0, 4, 4, 1.0);
    end = slab.AddNode(root % 5 + arm[0], root / 5 + arm[1]);
    ASSERT_EQ(slab.Send(1), 0);
    double xyz[3] = {root % 5 + arm[0], root / 5 + arm[1], arm[2]};
    ASSERT_EQ(ModelAPI_SetNodeCoord(end, xyz), 0);
  }
  void Solve()
  {
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
    ASSERT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
    int cases = 0;
    ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  }
  std::vector<std::array<double, 6>> SlabDisplacements()
  {
    std::vector<std::array<double, 6>> d;
    for (int n = 0; n < 25; ++n)
      d.push_back(TarqTest::NodeDisplacement(n, 0));
    return d;
  }

  TarqTest::SlabMesh slab;
  const int root = 12; // the slab's centre node
  const std::array<double, 3> arm = {1.0, 0.5, 0.3};
  int end = -1;
};

TEST_F(LinkKinds, LoadOnARigidArmActsAsLoadAndCoupleAtItsRoot)
{
  const double fx = 4e3, fz = -20e3;
  Build();
  AddLink<Tarq::TFemRigidLink>(root, end, Tarq::kRigidSpatial);
  NodeForce(end, (1 << kDX) | (1 << kDZ), {fx, fz});
  Solve();
  const auto linked = SlabDisplacements();
  const std::array<double, 6> u1 = TarqTest::NodeDisplacement(root, 0),
                              u2 = TarqTest::NodeDisplacement(end, 0);
  // The link hands the load on: its end keeps no force, and the root's
  // in-plane supports take the load along x and its couple about z. (The
  // root's DZ row holds what its plates pass to the soil.)
  const std::array<double, 6> atEnd = TarqTest::NodeReaction(end, 0),
                              atRoot = TarqTest::NodeReaction(root, 0);
  const std::array<double, 6> rootHolds = {-fx, 0.0, 0.0, 0.0, 0.0, arm[1] * fx};
  for (int f = 0; f < 6; ++f) {
    EXPECT_NEAR(atEnd[f], 0.0, 1e-9 * std::fabs(fz)) << "freedom " << f;
    if (f != kDZ) {
      EXPECT_NEAR(atRoot[f], rootHolds[f], 1e-9 * std::fabs(fz)) << "freedom " << f;
    }
  }

  // The same load moved to the root with its couple d x F.
  Build();
  NodeForce(root, (1 << kDX) | (1 << kDZ) | (1 << kRX) | (1 << kRY) | (1 << kRZ),
            {fx, fz, arm[1] * fz, arm[2] * fx - arm[0] * fz, -arm[1] * fx});
  Solve();
  const auto moved = SlabDisplacements();

  double largest = 0.0;
  for (const auto& d : moved)
    largest = std::max(largest, std::fabs(d[kDZ]));
  ASSERT_GT(largest, 1e-6);
  for (int n = 0; n < 25; ++n)
    for (int f = 0; f < 6; ++f)
      EXPECT_NEAR(linked[n][f], moved[n][f], 1e-9 * largest) << "node " << n << " freedom " << f;
  // u2 = u1 + t1 x d, t2 = t1.
  const double tol = 1e-9 * largest;
  EXPECT_NEAR(u2[kDX], u1[kDX] + u1[kRY] * arm[2] - u1[kRZ] * arm[1], tol);
  EXPECT_NEAR(u2[kDY], u1[kDY] + u1[kRZ] * arm[0] - u1[kRX] * arm[2], tol);
  EXPECT_NEAR(u2[kDZ], u1[kDZ] + u1[kRX] * arm[1] - u1[kRY] * arm[0], tol);
  for (int f : {kRX, kRY, kRZ})
    EXPECT_NEAR(u2[f], u1[f], tol);
  EXPECT_GT(std::fabs(u2[kDZ] - u1[kDZ]), 1e-3 * std::fabs(u1[kDZ]));
}

// A rigid link in the slab's plane ties w and the rotation about the
// plane's normal; a pinned link between coincident nodes (every coefficient
// 0) and a coupling link (no equation) change nothing.
TEST_F(LinkKinds, PlaneRigidPinnedAndCouplingLinks)
{
  const double fz = -20e3;
  Build();
  NodeForce(end, 1 << kDZ, {fz});
  AddLink<Tarq::TFemRigidLink>(root, end, Tarq::kRigidYZ);
  AddLink<Tarq::TFemPinnedLink>(3, 3);
  AddLink<Tarq::TFemCouplingLink>(0, 1, 2, 0);
  for (auto [link, type] : {std::pair{0, 5}, {1, 4}, {2, 3}}) {
    int kind = -1, a = 0, b[2] = {0, 0};
    EXPECT_EQ(ModelAPI_Link(link, &kind, &a, b), 0);
    EXPECT_EQ(kind, type);
  }
  Solve();
  const auto planeLinked = SlabDisplacements();
  const std::array<double, 6> u1 = TarqTest::NodeDisplacement(root, 0),
                              u2 = TarqTest::NodeDisplacement(end, 0);
  // YZ ties DY, DZ and RX only: the couple at the root is dy Fz about X.
  Build();
  NodeForce(root, (1 << kDZ) | (1 << kRX), {fz, arm[1] * fz});
  Solve();
  const auto moved = SlabDisplacements();
  double largest = 0.0;
  for (const auto& d : moved)
    largest = std::max(largest, std::fabs(d[kDZ]));
  for (int n = 0; n < 25; ++n)
    for (int f = 0; f < 6; ++f)
      EXPECT_NEAR(planeLinked[n][f], moved[n][f], 1e-9 * largest) << "node " << n << " freedom " << f;
  EXPECT_NEAR(u2[kDZ], u1[kDZ] + u1[kRX] * arm[1], 1e-9 * largest);
  EXPECT_NEAR(u2[kRX], u1[kRX], 1e-9 * largest);
}

} // namespace
