// Pre-dimensioning of the rectangle B 0.30 by D 0.50 with 16 mm bar lines
// 0.04 inside each face, against hand values: allowable stresses n 15,
// 8.5 and 255 MPa (balanced axis x = n sc d / (n sc + ss) with d = 0.46),
// and the parabola-rectangle block (17/21, 99/238) at 0.85 fcd.
#include "rcsection/ConcretePredim.h"

#include "ReinforcedSections.h"
#include "foundation/ClassManager.h"
#include "materials/ByteWriter.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "rcsection/ConcreteShapes.h"
#include "rcsection/ResistanceDomain.h"
#include "rcsection/SectionSolver.h"
#include "sections/HollowRegions.h"
#include "sections/PolygonalRegions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kCm2 = 1e-4;

class Predim : public ::testing::Test, public TReinforcedSection {
protected:
  void SetUp() override
  {
    Rectangle();
    subject.section = section.get();
    subject.concrete = &concrete;
    subject.steel = &steel;
    subject.allowableConcrete = 8.5e6;
    subject.allowableSteel = 255e6;
    subject.stirrupWidth1 = 0.30;
    subject.stirrupWidth2 = 0.50;
    TConcretePredim::SetSubject(&subject);
    // Bar lines 0.04 inside: cover 0.032 and half a 16 mm bar.
    for (double& c : predim.covers)
      c = 0.032;
  }
  void TearDown() override { TConcretePredim::SetSubject(nullptr); }
  double Area(int row) const { return TConcretePredim::GetRow(row).area; }
  int Position(int row) const { return TConcretePredim::GetRow(row).position; }

  TPredimSubject subject;
  TConcretePredim predim;
};

} // namespace

TEST_F(Predim, ZeroForcesGiveNoSteelOnTheFourFaces)
{
  ASSERT_EQ(predim.PredimBending(0, 0, 1e-6), 1);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(Area(row), 0);
    EXPECT_EQ(Position(row), row);
  }
  ASSERT_EQ(predim.PredimBendingUltimate(0, 0, 0), 1);
  EXPECT_EQ(Area(1), 0);
}

TEST_F(Predim, UniaxialBendingByAllowableStresses)
{
  struct Case {
    double M1, M2;
    int tensionRow, compressionRow;
    double As, AsPrime; // cm^2
  };
  const Case cases[] = {
      {0, 60000, 1, 0, 5.6727, 0},        // singly reinforced, below the balanced moment
      {0, -60000, 0, 1, 5.6727, 0},       // top in tension
      {0, 120000, 1, 0, 11.407, 10.122},  // doubly reinforced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.M2);
    ASSERT_EQ(predim.PredimBending(0, c.M1, c.M2), 1);
    EXPECT_NEAR(Area(c.tensionRow) / kCm2, c.As, 2e-4 * c.As);
    EXPECT_NEAR(Area(c.compressionRow) / kCm2, c.AsPrime, 2e-4 * std::max(1.0, c.AsPrime));
    EXPECT_EQ(Area(2), 0);
    EXPECT_EQ(Area(3), 0);
  }
  // About the vertical axis the section is 0.30 deep: the left face takes
  // a positive M1, with d = 0.26 a bigger area than on the deep side.
  ASSERT_EQ(predim.PredimBending(0, 30000, 0), 1);
  EXPECT_GT(Area(3), 0);
  EXPECT_EQ(Area(2), 0);

  TPredimRectHelper helper;
  helper.Setup(&subject, &predim, 0.21, -0.21, 16, 1);
  ASSERT_EQ(helper.Solve(0, 60000), 1);
  EXPECT_NEAR(helper.balancedMoment, 79938, 1.0);
}

TEST_F(Predim, AxialForceAndBendingByAllowableStressesBalanceTheSection)
{
  // With both rows at the balanced stresses the section carries (N, M):
  // check the areas by equilibrium worked out here, forces about the
  // section's mid-depth.
  TPredimRectHelper helper;
  helper.Setup(&subject, &predim, 0.21, -0.21, 16, 1);
  const double N = 100000, M = 150000;
  ASSERT_EQ(helper.Solve(N, M), 1);
  const double x = 8.5e6 * 0.46 / (255e6 / 15 + 8.5e6);
  const double C = 0.30 * 8.5e6 * x / 2;
  const double sigmaTop = 15 * (-8.5e6 + (255e6 / 15 + 8.5e6) * 0.04 / 0.46);
  const double Nsum = -C + helper.AsPrime * sigmaTop + helper.As * 255e6;
  const double Msum = C * (0.25 - x / 3) - helper.AsPrime * sigmaTop * 0.21 + helper.As * 255e6 * 0.21;
  EXPECT_NEAR(Nsum, N, 1e-6 * N);
  EXPECT_NEAR(Msum, M, 1e-6 * M);
}

TEST_F(Predim, UltimateUniaxialBendingAndTheLargestArea)
{
  ASSERT_EQ(predim.PredimBendingUltimate(0, 0, 150000), 1);
  EXPECT_NEAR(Area(1) / kCm2, 9.2047, 2e-4 * 9.2047);
  EXPECT_EQ(Area(0), 0);
  TPredimRectHelper_SL helper;
  helper.Setup(&subject, &predim, 0.21, -0.21, 16, 1);
  ASSERT_EQ(helper.Solve(0, 150000), 1);
  EXPECT_NEAR(helper.neutralAxis, 0.10469, 2e-4 * 0.10469);
  // Beyond the limit depth 0.45 d the compression bars come in.
  ASSERT_EQ(helper.Solve(0, 400000), 1);
  EXPECT_GT(helper.AsPrime, 0);
  EXPECT_NEAR(helper.neutralAxis, 0.45 * 0.46, 1e-12);

  // A 30 mm bar every 30 mm over 0.50 m: 17 bars, 120.17 cm^2.
  helper.As = 120.16 * kCm2;
  helper.AsPrime = 0;
  EXPECT_EQ(helper.CheckMaximum(), 1);
  helper.As = 120.18 * kCm2;
  EXPECT_EQ(helper.CheckMaximum(), 0);
}

TEST_F(Predim, CombinedBendingFindsBarsThatHoldTheLoad)
{
  const double N = -1500000, M1 = 80000, M2 = 200000;
  ASSERT_EQ(predim.PredimBendingUltimate(N, M1, M2), 1);
  EXPECT_EQ(Position(0), 4);
  EXPECT_EQ(Position(1), 5);
  EXPECT_EQ(Position(2), 6);
  const double bar = std::acos(-1.0) * 64e-6;
  EXPECT_NEAR(Area(0), 4 * bar, 1e-12);
  EXPECT_GT(TConcretePredim::GetTrialCount(), 1);
  // Rebuild the layout from the areas and ask the domain.
  const int i = static_cast<int>(std::lround(Area(1) / (2 * bar)));
  const int j = static_cast<int>(std::lround(Area(2) / (2 * bar)));
  auto layout = [&](int ni, int nj) {
    TRodArray bars = {Bar(-0.11, 0.21, 16), Bar(0.11, 0.21, 16), Bar(-0.11, -0.21, 16), Bar(0.11, -0.21, 16)};
    for (int k = 1; k <= ni; ++k) {
      const double y = -0.21 + 0.42 * k / (ni + 1);
      bars.push_back(Bar(0.11, y, 16));
      bars.push_back(Bar(-0.11, y, 16));
    }
    for (int k = 1; k <= nj; ++k) {
      const double x = -0.11 + 0.22 * k / (nj + 1);
      bars.push_back(Bar(x, 0.21, 16));
      bars.push_back(Bar(x, -0.21, 16));
    }
    return bars;
  };
  auto ratio = [&](TRodArray bars) {
    TSectionSolver solver;
    TSafeBall ball(1);
    ball.SetSection(&concrete, &steel, section.get(), &bars, &solver, 1);
    T3DPoint b, p;
    double r;
    int code;
    ball.GetSearchRatio({N, M1, M2}, &b, &r, &code, &p);
    return r;
  };
  EXPECT_GE(ratio(layout(i, j)), 1);
  // The start (one bar between the corners on each deep side) does not.
  EXPECT_LT(ratio(layout(1, 0)), 1);
  EXPECT_GT(i + j, 1);
}

TEST_F(Predim, CircleAndPillarRows)
{
  struct Case {
    bool circle;
    bool pillar;
    int firstPosition;
  };
  const Case cases[] = {{true, false, 0}, {true, true, 4}, {false, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.circle ? "circle" : "rectangle");
    if (c.circle)
      Circle();
    else
      Rectangle();
    subject.section = section.get();
    predim.SetPillar(c.pillar);
    // Uniaxial bending: a circle or a pillar still goes through the bars.
    ASSERT_EQ(predim.PredimBendingUltimate(-300000, 0, 40000), 1);
    EXPECT_EQ(Position(0), c.firstPosition);
    EXPECT_GT(Area(0), 0);
    if (c.circle) {
      EXPECT_EQ(Area(1), 0);
      EXPECT_EQ(Area(2), 0);
    } else {
      EXPECT_EQ(Position(1), 5);
    }
  }
}

TEST_F(Predim, ShearStirrupsAndTheLimitOfTheConcrete)
{
  concrete.SetRck(25); // tau_c0 0.533, tau_c1 1.686 MPa
  const double tauC1 = concrete.GetAllowableStress(2);
  double area = 0, spacing = 0;
  // Below tau_c0: the minimum, 0.1 (1 + 0.15 H / B) B cm^2 per m.
  ASSERT_EQ(predim.PredimShear(1000, 0, 0, &area, &spacing), 1);
  EXPECT_NEAR(area, 0.1 * (1 + 0.15 * 0.5 / 0.3) * 30 / 10000, 1e-12);
  EXPECT_NEAR(spacing, 1.0 / 3, 1e-12);
  // tau = V / (0.9 H e1) exactly at tau_c1 passes; above it fails.
  const double V = tauC1 * 0.9 * 0.5 * 0.30;
  ASSERT_EQ(predim.PredimShear(V, 0, 0, &area, &spacing), 1);
  EXPECT_NEAR(area, V / (255e6 * 0.9 * 0.30), 1e-12);
  Platform::ScopedTraceRecorder trace;
  EXPECT_EQ(predim.PredimShear(V * 1.001, 0, 0, &area, &spacing), 0);
  ASSERT_EQ(trace.sink.lines.size(), 1u);
  EXPECT_EQ(trace.sink.lines[0], "\tSuperato TauC1: sezione non predimensionabile a taglio\r\n");
  // Pillars: stirrups of max(6, 16 / 4) mm every min(0.25, 0.24) m.
  predim.SetPillar(1);
  ASSERT_EQ(predim.PredimShear(1000, 0, 0, &area, &spacing), 1);
  EXPECT_NEAR(spacing, 0.24, 1e-12);
  EXPECT_NEAR(area, 2 * std::acos(-1.0) * 9e-6 / 0.24, 1e-12);
  predim.SetPillar(0);

  // A beam bent about its weak axis takes the 0.3 m width as its depth and
  // the 0.5 m height as its width.
  struct WeakBeam : IConcreteSectionBeam {
    double GetBucklingLength(int) const override { return 1; }
    bool IsBendingAboutStrongAxis() const override { return false; }
  } weak;
  predim.SetCurrentBeam(&weak);
  ASSERT_EQ(predim.PredimShear(1000, 0, 0, &area, &spacing), 1);
  EXPECT_NEAR(area, 0.1 * (1 + 0.15 * 0.3 / 0.5) * 50 / 10000, 1e-12); // 5.45 cm^2/m
  EXPECT_NEAR(spacing, 0.8 * 0.3, 1e-12);
  // tau_c1 is now reached with 0.9 * 0.3 as the lever arm.
  const double weakV = tauC1 * 0.9 * 0.3 * 0.30;
  EXPECT_EQ(predim.PredimShear(weakV, 0, 0, &area, &spacing), 1);
  EXPECT_EQ(predim.PredimShear(weakV * 1.001, 0, 0, &area, &spacing), 0);
  predim.SetCurrentBeam(nullptr);
}

TEST(ConcretePredimFile, KnownBytesOldFilesAndDamage)
{
  EnsureMaterialClassManager();
  TConcretePredim p;
  p.barDiameters = {20, 16};
  p.flags = 0x21;
  p.spare = 7;
  p.stationCount = 3;
  p.stationSpacing = 0.5;
  p.covers[0] = 0.03;
  CArchive out;
  p.Serialize(out);
  ByteWriter expected;
  expected.I32(2).I32(20).I32(16).I32(0x21).I32(7).I32(3).F64(0.5).I32(5).F64(0.03);
  for (int i = 0; i < 4; ++i)
    expected.F64(0.028);
  EXPECT_EQ(out.Bytes(), expected.bytes);
  CArchive in(out.Bytes());
  TConcretePredim back;
  back.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(back.barDiameters, p.barDiameters);
  EXPECT_EQ(back.flags, 0x21);
  EXPECT_EQ(back.covers[0], 0.03);

  {
    // Files before 0x050316 have no covers: the defaults stay.
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x050315);
    ByteWriter old;
    old.I32(1).I32(12).I32(2).I32(0).I32(1).F64(0.25);
    CArchive oldIn(old.bytes);
    TConcretePredim fromOld;
    fromOld.covers[1] = 0.05;
    fromOld.Serialize(oldIn);
    EXPECT_EQ(oldIn.Remaining(), 0u);
    EXPECT_EQ(fromOld.barDiameters, std::vector<int>{12});
    EXPECT_EQ(fromOld.covers[1], 0.05);
  }
  // A huge diameter count or a cut record is refused, nothing changed.
  for (const auto& bytes : {ByteWriter().I32(0x40000000).I32(1).bytes, ByteWriter().I32(1).I32(12).I32(2).bytes,
                            ByteWriter().I32(-3).bytes}) {
    CArchive bad(bytes);
    TConcretePredim target;
    EXPECT_THROW(target.Serialize(bad), CArchiveException);
    EXPECT_EQ(target.barDiameters, std::vector<int>{16});
    EXPECT_EQ(target.flags, 2);
  }
}

// The bar lines of the other shapes lie on the outline's extreme sides
// moved in by their covers and half a bar: top 0.05 + 0.008, bottom
// 0.03 + 0.008, the sides 0.02 + 0.008; a pillar takes the side cover all
// round. The I's side lines are its web's (the default I: flanges 0.40 x
// 0.15, web 0.15 wide); the angle is drawn on its principal axes, so its
// sides are not the box's.
TEST(ConcretePredimShapes, MainBarLinesOfTheShapes)
{
  RegisterConcreteSectionClasses();
  TReinforcedSection materials;
  struct Case {
    int type;
    double halfWeb; // 0: the side lines lie on the box
  };
  for (const Case& c : {Case{6, 0}, Case{10, 0.075}, Case{19, 0}, Case{20, 0}}) {
    const int type = c.type;
    std::unique_ptr<TConcreteSection> section = CreateConcreteSection(CreateDefaultConcreteRegion(type));
    ASSERT_NE(section, nullptr) << type;
    T2DRect box;
    GetPolygonBounds(box, *(*section->GetRegion()->GetOutline())[0]);
    if (c.halfWeb > 0) {
      box.x1 = -c.halfWeb;
      box.x2 = c.halfWeb;
    }
    for (int member : {1, 2}) {
      TPredimSubject subject;
      subject.section = section.get();
      subject.concrete = &materials.concrete;
      subject.steel = &materials.steel;
      subject.memberType = member;
      TConcretePredim predim;
      predim.SetPillar(member == 2);
      predim.covers[0] = 0.05;
      predim.covers[1] = 0.03;
      predim.covers[4] = 0.02;
      predim.barDiameters = {16};
      TConcretePredim::SetSubject(&subject);
      ASSERT_EQ(predim.PredimBending(0, 0, 0), 1) << type;
      const double side = 0.028, top = member == 2 ? side : 0.058, bottom = member == 2 ? side : 0.038;
      const T2DSegment& t = TConcretePredim::GetRow(0).line;
      const T2DSegment& b = TConcretePredim::GetRow(1).line;
      const T2DSegment& r = TConcretePredim::GetRow(2).line;
      const T2DSegment& l = TConcretePredim::GetRow(3).line;
      EXPECT_NEAR(t.start.y, box.y2 - top, 1e-12) << type << " member " << member;
      EXPECT_NEAR(t.vector.y, 0, 1e-12) << type;
      EXPECT_NEAR(b.start.y, box.y1 + bottom, 1e-12) << type << " member " << member;
      EXPECT_NEAR(b.vector.y, 0, 1e-12) << type;
      EXPECT_NEAR(r.start.x, box.x2 - side, 1e-12) << type;
      EXPECT_NEAR(r.vector.x, 0, 1e-12) << type;
      EXPECT_NEAR(l.start.x, box.x1 + side, 1e-12) << type;
      EXPECT_NEAR(l.vector.x, 0, 1e-12) << type;
      TConcretePredim::SetSubject(nullptr);
    }
  }
}

// Limit-state bending of a T (D 0.60, flange 0.80 x 0.10, web 0.25) with
// its bar lines 0.04 inside, d = 0.56; fcd 25/1.5, fyd 450/1.15 MPa. Hand
// values (python): a neutral axis inside the flange is the 0.80 rectangle;
// below it the overhang carries 0.85 fcd (b - bw) hf at hf/2 and the web
// its block; beyond 0.45 d compression bars come in; a hogging moment
// compresses the web alone.
TEST(ConcretePredimShapes, UltimateBendingOfATSection)
{
  RegisterConcreteSectionClasses();
  TReinforcedSection materials;
  std::unique_ptr<TConcreteSection> section = CreateConcreteSection(CreateDefaultConcreteRegion(6));
  ASSERT_NE(section, nullptr);
  ASSERT_EQ(section->SetRegionDimensions(0.6, 0.8, 0.1, 0.25, 0, 0), 1);
  TPredimSubject subject;
  subject.section = section.get();
  subject.concrete = &materials.concrete;
  subject.steel = &materials.steel;
  TConcretePredim predim;
  for (double& c : predim.covers)
    c = 0.032;
  TConcretePredim::SetSubject(&subject);
  struct Case {
    double M2;
    int tensionRow;
    double As, AsPrime;
  };
  for (const Case& c : {Case{300e3, 1, 0.001434214315, 0}, Case{600e3, 1, 0.003020367187, 0},
                        Case{800e3, 1, 0.004190062678, 0.0003524700855}, Case{-200e3, 0, 0.001017697337, 0}}) {
    ASSERT_EQ(predim.PredimBendingUltimate(0, 0, c.M2), 1) << c.M2;
    EXPECT_NEAR(TConcretePredim::GetRow(c.tensionRow).area, c.As, 1e-9 * c.As / 1e-3) << c.M2;
    EXPECT_NEAR(TConcretePredim::GetRow(1 - c.tensionRow).area, c.AsPrime, 1e-12) << c.M2;
  }
  TConcretePredim::SetSubject(nullptr);
}

namespace {

// A beam whose section is turned by q quarter turns.
class TurnedBeam : public IConcreteSectionBeam {
public:
  TurnedBeam(int q, int memberType) : m_q(q), m_type(memberType) {}
  int GetMemberType() const override { return m_type; }
  // Within ±π, as the frame's beams give it: three quarters is -1.
  double GetRollAngle() const override { return (m_q == 3 ? -1 : m_q) * std::acos(0.0); }
  double GetBucklingLength(int) const override { return 1; }

private:
  int m_q, m_type;
};

// Covers 0.05 top, 0.03 bottom, 0.02 the other sides, with half of a 16 mm
// bar: the bar lines lie 0.058, 0.038 and 0.028 inside.
const double kTop = 0.058, kBottom = 0.038, kSide = 0.028;

struct BarLineFixture {
  TReinforcedSection materials;
  TPredimSubject subject;
  TConcretePredim predim;

  explicit BarLineFixture(TSection* section)
  {
    subject.section = section;
    subject.concrete = &materials.concrete;
    subject.steel = &materials.steel;
    predim.covers[0] = 0.05;
    predim.covers[1] = 0.03;
    predim.covers[4] = 0.02;
    TConcretePredim::SetSubject(&subject);
  }
  ~BarLineFixture()
  {
    predim.SetCurrentBeam(nullptr);
    TConcretePredim::SetSubject(nullptr);
  }
  // The lines of the rows top, bottom, right, left.
  std::vector<T2DSegment> Lines()
  {
    EXPECT_EQ(predim.PredimBending(0, 0, 0), 1);
    std::vector<T2DSegment> lines;
    for (int row = 0; row < 4; ++row)
      lines.push_back(TConcretePredim::GetRow(row).line);
    return lines;
  }
};

void ExpectLine(const T2DSegment& line, T2DPoint from, T2DPoint to, const std::string& what)
{
  EXPECT_NEAR(line.start.x, from.x, 1e-12) << what;
  EXPECT_NEAR(line.start.y, from.y, 1e-12) << what;
  EXPECT_NEAR(line.start.x + line.vector.x, to.x, 1e-12) << what;
  EXPECT_NEAR(line.start.y + line.vector.y, to.y, 1e-12) << what;
}

} // namespace

// A beam turned by a quarter turn shows the section's right side on top:
// the top cover goes there and the bottom cover to the left side (the
// rectangle, bare or as a concrete section); a T turned so lies on its
// flange, whose right tip takes the top cover and left tip the bottom one.
// A pillar has the side cover all round, whatever its turn.
TEST(ConcretePredimShapes, TheBeamsTurnMovesTheTopAndBottomCovers)
{
  RegisterConcreteSectionClasses();
  struct Case {
    const char* name;
    int type; // 0: a bare rectangle section
    int q, memberType;
    double top, bottom, right, left; // each line's distance inside the box
  };
  const Case cases[] = {
      {"bare rectangle", 0, 0, 1, kTop, kBottom, kSide, kSide},
      {"bare rectangle turned", 0, 1, 1, kSide, kSide, kTop, kBottom},
      {"bare rectangle turned back", 0, 3, 1, kSide, kSide, kBottom, kTop},
      {"bare rectangle upside down", 0, 2, 1, kBottom, kTop, kSide, kSide},
      {"rectangle turned", 3, 1, 1, kSide, kSide, kTop, kBottom},
      {"rectangle upside down", 3, 2, 1, kBottom, kTop, kSide, kSide},
      {"pillar turned", 3, 1, 2, kSide, kSide, kSide, kSide},
      {"T", 6, 0, 1, kTop, kBottom, kSide, kSide},
      {"T turned", 6, 1, 1, kSide, kSide, kTop, kBottom},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TSection> section;
    if (c.type == 0) {
      auto region = std::make_unique<TRectSolidRegion>();
      region->SetDimensions(0.50, 0.30, 0, 0, 0, 0);
      section = std::make_unique<TSection>(std::move(region));
    } else {
      section = CreateConcreteSection(CreateDefaultConcreteRegion(c.type));
    }
    T2DRect box;
    GetPolygonBounds(box, *(*section->GetRegion()->GetOutline())[0]);
    BarLineFixture f(section.get());
    TurnedBeam beam(c.q, c.memberType);
    f.predim.SetCurrentBeam(&beam);
    EXPECT_EQ(f.predim.IsPillar(), c.memberType == 2) << c.name;
    EXPECT_EQ(TConcretePredim::GetCurrentBeam(), &beam);
    const std::vector<T2DSegment> lines = f.Lines();
    EXPECT_NEAR(lines[0].start.y, box.y2 - c.top, 1e-12) << c.name << " top";
    EXPECT_NEAR(lines[0].vector.y, 0, 1e-12) << c.name;
    EXPECT_NEAR(lines[1].start.y, box.y1 + c.bottom, 1e-12) << c.name << " bottom";
    EXPECT_NEAR(lines[2].start.x, box.x2 - c.right, 1e-12) << c.name << " right";
    EXPECT_NEAR(lines[2].vector.x, 0, 1e-12) << c.name;
    EXPECT_NEAR(lines[3].start.x, box.x1 + c.left, 1e-12) << c.name << " left";
  }
  // Without a beam the side map is straight again and the pillar bit stays.
  TConcretePredim predim;
  predim.SetCurrentBeam(nullptr);
  EXPECT_EQ(TConcretePredim::GetCurrentBeam(), nullptr);
  EXPECT_EQ(GetAngleQuadrant(TConcretePredim::GetSideMap().SectionAngle), 0);
}

// The angle's outline is turned to its principal axes: its lines are the
// construction outline's, moved in by the covers, carried through the same
// turn (the frame of vertices 0, 1 and 5). The hollow rectangle and the C
// carry their bars inside the outer outline; the circular hollow on the
// square inscribed in its ring (the 24-gon moved in by 0.028 has its
// vertices at 0.25 - 0.028 / cos 7.5 degrees).
TEST(ConcretePredimShapes, MainBarLinesOfTheAngleAndTheHollowShapes)
{
  RegisterConcreteSectionClasses();
  {
    std::unique_ptr<TConcreteSection> section = CreateConcreteSection(CreateDefaultConcreteRegion(7));
    ASSERT_NE(section, nullptr);
    TRegion& region = *section->GetRegion();
    const double d = region.GetDimension(0), b = region.GetDimension(1), t1 = region.GetDimension(2),
                 t2 = region.GetDimension(3);
    const TPolygon2D& outline = *(*region.GetOutline())[0];
    ASSERT_EQ(outline.GetSize(), 6);
    const T2DPoint o = outline[0], ex = outline[1] - outline[0], ey = outline[5] - outline[0];
    EXPECT_GT(std::fabs(ex.y), 1e-6) << "the angle is drawn turned";
    auto at = [&](double x, double y) { return T2DPoint(o.x + x / b * ex.x + y / d * ey.x, o.y + x / b * ex.y + y / d * ey.y); };
    BarLineFixture f(section.get());
    const std::vector<T2DSegment> lines = f.Lines();
    ExpectLine(lines[0], at(kSide, d - kTop), at(t2 - kSide, d - kTop), "angle top");
    ExpectLine(lines[1], at(kSide, kBottom), at(b - kSide, kBottom), "angle bottom");
    ExpectLine(lines[2], at(b - kSide, kBottom), at(b - kSide, t1 - kSide), "angle right");
    ExpectLine(lines[3], at(kSide, kBottom), at(kSide, d - kTop), "angle left");
  }
  {
    auto r = std::make_unique<TRectHollowRegion>();
    ASSERT_EQ(r->SetDimensions(0.5, 0.3, 0.05, 0.05, 0, 0), 1);
    std::unique_ptr<TConcreteSection> section = CreateConcreteSection(std::move(r));
    BarLineFixture f(section.get());
    const std::vector<T2DSegment> lines = f.Lines();
    const double x1 = -0.15 + kSide, x2 = 0.15 - kSide, y1 = -0.25 + kBottom, y2 = 0.25 - kTop;
    ExpectLine(lines[0], {x1, y2}, {x2, y2}, "hollow top");
    ExpectLine(lines[1], {x1, y1}, {x2, y1}, "hollow bottom");
    ExpectLine(lines[2], {x2, y1}, {x2, y2}, "hollow right");
    ExpectLine(lines[3], {x1, y1}, {x1, y2}, "hollow left");
  }
  {
    auto r = std::make_unique<TSimplexCRegion>();
    ASSERT_EQ(r->SetDimensions(0.5, 0.3, 0.05, 0.05, 0, 0), 1);
    std::unique_ptr<TConcreteSection> section = CreateConcreteSection(std::move(r));
    T2DRect box;
    GetPolygonBounds(box, *(*section->GetRegion()->GetOutline())[0]);
    BarLineFixture f(section.get());
    const std::vector<T2DSegment> lines = f.Lines();
    const double x1 = box.x1 + kSide, x2 = box.x2 - kSide, y1 = box.y1 + kBottom, y2 = box.y2 - kTop;
    ExpectLine(lines[0], {x1, y2}, {x2, y2}, "C top");
    ExpectLine(lines[1], {x1, y1}, {x2, y1}, "C bottom");
    ExpectLine(lines[2], {x2, y1}, {x2, y2}, "C right, across the flange tips");
    ExpectLine(lines[3], {x1, y1}, {x1, y2}, "C left");
  }
  {
    auto r = std::make_unique<TCircularHollowRegion>();
    ASSERT_EQ(r->SetDimensions(0.5, 0, 0.1, 0, 0, 0), 1);
    std::unique_ptr<TConcreteSection> section = CreateConcreteSection(std::move(r));
    ASSERT_EQ((*section->GetRegion()->GetOutline())[0]->GetSize(), 24);
    BarLineFixture f(section.get());
    const std::vector<T2DSegment> lines = f.Lines();
    const double a = (0.25 - kSide / std::cos(std::acos(-1.0) / 24)) * std::sqrt(0.5);
    ExpectLine(lines[0], {-a, a}, {a, a}, "ring top");
    ExpectLine(lines[1], {-a, -a}, {a, -a}, "ring bottom");
    ExpectLine(lines[2], {a, -a}, {a, a}, "ring right");
    ExpectLine(lines[3], {-a, -a}, {-a, a}, "ring left");
  }
}

// Stations go by count (the length shared out) or by spacing (the last
// interval shorter, the end always a station); a count of 0 from a damaged
// file gives the two ends, not a division by zero.
TEST(ConcretePredimStations, ByCountOrBySpacing)
{
  struct Case {
    int mode, count;
    double spacing, length;
    std::vector<double> stations;
  };
  const Case cases[] = {
      {1, 4, 0.25, 6, {0, 1.5, 3, 4.5, 6}},
      {1, 1, 0.25, 6, {0, 6}},
      {1, 0, 0.25, 6, {0, 6}},
      {0, 1, 2.5, 6, {0, 2.5, 5, 6}},
      {0, 1, 2, 6, {0, 2, 4, 6}},
      {0, 1, 0, 6, {0, 6}},
      {0, 1, 2, 0, {0}},
  };
  for (const Case& c : cases) {
    TConcretePredim predim;
    predim.SetStationMode(c.mode);
    predim.stationCount = c.count;
    predim.stationSpacing = c.spacing;
    EXPECT_EQ(predim.IsStationByCount(), c.mode == 1);
    const std::vector<double> got = predim.GetStations(c.length);
    ASSERT_EQ(got.size(), c.stations.size()) << c.mode << " " << c.count << " " << c.spacing;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.stations[i], 1e-12) << c.mode << " " << c.spacing << " #" << i;
  }
}
