#include <gtest/gtest.h>

#include "cad/DibBlock.h"

namespace {

TEST(DibBlock, ReleaseEmptiesAndKeepsThePalette)
{
  TPrintSettings settings;
  EXPECT_EQ(settings.flags, 15);
  TDibBlock& dib = settings.dib;
  dib.Release();
  dib.Release();
  EXPECT_TRUE(dib.IsEmpty());
  EXPECT_EQ(dib.GetWidth(), 0);

  dib.GetPalette() = {0xFF0000, 0x00FF00};
  ASSERT_TRUE(dib.Allocate(800, 600));
  EXPECT_EQ(dib.GetBits()[800 * 600 - 1], 0u);
  dib.Release();
  EXPECT_TRUE(dib.IsEmpty());
  EXPECT_EQ(dib.GetHeight(), 0);
  EXPECT_EQ(dib.GetPalette().size(), 2u);

  EXPECT_FALSE(dib.Allocate(0, 10));
  EXPECT_FALSE(dib.Allocate(1 << 16, 1 << 16));
  EXPECT_TRUE(dib.IsEmpty());
}

} // namespace
