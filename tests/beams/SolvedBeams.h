// Concrete beams solved by TarqSolver and read through one of the program's
// filters (its own, or the outside solver's on the stand-in library that
// answers with TarqSolver) into a post-processing model, designed by the model's active design code
// (Eurocode 2, created from the registry) under an envelope the filter
// builds from the two solved load cases.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "BeamFixture.h"
#include "RodFixture.h"
#include "beams/ConcreteDesignCodes.h"
#include "femodel/CombiManager.h"
#include "femodel/DesignComponentMap.h"
#include "femodel/ExtBeamData.h"
#include "foundation/GlobalVertical.h"
#include "femodel/PostModelFem.h"
#include "filters/FilterSt7.h"
#include "filters/FilterTarq.h"
#include "materials/Concrete.h"
#include "materials/MaterialCatalogues.h"
#include "materials/Reinforcement.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ShearResistance.h"
#include "results/ResultTables.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "solver/core/TarqSolver.h"
#include "support/ScopedProfile.h"
#include "tests/femodel/MaterialClassesTest.h"
#include "tests/filters/NodeRestraint.h"
#include "tests/filters/St7SideTable.h"

constexpr int kNodeKind = 0, kBeamKind = 1, kBeamDistForce = 6, kGlobal = 128;
constexpr double kG = 10e3, kQ = 15e3; // N/m
constexpr double kModulus = 3e10;
const double kPi = std::acos(-1.0);

// The library's rectangle (section type 3): D along local axis 2, B along
// axis 1; the beam turned about its axis by the angle (radians).
struct SSolverSection {
  double D = 0.5, B = 0.3, angle = kPi / 2;
  // A load of case 0 across the vertical plane, N/m along -Y.
  double sideways = 0;
  // Case 0 down on every span and case 1 down and sideways on the first,
  // N/m.
  double down = kG, downQ = kQ, sidewaysQ = 0;
};

// The road the results come by: the program's own filter, or the outside
// solver's filter on its stand-in, whose moments are the solver's or the
// opposite (its side table's "moments-reversed"), or whose files leave the
// shears out, so that the moments' sense cannot be told.
enum class ERoad { Tarq, St7, St7Reversed, St7WithoutShears };

inline const char* RoadName(ERoad road)
{
  static const char* const names[] = {"tarq", "st7", "st7reversed", "st7withoutshears"};
  return names[int(road)];
}

// Each row of a table on every road: the in-house filter's, then the
// outside solver's with its moments either way round (and, when asked,
// its file without shears), the road named after the row.
template <class Row, size_t N>
std::vector<Row> OnEveryRoad(const Row (&rows)[N], std::initializer_list<ERoad> roads = {
                                                       ERoad::Tarq, ERoad::St7, ERoad::St7Reversed})
{
  std::vector<Row> cases;
  for (const ERoad road : roads)
    for (Row row : rows) {
      if (road != ERoad::Tarq)
        row.what += std::string("_") + RoadName(road);
      row.road = road;
      cases.push_back(row);
    }
  return cases;
}

// Spans along X, one element each, on a pin and rollers, of a concrete
// modulus; case 0 kG on every span, case 1 kQ on the first, both
// downwards; case 0 also the shape's sideways load, if any. The model is saved and read again, so that the
// library works its section values out from D and B itself.
inline void BuildSpans(const std::vector<double>& spans, const SSolverSection& shape,
                       const std::string& scratch)
{
  const int nodes = int(spans.size()) + 1;
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, nodes), 0);
  double at = 0;
  for (int i = 0; i < nodes; ++i) {
    double xyz[3] = {at, 0, 0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
    if (i < int(spans.size()))
      at += spans[size_t(i)];
  }
  ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, int(spans.size())), 0);
  int id = 0, index = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &index), 0);
  std::vector<double> section(32, 0.0), material(128, 0.0);
  section[11] = shape.D;
  section[12] = shape.B;
  material[0] = kModulus;
  material[1] = 0.2;
  material[3] = kModulus / 2.4;
  ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, 3, section.data(), material.data()), 0);
  for (int e = 0; e < int(spans.size()); ++e) {
    int ends[2] = {e, e + 1};
    ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, e, 2, ends), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, e, index), 0);
    if (shape.angle != 0) {
      double angle[12] = {shape.angle};
      bool flags[12] = {};
      ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, e, 0, 0, 0, angle, flags, 0, &id), 0);
    }
  }
  RestrainNode(0, {0, 1, 2, 3});
  for (int i = 1; i < nodes; ++i)
    RestrainNode(i, {1, 2});
  ASSERT_EQ(ModelAPI_SetNumLoadCase(2), 0);
  ASSERT_EQ(ModelAPI_SetLoadCaseName(0, "G"), 0);
  ASSERT_EQ(ModelAPI_SetLoadCaseName(1, "Q"), 0);
  auto load = [&](int beam, int loadCase, double q, int axis = 2) {
    double values[5] = {double(kGlobal + axis), -q, -q, 0, 0};
    ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, beam, kBeamDistForce, 0, loadCase, values, nullptr, 0, &id),
              0);
  };
  for (int e = 0; e < int(spans.size()); ++e) {
    if (shape.down != 0)
      load(e, 0, shape.down);
    if (shape.sideways != 0)
      load(e, 0, shape.sideways, 1);
  }
  if (shape.downQ != 0)
    load(0, 1, shape.downQ);
  if (shape.sidewaysQ != 0)
    load(0, 1, shape.sidewaysQ, 1);
  ASSERT_EQ(ModelAPI_Save(scratch.c_str(), 0), 0);
  ASSERT_EQ(ModelAPI_Init(), 0);
  ASSERT_EQ(ModelAPI_Load(scratch.c_str(), 0), 0);
}

inline int CatalogueIndex(const CElementCatalogue& catalogue, const std::string& name)
{
  for (int i = 0; i < catalogue.GetItemCount(); ++i)
    if (catalogue.GetElementAt(i)->m_name == name)
      return i;
  return -1;
}

// V_Rd,c of EN 1992-1-1 (6.2.a, 6.2.b) without axial force, N.
inline double ConcreteShear(double bw, double d, double asl, double fck, double gammaC)
{
  const double k = std::min(1 + std::sqrt(200 / (d * 1000)), 2.0);
  const double rho = std::min(asl / (bw * d), 0.02);
  return std::max(0.18 / gammaC * k * std::cbrt(100 * rho * fck), 0.035 * std::pow(k, 1.5) * std::sqrt(fck)) *
         1e6 * bw * d;
}

// A row of bars over a span: side code and its bars in the section.
struct SBarRow {
  int side;
  std::vector<SRodDef> bars;
};

// 3 bars of 16 mm at the bottom, 2 of 12 mm at the top of a section h
// deep and b wide whose top face lies the way `up` points in section
// coordinates: bar centres 38 and 36 mm from the faces, the same from the
// sides.
inline std::vector<SBarRow> UnequalBars(const T2DPoint& up = {0, 1}, double h = 0.5, double b = 0.3)
{
  const T2DPoint across(up.y, -up.x);
  auto at = [&](double along, double side) {
    return T2DPoint(along * up.x + side * across.x, along * up.y + side * across.y);
  };
  auto bar = [](const T2DPoint& p, int diameter, int key) { return Bar(p.x, p.y, diameter, key); };
  const double bottom = -(h / 2 - 0.038), top = h / 2 - 0.036;
  const double outer = b / 2 - 0.038, topOuter = b / 2 - 0.036;
  return {
      {0x8001,
       {bar(at(bottom, -outer), 16, 0x8001 << 16), bar(at(bottom, 0), 16, 0x8001 << 16 | 1),
        bar(at(bottom, outer), 16, 0x8001 << 16 | 2)}},
      {0x8000, {bar(at(top, -topOuter), 12, 0x8000 << 16), bar(at(top, topOuter), 12, 0x8000 << 16 | 1)}}};
}

class SolvedGoverningForces : public MaterialClassesTest {
protected:
  void SetUp() override
  {
    MaterialClassesTest::SetUp();
    // The model's vertical is Z, as the loads take it, whatever a model
    // opened before left.
    m_previousVertical = GetGlobalVertical();
    GetGlobalVertical() = T3DPoint(0, 0, 1);
    RegisterPostBeamClasses();
    RegisterPostModelClass();
    RegisterConcreteBeamClasses();
    RegisterResultComponents();
    BuildDefaultConcreteCatalogue();
    BuildDefaultReinforcementCatalogue();
    m_previousSink = Platform::SetMessageSink(&m_messages);
    ASSERT_EQ(ModelAPI_Init(), 0);
    m_base = (std::filesystem::temp_directory_path() / ("governing_" + std::to_string(::getpid()))).string();
  }
  void TearDown() override
  {
    if (m_model && m_model->GetDesignCode(0))
      m_model->GetDesignCode(0)->Activate(-1);
    // The outside solver's model is closed on the stand-in's slot.
    if (auto* st7 = dynamic_cast<TFilterSt7*>(m_filter); st7 && m_model) {
      st7->CloseResults();
      st7->CloseModel();
    }
    // The model deletes the beams it read; the bars' part outlives it (a
    // beam lets go of its bars when it goes).
    m_model.reset();
    m_filter = nullptr;
    m_beams.clear();
    m_side.reset();
    m_profile.reset();
    m_rods.reset();
    m_document.reset();
    SetSectionCheckerSource(nullptr);
    SetCurrentModelFem(nullptr);
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    for (const char* extension : {".lsr", "..env", ".txt", ".st7", ".lsa"})
      std::filesystem::remove(m_base + extension);
    Platform::SetMessageSink(m_previousSink);
    FreeResultComponents();
    GetGlobalVertical() = m_previousVertical;
    MaterialClassesTest::TearDown();
  }

  // The spans solved by TarqSolver and read through the filter into a
  // post-processing model whose concrete beams, of the library's section
  // (0.30 x 0.50 standing upright unless told), Rck30 and B450C, get the
  // bars over their length; the program's EC2 code, from the registry,
  // active; the envelope 1.35 G (1.0 where it helps) + 1.5 Q built by the
  // filter and current.
  void SolveAndDesign(const std::vector<double>& spans, const std::vector<SBarRow>& bars,
                      const SSolverSection& shape = {}, ERoad road = ERoad::Tarq)
  {
    BuildSpans(spans, shape, m_base + ".txt");
    if (HasFatalFailure())
      return;
    m_document = std::make_unique<MapDocument>();
    m_rods = std::make_unique<TLinearPart>(0, "Travata", 1, 0);
    m_model = std::make_unique<TPostModelFem>();
    TPostModelFem& model = *m_model;
    model.SetOwnershipMask(model.GetOwnershipMask() | fmNodes | fmBeams);
    model.Init(m_base);
    if (road == ERoad::Tarq) {
      auto owned = std::make_unique<TFilterTarq>();
      TFilterTarq* filter = owned.get();
      m_filter = filter;
      ASSERT_EQ(model.SetFilter(std::move(owned), 1), 1);
      ASSERT_EQ(filter->ReadModel(), 1);
      ASSERT_EQ(filter->SetProblem(kLinearStatic, 0xffff), 1);
      ASSERT_EQ(filter->SolveProblem(m_base + ".lsr"), 1);
      ASSERT_EQ(filter->OpenResultFileForType(m_base + ".lsr"), 1);
      ASSERT_EQ(filter->ReadLoadCaseTitles(nullptr, 0), 1);
    } else {
      // The outside solver's model file and its solved results, opened by
      // its filter through the stand-in library.
      ASSERT_EQ(ModelAPI_Save((m_base + ".st7").c_str(), 0), 0);
      ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
      ASSERT_EQ(ModelAPI_SolveProblem((m_base + ".lsa").c_str()), 0);
      ASSERT_EQ(ModelAPI_Close(), 0);
      m_profile = std::make_unique<TestSupport::ScopedProfile>("SolvedBeams");
      ASSERT_TRUE(Platform::WriteProfileInt("Product", "Straus7", 2));
      ASSERT_TRUE(Platform::WriteProfileString("Straus7_Custom", "BinPath", ST7_TEST_LIBRARY_DIR));
      m_side = std::make_unique<SideTable>(road == ERoad::St7Reversed        ? "moments-reversed"
                                           : road == ERoad::St7WithoutShears ? "shears-cleared"
                                                                             : "");
      ASSERT_TRUE(m_side->Ready());
      auto owned = std::make_unique<TFilterSt7>();
      TFilterSt7* filter = owned.get();
      m_filter = filter;
      ASSERT_EQ(model.SetFilter(std::move(owned), 1), 1);
      ASSERT_EQ(filter->LoadModel(m_base + ".st7", 0xFF), 1);
      ASSERT_EQ(filter->OpenResults(kLinearStatic), 1);
      ASSERT_EQ(filter->ReadLoadCaseTitles(model.GetLoadCaseManager(1), 0), 1);
    }
    SetCurrentModelFem(&model);
    ASSERT_EQ(model.ConvertBeamsByMaterial(), 1);
    ASSERT_EQ(model.GetBeams().size(), spans.size());
    m_beams.clear();
    for (TBeam* beam : model.GetBeams()) {
      m_beams.push_back(dynamic_cast<TConcreteBeam*>(beam));
      ASSERT_NE(m_beams.back(), nullptr) << "a concrete modulus makes a concrete beam";
    }

    RegisterConcreteDesignCodes();
    ASSERT_EQ(model.CreateDesignCodes({RUNTIME_CLASS(TConcreteCodeEC2)}), 1);
    ASSERT_EQ(model.InitDesignCodes(), 1);
    model.SetActiveReferenceRule(0);
    ASSERT_NE(GetModelReferenceRule(), nullptr);

    // The filter makes the library's rectangle with B along x (local axis
    // 1) and D along y; the concrete section takes the same.
    {
      TSection* converted = m_beams[0]->GetProperty()->GetSection();
      TPolygonArray* outline =
          converted && converted->GetRegion() ? converted->GetRegion()->GetOutline() : nullptr;
      ASSERT_TRUE(outline && !outline->empty() && outline->front());
      T2DPoint lo(1e9, 1e9), hi(-1e9, -1e9);
      for (const T2DPoint& p : *outline->front()) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      ASSERT_NEAR(hi.x - lo.x, shape.B, 1e-12);
      ASSERT_NEAR(hi.y - lo.y, shape.D, 1e-12);
    }
    GiveConcreteSection(*m_beams[0], shape.B, shape.D);
    for (TConcreteBeam* beam : m_beams) {
      beam->SetExtBeamData(0, std::make_unique<TExtConcreteBeamData>());
      beam->m_concreteIndex = CatalogueIndex(TheConcreteCatalogue(), "Rck30");
      beam->m_reinforcementIndex = CatalogueIndex(TheReinforcementCatalogue(), "B450C");
      T3DPoint start;
      beam->GetEndPoint(start, 0);
      T3DFrame frame;
      frame.SetFromThreePoints(start, start.Add(beam->GetLocalAxis(0)), start.Add(beam->GetLocalAxis(1)));
      for (const SBarRow& row : bars) {
        auto rod = StraightRod(0, beam->GetLength(), row.bars, frame);
        rod->SideCode = row.side;
        rod->SetOwnerBeam(beam);
        beam->AddLink(rod.get(), 1);
        m_rods->AddEntity(rod.release());
      }
    }

    m_cases = model.GetLoadCaseManager(1);
    ASSERT_EQ(m_cases->GetLoadCaseCount(), 2);
    auto envelope = std::make_unique<TEnvelopeCase>();
    envelope->m_items.resize(2);
    envelope->m_items[0].permanent = 1;
    envelope->m_items[0].factor = 1.35;
    envelope->m_items[0].secondFactor = 1.0;
    envelope->m_items[0].caseIndex = 0;
    envelope->m_items[1].factor = 1.5;
    envelope->m_items[1].caseIndex = 1;
    m_cases->AddEnvelope("SLU", std::move(envelope));
    ASSERT_EQ(m_cases->BuildEnvelopeFiles(0), 1);
    ASSERT_EQ(m_filter->MergeCombinationFiles(), 1);
    m_cases->SetCurrentKind(2);
    m_cases->SetCurrentIndex(0);
  }

  // Lays the beam's bars and stirrups out at x and asks the active code's
  // checker for the shear resistance there: the resistance, the section
  // the checker measured and its concrete.
  void ShearAt(TConcreteBeam& beam, double x, double& resistance, SShearSection& measured,
               const TConcrete*& concrete)
  {
    ASSERT_TRUE(beam.GetRodPositionsAt(x, true, false));
    beam.PrepareSectionStirrupsAt(x);
    TConcreteSection* section = beam.GetConcreteSection();
    TDesignCodeScope scope(section, static_cast<IConcreteCheckBeam*>(&beam), nullptr);
    auto* checker = dynamic_cast<TXS_ConcreteDataEC2*>(scope.GetChecker());
    ASSERT_NE(checker, nullptr);
    double negative = 0;
    ASSERT_EQ(section->QueryCheckerPair(&resistance, &negative), 1);
    measured = checker->GetShearSection();
    concrete = checker->GetConcrete();
  }
  void ShearAt(TConcreteBeam& beam, double x, double& resistance, SShearSection& measured)
  {
    const TConcrete* concrete = nullptr;
    ShearAt(beam, x, resistance, measured, concrete);
  }

  Platform::RecordingMessageSink m_messages;
  Platform::MessageSink* m_previousSink = nullptr;
  T3DPoint m_previousVertical;
  std::string m_base;
  std::unique_ptr<MapDocument> m_document;
  std::unique_ptr<TLinearPart> m_rods;
  std::unique_ptr<TPostModelFem> m_model;
  std::unique_ptr<TestSupport::ScopedProfile> m_profile;
  std::unique_ptr<SideTable> m_side;
  TEnvelopeFilterFem* m_filter = nullptr;
  std::vector<TConcreteBeam*> m_beams;
  TCombiManager* m_cases = nullptr;
};
