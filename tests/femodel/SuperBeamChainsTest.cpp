/*
 * Checks when two beams count as one straight member and how a line of beams is gathered from a
 * beam in it. CanJoinBeams judges one joint from the two beams, their shared node and what else
 * meets there; ChainBeams is run on whole lines. ChainBeams leaves kChainVisitMark on the beams it
 * takes, so the marks must be cleared before the same beams can be walked again.
 */
#include "femodel/SuperBeamChains.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "FrameFixture.h"
#include "femodel/SuperBeam.h"

namespace {

// Beams A (0-2 m), B (2-5 m) at z = 3 along X; nodes 0, 1, 2.
struct Pair {
  Frame f;
  TPostBeam* a;
  TPostBeam* b;
  Pair()
  {
    // The order of the nodes matters: the cases name them by index, 1 being the shared joint and 0
    // the outer end of a.
    const int n0 = f.Node(0, 0, 3), n1 = f.Node(2, 0, 3), n2 = f.Node(5, 0, 3);
    a = f.Beam(n0, n1);
    b = f.Beam(n1, n2);
  }
};

TEST(JoinBeams, TestsOfTheJoint)
{
  struct Case {
    const char* name;
    // Bit 1 looks at restraints, 2 at hinges and 4 at further beams on the joint; 8 added to 4
    // lets a cross beam pass but not a column.
    unsigned flags;
    void (*change)(Pair& p);
    int joined;
  };
  const Case cases[] = {
      {"plain", 7, [](Pair&) {}, 1},
      {"axis off by 0.00005", 0, [](Pair& p) { p.b->m_axes[2].z += 0.00005; }, 1},
      {"axis off by 0.0002", 0, [](Pair& p) { p.b->m_axes[2].z += 0.0002; }, 0},
      {"reference node", 0, [](Pair& p) { p.b->m_refNode = 0; }, 0},
      {"angle", 0, [](Pair& p) { p.b->m_angle = 1e-6; }, 0},
      {"offset", 0, [](Pair& p) { p.b->m_offsets = T2DPoint(1e-6, 0); }, 0},
      {"restrained joint", 1, [](Pair& p) { p.f.model.GetNodes()[1]->m_restraints = 1; }, 0},
      {"restrained joint, flag off", 2, [](Pair& p) { p.f.model.GetNodes()[1]->m_restraints = 1; }, 1},
      {"restrained outer end", 1, [](Pair& p) { p.f.model.GetNodes()[0]->m_restraints = 63; }, 1},
      {"hinge at a's end", 2, [](Pair& p) { p.a->m_releases = 0x010; }, 0},
      {"hinge at b's start", 2, [](Pair& p) { p.b->m_releases = 0x400; }, 0},
      // Pinned at both outer ends: one member.
      {"hinges at the outer ends", 2,
       [](Pair& p) {
         // 0x400 lies at a beam's start and 0x010 at its end, so here both face away from the
         // joint.
         p.a->m_releases = 0x400;
         p.b->m_releases = 0x010;
       },
       1},
      {"hinge, flag off", 1, [](Pair& p) { p.a->m_releases = 0x010; }, 1},
      {"column at the joint", 4, [](Pair& p) { p.f.Beam(p.f.Node(2, 0, 0), 1); }, 0},
      {"column at the joint, columns only", 12, [](Pair& p) { p.f.Beam(p.f.Node(2, 0, 0), 1); }, 0},
      {"cross beam, columns only", 12, [](Pair& p) { p.f.Beam(1, p.f.Node(2, 4, 3)); }, 1},
      {"cross beam", 4, [](Pair& p) { p.f.Beam(1, p.f.Node(2, 4, 3)); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    c.change(p);
    EXPECT_EQ(CanJoinBeams(p.a, p.b, c.flags), c.joined);
  }
  Pair p;
  // The angles are compared with each other, not with zero, so a beam with angle 1 still joins
  // itself.
  p.a->m_angle = 1;
  EXPECT_EQ(CanJoinBeams(p.a, p.a, 7), 1);
}

TEST(JoinBeams, ChainFromTheMiddleTakesTheWholeLine)
{
  Frame f;
  const int n0 = f.Node(0, 0, 3), n1 = f.Node(2, 0, 3), n2 = f.Node(5, 0, 3), n3 = f.Node(9, 0, 3);
  TPostBeam* a = f.Beam(n0, n1);
  TPostBeam* b = f.Beam(n1, n2);
  TPostBeam* c = f.Beam(n2, n3);
  TPostBeam* cross = f.Beam(n2, f.Node(5, 4, 3));
  std::vector<TPostBeam*> chain;
  EXPECT_EQ(ChainBeams(chain, b, nullptr, 0), 1);
  EXPECT_EQ(chain, (std::vector<TPostBeam*>{a, b, c}));
  EXPECT_EQ(cross->GetFlags() & kChainVisitMark, 0);
  // Marked beams are not taken again.
  std::vector<TPostBeam*> again;
  EXPECT_EQ(ChainBeams(again, c, nullptr, 0), 0);
  EXPECT_TRUE(again.empty());

  // With flag 4 the cross beam at n2 ends the chain there.
  for (TPostBeam* beam : {a, b, c, cross})
    beam->SetFlags(beam->GetFlags() & ~kChainVisitMark);
  std::vector<TPostBeam*> cut;
  ChainBeams(cut, a, nullptr, 4);
  EXPECT_EQ(cut, (std::vector<TPostBeam*>{a, b}));
  TSuperBeam s;
  std::vector<TBeam*> beams(cut.begin(), cut.end());
  EXPECT_EQ(s.Build(beams, 4), kSuperBeamOk);
}

TEST(JoinBeams, LongChainOnASmallStack)
{
  Frame f;
  // A walk that recursed once per beam would have about 52 bytes of stack per call here (262144 /
  // 5000), too little to finish.
  constexpr int kCount = 5000;
  for (int i = 0; i <= kCount; ++i)
    f.Node(0.1 * i, 0, 3);
  std::vector<TPostBeam*> line;
  for (int i = 0; i < kCount; ++i)
    line.push_back(f.Beam(i, i + 1));
  struct Run {
    TPostBeam* start;
    std::vector<TPostBeam*> chain;
  } run{line[kCount / 2], {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto call = [](void* p) -> void* {
    auto* r = static_cast<Run*>(p);
    ChainBeams(r->chain, r->start, nullptr, 7);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, call, &run), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // The start is line[2500], so the front is line[2499] and not line[0]: beams before the start
  // come nearest first, and a caller that needs them in order along the line must sort them.
  ASSERT_EQ(run.chain.size(), size_t(kCount));
  // From the start beam back to the line's start, then on to its end.
  EXPECT_EQ(run.chain.front(), line[kCount / 2 - 1]);
  EXPECT_EQ(run.chain.back(), line.back());
}

} // namespace
