// One beam's envelope record: lookups at, between and beyond its stations,
// and the slots it keeps per case index.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "results/BeamCmbResult.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"

namespace {

constexpr double kUnset = -999.0;

class BeamCmbResultTest : public testing::Test {
protected:
  void SetUp() override
  {
    RegisterResultComponents();
    m_capacity = TBeamCmbResult::GetCombinationValueCount();
    TBeamCmbResult::SetCombinationValueCount(8);
  }
  void TearDown() override
  {
    TBeamCmbResult::SetCombinationValueCount(m_capacity);
    FreeResultComponents();
  }

  // Stations 0, 1, 3; column c of station s is 10 s + c in slot 0 and its
  // negative in slot 1.
  static void Load(TBeamCmbResult& record)
  {
    const double positions[] = {0.0, 1.0, 3.0};
    std::vector<float> up, down;
    for (int s = 0; s < 3; ++s)
      for (int c = 0; c < 6; ++c) {
        up.push_back(float(10 * s + c));
        down.push_back(-float(10 * s + c));
      }
    record.SetRecordCount(2);
    ASSERT_EQ(record.SetPositions(positions, 3), 1);
    ASSERT_EQ(record.SetCaseValues(up.data(), 0, 3), 1);
    ASSERT_EQ(record.SetCaseValues(down.data(), 1, 3), 1);
  }

  int m_capacity = 128;
};

TEST_F(BeamCmbResultTest, LooksUpStationsAndInterpolatesBetweenThem)
{
  TBeamCmbResult record;
  Load(record);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x;
    bool answers;
    double column0; // the value of column 0 (column c adds c)
    bool exact;
  } cases[] = {
      {1.0 + 1e-7, true, 10.0, true},           // within 2^-23 of a station: its values
      {2.0, true, 15.0, true},                  // halfway: the mean
      {3.0 - 5e-7, true, 20.0 - 2.5e-6, false}, // just before the last: interpolated
      {3.0, true, 20.0, true},
      {3.0 + 2e-6, true, 20.0, true}, // past the end by rounding: the last station
      {3.1, false, 0.0, true},        // off the beam: nothing
      {-0.5, true, 0.0, true},        // before the first: the first
      {nan, false, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double out[6] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    record.GetValuesAt(c.x, 1, out);
    for (int k = 0; k < 6; ++k) {
      if (!c.answers)
        EXPECT_EQ(out[k], kUnset);
      else if (c.exact)
        EXPECT_EQ(out[k], c.column0 + k);
      else
        EXPECT_NEAR(out[k], c.column0 + k, 1e-12);
    }
    const double single = record.GetValueAt(*TBeamValue::Get(6), c.x, 1);
    EXPECT_NEAR(single, c.answers ? c.column0 + 1 : 0.0, 1e-12);
    double first = kUnset, second = kUnset;
    EXPECT_EQ(record.GetPairAt(*TBeamValue::Get(5), c.x, 0, &first, &second), c.answers ? 1 : 0);
    if (c.answers) {
      EXPECT_NEAR(first, c.column0, 1e-12);
      EXPECT_NEAR(second, -c.column0, 1e-12);
    }
  }
}

TEST_F(BeamCmbResultTest, RefusesSlotsAndComponentsItDoesNotHave)
{
  TBeamCmbResult record;
  Load(record);
  ASSERT_EQ(record.GetSlotCount(), 8);
  const std::vector<float> values(18, 1.0f);
  EXPECT_EQ(record.SetCaseValues(values.data(), 8, 3), 0);
  EXPECT_EQ(record.SetCaseValues(values.data(), -1, 3), 0);
  // A larger capacity later leaves this record's slots as they were.
  TBeamCmbResult::SetCombinationValueCount(20);
  EXPECT_EQ(record.SetCaseValues(values.data(), 15, 3), 0);
  double first = kUnset, second = kUnset;
  EXPECT_EQ(record.GetPairAt(*TBeamValue::Get(5), 1.0, 7, &first, &second), 0); // slot 8 is not there
  EXPECT_EQ(record.GetPairAt(*TBeamValue::Get(5), 1.0, 2, &first, &second), 0); // empty slots
  EXPECT_EQ(record.GetPairAtStation(*TBeamValue::Get(5), 0, 3, &first, &second), 0);
  EXPECT_EQ(record.GetPairAtStation(*TBeamValue::Get(11), 0, 1, &first, &second), 0); // not a force
  EXPECT_EQ(first, kUnset);
  EXPECT_EQ(record.GetValueAt(*TBeamValue::Get(5), 1.0, 0), 0.0);
  EXPECT_EQ(record.GetValueAt(*TBeamValue::Get(5), 1.0, 9), 0.0);
  EXPECT_EQ(record.GetPairAtStation(*TBeamValue::Get(10), 0, 2, &first, &second), 1);
  EXPECT_EQ(first, 25.0);
  EXPECT_EQ(second, -25.0);
}

TEST_F(BeamCmbResultTest, MoreRecordsThanTheCapacityRaiseItForEveryRecord)
{
  TBeamCmbResult::SetCombinationValueCount(128);
  TBeamCmbResult record;
  record.SetRecordCount(200);
  ASSERT_EQ(record.PrepareStations(3), 1);
  EXPECT_EQ(TBeamCmbResult::GetCombinationValueCount(), 202);
  EXPECT_EQ(record.GetSlotCount(), 202);
  TBeamCmbResult other;
  ASSERT_EQ(other.PrepareStations(1), 1);
  EXPECT_EQ(other.GetSlotCount(), 202);
}

TEST_F(BeamCmbResultTest, AShorterBeamAfterALongerOneKeepsToItsStations)
{
  TBeamCmbResult record;
  Load(record);
  const double positions[] = {0.0, 2.0};
  const std::vector<float> values = {1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3};
  ASSERT_EQ(record.SetPositions(positions, 2), 1);
  ASSERT_EQ(record.SetCaseValues(values.data(), 0, 2), 1);
  EXPECT_EQ(record.GetStationCount(), 2);
  double out[6] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
  record.GetValuesAt(1.0, 1, out);
  EXPECT_EQ(out[0], 2.0);
  out[0] = kUnset;
  record.GetValuesAt(3.0, 1, out); // the third station of the beam before
  EXPECT_EQ(out[0], kUnset);
}

} // namespace
