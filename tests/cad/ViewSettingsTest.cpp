/*
 * Stores a view's settings as one fixed-size record and reads them back whole, damaged or cut
 * short. Serialize works both ways: an archive built empty stores, one built on bytes loads.
 * Stored turns Sample into the good record for the first two tests, while the third reads seed
 * files from the source tree.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "cad/ViewSettings.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

namespace {

std::vector<std::uint8_t> Stored(TCadViewSettings settings, int width, int height)
{
  TViewState view;
  view.SetViewport(width, height);
  CArchive out;
  settings.Serialize(out, view);
  return out.Bytes();
}

TCadViewSettings Sample()
{
  TCadViewSettings s;
  s.rect = {-5, -4, 5, 4};
  s.boxMin = T3DPoint(-5, -4, -2);
  s.boxMax = T3DPoint(5, 4, 2);
  s.flags = 0x201;
  return s;
}

TEST(CadViewSettings, RecordIs584BytesAndReadsBack)
{
  const std::vector<std::uint8_t> bytes = Stored(Sample(), 320, 200);
  // 80 for the rectangle and the box, 4 for the flags, 500 for the view state.
  ASSERT_EQ(bytes.size(), 584u);
  // The rectangle comes first as the doubles x0, y0, x1, y1, so x1 is at 2 * 8 = 16. boxMax starts
  // at 56, which puts its z at 72 and the flags at 80.
  double x1 = 0, boxMaxZ = 0;
  std::memcpy(&x1, bytes.data() + 16, 8);
  EXPECT_EQ(x1, 5.0);
  std::memcpy(&boxMaxZ, bytes.data() + 72, 8);
  EXPECT_EQ(boxMaxZ, 2.0);
  std::int32_t flags = 0;
  std::memcpy(&flags, bytes.data() + 80, 4);
  EXPECT_EQ(flags, 0x201);

  TViewState view;
  view.SetViewport(800, 600);
  TCadViewSettings read;
  CArchive in(bytes);
  read.Serialize(in, view);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.rect.y1, 4.0);
  EXPECT_EQ(read.boxMax.z, 2.0);
  EXPECT_EQ(read.flags, 0x201);
  // The stored viewport never overrides the window's.
  EXPECT_EQ(view.GetViewportWidth(), 800);
  EXPECT_EQ(view.GetViewportHeight(), 600);
}

TEST(CadViewSettings, DamagedRecordsAreRefusedWhole)
{
  const std::vector<std::uint8_t> good = Stored(Sample(), 320, 200);
  struct Damage {
    size_t offset;
    double value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Offsets 0, 24 and 72 are x0, y1 and boxMax.z.
  for (const Damage& d : {Damage{0, nan}, Damage{24, inf}, Damage{72, -inf}}) {
    std::vector<std::uint8_t> bytes = good;
    std::memcpy(bytes.data() + d.offset, &d.value, 8);
    TViewState view;
    view.SetViewport(800, 600);
    TCadViewSettings read = Sample();
    // 7 differs from the record's 0x201, so a load that set the flags before refusing would show.
    read.flags = 7;
    CArchive in(bytes);
    EXPECT_THROW(read.Serialize(in, view), CArchiveException) << d.offset;
    EXPECT_EQ(read.flags, 7);
    EXPECT_EQ(view.GetViewportWidth(), 800);
  }
  // One byte short, the record ends inside the view state, after the settings' own 84 bytes; the
  // flags must still keep their initial 0.
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
  TCadViewSettings read;
  TViewState view;
  CArchive in(cut);
  EXPECT_THROW(read.Serialize(in, view), CArchiveException);
  EXPECT_EQ(read.flags, 0);
}

// The fuzz seeds, written from the record's layout by hand, read whole.
TEST(CadViewSettings, HandWrittenSeedsRead)
{
  for (const char* name : {"square", "wide"}) {
    const std::string path = std::string(MIRANDEL_SOURCE_DIR) + "/tests/fuzz/corpus/CadViewSettings/" + name;
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // can't be opened gives an empty vector, which fails the size check.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 584u) << path;
    TViewState view;
    view.SetViewport(640, 480);
    TCadViewSettings read;
    CArchive in(bytes);
    EXPECT_NO_THROW(read.Serialize(in, view)) << name;
    EXPECT_EQ(read.rect.x0, -5.0);
  }
}

} // namespace
