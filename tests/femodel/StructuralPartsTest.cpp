/*
 * Checks how structural parts admit elements and sub-parts, how a linear member numbers its nodes
 * and measures stations along its beams, and how parts are stored and read across file versions. A
 * storey's CanAcceptEntity is more than a question: accepting an element sets or widens the
 * storey's level band, so the order of calls matters. Elements are made in a Frame and either
 * handed to a part with AddEntity or kept by the test in a unique_ptr. The archive tests share
 * process-wide class managers, rebuilt for each test, and produce bad records by patching the
 * bytes of good ones.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "FrameFixture.h"
#include "femodel/MemberGrouping.h"
#include "foundation/ClassManager.h"
#include "graphics/TrfMatrix.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

namespace {

// A horizontal element at a level, away from everything else.
TPostBeam* Level(Frame& f, double z, bool inPart = false)
{
  // The caller must take the returned beam, either in a unique_ptr or by giving it to a part with
  // AddEntity.
  return f.Beam(T3DPoint(0, 0, z), T3DPoint(4, 0, z), inPart);
}

} // namespace

// An element's own rise counts against the band: 3.00 to 3.49 rises 0.49 and passes, while 3.00 to
// 3.50 is exactly 0.5 and fails. A refused element must leave the storey without a level.
TEST(StoreyBand, FirstMemberMustBeNarrowerThanHalfAMetre)
{
  Frame f;
  struct Case {
    double z2;
    int accepted;
  } cases[] = {{3.49, 1}, {3.50, 0}};
  for (const Case& c : cases) {
    // Made anew for each case, since an accepted beam fixes the band and the next one would then
    // be judged as a later member.
    TFramePart storey(1, "Piano 1", 1);
    std::unique_ptr<TPostBeam> beam(f.Beam(T3DPoint(0, 0, 3.0), T3DPoint(2, 0, c.z2), false));
    EXPECT_EQ(storey.CanAcceptEntity(beam.get()), c.accepted) << c.z2;
    EXPECT_EQ(storey.HasLevel(), c.accepted == 1) << c.z2;
  }
}

TEST(StoreyBand, GrowsWithinHalfAMetreAndRefusesWhatWouldWidenIt)
{
  Frame f;
  TFramePart storey(1, "Piano 1", 1);
  // The cases build on each other. The window reaches 0.25 either side of the band's middle: a
  // band of 3.00-3.30 has its middle at 3.15 and admits 2.90-3.40, so 3.41 fails and 3.40 passes.
  // That moves the middle to 3.20 and the window to 2.95-3.45, which shuts out 2.94 and 3.46.
  struct Case {
    double z;
    int accepted;
    double lowest, highest;
  } cases[] = {
      {3.00, 1, 3.00, 3.00}, {3.25, 1, 3.00, 3.25},                        // window 2.75-3.25: its edge is in
      {3.30, 1, 3.00, 3.30},                                               // window 2.875-3.375
      {3.41, 0, 3.00, 3.30},                                               // window 2.9-3.4
      {3.40, 1, 3.00, 3.40}, {2.94, 0, 3.00, 3.40}, {3.46, 0, 3.00, 3.40}, // window 2.95-3.45
  };
  std::vector<std::unique_ptr<TPostBeam>> beams;
  for (const Case& c : cases) {
    beams.emplace_back(Level(f, c.z));
    // This call alone moves the levels checked below; the beam is never added to the storey. A
    // refusal leaves both levels as they were.
    EXPECT_EQ(storey.CanAcceptEntity(beams.back().get()), c.accepted) << c.z;
    EXPECT_DOUBLE_EQ(storey.GetLowestLevel(), c.lowest) << c.z;
    EXPECT_DOUBLE_EQ(storey.GetHighestLevel(), c.highest) << c.z;
    // Holding elements to the window keeps the band from creeping upward by small steps; the 1e-12
    // allows for rounding.
    EXPECT_LE(storey.GetHighestLevel() - storey.GetLowestLevel(), 0.5 + 1e-12);
  }
}

TEST(PartRules, WhatEachPartAccepts)
{
  Frame f;
  std::unique_ptr<TPostBeam> pillar(f.Beam(T3DPoint(9, 9, 0), T3DPoint(9, 9, 3), false));
  // The member type decides what counts as a pillar, not the upright geometry, so it must be set
  // before the parts are asked.
  pillar->SetMemberType(kMemberPillar);
  std::unique_ptr<TPostBeam> beam(Level(f, 3.0));

  TFramePart storey(1, "Piano 1", 1);
  TPillarsPart lines(1, "Pilastrate", 2);
  // Asked while the storey has no level yet, so the refusal comes from the type and not from the
  // band.
  EXPECT_EQ(storey.CanAcceptEntity(pillar.get()), 0);
  EXPECT_EQ(lines.CanAcceptEntity(pillar.get()), 1);
  EXPECT_EQ(lines.CanAcceptEntity(beam.get()), 0);
  EXPECT_EQ(storey.CanAcceptEntity(beam.get()), 1);

  TPillarPart pillarMember(1, "Pilastro 1", 3);
  TBeamPart beamMember(1, "Trave 1", 4);
  TPart plain("x", 5, 0, 1);
  TPostFemPart post(1, "y", 6, 0);
  // Sub-parts follow the same split as elements: the pillars part takes pillar members and no beam
  // members, and a storey takes none of the three offered below.
  EXPECT_EQ(lines.CanAcceptSubPart(&pillarMember), 1);
  EXPECT_EQ(lines.CanAcceptSubPart(&beamMember), 0);
  TFramePart other(1, "Piano 2", 7);
  EXPECT_EQ(other.CanAcceptSubPart(&pillarMember), 0);
  EXPECT_EQ(other.CanAcceptSubPart(&plain), 0);
  EXPECT_EQ(other.CanAcceptSubPart(&post), 0);

  // Members take whole trees of material parts only.
  TMaterialFemPart leaf("m", 8, 0);
  EXPECT_EQ(beamMember.CanAcceptSubPart(&leaf), 1);
  EXPECT_EQ(pillarMember.CanAcceptSubPart(&leaf), 1);
  EXPECT_EQ(beamMember.CanAcceptSubPart(&plain), 0);
  TMaterialFemPart withStorey("n", 9, 0);
  // The new storey is handed over to the material part. One part of another kind inside it is
  // enough to have the whole tree refused, so the check has to go down through the sub-parts.
  withStorey.AddSubPart(new TFramePart(1, "Piano 3", 10));
  EXPECT_EQ(beamMember.CanAcceptSubPart(&withStorey), 0);
  TMaterialFemPart nested("o", 11, 0);
  nested.AddSubPart(new TMaterialFemPart("p", 12, 0));
  EXPECT_EQ(beamMember.CanAcceptSubPart(&nested), 1);
}

// To continue a beam member, an element must share an end node with it and run in the same
// direction. The elements offered below each keep or break one of these conditions.
TEST(PartRules, BeamMemberTakesOnlyWhatContinuesIt)
{
  Frame f;
  const int a = f.Node(0, 0, 3), b = f.Node(2, 0, 3), c = f.Node(4, 0, 3), d = f.Node(2, 2, 3),
            e = f.Node(9, 0, 3), g = f.Node(2, 0, 6);
  TBeamPart member(1, "Travata 1", 1);
  TPostBeam* first = f.Beam(a, b, false);
  // straight joins at b and runs on along x. across and up also start at b but turn by 90 degrees.
  // apart lies on the same line but begins at c, which first does not touch.
  std::unique_ptr<TPostBeam> straight(f.Beam(b, c, false)), across(f.Beam(b, d, false)),
      apart(f.Beam(c, e, false)), up(f.Beam(b, g, false));
  EXPECT_EQ(member.CanAcceptEntity(across.get()), 1); // an empty member takes any beam
  // The member takes over first, which is why it is a plain pointer while the beams merely offered
  // stay in unique_ptrs.
  member.AddEntity(first);
  EXPECT_EQ(member.CanAcceptEntity(straight.get()), 1);
  EXPECT_EQ(member.CanAcceptEntity(across.get()), 0);
  EXPECT_EQ(member.CanAcceptEntity(apart.get()), 0);
  EXPECT_EQ(member.CanAcceptEntity(up.get()), 0);
  TPillarPart pillars(1, "Pilastro 1", 2);
  EXPECT_EQ(pillars.CanAcceptEntity(up.get()), 0); // not typed as a pillar yet
  up->SetMemberType(kMemberPillar);
  EXPECT_EQ(pillars.CanAcceptEntity(up.get()), 1);
}

// A member of n beams has 2n slots, a start and an end for each beam. A joint thus owns two, and
// the lookup gives the lower: with three beams the joints hold 1 and 2, then 3 and 4, and the
// nodes read 0, 1, 3, 5.
TEST(LinearPart, NodesAreNumberedTwoPerJoint)
{
  struct Case {
    int beams;
    std::vector<int> indices;
  } cases[] = {{1, {0, 1}}, {2, {0, 1, 3}}, {3, {0, 1, 3, 5}}};
  for (const Case& c : cases) {
    Frame f;
    TBeamPart member(1, "Travata 1", 1);
    std::vector<int> nodes{f.Node(0, 0, 0)};
    for (int i = 1; i <= c.beams; ++i) {
      nodes.push_back(f.Node(i, 0, 0));
      member.AddEntity(f.Beam(nodes[size_t(i - 1)], nodes[size_t(i)], false));
    }
    for (size_t i = 0; i < nodes.size(); ++i)
      EXPECT_EQ(member.GetNodeIndex(f.model.GetNodes()[size_t(nodes[i])]), c.indices[i])
          << c.beams << " " << i;
    EXPECT_EQ(member.GetNodeIndex(nullptr), -1);
  }
}

TEST(LinearPart, NamesOfNodesLiveAtTheirIndices)
{
  Frame f;
  TBeamPart member(1, "Travata 1", 1);
  const int a = f.Node(0, 0, 0), b = f.Node(1, 0, 0), c = f.Node(2, 0, 0), stray = f.Node(5, 5, 5);
  member.AddEntity(f.Beam(a, b, false));
  member.AddEntity(f.Beam(b, c, false));
  TNode* far = f.model.GetNodes()[size_t(c)];
  std::string name = "old";
  // A lookup that finds no name returns 0 and empties the string, so the caller is not left with
  // the old text.
  EXPECT_EQ(member.GetNodeName(far, name), 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(member.SetNodeName(far, "B"), 1);
  // Node c is the end of the second beam, slot 3, so naming it makes the list 4 long, with the
  // unnamed slots left empty.
  EXPECT_EQ(member.GetNodeNames().size(), 4u);
  EXPECT_EQ(member.GetNodeName(far, name), 1);
  EXPECT_EQ(name, "B");
  // The joint has a slot but no name; a node off the member has none.
  EXPECT_EQ(member.GetNodeName(f.model.GetNodes()[size_t(b)], name), 0);
  EXPECT_EQ(member.SetNodeName(f.model.GetNodes()[size_t(stray)], "X"), 0);
}

// Converts both ways between a station on the whole member and a beam with a local distance, by
// summing the lengths of the beams in front: they start at 0, 2 and 5 and the member ends at 9.
TEST(LinearPart, AbscissaeAlongCollinearBeamsOfTwoThreeAndFourMetres)
{
  Frame f;
  TBeamPart member(1, "Travata 1", 1);
  const int n0 = f.Node(0, 0, 0), n1 = f.Node(2, 0, 0), n2 = f.Node(5, 0, 0), n3 = f.Node(9, 0, 0);
  TPostBeam* beams[] = {f.Beam(n0, n1, false), f.Beam(n1, n2, false), f.Beam(n2, n3, false)};
  for (TPostBeam* b : beams)
    member.AddEntity(b);
  // A station on a joint goes to the beam that ends there, so 5 is 3 along the second beam and not
  // 0 along the third. 5.5 gives 5.5 - 5 = 0.5. Just past the end nothing is found, the beam is
  // null and x is 0. A station before the start stays on the first beam with a negative x.
  struct Case {
    double a;
    int found;
    int beam;
    double x;
  } cases[] = {{5, 1, 1, 3}, {5.5, 1, 2, 0.5}, {9, 1, 2, 4}, {9 + 1e-6, 0, -1, 0}, {-0.5, 1, 0, -0.5}};
  for (const Case& c : cases) {
    TPostBeam* beam = nullptr;
    double x = -1;
    EXPECT_EQ(member.FindBeamAt(c.a, beam, x), c.found) << c.a;
    EXPECT_EQ(beam, c.beam < 0 ? nullptr : beams[c.beam]) << c.a;
    EXPECT_DOUBLE_EQ(x, c.x) << c.a;
  }
  double a = -1;
  // The lengths in front come to 2 + 3, plus 1.5 along the third beam, giving 6.5.
  EXPECT_EQ(member.GetAbscissa(beams[2], 1.5, a), 1);
  EXPECT_DOUBLE_EQ(a, 6.5);
  // Refusals leave the abscissa as it was.
  EXPECT_EQ(member.GetAbscissa(beams[2], 4.5, a), 0);
  EXPECT_EQ(member.GetAbscissa(beams[2], -1e-6, a), 0);
  EXPECT_EQ(member.GetAbscissa(nullptr, 1, a), 0);
  // It spans the same end nodes as the member but was never added. Belonging is decided by the
  // list of beams, not by position.
  std::unique_ptr<TPostBeam> outside(f.Beam(n0, n3, false));
  EXPECT_EQ(member.GetAbscissa(outside.get(), 1, a), 0);
  EXPECT_DOUBLE_EQ(a, 6.5);
  EXPECT_EQ(member.GetBeamIndex(beams[1]), 1);
  EXPECT_EQ(member.GetBeamIndex(outside.get()), -1);
  double lowest, highest;
  EXPECT_EQ(member.GetLevelRange(lowest, highest), 1);
}

// 5000 elements of 0.1 m: each length is computed from coordinates and a
// little off 0.1, their sum a little off 500. Stations at the nominal ends
// are on the member, clamped to the element they end.
TEST(LinearPart, NominalStationsOfALongLineOfShortElements)
{
  Frame f;
  TBeamPart member(1, "Travata 1", 1);
  constexpr int kCount = 5000;
  std::vector<TPostBeam*> beams;
  int previous = f.Node(0, 0, 0);
  for (int i = 1; i <= kCount; ++i) {
    const int next = f.Node(0.1 * i, 0, 0);
    beams.push_back(f.Beam(previous, next, false));
    member.AddEntity(beams.back());
    previous = next;
  }
  TPostBeam* last = beams.back();
  ASSERT_NE(last->GetLength(), 0.1) << "the case needs a computed length off 0.1";
  // Adds in the member's own order, since floating-point sums depend on it and the result is
  // compared closely with the member's.
  double total = 0;
  for (TPostBeam* b : beams)
    total += b->GetLength();
  double a = -1;
  // The nominal 0.1 may lie slightly beyond the last element's computed length. It is accepted and
  // clamped, so the station is the exact total and not a little more.
  ASSERT_EQ(member.GetAbscissa(last, 0.1, a), 1);
  EXPECT_DOUBLE_EQ(a, total);
  // A negative distance of 1e-12 is taken as rounding and becomes 0, whereas the -1e-6 of the
  // previous test is refused; the tolerance lies between the two.
  ASSERT_EQ(member.GetAbscissa(beams.front(), -1e-12, a), 1);
  EXPECT_EQ(a, 0);
  TPostBeam* found = nullptr;
  double x = -1;
  // 500 may exceed the summed length by rounding and must still fall on the last element. A
  // millimetre further, below, is truly off the member.
  ASSERT_EQ(member.FindBeamAt(500.0, found, x), 1);
  EXPECT_EQ(found, last);
  EXPECT_NEAR(x, last->GetLength(), 1e-9);
  EXPECT_EQ(member.FindBeamAt(500.001, found, x), 0);
}

// A kind given to the constructor is final: the setter returns 0 and changes nothing. A part made
// without one accepts it. Readers depend on the second form, since they start from a default
// object.
TEST(PostFemPart, MaterialKindIsSetOnce)
{
  TPostFemPart part(1, "x", 1, 0);
  EXPECT_EQ(part.SetMaterialKind(2), 0);
  EXPECT_EQ(part.GetMaterialKind(), 1);
  TPostFemPart blank;
  EXPECT_EQ(blank.GetFlags() & pfFemPart, pfFemPart);
  EXPECT_EQ(blank.SetMaterialKind(2), 1);
  EXPECT_EQ(blank.GetMaterialKind(), 2);
  TMaterialFemPart material("Acciaio", 1, 3);
  // A material part carries the same flag but reports kind -1, so the flag alone does not promise
  // a usable kind.
  EXPECT_EQ(material.GetFlags() & pfFemPart, pfFemPart);
  EXPECT_EQ(material.GetMaterialKind(), -1);
}

TEST(FramePart, PlanFrameStartsAtTheLowestCornerOfItsBeams)
{
  Frame f;
  TFramePart storey(1, "Piano 1", 1);
  storey.AddEntity(f.Beam(T3DPoint(2, 1, 3), T3DPoint(6, 1, 3), false));
  storey.AddEntity(f.Beam(T3DPoint(2, 1, 3), T3DPoint(2, 5, 3), false));
  TTrfMatrix frame;
  storey.GetPlanFrame(frame);
  // The origin is a corner of the beams' plan (2..6, 1..5) at their level,
  // and the frame's X and Y lie in the plan.
  const double x = frame.m[12], y = frame.m[13], z = frame.m[14];
  EXPECT_TRUE(std::fabs(x - 2) < 1e-12 || std::fabs(x - 6) < 1e-12) << x;
  EXPECT_TRUE(std::fabs(y - 1) < 1e-12 || std::fabs(y - 5) < 1e-12) << y;
  EXPECT_NEAR(z, 3, 1e-12);
  EXPECT_NEAR(frame.m[2], 0, 1e-12);
  EXPECT_NEAR(frame.m[6], 0, 1e-12);
}

namespace {

class PartArchive : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Clears whatever an earlier test left before building the managers again, so versions and
    // registrations start afresh. The manager must exist before the part classes are put into it.
    FreeClassManagers();
    CreateMaterialClassManager();
    RegisterStructuralPartClasses();
  }
  void TearDown() override { FreeClassManagers(); }

  static std::vector<std::uint8_t> Stored(const CObject& object)
  {
    CArchive out;
    WriteObjectById(out, object);
    return out.Bytes();
  }
  // Classes that no manager holds are stored in place.
  static std::vector<std::uint8_t> Raw(const TPart& part)
  {
    // Writes the record alone, without the leading class identifier. Serialize is not const
    // because it also reads; the cast holds here because this archive writes.
    CArchive out;
    const_cast<TPart&>(part).Serialize(out);
    return out.Bytes();
  }
  template <class T> static std::unique_ptr<T> Read(const std::vector<std::uint8_t>& bytes)
  {
    // A temporary T supplies the runtime class the reader is to expect. The check for leftover
    // bytes applies to every record read through this helper.
    CArchive in(bytes);
    auto object = ReadObjectById<T>(in, T().GetRuntimeClass());
    EXPECT_EQ(in.Remaining(), 0u);
    return object;
  }
  static void SetVersion(int version) { GetClassManager(kMaterialManagerNumber)->SetFileVersion(version); }
};

std::vector<std::uint8_t> Tail(const std::vector<std::uint8_t>& bytes, size_t n)
{
  // n must not exceed the size, or the range would begin before the buffer.
  return {bytes.end() - long(n), bytes.end()};
}

template <class T> std::vector<std::uint8_t> Le(T value)
{
  std::vector<std::uint8_t> out(sizeof value);
  // Copies the value in memory order, so the result is little-endian, as the files are, when the
  // host is.
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

} // namespace

// Positions are part of the file format, because stored objects name their class by them. Each
// identifier is checked both ways: from class to number, and from number to a newly created object
// of that class.
TEST_F(PartArchive, ClassesSitAtTheirPositionsOfManagerFour)
{
  struct Case {
    const CRuntimeClass* cls;
    int position;
  } cases[] = {{RUNTIME_CLASS(TMaterialFemPart), 11},
               {RUNTIME_CLASS(TFramePart), 12},
               {RUNTIME_CLASS(TBeamPart), 13},
               {RUNTIME_CLASS(TPillarPart), 14},
               {RUNTIME_CLASS(TPillarsPart), 52}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindClassManagerFor(c.cls), (4 << 24) | c.position) << c.cls->m_lpszClassName;
    std::unique_ptr<CObject> made(ClassFromId((4 << 24) | c.position)->CreateObject());
    EXPECT_EQ(made->GetRuntimeClass(), c.cls);
  }
}

TEST_F(PartArchive, EachClassStoresItsOwnFieldsAfterThePart)
{
  TFramePart storey(1, "Piano 1", 5);
  Frame f;
  // Called for its effect on the band, which becomes 3.0 to 3.0. The beam is destroyed at the end
  // of this statement; the storey keeps the levels, not the beam.
  storey.CanAcceptEntity(std::unique_ptr<TPostBeam>(Level(f, 3.0)).get());
  // The last 24 bytes of a storey: kind 1, a settings id of -1 because none is set, then the
  // lowest and highest levels as doubles.
  std::vector<std::uint8_t> tail = Le<std::int32_t>(1);
  for (auto b : {Le<std::int32_t>(-1), Le(3.0), Le(3.0)})
    tail.insert(tail.end(), b.begin(), b.end());
  const auto bytes = Stored(storey);
  EXPECT_EQ(Tail(bytes, tail.size()), tail);
  auto back = Read<TFramePart>(bytes);
  EXPECT_EQ(back->GetName(), "Piano 1");
  EXPECT_EQ(back->GetId(), 5);
  EXPECT_EQ(back->GetMaterialKind(), 1);
  EXPECT_EQ(back->GetLowestLevel(), 3.0);
  EXPECT_EQ(back->GetFlags() & pfFemPart, pfFemPart);

  TBeamPart member(2, "Travata 3", 6);
  member.SetLabel("3");
  const int a = f.Node(0, 0, 0), b = f.Node(1, 0, 0);
  member.AddEntity(f.Beam(a, b, false));
  // The node ends the only beam and so has slot 1. Slot 0 must be stored too, as an empty name, to
  // keep "B" at its index.
  member.SetNodeName(f.model.GetNodes()[size_t(b)], "B");
  const auto memberBytes = Stored(member);
  // Label "3", then two names "" and "B".
  const std::vector<std::uint8_t> names{1, '3', 2, 0, 0, 1, 'B'};
  EXPECT_EQ(Tail(memberBytes, names.size()), names);
  auto memberBack = Read<TBeamPart>(memberBytes);
  EXPECT_EQ(memberBack->GetLabel(), "3");
  EXPECT_EQ(memberBack->GetNodeNames(), (std::vector<std::string>{"", "B"}));

  TMaterialFemPart material("Cls", 7, 3);
  const auto materialBytes = Stored(material);
  // A material part ends with its marker word, 0 unless one was read.
  EXPECT_EQ(Tail(materialBytes, 4), Le<std::int32_t>(0));
  EXPECT_EQ(Read<TMaterialFemPart>(materialBytes)->GetName(), "Cls");
  auto lines = Read<TPillarsPart>(Stored(TPillarsPart(0, "Pilastrate", 8)));
  EXPECT_EQ(lines->GetMaterialKind(), 0);
}

// Imitates older files by cutting the last field off a current record and lowering the version to
// one below the one that brought it in. The missing field must then read as its default.
TEST_F(PartArchive, OlderFilesLackTheMarkerAndTheSettings)
{
  TMaterialFemPart material("Acciaio", 1, 0);
  auto bytes = Stored(material);
  // Takes off the marker word, the last 4 bytes. The result serves as the old form and as the base
  // for a record with another marker.
  bytes.resize(bytes.size() - 4);
  // A marker that is not 0 sets the mark on the part.
  auto marked = bytes;
  for (auto b : Le<std::int32_t>(9))
    marked.push_back(b);
  auto withMarker = Read<TMaterialFemPart>(marked);
  EXPECT_EQ(withMarker->GetMarkerWord(), 9);
  EXPECT_EQ(withMarker->GetFlags() & pfMarked, pfMarked);
  // Set only now, since the marked record above has the extra word and would leave 4 bytes unread
  // under the older rules.
  SetVersion(kMarkerWordFrom - 1);
  auto old = Read<TMaterialFemPart>(bytes);
  EXPECT_EQ(old->GetMarkerWord(), 0);
  EXPECT_EQ(old->GetFlags() & pfMarked, 0);

  SetVersion(0x091215);
  auto postBytes = Raw(TPostFemPart(1, "x", 2, 0));
  postBytes.resize(postBytes.size() - 4); // no settings id
  SetVersion(kPartSettingFrom - 1);
  TPostFemPart oldPost;
  // The part is read directly because its record was written without an identifier.
  CArchive in(postBytes);
  oldPost.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(oldPost.GetMaterialKind(), 1);
  EXPECT_EQ(oldPost.GetPartSetting(), nullptr);
}

TEST_F(PartArchive, BadRecordsAreRefusedWholeAndChangeNothing)
{
  const auto good = Raw(TFramePart(1, "Piano 1", 5));
  // The two levels are the last two doubles of a storey's record, 16 bytes.
  const size_t levels = good.size() - 16;
  auto withLevels = [&](double lowest, double highest) {
    auto bytes = good;
    std::memcpy(bytes.data() + levels, &lowest, 8);
    std::memcpy(bytes.data() + levels + 8, &highest, 8);
    return bytes;
  };
  auto hugeNames = Raw(TLinearPart(1, "Travata 1", 6, 7));
  hugeNames.resize(hugeNames.size() - 1); // the empty count
  for (std::uint8_t b : {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80})
    hugeNames.push_back(b);
  // Replaces the settings id by that of the class at position 47, which is registered by name but
  // has no function to create it, so a reader has to test for that before calling.
  auto nameOnlySetting = Raw(TPostFemPart(1, "x", 2, 0));
  nameOnlySetting.resize(nameOnlySetting.size() - 4);
  for (auto b : Le<std::int32_t>((4 << 24) | 47))
    nameOnlySetting.push_back(b);
  auto unknownSetting = nameOnlySetting;
  // The low byte of the identifier comes first, so this changes the position to 0x7F and keeps
  // manager 4.
  unknownSetting[unknownSetting.size() - 4] = 0x7F;
  // A class that reads well, but is no settings class.
  auto partAsSetting = Raw(TPostFemPart(1, "x", 2, 0));
  partAsSetting.resize(partAsSetting.size() - 4);
  for (auto b : Le<std::int32_t>((4 << 24) | 11))
    partAsSetting.push_back(b);
  // The inner record is complete, so creating and reading the object succeeds. Only a check of its
  // type against the settings class can refuse it.
  const auto inner = Raw(TMaterialFemPart("m", 3, 0));
  partAsSetting.insert(partAsSetting.end(), inner.begin(), inner.end());

  enum Kind { storey, member, post };
  struct Case {
    const char* name;
    Kind kind;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"not-a-number level", storey, withLevels(std::nan(""), 3.0)},
      {"infinite level", storey, withLevels(3.0, HUGE_VAL)},
      {"cut short", storey, {good.begin(), good.end() - 3}},
      {"2^31 node names", member, hugeNames},
      {"name-only settings class", post, nameOnlySetting},
      {"unknown settings class", post, unknownSetting},
      {"a part as settings", post, partAsSetting},
  };
  // Makes sure position 47 is still the class the case relies on; the last line of the test
  // confirms that it still cannot be created.
  ASSERT_STREQ(GetMaterialClass(47)->m_lpszClassName, "TConcretePartSetting");
  for (const Case& c : cases) {
    // The targets have names ending in 9, id 9 and kind 2, none of which the bad records contain.
    // A reader that assigned fields before the failing one would be seen in the checks below.
    TFramePart frame(2, "Piano 9", 9);
    TLinearPart linear(2, "Travata 9", 9, 7);
    TPostFemPart plain(2, "Piano 9", 9, 0);
    TPostFemPart* part = c.kind == storey ? &frame : c.kind == member ? &linear : &plain;
    CArchive in(c.bytes);
    EXPECT_THROW(part->Serialize(in), CArchiveException) << c.name;
    EXPECT_EQ(part->GetName().back(), '9') << c.name;
    EXPECT_EQ(part->GetId(), 9) << c.name;
    EXPECT_EQ(part->GetMaterialKind(), 2) << c.name;
  }
  EXPECT_EQ(GetMaterialClass(47)->m_pfnCreateObject, nullptr);
}

// Similar members are of the same class and hold the same number of elements; name and id do not
// count. The two empty beam members match, the one with a beam does not, nor does an empty pillar,
// asked from either side. A member is not similar to itself, so a search among its siblings does
// not return it.
TEST(LinearPart, SimilarMembersAreOfOneClassAndSize)
{
  Frame f;
  TBeamPart a(1, "Trave 1", 1), b(1, "Trave 2", 2), c(1, "Travata 3", 3);
  TPillarPart p(1, "Pilastro 1", 4);
  c.AddEntity(Level(f, 3.0));
  EXPECT_EQ(a.IsSimilar(&a), 0);
  EXPECT_EQ(a.IsSimilar(&b), 1);
  EXPECT_EQ(a.IsSimilar(&c), 0);
  EXPECT_EQ(a.IsSimilar(&p), 0);
  EXPECT_EQ(p.IsSimilar(&a), 0);
}
