/*
 * Checks the view setting's archive bytes in both directions, and that a failed read changes
 * nothing.
 */
#include <gtest/gtest.h>

#include "SlabBytes.h"
#include "platform/core/Archive.h"
#include "slab/ViewSetting.h"

namespace {

TEST(ViewSetting, RecordOfThreeInts)
{
  TOrvnViewSetting view;
  CArchive out;
  view.Serialize(out);
  // A new dialog: no current load, domes, dimensions, racks and wheels (51).
  EXPECT_EQ(out.Bytes(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 51, 0, 0, 0}));

  TOrvnViewSetting read;
  CArchive in(SlabBytes().Int(2).Int(-1).Int(0x604).bytes);
  read.Serialize(in);
  EXPECT_EQ(read.CurrentLoad, 2);
  EXPECT_EQ(read.Flags, TOrvnViewSetting::kLoadCells | TOrvnViewSetting::kAxes | TOrvnViewSetting::kAxesFromCentre);

  auto bytes = SlabBytes().Int(3).Int(-1).Int(100).bytes;
  // Eleven of the twelve bytes remain, so the first int, 3, is still whole; the checks for 2 and
  // 0x604 show that no partly read record is kept.
  bytes.pop_back();
  CArchive shortRecord(bytes);
  EXPECT_THROW(read.Serialize(shortRecord), CArchiveException);
  EXPECT_EQ(read.CurrentLoad, 2);
  EXPECT_EQ(read.Flags, 0x604);
}

} // namespace
