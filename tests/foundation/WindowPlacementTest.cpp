/*
 * Checks the window placement record on two levels: its conversion to and from a fixed 44-byte
 * value, and its trip through a binary profile store under a section and entry name. The store in
 * use is process-wide state, so the tests swap in a map-backed fake through a scope object that
 * puts the earlier one back. A save must produce the known bytes, and a load must refuse values
 * that are not one whole record. The last test runs with a null store and finds the record in the
 * platform profile.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/WindowPlacement.h"
#include "platform/core/Profile.h"
#include "support/ScratchFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// length 44, flags 0, show 1, min (-1,-1), max (-1,-1), normal (100,50)-(740,530)
const Bytes placementBytes = {
    0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x64, 0x00,
    0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0xE4, 0x02, 0x00, 0x00, 0x12, 0x02, 0x00, 0x00,
};

TWindowPlacement Normal(int left, int top, int right, int bottom)
{
  // Fields other than the rectangle keep their defaults; the byte comparison below holds only
  // while those are flags 0, show 1 and -1 for the four min and max coordinates.
  TWindowPlacement p;
  p.left = left, p.top = top, p.right = right, p.bottom = bottom;
  return p;
}

TEST(WindowPlacement, RecordIsTheFortyFourByteLayout)
{
  // Numbers are little-endian 32-bit: the right edge 740 is 0x2E4, stored as E4 02 00 00.
  EXPECT_EQ(Normal(100, 50, 740, 530).ToBytes(), placementBytes);
  const auto p = TWindowPlacement::FromBytes(placementBytes);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, Normal(100, 50, 740, 530));

  // Negative edges must survive the round trip, as must a show state and flags that differ from
  // the defaults.
  TWindowPlacement maximised = Normal(-20, -30, 200, 100);
  maximised.showCmd = SW_SHOWMAXIMIZED;
  maximised.flags = 2;
  EXPECT_EQ(TWindowPlacement::FromBytes(maximised.ToBytes()), maximised);
}

TEST(WindowPlacement, ValuesThatAreNotOneRecordAreRefused)
{
  Bytes shortValue(placementBytes.begin(), placementBytes.end() - 1);
  Bytes longValue = placementBytes;
  longValue.push_back(0);
  Bytes wrongLengthField = placementBytes;
  wrongLengthField[0] = 0x28;
  // Left and right are both 100, so the width is 0. The length and the length field are correct,
  // which leaves the rectangle as the ground for refusal.
  Bytes emptyRect = Normal(100, 50, 100, 530).ToBytes();
  for (const Bytes& bytes : {Bytes{}, shortValue, longValue, wrongLengthField, emptyRect})
    EXPECT_FALSE(TWindowPlacement::FromBytes(bytes)) << bytes.size() << " bytes";
}

class FakeProfile : public TProfileBinaryStore {
public:
  bool GetProfileBinary(const std::string& section, const std::string& entry, Bytes& bytes) override
  {
    auto it = values.find(section + "|" + entry);
    if (it == values.end())
      return false;
    bytes = it->second;
    return true;
  }
  bool WriteProfileBinary(const std::string& section, const std::string& entry, const Bytes& bytes) override
  {
    values[section + "|" + entry] = bytes;
    return true;
  }
  std::map<std::string, Bytes> values;
};

class ScopedStore {
public:
  // SetPlacementStore returns the store it replaces; keeping that pointer lets scopes nest and
  // unwind in reverse order.
  explicit ScopedStore(TProfileBinaryStore* store) : m_previous(SetPlacementStore(store)) {}
  ~ScopedStore() { SetPlacementStore(m_previous); }

private:
  TProfileBinaryStore* m_previous;
};

TEST(WindowPlacement, SavedUnderTheDialogsSectionAndRestored)
{
  FakeProfile profile;
  // Declared after the profile, so it is destroyed first and the global pointer never outlives the
  // fake.
  ScopedStore scope(&profile);
  const std::string section = ResizeDialogSection("Catalogo");
  EXPECT_EQ(section, "ResizeDlg\\Catalogo");
  EXPECT_FALSE(LoadWindowPlacement(section));
  ASSERT_TRUE(SaveWindowPlacement(section, Normal(100, 50, 740, 530)));
  ASSERT_EQ(profile.values.count("ResizeDlg\\Catalogo|WindowPlacement"), 1u);
  EXPECT_EQ(profile.values.begin()->second, placementBytes);
  EXPECT_EQ(LoadWindowPlacement(section), Normal(100, 50, 740, 530));

  // Cuts the stored 44 bytes to 40; the load must report nothing instead of a partly filled
  // record.
  profile.values.begin()->second.resize(40);
  EXPECT_FALSE(LoadWindowPlacement(section));
}

TEST(WindowPlacement, DefaultStoreIsTheApplicationProfile)
{
  TestSupport::ScratchFolder folder;
  // The variable has to point at the scratch folder before the save below, which goes to the real
  // profile code.
  TestSupport::ScopedEnv env("MIRANDEL_PROFILE_DIR", folder.Path().c_str());
  ScopedStore scope(nullptr);
  ASSERT_TRUE(SaveWindowPlacement("ResizeDlg\\X", Normal(0, 0, 10, 10)));
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(Platform::GetProfileBinary("ResizeDlg\\X", "WindowPlacement", bytes));
  EXPECT_EQ(bytes.size(), 44u);
  EXPECT_EQ(LoadWindowPlacement("ResizeDlg\\X"), Normal(0, 0, 10, 10));
}

} // namespace
