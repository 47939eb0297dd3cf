/*
 * Checks how a comma-separated version becomes a packed number and a display text, and that the
 * compiled version reaches the profile. The table parses and formats; the last test works in a
 * scratch profile folder.
 */
#include <gtest/gtest.h>

#include "foundation/ProductVersion.h"
#include "platform/core/Profile.h"
#include "support/ScratchFolder.h"

namespace {

struct VersionCase {
  const char* text;
  unsigned number;
  const char* display;
};

class ProductVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(ProductVersion, NumberAndDisplayText)
{
  const VersionCase& c = GetParam();
  EXPECT_EQ(ParseVersionNumber(c.text), c.number);
  EXPECT_EQ(FormatVersionText(ParseVersionNumber(c.text)), c.display);
}

// Each field fills one byte, so 1, 4, 102, 3 is 0x01046603. In both beta rows the beta number
// shown is the third field less 99: 102 gives Beta 3.
INSTANTIATE_TEST_SUITE_P(Versions, ProductVersion,
                         testing::Values(VersionCase{"1, 4, 0, 2", 0x01040002u, "1.4.0.2"},
                                         VersionCase{"1, 4, 0, 0", 0x01040000u, "1.4.0"},
                                         VersionCase{"1,4,102,3", 0x01046603u, "1.5-Beta 3.3"},
                                         VersionCase{"0, 9, 101, 0", 0x00096500u, "Beta 2.0"},
                                         VersionCase{"2, 0", 0x02000000u, "2.0.0"}, VersionCase{"", 0u, ""}));

TEST(ProductVersion, CompiledVersionIsTheProjectsAndIsRecordedInTheProfile)
{
  TestSupport::ScratchFolder folder;
  TestSupport::ScopedEnv env("MIRANDEL_PROFILE_DIR", folder.Path().c_str());
  Platform::SetProfileName("Mirandel-1.4");
  EXPECT_STREQ(GetCompiledProductVersion(), "1, 4, 0, 0");
  EXPECT_EQ(GetVersionText(), "1.4.0");
  EXPECT_EQ(Platform::GetProfileString("Product", "Version"), "1, 4, 0, 0");
  // No version: empty text, and the profile is not written.
  Platform::SetProfileName("Mirandel-none");
  EXPECT_EQ(ReadProductVersion(""), "");
  // The default tells a missing entry from one stored as empty text.
  EXPECT_EQ(Platform::GetProfileString("Product", "Version", "absent"), "absent");
  Platform::SetProfileName("Mirandel");
}

} // namespace
