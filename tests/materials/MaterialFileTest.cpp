// File forms of the materials and their catalogues against hand-written
// bytes, the version gates of older files, and damaged input.
#include <gtest/gtest.h>

#include <limits>

#include "foundation/ClassManager.h"
#include "materials/MaterialCatalogues.h"
#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "materials/ByteWriter.h"
#include "sections/GeometryClassManager.h"

namespace {

class MaterialFiles : public ::testing::Test {
protected:
  // Reading and writing objects by class id needs both managers, so they are set up before each
  // test body runs.
  MaterialFiles()
  {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
  }
  // Puts the file versions back after each test, so a version set for an old record cannot change
  // how the next test reads.
  ~MaterialFiles() override { ResetClassFileVersions(); }
};

// The steel record of B450C as the fourth default element (colour 0xff00ff).
ByteWriter B450CRecord(bool withSmooth = true, bool withFactor = true, double sigmaAdm = 255e6)
{
  ByteWriter w;
  w.Str("B450C").I32(0xff00ff).I32(6).I32(-1);
  w.F64(2.06e11).F64(15).F64(sigmaAdm).F64(450e6).F64(540e6).F64(1.15).F64(0.12);
  if (withSmooth)
    w.I32(0);
  if (withFactor)
    w.F64(1.0);
  return w;
}

ByteWriter Rck30Record()
{
  ByteWriter w;
  w.Str("Rck30").I32(0xff0000).I32(6).I32(-1);
  // Rck, E, sigma_c, tau_c0, tau_c1, gamma_c, fck, fctm, tau_Rd, Ecm, Ecm/gamma_c, fck copy.
  const TConcrete c(30, 1);
  // Rck is in MPa, while the stresses are in Pa, with the compressive one negative. Most values
  // are taken from a freshly built TConcrete, so the comparison tests their order and encoding
  // rather than the formulas.
  w.F64(30)
      .F64(c.GetE())
      .F64(-9.75e6)
      .F64(c.GetAllowableStress(1))
      .F64(c.GetAllowableStress(2))
      .F64(1.6)
      .F64(c.GetFck());
  w.F64(c.GetFctm())
      .F64(c.GetTauRd())
      .F64(c.GetModulusValue(0))
      .F64(c.GetModulusValue(1))
      .F64(c.GetFckCopy());
  return w;
}

std::unique_ptr<TReinforcement> B450C()
{
  // E, gamma_s and the factor are not passed, so the 2.06e11, 1.15 and 1.0 in the expected record
  // are the constructor's own.
  auto s = std::make_unique<TReinforcement>(255e6, 450e6, 540e6, 0.12, 15);
  s->m_name = "B450C";
  s->m_colour = 0xff00ff;
  return s;
}

void SetManager4Version(int version)
{
  GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
}

} // namespace

TEST_F(MaterialFiles, ManagerFourPositions)
{
  TClassManager* m = GetClassManager(kMaterialManagerNumber);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetCurrentVersion(), 0x091215);
  // The top byte of an id is the manager's number and the low part the position in its table:
  // 0x0400002D is manager 4, position 45.
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TConcrete)), 0x0400002D);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TReinforcement)), 0x0400002E);
  EXPECT_EQ(ClassFromId(0x0400000F), nullptr);
  EXPECT_EQ(ClassFromId(0x0400001C), nullptr);
  EXPECT_EQ(ClassFromId(0x04000042), nullptr); // past the table
  // The post-processing beam and its records, then the post-processing
  // model and the steel record, follow the file format's table.
  EXPECT_STREQ(GetMaterialClass(61)->m_lpszClassName, "TPostBeam");
  EXPECT_STREQ(GetMaterialClass(63)->m_lpszClassName, "TExtConcreteBeamData");
  EXPECT_STREQ(GetMaterialClass(64)->m_lpszClassName, "TPostModelFem");
  EXPECT_STREQ(GetMaterialClass(65)->m_lpszClassName, "TExtSteelBeamData");
  EXPECT_STREQ(GetMaterialClass(0)->m_lpszClassName, "TConcreteBeam");
  // The report classes are real ones.
  EXPECT_EQ(ClassFromId(0x04000029), RUNTIME_CLASS(TReport));
  EXPECT_EQ(ClassFromId(0x0400002A), RUNTIME_CLASS(TReportBuilderData));
  EXPECT_EQ(ClassFromId(0x0400002B), RUNTIME_CLASS(TReportNodeItem));
  EXPECT_EQ(ClassFromId(0x0400002C), RUNTIME_CLASS(TReportItem));
  EXPECT_EQ(ClassFromId(0x0400003C), RUNTIME_CLASS(TReportViewWrapper));
  EXPECT_STREQ(GetMaterialClass(47)->m_lpszClassName, "TConcretePartSetting");
  // Position 15, id 0x0400000F above, has no class, and an attempt to give it one is refused with
  // 0.
  EXPECT_EQ(SetMaterialClass(15, RUNTIME_CLASS(TConcrete)), 0);
  // Positions of classes not built here name no readable class.
  for (std::int32_t id : {0x04000000, 0x04000005, 0x0400000F, 0x0400003D}) {
    CArchive ar(ByteWriter().I32(id).bytes);
    EXPECT_THROW(ReadObjectById(ar), CArchiveException) << std::hex << id;
  }
}

TEST_F(MaterialFiles, SteelAndConcreteRecordsByteForByte)
{
  {
    CArchive ar;
    B450C()->Serialize(ar);
    EXPECT_EQ(ar.Bytes(), B450CRecord().bytes);
    // 6 bytes of name (a length byte and 5 characters), 12 of integers, 56 of doubles, 4 for the
    // flag and 8 for the factor.
    EXPECT_EQ(ar.Bytes().size(), 86u);
  }
  {
    auto c = std::make_unique<TConcrete>(30, 1);
    c->m_name = "Rck30";
    c->m_colour = 0xff0000;
    CArchive ar;
    c->Serialize(ar);
    EXPECT_EQ(ar.Bytes(), Rck30Record().bytes);
  }
  CArchive in(B450CRecord().bytes);
  TReinforcement read;
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.m_name, "B450C");
  // 450 / 1.15 = 391.3043 MPa.
  EXPECT_NEAR(read.GetFyd() / 1e6, 391.3043, 1e-4);
}

TEST_F(MaterialFiles, OlderSteelRecordsFollowTheVersionGates)
{
  // Without a flag in the file, smoothness comes from the allowable stress: up to 3.75e8 the bar
  // is smooth, at 3.76e8 it is not. From 0x090113 on the stored 0 wins over that rule, and the
  // factor is read only from 0x090114.
  struct {
    int version;
    double sigmaAdm;
    bool smoothInFile, factorInFile;
    int smooth;
  } cases[] = {
      {0x050524, 3.75e8, false, false, 1},
      {0x050524, 3.76e8, false, false, 0},
      {0x090113, 3.75e8, true, false, 0},
      {0x090114, 3.75e8, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.sigmaAdm));
    TClassFileVersionScope scope;
    SetManager4Version(c.version);
    ByteWriter w = B450CRecord(c.smoothInFile, false, c.sigmaAdm);
    // 1.25 differs from the 1.0 set before reading, so the result shows whether the factor came
    // from the file.
    if (c.factorInFile)
      w.F64(1.25);
    CArchive ar(w.bytes);
    TReinforcement read;
    read.SetAlternativeFactor(1.0);
    read.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(read.IsSmoothBar(), c.smooth);
    EXPECT_EQ(read.GetAlternativeFactor(), c.factorInFile ? 1.25 : 1.0);
  }
}

TEST_F(MaterialFiles, OlderConcreteRecordsTakeFckForTheCopy)
{
  TClassFileVersionScope scope;
  SetManager4Version(0x050524);
  std::vector<std::uint8_t> bytes = Rck30Record().bytes;
  // Cuts off the last double, the copy of fck, which records of this version do not have. The
  // reader then fills it from fck: 0.83 * 30 = 24.9.
  bytes.resize(bytes.size() - 8);
  CArchive ar(bytes);
  TConcrete read;
  read.Serialize(ar);
  EXPECT_EQ(ar.Remaining(), 0u);
  EXPECT_DOUBLE_EQ(read.GetFckCopy(), 0.83 * 30);
  EXPECT_NEAR(read.GetTauRd() / 1e6, 0.2851211, 1e-7);
}

TEST_F(MaterialFiles, CatalogueRecordAndItsReload)
{
  TReinforcementCatalogue cat;
  cat.SetName("Armature");
  cat.m_catalogueId = 1;
  cat.ResetColours();
  cat.Add(B450C());
  CArchive out;
  cat.Serialize(out);
  ByteWriter expected;
  expected.Str("Armature").I32(1).I32(1).I32(0x0400002E);
  // Colours are given again by the catalogue: the first is 0xff0000.
  std::vector<std::uint8_t> record = B450CRecord().bytes;
  // The name takes bytes 0 to 5, so the colour starts at 6 with its low byte first: 0xff0000 is
  // stored as 00 00 ff 00. The fourth byte is zero in both colours and needs no change.
  record[6] = 0x00, record[7] = 0x00, record[8] = 0xff;
  expected.Raw(record);
  EXPECT_EQ(out.Bytes(), expected.bytes);

  // Loading replaces the elements and gives the colours from the start.
  TReinforcementCatalogue other;
  // Two elements are there before loading and one after, so the load replaces and does not append.
  other.Add(std::make_unique<TReinforcement>());
  other.Add(std::make_unique<TReinforcement>());
  CArchive in(expected.bytes);
  other.Serialize(in);
  ASSERT_EQ(other.GetItemCount(), 1);
  EXPECT_EQ(other.GetName(), "Armature");
  EXPECT_EQ(other.m_catalogueId, 1);
  EXPECT_EQ(other.GetAt(0)->m_colour, 0xff0000);
  EXPECT_EQ(other.FindByName("B450C"), other.GetAt(0));
}

TEST_F(MaterialFiles, OldCatalogueHeadersFollowTheGeometryVersion)
{
  // The oldest header has neither name nor number, and the catalogue becomes -1. At 0x050824 a
  // stored 0 also turns into -1, while 2 is kept; from 0x050825 on 0 is a number like any other.
  struct {
    int version;
    bool nameInFile;
    int storedId, expectedId;
  } cases[] = {
      {0x031127, false, 0, -1}, {0x050824, true, 0, -1}, {0x050825, true, 0, 0}, {0x050824, true, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    TClassFileVersionScope scope;
    GetClassManager(2)->SetFileVersion(c.version);
    ByteWriter w;
    if (c.nameInFile)
      w.Str("Armature").I32(c.storedId);
    w.I32(0);
    TReinforcementCatalogue cat;
    // Starts from 0, so the -1 expected in two of the cases must be set by the load itself.
    cat.m_catalogueId = 0;
    CArchive in(w.bytes);
    cat.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(cat.m_catalogueId, c.expectedId);
  }
}

TEST_F(MaterialFiles, DamagedCataloguesLeaveTheCatalogueAsItWas)
{
  ByteWriter good;
  good.Str("Armature").I32(1).I32(1).I32(0x0400002E).Raw(B450CRecord().bytes);

  std::vector<std::vector<std::uint8_t>> bad;
  // Every proper prefix of a good file, from no bytes at all to one byte short, so the input ends
  // inside each field in turn.
  for (size_t n = 0; n < good.bytes.size(); ++n)
    bad.emplace_back(good.bytes.begin(), good.bytes.begin() + n);
  // A concrete record in the steel catalogue, a placeholder class, a huge count.
  bad.push_back(ByteWriter().Str("Armature").I32(1).I32(1).I32(0x0400002D).Raw(Rck30Record().bytes).bytes);
  bad.push_back(ByteWriter().Str("Armature").I32(1).I32(1).I32(0x04000002).bytes);
  bad.push_back(ByteWriter().Str("Armature").I32(1).I32(0x7fffffff).bytes);
  bad.push_back(ByteWriter().Str("Armature").I32(1).I32(-1).bytes);
  // Non-finite values and zero divisors.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The doubles start at byte 18, after the name and three integers. The offsets hit E, then
  // gamma_s five doubles later, then the factor at 78, past seven doubles and the 4-byte flag.
  for (size_t offset : {18u, 18u + 5 * 8, 18u + 60}) {
    for (double v : {nan, 0.0}) {
      std::vector<std::uint8_t> record = B450CRecord().bytes;
      ByteWriter value;
      value.F64(v);
      std::copy(value.bytes.begin(), value.bytes.end(), record.begin() + static_cast<long>(offset));
      bad.push_back(ByteWriter().Str("Armature").I32(1).I32(1).I32(0x0400002E).Raw(record).bytes);
    }
  }

  // Every bad input must throw and leave the name, number and element as they were. A load that
  // changed the catalogue while still reading would fail here, for instance on a file cut off just
  // after its name.
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    TReinforcementCatalogue cat;
    cat.SetName("Mine");
    cat.m_catalogueId = 7;
    cat.Add(B450C());
    CArchive in(bad[i]);
    EXPECT_THROW(cat.Serialize(in), CArchiveException);
    ASSERT_EQ(cat.GetItemCount(), 1);
    EXPECT_EQ(cat.GetName(), "Mine");
    EXPECT_EQ(cat.m_catalogueId, 7);
    EXPECT_EQ(cat.GetAt(0)->m_name, "B450C");
  }
}
