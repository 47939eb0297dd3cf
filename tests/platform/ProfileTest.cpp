/*
 * Tests the profile store, which keeps settings as entries under sections in a text file. The
 * fixture sends the store to a scratch folder through an environment variable and sets the profile
 * name; tests then write and read through the Platform functions, and compare the file's text
 * where its layout matters. Some start from hand-made text instead, to see what the reader accepts
 * and what a write preserves. The profile name is state shared by the whole process, so it is set
 * back after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Profile.h"
#include "support/ScratchFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using TestSupport::ScopedEnv;
using TestSupport::ScratchFolder;

// A file that cannot be opened gives an empty string rather than an error, so a missing profile
// shows up as a text mismatch.
std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. The unnamed stream closes before the function returns, so the store
// sees the full text.
void WriteText(const std::string& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

// Every test works on its own profile folder and the program's profile.
class Profile : public testing::Test {
protected:
  // Uses m_folder's path, so m_folder has to stay declared before m_env.
  Profile() : m_env("MIRANDEL_PROFILE_DIR", m_folder.Path().c_str())
  {
    Platform::SetProfileName("Mirandel-1.4");
  }
  ~Profile() override { Platform::SetProfileName("Mirandel"); }
  std::string FilePath() const { return m_folder / "Mirandel-1.4.ini"; }

  ScratchFolder m_folder;
  ScopedEnv m_env;
};

TEST_F(Profile, ValuesOfEveryKindReadBackAsWritten)
{
  const int ints[] = {0, 1, -1, INT_MAX, INT_MIN};
  // Chosen to upset a format of one line per entry: line breaks, outer spaces, quotes, control
  // characters and comment signs. The last text holds a backslash followed by n, which must not
  // come back as a line break.
  const std::string texts[] = {
      "",
      "plain",
      "  spaces at both ends  ",
      "\"quoted\"",
      "\"half",
      "line one\nline two\r\nand a \\ backslash",
      "tab\there, bell\a, delete\x7f",
      "Citt\xC3\xA0 \xE2\x82\xAC \xE4\xB8\xAD", // UTF-8 kept whole, even outside code page 1252
      "a=b; c # [d]",
      "C:\\Temp\\new",
  };
  const Bytes blobs[] = {{}, {0x00}, {0x00, 0xFF, 0x10, 0xAB, 0x7F, 0x80}, Bytes(300, 0x5A)};

  for (size_t i = 0; i < std::size(ints); ++i)
    ASSERT_TRUE(Platform::WriteProfileInt("Ints", "I" + std::to_string(i), ints[i]));
  for (size_t i = 0; i < std::size(texts); ++i)
    ASSERT_TRUE(Platform::WriteProfileString("Texts", "T" + std::to_string(i), texts[i]));
  for (size_t i = 0; i < std::size(blobs); ++i)
    ASSERT_TRUE(
        Platform::WriteProfileBinary("Blobs", "B" + std::to_string(i), blobs[i].data(), blobs[i].size()));

  // The default 12345 is not among the values written, so an entry that was lost cannot pass for
  // one that was read.
  for (size_t i = 0; i < std::size(ints); ++i)
    EXPECT_EQ(Platform::GetProfileInt("Ints", "I" + std::to_string(i), 12345), ints[i]) << i;
  for (size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(Platform::GetProfileString("Texts", "T" + std::to_string(i), "default"), texts[i]) << i;
  for (size_t i = 0; i < std::size(blobs); ++i) {
    // Filled beforehand to show that a read replaces the content, also when the stored value is
    // empty.
    Bytes data{1, 2, 3};
    EXPECT_TRUE(Platform::GetProfileBinary("Blobs", "B" + std::to_string(i), data)) << i;
    EXPECT_EQ(data, blobs[i]) << i;
  }
}

TEST_F(Profile, FileIsReadableTextInTheProfileFolder)
{
  ASSERT_TRUE(Platform::WriteProfileInt("Product", "Version", 140));
  const Bytes placement = {0x2C, 0x00, 0x00, 0xFF};
  ASSERT_TRUE(
      Platform::WriteProfileBinary("ResizeDlg\\CMirandelDlg", "WindowPlacement", placement.data(), 4));
  // Written after the second section exists, yet it has to join the first one, as the expected
  // text shows.
  ASSERT_TRUE(Platform::WriteProfileString("Product", "Name", "Mirandel"));
  EXPECT_EQ(Platform::GetProfilePath(), FilePath());
  // Binary values are stored as two upper-case hex digits a byte, so 2C 00 00 FF becomes 2C0000FF.
  // The backslash in the section name stands as it is.
  EXPECT_EQ(ReadText(FilePath()), "[Product]\n"
                                  "Version=140\n"
                                  "Name=Mirandel\n"
                                  "\n"
                                  "[ResizeDlg\\CMirandelDlg]\n"
                                  "WindowPlacement=2C0000FF\n");
  // Nothing but the profile is left in the folder (no temporary files).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
}

TEST_F(Profile, NamesIgnoreLetterCaseAndAnOverwriteKeepsOneEntry)
{
  ASSERT_TRUE(Platform::WriteProfileInt("Settings", "Units", 1));
  ASSERT_TRUE(Platform::WriteProfileInt("SETTINGS", "units", 2));
  EXPECT_EQ(Platform::GetProfileInt("settings", "UNITS", 0), 2);
  // The spelling of the first write stays for section and entry; only the value changes.
  EXPECT_EQ(ReadText(FilePath()), "[Settings]\nUnits=2\n");
}

TEST_F(Profile, MissingFileGivesTheDefaults)
{
  Bytes data{1};
  EXPECT_EQ(Platform::GetProfileInt("Product", "Version", 7), 7);
  EXPECT_EQ(Platform::GetProfileString("Product", "Name", "none"), "none");
  EXPECT_FALSE(Platform::GetProfileBinary("Product", "Blob", data));
  // A failed binary read empties the vector instead of leaving the old byte in it.
  EXPECT_TRUE(data.empty());
  // Reading must not create the file.
  EXPECT_FALSE(std::filesystem::exists(FilePath()));
}

TEST_F(Profile, HandEditedFileIsReadAndItsOtherLinesSurviveAWrite)
{
  // Mixes valid entries with malformed ones, uses CR LF line ends and leaves the last line without
  // one.
  const std::string text = "stray=before any section\r\n"
                           "; a comment\r\n"
                           "[Product]\r\n"
                           "  Version = 12  \r\n"
                           "Count=12abc\r\n"
                           "Big=99999999999\r\n"
                           "Odd=ABC\r\n"
                           "NotHex=0G\r\n"
                           "Hex=0a0B\r\n"
                           "junk line without equals\r\n"
                           "\r\n"
                           "[Other]\r\n"
                           "stray=x";
  WriteText(FilePath(), text);

  Bytes data;
  EXPECT_EQ(Platform::GetProfileInt("Product", "Version", 0), 12);
  // A number must fill the whole value and fit an int. 12abc is not read as 12, and 99999999999 is
  // not clipped; both give the default.
  EXPECT_EQ(Platform::GetProfileInt("Product", "Count", -5), -5);
  EXPECT_EQ(Platform::GetProfileInt("Product", "Big", -5), -5);
  // The name stands before the first section and in another one, and neither counts for this
  // section.
  EXPECT_EQ(Platform::GetProfileInt("Product", "stray", -5), -5);
  // ABC has an odd number of digits and 0G a character that is not hex, so neither forms whole
  // bytes.
  EXPECT_FALSE(Platform::GetProfileBinary("Product", "Odd", data));
  EXPECT_FALSE(Platform::GetProfileBinary("Product", "NotHex", data));
  EXPECT_TRUE(Platform::GetProfileBinary("Product", "Hex", data));
  EXPECT_EQ(data, (Bytes{0x0A, 0x0B}));
  EXPECT_EQ(Platform::GetProfileString("Other", "stray"), "x");

  // The new entry goes after the section's last line but before the blank line that parts it from
  // the next. Other lines keep their text, even the spaces around Version, while their line ends
  // become plain line feeds.
  ASSERT_TRUE(Platform::WriteProfileInt("Product", "Added", 3));
  EXPECT_EQ(ReadText(FilePath()), "stray=before any section\n"
                                  "; a comment\n"
                                  "[Product]\n"
                                  "  Version = 12  \n"
                                  "Count=12abc\n"
                                  "Big=99999999999\n"
                                  "Odd=ABC\n"
                                  "NotHex=0G\n"
                                  "Hex=0a0B\n"
                                  "junk line without equals\n"
                                  "Added=3\n"
                                  "\n"
                                  "[Other]\n"
                                  "stray=x\n");
}

// Carriage returns left at line ends (several, or on a last line with no
// line feed) are not part of a value, so a value reads the same before and
// after another entry is written. Found by fuzzing the profile file.
TEST_F(Profile, CarriageReturnsAtLineEndsAreNotPartOfTheValue)
{
  // The value ends in a backslash just before the carriage returns, so a reader that keeps one of
  // them returns a different text.
  for (const std::string text :
       {"[Settings]\nFolder=a\\\r\r", "[Settings]\nFolder=a\\\r\r\n", "[Settings]\r\r\nFolder=a\\\r\n"}) {
    WriteText(FilePath(), text);
    EXPECT_EQ(Platform::GetProfileString("Settings", "Folder"), "a\\");
    ASSERT_TRUE(Platform::WriteProfileString("Settings", "Written", "x"));
    // Read again because the write has stored the whole file anew, line ends included.
    EXPECT_EQ(Platform::GetProfileString("Settings", "Folder"), "a\\");
    EXPECT_EQ(Platform::GetProfileString("Settings", "Written"), "x");
  }
}

TEST_F(Profile, ProfileThatCannotBeReadIsNeitherUsedNorReplaced)
{
  // A folder where the file should be: reads give defaults, writes refuse.
  std::filesystem::create_directory(FilePath());
  EXPECT_EQ(Platform::GetProfileInt("Product", "Version", 7), 7);
  // Replacing content that could not be read would lose it, so the write reports failure.
  EXPECT_FALSE(Platform::WriteProfileInt("Product", "Version", 1));
  EXPECT_TRUE(std::filesystem::is_directory(FilePath()));
}

TEST_F(Profile, FolderThatCannotBeCreatedRefusesTheWrite)
{
  WriteText(m_folder / "plain-file", "x");
  // A path below a plain file can never become a folder, which makes creation fail for root as
  // well.
  ScopedEnv env("MIRANDEL_PROFILE_DIR", (m_folder / "plain-file/Mirandel").c_str());
  EXPECT_FALSE(Platform::WriteProfileInt("Product", "Version", 1));
}

TEST_F(Profile, NamesThatCouldNotBeReadBackAreRefused)
{
  // Written out, such names would turn into something else: "a=b" with the value 1 gives the line
  // a=b=1, which reads as an entry a. Outer spaces, line breaks, brackets and comment signs are
  // refused for the same kind of reason.
  const struct {
    const char* section;
    const char* entry;
  } cases[] = {{"", "Entry"},         {"Section", ""},      {"Section", "a=b"},     {"Section", "[x]"},
               {"Section", ";x"},     {"Section", "#x"},    {"Sec\ntion", "Entry"}, {"Section", "En\rtry"},
               {" Section", "Entry"}, {"Section", "Entry "}};
  for (const auto& c : cases)
    EXPECT_FALSE(Platform::WriteProfileInt(c.section, c.entry, 1)) << c.section << "/" << c.entry;
  // A refused write must not leave an empty file behind either.
  EXPECT_FALSE(std::filesystem::exists(FilePath()));
}

TEST_F(Profile, EachProfileNameHasItsOwnFile)
{
  ASSERT_TRUE(Platform::WriteProfileInt("Product", "Version", 14));
  Platform::SetProfileName("Other");
  EXPECT_EQ(Platform::GetProfileName(), "Other");
  // The new name has no file yet, so the 14 stored under the first name must not show through.
  EXPECT_EQ(Platform::GetProfileInt("Product", "Version", 0), 0);
  ASSERT_TRUE(Platform::WriteProfileInt("Product", "Version", 2));
  Platform::SetProfileName("Mirandel-1.4");
  EXPECT_EQ(Platform::GetProfileInt("Product", "Version", 0), 14);
  EXPECT_TRUE(std::filesystem::exists(m_folder / "Other.ini"));
}

// Does without the fixture, whose override would hide the default folders, and so sets and resets
// the profile name itself.
TEST(ProfileFolder, UserConfigurationFolderWhenNotOverridden)
{
  ScratchFolder folder;
  ScopedEnv noOverride("MIRANDEL_PROFILE_DIR", nullptr);
  Platform::SetProfileName("Mirandel-1.4");
  {
    // Lasts only to the end of the block, so the next block starts without this value.
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.Path().c_str());
    EXPECT_EQ(Platform::GetProfilePath(), folder / "Mirandel/Mirandel-1.4.ini");
    // The program folder is created, private to the user, on the first write.
    ASSERT_TRUE(Platform::WriteProfileInt("Product", "Version", 1));
    // owner_all is 0700: nothing for the group or for others.
    EXPECT_EQ(std::filesystem::status(folder / "Mirandel").permissions(), std::filesystem::perms::owner_all);
  }
  {
    // A relative path is passed over, and the folder falls back to .config under HOME.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnv home("HOME", folder.Path().c_str());
    EXPECT_EQ(Platform::GetProfilePath(), folder / ".config/Mirandel/Mirandel-1.4.ini");
  }
  Platform::SetProfileName("Mirandel");
}

} // namespace
