/*
 * Pins down how a piecewise linear function evaluates, copies and archives itself, and how an
 * integer array is archived. Evaluation returns a success flag and hands back the value and the
 * segment through references. The archive tests compare exact bytes, read them back, and feed in
 * counts the data cannot hold, expecting an exception and an untouched target.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/BreakPointFunction.h"
#include "platform/core/Archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A parabola-rectangle law of concrete: 20 MPa reached at 0.2 %, kept to 0.35 %.
TPieceFunction ConcreteLaw()
{
  const T2DPoint points[] = {{0, 0}, {0.002, 20}, {0.0035, 20}};
  return TPieceFunction(points, 3);
}

TEST(PieceFunction, ValuesSegmentsAndEnds)
{
  const TPieceFunction f = ConcreteLaw();
  struct Case {
    double x;
    int ok;
    double y;
    int segment;
  };
  // With 20 reached at 0.002, x = 0.001 gives 20 * 0.001 / 0.002 = 10, and the same slope of 10000
  // carried on to -1e-8 gives -1e-4. 2^-23 is about 1.192e-7, so -1.2e-7 falls just outside the
  // tolerance while 0.0035 + 1e-7 is still inside.
  const Case cases[] = {
      {0.001, 1, 10, 0},    {0.0035, 1, 20, 1},
      {0.002, 1, 20, 1}, // a break point takes the right segment
      {0, 1, 0, 0},         {0.004, 0, 0, -1},
      {-1e-8, 1, -1e-4, 0}, // extrapolated inside 2^-23
      {-1.2e-7, 0, 0, -1},  {0.0035 + 1e-7, 1, 20, 1},
  };
  for (const auto& c : cases) {
    double y = -99;
    int segment = 99;
    EXPECT_EQ(f.GetValue(c.x, y, segment), c.ok) << c.x;
    EXPECT_EQ(segment, c.segment) << c.x;
    if (c.ok) {
      EXPECT_NEAR(y, c.y, 1e-12) << c.x;
    }
  }
}

TEST(PieceFunction, DegenerateFunctions)
{
  double y = 0;
  int segment = 0;
  const T2DPoint one[] = {{1, 5}};
  EXPECT_EQ(TPieceFunction(one, 1).GetValue(1, y, segment), 0);
  EXPECT_EQ(segment, -1);
  EXPECT_EQ(TPieceFunction().GetValue(0, y, segment), 0);
  // Both points share x = 1, so the segment has no width and plain interpolation would divide by
  // zero; the first point's value is expected.
  const T2DPoint equal[] = {{1, 5}, {1, 7}};
  EXPECT_EQ(TPieceFunction(equal, 2).GetValue(1, y, segment), 1);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(segment, 0);
}

TEST(PieceFunction, CopiesAreDeep)
{
  TPieceFunction f = ConcreteLaw();
  TPieceFunction copy = f;
  f[1].y = 99;
  f.Add({0.01, 0});
  EXPECT_EQ(copy.GetSize(), 3);
  EXPECT_EQ(copy[1].y, 20);
}

TEST(PieceFunction, ArchiveForm)
{
  const T2DPoint points[] = {{0.5, -2}};
  TPieceFunction f(points, 1);
  CArchive out;
  f.Serialize(out);
  const Bytes expected = {1, 0, 0, 0,                    // count
                          0, 0, 0, 0, 0, 0, 0xE0, 0x3F,  // 0.5
                          0, 0, 0, 0, 0, 0, 0x00, 0xC0}; // -2.0
  EXPECT_EQ(out.Bytes(), expected);

  CArchive in(out.Bytes());
  // Starts with three points, so a read that appended instead of replacing would show.
  TPieceFunction read = ConcreteLaw();
  read.Serialize(in);
  ASSERT_EQ(read.GetSize(), 1);
  EXPECT_EQ(read[0].x, 0.5);
  EXPECT_EQ(read[0].y, -2);

  // No points: only the count.
  CArchive empty;
  TPieceFunction().Serialize(empty);
  EXPECT_EQ(empty.Bytes(), (Bytes{0, 0, 0, 0}));
  CArchive emptyIn(empty.Bytes());
  read.Serialize(emptyIn);
  EXPECT_EQ(read.GetSize(), 0);
}

TEST(PieceFunction, CountsBeyondTheFileAreRefusedBeforeAllocating)
{
  const Bytes bad[] = {
      {0xFF, 0xFF, 0xFF, 0x7F},                   // two thousand million points in 4 bytes
      {0xFF, 0xFF, 0xFF, 0xFF},                   // a negative count
      {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, // two points, half of one there
  };
  for (const Bytes& bytes : bad) {
    CArchive in(bytes);
    TPieceFunction f = ConcreteLaw();
    EXPECT_THROW(f.Serialize(in), CArchiveException);
    EXPECT_EQ(f.GetSize(), 3); // unchanged
  }
}

TEST(PieceFunction, IntArrayArchiveForm)
{
  std::vector<std::int32_t> values = {1, -1, 0x01020304};
  CArchive out;
  SerializeIntArray(out, values);
  EXPECT_EQ(out.Bytes(), (Bytes{3, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
  CArchive in(out.Bytes());
  std::vector<std::int32_t> read;
  SerializeIntArray(in, read);
  EXPECT_EQ(read, values);

  std::vector<std::int32_t> none;
  CArchive emptyOut;
  SerializeIntArray(emptyOut, none);
  EXPECT_EQ(emptyOut.Bytes(), (Bytes{0, 0, 0, 0}));

  // The count is 0x40000000. Times four bytes that is 2^32, which wraps to 0 in 32 bits, so a size
  // check done in 32-bit arithmetic would let it through.
  CArchive huge(Bytes{0, 0, 0, 0x40, 1, 2, 3, 4});
  std::vector<std::int32_t> kept = {7};
  EXPECT_THROW(SerializeIntArray(huge, kept), CArchiveException);
  EXPECT_EQ(kept, (std::vector<std::int32_t>{7}));
}

} // namespace
