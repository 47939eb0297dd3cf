// Plate and brick properties: defaults, copies, the comparison tolerance
// and their records, built here byte by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "FemBytes.h"
#include "femodel/PlateProperty.h"
#include "platform/core/Archive.h"

TEST(PlateProperty, DefaultsAndCopies)
{
  TPlateProperty plate;
  EXPECT_EQ(plate.m_colour, 0x0000FF);
  EXPECT_EQ(plate.m_attribute, 6);
  EXPECT_EQ(plate.GetIndex(), -1);
  for (double v :
       {plate.m_first[0], plate.m_first[1], plate.m_second[0], plate.m_second[1], plate.m_second[2]})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(plate.GetKindName(), "Propriet\u00e0 plate");
  EXPECT_EQ(TBrickProperty().GetKindName(), "Propriet\u00e0 brick");
  EXPECT_EQ(TPlateProperty(4).GetIndex(), 4);

  TPlateProperty source(3);
  source.m_colour = 0x00FF00;
  source.m_attribute = 2;
  source.m_name = "S";
  const double first[2] = {1, 2}, second[3] = {3, 4, 5};
  source.SetData(first, second);
  TPlateProperty copy(7);
  copy.m_name = "kept";
  copy.AssignData(source);
  EXPECT_EQ(copy.GetIndex(), -1); // a copy is in no catalogue yet
  EXPECT_EQ(copy.m_name, "kept");
  EXPECT_EQ(copy.m_colour, 0x00FF00);
  EXPECT_EQ(copy.m_attribute, 2);
  EXPECT_EQ(copy.m_second[2], 5);
  EXPECT_TRUE(copy.IsSameAs(source));
  const TPlateProperty constructed(source);
  EXPECT_EQ(constructed.m_name, "");
  EXPECT_EQ(constructed.m_first[1], 2);
}

TEST(PlateProperty, SameBelowTheSinglePrecisionEpsilon)
{
  const struct {
    double difference;
    bool same;
  } cases[] = {{1e-8, true}, {1e-6, false}, {1.1920928955078125e-07, false}, {-1e-8, true}};
  for (const auto& c : cases)
    for (int slot = 0; slot < 5; ++slot) {
      SCOPED_TRACE(testing::Message() << c.difference << " in plate value " << slot);
      TPlateProperty a, b;
      (slot < 2 ? b.m_first[slot] : b.m_second[slot - 2]) += 10 + c.difference;
      (slot < 2 ? a.m_first[slot] : a.m_second[slot - 2]) += 10;
      EXPECT_EQ(a.IsSameAs(b), c.same);
      if (slot < 3) {
        TBrickProperty x, y;
        x.m_data[slot] = 10;
        y.m_data[slot] = 10 + c.difference;
        EXPECT_EQ(x.DiffersFrom(y), c.same ? 0 : 1);
      }
    }
}

TEST(PlateProperty, RecordsByteForByte)
{
  // Name "P", colour 0xFF, style 6, number 3, the blocks, index 2.
  Bytes plateBytes;
  plateBytes.str("P").i32(0xFF).i32(6).i32(3).f64(0.25).f64(-1).f64(2).f64(3).f64(4).i32(2);
  ASSERT_EQ(plateBytes.size(), 58u);
  Bytes brickBytes;
  brickBytes.str("B").i32(0xFF).i32(6).i32(5).f64(7).f64(8).f64(9).i32(0);
  ASSERT_EQ(brickBytes.size(), 42u);

  TPlateProperty plate(2);
  plate.m_name = "P";
  plate.m_number = 3;
  const double first[2] = {0.25, -1}, second[3] = {2, 3, 4};
  plate.SetData(first, second);
  CArchive out;
  plate.Serialize(out);
  EXPECT_EQ(out.Bytes(), plateBytes.b);
  TPlateProperty plateRead;
  CArchive in(plateBytes.b);
  plateRead.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(plateRead.m_name, "P");
  EXPECT_EQ(plateRead.m_number, 3);
  EXPECT_EQ(plateRead.GetIndex(), 2);
  EXPECT_EQ(plateRead.m_first[0], 0.25);
  EXPECT_EQ(plateRead.m_second[2], 4);

  TBrickProperty brick(0);
  brick.m_name = "B";
  brick.m_number = 5;
  const double data[3] = {7, 8, 9};
  brick.SetData(data);
  CArchive brickOut;
  brick.Serialize(brickOut);
  EXPECT_EQ(brickOut.Bytes(), brickBytes.b);
}

TEST(PlateProperty, BrickValuesComeBackBitForBit)
{
  TBrickProperty brick;
  brick.m_data[0] = -0.0;
  brick.m_data[1] = std::numeric_limits<double>::denorm_min();
  std::uint64_t payload = 0x7FF4000000000123ull; // a NaN with a payload
  std::memcpy(&brick.m_data[2], &payload, 8);
  CArchive out;
  brick.Serialize(out);
  TBrickProperty read;
  CArchive in(out.Bytes());
  read.Serialize(in);
  EXPECT_EQ(std::memcmp(read.m_data, brick.m_data, sizeof brick.m_data), 0);
}

TEST(PlateProperty, RecordCutShortChangesNothing)
{
  Bytes bytes;
  bytes.str("P").i32(0xFF).i32(6).i32(3).f64(0.25).f64(-1).f64(2).f64(3).f64(4).i32(2);
  for (size_t keep : {size_t(0), size_t(10), size_t(20), bytes.size() - 1}) {
    SCOPED_TRACE(keep);
    TPlateProperty plate(9);
    plate.m_name = "before";
    plate.m_first[0] = 5;
    CArchive in(std::vector<std::uint8_t>(bytes.b.begin(), bytes.b.begin() + long(keep)));
    EXPECT_THROW(plate.Serialize(in), CArchiveException);
    EXPECT_EQ(plate.m_name, "before");
    EXPECT_EQ(plate.m_first[0], 5);
    EXPECT_EQ(plate.GetIndex(), 9);
  }
}
