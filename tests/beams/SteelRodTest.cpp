// Bars and their rod groups: end treatments and lengths by hand geometry,
// labels, marks and colours, the file form with its version gates and
// damaged files, links to beams, plan paths and the editing operations.
#include "beams/SteelRod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BeamFixture.h"
#include "RodFixture.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "foundation/RodGroupArray.h"
#include "materials/MaterialClassManager.h"
#include "materials/RodPoser.h"
#include "materials/SteelCover.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"

namespace {

constexpr int kBottom = 0x8001;
// A bar key carries the side code in its upper sixteen bits and the bar's number in its row below,
// so kBottomBar | 2 is bar 2 of the bottom row. With bit 31 set the literal has to be unsigned,
// and the cast gives the negative int that the keys are compared as.
constexpr int kBottomBar = int(0x80010000u);

// The failure line reported lies in this helper, so the text in what is the one thing that tells
// which caller's point was off.
void ExpectPoint(const T3DPoint& p, double x, double y, double z, const char* what)
{
  EXPECT_NEAR(p.x, x, 1e-12) << what;
  EXPECT_NEAR(p.y, y, 1e-12) << what;
  EXPECT_NEAR(p.z, z, 1e-12) << what;
}

// A group of two pieces (0,0,0) -> (0,0,5) with a bottom bar.
std::unique_ptr<TSRGroup> TwoPieces(double length = 5.0)
{
  auto g = std::make_unique<TSRGroup>();
  // The default frame makes the piece coordinates model coordinates as well, which is why the
  // tests can read expected points straight off z.
  g->Init(T3DFrame(), {Piece(0, 0, 0), Piece(0, 0, length, rpSection | rpLast)},
          {Bar(0, -0.212, 16, kBottomBar)});
  return g;
}

// Legs left out are zero, which describes a plain extension.
SRodEnd End(int flags, double extension, double bend = 0, double back = 0)
{
  SRodEnd r;
  r.Flags = flags;
  r.Extension = extension;
  r.BendLeg = bend;
  r.ReturnLeg = back;
  return r;
}

// The archive decides the direction: one built without bytes stores, one built from bytes loads.
// Serialize serves both, hence the non-const reference.
std::vector<std::uint8_t> Store(TSteelRod& rod)
{
  CArchive out;
  rod.Serialize(out);
  return out.Bytes();
}

} // namespace

TEST(RodGroup, EndTreatments)
{
  // A straight start extension: one hook piece before the start.
  auto g = TwoPieces();
  // The extension runs outwards along the bar, so the new piece lies at z = -0.3 and goes in front
  // of the laid start. GetLength(true) counts it (5.3), GetLength(false) measures the laid bar
  // alone (5.0).
  ASSERT_TRUE(g->ApplyEnd(nullptr, 0, End(reStraight, 0.3)));
  ASSERT_EQ(g->Pieces.size(), 3u);
  ExpectPoint(g->Pieces[0].Point, 0, 0, -0.3, "hook");
  EXPECT_EQ(g->Pieces[0].Flags, rpHook);
  EXPECT_NEAR(g->GetLength(true), 5.3, 1e-12);
  EXPECT_NEAR(g->GetLength(false), 5.0, 1e-12);
  SRodEnd r;
  EXPECT_TRUE(g->GetEndRecord(0, r));
  EXPECT_EQ(r.Extension, 0.3);

  // A bend at the end of a bottom bar turns up into the section.
  g = TwoPieces();
  // From the laid end at z = 5 the extension of 0.2 sets the knee at 5.2, the leg of 0.3 rises in
  // y, and the return leg of 0.1 runs back to z = 5.1. That is three new pieces and a length of 5
  // + 0.2 + 0.3 + 0.1 = 5.6.
  ASSERT_TRUE(g->ApplyEnd(nullptr, 1, End(reBend, 0.2, 0.3, 0.1)));
  ASSERT_EQ(g->Pieces.size(), 5u);
  // The hook flag sits on the piece where a hook stretch begins. At this end that is the laid end
  // point itself, while at the start it is the added piece.
  EXPECT_EQ(g->Pieces[1].Flags & rpHook, rpHook);
  ExpectPoint(g->Pieces[2].Point, 0, 0, 5.2, "knee");
  EXPECT_EQ(g->Pieces[2].Flags, 0x6);
  ExpectPoint(g->Pieces[3].Point, 0, 0.3, 5.2, "tip");
  EXPECT_EQ(g->Pieces[3].Flags, 0x2);
  ExpectPoint(g->Pieces[4].Point, 0, 0.3, 5.1, "return end");
  EXPECT_EQ(g->Pieces[4].Flags, 0x22);
  EXPECT_NEAR(g->GetLength(true), 5.6, 1e-12);
  // Taking the hooks off gives the laid path back.
  EXPECT_TRUE(g->RemoveHooks(1));
  EXPECT_NEAR(g->GetLength(true), 5.0, 1e-12);
  EXPECT_TRUE(g->EndRecord.IsEmpty());

  struct Case {
    const char* what;
    int end;
    SRodEnd record;
    size_t pieces;
  };
  // The two ends differ when there is no leg: the start drops the extension altogether, the end
  // still adds its knee at 5.2. Without an extension the last piece serves as the knee, so the tip
  // is the one piece added.
  const Case cases[] = {
      {"start bend without a leg adds nothing", 0, End(reBend, 0.2, 0, 0), 2},
      {"end bend without a leg adds the knee", 1, End(reBend, 0.2, 0, 0), 3},
      {"start bend: return, tip, knee", 0, End(reBend, 0.2, 0.3, 0.1), 5},
      {"end bend without extension marks the last piece", 1, End(reBend, 0, 0.3, 0), 3},
  };
  for (const Case& c : cases) {
    g = TwoPieces();
    // The result is true even for the case that adds no piece, so it cannot be used to tell
    // whether the path grew.
    EXPECT_TRUE(g->ApplyEnd(nullptr, c.end, c.record)) << c.what;
    EXPECT_EQ(g->Pieces.size(), c.pieces) << c.what;
  }
  // A negative extension shortens the bar at that end.
  g = TwoPieces();
  // The end piece moves from 5.0 to 5.0 - 0.5 = 4.5 and becomes the knee itself, with no extra
  // piece at the old end.
  g->ApplyEnd(nullptr, 1, End(reBend, -0.5, 0.3, 0));
  ExpectPoint(g->Pieces[1].Point, 0, 0, 4.5, "moved end");
  EXPECT_EQ(g->Pieces[1].Flags & (rpHook | rpKnee), rpHook | rpKnee);

  // A group without pieces has no end to treat, and both calls report this by false.
  TSRGroup lone;
  EXPECT_FALSE(lone.ApplyEnd(nullptr, 0, End(reStraight, 0.3)));
  EXPECT_FALSE(lone.GetEndRecord(0, r));
}

TEST(RodGroup, RoundingAndFitting)
{
  struct Round {
    const char* what;
    double laid, step;
    bool start, end;
    double length, startExtension, endExtension;
  };
  // The length with hooks goes up to the next multiple of the step. 5.5 + 0.3 = 5.8 lacks 0.2,
  // which turns the start extension into 0.5; 5.2 + 0.3 + 0.3 = 5.8 lacks the same 0.2, shared as
  // 0.1 for each end. A bar without end records has nothing to lengthen and stays at 5.8.
  const Round rounds[] = {
      {"start adjustable", 5.5, 0.5, true, false, 6.0, 0.5, 0},
      {"both adjustable share", 5.2, 0.5, true, true, 6.0, 0.4, 0.4},
      {"exact multiple adds nothing", 5.7, 0.5, false, true, 6.0, 0, 0.3},
      {"neither adjustable", 5.8, 0.5, false, false, 5.8, 0, 0},
  };
  for (const Round& c : rounds) {
    auto g = TwoPieces(c.laid);
    if (c.start)
      g->ApplyEnd(nullptr, 0, End(reStraight, 0.3));
    if (c.end)
      g->ApplyEnd(nullptr, 1, End(reStraight, 0.3));
    // The result is 1 for all four bars, including those whose length stays as it was.
    EXPECT_EQ(g->RoundLength(nullptr, c.step), 1);
    EXPECT_NEAR(g->GetLength(true), c.length, 1e-9) << c.what;
    EXPECT_NEAR(g->StartRecord.Extension, c.startExtension, 1e-9) << c.what;
    EXPECT_NEAR(g->EndRecord.Extension, c.endExtension, 1e-9) << c.what;
  }

  const double lengths[] = {6, 12};
  // Fitting works differently from rounding: the laid end moves and the extension stays. 5.68 +
  // 0.3 = 5.98 is 0.02 short of the listed 6, so the end goes to 5.70 with its 0.3 kept.
  auto g = TwoPieces(5.68);
  g->ApplyEnd(nullptr, 1, End(reStraight, 0.3));
  ASSERT_TRUE(g->FitLength(nullptr, lengths, 2));
  EXPECT_NEAR(g->GetLength(true), 6.0, 1e-9);
  EXPECT_NEAR(g->EndPoint.z, 5.70, 1e-9) << "the end moves by 0.02";
  EXPECT_NEAR(g->EndRecord.Extension, 0.3, 1e-12);
  // Within 1 mm above a listed length it fits already.
  g = TwoPieces(5.7005);
  // The length is 5.7005 + 0.3 = 6.0005, half a millimetre over 6. False therefore means that
  // nothing was moved, the same answer as for a bar with no adjustable end below.
  g->ApplyEnd(nullptr, 1, End(reStraight, 0.3));
  EXPECT_FALSE(g->FitLength(nullptr, lengths, 2));
  // Both adjustable: half at each end.
  g = TwoPieces(5.38);
  // 5.38 + 0.3 + 0.3 = 5.98 again lacks 0.02. The start moves back by 0.01 and the end forward by
  // 0.01, both extensions staying in place.
  g->ApplyEnd(nullptr, 0, End(reStraight, 0.3));
  g->ApplyEnd(nullptr, 1, End(reStraight, 0.3));
  ASSERT_TRUE(g->FitLength(nullptr, lengths, 2));
  EXPECT_NEAR(g->StartPoint.z, -0.01, 1e-9);
  EXPECT_NEAR(g->EndPoint.z, 5.39, 1e-9);
  EXPECT_NEAR(g->GetLength(true), 6.0, 1e-9);
  g = TwoPieces(5.0);
  EXPECT_FALSE(g->FitLength(nullptr, lengths, 2)) << "no adjustable end";
}

TEST(RodGroup, Splitting)
{
  auto g = TwoPieces(10);
  TRodPieceArray first, second;
  T3DFrame frame;
  // Uncentred, the first part ends exactly at the given length and the overlap of 1.0 does not
  // show in the pieces. The second part gets a frame of its own with its origin at the split, so
  // its pieces run from 0 to 4 instead of from 6 to 10.
  ASSERT_TRUE(g->SplitAt(6, first, second, 1.0, false, frame));
  ASSERT_EQ(first.size(), 2u);
  ExpectPoint(first.back().Point, 0, 0, 6, "split point");
  EXPECT_EQ(first.back().Flags, rpSection);
  ASSERT_EQ(second.size(), 2u);
  ExpectPoint(second.front().Point, 0, 0, 0, "second starts at 0");
  ExpectPoint(second.back().Point, 0, 0, 4, "second end");
  ExpectPoint(frame.GetOrigin(), 0, 0, 6, "second frame");
  // Centred: half the overlap before the length.
  ASSERT_TRUE(g->SplitAt(6, first, second, 1.0, true, frame));
  ExpectPoint(first.back().Point, 0, 0, 5.5, "centred");

  // On a piece point: no split piece on that side.
  auto three = std::make_unique<TSRGroup>();
  // The split at 4 falls on the middle piece, which then ends the first part and starts the
  // second. Adding a split piece as well would give three pieces on a side and a stretch of zero
  // length.
  three->Init(T3DFrame(), {Piece(0, 0, 0), Piece(0, 0, 4), Piece(0, 0, 10)}, {Bar(0, 0, 16, 0)});
  ASSERT_TRUE(three->SplitAt(4, first, second, 0, false, frame));
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 2u);

  struct Refused {
    const char* what;
    double at, overlap;
    bool centred;
  };
  // The split must lie strictly inside the bar after centring. At 0.4 with an overlap of 1.0 it
  // moves to 0.4 - 0.5 = -0.1, before the start.
  const Refused refused[] = {
      {"at the start", 0, 0, false},
      {"before the start when centred", 0.4, 1.0, true},
      {"beyond the end", 10.5, 0, false},
  };
  for (const Refused& c : refused)
    EXPECT_FALSE(g->SplitAt(c.at, first, second, c.overlap, c.centred, frame)) << c.what;
  // Inside a hook stretch.
  g->ApplyEnd(nullptr, 0, End(reStraight, 0.5));
  // The distance is counted from the outer tip of the hook, so 0.2 lies within the 0.5 extension.
  // Counted from the laid start it would be an ordinary split point.
  EXPECT_FALSE(g->SplitAt(0.2, first, second, 0, false, frame));
}

TEST(SteelRod, SplitIntoTwoLappedBars)
{
  auto rod = StraightRod(0, 10, {Bar(0, -0.212, 16, kBottomBar)});
  rod->SetName("3");
  rod->SideCode = kBottom;
  // SplitAt hands back two new rods as plain pointers that belong to the caller, so they go into
  // owners at once.
  TSteelRod* out[2] = {};
  ASSERT_TRUE(rod->SplitAt(6, out, 1.0, false));
  std::unique_ptr<TSteelRod> a(out[0]), b(out[1]);
  // Each part gets half the overlap as a straight extension at the cut: 6 + 0.5 and 4 + 0.5.
  // Together that is 11, the 10 m bar plus the 1 m lap, while the laid lengths still add up to 10.
  EXPECT_NEAR(a->GetLength(true), 6.5, 1e-12);
  EXPECT_NEAR(b->GetLength(true), 4.5, 1e-12);
  EXPECT_NEAR(a->GetLength(false), 6.0, 1e-12);
  EXPECT_EQ(a->Groups[0]->EndRecord.Flags, reStraight);
  EXPECT_EQ(a->Groups[0]->EndRecord.Extension, 0.5);
  EXPECT_EQ(b->Groups[0]->StartRecord.Extension, 0.5);
  T3DPoint p;
  b->GetTerminalPoint(p, 0);
  ExpectPoint(p, 0, 0, -0.5, "second bar's lap");
  // The points are the lap's tip at -0.5, the laid start at 0 and the end at 4, so the last one
  // has index 2.
  EXPECT_EQ(b->GetDefiningPointCount(), 3);
  b->GetEndPoint(p, 2);
  ExpectPoint(p, 0, 0, 4, "last vertex");
  for (TSteelRod* r : {a.get(), b.get()}) {
    EXPECT_EQ(r->GetName(), "3");
    EXPECT_EQ(r->SideCode, kBottom);
  }
  // The second part keeps the model position of the split rod's end.
  EXPECT_NEAR(TransformPointRowMajor(b->Groups[0]->Frame.m, b->Groups[0]->EndPoint).z, 10, 1e-12);
  // A split beyond the bar's 10 m empties the output pointers. The earlier parts are already held
  // by a and b, so nothing is lost by that.
  EXPECT_FALSE(rod->SplitAt(12, out, 1.0, false));
  EXPECT_EQ(out[0], nullptr);
}

TEST(SteelRod, Labels)
{
  struct Case {
    const char* what;
    int side;
    const char* mark;
    std::vector<int> diameters;
    double length;
    int flag;
    const char* label;
  };
  // The literals break off after the two bytes of the diameter sign because a hex escape takes in
  // every hex digit that follows; written in one piece, the 16 would become part of the escape.
  // Equal diameters are counted together in order of first appearance, so 16, 20, 16 reads as two
  // of 16 and one of 20. Lengths are whole centimetres: 4.236 gives 424, 4.235 gives 423.
  const Case cases[] = {
      {"bottom with flag",
       kBottom,
       "3",
       {16, 20, 16},
       4.236,
       1,
       "INF POS.3 2\xC3\xB8"
       "16+1\xC3\xB8"
       "20 L=424"},
      {"bottom without flag",
       kBottom,
       "3",
       {16, 20, 16},
       4.236,
       0,
       "POS.3 2\xC3\xB8"
       "16+1\xC3\xB8"
       "20 L=424"},
      {"top",
       0x8000,
       "A",
       {12},
       2.0,
       1,
       "SUP POS.A 1\xC3\xB8"
       "12 L=200"},
      {"not at one half",
       kBottom,
       "3",
       {16, 20, 16},
       4.235,
       0,
       "POS.3 2\xC3\xB8"
       "16+1\xC3\xB8"
       "20 L=423"},
      {"no mark",
       kBottom,
       nullptr,
       {16, 16},
       3.0,
       1,
       "2\xC3\xB8"
       "16 L=300"},
      {"side faces",
       0x8005,
       nullptr,
       {12, 12, 12},
       3.0,
       1,
       "3+3\xC3\xB8"
       "12 L=300"},
      {"side with mark",
       0x8002,
       "7",
       {20},
       1.0,
       1,
       "POS.7 1\xC3\xB8"
       "20 L=100"},
  };
  // The flag asks for the INF or SUP prefix, but it shows up just for the bottom and top rows with
  // a mark: the unmarked bottom case and the marked side case both pass 1 and get none.
  for (const Case& c : cases) {
    std::vector<SRodDef> bars;
    // The bars may all lie at the same place, since the label depends on their diameters, the
    // mark, the length and the side.
    for (int d : c.diameters)
      bars.push_back(Bar(0, 0, d, c.side << 16));
    auto rod = StraightRod(0, c.length, bars);
    rod->SideCode = c.side;
    if (c.mark)
      rod->SetName(c.mark);
    EXPECT_EQ(rod->BuildLabel(c.flag), c.label) << c.what;
  }
  // The side faces count the first group only.
  auto rod = StraightRod(0, 3, {Bar(0, 0, 12, 0), Bar(0, 0, 12, 0), Bar(0, 0, 12, 0)});
  // The added group holds one 16 mm bar. The label still says 3+3 of 12, whereas the greatest
  // diameter is taken over both groups and becomes 16.
  rod->Groups.push_back(TwoPieces());
  rod->SideCode = 0x8006;
  EXPECT_EQ(rod->BuildLabel(1), "3+3\xC3\xB8"
                                "12 L=300");
  EXPECT_EQ(rod->GetMaxDiameter(), 16);
  // A side code without a name of its own gives an empty text, the same answer as an unset side.
  rod->SideCode = 0x8009;
  EXPECT_EQ(rod->GetPositionText(), "");
  rod->SideCode = kBottom;
  EXPECT_EQ(rod->GetPositionText(), "Inferiore");
  rod->SideCode = -1;
  EXPECT_EQ(rod->GetPositionText(), "") << "an unset side names nothing";
}

TEST(SteelRod, PositionMarksAndColours)
{
  struct Case {
    const char* text;
    bool up;
    const char* next;
  };
  // Numbers count up freely and down to 1. Single letters step by one and stop at a, z and Z,
  // where the mark comes back unchanged. AB comes back as the single letter C, x3 and the empty
  // text restart at 1, and a mark ending in another sign is left alone.
  const Case cases[] = {
      {"12", true, "13"}, {"B", true, "C"}, {"x3", true, "1"}, {"AB", true, "C"},
      {"z", true, "z"},   {"Z", true, "Z"}, {"a", false, "a"}, {"9", true, "10"},
      {"1", false, "1"},  {"", true, "1"},  {"b", false, "a"}, {"3-", true, "3-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextPositionMark(c.text, c.up), c.next) << c.text;

  TSteelRod a, b, c, d;
  a.SetName("z");
  b.SetName("z1");
  c.SetName("4");
  d.SetName("5");
  // A free name is returned as it is. For a taken one the next mark is tried until one is free: 4
  // passes the taken 5 and ends at 6. The letter z has no next mark, so numbers are appended to
  // it, and with z1 taken the result is z2.
  const std::vector<TEntity*> list = {&a, &b, &c, &d};
  struct Unique {
    const char* text;
    const char* name;
  };
  const Unique unique[] = {{"4", "6"}, {"z", "z2"}, {"7", "7"}, {"y", "y"}};
  for (const Unique& u : unique)
    EXPECT_EQ(TSteelRod::MakeUniqueName(u.text, list), u.name) << u.text;
  TSteelRod upper;
  upper.SetName("Z");
  // Both letter cases stop at their last letter, where stepping gives the same taken mark again.
  // Without the appended number the search could not move on.
  for (TSteelRod* taken : {&a, &upper}) {
    const std::vector<TEntity*> one = {taken};
    EXPECT_EQ(TSteelRod::MakeUniqueName(taken->GetName(), one), taken->GetName() + "1");
  }

  // The sequence is state shared by the whole process, so it is reset first to make the result
  // independent of tests that ran earlier.
  ResetColourSequence();
  const std::uint32_t expected[] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00,
                                    0xFF00FF, 0x00FFFF, 0xBF0000, 0x0000BF};
  for (std::uint32_t colour : expected)
    EXPECT_EQ(NextSequenceColour(0), colour);
  for (int i = 8; i < 12; ++i)
    NextSequenceColour(0);
  EXPECT_EQ(NextSequenceColour(0), 0xDF0000u) << "the 13th";
  // Argument 1 returns the current colour without advancing, so it repeats the 13th.
  EXPECT_EQ(NextSequenceColour(1), 0xDF0000u) << "kept";
  ResetColourSequence();
  // After a reset no colour has been drawn yet, and asking to keep the current one gives this
  // separate start value instead of the first colour of the sequence.
  EXPECT_EQ(NextSequenceColour(1), 0xFF000000u);
}

TEST(SteelRod, BarRecordsCountWhole)
{
  // Two bars in the first group and one in the second must give three records, one for each bar
  // and none merged, though all have the same diameter.
  auto rod = StraightRod(0, 5, {Bar(-0.112, -0.212, 16, kBottomBar), Bar(0.112, -0.212, 16, kBottomBar | 2)});
  rod->SideCode = kBottom;
  rod->Groups.push_back(TwoPieces());
  TRodArray out;
  rod->AppendBarPositions(out);
  ASSERT_EQ(out.size(), 3u);
  double area = 0;
  for (const SRodPosition& r : out)
    area += r.GetScaledArea();
  // A 16 mm bar has pi * 0.016 * 0.016 / 4 = 2.01062e-4 square metres, and the sum must be three
  // times that. A record with no area, or one counted for a whole group, would show here.
  EXPECT_NEAR(area, 3 * 2.01062e-4, 1e-9) << "every bar has its area";
  EXPECT_EQ(out[1].rowCode, kBottomBar | 2);
  EXPECT_EQ(out[1].secondRowCode, kBottom);
  // The third record comes from the second group, whose index is 1; a running bar number would be
  // 2 here.
  EXPECT_EQ(out[2].firstIndex, 1);
  EXPECT_EQ(out[0].barLink, static_cast<ISteelRodLink*>(rod.get()));

  TRodGroupArray groups;
  rod->CollectNotationGroups(groups);
  EXPECT_EQ(groups.GetSize(), 3);
  // The notation lists each bar on its own, 16 three times over, where BuildLabel would join them
  // into one count.
  EXPECT_EQ(groups.GetText(0), "1\xC3\xB8"
                               "16+1\xC3\xB8"
                               "16+1\xC3\xB8"
                               "16");
}

TEST(SteelRod, FileFormAndItsGates)
{
  // The manager has to exist before the loop, which sets the file version on it.
  EnsureMaterialClassManager();
  struct Case {
    const char* what;
    int version;
    double returnLeg, value;
  };
  // The older versions come in pairs one apart, on either side of a gate: at 0x070514 the group
  // value is read, at 0x070513 it is not. A field the file does not hold must come out as zero,
  // not as something taken from the bytes after it.
  const Case cases[] = {
      {"current", 0x091215, 0.1, 0.25},
      {"from the group value", 0x070514, 0.1, 0.25},
      {"before the group value", 0x070513, 0.1, 0},
      {"from the return leg", 0x060504, 0.1, 0},
      {"before the return leg", 0x060503, 0, 0},
      {"from piece extras and bar lists", 0x050720, 0, 0},
      {"before piece extras and bar lists", 0x05071F, 0, 0},
  };
  for (const Case& c : cases) {
    Bytes b;
    EntityPart(b);
    // In file order these are the rod index, the side code, the owner's number, the link count 2
    // with the numbers 7 and 9, and the group count 1.
    b.i32(4).i32(kBottom).i32(7).i32(2).i32(7).i32(9).i32(1);
    GroupPart(b, c.version);
    TClassFileVersionScope scope;
    // The version lives in the shared manager and not in the archive, so it must be set before
    // Serialize runs and must match the one GroupPart wrote for.
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(c.version);
    TSteelRod rod;
    CArchive in(b.b);
    rod.Serialize(in);
    // Nothing may be left over. A gate set wrongly in the reader would leave bytes behind or shift
    // the fields after it.
    EXPECT_EQ(in.Remaining(), 0u) << c.what;
    EXPECT_EQ(rod.RodIndex, 4);
    EXPECT_EQ(rod.SideCode, kBottom);
    EXPECT_EQ(rod.GetOwnerBeam(), nullptr) << "numbers are no pointers";
    // Beams may not be loaded yet when a rod is read, so the numbers are kept aside until
    // Notify(5, 0, 0) turns them into pointers.
    EXPECT_EQ(rod.GetPendingOwnerNumber(), 7);
    EXPECT_EQ(rod.GetPendingLinks(), (std::vector<int>{7, 9}));
    ASSERT_EQ(rod.Groups.size(), 1u);
    const TSRGroup& g = *rod.Groups[0];
    ASSERT_EQ(g.Pieces.size(), 2u);
    EXPECT_EQ(g.Pieces[1].Point.z, 5);
    EXPECT_EQ(g.Pieces[1].Index, -1);
    ASSERT_EQ(g.BarLists.size(), 1u);
    EXPECT_EQ(g.GetFirstDefs()->front().key, int(0x80010002u));
    EXPECT_EQ(g.GetFirstDefs()->front().position.x, -0.112);
    EXPECT_EQ(g.EndPoint.z, 5);
    EXPECT_EQ(g.EndRecord.Extension, 0.3);
    EXPECT_EQ(g.EndRecord.ReturnLeg, c.returnLeg) << c.what;
    EXPECT_EQ(g.Value, c.value) << c.what;
  }
  // Current files store and read back to the same bytes.
  Bytes b;
  EntityPart(b);
  b.i32(4).i32(kBottom).i32(7).i32(2).i32(7).i32(9).i32(1);
  GroupPart(b, 0x091215);
  TSteelRod rod;
  CArchive in(b.b);
  rod.Serialize(in);
  // The owner and link numbers were not resolved here, yet they are written back as read;
  // otherwise the bytes would differ at those places.
  EXPECT_EQ(Store(rod), b.b);
}

TEST(SteelRod, DamagedFilesChangeNothing)
{
  EnsureMaterialClassManager();
  Bytes good;
  EntityPart(good);
  good.i32(4).i32(kBottom).i32(-1).i32(0).i32(1);
  GroupPart(good, 0x091215);
  // These sizes place the damage below: 21 bytes of entity data, then five ints of the rod, so the
  // first group starts at byte 41. The link count is the fourth int, at 33, and the group count
  // the fifth, at 37.
  const size_t ownPart = 4 * 5 + 1;
  const size_t firstGroup = ownPart + 20;
  struct Case {
    const char* what;
    size_t at;
    std::int32_t count;
  };
  // Inside the group, 4 bytes of piece count, two pieces of 40 bytes and 120 more bytes come
  // before the list count, at 41 + 4 + 80 + 120 = 245, with the bar count at 249. Each count must
  // be checked against the bytes left before anything is allocated or read by it.
  const Case cases[] = {
      {"link count beyond the file", ownPart + 12, 0x7FFFFFFF},
      {"negative link count", ownPart + 12, -1},
      {"group count beyond the file", ownPart + 16, 1000},
      {"piece count beyond the file", firstGroup, 0x7FFFFFFF},
      {"list count beyond the file", firstGroup + 4 + 2 * 40 + 120, 1 << 20},
      {"bar count beyond the file", firstGroup + 4 + 2 * 40 + 120 + 4, 1 << 20},
  };
  // The rod starts with contents that differ from the file's, so a reader that assigned its fields
  // before the whole file had proved readable would be noticed.
  const auto keep = [](TSteelRod& rod) {
    rod.RodIndex = 2;
    rod.SideCode = 0x8000;
    rod.Groups.push_back(TwoPieces());
  };
  const auto unchanged = [](const TSteelRod& rod, const char* what) {
    EXPECT_EQ(rod.RodIndex, 2) << what;
    EXPECT_EQ(rod.SideCode, 0x8000) << what;
    ASSERT_EQ(rod.Groups.size(), 1u) << what;
    EXPECT_EQ(rod.Groups[0]->Pieces.size(), 2u) << what;
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good.b;
    // The offsets are odd, so the count is copied bytewise instead of being written through an int
    // pointer.
    std::memcpy(&bytes[c.at], &c.count, 4);
    TSteelRod rod;
    keep(rod);
    CArchive in(bytes);
    EXPECT_THROW(rod.Serialize(in), CArchiveException) << c.what;
    unchanged(rod, c.what);
  }
  // A value that is not a number: the first bar's x.
  std::vector<std::uint8_t> bytes = good.b;
  const double nan = std::nan("");
  // This skips the list count, the bar count and the 8 bytes of the bar before its x, which gives
  // byte 261.
  std::memcpy(&bytes[firstGroup + 4 + 2 * 40 + 120 + 4 + 4 + 8], &nan, 8);
  TSteelRod rod;
  keep(rod);
  CArchive in(bytes);
  EXPECT_THROW(rod.Serialize(in), CArchiveException);
  unchanged(rod, "not a number");
  // Cut at every byte.
  for (size_t n = 0; n < good.b.size(); ++n) {
    TSteelRod cut;
    keep(cut);
    // The lengths run from an empty file to one byte short. The full length is left out because
    // that file is whole.
    CArchive part(std::vector<std::uint8_t>(good.b.begin(), good.b.begin() + std::ptrdiff_t(n)));
    EXPECT_THROW(cut.Serialize(part), CArchiveException) << n;
    unchanged(cut, "cut");
  }
}

TEST(SteelRod, LinksResolvedAfterReading)
{
  ConcreteFrame frame;
  TConcreteBeam* owner = frame.Beam(frame.Node(0, 0, 0), frame.Node(5, 0, 0));
  TConcreteBeam* next = frame.Beam(frame.Node(5, 0, 0), frame.Node(9, 0, 0));
  TSteelRod notABeam;
  MapDocument doc;
  doc.entities[7] = owner;
  doc.entities[9] = next;
  // Number 11 exists in the map but names a rod, so looking a number up is not enough: the entity
  // must also prove to be a beam.
  doc.entities[11] = &notABeam;
  owner->SetId(7);
  next->SetId(9);
  struct Case {
    const char* what;
    int owner;
    std::vector<int> links;
    TConcreteBeam* expectedOwner;
    std::vector<TConcreteBeam*> linked;
  };
  // Owner and links are resolved independently. A missing owner 12 does not cost the rod its
  // links, and in the list 11, 9, 13 the wrong kind and the unknown number are dropped while 9 is
  // kept.
  const Case cases[] = {
      {"owner and both beams", 7, {7, 9}, owner, {owner, next}},
      {"owner missing from the map", 12, {7, 9}, nullptr, {owner, next}},
      {"a number naming no beam", 11, {11, 9, 13}, nullptr, {next}},
      {"no owner", -1, {}, nullptr, {}},
  };
  for (const Case& c : cases) {
    Bytes b;
    EntityPart(b);
    b.i32(0).i32(kBottom).i32(c.owner).i32(std::int32_t(c.links.size()));
    for (int n : c.links)
      b.i32(n);
    b.i32(0);
    auto rod = std::make_unique<TSteelRod>();
    CArchive in(b.b);
    rod->Serialize(in);
    // This call resolves the numbers read before. Until then the rod has neither an owner nor
    // links.
    rod->Notify(5, 0, 0);
    EXPECT_EQ(rod->GetOwnerBeam(), c.expectedOwner) << c.what;
    std::vector<TEntity*> linked;
    rod->CollectLinkedBeams(linked);
    EXPECT_EQ(linked, std::vector<TEntity*>(c.linked.begin(), c.linked.end())) << c.what;
    // A link is held at both ends, so each beam must list the rod as well as the rod the beam.
    for (TConcreteBeam* beam : c.linked) {
      const auto& links = beam->GetLinks();
      EXPECT_NE(std::find(links.begin(), links.end(), rod.get()), links.end()) << c.what;
    }
    // Saved again: the resolved owner, or -1 without one.
    const std::vector<std::uint8_t> again = Store(*rod);
    std::int32_t saved = 0;
    // The owner's number is the third int after the 21 bytes of entity data, behind the rod index
    // and the side code. Once resolving has failed, the old number is given up and -1 is stored.
    std::memcpy(&saved, &again[21 + 8], 4);
    EXPECT_EQ(saved, c.expectedOwner ? 7 : -1) << c.what;
    // The beams serve all the cases while the rod ends with this one, so it must leave their lists
    // before it is destroyed.
    rod->UnlinkFromBeams();
  }
}

TEST(SteelRod, BeamGoneAndLinksDropped)
{
  ConcreteFrame frame;
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(5, 0, 0));
  auto rod = StraightRod(0, 5, {Bar(0, 0, 16, kBottomBar)});
  rod->SetOwnerBeam(beam);
  beam->AddLink(rod.get(), 1);
  // Dropping the links clears both ends: the beam's list and the rod's own.
  EXPECT_EQ(rod->SaveLinks(nullptr), 1);
  EXPECT_TRUE(beam->GetLinks().empty());
  std::vector<TEntity*> linked;
  rod->CollectLinkedBeams(linked);
  EXPECT_TRUE(linked.empty());
  // The rod is linked again so that the beam is destroyed with both an owner reference and a link
  // pointing at it.
  beam->AddLink(rod.get(), 1);
  // This destroys the beam while the rod lives on, so the local pointer beam must not be used
  // after it.
  frame.loose.clear();
  EXPECT_EQ(rod->GetOwnerBeam(), nullptr) << "a destroyed beam leaves its bars without owner";
}

namespace {
// The listener is a plain function pointer and cannot carry state of its own, so the calls are
// gathered in a global that the test clears first.
std::vector<TPart*> g_changedParts;
void RecordChange(TPart* part)
{
  g_changedParts.push_back(part);
}
} // namespace

TEST(SteelRod, ChangeTellsBeamsAndWindows)
{
  ConcreteFrame frame;
  TLinearPart* part = frame.Part("Travata");
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(5, 0, 0), frame.Rectangle(0.3, 0.5), part);
  GiveConcreteSection(*beam, 0.3, 0.5);
  auto rod = StraightRod(0, 5, {Bar(0, 0, 16, kBottomBar)});
  beam->AddLink(rod.get(), 1);
  SetRodChangedListener(&RecordChange);
  g_changedParts.clear();
  // Without owner: the beams hear of it, the windows do not.
  rod->Notify(3, 0, 0);
  EXPECT_TRUE(g_changedParts.empty());
  // The listener is given the part of the owner beam. A link alone does not lead to that part,
  // which is why the same call was silent before.
  rod->SetOwnerBeam(beam);
  rod->Notify(3, 0, 0);
  EXPECT_EQ(g_changedParts, std::vector<TPart*>{part});
  // The listener is global too; left in place it would go on recording changes made by later
  // tests.
  SetRodChangedListener(nullptr);
  rod->UnlinkFromBeams();
}

TEST(SteelRod, PlanPaths)
{
  // The plan is the model's xy plane.
  const T3DFrame plan;
  // The path is that of the bar and not of the group's axis: the start at x = 1 and the bar's
  // offset of 0.1 give (1, 0.1) to (6, 0.1).
  auto rod = StraightRod(0, 5, {Bar(0.1, 0, 16, 0)}, AlongX(1));
  std::vector<T2DPoint> out;
  ASSERT_TRUE(rod->BuildGroupPlanPath(0, plan, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].x, 1, 1e-12);
  EXPECT_NEAR(out[0].y, 0.1, 1e-12);
  EXPECT_NEAR(out[1].x, 6, 1e-12);

  // An L bent down at its end: flattened, its leg towards plan +y.
  auto bent = StraightRod(0, 5, {Bar(0, 0, 16, 0)}, AlongX(0));
  // Seen from above, the vertical leg would shrink to a point. The path lays it flat instead, so
  // its full 0.4 shows beside the 5 m stretch.
  bent->Groups[0]->Pieces.push_back(Piece(0, -0.4, 5, rpHook | rpLast));
  ASSERT_TRUE(bent->BuildGroupPlanPath(0, plan, out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[1].x - out[0].x, 5, 1e-12);
  EXPECT_NEAR(out[1].y, out[0].y, 1e-12);
  EXPECT_NEAR(out[2].x, out[1].x, 1e-12);
  EXPECT_NEAR(out[2].y - out[1].y, 0.4, 1e-12);

  // One vertex: false, the group origin's plan position.
  auto lone = std::make_unique<TSteelRod>();
  auto g = std::make_unique<TSRGroup>();
  g->Init(AlongX(2), {Piece(0, 0, 0)}, {Bar(0, 0, 16, 0)});
  lone->Groups.push_back(std::move(g));
  // The output is filled even though the result is false, so a caller can still place something at
  // x = 2.
  EXPECT_FALSE(lone->BuildGroupPlanPath(0, plan, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].x, 2, 1e-12);
  EXPECT_FALSE(lone->BuildGroupPlanPath(1, plan, out));
  T3DFrame placement;
  EXPECT_FALSE(lone->GetGroupPlacement(-1, placement));
}

TEST(SteelRod, AbscissaAlongTheRod)
{
  auto rod = StraightRod(0, 5, {Bar(0.1, 0, 16, 0)}, AlongX(1));
  // The path now runs 0 to 5 to 8, so the point looked for lies on its second stretch.
  rod->Groups[0]->Pieces.push_back(Piece(0, 0, 8));
  double s = 1.0;
  // The point is 7 - 1 = 6 along the rod, and s held 1, which gives 7. The offset of 0.1 has to
  // match as well, since the point is sought on the bar's line.
  EXPECT_TRUE(rod->GetAbscissaOfPoint({7, 0.1, 0}, s));
  EXPECT_NEAR(s, 7.0, 1e-12) << "added to what s held";
  s = 0;
  // A miss adds the rod's full 8, so a caller can carry s from rod to rod until one holds the
  // point. It must set s to zero before the first.
  EXPECT_FALSE(rod->GetAbscissaOfPoint({7, 0.5, 0}, s));
  EXPECT_NEAR(s, 8.0, 1e-12) << "grown by the whole length";
  TSteelRod empty;
  EXPECT_FALSE(empty.GetAbscissaOfPoint({0, 0, 0}, s));
}

TEST(BarEditing, RebuildFromDefinitions)
{
  auto rod = std::make_unique<TSteelRod>();
  std::vector<SRodDef> defs = {Bar(-0.1, -0.2, 16, int(0x80010000u)), Bar(0, 0.2, 12, int(0x80000000u)),
                               Bar(0.1, -0.2, 16, int(0x80010001u))};
  // The definitions are divided by the upper half of their keys into one group for each row. The
  // top bar stands between the two bottom ones in the input, yet it forms the first group, and the
  // bottom bars come together in the second in order of number.
  EXPECT_EQ(rod->BuildFromRodDefs(AlongX(), {Piece(0, 0, 0), Piece(0, 0, 5)}, defs, nullptr, kBottom, 3), 1);
  ASSERT_EQ(rod->Groups.size(), 2u);
  EXPECT_EQ(rod->Groups[0]->GetFirstDefs()->size(), 1u);
  EXPECT_EQ(rod->Groups[0]->GetFirstDefs()->front().key, int(0x80000000u)) << "0x8000 first";
  ASSERT_EQ(rod->Groups[1]->GetFirstDefs()->size(), 2u);
  EXPECT_EQ(rod->Groups[1]->GetFirstDefs()->at(0).key, int(0x80010000u));
  EXPECT_EQ(rod->Groups[1]->GetFirstDefs()->at(1).key, int(0x80010001u));
  EXPECT_EQ(rod->SideCode, kBottom);
  EXPECT_EQ(rod->RodIndex, 3);

  // The bar number in the lower half plays no part, so bars 5 and 0 of one row compare equal.
  EXPECT_EQ(CompareRodDefsByKey(Bar(0, 0, 0, int(0x80010005u)), Bar(0, 0, 0, int(0x80010000u))), 0);
  // The rows compare as unsigned values, 0x0001 before 0x8000. As signed ints the second key would
  // be negative and the order reversed.
  EXPECT_EQ(CompareRodDefsByKey(Bar(0, 0, 0, 0x00010000), Bar(0, 0, 0, int(0x80000000u))), -1);

  // From groups: copies, with the end records and their points.
  auto g = TwoPieces();
  g->ApplyEnd(nullptr, 1, End(reStraight, 0.3));
  TSteelRod built;
  // The groups are passed as plain pointers and copied, so g stays the owner of its own group and
  // keeps its three pieces.
  built.BuildFromGroups(nullptr, kBottom, 1, {g.get()});
  ASSERT_EQ(built.Groups.size(), 1u);
  EXPECT_EQ(built.Groups[0]->EndRecord.Extension, 0.3);
  EXPECT_EQ(built.Groups[0]->EndPoint.z, 5.0) << "the laid end, not the hook";
  EXPECT_EQ(g->Pieces.size(), 3u) << "the source is kept";
}

TEST(BarEditing, GroupWideRequests)
{
  auto rod = StraightRod(0, 5, {Bar(0, -0.2, 16, kBottomBar)});
  rod->Groups.push_back(TwoPieces(4));
  rod->SideCode = kBottom;
  // The request goes to both groups but returns 1, not a count; SetPieceFlag1 below does return
  // the number of groups.
  EXPECT_EQ(rod->SetEndRecords(0, End(reStraight, 0.2)), 1);
  for (const auto& g : rod->Groups)
    EXPECT_EQ(g->Pieces.front().Flags, rpHook);
  SRodEnd r;
  int side = 0;
  EXPECT_TRUE(rod->GetGroupEndRecord(0, r, side));
  EXPECT_EQ(r.Extension, 0.2);
  EXPECT_EQ(side, kBottom);

  // Flag 1 on every piece that is no hook; the first group is tested.
  EXPECT_EQ(rod->SetPieceFlag1(0), 2);
  EXPECT_FALSE(rod->TestPieceFlag1(1));
  EXPECT_EQ(rod->SetPieceFlag1(1), 2);
  EXPECT_EQ(rod->Groups[0]->Pieces[0].Flags & rpSection, 0) << "hook pieces stay out";
  EXPECT_EQ(rod->Groups[0]->Pieces[1].Flags & rpSection, rpSection);
  EXPECT_TRUE(rod->TestPieceFlag1(1));
  // The argument is the state asked for, and 2 matches neither a set nor a cleared flag.
  EXPECT_FALSE(rod->TestPieceFlag1(2));

  // With the start extension of 0.2 the groups measure 5.2 and 4.2. Each is rounded on its own, to
  // 6 and 5, by growing the extension to 1.0.
  EXPECT_EQ(rod->RoundGroupLengths(1.0), 1);
  EXPECT_NEAR(rod->Groups[0]->GetLength(true), 6.0, 1e-9);
  EXPECT_NEAR(rod->Groups[1]->GetLength(true), 5.0, 1e-9);
  const double lengths[] = {7.0};
  EXPECT_FALSE(rod->TestPieceFlag256(0));
  // Fitting moves the laid starts: the first group goes from 6 to 7 by 1 m, its extension staying
  // at 1.0. It also sets flag 256, which was clear after the rounding.
  EXPECT_EQ(rod->FitGroupLengths(lengths, 1), 1);
  EXPECT_NEAR(rod->GetLength(true), 7.0, 1e-9);
  EXPECT_TRUE(rod->TestPieceFlag256(0));
  EXPECT_EQ(rod->SetPieceFlag256(0), 2);
  EXPECT_FALSE(rod->TestPieceFlag256(0));
  EXPECT_EQ(rod->SetGroupsValue(2.5), 2);
  EXPECT_EQ(rod->Groups[1]->Value, 2.5);
  // Of the 7 m the hook of 1.0 is taken off, which leaves the 5 m first laid plus the 1 m by which
  // fitting moved the start.
  EXPECT_EQ(rod->RemoveGroupHooks(0), 1);
  EXPECT_NEAR(rod->Groups[0]->GetLength(true), 6.0, 1e-9) << "the fitted start stays";
}

TEST(BarEditing, DropCoincidentBarsWithoutBeams)
{
  auto rod = StraightRod(0, 5, {Bar(0, -0.2, 16, kBottomBar)});
  // With no beams given the single bar has nothing to coincide with and stays. True means that the
  // rod still has bars, as the empty rod's false shows.
  EXPECT_TRUE(rod->RemoveCoincidentBars({}));
  EXPECT_EQ(rod->Groups.size(), 1u);
  EXPECT_EQ(rod->Groups[0]->GetFirstDefs()->size(), 1u);
  TSteelRod empty;
  EXPECT_FALSE(empty.RemoveCoincidentBars({}));
}

TEST(SteelRod, ReadThroughTheClassManager)
{
  // Registration comes first, since the manager finds the class by the number it was registered
  // under.
  RegisterConcreteBeamClasses();
  const CRuntimeClass* cls = GetClassManager(kMaterialManagerNumber)->GetClassAt(MATERIAL_POS_STEEL_ROD);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls, RUNTIME_CLASS(TSteelRod));
  // CreateObject returns a new object by its base type, and the caller has to delete it.
  std::unique_ptr<CObject> object(cls->CreateObject());
  EXPECT_NE(dynamic_cast<TSteelRod*>(object.get()), nullptr);
  // With a null target CopyAttributesTo makes the new entity itself. The temporary source is gone
  // after this line, so the copy must stand on its own.
  auto copy = std::unique_ptr<TEntity>(TSteelRod().CopyAttributesTo(nullptr));
  EXPECT_NE(dynamic_cast<TSteelRod*>(copy.get()), nullptr);
}

// The layout's bottom row: corner nodes "0" and "1" with one counted bar
// between them, cover 0.03: three 16 mm bars 0.112 apart, 0.212 below the
// axis.
TEST(SteelRod, LayoutChangeReplacesTheBars)
{
  ConcreteFrame frame;
  LayoutBeam b(frame, 6, [](TRodPoserType& poser) {
    poser.ClearRow(0);
    poser.SetItem(0, 0, "0", 1, 0x12);
    poser.SetItem(0, 1, "1", 0, 0xD1);
  });
  TConcreteBeam* beam = b.beam;
  const int index = b.index;
  // All three bars start on the axis at (0, 0), so the positions found below can come from nowhere
  // but the layout.
  auto rod = StraightRod(
      0, 6, {Bar(0, 0, 16, kBottomBar), Bar(0, 0, 16, kBottomBar | 1), Bar(0, 0, 16, kBottomBar | 2)});
  rod->SideCode = kBottom;
  // The index and the owner beam together lead to the layout; Notify needs both to find the new
  // positions.
  rod->RodIndex = index;
  rod->SetOwnerBeam(beam);
  ASSERT_NE(rod->GetRodProperty(), nullptr);
  rod->Notify(3, 0, 0);
  const TRodDefList& defs = rod->Groups[0]->GetDefs();
  // The outer bars keep to the layout's corners and the counted one falls midway. The depth of
  // 0.212 is the 0.22 from the axis to the cover less the bar's radius of 0.008.
  const double x[] = {-0.112, 0, 0.112};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(defs[i].position.x, x[i], 1e-12) << i;
    EXPECT_NEAR(defs[i].position.y, -0.212, 1e-12) << i;
    // A bar is matched to its place by its key, so a layout change may move the bar but must not
    // renumber it.
    EXPECT_EQ(defs[i].key, kBottomBar | int(i)) << "keys stay";
  }
}

// A bottom bar anchored at the end of its 5 m beam: it stops at the face
// less the default offset (0.03) and bends up to the top cover (0.22 above
// the axis) less its radius: 0.212 + 0.22 - 0.008 = 0.424.
TEST(RodGroup, AnchorageIntoTheSupportingBeam)
{
  ConcreteFrame frame;
  LayoutBeam b(frame, 5, [](TRodPoserType&) {});
  TConcreteBeam* beam = b.beam;
  const int index = b.index;
  T3DFrame f;
  // The frame takes the beam's two section axes as x and y, so its z runs along the beam and a
  // piece's z is the distance from the beam's start.
  f.SetFromThreePoints({0, 0, 0}, beam->GetLocalAxis(0), beam->GetLocalAxis(1));
  auto rod = StraightRod(0, 5, {Bar(-0.112, -0.212, 16, kBottomBar)}, f);
  rod->SideCode = kBottom;
  rod->RodIndex = index;
  rod->SetOwnerBeam(beam);
  beam->AddLink(rod.get(), 1);
  // The lengths passed are zero because the anchorage works them out. The record then holds the
  // results, -0.03 for the shortening and 0.424 for the leg, so reading it back does not give what
  // was passed in.
  ASSERT_EQ(rod->SetEndRecords(1, End(reBend | reAnchor, 0, 0)), 1);
  const TSRGroup& g = *rod->Groups[0];
  ASSERT_EQ(g.Pieces.size(), 3u);
  ExpectPoint(g.Pieces[1].Point, 0, 0, 4.97, "end at the offset");
  // The former end piece gives up rpLast when the bend is added; that flag must stand on the new
  // tip alone.
  EXPECT_EQ(g.Pieces[1].Flags & (rpHook | rpKnee | rpLast), rpHook | rpKnee);
  ExpectPoint(g.Pieces[2].Point, 0, 0.424, 4.97, "bent up to the top cover");
  EXPECT_EQ(g.Pieces[2].Flags, rpHook | rpLast);
  EXPECT_NEAR(g.EndRecord.Extension, -0.03, 1e-12);
  EXPECT_NEAR(g.EndRecord.BendLeg, 0.424, 1e-12);
  // Without a beam holding the end nothing is added.
  auto loose = StraightRod(0, 5, {Bar(-0.112, -0.212, 16, kBottomBar)}, f);
  // This rod has neither owner nor link, so no support can be found and the path keeps its two
  // pieces.
  loose->SetEndRecords(1, End(reBend | reAnchor, 0, 0));
  EXPECT_EQ(loose->Groups[0]->Pieces.size(), 2u);
  rod->UnlinkFromBeams();
}

// A bar starting 1 m into a 5 m beam, copied for a 6 m beam: at 1 m again,
// or at the same fifth of the length (1.2 m) when scaled.
TEST(BarEditing, CopyForAnotherBeam)
{
  ConcreteFrame frame;
  TConcreteBeam* source = frame.Beam(frame.Node(0, 0, 0), frame.Node(5, 0, 0));
  TConcreteBeam* target = frame.Beam(frame.Node(10, 2, 0), frame.Node(16, 2, 0));
  for (TConcreteBeam* b : {source, target})
    b->UpdateEndZoneOrigins();
  T3DFrame f;
  // The frame starts 1 m along the source beam. The two further points are that origin moved along
  // the beam's section axes, as the frame is built from points and not from directions.
  f.SetFromThreePoints({1, 0, 0}, T3DPoint(1, 0, 0).Add(source->GetLocalAxis(0)),
                       T3DPoint(1, 0, 0).Add(source->GetLocalAxis(1)));
  auto rod = StraightRod(0, 3, {Bar(0.1, -0.2, 16, kBottomBar)}, f);
  rod->SetOwnerBeam(source);
  rod->SideCode = kBottom;
  rod->RodIndex = 2;
  rod->SetName("4");
  rod->Groups[0]->ApplyEnd(rod.get(), 1, End(reStraight, 0.3));
  struct Case {
    bool scale;
    double start;
  };
  // The target starts at x = 10. Unscaled the copy begins at 10 + 1 = 11; scaled it keeps the
  // fraction 1/5 of the length, and 6 / 5 = 1.2 gives 11.2.
  for (const Case& c : {Case{false, 11.0}, Case{true, 11.2}}) {
    std::unique_ptr<TSteelRod> copy(rod->CloneForBeam(target, c.scale));
    EXPECT_EQ(copy->GetOwnerBeam(), target);
    EXPECT_EQ(copy->SideCode, kBottom);
    EXPECT_EQ(copy->RodIndex, 2);
    EXPECT_EQ(copy->GetName(), "4");
    ASSERT_EQ(copy->Groups.size(), 1u);
    const TSRGroup& g = *copy->Groups[0];
    ExpectPoint(g.Frame.GetOrigin(), c.start, 2, 0, c.scale ? "scaled" : "same distance");
    // Scaling changes where the bar starts and not its size: both copies measure 3 + 0.3.
    EXPECT_NEAR(g.GetLength(true), 3.3, 1e-12);
    EXPECT_EQ(g.EndRecord.Extension, 0.3);
    EXPECT_EQ(g.GetFirstDefs()->front().position.x, 0.1);
    EXPECT_EQ(g.EndPoint.z, c.scale ? 0.0 : 3.0) << "a scaled copy keeps no laid ends";
    std::vector<TEntity*> linked;
    copy->CollectLinkedBeams(linked);
    EXPECT_TRUE(linked.empty()) << "the caller links the copy";
  }
}

// A bar from x = -0.5 to 9.5 over a chain of two beams, 0-5 and 5-9, of one
// part: each beam takes the path points over it, the first also those
// before the chain, the last those beyond it; the bar starts 1 m into the
// second beam when it begins at x = 6.
TEST(SteelRod, PointsAndAbscissasAlongAChainOfBeams)
{
  ConcreteFrame frame;
  TLinearPart* part = frame.Part("Travata");
  const int n0 = frame.Node(0, 0, 0), n1 = frame.Node(5, 0, 0), n2 = frame.Node(9, 0, 0);
  TConcreteBeam* first = frame.Beam(n0, n1, -1, part);
  TConcreteBeam* second = frame.Beam(n1, n2, -1, part);
  // The rod's frame starts at the chain's start, so the z of a piece is also its x in the model.
  auto rod = StraightRod(-0.5, 2, {Bar(0, 0, 16, kBottomBar)}, AlongX());
  rod->Groups[0]->Pieces.push_back(Piece(0, 0, 7));
  rod->Groups[0]->Pieces.push_back(Piece(0, 0, 9.5));
  struct Case {
    const char* what;
    const TConcreteBeam* beam;
    std::vector<double> x;
  };
  // The joint at x = 5 divides the points, and no point appears for both beams. The one at -0.5
  // lies before the chain and goes to the first beam, the one at 9.5 beyond its end at 9 and goes
  // to the last.
  const Case cases[] = {
      {"no beam", nullptr, {-0.5, 2, 7, 9.5}},
      {"first beam", first, {-0.5, 2}},
      {"last beam", second, {7, 9.5}},
  };
  for (const Case& c : cases) {
    std::vector<T3DPoint> out;
    ASSERT_TRUE(rod->GetGroupPathPoints(0, out, c.beam)) << c.what;
    ASSERT_EQ(out.size(), c.x.size()) << c.what;
    for (size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR(out[i].x, c.x[i], 1e-12) << c.what << " " << i;
  }
  std::vector<T3DPoint> out;
  EXPECT_FALSE(rod->GetGroupPathPoints(1, out, nullptr));

  auto later = StraightRod(0, 2, {Bar(0, 0, 16, kBottomBar)}, AlongX(6));
  // The rod is linked to the whole chain although it lies over the second beam alone, because its
  // start is measured from the chain's beginning: 6, not 6 - 5 = 1.
  first->AddLink(later.get(), 1);
  second->AddLink(later.get(), 1);
  EXPECT_NEAR(later->GetStartAbscissa(), 6.0, 1e-12);
  double x = 0;
  TConcreteBeam* holder = nullptr;
  // Here the abscissa is that within the beam found: x = 7 lies on the second beam, which starts
  // at 5, so it is 2.
  ASSERT_TRUE(later->FindBeamAbscissa({7, 0, 0}, x, holder));
  EXPECT_EQ(holder, second);
  EXPECT_NEAR(x, 2.0, 1e-12);
  // The chain ends at x = 9, so no linked beam holds this point.
  EXPECT_FALSE(later->FindBeamAbscissa({12, 0, 0}, x, holder));
  later->UnlinkFromBeams();
}
