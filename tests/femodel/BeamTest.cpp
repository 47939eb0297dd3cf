/*
 * Checks TBeam from its geometry to its result queries. BeamModel places the nodes, then computes
 * the length, the local axes and the rotation matrix in that order, and the geometry tests read
 * what those steps left in the beam. Other tests cover the archive record, the release mask and
 * the removal of duplicate records. Result queries are answered by small filters derived from
 * FakeFilter and installed in the model, so the tests can see which arguments arrive and which
 * values and return codes come back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FakeFilter.h"
#include "FemBytes.h"
#include "femodel/FemAttribute.h"
#include "femodel/Beam.h"
#include "femodel/FemClassManager.h"
#include "femodel/ModelFem.h"
#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "platform/core/Archive.h"

namespace {

const double kPi = std::acos(-1.0);

// A model whose node 0 is at the origin and node 1 at `end` (node 2 at `ref`).
struct BeamModel {
  TModelFem model;
  // The arguments are start node, end node, reference node, property, release mask and angle; -1
  // stands for no reference node and no property.
  TBeam beam{0, 1, -1, -1, 0, 0.0};
  BeamModel(T3DPoint end, double angle = 0, const T3DPoint* ref = nullptr)
  {
    model.Init("m");
    model.SetOwnershipMask(fmNodes);
    model.GetNodes() = {new TNode(0, 0, 0), new TNode(end.x, end.y, end.z)};
    if (ref) {
      // The third node gets index 2, the value stored in m_refNode on the next line.
      model.GetNodes().push_back(new TNode(ref->x, ref->y, ref->z));
      beam.m_refNode = 2;
    }
    beam.m_angle = angle;
    // A fatal assertion cannot be used in a constructor, so a failed length is only recorded and
    // the set-up goes on.
    EXPECT_TRUE(beam.ComputeLength());
    beam.ComputeLocalAxes();
    beam.ComputeRotationMatrix();
  }
};

// The tolerance is absolute and suits coordinates of a few units: from 8 upwards neighbouring
// doubles lie further apart than 1e-15, so there it demands equality.
void ExpectPoint(const T3DPoint& p, double x, double y, double z)
{
  EXPECT_NEAR(p.x, x, 1e-15);
  EXPECT_NEAR(p.y, y, 1e-15);
  EXPECT_NEAR(p.z, z, 1e-15);
}

} // namespace

TEST(Beam, AxesRollAndSignAlongTheGlobalDirections)
{
  // The vertical is shared global state, and the axes expected below hold for z pointing up.
  GetGlobalVertical() = T3DPoint(0, 0, 1);
  // Axis 1 crossed with axis 2 gives the beam direction: for the first row (0,0,-1) x (0,1,0) =
  // (1,0,0). In the level rows axis 2 is the vertical crossed with the direction. That product
  // vanishes for the two upright beams, which both take global y as axis 2.
  const struct {
    T3DPoint end;
    T3DPoint axis1, axis2;
    double roll;
    // The sign does not simply follow the coordinate: +x and +y give 1, but +z gives -1 and -z
    // gives 1.
    int sign;
  } cases[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, -kPi / 2, 1},
      {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, kPi / 2, -1},
      {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, -kPi / 2, 1},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, kPi, -1},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, kPi, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.end.x << " " << c.end.y << " " << c.end.z);
    BeamModel m(c.end);
    ExpectPoint(m.beam.GetLocalAxis(0), c.axis1.x, c.axis1.y, c.axis1.z);
    ExpectPoint(m.beam.GetLocalAxis(1), c.axis2.x, c.axis2.y, c.axis2.z);
    EXPECT_EQ(m.beam.GetOrientationSign(), c.sign);
    // A roll of pi and one of -pi are the same turn, so the upright beam pins down which of the
    // two is reported.
    if (c.end.z == 1) {
      EXPECT_DOUBLE_EQ(m.beam.GetRollAngle(), kPi); // never -pi
      EXPECT_GT(m.beam.GetRollAngle(), 0);
    }
  }
  BeamModel x({1, 0, 0});
  EXPECT_DOUBLE_EQ(x.beam.GetRollAngle(), -kPi / 2);
}

TEST(Beam, QuarterTurnSnapsToExactAxes)
{
  // The turn carries axis 1 from -z to +y and axis 2 from +y to +z. The cosine of this angle is
  // about 6e-17 in double precision, so the exact comparisons with 0 hold only if such remainders
  // are snapped away.
  BeamModel m({1, 0, 0}, 1.5707963267948966);
  const T3DPoint& a1 = m.beam.GetLocalAxis(0);
  const T3DPoint& a2 = m.beam.GetLocalAxis(1);
  EXPECT_EQ(a1.x, 0);
  EXPECT_EQ(a1.y, 1);
  EXPECT_EQ(a1.z, 0);
  EXPECT_EQ(a2.x, 0);
  EXPECT_EQ(a2.y, 0);
  EXPECT_EQ(a2.z, 1);
  // The unturned beam has a roll of -pi/2, and the quarter turn brings it to 0.
  EXPECT_NEAR(m.beam.GetRollAngle(), 0, 1e-14);
}

TEST(Beam, ReferenceNodeOrientsAxisTwo)
{
  // The node stands above the start of the beam. Axis 2 points to it as a unit vector, where
  // without a reference node it would be global y.
  const T3DPoint ref(0, 0, 5);
  BeamModel m({1, 0, 0}, 0, &ref);
  ExpectPoint(m.beam.GetLocalAxis(1), 0, 0, 1);
}

TEST(Beam, CosinesTakeGlobalVectorsToLocal)
{
  BeamModel m({1, 0, 0});
  double c[9];
  m.beam.GetRotationMatrix(c);
  // The cosines are stored row by row, each row being a local axis in global coordinates. Axis 1
  // is (0,0,-1), so a load of -10 along z becomes 0 + 0 + (-1)(-10) = 10 on it and nothing on the
  // other two.
  const double g[3] = {0, 0, -10};
  double local[3];
  for (int i = 0; i < 3; ++i)
    local[i] = c[3 * i] * g[0] + c[3 * i + 1] * g[1] + c[3 * i + 2] * g[2];
  EXPECT_EQ(local[0], 10);
  EXPECT_EQ(local[1], 0);
  EXPECT_EQ(local[2], 0);
  EXPECT_EQ(m.beam.GetBucklingLength(0), 1);
  EXPECT_EQ(m.beam.GetBucklingLength(1), 1);
}

TEST(Beam, RecordAndTheOffsetGate)
{
  TBeam beam(2, 3, -1, 4, 0x801, 0.25);
  beam.SetNumber(5);
  beam.m_buckling1 = 1.5;
  beam.m_buckling2 = 2.5;
  beam.m_length = 3;
  beam.m_offsets = T2DPoint(0.1, 0.2);
  CArchive out;
  beam.Serialize(out);
  Bytes tail;
  // Six integers and six doubles make 72 bytes. The record puts the release mask before the
  // property, the reverse of the constructor's order, and ends with the two offsets.
  tail.i32(2).i32(3).i32(-1).i32(0x801).i32(4).i32(0).f64(1.5).f64(2.5).f64(3).f64(0.25).f64(0.1).f64(0.2);
  ASSERT_EQ(tail.size(), 72u);
  ASSERT_EQ(out.Bytes().size(), 21u + 4 + 72);
  EXPECT_TRUE(std::equal(tail.b.begin(), tail.b.end(), out.Bytes().end() - 72));

  // Before 2006-10-13 the record ends after the angle.
  std::vector<std::uint8_t> old(out.Bytes().begin(), out.Bytes().end() - 16);
  // The version is held by the shared class manager, so it has to be reset after the read or later
  // reads would also take their records for old ones.
  GetFemClassManager()->SetFileVersion(0x061012);
  TBeam read;
  CArchive in(old);
  read.Serialize(in);
  GetFemClassManager()->ResetFileVersion();
  // Nothing left over and no exception mean the reader stopped after the angle, leaving the
  // offsets at zero.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.m_offsets.x, 0);
  EXPECT_EQ(read.m_offsets.y, 0);
  EXPECT_EQ(read.m_angle, 0.25);
  EXPECT_EQ(read.m_property, 4);
  EXPECT_EQ(read.GetNumber(), 5);
}

TEST(Beam, FixityFlagsFromTheReleaseMask)
{
  TBeam beam;
  int flags[12];
  beam.GetFixityFlags(flags);
  for (int f : flags)
    EXPECT_EQ(f, 1);
  // Flags run from the highest bit down, flag i from bit 11 - i: 0x800 clears flag 0, 0x040 flag 5
  // and 0x001 flag 11. A set bit releases, so its flag is 0.
  beam.m_releases = 0x801 | 0x040; // start translation 1, start rotation 3, end rotation 3
  beam.GetFixityFlags(flags);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[5], 0);
  EXPECT_EQ(flags[11], 0);
  EXPECT_EQ(flags[1] + flags[2] + flags[3] + flags[4] + flags[6], 5);
}

TEST(BeamRecords, DuplicatesRemovedInOrder)
{
  TVector6 r[4];
  r[0].v[0] = 1;
  r[1].v[0] = 2;
  r[2].v[0] = 1;
  // The same number 2 as in the second record but in another component, so it counts as a
  // different record and survives.
  r[3].v[5] = 2;
  TVector6 out[4];
  EXPECT_EQ(RemoveDuplicateRecords(r, 4, out), 3);
  EXPECT_EQ(out[1].v[0], 2);
  EXPECT_EQ(out[2].v[5], 2);
  // In place: the input is compacted.
  TVector6 s[3];
  // Equality is numeric; a comparison of bytes would tell -0.0 from 0.0 and keep both records.
  s[1].v[2] = -0.0; // equal to a zero record
  s[2].v[3] = 4;
  EXPECT_EQ(RemoveDuplicateRecords(s, 3, s), 2);
  EXPECT_EQ(s[1].v[3], 4);
  // Into a growable array, sized to the survivors.
  TVector6 t[3];
  t[0].v[1] = 5;
  t[2].v[1] = 5;
  // The starting size of 7 is neither kept nor added to.
  std::vector<TVector6> kept(7);
  EXPECT_EQ(RemoveDuplicateRecordsInto(t, 3, kept), 2);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].v[1], 5);
  EXPECT_EQ(kept[1].v[1], 0);
  // With no input the array is emptied, so records from an earlier call do not linger.
  EXPECT_EQ(RemoveDuplicateRecordsInto(t, 0, kept), 0);
  EXPECT_TRUE(kept.empty());
}

TEST(Beam, InformationChecksAndFenceCrossing)
{
  BeamModel m({4, 0, 0});
  m.beam.SetNumber(2);
  m.beam.m_property = m.model.AddBeamProperty(7);
  m.model.FindBeamProperty(7, 1)->m_name = "IPE";
  std::vector<std::string> lines;
  EXPECT_EQ(m.beam.GetInfoLines(&lines), 1);
  ASSERT_EQ(lines.size(), 5u);
  // The text counts from one: beam number 2 is shown as 3 and nodes 0 and 1 as 1,2, while the
  // property number 7 is printed as it is.
  EXPECT_EQ(lines[0], "Beam  : 3");
  EXPECT_EQ(lines[1], "Prop  : 7 (IPE)");
  EXPECT_EQ(lines[3], "Nodi  : 1,2");
  EXPECT_EQ(lines[4].rfind("Lungh.: ", 0), 0u);

  // Without an open result file the forces cannot be had: 1.
  double value = 0;
  EXPECT_EQ(m.beam.VerifySectionAt("Sigma VM", 1.0, {0, 0}, value), 1);

  // Window tests work in display units, so the beam runs from 0 to 4f along x. The segment at x =
  // f cuts it and the one at 5f lies past its end.
  const double f = GetDisplayUnitFactor(0);
  auto top = [](const T3DPoint& p) { return T2DPoint(p.x, p.y); };
  T3DPoint at;
  EXPECT_EQ(m.beam.CrossesWindowSegment({f, -1}, {f, 1}, top, &at), 1);
  EXPECT_NEAR(at.x, f, 1e-12);
  EXPECT_EQ(m.beam.CrossesWindowSegment({5 * f, -1}, {5 * f, 1}, top, nullptr), 0);

  TBeam copy;
  copy.CopyFrom(m.beam);
  EXPECT_EQ(copy.GetNumber(), 2);
  EXPECT_EQ(copy.m_property, m.beam.m_property);
  // The computed axes are copied too; the copy never runs ComputeLocalAxes itself.
  EXPECT_EQ(copy.GetLocalAxis(0).z, -1);
}

namespace {

// Extremes of one force along the beam as the filter gives them.
struct TwoExtremesFilter : FakeFilter {
  double largest = 0, largestAt = 0, smallest = 0, smallestAt = 0;
  int GetBeamComponentValues(const TBeam&, const TElementValue&, int which, double& value,
                             double& position) override
  {
    // A which of 1 asks for the largest value, and other numbers get the smallest.
    value = which == 1 ? largest : smallest;
    position = which == 1 ? largestAt : smallestAt;
    return 1;
  }
};

struct AnyComponent : TElementValue {
  // The filters in these tests ignore the component they are handed, so it has nothing to compute.
  int Evaluate(const TFemEntity&, const double*, double&) const override { return 0; }
};

} // namespace

TEST(Beam, LargestMagnitudeOfAComponent)
{
  // Option 0 takes the largest value and option 1 the smallest, both with their sign. Option 2
  // takes the greater magnitude and returns it without sign: 2 and -7 give 7 at position 3. The
  // position is the return value.
  const struct {
    double largest, smallest;
    int option;
    double value, at;
  } cases[] = {
      {5, -3, 0, 5, 1},  {5, -3, 1, -3, 3}, {5, -3, 2, 5, 1},
      {2, -7, 2, 7, 3},  {5, -5, 2, 5, 3}, // a tie goes to the smallest
      {-1, -4, 2, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.largest << " " << c.smallest << " option " << c.option);
    BeamModel m({4, 0, 0});
    // The model takes over the filter below, so the raw pointer serves only to set the extremes.
    auto* filter = new TwoExtremesFilter;
    filter->largest = c.largest;
    filter->largestAt = 1;
    filter->smallest = c.smallest;
    filter->smallestAt = 3;
    m.model.SetFilter(std::unique_ptr<TFilterFem>(filter), 1);
    AnyComponent force;
    double value = 0;
    EXPECT_EQ(m.beam.GetMaxAbsComponent(force, value, c.option), c.at);
    EXPECT_EQ(value, c.value);
  }
}

TEST(Beam, PointsAlongAndSelectionBoxes)
{
  BeamModel m({3, 4, 0});
  T3DPoint p;
  // The beam is 5 long, so 2.5 is its midpoint. The point is returned as well as written to the
  // first argument.
  ExpectPoint(m.beam.PointAt(p, 2.5, nullptr), 1.5, 2, 0);
  ExpectPoint(p, 1.5, 2, 0);
  const T3DPoint up(0, 0, 2);
  ExpectPoint(m.beam.PointAt(p, 1.5, &up), 0, 0, 3); // the direction as given

  const double v = GetDisplayUnitFactor(0);
  T3DBox box;
  m.beam.GetBoundingBox(box, nullptr, 0);
  ExpectPoint(box.min, 0, 0, 0);
  ExpectPoint(box.max, 3 * v, 4 * v, 0);
  // With crossing 0 the beam must lie wholly in the box. With crossing 1 one end inside is enough,
  // but merely passing through is not: the last box contains the midpoint (1.5, 2, 0) and still
  // gives 0.
  const struct {
    T3DPoint min, max;
    int crossing, inside;
  } cases[] = {
      {{-1, -1, -1}, {3.5, 4.5, 1}, 0, 1},
      {{-1, -1, -1}, {2, 2, 1}, 0, 0},
      {{-1, -1, -1}, {2, 2, 1}, 1, 1}, // the start is in it
      {{1, 1, -1}, {2, 2, 1}, 1, 0},   // the beam crosses, no end inside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.max.x << " crossing " << c.crossing);
    const T3DBox selection{ScaleVector3D(v, c.min), ScaleVector3D(v, c.max)};
    EXPECT_EQ(m.beam.IsInSelectionBox(selection, nullptr, c.crossing), c.inside);
  }
  // Through a matrix: moved 10 along z, out of a box at z 0.
  TTrfMatrix lift;
  lift.SetIdentity();
  lift.Translate(0, 0, 10);
  const T3DBox flat{{-v, -v, -v}, {4 * v, 5 * v, v}};
  // The box alone holds the whole beam, so the refusal on the next line comes from the matrix,
  // even under the laxer crossing rule.
  EXPECT_EQ(m.beam.IsInSelectionBox(flat, nullptr, 0), 1);
  EXPECT_EQ(m.beam.IsInSelectionBox(flat, &lift, 1), 0);
}

namespace {

// Answers each forwarded query with its own code and keeps the beam and
// abscissa it was asked for.
struct ForwardFilter : FakeFilter {
  const TBeam* beam = nullptr;
  double x = -1;
  int GetEnvelopeValuesAt(const TBeam& b, double at, std::vector<std::array<double, 6>>& values) override
  {
    beam = &b, x = at;
    values.assign(2, {1, 2, 3, 4, 5, 6});
    return 7;
  }
  int GetCombinationValues(const TBeam& b, const TElementValue&, double at,
                           std::array<double, 6> out[4]) override
  {
    beam = &b, x = at;
    // Writes the last value of the last record, which shows that the caller's own array is passed
    // through.
    out[3][5] = 9;
    return 8;
  }
  int ReadBeamResults(TBeam* b, int quantity, int* count, double*, double*, double*) override
  {
    // The quantity goes into the field that otherwise keeps the abscissa, so the test can read
    // either from x.
    beam = b, x = quantity;
    *count = 3;
    return 9;
  }
};

} // namespace

TEST(Beam, ResultQueriesGoToTheCurrentFilter)
{
  BeamModel m({4, 0, 0});
  std::vector<std::array<double, 6>> records;
  std::array<double, 6> combos[4] = {};
  AnyComponent force;
  int count = 0;
  // The beam keeps no filter of its own: the same call gives 0 here and the filter's code 7 once
  // one is installed.
  EXPECT_EQ(m.beam.GetEnvelopeValuesAt(1, records), 0); // no filter yet
  EXPECT_EQ(m.beam.ReadResults(1, &count, nullptr, nullptr, nullptr), 0);

  auto* filter = new ForwardFilter;
  m.model.SetFilter(std::unique_ptr<TFilterFem>(filter), 1);
  EXPECT_EQ(m.beam.GetEnvelopeValuesAt(1.5, records), 7);
  EXPECT_EQ(filter->beam, &m.beam);
  EXPECT_EQ(filter->x, 1.5);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(m.beam.GetCombinationValues(force, 2.5, combos), 8);
  EXPECT_EQ(filter->x, 2.5);
  EXPECT_EQ(combos[3][5], 9);
  EXPECT_EQ(m.beam.ReadResults(4, &count, nullptr, nullptr, nullptr), 9);
  EXPECT_EQ(filter->x, 4);
  EXPECT_EQ(count, 3);
  // No property, no section: no solids.
  EXPECT_EQ(m.beam.GetSectionSolid(), nullptr);
  EXPECT_EQ(m.beam.GetResultSolid(), nullptr);
}
