// Catalogue database files: the header bytes, saving and loading through
// real files in temporary folders, and damaged or foreign files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/ClassManager.h"
#include "materials/ByteWriter.h"
#include "materials/CatalogueDatabase.h"
#include "materials/MaterialCatalogues.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "sections/GeometryClassManager.h"

namespace fs = std::filesystem;

using namespace Platform;

namespace {

// Header of an empty B450C database of "Armature" (id 1) with managers 1 to 4.
const std::vector<std::uint8_t> kEmptyArmature = {
    'C', 'a', 't', 'D', 'a', 't', 'a', 'B', 'a', 's', 'e', '-', '0', '2', '0', '0', 0,
    0x2E, 0x00, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x04, 0x03, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x16, 0x02, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x01, 0x03, 0x08, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x15, 0x12, 0x09, 0x00, 0x04, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00};

// A missing file reads as an empty vector, so a comparison with expected bytes fails instead of
// throwing.
std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test its own program and user folders, a catalogue and a steel matching the header
// bytes above, and a recorder that answers and stores messages. Tests open several databases on
// the same folders to see what really reached the disk.
class CatalogueDatabaseFiles : public ::testing::Test {
protected:
  CatalogueDatabaseFiles()
  {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
    // Stand-in for the model's manager 3 until it registers its own.
    if (!GetClassManager(3))
      RegisterClassManager(3, 0x080301, {});
    // Process id and test name keep parallel runs apart; leftovers of an earlier run under the
    // same name are removed first.
    m_root = fs::temp_directory_path() / ("mirandel-cdb-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root / "program");
    fs::create_directories(m_root / "user");
    m_catalogue.SetName("Armature");
    // Must agree with the id at byte 21 of the header, or the files written from it would count as
    // foreign.
    m_catalogue.m_catalogueId = 1;
    m_steel.m_name = "B450C";
    m_steel.Init(255e6, 450e6, 540e6, 0.12, 15);
  }
  ~CatalogueDatabaseFiles() override { fs::remove_all(m_root); }

  std::unique_ptr<TCatalogueDatabase> Open(const TCatElement& element)
  {
    auto db = std::make_unique<TCatalogueDatabase>(element, m_catalogue, "Materiali");
    // The user's folder is listed before the program's, while writing goes to the user's folder
    // alone.
    db->m_searchFolders = {(m_root / "user").string() + "/", (m_root / "program").string() + "/"};
    db->m_writeFolder = (m_root / "user").string() + "/";
    return db;
  }

  fs::path m_root;
  TReinforcementCatalogue m_catalogue;
  TReinforcement m_steel;
  ScopedMessageRecorder m_messages;
};

} // namespace

TEST_F(CatalogueDatabaseFiles, NewFileThenSavedElementByteForByte)
{
  auto db = Open(m_steel);
  // With both folders empty there is nothing to load, which gives 0; the file has to be created
  // explicitly.
  EXPECT_EQ(db->LoadElements(), 0);
  ASSERT_EQ(db->CreateDatabaseFile(), 1);
  const fs::path file = m_root / "user" / "Materiali [Armature].cdb";
  EXPECT_EQ(db->GetPath(), file.string());
  EXPECT_EQ(ReadBytes(file), kEmptyArmature);

  ASSERT_EQ(db->SaveElement("B450C"), 1);
  std::vector<std::uint8_t> saved = ReadBytes(file);
  // 73 header bytes plus an 86-byte record.
  ASSERT_EQ(saved.size(), 159u);
  // Count 1, then the record as the steel writes it.
  std::vector<std::uint8_t> expected = kEmptyArmature;
  // Low byte of the element count, which takes the header's last four bytes, 69 to 72.
  expected[69] = 1;
  CArchive record;
  // The element serializes its own expected record, so this comparison proves the record's place
  // and completeness, not its field layout. The check of the name bytes below is independent of
  // Serialize.
  db->GetDatabaseCatalogue().GetElementAt(0)->Serialize(record);
  expected.insert(expected.end(), record.Bytes().begin(), record.Bytes().end());
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(std::vector<std::uint8_t>(saved.begin() + 73, saved.begin() + 79),
            (std::vector<std::uint8_t>{5, 'B', '4', '5', '0', 'C'}));

  // Another dialog finds it by its header and reads the element.
  auto again = Open(m_steel);
  ASSERT_EQ(again->LoadElements(), 1);
  ASSERT_EQ(again->GetDatabaseCatalogue().GetItemCount(), 1);
  auto* read = dynamic_cast<TReinforcement*>(again->GetDatabaseCatalogue().GetElementAt(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetFyk(), 450e6);
}

TEST_F(CatalogueDatabaseFiles, ExistingNameIsReplacedOnlyWhenTheUserAgrees)
{
  auto db = Open(m_steel);
  ASSERT_EQ(db->CreateDatabaseFile(), 1);
  ASSERT_EQ(db->SaveElement("S"), 1);
  // An empty name is refused with a message.
  EXPECT_EQ(db->SaveElement(""), 0);
  EXPECT_EQ(m_messages.sink.entries.back().text, "Nome non valido");

  TReinforcement other;
  other.Init(200e6, 500e6, 600e6, 0.1, 15);
  auto second = Open(other);
  ASSERT_EQ(second->LoadElements(), 1);
  // Taken before the refused save, to prove that answering no leaves the file untouched.
  const auto before = ReadBytes(second->GetPath());
  m_messages.sink.answer = IDNO;
  EXPECT_EQ(second->SaveElement("S"), 0);
  EXPECT_EQ(m_messages.sink.entries.back().text, "L'elemento esiste già. Sostituirlo?");
  EXPECT_EQ(ReadBytes(second->GetPath()), before);
  m_messages.sink.answer = IDYES;
  EXPECT_EQ(second->SaveElement("S"), 1);
  // Still one element: the record was replaced, not added beside the old one.
  ASSERT_EQ(second->GetDatabaseCatalogue().GetItemCount(), 1);
  EXPECT_EQ(second->GetDatabaseCatalogue().GetElementAt(0)->m_name, "S");

  // Reads from disk again; 500e6 is the second steel's value, so the replacement was really
  // written.
  auto third = Open(m_steel);
  ASSERT_EQ(third->LoadElements(), 1);
  EXPECT_EQ(dynamic_cast<TReinforcement*>(third->GetDatabaseCatalogue().GetElementAt(0))->GetFyk(), 500e6);
  // Deleting the only element leaves an empty file.
  EXPECT_EQ(third->DeleteElement(third->GetDatabaseCatalogue().GetElementAt(0)), 1);
  EXPECT_EQ(ReadBytes(third->GetPath()), kEmptyArmature);
}

TEST_F(CatalogueDatabaseFiles, ForeignAndDamagedFilesAreSkippedAndKept)
{
  // Another catalogue id, another class, another signature, a damaged file.
  std::vector<std::uint8_t> otherId = kEmptyArmature;
  // The offsets follow the header layout: signature at 0 to 16 with its terminator, class at 17,
  // catalogue id at 21, element count at 69. Each copy differs from the good header in one byte,
  // so each rejection has a single cause.
  otherId[21] = 2;
  std::vector<std::uint8_t> otherClass = kEmptyArmature;
  otherClass[17] = 0x2D;
  std::vector<std::uint8_t> oldSignature = kEmptyArmature;
  oldSignature[15] = '1';
  std::vector<std::uint8_t> damaged = kEmptyArmature;
  damaged[69] = 3; // three elements announced, none there
  const fs::path program = m_root / "program";
  WriteBytes(program / "a.cdb", otherId);
  WriteBytes(program / "b.cdb", otherClass);
  WriteBytes(program / "c.cdb", oldSignature);
  WriteBytes(program / "d.cdb", damaged);
  auto db = Open(m_steel);
  EXPECT_EQ(db->LoadElements(), 0);
  for (const char* name : {"a.cdb", "b.cdb", "c.cdb", "d.cdb"})
    EXPECT_TRUE(fs::exists(program / name)) << name;
  ASSERT_FALSE(m_messages.sink.entries.empty());

  // A file with a good header but gigabytes long (sparse here) is refused
  // unread, with its name.
  WriteBytes(program / "big.cdb", kEmptyArmature);
  // 3 GiB; the ull suffix is needed because 3 << 30 does not fit in a 32-bit int.
  fs::resize_file(program / "big.cdb", 3ull << 30);
  // The earlier bad files are still in the folder and may report again, so old messages are
  // cleared and only those naming big.cdb are counted.
  m_messages.sink.entries.clear();
  EXPECT_EQ(db->LoadElements(), 0);
  const auto& entries = m_messages.sink.entries;
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const auto& e) {
                            return e.text.find("big.cdb") != std::string::npos &&
                                   e.text.find("larger than") != std::string::npos;
                          }),
            1);

  // A good installed file is found, and rewritten as the user's own.
  WriteBytes(program / "e.cdb", kEmptyArmature);
  // The good file is found although the five rejected ones sit in the same folder.
  ASSERT_EQ(db->LoadElements(), 1);
  EXPECT_EQ(db->GetPath(), (program / "e.cdb").string());
  ASSERT_EQ(db->SaveElement("B450C"), 1);
  // Saving keeps the file name but changes folder: the installed file stays empty, and the user's
  // copy holds header and record, 73 + 86 = 159 bytes.
  EXPECT_EQ(ReadBytes(program / "e.cdb"), kEmptyArmature);
  EXPECT_EQ(ReadBytes(m_root / "user" / "e.cdb").size(), 159u);
}

TEST_F(CatalogueDatabaseFiles, OldFilesAreReadUnderTheirOwnVersions)
{
  // Manager 4 at 0x050524: no smooth-bar switch, no factor in the record.
  std::vector<std::uint8_t> bytes = kEmptyArmature;
  // Manager 4's version starts at byte 61, low byte first: 24 05 05 reads as 0x050524. Byte 64 is
  // already zero.
  bytes[61] = 0x24, bytes[62] = 0x05, bytes[63] = 0x05;
  bytes[69] = 1;
  ByteWriter record;
  // The writer's calls must follow the old record's field order exactly, since nothing in the
  // bytes marks where a field begins.
  record.Str("Liscio").I32(255).I32(6).I32(-1);
  record.F64(2.06e11).F64(15).F64(1.6e8).F64(2.3e8).F64(3.4e8).F64(1.15).F64(0.24);
  bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
  WriteBytes(m_root / "user" / "old.cdb", bytes);
  auto db = Open(m_steel);
  ASSERT_EQ(db->LoadElements(), 1);
  auto* read = dynamic_cast<TReinforcement*>(db->GetDatabaseCatalogue().GetElementAt(0));
  ASSERT_NE(read, nullptr);
  // Neither this switch nor the factor is stored in the record, so both values have to be supplied
  // on reading.
  EXPECT_EQ(read->IsSmoothBar(), 1);
  EXPECT_EQ(read->GetAlternativeFactor(), 1.0);
  // The versions of that file do not outlast its reading.
  EXPECT_EQ(GetClassFileVersion(kMaterialManagerNumber), kMaterialClassVersion);
}

TEST_F(CatalogueDatabaseFiles, FileNamesLoseSeparators)
{
  m_catalogue.SetName("a/b\\c");
  auto db = TCatalogueDatabase(m_steel, m_catalogue, "../x");
  // Slashes and backslashes are dropped from prefix and catalogue name alike, while dots stay:
  // "../x" becomes "..x" and "a/b\c" becomes "abc". With a separator left in, the name would point
  // into another folder.
  EXPECT_EQ(db.GetFileName(), "..x [abc].cdb");
}
