#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "femodel/MemberGrouping.h"

namespace {

const double kDeg = std::acos(-1.0) / 180;

T3DPoint FromVertical(double degrees)
{
  return {std::sin(degrees * kDeg), 0, std::cos(degrees * kDeg)};
}

std::vector<std::string> Names(TPart& part)
{
  std::vector<std::string> names;
  for (TPart* sub : part.GetSubParts())
    names.push_back(sub->GetName());
  return names;
}

std::vector<TEntity*> Entities(TPart& part)
{
  return {part.GetEntities().begin(), part.GetEntities().end()};
}

TPart* Sub(TPart& part, const std::string& name)
{
  for (TPart* sub : part.GetSubParts())
    if (sub->GetName() == name)
      return sub;
  return nullptr;
}

} // namespace

TEST(Inclination, PillarsBelowFortyDegreesFromTheVertical)
{
  struct Case {
    double degrees;
    int memberType;
    int direction;
  } cases[] = {{0, 2, 2}, {39.9, 2, 2}, {40.0, 1, 0}, {45, 1, 0}, {50.0, 1, 0}, {50.1, 1, 1}, {90, 1, 1}};
  for (const Case& c : cases) {
    Frame f;
    // Ten units long: at that length the axis of the 40-degree element comes
    // out at 40.0 degrees to the last bit.
    const T3DPoint d = FromVertical(c.degrees);
    std::unique_ptr<TPostBeam> beam(f.Beam(T3DPoint(0, 0, 0), T3DPoint(10 * d.x, 0, 10 * d.z), false));
    ClassifyMemberType(*beam);
    EXPECT_EQ(beam->GetMemberType(), c.memberType) << c.degrees;
    EXPECT_EQ(ClassifyDirection(FromVertical(c.degrees)), c.direction) << c.degrees;
    EXPECT_NEAR(AngleFromVertical(FromVertical(c.degrees)), c.degrees, 1e-9);
  }
  // Downwards counts the same; a pillar stays one.
  EXPECT_NEAR(AngleFromVertical(T3DPoint(0, 0, -1)), 0, 1e-12);
  Frame f;
  std::unique_ptr<TPostBeam> flat(f.Beam(T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), false));
  flat->SetMemberType(kMemberPillar);
  ClassifyMemberType(*flat);
  EXPECT_EQ(flat->GetMemberType(), kMemberPillar);
}

TEST(Inclination, WayOfAMemberAcrossX)
{
  struct Case {
    T3DPoint direction;
    int positive;
  } cases[] = {{{1, 0, 0}, 1},  {{-1, 0, 0}, 0},     {{0, 1, 0}, 1},
               {{0, -1, 0}, 0}, {{0.7, 0.71, 0}, 1}, {{-0.7, 0.71, 0}, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(IsAxisAlongPositiveX(c.direction), c.positive) << c.direction.x << " " << c.direction.y;
  // The program-wide vertical is Z until a model says otherwise.
  EXPECT_EQ(GetGlobalVertical().z, 1);
  EXPECT_EQ(GetHorizontalReference().y, 1);
}

TEST(Chaining, TurnsAndMixedKinds)
{
  Frame f;
  const int a = f.Node(0, 0, 3), b = f.Node(3, 0, 3);
  TPostBeam* first = f.Beam(a, b);
  auto at = [&](double degrees) {
    return f.Beam(b, f.Node(3 + 3 * std::cos(degrees * kDeg), 3 * std::sin(degrees * kDeg), 3));
  };
  struct Case {
    double degrees;
    int chains;
  } cases[] = {{0, 1}, {5, 1}, {19.99, 1}, {20.001, 0}, {-15, 1}, {30, 0}};
  for (const Case& c : cases) {
    double angle;
    EXPECT_EQ(CanChainMember(first, at(c.degrees), angle), c.chains) << c.degrees;
    EXPECT_NEAR(angle, std::fabs(c.degrees), 1e-9) << c.degrees;
  }
  // A pillar never continues a beam, nor a beam a pillar.
  TPostBeam* up = f.Beam(b, f.Node(3, 0, 6));
  double angle;
  EXPECT_EQ(CanChainMember(first, up, angle), 0);
  up->SetMemberType(kMemberPillar);
  EXPECT_EQ(CanChainMember(up, first, angle), 0);
  // Elements sharing no node do not chain.
  EXPECT_EQ(CanChainMember(first, f.Beam(T3DPoint(9, 9, 3), T3DPoint(12, 9, 3)), angle), 0);
}

TEST(Chaining, FortyAndFiftyDegreesFromXStayApart)
{
  Frame f;
  const int a = f.Node(0, 0, 0), b = f.Node(std::cos(40 * kDeg), std::sin(40 * kDeg), 0);
  const int c =
      f.Node(std::cos(40 * kDeg) + std::cos(50 * kDeg), std::sin(40 * kDeg) + std::sin(50 * kDeg), 0);
  TPostBeam* p = f.Beam(a, b);
  TPostBeam* q = f.Beam(b, c);
  double angle;
  EXPECT_EQ(CanChainMember(p, q, angle), 0);
  EXPECT_NEAR(angle, 10, 1e-9);
  f.material.GroupMembers();
  // Two members, which share their level.
  TPart* storey = Sub(f.material, "Piano 1");
  ASSERT_NE(storey, nullptr);
  EXPECT_EQ(Names(*storey), (std::vector<std::string>{"Trave 1", "Trave 2"}));
}

TEST(Grouping, TheStraighterContinuationIsTaken)
{
  Frame f;
  const int a = f.Node(0, 0, 3), b = f.Node(3, 0, 3);
  TPostBeam* first = f.Beam(a, b);
  TPostBeam* wide = f.Beam(b, f.Node(3 + 3 * std::cos(15 * kDeg), 3 * std::sin(15 * kDeg), 3));
  TPostBeam* narrow = f.Beam(b, f.Node(3 + 3 * std::cos(5 * kDeg), -3 * std::sin(5 * kDeg), 3));
  f.material.GroupMembers();
  TPart* member = first->GetPart();
  ASSERT_EQ(member->GetName(), "Travata 1");
  EXPECT_EQ(Entities(*member), (std::vector<TEntity*>{first, narrow}));
  EXPECT_EQ(static_cast<TLinearPart*>(member)->GetLabel(), "1");
  EXPECT_EQ(wide->GetPart()->GetName(), "Trave 2"); // element 1
  EXPECT_EQ(wide->GetPart()->GetOwner()->GetName(), "Piano 1");
}

// Four columns of two storeys (three metres, two elements each) and the
// beams of both levels along X at y = 0 and y = 5, each in two elements;
// the upper level is listed first and the beams at y = 5 run towards -X.
TEST(Grouping, TwoStoreyFrame)
{
  Frame f;
  TestDocument document;
  std::vector<TPostBeam*> upper, lower, columns;
  for (double z : {6.0, 3.0}) {
    auto& level = z == 6.0 ? upper : lower;
    for (TPostBeam* b : f.Chain({{0, 0, z}, {3, 0, z}, {6, 0, z}}))
      level.push_back(b);
    for (TPostBeam* b : f.Chain({{6, 5, z}, {3, 5, z}, {0, 5, z}}))
      level.push_back(b);
  }
  for (double x : {0.0, 6.0})
    for (double y : {0.0, 5.0})
      for (TPostBeam* b : f.Chain({{x, y, 6}, {x, y, 4.5}, {x, y, 3}, {x, y, 1.5}, {x, y, 0}}))
        columns.push_back(b);
  // A column that touches no beam node chains through the shared nodes of
  // its own elements only; the beam levels sit on separate nodes here.
  f.material.GroupMembers();

  EXPECT_EQ(Names(f.material), (std::vector<std::string>{"Pilastrate", "Piano 1", "Piano 2"}));
  EXPECT_TRUE(f.material.GetEntities().empty());
  TPart* lines = Sub(f.material, "Pilastrate");
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(Names(*lines),
            (std::vector<std::string>{"Pilastrata 1", "Pilastrata 2", "Pilastrata 3", "Pilastrata 4"}));
  // Each pillar member runs upwards, the reverse of its definition.
  TPart* firstColumn = lines->GetSubParts().front();
  EXPECT_EQ(Entities(*firstColumn), (std::vector<TEntity*>{columns[3], columns[2], columns[1], columns[0]}));
  for (TPostBeam* c : columns)
    EXPECT_EQ(c->GetMemberType(), kMemberPillar);

  auto* lowStorey = dynamic_cast<TFramePart*>(Sub(f.material, "Piano 1"));
  auto* highStorey = dynamic_cast<TFramePart*>(Sub(f.material, "Piano 2"));
  ASSERT_NE(lowStorey, nullptr);
  ASSERT_NE(highStorey, nullptr);
  EXPECT_DOUBLE_EQ(lowStorey->GetLowestLevel(), 3.0);
  EXPECT_DOUBLE_EQ(highStorey->GetHighestLevel(), 6.0);
  // Travata 1 and 2 are the upper level's, found first.
  EXPECT_EQ(Names(*highStorey), (std::vector<std::string>{"Travata 1", "Travata 2"}));
  EXPECT_EQ(Names(*lowStorey), (std::vector<std::string>{"Travata 3", "Travata 4"}));
  // The member defined towards -X runs towards +X.
  TPart* reversed = Sub(*highStorey, "Travata 2");
  EXPECT_EQ(Entities(*reversed), (std::vector<TEntity*>{upper[3], upper[2]}));
  for (TPostBeam* b : upper)
    EXPECT_EQ(b->GetMemberType(), kMemberBeam);
  // Every new part took the document's next id.
  EXPECT_EQ(document.partIds, 100 + 4 + 1 + 4 + 2);
}

TEST(Grouping, LoneElementsAndALoneLevel)
{
  Frame f;
  TPostBeam* pillar = f.Beam(T3DPoint(0, 0, 0), T3DPoint(0, 0, 3));
  for (int i = 0; i < 5; ++i)
    f.Beam(T3DPoint(20 + 2 * i, 20, 9 + i), T3DPoint(20 + 2 * i, 21, 9 + i)); // each at its own level
  TPostBeam* six = f.Beam(T3DPoint(10, 0, 3), T3DPoint(14, 0, 3));
  f.material.GroupMembers();
  EXPECT_EQ(pillar->GetPart()->GetName(), "Pilastro 1");
  EXPECT_EQ(six->GetPart()->GetName(), "Trave 7");
  // A single member at its own level gets no storey.
  for (const std::string& name : Names(f.material))
    EXPECT_EQ(name.rfind("Piano", 0), std::string::npos) << name;
}

TEST(Grouping, OrderChainRunsTowardsPositiveXAndUpwards)
{
  Frame f;
  auto beams = f.Chain({{9, 0, 0}, {6, 0, 0}, {3, 0, 0}, {0, 0, 0}});
  std::list<TEntity*> list{beams[1], beams[0], beams[2]};
  EXPECT_EQ(OrderChain(list, 0), 1);
  EXPECT_EQ(std::vector<TEntity*>(list.begin(), list.end()),
            (std::vector<TEntity*>{beams[2], beams[1], beams[0]}));
  auto up = f.Chain({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}});
  std::list<TEntity*> pillar{up[1], up[0]};
  OrderChain(pillar, 1);
  EXPECT_EQ(std::vector<TEntity*>(pillar.begin(), pillar.end()), (std::vector<TEntity*>{up[0], up[1]}));
  std::list<TEntity*> one{up[0]};
  EXPECT_EQ(OrderChain(one, 1), 0);
}

// A curved beam line (turns of 15 degrees) reorders after every move; a
// straight one is ordered once. Both give the elements along the member.
TEST(Grouping, CurvedAndStraightChainsEndInMemberOrder)
{
  Frame f;
  std::vector<T3DPoint> arc{{0, 0, 3}};
  double heading = -40;
  for (int i = 0; i < 6; ++i, heading += 15)
    arc.push_back({arc.back().x + std::cos(heading * kDeg), arc.back().y + std::sin(heading * kDeg), 3});
  auto curved = f.Chain(arc);
  auto straight = f.Chain({{0, 9, 3}, {1, 9, 3}, {2, 9, 3}, {3, 9, 3}, {4, 9, 3}});
  f.material.GroupMembers();
  ASSERT_NE(curved[0]->GetPart(), &f.material);
  EXPECT_EQ(Entities(*curved[0]->GetPart()), std::vector<TEntity*>(curved.begin(), curved.end()));
  TPart* line = straight[0]->GetPart();
  EXPECT_EQ(Entities(*line), std::vector<TEntity*>(straight.begin(), straight.end()));
}

TEST(Grouping, MembersOnlyTypedWhenBuildingIsOff)
{
  Frame f;
  TPostBeam* a = f.Beam(T3DPoint(0, 0, 0), T3DPoint(0, 0, 3));
  TPostBeam* b = f.Beam(T3DPoint(0, 0, 3), T3DPoint(3, 0, 3));
  GetGroupingSettings().buildMembers = 0;
  f.material.GroupMembers();
  GetGroupingSettings().buildMembers = 1;
  EXPECT_EQ(a->GetMemberType(), kMemberPillar);
  EXPECT_EQ(b->GetMemberType(), kMemberBeam);
  EXPECT_TRUE(f.material.GetSubParts().empty());
  EXPECT_EQ(f.material.GetEntities().size(), 2u);
}

TEST(Document, ServicesOfTheTestDocument)
{
  TestDocument document;
  EXPECT_EQ(document.AllocatePartId(), 101);
  EXPECT_EQ(document.AllocateNextId(), 41);
  TPart* beams = document.FindOrCreatePart("~~SuperBeam");
  ASSERT_NE(beams, nullptr);
  EXPECT_EQ(beams->GetId(), 102);
  EXPECT_EQ(document.FindOrCreatePart("~~SuperBeam"), beams);
  document.UpdateViews();
  EXPECT_EQ(document.updates, 1);
  EXPECT_EQ(document.RedrawViews(0), 7);
  EXPECT_EQ(document.redraws, std::vector<int>{0});
}

// 5,000 collinear elements of 0.1 m listed in shuffled order, grouped on a
// thread with a 256 KiB stack: one member in order along X, whose far node
// is number 9,999.
TEST(Grouping, LongShuffledChainOnASmallStack)
{
  Frame f;
  constexpr int kCount = 5000;
  std::vector<int> nodes;
  for (int i = 0; i <= kCount; ++i)
    nodes.push_back(f.Node(0.1 * i, 0, 3));
  std::vector<int> order(kCount);
  for (int i = 0; i < kCount; ++i)
    order[size_t(i)] = int((i * 2357L) % kCount); // 2357 is prime to 5000
  std::vector<TPostBeam*> byPlace(kCount);
  for (int i : order)
    byPlace[size_t(i)] = f.Beam(nodes[size_t(i)], nodes[size_t(i) + 1]);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    static_cast<TMaterialFemPart*>(p)->GroupMembers();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &f.material), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);

  auto* member = dynamic_cast<TLinearPart*>(byPlace[0]->GetPart());
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->GetName(), "Travata 1");
  EXPECT_EQ(Entities(*member), std::vector<TEntity*>(byPlace.begin(), byPlace.end()));
  EXPECT_EQ(member->GetNodeIndex(f.model.GetNodes()[size_t(nodes.back())]), 9999);
  EXPECT_EQ(member->GetNodeIndex(f.model.GetNodes()[size_t(nodes.front())]), 0);
}

// Elements of one line defined both ways: the member still runs towards
// +X, and its nodes are numbered along it whichever way each element runs.
TEST(Grouping, ElementsDefinedBothWaysRunAlongTheMember)
{
  Frame f;
  std::vector<int> n;
  for (int i = 0; i <= 4; ++i)
    n.push_back(f.Node(2.0 * i, 1, 3));
  TPostBeam* b2 = f.Beam(n[3], n[2]);
  TPostBeam* b0 = f.Beam(n[0], n[1]);
  TPostBeam* b3 = f.Beam(n[3], n[4]);
  TPostBeam* b1 = f.Beam(n[2], n[1]);
  f.material.GroupMembers();
  auto* member = dynamic_cast<TLinearPart*>(b0->GetPart());
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(Entities(*member), (std::vector<TEntity*>{b0, b1, b2, b3}));
  const int expected[] = {0, 1, 3, 5, 7};
  for (int i = 0; i <= 4; ++i)
    EXPECT_EQ(member->GetNodeIndex(f.model.GetNodes()[size_t(n[size_t(i)])]), expected[i]) << i;
}
