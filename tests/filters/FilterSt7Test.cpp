// The Straus7 filter against the stand-in library: models built in the
// solver, saved as ".st7" files, read into the program's model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/FemClassManager.h"
#include "femodel/FemEntity.h"
#include "femodel/CombiManager.h"
#include "femodel/Force.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "femodel/PlateProperty.h"
#include "filters/FilterSt7.h"
#include "filters/FilterTarq.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveFile.h"
#include "platform/core/DynamicLibrary.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "sections/Region.h"
#include "solver/core/TarqSolver.h"
#include "support/ScopedProfile.h"
#include "support/ScratchFolder.h"
#include "tests/filters/FactoredEnvelope.h"
#include "tests/filters/NodeRestraint.h"
#include "tests/filters/St7SideTable.h"
#include "tests/filters/TarqModelRead.h"

namespace {

using TestSupport::ScopedProfile;
using TestSupport::ScratchFolder;

constexpr int kNodeKind = 0, kBeamKind = 1, kPlateKind = 2;
constexpr double kModulus = 2.1e11, kPoisson = 0.3;

// The program's unit tables for one test, SI as the program starts.
class AppUnits {
public:
  AppUnits()
  {
    SetAppUnitTables(&m_tables);
    m_tables.SetUnits(kProductBaseUnits, kSIDisplayUnits);
  }
  ~AppUnits() { SetAppUnitTables(nullptr); }
  AppUnits(const AppUnits&) = delete;
  AppUnits& operator=(const AppUnits&) = delete;
  TAppUnitTables& Tables() { return m_tables; }

private:
  TAppUnitTables m_tables;
};

// A two-storey frame of two bays' columns and floor beams, a wall plate in
// its lower storey; the first column is a Beam3 with a reference node, a
// floor beam turned by 30 degrees and offset, the top beam released.
void BuildFrame(const int units[6])
{
  ASSERT_EQ(ModelAPI_Init(), 0);
  const double xyz[7][3] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 3}, {4, 0, 3}, {0, 0, 6}, {4, 0, 6}, {0, 1, 0}};
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 7), 0);
  for (int n = 0; n < 7; ++n) {
    double p[3] = {xyz[n][0], xyz[n][1], xyz[n][2]};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, p), 0);
  }
  int id = 0, rectangle = 0, round = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &rectangle), 0);
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &round), 0);
  std::vector<double> section(32, 0.0), material(128, 0.0);
  material[0] = kModulus;
  material[1] = kPoisson;
  material[2] = 7850;
  material[4] = 1; // shear modulus from Poisson's ratio
  section[11] = 0.5;
  section[12] = 0.3;
  ASSERT_EQ(ModelAPI_SetBeamProperty(rectangle, 0, 3, section.data(), material.data()), 0);
  std::fill(section.begin(), section.end(), 0.0);
  section[11] = 0.3;
  ASSERT_EQ(ModelAPI_SetBeamProperty(round, 0, 1, section.data(), material.data()), 0);
  ASSERT_EQ(ModelAPI_SetNameProperty(kBeamKind, round, "Pilastro tondo"), 0);
  const int beams[6][3] = {{0, 2, 6}, {1, 3, -1}, {2, 4, -1}, {3, 5, -1}, {2, 3, -1}, {4, 5, -1}};
  ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, 6), 0);
  for (int b = 0; b < 6; ++b) {
    int nodes[3] = {beams[b][0], beams[b][1], beams[b][2]};
    ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, b, nodes[2] < 0 ? 2 : 3, nodes), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, b, b < 4 ? round : rectangle), 0);
  }
  double values[12] = {};
  bool flags[12] = {};
  values[0] = M_PI / 6; // the solver's angles are in radians
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 4, 0, 0, 0, values, flags, 0, &id), 0);
  double offsets[12] = {0.1, 0.05};
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 4, 1, 0, 0, offsets, flags, 0, &id), 0);
  // Top beam: rotation 3 free at its start, translation 1 free at its end.
  double none[12] = {};
  bool rotation3[12] = {true, false, false, true}, translation1[12] = {false, true, false, false};
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 5, 3, 0, 0, none, rotation3, 0, &id), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 5, 3, 1, 0, none, translation1, 0, &id), 0);
  bool fixed[12] = {true, true, true, true, true, true};
  for (int n : {0, 1})
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, n, 0, 0, 0, none, fixed, 0, &id), 0);

  int plate = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kPlateKind, &id, &plate), 0);
  std::vector<double> plateSection(32, 0.0), plateMaterial(128, 0.0);
  plateSection[0] = plateSection[1] = 0.2;
  plateMaterial[0] = 3e10;
  plateMaterial[1] = 0.2;
  ASSERT_EQ(ModelAPI_SetPlateProperty(plate, plateSection.data(), plateMaterial.data()), 0);
  ASSERT_EQ(ModelAPI_SetNumElement(kPlateKind, 1), 0);
  int wall[4] = {0, 1, 3, 2};
  ASSERT_EQ(ModelAPI_SetElemConnection(kPlateKind, 0, 4, wall), 0);
  ASSERT_EQ(ModelAPI_SetElementProperty(kPlateKind, 0, plate), 0);
  int copy[6] = {units[0], units[1], units[2], units[3], units[4], units[5]};
  ASSERT_EQ(ModelAPI_SetUnits(copy), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
}

class FilterSt7Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Platform::WriteProfileInt("Product", "Straus7", 2));
    ASSERT_TRUE(Platform::WriteProfileString("Straus7_Custom", "BinPath", ST7_TEST_LIBRARY_DIR));
    m_model = std::make_unique<TModelFem>();
    m_model->Init("frame");
    m_filter = std::make_unique<TFilterSt7>();
    m_filter->SetModel(m_model.get());
    ASSERT_EQ(m_filter->Connect(), 1);
  }
  void TearDown() override
  {
    if (m_filter)
      m_filter->CloseModel();
    m_filter.reset();
    m_model.reset();
    SetCurrentModelFem(nullptr);
  }
  // The frame saved as path + ".st7".
  std::string SaveFrame(const int units[6], const std::string& name = "frame")
  {
    BuildFrame(units);
    const std::string path = m_scratch / (name + ".st7");
    EXPECT_EQ(ModelAPI_Save(path.c_str(), 0), 0);
    EXPECT_EQ(ModelAPI_Close(), 0);
    return path;
  }

  ScopedProfile m_profile{"FilterSt7Test"};
  ScratchFolder m_scratch;
  AppUnits m_units;
  std::unique_ptr<TModelFem> m_model;
  std::unique_ptr<TFilterSt7> m_filter;
};

const int kSI[6] = {0, 0, 0, 0, 0, 0};

TEST_F(FilterSt7Test, LoadsTheWholeFrame)
{
  const std::string path = SaveFrame(kSI);
  ASSERT_EQ(m_filter->LoadModel(path, 0xFF), 1);
  EXPECT_EQ(m_filter->GetModelPath(), m_scratch / "frame");
  EXPECT_EQ(m_filter->IsModelFileUnchanged(), 1);

  const auto& nodes = m_model->GetNodes();
  ASSERT_EQ(nodes.size(), 7u);
  EXPECT_EQ(nodes[3]->x, 4);
  EXPECT_EQ(nodes[3]->z, 3);
  EXPECT_EQ(nodes[0]->m_restraints, 63);
  EXPECT_EQ(nodes[1]->m_restraints, 63);
  EXPECT_EQ(nodes[2]->m_restraints, 0);

  const auto& beams = m_model->GetBeams();
  ASSERT_EQ(beams.size(), 6u);
  EXPECT_EQ(beams[0]->m_startNode, 0);
  EXPECT_EQ(beams[0]->m_endNode, 2);
  EXPECT_EQ(beams[0]->m_refNode, 6);
  EXPECT_EQ(beams[1]->m_refNode, -1);
  EXPECT_NEAR(beams[4]->m_angle, M_PI / 6, 1e-15);
  EXPECT_EQ(beams[3]->m_angle, 0);
  EXPECT_EQ(beams[4]->m_offsets.x, 0.1);
  EXPECT_EQ(beams[4]->m_offsets.y, 0.05);
  // Rotation 3 at end 1 (0x40) and translation 1 at end 2 (0x20).
  EXPECT_EQ(beams[5]->m_releases, 0x60);
  EXPECT_EQ(beams[4]->m_releases, 0);

  // Properties by their vendor numbers: the columns' round one is 2.
  TBeamProperty* round = beams[0]->GetProperty();
  TBeamProperty* rectangle = beams[4]->GetProperty();
  ASSERT_NE(round, nullptr);
  ASSERT_NE(rectangle, nullptr);
  EXPECT_EQ(round->m_number, 2);
  EXPECT_EQ(rectangle->m_number, 1);
  EXPECT_EQ(round->m_name, "Pilastro tondo");
  EXPECT_EQ(round->m_sectionType, 1);
  EXPECT_EQ(rectangle->m_sectionType, 3);
  EXPECT_NEAR(rectangle->GetArea(), 0.15, 1e-12);
  // The circle is drawn as a polygon: its area comes within 2 %.
  EXPECT_NEAR(round->GetArea(), M_PI * 0.15 * 0.15, 2e-2 * M_PI * 0.15 * 0.15);
  EXPECT_DOUBLE_EQ(round->GetModulus(), kModulus);
  EXPECT_DOUBLE_EQ(round->GetShearModulus(), kModulus / (2 * (1 + kPoisson)));

  ASSERT_EQ(m_model->GetPlates().size(), 1u);
  TPlate* plate = m_model->GetPlates()[0];
  EXPECT_EQ(plate->GetNodeIndices(), (TNodeIndexList{0, 1, 3, 2}));
  ASSERT_EQ(m_model->GetPlatePropertyCount(), 1);
  const TPlateProperty* plateProperty = m_model->GetPlateProperties().GetAt(plate->GetPropertyNumber());
  ASSERT_NE(plateProperty, nullptr);
  EXPECT_EQ(plateProperty->m_number, 1);
  EXPECT_DOUBLE_EQ(plateProperty->m_second[0], 3e10);
  EXPECT_DOUBLE_EQ(plateProperty->m_second[1], 3e10 / 2.4);
  EXPECT_DOUBLE_EQ(plateProperty->m_second[2], 0.2);
  int totals[6] = {};
  EXPECT_EQ(m_filter->GetTotals(totals), 1);
  EXPECT_EQ(totals[0], 7);
  EXPECT_EQ(totals[1], 6);
  EXPECT_EQ(totals[2], 1);
  EXPECT_EQ(totals[4], 2);
}

// Read again into the model that holds it, the old beams leave their
// properties and only the new ones are linked, in their order.
TEST_F(FilterSt7Test, ReadAgainThePropertiesHoldOnlyTheNewBeams)
{
  const std::string path = SaveFrame(kSI);
  ASSERT_EQ(m_filter->LoadModel(path, 0xFF), 1);
  m_filter->CloseModel();
  ASSERT_EQ(m_filter->LoadModel(path, 0xFF), 1);
  const auto& beams = m_model->GetBeams();
  ASSERT_EQ(beams.size(), 6u);
  ASSERT_EQ(m_model->GetBeamPropertyCount(), 2);
  for (int p = 0; p < 2; ++p) {
    TBeamProperty* property = m_model->FindBeamProperty(p, 0);
    ASSERT_NE(property, nullptr);
    TParameterList expected;
    for (TBeam* beam : beams) {
      if (beam->GetProperty() != property)
        continue;
      expected.push_back(beam);
      // A beam depends on its end nodes and its property, each once.
      EXPECT_EQ(beam->GetBackLinks(), (TParameterList{beam->GetEndNode(0), beam->GetEndNode(1), property}));
    }
    EXPECT_EQ(property->GetLinks(), expected) << "property " << property->m_number;
  }
}

// What LoadModel reads depends on the path's extension and the parts asked.
TEST_F(FilterSt7Test, LoadsOnlyStraus7ModelsAndOnlyThePartsAsked)
{
  const std::string path = SaveFrame(kSI, "FRAME");
  const std::string upper = m_scratch / "FRAME.ST7";
  std::filesystem::rename(path, upper);
  std::ofstream(m_scratch / "exchange.txt") << "/ STRAND 7.0 DATA EXCHANGE FILE\n";
  const struct {
    const char* name;
    std::string path;
    int parts;
    int result;
    const char* message;
    size_t nodes;
  } cases[] = {
      {"nothing but the totals", upper, 0, 1, nullptr, 0},
      {"nodes only", upper, TFilterSt7::kNodes, 1, nullptr, 7},
      {"text exchange file", m_scratch / "exchange.txt", 0xFF, 0,
       "I file di scambio testo di Straus7 non vengono importati: aprire il modello (*.st7).", 0},
      {"other extension", m_scratch / "frame.dat", 0xFF, 0, nullptr, 0},
      {"absent model", m_scratch / "absent.st7", 0xFF, 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_model->Init("frame");
    Platform::ScopedMessageRecorder messages;
    EXPECT_EQ(m_filter->LoadModel(c.path, c.parts), c.result);
    EXPECT_EQ(m_model->GetNodes().size(), c.nodes);
    EXPECT_TRUE(m_model->GetBeams().empty());
    if (!c.message) {
      EXPECT_TRUE(messages.sink.entries.empty());
    } else {
      ASSERT_EQ(messages.sink.entries.size(), 1u);
      const std::string expected = *c.message
                                       ? std::string(c.message)
                                       : "File del modello " + m_scratch / "absent.st7" + " non presente.";
      EXPECT_EQ(messages.sink.entries[0].text, expected);
    }
    m_filter->CloseModel();
  }
}

TEST_F(FilterSt7Test, UnitsOfTheModelBecomeTheProgramsUnits)
{
  // Centimetre, kilonewton, kgf/cm² as the stress unit, kilogram.
  const int centimetres[6] = {1, 1, 3, 0, 0, 0};
  ASSERT_EQ(m_filter->LoadModel(SaveFrame(centimetres), TFilterSt7::kUnits), 1);
  const TAppUnitTables& tables = m_units.Tables();
  EXPECT_EQ(tables.base[uqLength].symbol, "cm");
  EXPECT_EQ(tables.base[uqStress].symbol, "kN/cm\u00b2");
  EXPECT_EQ(tables.display[uqStress].symbol, "kgf/cm\u00b2");
  EXPECT_EQ(tables.base[uqMoment].symbol, "kNcm");
  EXPECT_EQ(tables.display[uqReinforcementArea].symbol, "cm\u00b2");
  EXPECT_EQ(m_filter->GetStressUnit().symbol, "kgf/cm\u00b2");
  EXPECT_NEAR(tables.factor[uqStress], 1e3 / 1e-4 / (9.80665 / 1e-4), 1e-9);
  m_filter->CloseModel();

  const struct {
    int units[6];
    const char* message;
  } refused[] = {
      {{3, 0, 0, 0, 0, 0}, "Unit\u00e0 di lunghezza non importabile"},
      {{0, 4, 0, 0, 0, 0}, "Unit\u00e0 di forza non importabile"},
      {{0, 0, 0, 3, 0, 0}, "Unit\u00e0 di massa non importabile"},
      {{0, 0, 4, 0, 0, 0}, "Unit\u00e0 di Stress non importabile"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    Platform::ScopedMessageRecorder messages;
    EXPECT_EQ(m_filter->LoadModel(SaveFrame(r.units), TFilterSt7::kUnits | TFilterSt7::kNodes), 0);
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_EQ(messages.sink.entries[0].text, r.message);
    m_filter->CloseModel();
  }
}

// Displacements of every node of a saved model under its one load case,
// solved by the solver.
std::vector<std::array<double, 6>> SolvedDisplacements(const std::string& model, const std::string& results)
{
  std::vector<std::array<double, 6>> out;
  EXPECT_EQ(ModelAPI_Init(), 0);
  EXPECT_EQ(ModelAPI_Load(model.c_str(), 0), 0);
  EXPECT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  EXPECT_EQ(ModelAPI_SolveProblem(results.c_str()), 0);
  int cases = 0, nodes = 0;
  EXPECT_EQ(ModelAPI_OpenResultFile(results.c_str(), 0, &cases), 0);
  EXPECT_EQ(ModelAPI_NumElement(kNodeKind, &nodes), 0);
  for (int n = 0; n < nodes; ++n) {
    double v[16] = {};
    EXPECT_EQ(ModelAPI_NodeResult(n, 0, 0, v), 0);
    out.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  }
  ModelAPI_CloseResultFile();
  ModelAPI_Close();
  return out;
}

// A portal frame whose floor beam runs along +X with offsets and a
// released moment at its start, reversed in the model file.
TEST_F(FilterSt7Test, WriteBackReversesBeamsAndKeepsTheirBehaviour)
{
  ASSERT_EQ(ModelAPI_Init(), 0);
  const double xyz[4][3] = {{0, 0, 0}, {0, 0, 3}, {4, 0, 3}, {4, 0, 0}};
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 4), 0);
  for (int n = 0; n < 4; ++n) {
    double p[3] = {xyz[n][0], xyz[n][1], xyz[n][2]};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, p), 0);
  }
  int id = 0, property = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &property), 0);
  std::vector<double> section(32, 0.0), material(128, 0.0);
  section[11] = 0.4;
  section[12] = 0.3;
  material[0] = kModulus;
  material[1] = kPoisson;
  material[4] = 1;
  ASSERT_EQ(ModelAPI_SetBeamProperty(property, 0, 3, section.data(), material.data()), 0);
  const int beams[3][2] = {{0, 1}, {1, 2}, {3, 2}};
  ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, 3), 0);
  for (int b = 0; b < 3; ++b) {
    int ends[2] = {beams[b][0], beams[b][1]};
    ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, b, 2, ends), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, b, property), 0);
  }
  double offsets[12] = {0.1, 0.05}, none[12] = {};
  bool noFlags[12] = {}, rotation2[12] = {true, false, true, false};
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 1, 1, 0, 0, offsets, noFlags, 0, &id), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 1, 3, 0, 0, none, rotation2, 0, &id), 0);
  bool fixed[12] = {true, true, true, true, true, true};
  for (int n : {0, 3})
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, n, 0, 0, 0, none, fixed, 0, &id), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  for (int n : {1, 2}) {
    double force[3] = {double(1 << 2), 1.0, -1e6 * n};
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, n, 5, 0, 0, force, nullptr, 0, &id), 0);
  }
  const std::string path = m_scratch / "portal.st7";
  ASSERT_EQ(ModelAPI_Save(path.c_str(), 0), 0);
  ASSERT_EQ(ModelAPI_Close(), 0);

  ASSERT_EQ(m_filter->LoadModel(path, 0xFF), 1);
  SetCurrentModelFem(m_model.get());
  EXPECT_EQ(m_model->GetBeams()[1]->m_releases, 0x80);
  EXPECT_EQ(m_filter->WriteBack(nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
  const std::vector<int> reversed = {2};
  ASSERT_EQ(m_filter->WriteBack(&reversed), 1);
  ASSERT_TRUE(std::filesystem::exists(path + ".bak"));
  m_filter->CloseModel();

  // Read again: the nodes and the release ends exchanged, the offsets on
  // the reversed beam's own axes.
  m_model->Init("portal");
  ASSERT_EQ(m_filter->LoadModel(path, 0xFF), 1);
  const TBeam* beam = m_model->GetBeams()[1];
  EXPECT_EQ(beam->m_startNode, 2);
  EXPECT_EQ(beam->m_endNode, 1);
  EXPECT_EQ(beam->m_releases, 0x2);
  EXPECT_NEAR(beam->m_offsets.x, 0.1, 1e-15);
  EXPECT_NEAR(beam->m_offsets.y, -0.05, 1e-15);
  EXPECT_EQ(m_model->GetBeams()[0]->m_startNode, 0);
  m_filter->CloseModel();

  const auto before = SolvedDisplacements(path + ".bak", m_scratch / "before.lsa");
  const auto after = SolvedDisplacements(path, m_scratch / "after.lsa");
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_GT(std::fabs(before[1][4]), 1e-6);
  for (size_t n = 0; n < before.size(); ++n)
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(after[n][k], before[n][k], 1e-9) << "node " << n << " freedom " << k;
}

// General sections come from the model's section loops (the stand-in's
// side table): nested loops make a region with a hole, loops that cross or
// no loops make none, with the property named in the message.
TEST_F(FilterSt7Test, GeneralSectionsFromTheSectionLoops)
{
  ASSERT_EQ(m_filter->LoadModel(SaveFrame(kSI), TFilterSt7::kNodes), 1);
  Platform::LibraryHandle library =
      Platform::OpenLibrary(std::string(ST7_TEST_LIBRARY_DIR) + "/libSt7API.so");
  ASSERT_NE(library, nullptr);
  auto setSideTable = Platform::FindFunction<int (*)(const char*)>(library, "St7TestSetSideTable");
  ASSERT_NE(setSideTable, nullptr);
  const char* const outer = "loop 1 0 0 1 0 1 1 0 1\n";
  const struct {
    const char* name;
    std::string table;
    int sectionType;
    double area;
    const char* message;
  } cases[] = {
      {"nested squares", std::string(outer) + "loop 1 0.25 0.25 0.75 0.25 0.75 0.75 0.25 0.75\n", 14, 0.75,
       nullptr},
      {"hole given first", "loop 1 0.25 0.25 0.25 0.75 0.75 0.75 0.75 0.25\n" + std::string(outer), 14, 0.75,
       nullptr},
      {"crossing squares", std::string(outer) + "loop 1 0.5 0.5 1.5 0.5 1.5 1.5 0.5 1.5\n", 14, 0,
       "Errore di lettura nella propriet\u00e0 1 [Trave]:\nAuto intersezione dei contorni BXS"},
      {"no loops", "", 14, 0, "Errore di lettura nella propriet\u00e0 1 [Trave]:\nNessun contorno"},
      {"not a general section", outer, 3, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(setSideTable(c.table.c_str()), 0);
    TBeamProperty property;
    property.m_number = 1;
    property.m_name = "Trave";
    property.m_sectionType = c.sectionType;
    Platform::ScopedMessageRecorder messages;
    const std::unique_ptr<TRegion> region = m_filter->ReadSectionLoops(property, 0);
    if (c.area > 0) {
      ASSERT_NE(region, nullptr);
      EXPECT_NEAR(region->GetArea(), c.area, 1e-12);
    } else {
      EXPECT_EQ(region, nullptr);
    }
    if (c.message) {
      ASSERT_EQ(messages.sink.entries.size(), 1u);
      EXPECT_EQ(messages.sink.entries[0].text, c.message);
    } else {
      EXPECT_TRUE(messages.sink.entries.empty());
    }
  }
  setSideTable("");
  Platform::CloseLibrary(library);
}

// The export of a frame read from the solver, its loads as point forces
// on the beams, read back by the solver: the same displacements and beam
// forces as the frame it came from, whose loads sit on the nodes. A
// column, a floor beam of round section and an arm turned by 30 degrees
// that twists it; moduli of six significant digits.
TEST(St7Export, ExportedFrameSolvesLikeTheFrameItCameFrom)
{
  AppUnits units;
  ScratchFolder scratch;
  constexpr double kShear = 8e10;
  ASSERT_EQ(ModelAPI_Init(), 0);
  const double xyz[4][3] = {{0, 0, 0}, {0, 0, 3}, {4, 0, 3}, {4, 2, 3}};
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 4), 0);
  for (int n = 0; n < 4; ++n) {
    double p[3] = {xyz[n][0], xyz[n][1], xyz[n][2]};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, p), 0);
  }
  int id = 0, round = 0, rectangle = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &round), 0);
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &rectangle), 0);
  std::vector<double> material(128, 0.0);
  material[0] = kModulus;
  material[1] = kPoisson;
  material[2] = 7850;
  material[3] = kShear;
  std::vector<double> roundSection(32, 0.0), rectangleSection(32, 0.0);
  roundSection[11] = 0.3;
  rectangleSection[11] = 0.5;
  rectangleSection[12] = 0.3;
  ASSERT_EQ(ModelAPI_SetBeamProperty(round, 0, 1, roundSection.data(), material.data()), 0);
  ASSERT_EQ(ModelAPI_SetBeamProperty(rectangle, 0, 3, rectangleSection.data(), material.data()), 0);
  const int beams[3][2] = {{0, 1}, {1, 2}, {2, 3}};
  ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, 3), 0);
  for (int b = 0; b < 3; ++b) {
    int ends[2] = {beams[b][0], beams[b][1]};
    ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, b, 2, ends), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, b, b == 1 ? round : rectangle), 0);
  }
  double angle[12] = {M_PI / 6}, none[12] = {};
  bool noFlags[12] = {}, fixed[12] = {true, true, true, true, true, true};
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 2, 0, 0, 0, angle, noFlags, 0, &id), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 0, 0, 0, 0, none, fixed, 0, &id), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  double push[4] = {1, 1, 5000}, down[4] = {4, 1, -10000};
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 2, 5, 0, 0, push, nullptr, 0, &id), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 3, 5, 0, 0, down, nullptr, 0, &id), 0);
  // Saved and read once, the solver works out its shapes' section values
  // (the exports take them as given).
  const std::string built = scratch / "built.txt";
  ASSERT_EQ(ModelAPI_Save(built.c_str(), 0), 0);
  ASSERT_EQ(ModelAPI_Init(), 0);
  ASSERT_EQ(ModelAPI_Load(built.c_str(), 0), 0);

  // The program's model of the frame, with the loads on the beams' ends.
  TModelFem model;
  ASSERT_NE(ReadThroughTarq(model, "frame"), nullptr);
  TLoadCase* loadCase = model.GetLoadCaseManager(0)->GetLoadCase(0);
  ASSERT_NE(loadCase, nullptr);
  const struct {
    int beam;
    T3DPoint force;
  } loads[] = {{1, T3DPoint(5000, 0, 0)}, {2, T3DPoint(0, 0, -10000)}};
  for (const auto& l : loads) {
    auto* force = new TPointBeamForce(model.GetBeams()[size_t(l.beam)]);
    force->m_force = l.force;
    force->m_position = 1.0;
    force->m_loadCase = loadCase;
    model.GetBeams()[size_t(l.beam)]->AddForce(force);
  }
  TFilterSt7 export_;
  export_.SetModel(&model);
  const std::string file = scratch / "frame.txt";
  EXPECT_EQ(export_.ExportModel(file, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(export_.ExportModel(file, 1), 1);
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("/ ____", 0), 0u);
  for (const char* line :
       {"\r\n  FileFormat          7.0.0\r\n", "\r\n  ModelName           \"frame\"\r\n",
        "\r\n  LoadCase               1  \"",
        "\r\n  NdFreedom                1  1  1  DX  DY  DZ  RX  RY  RZ  \r\n",
        "\r\n  Beam         1  1  1  1  2  \r\n", "\r\n  Beam         2  1  2  2  3  \r\n",
        "\r\n  BmAngle        3        30\r\n",
        "\r\n  BmForceG               1     3     0.00000e+00     0.00000e+00    -1.00000e+04         "
        "1.00000\r\n",
        "\r\n    SectionType       SolidRound\r\n      D              0.3\r\n",
        "\r\n    SectionType       SolidRect\r\n      B              0.3\r\n      D              0.5\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // No acceleration in the case, no releases: none of their lines.
  EXPECT_EQ(text.find("Acceleration"), std::string::npos);
  EXPECT_EQ(text.find("END-RELEASES"), std::string::npos);
  EXPECT_EQ(text.find('\n', text.find("\r\n") + 2) - 1, text.find('\r', text.find("\r\n") + 2));

  auto solve = [](const std::string& results, std::vector<double>& displacements,
                  std::vector<double>& forces) {
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
    ASSERT_EQ(ModelAPI_SolveProblem(results.c_str()), 0);
    int cases = 0;
    ASSERT_EQ(ModelAPI_OpenResultFile(results.c_str(), 0, &cases), 0);
    for (int n = 0; n < 4; ++n) {
      double v[16] = {};
      ASSERT_EQ(ModelAPI_NodeResult(n, 0, 0, v), 0);
      displacements.insert(displacements.end(), v, v + 6);
    }
    // Inside the beams: a load at a beam's end is not in its end forces.
    const double lengths[3] = {3, 4, 2};
    for (int b = 0; b < 3; ++b) {
      double at[3] = {0.25 * lengths[b], 0.5 * lengths[b], 0.75 * lengths[b]}, v[18] = {};
      ASSERT_EQ(ModelAPI_BeamPosResult(b, 0, 0, 3, at, v), 0);
      forces.insert(forces.end(), v, v + 18);
    }
    ModelAPI_CloseResultFile();
  };
  std::vector<double> before, beforeForces, after, afterForces;
  solve(scratch / "before.lsa", before, beforeForces);
  model.SetFilter(nullptr, 0);
  ASSERT_EQ(ModelAPI_Init(), 0);
  ASSERT_EQ(ModelAPI_Load(file.c_str(), 0), 0);
  solve(scratch / "after.lsa", after, afterForces);
  ModelAPI_Close();
  ASSERT_EQ(after.size(), before.size());
  ASSERT_EQ(afterForces.size(), beforeForces.size());
  // The arm twists the floor beam: 10 kN at 2 m.
  bool twisted = false;
  for (int k = 0; k < 6; ++k)
    twisted = twisted || std::fabs(std::fabs(beforeForces[18 + size_t(k)]) - 20000) < 1e-6;
  EXPECT_TRUE(twisted);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_NEAR(after[i], before[i], 1e-9) << "node " << i / 6 << " freedom " << i % 6;
  for (size_t i = 0; i < beforeForces.size(); ++i)
    EXPECT_NEAR(afterForces[i], beforeForces[i], 1e-9 * 1e4) << "beam " << i / 18 << " value " << i % 18;
}

// A cantilever along x, 2 m long, of a rectangle deeper than wide (and
// a hollow one), clamped at node 1 and pulled 1000 N at its tip along -z
// in case 1 and along -y in case 2. The program's model of it, solved as
// it stands and solved again from its export read back by the solver,
// bends alike in both planes, each as P L^3 / 3 E I of the rectangle; the
// export gives B the width and D the depth, as its own I11 = B D^3 / 12.
// The rectangle comes from the solver, or is given in the program as its
// values 11 and 12 (B, D) without constants. Written again with no filter
// current and the sections not yet made, the file is the same.
TEST(St7Export, RectanglesKeepTheirDepthThroughTheExport)
{
  constexpr double kLength = 2.0, kLoad = 1000.0, kShear = 8e10;
  constexpr int kRestraint = 0, kNodeForce = 5, kDy = 1, kDz = 2;
  struct Rectangle {
    const char* name;
    bool givenInTheProgram;
    int type;
    double depth, width, flanges, webs;
    const char* lines;
    // Second moments about the width (bending in the depth) and about the depth.
    double aboutWidth, aboutDepth;
  };
  const Rectangle rectangles[] = {
      {"solid", false, 3, 0.2, 0.1, 0, 0,
       "\r\n    SectionType       SolidRect\r\n      B              0.1\r\n      D              0.2\r\n",
       0.1 * 0.008 / 12, 0.2 * 0.001 / 12},
      {"given in the program", true, 3, 0.1, 0.2, 0, 0,
       "\r\n    SectionType       SolidRect\r\n      B              0.2\r\n      D              0.1\r\n",
       0.2 * 0.001 / 12, 0.1 * 0.008 / 12},
      {"hollow", false, 4, 0.3, 0.2, 0.02, 0.01,
       "\r\n    SectionType       HollowRect\r\n      B              0.2\r\n      D              0.3\r\n"
       "      T1             0.02\r\n      T2             0.01\r\n",
       (0.2 * 0.027 - 0.18 * 0.26 * 0.26 * 0.26) / 12, (0.3 * 0.008 - 0.26 * 0.18 * 0.18 * 0.18) / 12},
  };
  for (const Rectangle& r : rectangles) {
    SCOPED_TRACE(r.name);
    AppUnits units;
    ScratchFolder scratch;
    ASSERT_EQ(ModelAPI_Init(), 0);
    for (int n = 0; n < 2; ++n) {
      double xyz[3] = {kLength * n, 0, 0};
      ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
    }
    int id = 0, property = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &property), 0);
    std::vector<double> section(32, 0.0), material(128, 0.0);
    section[11] = r.depth;
    section[12] = r.width;
    section[13] = r.flanges;
    section[14] = r.webs;
    material[0] = kModulus;
    material[1] = kPoisson;
    material[2] = 7850;
    material[3] = kShear;
    ASSERT_EQ(ModelAPI_SetBeamProperty(property, 0, r.type, section.data(), material.data()), 0);
    int ends[2] = {0, 1};
    ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, 0, 2, ends), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, 0, property), 0);
    double none[12] = {};
    bool fixed[12] = {true, true, true, true, true, true};
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 0, kRestraint, 0, 0, none, fixed, 0, &id), 0);
    ASSERT_EQ(ModelAPI_SetNumLoadCase(2), 0);
    double down[3] = {double(1 << kDz), 1.0, -kLoad}, aside[3] = {double(1 << kDy), 1.0, -kLoad};
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 1, kNodeForce, 0, 0, down, nullptr, 0, &id), 0);
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 1, kNodeForce, 0, 1, aside, nullptr, 0, &id), 0);
    // Saved and read once, the solver works out the shape's section values.
    const std::string built = scratch / "built.txt";
    ASSERT_EQ(ModelAPI_Save(built.c_str(), 0), 0);
    ASSERT_EQ(ModelAPI_Init(), 0);
    ASSERT_EQ(ModelAPI_Load(built.c_str(), 0), 0);

    // The program's model, the tip loads on the beam's end.
    TModelFem model;
    ASSERT_NE(ReadThroughTarq(model, "mensola"), nullptr);
    TBeam* beam = model.GetBeams()[0];
    if (r.givenInTheProgram) {
      TBeamProperty* given = beam->GetProperty();
      ASSERT_NE(given, nullptr);
      double values[kSectionValueCount] = {};
      values[11] = r.width;
      values[12] = r.depth;
      const std::vector<double> material(given->m_material, given->m_material + kMaterialValueCount);
      given->Set(values, material.data(), r.type, 0, given->m_elementType);
    }
    for (int c = 0; c < 2; ++c) {
      auto* force = new TPointBeamForce(beam);
      force->m_force = c == 0 ? T3DPoint(0, 0, -kLoad) : T3DPoint(0, -kLoad, 0);
      force->m_position = 1.0;
      force->m_loadCase = model.GetLoadCaseManager(0)->GetLoadCase(c);
      ASSERT_NE(force->m_loadCase, nullptr);
      beam->AddForce(force);
    }
    TFilterSt7 export_;
    export_.SetModel(&model);
    const std::string file = scratch / "mensola.txt";
    ASSERT_EQ(export_.ExportModel(file, 1), 1);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(r.lines), std::string::npos) << text;
    const size_t i11 = text.find("  MomentI11      ");
    ASSERT_NE(i11, std::string::npos);
    EXPECT_NEAR(std::stod(text.substr(i11 + 17)) / r.aboutWidth, 1.0, 1e-5);
    // The same file with no filter current and the sections not yet made,
    // as when another model's window is the active one.
    TFilterFem* current = GetCurrentFilterFem();
    SetCurrentFilterFem(nullptr);
    for (int p = 0; p < model.GetBeamPropertyCount(); ++p)
      model.GetBeamProperties().GetAt(p)->ReleaseSection();
    const std::string again = scratch / "again.txt";
    ASSERT_EQ(export_.ExportModel(again, 1), 1);
    SetCurrentFilterFem(current);
    std::ifstream inAgain(again, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(inAgain)), std::istreambuf_iterator<char>()), text);

    // The tip's displacement along z in case 1 and along y in case 2.
    auto solve = [](const std::string& results, double tip[2]) {
      ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
      ASSERT_EQ(ModelAPI_SolveProblem(results.c_str()), 0);
      int cases = 0;
      ASSERT_EQ(ModelAPI_OpenResultFile(results.c_str(), 0, &cases), 0);
      ASSERT_EQ(cases, 2);
      double v[16] = {};
      ASSERT_EQ(ModelAPI_NodeResult(1, 0, 0, v), 0);
      tip[0] = v[kDz];
      ASSERT_EQ(ModelAPI_NodeResult(1, 0, 1, v), 0);
      tip[1] = v[kDy];
      ModelAPI_CloseResultFile();
    };
    double before[2] = {}, after[2] = {};
    solve(scratch / "before.lsa", before);
    model.SetFilter(nullptr, 0);
    ASSERT_EQ(ModelAPI_Init(), 0);
    ASSERT_EQ(ModelAPI_Load(file.c_str(), 0), 0);
    solve(scratch / "after.lsa", after);
    ModelAPI_Close();
    const double cube = kLength * kLength * kLength;
    // The depth of a beam along x lies along y.
    const double closedForm[2] = {-kLoad * cube / (3 * kModulus * r.aboutDepth),
                                  -kLoad * cube / (3 * kModulus * r.aboutWidth)};
    for (int plane = 0; plane < 2; ++plane) {
      EXPECT_NEAR(after[plane] / before[plane], 1.0, 1e-9) << "plane " << plane;
      EXPECT_NEAR(before[plane] / closedForm[plane], 1.0, 1e-6) << "plane " << plane;
    }
  }
}

// A new model of one beam along X from the origin: area, the two bending
// inertias and the torsion constant; the shear modulus from Poisson's
// ratio.
void BuildOneBeam(double length, const std::array<double, 4>& properties, double modulus, double poisson)
{
  ASSERT_EQ(ModelAPI_Init(), 0);
  for (int n = 0; n < 2; ++n) {
    double xyz[3] = {length * n, 0, 0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
  }
  int id = 0, property = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &property), 0);
  double section[32] = {properties[0], properties[1], properties[2], properties[3]},
         material[128] = {modulus, poisson};
  material[4] = 1.0;
  ASSERT_EQ(ModelAPI_SetBeamProperty(property, 0, -1, section, material), 0);
  int ends[2] = {0, 1};
  ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, 0, 2, ends), 0);
  ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, 0, property), 0);
}

// A cantilever 2 m long, square 0.1 m, pulled down by 1000 N at its tip in
// the first of `cases` load cases (named "Caso 1" ...), saved as model +
// ".st7" and solved into model + ".lsa"; the gravity of the first case.
// `tips` gives each case its own tip force (N, upwards) instead.
void SaveSolvedCantilever(const std::string& model, int cases, const double gravity[3] = nullptr,
                          const std::vector<double>& tips = {-1000.0})
{
  constexpr int kRestraint = 0, kNodeForce = 5, kDz = 2;
  const double inertia = 0.1 * 0.1 * 0.1 * 0.1 / 12.0;
  BuildOneBeam(2.0, {0.01, inertia, inertia, 0.1406e-4}, kModulus, 0.25);
  int id = 0;
  ASSERT_EQ(ModelAPI_SetNumLoadCase(cases), 0);
  for (int c = 0; c < cases; ++c)
    ASSERT_EQ(ModelAPI_SetLoadCaseName(c, ("Caso " + std::to_string(c + 1)).c_str()), 0);
  if (gravity) {
    double data[5] = {gravity[0], gravity[1], gravity[2], 0, 0};
    ASSERT_EQ(ModelAPI_SetLoadCaseData(0, data), 0);
  }
  double fixed[12] = {};
  bool all[12] = {true, true, true, true, true, true};
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 0, kRestraint, 0, 0, fixed, all, 0, &id), 0);
  for (size_t c = 0; c < tips.size(); ++c) {
    double force[3] = {double(1 << kDz), 1.0, tips[c]};
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 1, kNodeForce, 0, int(c), force, nullptr, 0, &id), 0);
  }
  ASSERT_EQ(ModelAPI_Save((model + ".st7").c_str(), 0), 0);
  if (!gravity) {
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
    ASSERT_EQ(ModelAPI_SolveProblem((model + ".lsa").c_str()), 0);
  }
  ASSERT_EQ(ModelAPI_Close(), 0);
}

bool Exists(const std::string& path)
{
  return std::filesystem::exists(path);
}

// The whole road of the results: a solved cantilever opened through
// working copies, its case, node and beam results against the closed
// forms, and the copies gone when the results close.
TEST_F(FilterSt7Test, CantileverResultsMeetTheClosedForms)
{
  const std::string model = m_scratch / "cantilever";
  SaveSolvedCantilever(model, 1);
  ASSERT_EQ(m_filter->LoadModel(model + ".st7", 0xFF), 1);
  ASSERT_EQ(m_filter->ChooseAnalysisType(model), 1);
  EXPECT_EQ(m_filter->ChooseAnalysisType(m_scratch / "absent"), 0);

  Platform::ScopedMessageRecorder messages;
  ASSERT_EQ(m_filter->OpenResultFile(), kLinearStatic);
  EXPECT_TRUE(Exists(model + "~~.lsa"));
  EXPECT_EQ(m_filter->GetResultFile().fileName, model + "~~.lsa");
  EXPECT_EQ(m_filter->GetResultFile().secondFileName, model + "~~.sra");
  EXPECT_EQ(m_filter->GetResultFile().primaryCases, 1);
  EXPECT_EQ(m_filter->IsResultFileUnchanged(), 1);

  TCombiManager* cases = m_model->GetLoadCaseManager(1);
  ASSERT_NE(cases, nullptr);
  ASSERT_EQ(m_filter->ReadLoadCaseTitles(cases, 0), 1);
  ASSERT_EQ(cases->GetLoadCaseCount(), 1);
  EXPECT_EQ(cases->GetLoadCase(0)->m_name, "Caso 1");
  EXPECT_EQ(cases->GetLoadCase(0)->m_resultIndex, 1);

  double tip[16] = {};
  ASSERT_EQ(m_filter->ReadNodeResults(m_model->GetNodes()[1], 0, tip), 1);
  EXPECT_NEAR(tip[2], -1.5238095e-3, 1e-9);
  EXPECT_NEAR(std::fabs(tip[4]), 1.1428571e-3, 1e-9);

  // Shear and moment along the beam: P and P (L - x); at the very end the
  // vendor refuses the position and it is asked again just before.
  const TBeam& beam = *m_model->GetBeams()[0];
  for (const auto& [x, moment] :
       std::vector<std::pair<double, double>>{{0.0, 2000.0}, {1.0, 1000.0}, {2.0, 0.0}}) {
    double values[6] = {};
    ASSERT_EQ(m_filter->ReadBeamValuesAt(beam, x, values), 1) << x;
    EXPECT_NEAR(std::fabs(values[0]), 1000.0, 1e-6) << x;
    EXPECT_NEAR(std::fabs(values[1]), moment, 1e-4) << x;
  }
  // The largest moment is at the root, the smallest at the tip.
  double largest = 0, smallest = 0, at = -1, atSmallest = -1;
  ASSERT_EQ(m_filter->ReadBeamForces(beam, 1, 1, largest, at), 1);
  ASSERT_EQ(m_filter->ReadBeamForces(beam, 1, 0, smallest, atSmallest), 1);
  const bool rootIsLargest = std::fabs(largest) > std::fabs(smallest);
  EXPECT_NEAR(std::fabs(rootIsLargest ? largest : smallest), 2000.0, 1e-6);
  EXPECT_EQ(rootIsLargest ? at : atSmallest, 0.0);
  EXPECT_NEAR(rootIsLargest ? smallest : largest, 0.0, 1e-6);
  EXPECT_NEAR(rootIsLargest ? atSmallest : at, 2.0, 1e-12);
  EXPECT_TRUE(messages.sink.entries.empty());

  // A new analysis rewrites the file under the open copies.
  std::filesystem::last_write_time(model + ".lsa", std::filesystem::last_write_time(model + ".lsa") +
                                                       std::chrono::seconds(5));
  EXPECT_EQ(m_filter->IsResultFileUnchanged(), 0);

  EXPECT_EQ(m_filter->CloseResults(), 1);
  EXPECT_FALSE(Exists(model + "~~.lsa"));
  EXPECT_EQ(m_filter->IsResultFileOpen(), 0);
  EXPECT_TRUE(Exists(model + ".lsa"));
  // Closed, the file itself is asked: still not the one opened.
  EXPECT_EQ(m_filter->IsResultFileUnchanged(), 0);

  // The filter closes its results when it goes.
  ASSERT_EQ(m_filter->OpenResults(kLinearStatic), 1);
  EXPECT_TRUE(Exists(model + "~~.lsa"));
  m_filter.reset();
  EXPECT_FALSE(Exists(model + "~~.lsa"));
}

// Envelopes made through this filter, as a design code has them made: the
// cantilever with 1000 N down at its tip in case A (permanent, 1.35) and
// 400 N up in case B (variable, 1.5). The moment's magnitude in closed form
// is 1.35·1000 (L − x) at most and (1.35·1000 − 1.5·400)(L − x) at least,
// where B relieves; the beam's end is a station, which the vendor refuses.
TEST_F(FilterSt7Test, EnvelopesOfACantileverMeetTheClosedForms)
{
  RegisterResultComponents();
  const std::string model = m_scratch / "envelope";
  SaveSolvedCantilever(model, 2, nullptr, {-1000.0, 400.0});
  // The envelope file lies beside the model: in the scratch folder.
  m_model->Init(model);
  TFilterSt7* filter = m_filter.get();
  ASSERT_EQ(m_model->SetFilter(std::move(m_filter), 0), 1);
  ASSERT_EQ(filter->LoadModel(model + ".st7", 0xFF), 1);
  ASSERT_EQ(filter->OpenResults(kLinearStatic), 1);
  TCombiManager* cases = m_model->GetLoadCaseManager(1);
  ASSERT_EQ(filter->ReadLoadCaseTitles(cases, 0), 1);
  ASSERT_EQ(cases->GetLoadCaseCount(), 2);
  TBeam& beam = *m_model->GetBeams()[0];

  // The positions the envelope builder asks, the end included.
  double at[3] = {0.0, 1.0, 2.0}, forces[18] = {};
  ASSERT_EQ(filter->GetBeamResultPositions(&beam, 0, 3, at, nullptr, forces), 1);
  for (int s = 0; s < 3; ++s)
    EXPECT_NEAR(std::fabs(forces[6 * s + 1]), 1000.0 * (2.0 - at[s]), 1e-4) << at[s];
  EXPECT_EQ(at[2], 2.0);
  double past[1] = {2.5};
  EXPECT_EQ(filter->GetBeamResultPositions(&beam, 0, 1, past, nullptr, forces), 0);

  AddFactoredEnvelope(*cases);
  Platform::ScopedMessageRecorder messages;
  ASSERT_EQ(cases->BuildEnvelopeFiles(0), 1);
  ASSERT_EQ(filter->MergeCombinationFiles(), 1);
  EXPECT_TRUE(messages.sink.entries.empty());
  EXPECT_EQ(filter->IsEnvelopeFileCurrent(), 1);

  cases->SetCurrentKind(2);
  cases->SetCurrentIndex(0);
  const TElementValue& moment = *TBeamValue::Get(6);
  for (double x : {0.0, 0.5, 1.0, 2.0}) {
    double upper = 0, lower = 0;
    ASSERT_EQ(filter->GetEnvelopeValue(beam, moment, x, lower, upper), 1) << x;
    const double most = 1350.0 * (2.0 - x), least = 750.0 * (2.0 - x);
    // The envelope file holds single precision.
    const double within = 1e-6 * 1350.0 * 2.0;
    EXPECT_NEAR(std::max(std::fabs(upper), std::fabs(lower)), most, within) << x;
    EXPECT_NEAR(std::min(std::fabs(upper), std::fabs(lower)), least, within) << x;
  }
  EXPECT_EQ(filter->CloseResults(), 1);
}

// A span of 6 m on a pin and a roller under uniform loads down, one per
// load case (N/m), saved as model + ".st7" and solved into model + ".lsa".
void SaveSolvedSpan(const std::string& model, const std::vector<double>& loads)
{
  constexpr int kBeamDistForce = 6, kGlobalZ = 128 + 2;
  BuildOneBeam(6.0, {0.06, 4.5e-4, 4.5e-4, 9e-4}, 3e10, 0.2);
  int id = 0;
  RestrainNode(0, {0, 1, 2, 3});
  RestrainNode(1, {1, 2});
  ASSERT_EQ(ModelAPI_SetNumLoadCase(int(loads.size())), 0);
  for (size_t c = 0; c < loads.size(); ++c) {
    ASSERT_EQ(ModelAPI_SetLoadCaseName(int(c), ("Caso " + std::to_string(c + 1)).c_str()), 0);
    double load[5] = {double(kGlobalZ), -loads[c], -loads[c], 0, 0};
    ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 0, kBeamDistForce, 0, int(c), load, nullptr, 0, &id), 0);
  }
  ASSERT_EQ(ModelAPI_Save((model + ".st7").c_str(), 0), 0);
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  ASSERT_EQ(ModelAPI_SolveProblem((model + ".lsa").c_str()), 0);
  ASSERT_EQ(ModelAPI_Close(), 0);
}

// The vendor's files do not say whether a moment grows with its shear or
// against it. A span of L = 6 m under w = 10 kN/m (case A) and 5 kN/m
// (case B), read at the stand-in's stations (0, 2, 4, 6 m), peaks between
// them at 3 m: w L^2 / 8 = 45 kN m under A, where the stations reach 40,
// and (1.35 10 + 1.5 5) L^2 / 8 = 94.5 kN m under the envelope, where they
// reach 84. Both ways round the law gives the peak.
TEST_F(FilterSt7Test, MomentsPeakBetweenStationsWhicheverWayTheyTurn)
{
  RegisterResultComponents();
  const std::string model = m_scratch / "span";
  SaveSolvedSpan(model, {10e3, 5e3});
  // The moment at 1 m as each convention reads it.
  double readAt1[2] = {};
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "moments against their shears" : "moments with their shears");
    SideTable side(reversed ? "moments-reversed" : "");
    ASSERT_TRUE(side.Ready());
    auto owned = std::make_unique<TFilterSt7>();
    TFilterSt7* filter = owned.get();
    auto spanModel = std::make_unique<TModelFem>();
    spanModel->Init(model);
    owned->SetModel(spanModel.get());
    ASSERT_EQ(owned->Connect(), 1);
    ASSERT_EQ(spanModel->SetFilter(std::move(owned), 0), 1);
    ASSERT_EQ(filter->LoadModel(model + ".st7", 0xFF), 1);
    ASSERT_EQ(filter->OpenResults(kLinearStatic), 1);
    TCombiManager* cases = spanModel->GetLoadCaseManager(1);
    ASSERT_EQ(filter->ReadLoadCaseTitles(cases, 0), 1);
    TBeam& beam = *spanModel->GetBeams()[0];
    const TElementValue& moment = *TBeamValue::Get(6);
    // The larger in magnitude of the two extremes, with its place.
    auto peak = [&](double& value, double& at) {
      double largest = 0, smallest = 0, atLargest = -1, atSmallest = -1;
      ASSERT_EQ(filter->GetBeamComponentValues(beam, moment, 1, largest, atLargest), 1);
      ASSERT_EQ(filter->GetBeamComponentValues(beam, moment, 0, smallest, atSmallest), 1);
      const bool up = std::fabs(largest) > std::fabs(smallest);
      value = std::fabs(up ? largest : smallest);
      at = up ? atLargest : atSmallest;
    };

    cases->SetCurrentKind(0);
    cases->SetCurrentIndex(0);
    double values[6] = {};
    ASSERT_EQ(filter->ReadBeamValuesAt(beam, 1.0, values), 1);
    readAt1[reversed] = values[1];
    double value = 0, at = -1;
    peak(value, at);
    EXPECT_NEAR(value, 45e3, 1e-6 * 45e3);
    EXPECT_NEAR(at, 3.0, 1e-9);

    AddFactoredEnvelope(*cases);
    Platform::ScopedMessageRecorder messages;
    ASSERT_EQ(cases->BuildEnvelopeFiles(0), 1);
    ASSERT_EQ(filter->MergeCombinationFiles(), 1);
    EXPECT_TRUE(messages.sink.entries.empty());
    cases->SetCurrentKind(2);
    cases->SetCurrentIndex(0);
    // The envelope file holds single precision.
    const double within = 1e-6 * 94.5e3;
    for (const double x : {1.0, 3.0}) {
      double upper = 0, lower = 0;
      ASSERT_EQ(filter->GetEnvelopeValue(beam, moment, x, lower, upper), 1) << x;
      EXPECT_NEAR(std::max(std::fabs(upper), std::fabs(lower)), 10.5e3 * x * (6 - x), within) << x;
    }
    peak(value, at);
    EXPECT_NEAR(value, 94.5e3, within);
    EXPECT_NEAR(at, 3.0, 1e-6);
    EXPECT_EQ(filter->CloseResults(), 1);
    filter->CloseModel();
    spanModel->SetFilter(nullptr, 0);
  }
  EXPECT_NEAR(std::fabs(readAt1[0]), 25e3, 1e-6 * 25e3);
  EXPECT_EQ(readAt1[1], -readAt1[0]) << "the second reading turns the moments the other way";
}

// The two-storey frame (a Beam3, an angle, an offset, releases, round and
// rectangular sections) loaded sideways at its top: every node and beam
// result through the filter is the solver's own for the same element,
// whatever the numbering on either side.
TEST_F(FilterSt7Test, FrameResultsAreTheSolversForEveryElement)
{
  BuildFrame(kSI);
  int id = 0;
  double push[3] = {1.0, 1.0, 5000.0}; // x direction, case 1, 5 kN
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 5, 5, 0, 0, push, nullptr, 0, &id), 0);
  const std::string model = m_scratch / "pushed";
  ASSERT_EQ(ModelAPI_Save((model + ".st7").c_str(), 0), 0);
  ASSERT_EQ(ModelAPI_Close(), 0);
  const auto expected = SolvedDisplacements(model + ".st7", model + ".lsa");
  ASSERT_EQ(expected.size(), 7u);
  ASSERT_GT(std::fabs(expected[5][0]), 1e-6);

  ASSERT_EQ(m_filter->LoadModel(model + ".st7", 0xFF), 1);
  ASSERT_EQ(m_filter->OpenResults(-1), 1);
  ASSERT_EQ(m_filter->ReadLoadCaseTitles(m_model->GetLoadCaseManager(1), 1), 1);
  for (int n = 0; n < 7; ++n) {
    double values[16] = {};
    ASSERT_EQ(m_filter->ReadNodeResults(m_model->GetNodes()[size_t(n)], 0, values), 1);
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(values[k], expected[size_t(n)][size_t(k)], 1e-12) << n << " " << k;
  }
  for (int b = 0; b < 6; ++b) {
    TBeam* beam = m_model->GetBeams()[size_t(b)];
    double positions[512] = {}, values[512 * 6] = {}, second[512 * 6] = {};
    int stations = 0;
    ASSERT_EQ(m_filter->ReadBeamResults(beam, 0, &stations, positions, values, second), 1) << b;
    ASSERT_GE(stations, 2) << b;
    EXPECT_TRUE(std::equal(values, values + 6 * stations, second)) << b;
    // The first station is the start, whose forces the positional read
    // gives as well.
    double at[6] = {};
    ASSERT_EQ(m_filter->ReadBeamValuesAt(*beam, positions[0], at), 1) << b;
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(at[k], values[k], 1e-6) << b << " " << k;
  }
  // Past the last node the vendor refuses the position twice: 0, no message.
  Platform::ScopedMessageRecorder messages;
  double ignored[6] = {};
  EXPECT_EQ(m_filter->ReadBeamValuesAt(*m_model->GetBeams()[0], 10.0, ignored), 0);
  EXPECT_TRUE(messages.sink.entries.empty());
}

// Result files that are absent, several, or left behind by an earlier run.
TEST_F(FilterSt7Test, ResultFilesAbsentSeveralOrStale)
{
  const std::string model = m_scratch / "cantilever";
  SaveSolvedCantilever(model, 1);
  ASSERT_EQ(m_filter->LoadModel(model + ".st7", 0xFF), 1);
  {
    // Only the linear dynamic one asked: it is missing, and a stale copy
    // of a readable result file must not stand in for it.
    std::filesystem::copy_file(model + ".lsa", model + "~~.lta");
    Platform::ScopedMessageRecorder messages;
    EXPECT_EQ(m_filter->OpenResults(kLinearDynamic), 0);
    EXPECT_EQ(m_filter->GetAnalysisType(), -1);
    EXPECT_EQ(m_filter->IsResultFileOpen(), 0);
    EXPECT_FALSE(Exists(model + "~~.lta"));
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_NE(messages.sink.entries[0].text.find("nell'apertura del file " + model + "~~.lta\n"),
              std::string::npos);
    EXPECT_EQ(messages.sink.entries[0].text.rfind("Errore ", 0), 0u);
  }
  {
    // Two analyses present: the user picks among their table positions.
    std::filesystem::copy_file(model + ".lsa", model + ".nta");
    std::vector<int> offered;
    static std::vector<int>* seen = nullptr;
    seen = &offered;
    SetSt7ResultFileChooser([](const std::vector<int>& available) {
      *seen = available;
      return available.back();
    });
    EXPECT_EQ(m_filter->OpenResultFile(), kNonLinearDynamic);
    SetSt7ResultFileChooser(nullptr);
    EXPECT_EQ(offered, (std::vector<int>{0, 3}));
    EXPECT_TRUE(Exists(model + "~~.nta"));
    // Steps of a non-linear analysis are named after the result file's cases.
    TCombiManager* cases = m_model->GetLoadCaseManager(1);
    ASSERT_EQ(m_filter->ReadLoadCaseTitles(cases, 0), 1);
    ASSERT_EQ(cases->GetLoadCaseCount(), 1);
    EXPECT_EQ(cases->GetLoadCase(0)->m_resultIndex, 1);
    EXPECT_EQ(cases->GetLoadCase(0)->m_flags & 4, 4);
    EXPECT_EQ(m_filter->CloseResults(), 1);
    EXPECT_FALSE(Exists(model + "~~.nta"));
  }
  {
    std::filesystem::remove(model + ".lsa");
    std::filesystem::remove(model + ".nta");
    Platform::ScopedMessageRecorder messages;
    EXPECT_EQ(m_filter->OpenResults(-1), 0);
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_EQ(messages.sink.entries[0].text, "Nessun file di risultati presente");
  }
}

// Load cases after the vendor's: inactive ones left out, seismic ones after
// the primary cases, the vendor's combinations after every result case.
TEST_F(FilterSt7Test, CaseTitlesFollowTheVendorsCases)
{
  SideTable side("");
  struct Case {
    std::string name;
    int resultIndex, number, combination;
  };
  const struct {
    int loadCases;
    const char* side;
    std::vector<Case> expected;
  } rows[] = {
      {3,
       "inactive 2\nseismic Sisma X\ncombination SLU\ncombination SLE\n",
       {{"Caso 1", 1, 1, 0}, {"Caso 3", 2, 3, 0}, {"Sisma X", 3, 4, 0}, {"SLU", 4, 1, 1}, {"SLE", 5, 2, 2}}},
      {5,
       "combination Combinazione 1\ncombination Combinazione 2\n",
       {{"Caso 1", 1, 1, 0},
        {"Caso 2", 2, 2, 0},
        {"Caso 3", 3, 3, 0},
        {"Caso 4", 4, 4, 0},
        {"Caso 5", 5, 5, 0},
        {"Combinazione 1", 6, 1, 1},
        {"Combinazione 2", 7, 2, 2}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.side);
    const std::string model = m_scratch / ("cases" + std::to_string(row.loadCases));
    SaveSolvedCantilever(model, row.loadCases);
    ASSERT_TRUE(side.Set(row.side));
    ASSERT_EQ(m_filter->LoadModel(model + ".st7", 0xFF), 1);
    ASSERT_EQ(m_filter->OpenResults(kLinearStatic), 1);
    TCombiManager* cases = m_model->GetLoadCaseManager(1);
    ASSERT_EQ(m_filter->ReadLoadCaseTitles(cases, 1), 1);
    ASSERT_EQ(cases->GetLoadCaseCount(), int(row.expected.size()));
    for (int i = 0; i < int(row.expected.size()); ++i) {
      const TLoadCase* c = cases->GetLoadCase(i);
      EXPECT_EQ(c->m_name, row.expected[size_t(i)].name) << i;
      EXPECT_EQ(c->m_resultIndex, row.expected[size_t(i)].resultIndex) << i;
      EXPECT_EQ(c->m_number, row.expected[size_t(i)].number) << i;
      EXPECT_EQ(c->m_combination, row.expected[size_t(i)].combination) << i;
    }
    EXPECT_EQ(cases->GetCurrentIndex(), 0);
    // The first case's results are those of the first result case.
    double tip[16] = {};
    ASSERT_EQ(m_filter->ReadNodeResults(m_model->GetNodes()[1], 0, tip), 1);
    EXPECT_NEAR(tip[2], -1.5238095e-3, 1e-9);
    EXPECT_EQ(m_filter->CloseResults(), 1);
    m_filter->CloseModel();
  }
}

// The groups of the model file become parts; nodes and elements move into
// the part of their group.
TEST_F(FilterSt7Test, GroupsBecomePartsHoldingTheirElements)
{
  SideTable side("group 1 -1 Model\n"
                 "group 7 1 \\Model\\Piano 1\n"
                 "group 9 7 \\Model\\Piano 1\\Travi\n"
                 "group 4 1 \\Model\\Fondazione\n"
                 "element-group 1 5 9\n"
                 "element-group 1 6 9\n"
                 "element-group 0 1 4\n"
                 "element-group 0 2 4\n"
                 "element-group 2 1 7\n");
  ASSERT_TRUE(side.Ready());
  ASSERT_EQ(m_filter->LoadModel(SaveFrame(kSI), 0xFF), 1);
  TPart root("Modello", 0, 3, 0);
  for (TNode* node : m_model->GetNodes())
    root.AddEntity(node);
  for (TBeam* beam : m_model->GetBeams())
    root.AddEntity(beam);
  for (TPlate* plate : m_model->GetPlates())
    root.AddEntity(plate);
  ASSERT_EQ(m_filter->ReadGroups(&root, 1), 1);

  std::map<std::string, TPart*> parts;
  std::function<void(TPart*)> walk = [&](TPart* part) {
    for (TPart* sub : part->GetSubParts()) {
      parts[sub->GetName()] = sub;
      EXPECT_EQ(sub->GetImageIndex(), 3);
      walk(sub);
    }
  };
  walk(&root);
  ASSERT_EQ(parts.size(), 3u);
  ASSERT_TRUE(parts.count("Piano 1") && parts.count("Travi") && parts.count("Fondazione"));
  EXPECT_EQ(parts["Travi"]->GetOwner(), parts["Piano 1"]);
  EXPECT_EQ(parts["Piano 1"]->GetOwner(), &root);
  EXPECT_EQ(parts["Travi"]->GetEntities(),
            (std::list<TEntity*>{m_model->GetBeams()[4], m_model->GetBeams()[5]}));
  EXPECT_EQ(parts["Fondazione"]->GetEntities(),
            (std::list<TEntity*>{m_model->GetNodes()[0], m_model->GetNodes()[1]}));
  EXPECT_EQ(parts["Piano 1"]->GetEntities(), (std::list<TEntity*>{m_model->GetPlates()[0]}));
  // The rest stays in the top group's part, the root.
  EXPECT_EQ(root.GetEntities().size(), 7u + 6u + 1u - 5u);

  // The model owns its entities: the parts only hold them.
  std::function<void(TPart*)> release = [&](TPart* part) {
    while (!part->GetEntities().empty())
      part->RemoveEntity(part->GetEntities().front(), 0);
    for (TPart* sub : part->GetSubParts())
      release(sub);
  };
  release(&root);
}

// The vertical axis from the gravity of a model file's first load case.
TEST_F(FilterSt7Test, VerticalAxisFromTheFirstCasesGravity)
{
  const struct {
    double gravity[3];
    bool found;
    int axis;
  } rows[] = {
      {{0, -9.81, 0}, true, 1},      {{0, 0, -9.81}, true, 2}, {{0, 0, 9.81}, false, -1},
      {{0, -9.81, 0.01}, false, -1}, {{0, 0, 0}, false, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.axis);
    const std::string model = m_scratch / "gravity";
    SaveSolvedCantilever(model, 1, row.gravity);
    int axis = 7;
    EXPECT_EQ(m_filter->DetectVerticalAxis(model + ".st7", axis), row.found);
    EXPECT_EQ(axis, row.axis);
  }
  int axis = 7;
  EXPECT_FALSE(m_filter->DetectVerticalAxis(m_scratch / "absent.st7", axis));
  EXPECT_EQ(axis, -1);
}

// The filter's archive: each item read only from the file version that
// brought it; a project names the Straus7 model beside it.
TEST(FilterSt7Archive, ItemsFollowTheFileVersion)
{
  AppUnits units;
  RegisterSt7FilterClass();
  EXPECT_EQ(GetFemClassManager()->GetClassAt(fcFilterSt7), RUNTIME_CLASS(TFilterSt7));

  // Stored by a filter whose fields the archive sets, then read back.
  CArchive writer;
  {
    const std::int32_t totals[5] = {3, 2, 0, 0, 0};
    for (std::int32_t v : totals)
      writer << v;
    writer << std::string("/old/place/model") << std::int64_t(1234);
    TUnitsType stress(0x8696, "kN/cm\u00b2", 1e7);
    stress.Serialize(writer);
    writer << std::int64_t(55) << std::int64_t(66);
  }
  const std::vector<std::uint8_t> full = writer.Bytes();

  const struct {
    int version;
    bool time, stress, results;
  } cases[] = {
      {0x050718, false, false, false},
      {0x050719, true, false, false},
      {0x061010, true, true, false},
      {0x071130, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    GetFemClassManager()->SetFileVersion(c.version);
    CArchive reader(full);
    const Platform::ArchiveFileScope file(reader, "/projects/tower.mrd");
    TFilterSt7 filter;
    filter.Serialize(reader);
    EXPECT_EQ(filter.GetModelPath(), "/projects/tower");
    EXPECT_EQ(filter.GetModelFileTime(), c.time ? 1234 : 0);
    EXPECT_EQ(filter.GetStressUnit().symbol, c.stress ? "kN/cm\u00b2" : "MPa");
    EXPECT_EQ(filter.GetTotal(0), 3);
    // What a version does not know is left in the archive.
    EXPECT_EQ(reader.Remaining() == 0, c.results);
  }
  GetFemClassManager()->ResetFileVersion();

  // Stored and read again at the current version, outside any file.
  TFilterSt7 source;
  CArchive again;
  source.Serialize(again);
  CArchive back(again.Bytes());
  TFilterSt7 read;
  read.Serialize(back);
  EXPECT_EQ(back.Remaining(), 0u);
  EXPECT_EQ(read.GetModelPath(), "");
}

} // namespace
