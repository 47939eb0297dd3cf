// The filter as the slab calculator drives it: the model is built through
// the library's exports, solved, read into a TModelFem, and its results
// read back through the filter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "femodel/SteelBeam.h"
#include "filters/FilterTarq.h"
#include "results/MaxMinManagers.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "platform/core/BusySink.h"
#include "platform/core/MessageSink.h"
#include "sections/GeometryClassManager.h"
#include "sections/Section.h"
#include "solver/core/TarqSolver.h"
#include "steel/SectionStressHelper.h"
#include "steel/SteelSection.h"
#include "tests/femodel/WorldRecorder.h"
#include "tests/filters/FactoredEnvelope.h"
#include "tests/filters/NodeRestraint.h"

namespace {

constexpr int kNodeKind = 0, kBeamKind = 1, kPlateKind = 2;
constexpr int kNodeForce = 5, kWinkler = 3, kFacePressure = 5, kPointForce = 6;

class FilterTarqTest : public testing::Test {
protected:
  FilterTarqTest()
  {
    m_previousSink = Platform::SetMessageSink(&m_messages);
    EXPECT_EQ(ModelAPI_Init(), 0);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    m_base = (std::filesystem::temp_directory_path() /
              ("filter_" + std::to_string(::getpid()) + "_" + info->name()))
                 .string();
    m_path = m_base + ".lsr";
  }
  ~FilterTarqTest() override
  {
    m_model.reset();
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    std::filesystem::remove(m_path);
    std::filesystem::remove(m_base + "..env");
    Platform::SetMessageSink(m_previousSink);
  }

  int NodeAt(int i, int j) const { return j * (m_divisions + 1) + i; }

  // A square slab of Shell4 plates on Winkler soil, in-plane freedoms held,
  // with the named load cases.
  // With simplySupported the edge nodes are also held in DZ.
  void BuildSlab(double side, int n, double soil, const std::vector<std::string>& cases,
                 double modulus = 30e9, double poisson = 0.2, double thickness = 0.2,
                 bool simplySupported = false)
  {
    m_divisions = n;
    const double h = side / n;
    ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, (n + 1) * (n + 1)), 0);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        double xyz[3] = {i * h, j * h, 0.0};
        ASSERT_EQ(ModelAPI_SetNodeCoord(NodeAt(i, j), xyz), 0);
      }
    ASSERT_EQ(ModelAPI_SetNumElement(kPlateKind, n * n), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kPlateKind, &id, &index), 0);
    std::vector<double> material(128, 0.0), section(20, 0.0);
    material[0] = modulus;
    material[1] = poisson;
    section[0] = section[1] = thickness;
    ASSERT_EQ(ModelAPI_SetPlateProperty(index, section.data(), material.data()), 0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int corners[4] = {NodeAt(i, j), NodeAt(i + 1, j), NodeAt(i + 1, j + 1), NodeAt(i, j + 1)};
        ASSERT_EQ(ModelAPI_SetElemConnection(kPlateKind, j * n + i, 4, corners), 0);
        ASSERT_EQ(ModelAPI_SetElementProperty(kPlateKind, j * n + i, index), 0);
      }
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const bool edge = i == 0 || j == 0 || i == n || j == n;
        Restrain(NodeAt(i, j),
                 simplySupported && edge ? std::vector<int>{0, 1, 2, 5} : std::vector<int>{0, 1, 5});
      }
    for (int p = 0; soil > 0.0 && p < n * n; ++p) {
      double k[1] = {soil};
      ASSERT_EQ(ModelAPI_AddAttribute(kPlateKind, p, kWinkler, 0, 0, k, nullptr, 0, &id), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(int(cases.size())), 0);
    for (size_t c = 0; c < cases.size(); ++c)
      ASSERT_EQ(ModelAPI_SetLoadCaseName(int(c), cases[c].c_str()), 0);
  }

  // Beams of one property (area, both bending inertias, no shear areas)
  // between the given nodes, in one load case.
  static void BuildFrame(const std::vector<std::array<double, 3>>& nodes,
                         const std::vector<std::array<int, 2>>& beams, double area, double inertia,
                         double modulus)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, int(nodes.size())), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
      double xyz[3] = {nodes[i][0], nodes[i][1], nodes[i][2]};
      ASSERT_EQ(ModelAPI_SetNodeCoord(int(i), xyz), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, int(beams.size())), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &index), 0);
    std::vector<double> section(32, 0.0), material(128, 0.0);
    section[0] = area;
    section[1] = section[2] = inertia;
    section[3] = 2.0 * inertia;
    material[0] = modulus;
    material[1] = 0.2;
    material[3] = modulus / 2.4;
    ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data()), 0);
    for (size_t e = 0; e < beams.size(); ++e) {
      int ends[2] = {beams[e][0], beams[e][1]};
      ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, int(e), 2, ends), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, int(e), index), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  }

  // A 6 m span along X as two beams, pinned at both ends (held along X at
  // the start), under q per metre along -global axis (1 Y, 2 Z).
  static void BuildSimpleSpan(double area, double inertia, double modulus, int axis, double q)
  {
    BuildFrame({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}}, {{0, 1}, {1, 2}}, area, inertia, modulus);
    Restrain(0, {0, 1, 2, 3});
    Restrain(2, {1, 2});
    constexpr int kBeamDistForce = 6, kGlobal = 128;
    for (int beam = 0; beam < 2; ++beam) {
      double load[5] = {double(kGlobal + axis), -q, -q, 0, 0};
      int id = 0;
      ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, beam, kBeamDistForce, 0, 0, load, nullptr, 0, &id), 0);
    }
  }

  // Bending moment, shear and axial force at x along the beam, the first
  // two as magnitudes whatever plane the beam bends in.
  struct SectionForces {
    double moment, shear, axial;
  };
  SectionForces ForcesAt(TFilterTarq& filter, int beam, double x)
  {
    double v[6] = {};
    EXPECT_EQ(filter.ReadBeamValuesAt(*m_model->GetBeams()[size_t(beam)], x, v), 1);
    return {std::hypot(v[1], v[3]), std::hypot(v[0], v[2]), v[4]};
  }

  static void Restrain(int node, const std::vector<int>& freedoms) { RestrainNode(node, freedoms); }

  void Pressure(double q, int loadCase)
  {
    for (int p = 0; p < m_divisions * m_divisions; ++p) {
      double values[3] = {1, q, 0};
      int id = 0;
      ASSERT_EQ(ModelAPI_AddAttribute(kPlateKind, p, kFacePressure, 0, loadCase, values, nullptr, 0, &id), 0);
    }
  }

  // A new model with a new filter attached and connected.
  TFilterTarq* Attach()
  {
    m_model = std::make_unique<TModelFem>();
    // Named after the solved file: envelope files go beside it.
    m_model->Init(m_base);
    auto owned = std::make_unique<TFilterTarq>();
    TFilterTarq* filter = owned.get();
    EXPECT_EQ(m_model->SetFilter(std::move(owned), 1), 1);
    return filter;
  }

  // The calculator's road: a model with the filter attached, read, solved,
  // the result file opened and the cases named.
  TFilterTarq* SolveAndRead()
  {
    TFilterTarq* filter = Attach();
    EXPECT_EQ(filter->ReadModel(), 1);
    EXPECT_EQ(filter->SetProblem(kLinearStatic, 0xffff), 1);
    EXPECT_EQ(filter->SolveProblem(m_path), 1);
    EXPECT_EQ(filter->OpenResultFileForType(m_path), 1);
    EXPECT_EQ(filter->ReadLoadCaseTitles(nullptr, 0), 1);
    return filter;
  }

  // The smallest and largest DZ over the nodes for the current case.
  std::pair<double, double> DzRange(TFilterTarq& filter, int* at = nullptr)
  {
    double low = DBL_MAX, high = -DBL_MAX;
    for (TNode* node : m_model->GetNodes()) {
      double d[6] = {};
      EXPECT_EQ(filter.ReadNodeResults(node, 0, d), 1);
      if (d[2] < low && at != nullptr)
        *at = node->GetNumber();
      low = std::min(low, d[2]);
      high = std::max(high, d[2]);
    }
    return {low, high};
  }

  Platform::RecordingMessageSink m_messages;
  Platform::MessageSink* m_previousSink = nullptr;
  std::string m_base, m_path;
  int m_divisions = 0;
  std::unique_ptr<TModelFem> m_model;
};

// Uniform pressure on soil: the slab sinks by q / k everywhere and does
// not bend; the second case, made current, sinks twice as far.
TEST_F(FilterTarqTest, UniformPressureOnSoilSinksByPressureOverModulus)
{
  BuildSlab(4.0, 8, 5e7, {"Permanenti", "Variabili"});
  Pressure(-1e4, 0);
  Pressure(-2e4, 1);
  TFilterTarq* filter = SolveAndRead();
  ASSERT_EQ(m_model->GetNodes().size(), 81u);
  ASSERT_EQ(m_model->GetPlates().size(), 64u);
  EXPECT_EQ(filter->GetTotal(0), 81);
  EXPECT_EQ(filter->GetTotal(2), 64);
  for (TNode* node : m_model->GetNodes())
    EXPECT_EQ(node->m_restraints, 0x23) << node->GetNumber();
  // Plate corners as the library holds them.
  const TPlate* corner = m_model->GetPlates()[9];
  EXPECT_EQ(corner->GetNumber(), 9);
  EXPECT_EQ(filter->GetResultFile().primaryCases, 2);
  EXPECT_EQ(filter->GetResultFile().secondaryCases, 0);
  EXPECT_EQ(filter->GetResultFile().fileName, m_path);

  TCombiManager* cases = m_model->GetLoadCaseManager(1);
  ASSERT_EQ(cases->GetLoadCaseCount(), 2);
  // A second reading of the titles fills the model's manager afresh.
  ASSERT_EQ(filter->ReadLoadCaseTitles(nullptr, 0), 1);
  ASSERT_EQ(cases->GetLoadCaseCount(), 2);
  EXPECT_EQ(cases->GetCase(0)->m_name, "Permanenti");
  EXPECT_EQ(cases->GetCase(1)->m_name, "Variabili");
  EXPECT_EQ(cases->GetCase(1)->m_resultIndex, 1);

  auto [low, high] = DzRange(*filter);
  EXPECT_NEAR(low, -2.000e-4, 1e-9);
  EXPECT_NEAR(high, -2.000e-4, 1e-9);
  for (TPlate* plate : m_model->GetPlates()) {
    int points = 0, perPoint = 0;
    std::vector<double> moments(1024, 0.0);
    ASSERT_EQ(filter->ReadPlateResults(plate, 3, 0, 1, 1, 0, &points, &perPoint, moments.data()), 1);
    ASSERT_GE(points * perPoint, 2);
    EXPECT_NEAR(moments[0], 0.0, 1e-6) << plate->GetNumber();
    EXPECT_NEAR(moments[1], 0.0, 1e-6) << plate->GetNumber();
  }

  cases->SetCurrentIndex(1);
  std::tie(low, high) = DzRange(*filter);
  EXPECT_NEAR(low, -4.000e-4, 1e-9);
  EXPECT_NEAR(high, -4.000e-4, 1e-9);
  EXPECT_TRUE(m_messages.entries.empty());
}

// Westergaard's interior load: w = P / (8 sqrt(k D)) under the load.
TEST_F(FilterTarqTest, PointLoadOnSoilMatchesWestergaard)
{
  const int n = 40;
  BuildSlab(8.0, n, 5e7, {"Carico"});
  double values[6] = {0, 0, 0, -50e3, -1, -1};
  int id = 0;
  ASSERT_EQ(
      ModelAPI_AddAttribute(kPlateKind, (n / 2) * n + n / 2, kPointForce, 0, 0, values, nullptr, 0, &id), 0);
  TFilterTarq* filter = SolveAndRead();
  const double rigidity = 30e9 * 0.008 / (12.0 * (1.0 - 0.04));
  const double expected = -50e3 / (8.0 * std::sqrt(5e7 * rigidity));
  ASSERT_NEAR(expected, -1.936e-4, 1e-7);
  int at = -1;
  const double low = DzRange(*filter, &at).first;
  EXPECT_NEAR(low, expected, 0.03 * std::fabs(expected));
  // The deepest node is a corner of the loaded plate.
  const TPlate* loaded = m_model->GetPlates()[size_t((n / 2) * n + n / 2)];
  bool onPlate = false;
  for (int k = 0; k < 4; ++k)
    onPlate = onPlate || loaded->GetElementNode(k) == m_model->GetNodes()[size_t(at)];
  EXPECT_TRUE(onPlate) << at;
}

// Cases that are not load cases hold no node, plate or release results:
// nothing is read and the answer says so.
TEST_F(FilterTarqTest, CombinationsReadNothing)
{
  BuildSlab(2.0, 2, 5e7, {"A"});
  Pressure(-1e4, 0);
  TFilterTarq* filter = SolveAndRead();
  TCombiManager* cases = m_model->GetLoadCaseManager(1);
  ASSERT_GE(cases->AddCombination("Cmb"), 0);
  cases->SetCurrentKind(1);
  cases->SetCurrentIndex(0);
  ASSERT_NE(cases->GetCase(-1), nullptr);
  ASSERT_EQ(cases->GetCase(-1)->GetKind(), 1);
  double d[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(filter->ReadNodeResults(m_model->GetNodes()[0], 0, d), 0);
  EXPECT_EQ(d[2], 7);
  int points = 0, perPoint = 0;
  double moments[64] = {};
  EXPECT_EQ(filter->ReadPlateResults(m_model->GetPlates()[0], 3, 0, 1, 1, 0, &points, &perPoint, moments), 0);
  bool released[12] = {};
  double forces[12] = {};
  EXPECT_EQ(filter->ReadBeamEndReleaseResults(nullptr, released, forces), 0);
}

// A 4 m cantilever as two beams, 10 kN down at the tip: M = P (L - x),
// V = P, tip deflection P L³ / 3 E I; the property comes back with the
// library's shear modulus and density in their own places.
TEST_F(FilterTarqTest, CantileverBeamsAndTheirProperty)
{
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 3), 0);
  for (int i = 0; i < 3; ++i) {
    double xyz[3] = {2.0 * i, 0.0, 0.0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
  }
  ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, 2), 0);
  int id = 0, index = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &index), 0);
  std::vector<double> section(32, 0.0), material(128, 0.0);
  section[0] = 0.01;
  section[1] = section[2] = 1e-4;
  section[3] = 2e-4;
  material[0] = 200e9;
  material[1] = 0.25;
  material[2] = 7850.0;
  material[3] = 76e9;
  ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data()), 0);
  ASSERT_EQ(ModelAPI_SetNameProperty(kBeamKind, index, "Trave"), 0);
  for (int e = 0; e < 2; ++e) {
    int ends[2] = {e, e + 1};
    ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, e, 2, ends), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, e, index), 0);
  }
  Restrain(0, {0, 1, 2, 3, 4, 5});
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  double force[3] = {double(1 << 2), 1.0, -1e4};
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 2, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);

  TFilterTarq* filter = SolveAndRead();
  ASSERT_EQ(m_model->GetBeams().size(), 2u);
  const TBeam* second = m_model->GetBeams()[1];
  EXPECT_EQ(second->m_startNode, 1);
  EXPECT_EQ(second->m_endNode, 2);
  EXPECT_EQ(second->m_refNode, -1);
  EXPECT_DOUBLE_EQ(second->GetLength(), 2.0);
  EXPECT_EQ(m_model->GetNodes()[0]->m_restraints, 0x3F);

  ASSERT_EQ(m_model->GetBeamPropertyCount(), 1);
  TBeamProperty* property = m_model->FindBeamProperty(0, 0);
  int kind = 0, type = 0;
  std::vector<double> libSection(20, 0.0), libMaterial(128, 0.0);
  ASSERT_EQ(ModelAPI_BeamProperty(property->m_number, &kind, &type, libSection.data(), libMaterial.data()),
            0);
  EXPECT_EQ(property->m_name, "Trave");
  EXPECT_EQ(property->GetModulus(), 200e9);
  EXPECT_EQ(property->GetDensity(), 7850.0);
  EXPECT_EQ(property->GetShearModulus(), 76e9);
  EXPECT_EQ(libMaterial[3], 76e9);

  double tip[6] = {};
  ASSERT_EQ(filter->ReadNodeResults(m_model->GetNodes()[2], 0, tip), 1);
  EXPECT_NEAR(std::fabs(tip[2]), 1e4 * 64.0 / (3.0 * 200e9 * 1e-4), 1e-9);
  EXPECT_NEAR(std::fabs(tip[4]), 1e4 * 16.0 / (2.0 * 200e9 * 1e-4), 1e-12);

  // The largest |M1| of the root beam is at the root: 40 kNm.
  TBeam* root = m_model->GetBeams()[0];
  double most = 0, least = 0, atMost = -1, atLeast = -1;
  ASSERT_EQ(filter->ReadBeamResultsAt(root, 1, 1, &most, &atMost), 1);
  ASSERT_EQ(filter->ReadBeamResultsAt(root, 1, 0, &least, &atLeast), 1);
  const double extreme = std::fabs(most) > std::fabs(least) ? most : least;
  const double where = std::fabs(most) > std::fabs(least) ? atMost : atLeast;
  EXPECT_NEAR(std::fabs(extreme), 40e3, 1e-6);
  EXPECT_NEAR(where, 0.0, 1e-12);
  double at[6] = {};
  ASSERT_EQ(filter->ReadBeamValuesAt(*root, 1.0, at), 1);
  EXPECT_NEAR(std::fabs(at[0]), 1e4, 1e-6);
  EXPECT_NEAR(std::fabs(at[1]), 3e4, 1e-6);

  // The stations of the diagrams, the file's case 0 and the current case
  // alike: the tip beam at 0, 0.5, ..., 2 m carries P (2 - x), the upper
  // and lower records of a load case being the same.
  TBeam* tipBeam = m_model->GetBeams()[1];
  std::vector<double> positions(ModelAPI_MaxBeamStations), upper(6 * positions.size()), lower(upper.size());
  int count = 0;
  ASSERT_EQ(filter->ReadBeamResults(tipBeam, 4, &count, positions.data(), upper.data(), lower.data()), 1);
  ASSERT_EQ(count, 5);
  for (int i = 0; i < count; ++i) {
    EXPECT_DOUBLE_EQ(positions[size_t(i)], 0.5 * i);
    EXPECT_NEAR(std::fabs(upper[size_t(6 * i + 1)]), 1e4 * (2.0 - 0.5 * i), 1e-6) << i;
    EXPECT_NEAR(std::fabs(upper[size_t(6 * i)]), 1e4, 1e-6) << i;
    EXPECT_EQ(lower[size_t(6 * i + 1)], upper[size_t(6 * i + 1)]) << i;
  }
  std::vector<double> caseValues(upper.size());
  int caseCount = 0;
  ASSERT_EQ(filter->GetBeamResult(tipBeam, 0, 4, &caseCount, positions.data(), caseValues.data()), 1);
  ASSERT_EQ(caseCount, count);
  EXPECT_EQ(std::vector<double>(caseValues.begin(), caseValues.begin() + 6 * count),
            std::vector<double>(upper.begin(), upper.begin() + 6 * count));
  // Any abscissae: the root beam at 0.5 and 1.5 m carries P (4 - x).
  double wanted[2] = {0.5, 1.5}, values[12] = {};
  ASSERT_EQ(filter->GetBeamResultPositions(root, 0, 2, wanted, nullptr, values), 1);
  EXPECT_NEAR(std::fabs(values[1]), 3.5e4, 1e-6);
  EXPECT_NEAR(std::fabs(values[7]), 2.5e4, 1e-6);
  // A case the file does not hold reads nothing.
  EXPECT_EQ(filter->GetBeamResult(tipBeam, 1, 4, &caseCount, positions.data(), caseValues.data()), 0);
  EXPECT_EQ(filter->GetBeamResultPositions(root, 1, 2, wanted, nullptr, values), 0);
}

// Result files: the extension picks the analysis, as written; a chooser
// that is dismissed opens nothing.
TEST_F(FilterTarqTest, ResultFileNamesAndChoice)
{
  BuildSlab(2.0, 2, 5e7, {"A"});
  Pressure(-1e4, 0);
  TFilterTarq* filter = SolveAndRead();
  EXPECT_EQ(filter->IsResultFileOpen(), 1);
  EXPECT_EQ(filter->OpenResultFileForType(m_base + ".LSR"), 0);
  EXPECT_EQ(filter->GetAnalysisType(), -1);
  EXPECT_TRUE(m_messages.entries.empty());
  EXPECT_EQ(filter->OpenResultFileForType(m_base + ".thr"), 0);
  EXPECT_EQ(filter->GetAnalysisType(), kTransientHeat);
  ASSERT_EQ(m_messages.entries.size(), 1u);
  EXPECT_EQ(m_messages.entries[0].text.rfind("Errore ", 0), 0u);

  // The choice looks for the base name with each extension in turn. Only
  // the path of the last open file is known: no base name, no file, and
  // nothing to choose from.
  EXPECT_EQ(filter->OpenResultFileForType(m_path), 1);
  static int asked;
  asked = 0;
  SetResultFileChooser([](const std::vector<int>&) {
    ++asked;
    return 0;
  });
  EXPECT_EQ(filter->OpenResultFile(), -1);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(m_messages.entries.back().text, "Nessun file di risultati presente");
  SetResultFileChooser(nullptr);
}

// A library model without load cases still names one case.
TEST_F(FilterTarqTest, ModelWithoutCasesHasOneNamedCase)
{
  BuildSlab(2.0, 1, 0.0, {});
  TFilterTarq* filter = Attach();
  ASSERT_EQ(filter->ReadModel(), 1);
  TCombiManager cases;
  ASSERT_EQ(filter->ReadLoadCaseTitles(&cases, 0), 1);
  ASSERT_EQ(cases.GetLoadCaseCount(), 1);
  EXPECT_EQ(cases.GetCase(0)->m_name, "LoadCase 1");
  // The library counts its cases from 0.
  EXPECT_EQ(cases.GetCase(0)->m_resultIndex, 0);
  EXPECT_EQ(cases.GetCurrentIndex(), 0);
}

// Deleting the model deletes its filter, which closes the library's
// result file and then its model, so the next calculation starts clean.
TEST_F(FilterTarqTest, DeletingTheModelReleasesTheLibrary)
{
  BuildSlab(2.0, 2, 5e7, {"A"});
  Pressure(-1e4, 0);
  SolveAndRead();
  m_model.reset();
  EXPECT_EQ(ModelAPI_IsValid(), 3);
  EXPECT_EQ(ModelAPI_Init(), 0);
}

// A library model without nodes is refused; the wait cursor shown while
// reading is taken away all the same.
TEST_F(FilterTarqTest, ModelWithoutNodesIsRefused)
{
  TFilterTarq* filter = Attach();
  Platform::ScopedBusyRecorder busy;
  EXPECT_EQ(filter->ReadModel(), 0);
  EXPECT_TRUE(m_model->GetNodes().empty());
  EXPECT_EQ(busy.sink.calls, (std::vector<std::string>{"BeginWaitCursor", "EndWaitCursor"}));
}

} // namespace

namespace {

// The library's unit codes become the application's units.
TEST_F(FilterTarqTest, UnitsFromTheLibraryModel)
{
  BuildSlab(2.0, 1, 0.0, {"A"});
  TFilterTarq* filter = Attach();
  TAppUnitTables tables;
  ConstructAppUnitTables(tables);
  int units[6] = {2, 1, 2, 0, 0, 0}; // mm, kN, MPa, kg
  ASSERT_EQ(ModelAPI_SetUnits(units), 0);
  ASSERT_EQ(filter->ReadUnits(tables, 1), 1);
  EXPECT_EQ(tables.display[4].symbol, "kNmm");
  EXPECT_EQ(tables.base[5].symbol, "kN/mm\u00b2");
  EXPECT_EQ(tables.base[10].symbol, "kN/mm\u00b3");
  EXPECT_EQ(filter->GetStressUnit().symbol, "MPa");
  // 1 kN/mm² is 1000 MPa; 1 mm² is 0.01 cm².
  EXPECT_NEAR(tables.factor[5], 1000.0, 1e-9);
  EXPECT_NEAR(tables.factor[9], 0.01, 1e-15);
  EXPECT_TRUE(m_messages.entries.empty());

  // No units in the model: the tables stay as they are.
  TAppUnitTables untouched;
  ConstructAppUnitTables(untouched);
  units[0] = -1;
  ASSERT_EQ(ModelAPI_SetUnits(units), 0);
  EXPECT_EQ(filter->ReadUnits(untouched, 1), 1);
  EXPECT_TRUE(untouched.base[0].IsEmpty());
  ASSERT_EQ(m_messages.entries.size(), 1u);

  units[0] = 5;
  ASSERT_EQ(ModelAPI_SetUnits(units), 0);
  EXPECT_EQ(filter->ReadUnits(untouched, 1), 0);
  EXPECT_EQ(m_messages.entries.back().text, "Unit\u00e0 di lunghezza non importabile");
}

} // namespace

namespace {

// A model written as a text exchange file (extension in capitals) comes
// back through the filter, and the result files are looked for next to it.
TEST_F(FilterTarqTest, LoadsATextExchangeFile)
{
  BuildSlab(2.0, 2, 5e7, {"A", "B"});
  int units[6] = {0, 0, 0, 0, 0, 0};
  ASSERT_EQ(ModelAPI_SetUnits(units), 0);
  const std::string text = m_base + ".TXT";
  ASSERT_EQ(ModelAPI_Save(text.c_str(), 0), 0);
  ASSERT_EQ(ModelAPI_Close(), 0);
  TFilterTarq* filter = Attach();
  EXPECT_EQ(filter->LoadModel(text, 0), 1);
  std::filesystem::remove(text);
  EXPECT_EQ(filter->GetFilePath(), m_base);
  EXPECT_EQ(m_model->GetNodes().size(), 9u);
  EXPECT_EQ(m_model->GetPlates().size(), 4u);
  EXPECT_DOUBLE_EQ(m_model->GetNodes()[8]->x, 2.0);
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  ASSERT_EQ(ModelAPI_SolveProblem(m_path.c_str()), 0);
  // A dismissed choice opens nothing and says nothing; the chooser is
  // offered the linear static file alone.
  static std::vector<int> offered;
  offered.clear();
  SetResultFileChooser([](const std::vector<int>& available) {
    offered = available;
    return -1;
  });
  const size_t shown = m_messages.entries.size();
  EXPECT_EQ(filter->OpenResultFile(), -1);
  EXPECT_EQ(offered, std::vector<int>{0});
  EXPECT_EQ(m_messages.entries.size(), shown);
  EXPECT_TRUE(filter->GetResultFile().IsEmpty());
  SetResultFileChooser(
      [](const std::vector<int>& available) { return available.size() == 1 ? available[0] : -1; });
  EXPECT_EQ(filter->OpenResultFile(), 1);
  SetResultFileChooser(nullptr);
  EXPECT_EQ(filter->GetResultFile().fileName, m_path);
  EXPECT_EQ(filter->GetResultFile().primaryCases, 2);
}

// Release flags: rotations 2 and 3 released at the start, nothing at the
// end, give the start-rotation bits of directions 2 and 3.
TEST_F(FilterTarqTest, BeamReleasesAndReferenceNode)
{
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 3), 0);
  for (int i = 0; i < 3; ++i) {
    double xyz[3] = {double(i), double(i == 2), 0.0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
  }
  ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, 2), 0);
  int ends[2] = {0, 1}, withReference[3] = {1, 0, 2};
  ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, 0, 2, ends), 0);
  ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, 1, 3, withReference), 0);
  int property = 0, index = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &property, &index), 0);
  for (int e = 0; e < 2; ++e)
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, e, index), 0);
  double values[12] = {};
  bool flags[12] = {true, false, true, true};
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 0, 3, 0, 0, values, flags, 0, &id), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  TFilterTarq* filter = Attach();
  ASSERT_EQ(filter->ReadModel(), 1);
  ASSERT_EQ(m_model->GetBeams().size(), 2u);
  EXPECT_EQ(m_model->GetBeams()[0]->m_releases, 0xC0);
  EXPECT_EQ(m_model->GetBeams()[0]->m_refNode, -1);
  EXPECT_EQ(m_model->GetBeams()[1]->m_releases, 0);
  EXPECT_EQ(m_model->GetBeams()[1]->m_refNode, 2);
  EXPECT_EQ(m_model->GetBeams()[1]->m_startNode, 1);
}

} // namespace

namespace {

// The report's road: the result components read the solved slab through
// the filter, and the extreme-value manager gives a component's extremes
// over the plates of the current case.
class SlabComponents : public FilterTarqTest {
protected:
  void SetUp() override { RegisterResultComponents(); }
  void TearDown() override
  {
    m_model.reset();
    SetCurrentModelFem(nullptr);
    FreeResultComponents();
  }
  std::pair<double, double> Extremes(int id)
  {
    double max = 0, min = 0;
    int maxAt = -1, minAt = -1;
    TMaxMinManager* manager = m_model->GetPlateMaxMinManager();
    EXPECT_NE(manager, nullptr);
    if (manager)
      manager->GetExtremes(TPlateValue::Get(id), &max, &min, &maxAt, &minAt);
    EXPECT_GE(maxAt, 0) << id;
    EXPECT_GE(minAt, 0) << id;
    return {min, max};
  }
};

constexpr int kDzComponent = 7, kMomentXX = 30, kMomentYY = 31;

TEST_F(SlabComponents, UniformPressureOnSoilThroughTheComponents)
{
  BuildSlab(4.0, 8, 5e7, {"Permanenti", "Variabili"});
  Pressure(-1e4, 0);
  Pressure(-2e4, 1);
  SolveAndRead();
  // q / k everywhere, and no bending.
  const auto [low, high] = Extremes(kDzComponent);
  EXPECT_NEAR(low, -2.000e-4, 1e-9);
  EXPECT_NEAR(high, -2.000e-4, 1e-9);
  for (int id : {kMomentXX, kMomentYY}) {
    const auto [mlow, mhigh] = Extremes(id);
    EXPECT_NEAR(mlow, 0.0, 1e-6) << id;
    EXPECT_NEAR(mhigh, 0.0, 1e-6) << id;
  }
  // The second case made current sinks twice as far.
  m_model->GetLoadCaseManager(1)->SetCurrentFlatIndex(1);
  EXPECT_NEAR(Extremes(kDzComponent).first, -4.000e-4, 1e-9);
}

TEST_F(SlabComponents, WestergaardPointLoadThroughTheComponents)
{
  const int n = 40;
  BuildSlab(8.0, n, 5e7, {"Carico"});
  double values[6] = {0, 0, 0, -50e3, -1, -1};
  int id = 0;
  ASSERT_EQ(
      ModelAPI_AddAttribute(kPlateKind, (n / 2) * n + n / 2, kPointForce, 0, 0, values, nullptr, 0, &id), 0);
  SolveAndRead();
  const double rigidity = 30e9 * 0.008 / (12.0 * (1.0 - 0.04));
  const double expected = -50e3 / (8.0 * std::sqrt(5e7 * rigidity));
  EXPECT_NEAR(Extremes(kDzComponent).first, expected, 0.03 * std::fabs(expected));
}

// A simply supported square plate under uniform pressure (Timoshenko's
// table, nu 0.3): centre deflection 0.00406 q a^4 / D and centre moments
// 0.0479 q a^2, read through the components.
TEST_F(SlabComponents, SimplySupportedPlateMatchesTimoshenko)
{
  const double a = 4.0, h = 0.1, modulus = 30e9, nu = 0.3, q = 1e4;
  BuildSlab(a, 32, 0.0, {"Carico"}, modulus, nu, h, true);
  Pressure(-q, 0);
  SolveAndRead();
  const double rigidity = modulus * h * h * h / (12.0 * (1.0 - nu * nu));
  const double deflection = 0.00406 * q * std::pow(a, 4) / rigidity;
  ASSERT_NEAR(deflection, 3.783e-3, 1e-6);
  const auto [low, high] = Extremes(kDzComponent);
  EXPECT_NEAR(std::max(std::fabs(low), std::fabs(high)), deflection, 0.03 * deflection);
  const double moment = 0.0479 * q * a * a;
  for (int id : {kMomentXX, kMomentYY}) {
    const auto [mlow, mhigh] = Extremes(id);
    EXPECT_NEAR(std::max(std::fabs(mlow), std::fabs(mhigh)), moment, 0.03 * moment) << id;
  }
}

// A 6 m simply supported beam as two beams under 10 kN/m: M = q x (L - x) / 2
// at every station, end shears q L / 2, mid deflection 5 q L^4 / 384 E I.
TEST_F(FilterTarqTest, SimplySupportedBeamUnderUniformLoad)
{
  const double q = 1e4, span = 6.0, modulus = 200e9, inertia = 1e-4;
  BuildSimpleSpan(0.01, inertia, modulus, 2, q);
  TFilterTarq* filter = SolveAndRead();
  for (int beam = 0; beam < 2; ++beam)
    for (double s : {0.0, 0.5, 1.0, 1.75, 2.5, 3.0}) {
      const double x = 3.0 * beam + s;
      EXPECT_NEAR(ForcesAt(*filter, beam, s).moment, q * x * (span - x) / 2.0, 1e-6 * q) << beam << " " << s;
    }
  EXPECT_NEAR(ForcesAt(*filter, 0, 0.0).moment, 0.0, 1e-6);
  EXPECT_NEAR(ForcesAt(*filter, 0, 0.0).shear, q * span / 2.0, 1e-6 * q);
  EXPECT_NEAR(ForcesAt(*filter, 1, 3.0).shear, q * span / 2.0, 1e-6 * q);
  EXPECT_NEAR(ForcesAt(*filter, 0, 3.0).shear, 0.0, 1e-6 * q);
  double mid[6] = {};
  ASSERT_EQ(filter->ReadNodeResults(m_model->GetNodes()[1], 0, mid), 1);
  EXPECT_NEAR(mid[2], -5.0 * q * std::pow(span, 4) / (384.0 * modulus * inertia), 1e-9);
  EXPECT_NEAR(5.0 * q * std::pow(span, 4) / (384.0 * modulus * inertia), 8.4375e-3, 1e-9);
}

// A portal frame with fixed bases, 6 m wide and 4 m high, 10 kN sideways
// at the top of the left column; columns drawn base to top. The figures
// are the stiffness method by hand with axial strain and no shear strain
// (CalculiX's B31 sways 3.169 mm).
TEST_F(FilterTarqTest, PortalFrameUnderSideLoad)
{
  BuildFrame({{0, 0, 0}, {0, 4, 0}, {6, 4, 0}, {6, 0, 0}}, {{0, 1}, {1, 2}, {3, 2}}, 0.06, 4.5e-4, 30e9);
  Restrain(0, {0, 1, 2, 3, 4, 5});
  Restrain(3, {0, 1, 2, 3, 4, 5});
  double force[3] = {double(1 << 0), 1.0, 1e4};
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 1, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
  TFilterTarq* filter = SolveAndRead();
  double top[6] = {};
  ASSERT_EQ(filter->ReadNodeResults(m_model->GetNodes()[1], 0, top), 1);
  EXPECT_NEAR(top[0], 3.172e-3, 0.005 * 3.172e-3);
  const struct {
    int beam;
    double x, moment;
  } moments[] = {{0, 0.0, 12.03e3}, {2, 0.0, 11.98e3}, {1, 0.0, 8.005e3}, {1, 6.0, 7.984e3}};
  for (const auto& m : moments)
    EXPECT_NEAR(ForcesAt(*filter, m.beam, m.x).moment, m.moment, 0.005 * m.moment) << m.beam << " " << m.x;
  EXPECT_NEAR(ForcesAt(*filter, 0, 2.0).shear, 5.009e3, 0.005 * 5.009e3);
  EXPECT_NEAR(ForcesAt(*filter, 2, 2.0).shear, 4.991e3, 0.005 * 4.991e3);
  // One column pulled, the other and the girder pushed.
  const double left = ForcesAt(*filter, 0, 2.0).axial, right = ForcesAt(*filter, 2, 2.0).axial;
  const double girder = ForcesAt(*filter, 1, 3.0).axial;
  EXPECT_NEAR(std::fabs(left), 2.665e3, 0.005 * 2.665e3);
  EXPECT_NEAR(std::fabs(right), 2.665e3, 0.005 * 2.665e3);
  EXPECT_NEAR(std::fabs(girder), 4.991e3, 0.005 * 4.991e3);
  EXPECT_LT(left * right, 0.0);
  EXPECT_GT(right * girder, 0.0);
  // Nothing leaves the frame's plane.
  for (int beam = 0; beam < 3; ++beam) {
    double v[6] = {};
    ASSERT_EQ(filter->ReadBeamValuesAt(*m_model->GetBeams()[size_t(beam)], 1.0, v), 1);
    EXPECT_NEAR(v[5], 0.0, 1e-6) << beam;
  }
  EXPECT_NEAR(top[2], 0.0, 1e-12);
}

} // namespace

namespace {

// Beams under a combination and an envelope: a 4 m cantilever (two beams)
// with a tip load of 10 kN down in case A and 4 kN up in case B. The
// library solves the two cases; the rest are hand sums of P (L - x).
using CombinedBeamCases = SlabComponents;

TEST_F(CombinedBeamCases, CombinationAndEnvelopeOfACantilever)
{
  BuildFrame({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, {{0, 1}, {1, 2}}, 0.01, 1e-4, 200e9);
  Restrain(0, {0, 1, 2, 3, 4, 5});
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0); // a second case after the frame's
  ASSERT_EQ(ModelAPI_SetLoadCaseName(0, "A"), 0);
  ASSERT_EQ(ModelAPI_SetLoadCaseName(1, "B"), 0);
  int id = 0;
  double down[3] = {double(1 << 2), 1.0, -1e4}, up[3] = {double(1 << 2), 1.0, 4e3};
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 2, kNodeForce, 0, 0, down, nullptr, 0, &id), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 2, kNodeForce, 0, 1, up, nullptr, 0, &id), 0);
  TFilterTarq* filter = SolveAndRead();
  TCombiManager* cases = m_model->GetLoadCaseManager(1);
  ASSERT_EQ(cases->GetLoadCaseCount(), 2);
  const TBeam& root = *m_model->GetBeams()[0];

  // The sign convention of the library, from case A: s M and t V are the
  // magnitudes under a downward tip load.
  double a[6] = {};
  ASSERT_EQ(root.GetResultsAt(a, 1.0), 1);
  ASSERT_NEAR(std::fabs(a[1]), 3e4, 1e-6);
  ASSERT_NEAR(std::fabs(a[0]), 1e4, 1e-6);
  const double s = a[1] > 0 ? 1 : -1, t = a[0] > 0 ? 1 : -1;

  auto combination = std::make_unique<TCombiCase>();
  combination->m_items = {{1.35, 0}, {1.5, 1}};
  cases->AddCombination("1.35 A + 1.5 B", std::move(combination));
  AddFactoredEnvelope(*cases);
  // The envelope file, as the design code has it made.
  ASSERT_EQ(cases->BuildEnvelopeFiles(0), 1);
  ASSERT_EQ(filter->MergeCombinationFiles(), 1);
  std::string envelopeFile;
  filter->GetEnvelopeFileName(envelopeFile);
  EXPECT_EQ(envelopeFile, m_base + "..env");

  const TElementValue& moment = *TBeamValue::Get(6);
  const TElementValue& axial = *TBeamValue::Get(9);
  struct Case {
    int kind;
    double x, momentLow, momentHigh;
  };
  // 1.35 * 10 (4 - x) - 1.5 * 4 (4 - x); the envelope leaves B out where
  // it relieves: 1.35 * 10 (4 - x) at worst.
  const Case table[] = {
      {1, 0.0, 30e3, 30e3}, {1, 1.0, 22.5e3, 22.5e3}, {1, 3.0, 7.5e3, 7.5e3},
      {2, 0.0, 30e3, 54e3}, {2, 1.0, 22.5e3, 40.5e3},
  };
  for (const Case& c : table) {
    cases->SetCurrentKind(c.kind);
    cases->SetCurrentIndex(0);
    double low = 0, high = 0;
    ASSERT_EQ(root.GetComponentAt(moment, c.x, low, high), 1) << c.kind << " " << c.x;
    // The envelope file holds single precision.
    const double within = c.kind == 2 ? 1e-7 * c.momentHigh : 1e-6;
    EXPECT_NEAR(std::min(s * low, s * high), c.momentLow, within) << c.kind << " " << c.x;
    EXPECT_NEAR(std::max(s * low, s * high), c.momentHigh, within) << c.kind << " " << c.x;
    // The upper value is the largest.
    EXPECT_GE(low, high);
    ASSERT_EQ(root.GetComponentAt(axial, c.x, low, high), 1);
    EXPECT_NEAR(low, 0.0, 1e-6);
    EXPECT_NEAR(high, 0.0, 1e-6);

    // The whole record takes the first value of each component.
    double record[6] = {-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(root.GetResultsAt(record, c.x), 1);
    EXPECT_NEAR(record[1], s > 0 ? c.momentHigh : -c.momentLow, within) << c.kind << " " << c.x;
    EXPECT_NEAR(std::fabs(record[0]), c.kind == 1 ? 7.5e3 : (t > 0 ? 13.5e3 : 7.5e3), 1e-3);
    EXPECT_NEAR(record[2], 0.0, 1e-6);
    EXPECT_NEAR(record[4], 0.0, 1e-6);
    EXPECT_NEAR(record[5], 0.0, 1e-6);
  }

  // Stations of the envelope come from its file: slots L and L + 1 follow
  // the two load cases whatever combinations the model has. The root beam
  // (2 m) has its maximum 1.35·10·(4 - x) and its minimum 30e3 at x = 0.
  cases->SetCurrentKind(2);
  cases->SetCurrentIndex(0);
  int count = 0;
  std::vector<double> positions(512), upper(6 * 512), lower(6 * 512);
  ASSERT_EQ(filter->ReadBeamResults(const_cast<TBeam*>(&root), 12, &count, positions.data(), upper.data(),
                                    lower.data()),
            1);
  ASSERT_GE(count, 2);
  EXPECT_EQ(positions[0], 0.0);
  EXPECT_NEAR(std::max(s * upper[1], s * lower[1]), 54e3, 1e-2);
  EXPECT_NEAR(std::min(s * upper[1], s * lower[1]), 30e3, 1e-2);
  EXPECT_GE(upper[1], lower[1]);
  double value = 0, position = -1;
  ASSERT_EQ(root.GetComponentExtremes(moment, 1, value, position), 1);
  EXPECT_NEAR(value, s > 0 ? 54e3 : -30e3, 1e-2);

  // A combination of a case the file does not hold gives nothing.
  auto broken = std::make_unique<TCombiCase>();
  broken->m_items = {{1.0, 7}};
  cases->AddCombination("rotta", std::move(broken));
  cases->SetCurrentKind(1);
  cases->SetCurrentIndex(1);
  double record[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(root.GetResultsAt(record, 1.0), 0);
  EXPECT_EQ(record[1], 0.0);
}

// A span of L = 6 m on a pin and a roller, one beam: w = 10 kN/m in case
// U, a load rising from 0 to q = 12 kN/m in case T. The solver gives a
// case's extremes at 0, L / 2 and L, the diagrams at ten stations. Closed
// forms: under U w L^2 / 8 = 45 kN m at 3 m, a station of the first; under
// T M = q L x / 6 - q x^3 / (6 L), largest at x = L / sqrt 3 = 3.464 m,
// q L^2 / (9 sqrt 3) = 27.71 kN m, between stations of both.
TEST_F(CombinedBeamCases, MomentPeaksOfASpanBetweenStations)
{
  BuildFrame({{0, 0, 0}, {6, 0, 0}}, {{0, 1}}, 0.06, 4.5e-4, 30e9);
  Restrain(0, {0, 1, 2, 3});
  Restrain(1, {1, 2});
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  ASSERT_EQ(ModelAPI_SetLoadCaseName(0, "U"), 0);
  ASSERT_EQ(ModelAPI_SetLoadCaseName(1, "T"), 0);
  constexpr int kBeamDistForce = 6, kGlobalZ = 128 + 2;
  double uniform[5] = {kGlobalZ, -10e3, -10e3, 0, 0}, rising[5] = {kGlobalZ, 0, -12e3, 0, 0};
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 0, kBeamDistForce, 0, 0, uniform, nullptr, 0, &id), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 0, kBeamDistForce, 0, 1, rising, nullptr, 0, &id), 0);
  SolveAndRead();
  SetCurrentModelFem(m_model.get());
  TCombiManager* cases = m_model->GetLoadCaseManager(1);
  ASSERT_EQ(cases->GetLoadCaseCount(), 2);
  const TBeam& beam = *m_model->GetBeams()[0];
  TBeamValue& moment = *TBeamValue::Get(6);
  TMaxMinManager* diagrams = m_model->GetBeamMaxMinManager();
  ASSERT_NE(diagrams, nullptr);

  const double root3 = std::sqrt(3.0);
  const struct {
    const char* name;
    double peak, at;
  } table[] = {{"U", 45e3, 3.0}, {"T", 12e3 * 36 / (9 * root3), 6 / root3}};
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(table[c].name);
    cases->SetCurrentKind(0);
    cases->SetCurrentIndex(c);
    // The peak is sagging: its sign in the beam's M1 from mid-span.
    double mid[6] = {};
    ASSERT_EQ(beam.GetResultsAt(mid, 3.0), 1);
    const int sagging = mid[1] > 0 ? 1 : 0;
    double value = 0, at = -1;
    ASSERT_EQ(beam.GetComponentExtremes(moment, sagging, value, at), 1);
    EXPECT_NEAR(std::fabs(value), table[c].peak, 1e-6 * table[c].peak);
    EXPECT_NEAR(at, table[c].at, 1e-6);
    double max = 0, min = 0;
    int maxAt = -1, minAt = -1;
    diagrams->GetExtremes(&moment, &max, &min, &maxAt, &minAt);
    EXPECT_NEAR(sagging ? max : -min, table[c].peak, 1e-6 * table[c].peak);
  }
}

} // namespace

namespace {

// A portal frame with fixed bases standing in the XZ plane, 6 m wide and
// 4 m high, both members of one inertia, H along X at the top of the left
// column (columns drawn base to top). Without axial strain the bases carry
// M = H h / 2 (3k + 1) / (6k + 1) with k = (Ib / Ic) (h / L), the corners
// H h / 2 - M; the library's axial strain moves them by a few parts in
// a thousand.
class PortalFrameResults : public SlabComponents {
protected:
  static constexpr double kHeight = 4.0, kWidth = 6.0;
  static double BaseMoment(double sway)
  {
    const double k = kHeight / kWidth;
    return sway * kHeight / 2.0 * (3.0 * k + 1.0) / (6.0 * k + 1.0);
  }
  void BuildPortal(double sway)
  {
    BuildFrame({{0, 0, 0}, {0, 0, kHeight}, {kWidth, 0, kHeight}, {kWidth, 0, 0}}, {{0, 1}, {1, 2}, {3, 2}},
               0.06, 4.5e-4, 2.1e11);
    Restrain(0, {0, 1, 2, 3, 4, 5});
    Restrain(3, {0, 1, 2, 3, 4, 5});
    double force[3] = {double(1 << 0), 1.0, sway};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 1, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
  }
  // The component's largest magnitude along the beam, and where.
  static std::pair<double, double> LargestMagnitude(const TBeam& beam, const TElementValue& component)
  {
    double most = 0, least = 0, atMost = -1, atLeast = -1;
    EXPECT_EQ(beam.GetComponentExtremes(component, 1, most, atMost), 1);
    EXPECT_EQ(beam.GetComponentExtremes(component, 0, least, atLeast), 1);
    return std::fabs(most) >= std::fabs(least) ? std::make_pair(std::fabs(most), atMost)
                                               : std::make_pair(std::fabs(least), atLeast);
  }
};

constexpr int kMomentM1 = 6;

TEST_F(PortalFrameResults, MomentExtremesReachTheDrawing)
{
  const double sway = 20e3;
  ASSERT_NEAR(BaseMoment(sway), 24.0e3, 1e-9);
  BuildPortal(sway);
  SolveAndRead();
  const TElementValue& moment = *TBeamValue::Get(kMomentM1);
  ASSERT_EQ(moment.m_id, kMomentM1);
  const TBeam& leftColumn = *m_model->GetBeams()[0];
  const auto [base, at] = LargestMagnitude(leftColumn, moment);
  EXPECT_NEAR(base, BaseMoment(sway), 0.005 * BaseMoment(sway));
  EXPECT_NEAR(base, 24.06e3, 0.01e3);
  EXPECT_EQ(at, 0.0);
  // The girder's largest moment is at a corner: H h / 2 - M.
  const auto [corner, cornerAt] = LargestMagnitude(*m_model->GetBeams()[1], moment);
  const double expectedCorner = sway * kHeight / 2.0 - BaseMoment(sway);
  EXPECT_NEAR(corner, expectedCorner, 0.005 * expectedCorner);
  EXPECT_TRUE(cornerAt == 0.0 || cornerAt == kWidth) << cornerAt;

  // The column's diagram, drawn with its extremes kept by the setting:
  // the base and the corner moments, of opposite signs.
  CFemViewSetting settings;
  settings.ShownBeamResult = TBeamValue::Get(kMomentM1);
  settings.BeamResultStyle.Mode = 2;
  WorldRecorder dc;
  m_model->GetBeams()[0]->DrawBeam(&dc, 0, &settings);
  const auto& kept = settings.BeamResultStyle.extremes;
  ASSERT_EQ(kept.size(), 2u);
  const double unit = GetDisplayUnitFactor(moment.m_unitKind);
  const double high = std::max(kept[0].w, kept[1].w) / unit;
  const double low = std::min(kept[0].w, kept[1].w) / unit;
  EXPECT_LT(low * high, 0.0);
  EXPECT_NEAR(std::max(std::fabs(low), std::fabs(high)), base, 1e-6 * base);
  EXPECT_NEAR(std::min(std::fabs(low), std::fabs(high)), expectedCorner, 0.005 * expectedCorner);
  // Written over the finished diagrams, the larger last.
  settings.BeamResultStyle.BeamDisplayMode = 0;
  WorldRecorder texts;
  settings.DrawExtremes(&texts);
  ASSERT_EQ(texts.texts.size(), 2u);
  EXPECT_NEAR(std::fabs(std::stod(texts.texts[1].text)), std::fabs(kept[1].w), 0.01);
  EXPECT_GT(std::fabs(kept[1].w), std::fabs(kept[0].w));
}

// The diagram's stations through the components: the column's moment runs
// straight from the base moment to minus the corner moment.
TEST_F(PortalFrameResults, ColumnMomentDiagram)
{
  const double sway = 20e3;
  BuildPortal(sway);
  SolveAndRead();
  CFemViewSetting settings;
  settings.BeamResultStyle.DiagramScale = 1.0;
  TBeam& column = *m_model->GetBeams()[0];
  TBeamValue* moment = TBeamValue::Get(kMomentM1);
  int count = 0;
  ASSERT_NE(moment->Evaluate(column, &count, settings), 0);
  ASSERT_GE(count, 3);
  const SResultBuffers& b = GetResultBuffers();
  const double unit = std::fabs(GetDisplayUnitFactor(moment->m_unitKind));
  const double length = GetDisplayUnitFactor(0);
  const double first = b.upper[0] / unit;
  EXPECT_NEAR(std::fabs(first), BaseMoment(sway), 0.005 * BaseMoment(sway));
  EXPECT_EQ(b.stations[0], 0.0);
  EXPECT_NEAR(b.stations[count - 1], kHeight * length, 1e-12);
  const double corner = sway * kHeight / 2.0 - BaseMoment(sway);
  EXPECT_NEAR(b.upper[count - 1] / unit, -first * corner / BaseMoment(sway), 0.01 * corner);
  for (int i = 0; i < count; ++i) {
    const double x = b.stations[i] / length;
    const double straight = first + (b.upper[count - 1] / unit - first) * x / kHeight;
    EXPECT_NEAR(b.upper[i] / unit, straight, 1e-6 * std::fabs(first)) << i;
  }
}

// A new analysis changes the results under the same cases and beams: the
// extreme-value manager must not answer from the last one's blocks, nor
// from a result file that was closed.
TEST_F(PortalFrameResults, NewResultsRenewTheBeamExtremes)
{
  BuildPortal(20e3);
  TFilterTarq* filter = SolveAndRead();
  TMaxMinManager* manager = m_model->GetBeamMaxMinManager();
  ASSERT_NE(manager, nullptr);
  TElementValue* moment = TBeamValue::Get(kMomentM1);
  auto largest = [&] {
    double max = 0, min = 0;
    int maxAt = -1, minAt = -1;
    manager->GetExtremes(moment, &max, &min, &maxAt, &minAt);
    return std::max(std::fabs(max), std::fabs(min));
  };
  const double first = largest();
  EXPECT_NEAR(first, BaseMoment(20e3), 0.005 * BaseMoment(20e3));

  // Twice the sway load, solved into the same file and opened again.
  double force[3] = {double(1 << 0), 1.0, 20e3};
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, 1, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
  ASSERT_EQ(filter->CloseResults(), 1);
  EXPECT_EQ(largest(), 0.0);
  ASSERT_EQ(filter->SetProblem(kLinearStatic, 0xffff), 1);
  ASSERT_EQ(filter->SolveProblem(m_path), 1);
  ASSERT_EQ(filter->OpenResultFileForType(m_path), 1);
  EXPECT_NEAR(largest(), 2.0 * first, 1e-6 * first);
}

} // namespace

namespace {

constexpr int kBrickKind = 3;

// Plates of 3, 4, 6, 8 or 9 nodes and bricks of 4, 6 or 8 are read; an
// element slot never connected refuses the model with the element's
// number. Any other count the library itself refuses when it is given.
TEST_F(FilterTarqTest, ElementNodeCounts)
{
  const struct {
    int kind, nodes;
    bool read;
    const char* trace;
  } cases[] = {
      {kPlateKind, 3, true, ""},
      {kPlateKind, 4, true, ""},
      {kPlateKind, 9, true, ""},
      {kPlateKind, 5, false, "\r\nIl plate 2 ha nodi non validi"},
      {kPlateKind, 40, false, "\r\nIl plate 2 ha nodi non validi"},
      {kPlateKind, 0, false, "\r\nIl plate 2 ha nodi non validi"},
      {kBrickKind, 4, true, ""},
      {kBrickKind, 8, true, ""},
      {kBrickKind, 5, false, "\r\nIl brick 2 ha nodi non validi"},
      {kBrickKind, 9, false, "\r\nIl brick 2 ha nodi non validi"},
      {kBrickKind, 40, false, "\r\nIl brick 2 ha nodi non validi"},
      {kBeamKind, 4, false, "\r\nIl beam 2 ha nodi non validi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.nodes));
    m_model.reset();
    ASSERT_EQ(ModelAPI_Init(), 0);
    constexpr int kNodes = 27;
    ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, kNodes), 0);
    for (int i = 0; i < kNodes; ++i) {
      double xyz[3] = {double(i % 3), double(i / 3 % 3), double(i / 9)};
      ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
    }
    // Element 1 (shown as 2) carries the count under test; 0 leaves it
    // unconnected.
    int property = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(c.kind, &property, &index), 0);
    if (c.kind != kBeamKind) {
      ASSERT_EQ(ModelAPI_SetNumElement(c.kind, 2), 0);
    }
    const int plain = c.kind == kPlateKind ? 4 : c.kind == kBrickKind ? 8 : 2;
    std::vector<int> nodes(size_t(std::max(plain, c.nodes)));
    for (size_t k = 0; k < nodes.size(); ++k)
      nodes[k] = int(k % kNodes);
    ASSERT_EQ(ModelAPI_SetElemConnection(c.kind, 0, plain, nodes.data()), 0);
    if (c.nodes > 0) {
      const int code = ModelAPI_SetElemConnection(c.kind, 1, c.nodes, nodes.data());
      if (!c.read) {
        EXPECT_EQ(code, 7);
        continue;
      }
      ASSERT_EQ(code, 0);
    }
    for (int e = 0; e < 2; ++e)
      ASSERT_EQ(ModelAPI_SetElementProperty(c.kind, e, index), 0);
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);

    Platform::ScopedTraceRecorder trace;
    TFilterTarq* filter = Attach();
    ASSERT_EQ(filter->ReadModel(), c.read ? 1 : 0);
    if (!c.read) {
      ASSERT_FALSE(trace.sink.lines.empty());
      EXPECT_EQ(trace.sink.lines.back(), c.trace);
      continue;
    }
    EXPECT_TRUE(trace.sink.lines.empty());
    const TFemElement* second = c.kind == kPlateKind
                                    ? static_cast<const TFemElement*>(m_model->GetPlates().at(1))
                                    : m_model->GetBricks().at(1);
    EXPECT_EQ(second->GetNodeCount(), c.nodes);
  }
}

// A nine-node plate as the library numbers it (corner, mid-side node,
// corner, ..., centre last): read through the filter, its outline runs
// around the square without crossing itself, and its centre is node 8.
TEST_F(FilterTarqTest, NineNodePlateOutlineRunsAroundItsSquare)
{
  // Library order on the 2 x 2 square: (0,0) (1,0) (2,0) (2,1) (2,2) (1,2)
  // (0,2) (0,1), then (1,1).
  const double xy[9][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 9), 0);
  for (int i = 0; i < 9; ++i) {
    double p[3] = {xy[i][0], xy[i][1], 0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(i, p), 0);
  }
  int property = 0, index = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kPlateKind, &property, &index), 0);
  ASSERT_EQ(ModelAPI_SetNumElement(kPlateKind, 1), 0);
  int nodes[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(ModelAPI_SetElemConnection(kPlateKind, 0, 9, nodes), 0);
  ASSERT_EQ(ModelAPI_SetElementProperty(kPlateKind, 0, index), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  ASSERT_EQ(Attach()->ReadModel(), 1);
  TPlate* plate = m_model->GetPlates().at(0);
  ASSERT_EQ(plate->GetNodeCount(), 9);
  std::vector<T3DPoint> points;
  for (int i = 0; i < 9; ++i)
    points.push_back(plate->GetNode(i)->GetPosition());
  const auto order = TPlate::GetBoundaryOrder(9);
  ASSERT_EQ(order.size(), 8u);
  for (size_t k = 0; k < order.size(); ++k) {
    const T3DPoint& a = points[size_t(order[k])];
    const T3DPoint& b = points[size_t(order[(k + 1) % order.size()])];
    EXPECT_DOUBLE_EQ(a.Subtract(b).Length(), 1.0) << "outline step " << k;
  }
  const T3DPoint centre = TPlate::GetShapeCentre(points);
  EXPECT_DOUBLE_EQ(centre.x, 1.0);
  EXPECT_DOUBLE_EQ(centre.y, 1.0);
}

// One Hexa8 cube of side 2 m, held sideways and standing on its base,
// 400 kN down on its top: a uniform vertical stress of -P / A (Poisson's
// ratio 0) read through the filter for the load case, nothing for a
// combination.
TEST_F(FilterTarqTest, BrickStressUnderUniformLoad)
{
  const double side = 2.0, load = 4e5;
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 8), 0);
  for (int i = 0; i < 8; ++i) {
    double xyz[3] = {side * double(i == 1 || i == 2 || i == 5 || i == 6),
                     side * double(i == 2 || i == 3 || i == 6 || i == 7), side * double(i >= 4)};
    ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
  }
  ASSERT_EQ(ModelAPI_SetNumElement(kBrickKind, 1), 0);
  int corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(ModelAPI_SetElemConnection(kBrickKind, 0, 8, corners), 0);
  int id = 0, index = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBrickKind, &id, &index), 0);
  std::vector<double> material(128, 0.0);
  material[0] = 3e10;
  ASSERT_EQ(ModelAPI_SetBrickProperty(index, material.data()), 0);
  ASSERT_EQ(ModelAPI_SetElementProperty(kBrickKind, 0, index), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  for (int n = 0; n < 8; ++n) {
    Restrain(n, n < 4 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1});
    if (n >= 4) {
      double force[3] = {double(1 << 2), 1.0, -load / 4};
      ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, n, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
    }
  }
  TFilterTarq* filter = SolveAndRead();
  ASSERT_EQ(m_model->GetBricks().size(), 1u);
  TBrick* brick = m_model->GetBricks()[0];
  // Sub-type 2: the tensor in global axes; kind 1: its mean.
  int points = 0, perPoint = 0;
  std::vector<double> values(4096, 7.0);
  ASSERT_EQ(filter->ReadBrickResults(brick, 0, 2, 1, &points, &perPoint, values.data()), 1);
  ASSERT_GE(points * perPoint, 6);
  const double stress = -load / (side * side);
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(values[size_t(k)], k == 2 ? stress : 0.0, 1e-6 * load) << k;
  EXPECT_TRUE(m_messages.entries.empty());

  TCombiManager* cases = m_model->GetLoadCaseManager(1);
  ASSERT_GE(cases->AddCombination("Cmb"), 0);
  cases->SetCurrentKind(1);
  cases->SetCurrentIndex(0);
  EXPECT_EQ(filter->ReadBrickResults(brick, 0, 2, 1, &points, &perPoint, values.data()), 0);
}

} // namespace

namespace {

// A 6 m cantilever carrying n equal point loads P at (i + 1/2) L / n: its
// root moment is n P L / 2, found at the root. Each load is a station on
// both of its sides, merged with the uniform stations asked for (2 by the
// extremes, 9 by the diagram component); past the library's room for
// stations the beam reads nothing, and nothing is written past the
// filter's buffers or the components' station buffers.
using BeamStations = SlabComponents;

TEST_F(BeamStations, StationsOfManyPointLoads)
{
  const double span = 6.0, load = 1e3;
  const struct {
    int loads;
    bool fits, drawn;
  } cases[] = {
      {10, true, true}, {251, true, true}, {252, true, false}, {255, false, false}, {300, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loads);
    // The last model's filter lets the library go with it.
    m_model.reset();
    ASSERT_EQ(ModelAPI_Init(), 0);
    BuildFrame({{0, 0, 0}, {span, 0, 0}}, {{0, 1}}, 0.01, 1e-4, 200e9);
    Restrain(0, {0, 1, 2, 3, 4, 5});
    constexpr int kBeamPointForce = 5;
    for (int i = 0; i < c.loads; ++i) {
      double values[4] = {0, 0, -load, (i + 0.5) / c.loads};
      bool global[2] = {true, false};
      int id = 0;
      ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 0, kBeamPointForce, 0, 0, values, global, 0, &id), 0);
    }
    m_messages.entries.clear();
    TFilterTarq* filter = SolveAndRead();
    TBeam* beam = m_model->GetBeams()[0];
    double most = 0, least = 0, atMost = -1, atLeast = -1;
    const int read = filter->ReadBeamResultsAt(beam, 1, 1, &most, &atMost) &&
                     filter->ReadBeamResultsAt(beam, 1, 0, &least, &atLeast);
    std::vector<double> positions(ModelAPI_MaxBeamStations), upper(6 * positions.size()), lower(upper.size());
    int count = 0;
    const int diagram =
        filter->ReadBeamResults(beam, 2, &count, positions.data(), upper.data(), lower.data());
    CFemViewSetting settings;
    int shown = 0;
    const int drawn = TBeamValue::Get(kMomentM1)->Evaluate(*beam, &shown, settings);
    ASSERT_EQ(read, c.fits ? 1 : 0);
    ASSERT_EQ(diagram, c.fits ? 1 : 0);
    EXPECT_EQ(drawn != 0, c.drawn);
    EXPECT_EQ(m_messages.entries.empty(), c.drawn);
    if (!c.fits) {
      ASSERT_FALSE(m_messages.entries.empty());
      EXPECT_EQ(m_messages.entries.back().text, "Errore nella lettura dei risultati. Elemento 0");
      continue;
    }
    EXPECT_EQ(count, 2 * c.loads + 3);
    const bool hogging = std::fabs(least) > std::fabs(most);
    EXPECT_NEAR(std::fabs(hogging ? least : most), c.loads * load * span / 2.0, 1e-6 * c.loads * load);
    EXPECT_EQ(hogging ? atLeast : atMost, 0.0);
  }
}

} // namespace

// A simply supported 6 m steel beam under 20 kN/m, the I 0.3 x 0.15 x
// 0.0107 x 0.0071 (W1 5.33266e-4 m3, I11 7.99899e-5 m4, first moment at the
// centroid 3.01049e-4 m3): M = qL^2/8 = 90 kNm at mid-span, V = qL/2 = 60 kN
// at the support. EN 1993-1-1 6.2.5 gives the elastic bending stress
// M/W = 168.77 MPa, (6.20) the shear stress V S / (I t_w) = 31.80 MPa. The
// steel member's checks reach the solver's forces and the steel section.
TEST_F(FilterTarqTest, MemberStressesMatchHandCalculation)
{
  const double q = 20e3, inertia = 7.99899e-5;
  // The load runs along global Y, the beam's axis 2, in which the
  // section's depth lies: the web stands in the plane of the load.
  BuildSimpleSpan(5.18806e-3, inertia, 210e9, 1, q);
  SolveAndRead();
  EnsureGeometryClassManager();
  RegisterSteelSectionClasses();
  ISectionStressEvaluator* const previous = TSection::s_stressEvaluator;
  InstallSectionStressEvaluator();
  std::unique_ptr<TSteelSection> section = CreateSteelSection(CreateDefaultSteelRegion(REGION_I));
  section->SetDimensions(0.3, 0.15, 0.0107, 0.0107, 0.0071, 0.15);
  const int property = m_model->AddBeamProperty(kNewPropertyNumber);
  m_model->FindBeamProperty(property, 0)->SetSection(section.get());
  const TBeam* source = m_model->GetBeams()[0];
  TSteelBeam steel(source->m_startNode, source->m_endNode, source->m_refNode, property, source->m_releases,
                   source->m_angle);
  steel.SetNumber(source->GetNumber());
  steel.ComputeLength();
  steel.ComputeLocalAxes();

  // The larger in size of the largest and smallest bending stress at
  // mid-span, and the shear stress at the centroid at the support; -1 when
  // a check fails.
  const auto stresses = [](TPostBeam& beam) {
    std::pair<double, double> out{0, 0};
    for (int which : {0, 1}) {
      T2DPoint point;
      double value = 0;
      if (beam.VerifySectionComponentAt("Sigma fles.2", which, 3.0, point, value) != 0)
        return std::pair<double, double>{-1, -1};
      out.first = std::max(out.first, std::fabs(value));
    }
    if (beam.VerifySectionAt("Tau V2", 0.0, T2DPoint(0, 0), out.second) != 0)
      return std::pair<double, double>{-1, -1};
    out.second = std::fabs(out.second);
    return out;
  };
  const auto [bending, shear] = stresses(steel);
  EXPECT_NEAR(bending, 168.77e6, 0.005 * 168.77e6);
  EXPECT_NEAR(shear, 31.80e6, 0.005 * 31.80e6);

  // Flexural buckling (EN 1993-1-1 6.3.1.3): the span's buckling length,
  // 6 m in both planes as the engineer sets it on this 3 m element of the
  // simply supported span, over the section's radii of gyration;
  // lambda-bar = lambda / (93.9 eps) for S275.
  for (int plane : {0, 1})
    steel.SetBucklingLength(6.0, plane);
  const double lambda1 = 93.9 * std::sqrt(235.0 / 275.0);
  const double minor = steel.GetBucklingLength(0) / std::sqrt(section->GetI22() / section->GetArea());
  const double major = steel.GetBucklingLength(1) / std::sqrt(section->GetI11() / section->GetArea());
  EXPECT_NEAR(minor, 176.04, 0.005 * 176.04);
  EXPECT_NEAR(major, 48.32, 0.005 * 48.32);
  EXPECT_NEAR(minor / lambda1, 2.028, 0.005 * 2.028);
  EXPECT_NEAR(major / lambda1, 0.557, 0.005 * 0.557);

  // The gross 0.3 x 0.5 rectangle of a concrete member on the same span
  // (EN 1992-1-1): M/W = 7.2 MPa, above f_ctm of C30/37, and 1.5 V/A =
  // 0.6 MPa at the centroid. Without a verification record deciding, the
  // post-processing beam's own check answers.
  std::unique_ptr<TSteelSection> rectangle = CreateSteelSection(CreateDefaultSteelRegion(REGION_RECT_SOLID));
  rectangle->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  const int gross = m_model->AddBeamProperty(kNewPropertyNumber);
  m_model->FindBeamProperty(gross, 0)->SetSection(rectangle.get());
  TPostBeam concrete(source->m_startNode, source->m_endNode, source->m_refNode, gross, source->m_releases,
                     source->m_angle);
  concrete.SetNumber(source->GetNumber());
  concrete.ComputeLength();
  concrete.ComputeLocalAxes();
  const auto [grossBending, grossShear] = stresses(concrete);
  EXPECT_NEAR(grossBending, 7.2e6, 0.005 * 7.2e6);
  EXPECT_NEAR(grossShear, 0.6e6, 0.005 * 0.6e6);
  TSection::s_stressEvaluator = previous;
}
