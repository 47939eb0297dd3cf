// The exchange-file writer: record texts written by hand from the format's
// tables, and a model of every record kind written, read and written again
// to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/CoordSys.h"
#include "solver/core/FemCases.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Property.h"
#include "solver/io/StreamFilterSt7.h"

using namespace Tarq;

namespace {

// Each test gets a fresh fixture, so `model` starts empty every time. Read and Write each make a
// filter of their own, so nothing passes from one call to the next except through the model given
// and GlobalTime().
class ExchangeWrite : public testing::Test {
protected:
  void SetUp() override
  {
    model.Initialize(true);
    // GlobalTime() is reached without naming a model, so all models in the process share it. It is
    // cleared before and after each test so that time data read by one is not found by the next.
    GlobalTime().Clear();
  }
  void TearDown() override { GlobalTime().Clear(); }

  // Answers what the filter's reader answers and leaves the judgement to the caller, since the
  // replay of the fuzz seeds expects some texts to be refused. The callers initialize the model
  // before they pass it in.
  static bool Read(TFemModel& into, const std::string& text)
  {
    std::istringstream in(text);
    TStreamFilterSt7 filter(&into);
    return filter.Read(in);
  }
  // A failed write is recorded with EXPECT_TRUE because the ASSERT_ macros return without a value
  // and cannot stand in a function that returns a string. The text written so far is still
  // returned, so the caller's comparison runs as well.
  static std::string Write(TFemModel& from)
  {
    std::ostringstream out;
    TStreamFilterSt7 filter(&from);
    EXPECT_TRUE(filter.Write(out));
    return out.str();
  }
  // The written text of a model read from the records.
  std::string Written(const std::string& records)
  {
    // The records go into the fixture's own model, which stays filled afterwards, so a test can
    // compare a second model with it.
    EXPECT_TRUE(Read(model, records)) << records;
    return Write(model);
  }

  TFemModel model;
};

// The two cases come first because the records appended later name freedom case 1 and load case 1.
// All nodes lie in the plane z = 0: 1 to 4 are a unit square, 5 to 8 carry the strip on to x = 3
// and 9 lies at x = 4. Bricks built on them are flat, which does not matter here, as only the
// records are compared and nothing is solved.
const char kNodes[] = "FreedomCase 1 \"F\"\nLoadCase 1 \"L\"\n"
                      "Node 1 0 0 0\nNode 2 1 0 0\nNode 3 1 1 0\nNode 4 0 1 0\nNode 5 2 0 0\n"
                      "Node 6 2 1 0\nNode 7 3 0 0\nNode 8 3 1 0\nNode 9 4 0 0\n";

TEST_F(ExchangeWrite, RecordTexts)
{
  // Each pair is the records appended to kNodes and a piece of text the writer must produce,
  // spaces and line ends included. The two may differ in form: a Beam record with three nodes
  // comes out as Beam3, the table named "s" is written as "Table 1", and the heat flux given as 1
  // 1 3 7 gains a 0 before its value.
  const std::pair<std::string, std::string> cases[] = {
      {"BeamProp 1 \"B\"\nBeam 1 1 1 1 2 3\nBeam 2 1 1 2 5\n",
       "  Beam3               1  1  1  1  2  3  \n  Beam                2  1  1  2  5  \n"},
      {"NdForce 1 2 10 0 0\nNdMoment 1 2 0 0 5\nNdForce 1 3 0 7 0\n",
       "   NdForce     1     2 1.000000000000e+01 0.000000000000e+00 0.000000000000e+00\n"
       "   NdMoment     1     2 0.000000000000e+00 0.000000000000e+00 5.000000000000e+00\n"
       "   NdForce     1     3 0.000000000000e+00 7.000000000000e+00 0.000000000000e+00\n"},
      {"MasterSlaveLink 1 3 7 1 DX -DY\n", "  MasterSlaveLink       1  3   7   1   +DX  -DY  \n"},
      {"NdFreedom 1 4 1 DX DY 0.5 DZ\n",
       "   NdFreedom     1     4     1 DX  DY  5.000000000000e-01    DZ  \n"},
      {"CoordSys 2 \"R\" RectXYZ\n1 2 3\n",
       "  CoordSys               2  \"R\"  RectXYZ\n  1.000000000000e+00  2.000000000000e+00  "
       "3.000000000000e+00\n\n\n"},
      {"StressStrainTbl 1 \"s\"\n0 0\n0.001 2e8\n",
       "/ STRESS-STRAIN TABLES\n\n   StressStrainTbl \t1\t\"Table 1\"\n"
       "    0.0000000000000000e+00 0.0000000000000000e+00\n    1.0000000000000000e-03 "
       "2.0000000000000000e+08\n\n"},
      {"PlateShellProp 1 \"P\"\nQuad9 1 1 1 1 2 3 4 5 6 7 8 9\n",
       "  Quad9              1  1  1  1  2  3  4  5  6  7  8  9  \n"},
      {"BrickProp 1 \"K\"\nTetra4 1 1 1 1 2 3 5\n", "  Tetra4            1  1  1  1  2  3  5  \n"},
      {"LoadCase 2 \"M\"\n  Acceleration 0 0 -9.80665\n", "    Acceleration    0   0   -9.80665\n"},
      {"BeamProp 1 \"B\"\nBeam 1 1 1 1 2\nBmAngle 1 33.3333333\n", "  BmAngle           1   33.3333333\n"},
      {"PlateShellProp 1 \"P\"\nQuad4 1 1 1 1 2 3 4\nPlEdgeShear 1 1 2 4\n",
       "   PlEdgeShear             1     1     2 4.000000000000e+00\n"},
      {"PlateShellProp 1 \"P\"\nQuad4 1 1 1 1 2 3 4\nPlHeatFlux 1 1 3 7\n",
       "   PlHeatFlux             1     1     3     0 7.000000000000e+00\n"},
      {"NdTemp 1 1 0 25\n", "   NdTemp                   1       1        0   2.500000000000e+01\n"},
  };
  for (const auto& [records, text] : cases) {
    // A model of its own for each pair, so that a text cannot be found because an earlier pair's
    // records left it there, and the ids, which start at 1 again, do not clash.
    TFemModel fresh;
    fresh.Initialize(true);
    ASSERT_TRUE(Read(fresh, std::string(kNodes) + records)) << records;
    const std::string written = Write(fresh);
    // Only the piece is looked for, so headers and other records may change without touching this
    // table. EXPECT lets the remaining pairs run, whereas records that fail to read end the test.
    EXPECT_NE(written.find(text), std::string::npos) << records << "\n---\n" << written;
  }
  model.Initialize(true);
}

TEST_F(ExchangeWrite, ReleasesOfOtherFreedomCasesAreLeftOut)
{
  ASSERT_TRUE(
      Read(model, std::string(kNodes) + "BeamProp 1 \"B\"\nBeam 1 1 1 1 2\nBmEndReleaseR 1 2 R1 R3 0.5\n"));
  const std::string written = Write(model);
  EXPECT_NE(written.find("   BmEndReleaseR        1   2     R1  R3  0.5   \n"), std::string::npos) << written;
  // The row gives the entity type and the index of the table within that type; the two together
  // find the table. The reference taken from it is to the model's own attribute, so the change
  // below shows in the next write.
  const AttributeClassInfo* info = AttributeClassOfRow(kBeamEndReleaseRow);
  auto& release = *model.GetAttributeTables(info->entityType)[info->tableIndex]->At(0);
  release.SetValues(1, 5, nullptr, nullptr, 0);
  // The search leaves off the last letter, so neither BmEndReleaseT nor BmEndReleaseR may appear.
  EXPECT_EQ(Write(model).find("BmEndRelease"), std::string::npos);
}

TEST_F(ExchangeWrite, ZeroEnforcedValuesAreWrittenAsRestraints)
{
  ASSERT_TRUE(Read(model, std::string(kNodes) + "NdFreedom 1 1 1 DX 0.5 DY 0.25\n"));
  const AttributeClassInfo* info = AttributeClassOfRow(kNodeFreedomRow);
  // Cast to a reference, so an attribute of another class throws and fails the test instead of
  // giving a null pointer to write through.
  auto& freedom =
      dynamic_cast<TFemNodeFreedom&>(*model.GetAttributeTables(info->entityType)[info->tableIndex]->At(0));
  // A value of zero, as a model built through the exports may hold.
  freedom.enforcedValues[0] = 0.0;
  // A freedom's value follows its name. With its zero left out, DX stands alone, which the reader
  // takes as a restraint, while DY keeps 0.25.
  const std::string written = Write(model);
  EXPECT_NE(written.find("   NdFreedom     1     1     1 DX  DY  2.500000000000e-01    \n"),
            std::string::npos)
      << written;
  TFemModel again;
  again.Initialize(true);
  ASSERT_TRUE(Read(again, written));
  const auto& back = dynamic_cast<const TFemNodeFreedom&>(
      *again.GetAttributeTables(info->entityType)[info->tableIndex]->At(0));
  EXPECT_EQ(back.restrainedMask, 1) << "the record goes on past the zero";
  // Bit 0 is DX and bit 1 is DY, so the masks 1 and 2 say that DX is restrained and DY enforced.
  // The values hold one entry for each enforced freedom, hence the single 0.25.
  EXPECT_EQ(back.enforcedMask, 2);
  EXPECT_EQ(back.enforcedValues, std::vector<double>{0.25});
}

// The fuzz target's seeds and the inputs it once failed on, replayed: a
// file the reader takes is written, read and written again to the same text.
TEST_F(ExchangeWrite, FuzzSeedsReadBackTheSame)
{
  // The corpus is found beside the test data folder. parent_path() of a path ending in a slash is
  // that same folder, so the macro must be given without one.
  const std::filesystem::path folder =
      std::filesystem::path(MIRANDEL_TEST_DATA).parent_path() / "fuzz" / "corpus" / "ExchangeFile";
  // Counts the files the reader took. Without the check at the end, an empty folder or a reader
  // that refused everything would pass.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Binary mode hands the reader the file's bytes as they are, with no change of line ends.
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GlobalTime().Clear();
    TFemModel first;
    first.Initialize(true);
    if (!Read(first, text))
      continue;
    ++files;
    const std::string written = Write(first);
    // Cleared between the first write and the second read, so that any time data in the second
    // model can come only from the written text and not from the seed.
    GlobalTime().Clear();
    TFemModel again;
    again.Initialize(true);
    ASSERT_TRUE(Read(again, written)) << entry.path();
    // The two written texts are compared, not the seed with its copy, because a seed may be spaced
    // or ordered in ways the writer does not keep.
    EXPECT_EQ(Write(again), written) << entry.path();
  }
  EXPECT_GT(files, 0);
  model.Initialize(true);
}

// Records of every kind that reads back as written.
const char kEveryKind[] =
    "FileFormat Straus7.2.0.0\nLengthUnit mm\nForceUnit kN\nPressureUnit MPa\nMassUnit T\nTemperatureUnit F\n"
    "FreedomCase 1 \"Restraints\"\nFreedomCase 2 \"Other\"\nLoadCase 1 \"Dead\"\n  Acceleration 0 0 -9.81\n"
    "LoadCase 2 \"Heat\"\n  RefTemp 20\n"
    "CoordSys 1 \"Global XYZ\" GlobalXYZ\nCoordSys 2 \"U\" RectUCS\n0 0 0\n1 0 0\n0 1 0\nCoordSys 3 \"C\" "
    "PolarXYZ\n1 1 0\n"
    "CoordSys 4 \"S\" SphereXYZ\n0 0 1\n"
    "Node 1 0 0 0\nNode 2 1 0 0\nNode 3 1 1 0\nNode 4 0 1 0\nNode 5 2 0 0\nNode 6 2 1 0\nNode 7 3 0 0\nNode "
    "8 3 1 0\n"
    "Node 9 0.1 0.2 0.30000000000000004\n"
    "Beam 1 1 1 1 2\nBeam3 2 1 1 2 5 3\n"
    "Tri3 1 1 1 1 2 3\nQuad4 2 1 1 2 5 6 3\nQuad8 3 1 1 1 2 3 4 5 6 7 8\nQuad9 4 1 1 1 2 3 4 5 6 7 8 9\n"
    "Tri6 5 1 1 1 2 3 4 5 6\n"
    "Tetra4 1 1 1 1 2 3 9\nWedge6 2 1 1 1 2 3 4 5 6\nHexa8 3 1 1 1 2 3 4 5 6 7 8\n"
    "MasterSlaveLink 1 3 7 1 DX -DY RZ\nMasterSlaveLink 2 4 8 1 DZ\n"
    "NdFreedom 1 1 1 DX DY DZ 0.01 RX\nNdFreedom 2 2 3 DZ\nNdFreedom 1 3 2 DX 0.5 DY\n"
    "NdForce 1 4 1 2 3\nNdMoment 1 4 4 5 6\nNdStiffnessT 5 1 1e6 2e6 3e6\nNdStiffnessR 6 2 1 2 3\n"
    "NdTemp 2 7 Fixed 1 30\nNdTemp 2 8 Initial 0 12.5\nNdTemp 2 1 0 3\n"
    "BmAngle 1 30\nBmEndReleaseT 1 2 D1 D3 0.25\nBmEndReleaseR 2 1 R2\n"
    "BmDistLoadG 1 1 Z -5 -6 0.1 0.9\nBmDistLoadL 1 2 2 1 2 0 1\nBmForceG 1 1 1 0 0 0.5\nBmMomentL 1 2 0 0 3 "
    "0.25\n"
    "PlFaceSupport 2 5e7\nPlPressure 1 1 -1000\nPlShear 1 2 3 4\n"
    "PlEdgePressure 1 2 1 9\nPlEdgeShear 1 2 2 8\nPlEdgeNormalShear 1 2 3 7\n"
    "PlHeatFlux 2 1 1 0 3.5\nPlConvection 2 1 2 1 0 0 12.5 20\nPlRadiation 2 1 3 0 0 0 0.8 25\n"
    "BeamProp 1 \"Steel\"\nMaterialName \"S355\"\nModulus 2.1e11\nShearMod 8.1e10\nPoisson 0.3\nUsePoisson "
    "FALSE\n"
    "Density 7850\nExpansion 1.2e-05\nThermalCond 50\nSpecificHeat 450\nArea 0.01\nMomentI11 1e-4\nMomentI22 "
    "2e-4\n"
    "MomentJ 3e-4\n"
    "BeamProp 2 \"Rect\"\nSectionType SolidRect\nD 0.5\nB 0.3\n"
    "PlateShellProp 1 \"Slab\"\nModulus 3e10\nPoisson 0.2\nDensity 2500\nMemThick 0.2\nBendThick 0.25\n"
    "2DStressProp 2 \"Wall\"\nModulus 3e10\nMemThick 0.3\nCondVsTempTbl 1\nSpecHeatVsTempTbl 2\n"
    "BrickProp 1 \"Soil\"\nModulus 5e7\nPoisson 0.3\n"
    "TemperatureTbl 1 \"k\"\n0 1\n100 2\nTimeTbl 2 \"t\"\n0 0\n1 1\nFrequencyTbl 3 \"f\"\n1 2\n"
    "TransientTimesteps\n10 0.5 1\n5 1 2\n";

TEST_F(ExchangeWrite, WriteReadWriteGivesTheSameBytes)
{
  const std::string first = Written(kEveryKind);
  // The counts are asserted before anything is indexed: a tetrahedron, a wedge and a hexahedron,
  // and five plates from Tri3 to Tri6.
  ASSERT_EQ(model.bricks.size(), 3u);
  ASSERT_EQ(model.plates.size(), 5u);
  GlobalTime().Clear();
  TFemModel again;
  again.Initialize(true);
  ASSERT_TRUE(Read(again, first)) << first;
  // Index 3 is plate 4, the Quad9, which checks that all nine nodes come back in order.
  EXPECT_EQ(again.plates[3]->nodes, model.plates[3]->nodes);
  EXPECT_EQ(again.bricks[0]->nodes, model.bricks[0]->nodes);
  // Coordinates keep the format's thirteen digits.
  EXPECT_EQ(again.nodes[8]->z, 0.3);
  EXPECT_EQ(again.beams[0]->angle, model.beams[0]->angle);
  EXPECT_EQ(again.coordSystems.size(), 4u);
  EXPECT_EQ(again.coordSystems[3]->type, model.coordSystems[3]->type);
  // The records ask for kN, which is held as 1; a unit lost on the way would show here.
  EXPECT_EQ(again.units[kForceUnit], 1);
  // Equality is asked from the first written text onwards, not with the records above: node 9's z
  // of 0.30000000000000004 is already 0.3 in the first text, and from there on nothing may change.
  EXPECT_EQ(Write(again), first);
}

// What the writer leaves out, or wrote so that it read back otherwise:
// each entry read, written and read again, and what comes back.
struct ReadBack {
  const char* name;
  // Appended to kNodes and kElements. It may be empty when the entry is about something those
  // already contain, as for the brick property.
  const char* records;
  bool kept; // false: not written, as the format's writer does
  // Asked of both models. It must hold for the first one even when `kept` is false.
  std::function<bool(const TFemModel&)> present;
};

int AttributeCount(const TFemModel& model, int row)
{
  const AttributeClassInfo* info = AttributeClassOfRow(row);
  // The const_cast is there because the tables are asked for through a model that is not const;
  // the function only counts and changes nothing.
  return const_cast<TFemModel&>(model).GetAttributeTables(info->entityType)[info->tableIndex]->Count();
}

std::function<bool(const TFemModel&)> Has(int row)
{
  // The row is captured by value, since the returned function is called long after this one has
  // ended.
  return [row](const TFemModel& m) { return AttributeCount(m, row) > 0; };
}

// One beam, one plate and one brick, each with id 1 and property 1 of its kind, so that every
// attribute record in the table has an element to name.
const char kElements[] = "BeamProp 1 \"B\"\nBeam 1 1 1 1 2\nPlateShellProp 1 \"P\"\nQuad4 1 1 1 1 2 3 4\n"
                         "BrickProp 1 \"K\"\nModulus 5e7\nHexa8 1 1 1 1 2 3 4 5 6 7 8\n";

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadBack. Failures then show the entry's name instead of the bytes of the struct.
void PrintTo(const ReadBack& r, std::ostream* os)
{
  *os << r.name;
}

// WithParamInterface is used because ExchangeWrite already derives from testing::Test, which
// TestWithParam would bring in a second time.
class WrittenAndReadBack : public ExchangeWrite, public testing::WithParamInterface<ReadBack> {};

TEST_P(WrittenAndReadBack, AsListed)
{
  const std::string first = Written(std::string(kNodes) + kElements + GetParam().records);
  // Without this, an entry with `kept` false would pass when the reader had simply ignored its
  // record, and the loss would be put down to the writer.
  ASSERT_TRUE(GetParam().present(model)) << "read in the first place";
  TFemModel again;
  again.Initialize(true);
  ASSERT_TRUE(Read(again, first)) << first;
  EXPECT_EQ(GetParam().present(again), GetParam().kept);
}

// A coupled property's skeleton as the records gave it: its material's name,
// an elastic soil of Mohr-Coulomb's strength, and for plates the bending
// thickness.
std::function<bool(const TFemModel&)> SoilSkeleton(bool plate)
{
  return [plate](const TFemModel& m) {
    const auto& list = plate ? m.plateProperties : m.brickProperties;
    // kElements already gives one property of each kind, so the coupled one must be the second of
    // exactly two. Any other count gives null and the answer false.
    const auto* coupled = list.size() == 2 ? dynamic_cast<const TFemProperty_u_p*>(list[1].get()) : nullptr;
    const TElasticProperty* e = coupled != nullptr ? coupled->Elastic() : nullptr;
    // `e` is null whenever `coupled` is, so testing it first also guards the calls through
    // `coupled`.
    if (e == nullptr || coupled->Porous() == nullptr || coupled->Porous()->porosity != 0.4)
      return false;
    const auto* shell = dynamic_cast<const TPlateElasticProperty*>(e);
    // The numbers are what the records' words are held as: 0 for Elastic and 2 for MohrCoulomb. A
    // brick has no bending thickness to compare, so `shell` may be null unless `plate` is set.
    return e->materialName == "Argilla limosa" && e->nonLinearType == 0 && e->frictionAngle == 28.0 &&
           e->cohesion == 5000.0 && e->yieldCriterion == 2 &&
           (!plate || (shell != nullptr && shell->bendingThickness == 0.3));
  };
}

// Entries that are not kept still need a predicate that is true after the first read. Values are
// compared exactly, because the written digits must give back the same double; only the plate
// angle has a tolerance, as it is held in radians and 30 degrees passes through a conversion.
const ReadBack kReadBack[] = {
    {"ModelInformation", "Title \"Slab\"\n", false, [](const TFemModel& m) { return m.info[1] == "Slab"; }},
    {"NodeDamping", "NdDamping 1 1 1 2 3\n", false, Has(kNodeDampingRow)},
    {"NodeMasses", "NdMassT 1 1 2 3\nNdMassR 2 1 1 2 3\n", false, Has(kNodeMassRow)},
    {"ReferenceTemperature", "NdTemp 1 1 Reference 0 5\n", false, Has(kNodeTempRow)},
    {"BeamSupport", "BmSupport 1 1 2\n", false, Has(kBeamSupportRow)},
    {"BeamTemperatureGradient", "BmTempGrad 1 1 1 2\n", false, Has(kBeamTempGradRow)},
    {"BeamPreTension", "BmPreTension 1 1 5\n", false, Has(kBeamPreTensionRow)},
    {"PlateEdgeSupport", "PlEdgeSupport 1 2 5\n", false, Has(kEdgeSupportRow)},
    {"PlateTemperatureGradient", "PlTempGrad 1 1 5\n", false, Has(kPlateTempGradRow)},
    {"PlatePreStress", "PlPreStress 1 1 1 2 3\n", false, Has(kPlatePreStressRow)},
    {"PlateHeatSource", "PlHeatSource 1 1 0 0 5\n", false, Has(kPlateHeatSourceRow)},
    {"BrickSupport", "BkFaceSupport 1 2 5\n", false, Has(kBrickSupportRow)},
    {"BrickPressure", "BkPressure 1 1 2 5\n", false, Has(kBrickFaceForceRow)},
    {"FreedomCaseMask", "FreedomCase 1 \"F\" DX\n", false,
     [](const TFemModel& m) { return m.freedomCases.back()->defaultFreedoms != 0; }},
    {"PinnedLink", "PinnedLink 1 1 2\n", false, [](const TFemModel& m) { return !m.links.empty(); }},
    {"LoadFactor", "TimeTbl 1 \"t\"\n0 0\nTransientLoadFactor\nL1 1\n", false,
     [](const TFemModel& m) { return m.loadCases[0]->tableIndex == 0; }},
    // Mended: these now come back.
    {"BeamOffset", "BmOffset 1 0.1 0.2\n", true,
     [](const TFemModel& m) { return m.beams[0]->offsets[0] == 0.1 && m.beams[0]->offsets[1] == 0.2; }},
    {"PlateAngle", "PlAngle 1 30\n", true,
     [](const TFemModel& m) { return std::abs(m.plates[0]->angle - 30 * M_PI / 180) < 1e-15; }},
    {"PlateOffset", "PlOffset 1 -0.125\n", true,
     [](const TFemModel& m) { return m.plates[0]->offset == -0.125; }},
    {"BrickProperty", "", true, [](const TFemModel& m) { return m.brickProperties.size() == 1; }},
    {"EdgeShear", "PlEdgeShear 1 1 2 4\n", true,
     [](const TFemModel& m) {
       const AttributeClassInfo* info = AttributeClassOfRow(kPlateEdgeForceRow);
       const auto* table =
           const_cast<TFemModel&>(m).GetAttributeTables(info->entityType)[info->tableIndex].get();
       // The kind is checked as well as the count, since a shear that came back as another edge
       // load would still satisfy Has. The count is tested first, so At(0) is not asked of an
       // empty table.
       return table->Count() == 1 && static_cast<const TFemPlateEdgeForce*>(table->At(0))->LoadType() == 1;
     }},
    {"HeatFlux", "PlHeatFlux 1 1 2 0 4\n", true, Has(kPlEdgeHeatFluxRow)},
    {"TemperatureOfKindZero", "NdTemp 1 1 0 5\n", true, Has(kNodeTempRow)},
    {"KilogramForce", "ForceUnit kg\nPressureUnit kg.cm-2\n", true,
     [](const TFemModel& m) { return m.units[kForceUnit] == 3 && m.units[kPressureUnit] == 3; }},
    {"SixDigitReal", "LoadCase 1 \"L\"\n  RefTemp 20.123456789\n", true,
     [](const TFemModel& m) { return m.loadCases.back()->referenceTemperature == 20.123456789; }},
    {"PlateCouple",
     "PlatePorousCouple 2 \"Clay\"\nMaterialName \"Argilla limosa\"\nModulus 1e4\nNonLinType Elastic\n"
     "FrictionAngle 28\nCohesion 5000\nYieldCriterion MohrCoulomb\nPorosity 0.4\nBendThick 0.3\n",
     true, SoilSkeleton(true)},
    {"BrickCouple",
     "BrickPorousCouple 2 \"Clay\"\nMaterialName \"Argilla limosa\"\nModulus 1e4\nNonLinType Elastic\n"
     "FrictionAngle 28\nCohesion 5000\nYieldCriterion MohrCoulomb\nPorosity 0.4\n",
     true, SoilSkeleton(false)},
};

// The entry's name becomes the end of the test's name, as in
// Exchange/WrittenAndReadBack.AsListed/NodeDamping. GoogleTest therefore requires each name to be
// unique and made of letters, digits and underscores. A new entry in kReadBack needs no other
// registration.
INSTANTIATE_TEST_SUITE_P(Exchange, WrittenAndReadBack, testing::ValuesIn(kReadBack),
                         [](const testing::TestParamInfo<ReadBack>& info) { return info.param.name; });

} // namespace
