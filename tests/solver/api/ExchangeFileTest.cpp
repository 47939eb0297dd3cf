// Exchange files through the exports: the exact text of the writer, a
// hand-written slab loaded, solved, saved and loaded back to the same
// numbers, and damaged files refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/core/TarqSolver.h"

namespace {

namespace fs = std::filesystem;

const std::string kSeparator = "/ " + std::string(78, '_') + "\n";

std::string Slurp(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Spill(const fs::path& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

const fs::path kSlab = fs::path(MIRANDEL_TEST_DATA) / "solver" / "exchange" / "SlabOnSoil.txt";

class ExchangeFile : public TarqTest::ExportModelTest {
protected:
  // The saved text without the time steps that other tests of the process
  // may have left in the library's one time-step list.
  std::string Saved(const fs::path& file)
  {
    EXPECT_EQ(ModelAPI_Save(file.c_str(), 0), 0);
    std::string text = Slurp(file);
    const size_t transient = text.find(kSeparator + "/ TRANSIENT");
    return transient == std::string::npos ? text : text.substr(0, transient);
  }
  static int Count(int type)
  {
    int n = -1;
    ModelAPI_NumElement(type, &n);
    return n;
  }
  struct Counts {
    int nodes, plates, loadCases, freedomCases;
    bool operator==(const Counts&) const = default;
  };
  static Counts Now()
  {
    Counts c{Count(0), Count(2), -1, -1};
    ModelAPI_NumLoadCase(&c.loadCases);
    ModelAPI_NumFreedomCase(&c.freedomCases);
    return c;
  }
  // Vertical displacement of every node of the static solution.
  std::vector<double> Settlements()
  {
    std::vector<double> w;
    if (SolveProblem() != 0)
      return w;
    int cases = 0;
    EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    for (int node = 0; node < Count(0); ++node) {
      double v[16] = {};
      EXPECT_EQ(ModelAPI_NodeResult(node, 0, 0, v), 0);
      w.push_back(v[2]);
    }
    ModelAPI_CloseResultFile();
    return w;
  }
};

TEST_F(ExchangeFile, EmptyModelText)
{
  const std::string expected = kSeparator + "/ STRAND 7.0 DATA EXCHANGE FILE\n\n" + //
                               kSeparator +
                               "/ MODEL INFORMATION\n\n"                 //
                               "  FileFormat          Straus7.2.0.0\n"   //
                               "  ModelName           \"Modello\"\n\n" + //
                               kSeparator +
                               "/ UNITS\n\n"                   //
                               "  LengthUnit          m\n"     //
                               "  MassUnit            kg\n"    //
                               "  EnergyUnit          J\n"     //
                               "  PressureUnit        Pa\n"    //
                               "  ForceUnit           N\n"     //
                               "  TemperatureUnit     C\n\n" + //
                               kSeparator +
                               "/ GROUP DEFINITIONS\n\n"                         //
                               "  Group                  1  \"\\\\Model\"\n\n" + //
                               kSeparator +
                               "/ FREEDOM CASE DEFINITIONS\n\n"                          //
                               "  FreedomCase               1  \"Freedom Case 1\"\n\n" + //
                               kSeparator +
                               "/ COORDINATE SYSTEM DEFINITIONS\n\n" //
                               "  CoordSys               1  \"Global XYZ\"  GlobalXYZ\n\n\n";
  EXPECT_EQ(Saved(Scratch("empty.txt")), expected);
}

TEST_F(ExchangeFile, NodeLineAndKilogramForceUnits)
{
  ASSERT_EQ(ModelAPI_SetNumElement(0, 1), 0);
  double xyz[3] = {1, 2, 3};
  ASSERT_EQ(ModelAPI_SetNodeCoord(0, xyz), 0);
  int units[6] = {};
  ASSERT_EQ(ModelAPI_Units(units), 0);
  units[1] = units[2] = 3; // force, pressure
  ASSERT_EQ(ModelAPI_SetUnits(units), 0);
  const fs::path file = Scratch("node.txt");
  const std::string text = Saved(file);
  EXPECT_NE(
      text.find(kSeparator +
                "/ NODE COORDINATES\n\n"
                "  Node               1  1.000000000000e+00  2.000000000000e+00  3.000000000000e+00\n\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("  PressureUnit        kgf/cm\xB2\n"), std::string::npos);
  EXPECT_NE(text.find("  ForceUnit           kgf\n"), std::string::npos);
  // The writer's own unit words read back.
  Restart();
  ASSERT_EQ(ModelAPI_Load(file.c_str(), 0), 0);
  int back[6] = {};
  ASSERT_EQ(ModelAPI_Units(back), 0);
  EXPECT_EQ(back[1], 3);
  EXPECT_EQ(back[2], 3);
}

// A beam given three nodes has the third as its reference node: the
// connection gives it back after the two ends, and it is saved as a Beam3
// and read back as one. Four nodes are no beam: refused, the beam as it
// was.
TEST_F(ExchangeFile, ThirdBeamNodeIsTheReferenceNode)
{
  ASSERT_EQ(ModelAPI_SetNumElement(0, 4), 0);
  for (int n = 0; n < 4; ++n) {
    double xyz[3] = {double(n % 2), double(n / 2), 0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
  }
  int id = 0, property = 0;
  ASSERT_EQ(ModelAPI_AddProperty(1, &id, &property), 0);
  int withReference[3] = {0, 1, 2}, plain[2] = {2, 3}, four[4] = {0, 1, 2, 3};
  ASSERT_EQ(ModelAPI_SetElemConnection(1, 0, 3, withReference), 0);
  ASSERT_EQ(ModelAPI_SetElemConnection(1, 1, 2, plain), 0);
  ASSERT_EQ(ModelAPI_SetElemConnection(1, 2, 3, withReference), 0);
  EXPECT_EQ(ModelAPI_SetElemConnection(1, 2, 4, four), 7);
  auto connection = [](int beam) {
    int n = 0, nodes[8] = {};
    EXPECT_EQ(ModelAPI_ElemConnection(1, beam, &n, nodes), 0);
    return std::vector<int>(nodes, nodes + n);
  };
  EXPECT_EQ(connection(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(connection(1), (std::vector<int>{2, 3}));
  EXPECT_EQ(connection(2), (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(ModelAPI_SetElemConnection(1, 2, 2, plain), 0);
  for (int b = 0; b < 3; ++b)
    ASSERT_EQ(ModelAPI_SetElementProperty(1, b, property), 0);
  // A beam made plain again forgets its reference node.
  ASSERT_EQ(ModelAPI_SetElemConnection(1, 0, 2, withReference), 0);
  EXPECT_EQ(connection(0), (std::vector<int>{0, 1}));
  ASSERT_EQ(ModelAPI_SetElemConnection(1, 0, 3, withReference), 0);

  const fs::path file = Scratch("beam3.txt");
  const std::string text = Saved(file);
  EXPECT_NE(text.find("  Beam3 "), std::string::npos) << text;
  Restart();
  ASSERT_EQ(ModelAPI_Load(file.c_str(), 0), 0);
  EXPECT_EQ(connection(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(connection(1), (std::vector<int>{2, 3}));
}

TEST_F(ExchangeFile, SlabLoadedSavedAndLoadedBackSolvesTheSame)
{
  ASSERT_EQ(ModelAPI_Load(kSlab.c_str(), 0), 0);
  ASSERT_EQ(Count(0), 16);
  ASSERT_EQ(Count(2), 9);
  const std::vector<double> first = Settlements();
  ASSERT_EQ(first.size(), 16u);
  // A free slab on a Winkler soil under a uniform pressure settles
  // uniformly by q / k.
  for (const double w : first)
    EXPECT_NEAR(std::abs(w), 1e4 / 5e7, 1e-12);

  const fs::path a = Scratch("a.txt"), b = Scratch("b.txt");
  const std::string written = Saved(a);
  Restart();
  ASSERT_EQ(ModelAPI_Load(a.c_str(), 0), 0);
  const std::vector<double> second = Settlements();
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_DOUBLE_EQ(second[i], first[i]) << "node " << i;
  EXPECT_EQ(Saved(b), written) << "write, read and write again";
}

TEST_F(ExchangeFile, CodesOfLoadAndSave)
{
  EXPECT_EQ(ModelAPI_Load(Scratch("missing.txt").c_str(), 0), 4);
  EXPECT_EQ(ModelAPI_Load(nullptr, 0), 4);
  // A folder opens, but its read fails at once.
  EXPECT_EQ(ModelAPI_Load(fs::path(path).parent_path().c_str(), 0), 4);
  EXPECT_EQ(Count(0), 0);
  const fs::path nowhere = fs::path(path).replace_extension("no-such-folder") / "model.txt";
  // The output names the file and the system's cause before the code says 5.
  static std::string said;
  said.clear();
  ASSERT_EQ(ModelAPI_StdOut([](const char* text) { said += text; }), 0);
  EXPECT_EQ(ModelAPI_Save(nowhere.c_str(), 0), 5);
  ModelAPI_StdOut(nullptr);
  EXPECT_NE(said.find("Exchange file not written: " + nowhere.string() + ": No such file or directory"),
            std::string::npos)
      << said;
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
  ModelAPI_Close();
  EXPECT_EQ(ModelAPI_Load(kSlab.c_str(), 0), 3);
  EXPECT_EQ(ModelAPI_Save(Scratch("none.txt").c_str(), 0), 3);
}

TEST_F(ExchangeFile, SaveReplacesAWholeFileOnly)
{
  const fs::path file = Scratch("kept.txt");
  Spill(file, "old text");
  ASSERT_EQ(ModelAPI_Save(file.c_str(), 0), 0);
  EXPECT_EQ(Slurp(file).rfind(kSeparator, 0), 0u);
  EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp~"));
}

// A model the reader would refuse is not saved: the code tells why and the
// file stays as it was. Mended, the same model saves and loads back.
TEST_F(ExchangeFile, ModelsNoFileHoldsAreNotSaved)
{
  constexpr int kNodes = 0, kBeams = 1, kPlates = 2, kBricks = 3;
  // A unit square of plate 0 on nodes 0-3 with its property.
  auto square = [] {
    ASSERT_EQ(ModelAPI_SetNumElement(kNodes, 4), 0);
    for (int n = 0; n < 4; ++n) {
      double xyz[3] = {double(n == 1 || n == 2), double(n >= 2), 0.0};
      ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumElement(kPlates, 1), 0);
    int corners[4] = {0, 1, 2, 3};
    ASSERT_EQ(ModelAPI_SetElemConnection(kPlates, 0, 4, corners), 0);
  };
  // Plate properties take their analysis (material[13], 0 plate and shell)
  // from their values.
  auto plateValues = [](int index, double analysis) {
    std::vector<double> section(20, 0.2), material(128, 0.0);
    material[0] = 3e10;
    material[1] = 0.2;
    material[13] = analysis;
    ASSERT_EQ(ModelAPI_SetPlateProperty(index, section.data(), material.data()), 0);
  };
  auto property = [&](int type, int element) {
    int id = 0, index = -1;
    ASSERT_EQ(ModelAPI_AddProperty(type, &id, &index), 0);
    if (type == kPlates)
      plateValues(index, 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(type, element, index), 0);
  };
  auto connect = [](int type, int element, std::vector<int> nodes) {
    ASSERT_EQ(ModelAPI_SetElemConnection(type, element, static_cast<int>(nodes.size()), nodes.data()), 0);
  };
  // The square with its plate property.
  auto shell = [&] {
    square();
    property(kPlates, 0);
  };
  const struct {
    const char* name;
    std::function<void()> build, mend;
    int code;
  } cases[] = {
      {"plate without a property", square, [&] { property(kPlates, 0); }, 16},
      {"plate property never given values",
       [&] {
         shell();
         int id = 0, index = -1;
         ASSERT_EQ(ModelAPI_AddProperty(kPlates, &id, &index), 0);
       },
       [&] { plateValues(1, 1); }, 16},
      // The exports connect no plate to a node not there, but a node table
      // made anew can leave one out.
      {"plate naming a node not there",
       [&] {
         shell();
         double xyz[3] = {2, 2, 0};
         ASSERT_EQ(ModelAPI_SetNodeCoord(4, xyz), 0);
         connect(kPlates, 0, {0, 1, 2, 4});
         ASSERT_EQ(ModelAPI_SetNumElement(kNodes, 4), 0);
       },
       [] {
         double xyz[3] = {2, 2, 0};
         ASSERT_EQ(ModelAPI_SetNodeCoord(4, xyz), 0);
       },
       7},
      {"brick never connected",
       [&] {
         shell();
         ASSERT_EQ(ModelAPI_SetNumElement(kBricks, 1), 0);
         property(kBricks, 0);
       },
       [] { ASSERT_EQ(ModelAPI_SetNumElement(kBricks, 0), 0); }, 7},
      {"beam without a property",
       [&] {
         shell();
         connect(kBeams, 0, {0, 2});
       },
       [&] { property(kBeams, 0); }, 16},
  };
  const fs::path file = Scratch("refused.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.build();
    Spill(file, "old text");
    EXPECT_EQ(ModelAPI_Save(file.c_str(), 0), c.code);
    EXPECT_EQ(Slurp(file), "old text");
    EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp~"));
    c.mend();
    ASSERT_EQ(ModelAPI_Save(file.c_str(), 0), 0);
    const int plates = Count(2), beams = Count(1);
    Restart();
    EXPECT_EQ(ModelAPI_Load(file.c_str(), 0), 0);
    EXPECT_EQ(Count(2), plates);
    EXPECT_EQ(Count(1), beams);
  }
}

struct Damaged {
  const char* name;
  std::string text;
};

void PrintTo(const Damaged& d, std::ostream* os)
{
  *os << d.name;
}

const std::string kGood = "FreedomCase 1 \"F\"\nLoadCase 1 \"L\"\nNode 1 0 0 0\nNode 2 1 0 0\nNode 3 1 1 0\n"
                          "Node 4 0 1 0\nPlateShellProp 1 \"P\"\nQuad4 1 1 1 1 2 3 4\n";

const Damaged kDamaged[] = {
    {"TruncatedInsideARecord", kGood + "Quad4 2 1 1 1 2"},
    {"WrongNodeCount", kGood + "Tri6 2 1 1 1 2 3\n"},
    {"UnknownPlaneWord", kGood + "RigidLink 1 1 2 XZY\n"},
    {"RealOverflow", kGood + "Node 5 1e999 0 0\n"},
    {"IntOverflow", kGood + "Node 2147483648 0 0 0\n"},
    {"LongLine", kGood + "Node 5 0 0 0 " + std::string(2000, '0') + "\n"},
    {"HugeTableNumber", kGood + "TimeTbl 2000000000 \"T\"\n0 0\n"},
    {"FortyFreedomValues",
     [] {
       std::string line = "NdFreedom 1 1 1 DX";
       for (int i = 0; i < 40; ++i)
         line += " 0.5";
       return kGood + line + "\n";
     }()},
    {"NodeZero", kGood + "Node 0 0 0 0\n"},
    {"ElementNamingNodeNineOfFour", kGood + "Quad4 2 1 1 1 2 3 9\n"},
    {"NodesOutOfOrder", kGood + "Node 6 0 0 0\n"},
    {"UnknownLoadCase", kGood + "PlPressure 2 1 5\n"},
    {"UnknownVersion", "FileFormat Straus7.9\n" + kGood},
    {"ValueBeforeAnyFreedom", kGood + "NdFreedom 1 1 1 0.5 DX\n"},
    {"ReleaseDigitOutOfRange", kGood + "BeamProp 1 \"B\"\nBeam 1 1 1 1 2\nBmEndReleaseT 1 1 D4\n"},
    {"CoordSysWithoutName", kGood + "CoordSys 2 RectXYZ\n1 2 3\n"},
    {"NotANumber", kGood + "Node 5 0 x 0\n"},
    {"NotFinite", kGood + "Node 5 nan 0 0\n"},
    {"NegativePermeability", kGood + "PlatePorousCouple 2 \"C\"\nModulus 1e4\nKs 1e14\nKf 1e14\nKy -1e-4\n"},
    {"PorosityOfOne", kGood + "PlatePorousCouple 2 \"C\"\nModulus 1e4\nKs 1e14\nKf 1e14\nPorosity 1\n"},
    {"NegativeFluidModulus", kGood + "BrickPorousCouple 1 \"C\"\nModulus 1e4\nKs 1e14\nKf -1\n"},
    {"NegativeSkeletonModulus", kGood + "PlatePorousCouple 2 \"C\"\nModulus -1e4\nKs 1e14\nKf 1e14\n"},
};

class DamagedFile : public ExchangeFile, public testing::WithParamInterface<Damaged> {};

TEST_P(DamagedFile, IsRefusedAndChangesNothing)
{
  ASSERT_EQ(ModelAPI_Load(kSlab.c_str(), 0), 0);
  const Counts before = Now();
  char name[64] = {};
  double data[16];
  const fs::path file = Scratch("damaged.txt");
  Spill(file, GetParam().text);
  EXPECT_EQ(ModelAPI_Load(file.c_str(), 0), 4);
  EXPECT_TRUE(Now() == before);
  ASSERT_EQ(ModelAPI_LoadCaseData(0, name, sizeof name, data), 0);
  EXPECT_STREQ(name, "Pressure");
  // And the model still solves to the slab's numbers.
  const std::vector<double> w = Settlements();
  ASSERT_EQ(w.size(), 16u);
  EXPECT_NEAR(std::abs(w[5]), 1e4 / 5e7, 1e-12);
}

// A file's time steps replace the process-wide list (a second block of the
// same file adds to them): a model loaded twice steps as often as once.
TEST_F(ExchangeFile, TimeStepsOfAFileReplaceTheList)
{
  int steps = 5;
  double increment = 0.5;
  ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
  const fs::path file = Scratch("steps.txt"), saved = Scratch("saved.txt");
  Spill(file, kGood + "TransientTimesteps\n3 0.1 1\nTransientTimesteps\n2 0.25 4\n");
  const std::string expected = kSeparator + "/ TRANSIENT DYNAMIC AND TRANSIENT HEAT SOLVER DATA\n\n"
                                            "   TransientTimesteps\n"
                                            "      3 1.000000000000e-01        1\n"
                                            "      2 2.500000000000e-01        4\n";
  for (int load = 0; load < 2; ++load) {
    Restart();
    ASSERT_EQ(ModelAPI_Load(file.c_str(), 0), 0);
    ASSERT_EQ(ModelAPI_Save(saved.c_str(), 0), 0);
    const std::string text = Slurp(saved);
    const size_t transient = text.find(kSeparator + "/ TRANSIENT");
    ASSERT_NE(transient, std::string::npos);
    EXPECT_EQ(text.substr(transient), expected) << "load " << load;
  }
  // A refused file gives the list back.
  Spill(file, kGood + "TransientTimesteps\n7 0.5 1\nNode 9 0 0 0\n");
  EXPECT_EQ(ModelAPI_Load(file.c_str(), 0), 4);
  ASSERT_EQ(ModelAPI_Save(saved.c_str(), 0), 0);
  const std::string text = Slurp(saved);
  EXPECT_EQ(text.substr(std::min(text.size(), text.find(kSeparator + "/ TRANSIENT"))), expected);
}

INSTANTIATE_TEST_SUITE_P(Exchange, DamagedFile, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<Damaged>& info) { return info.param.name; });

} // namespace
