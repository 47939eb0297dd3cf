// Project files against the files tests/data/slab/make_projects.py writes
// from the record layouts and catalogue tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "slab/InputLimits.h"
#include "slab/ProjectFile.h"
#include "slab/ProjectFileVersion.h"
#include "support/ScratchFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kFreshDate = 1765584000;
constexpr std::int64_t kStoredDate = 1600000000;
constexpr std::int64_t kFileTime = 1234567890;
constexpr const char* kPath = "/home/engineer/warehouse.mrd";

Bytes ReadData(const std::string& name)
{
  std::ifstream in(std::string(MIRANDEL_TEST_DATA) + "/slab/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void PutInt(Bytes& b, size_t at, std::int32_t v)
{
  std::memcpy(&b.at(at + 3) - 3, &v, 4);
}
void PutDouble(Bytes& b, size_t at, double v)
{
  std::memcpy(&b.at(at + 7) - 7, &v, 8);
}

size_t RecordSize(CObject& object)
{
  CArchive ar;
  object.Serialize(ar);
  return ar.Bytes().size();
}

// The program as the main dialog starts it: S.I. units, catalogues and
// standard lists fresh, a model with its defaults and section.
class ProjectFile : public ::testing::Test {
protected:
  ProjectFile()
  {
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
    ReleaseSlabStandards();
    SetUnitSystem(kStandardEC2, m_units, m_pressure);
    m_previousSink = Platform::SetMessageSink(&m_messages);
    FreshModel(m_model);
  }
  ~ProjectFile() override
  {
    Platform::SetMessageSink(m_previousSink);
    SetProjectFileVersion(kProjectFileVersion);
  }

  void FreshModel(TOrvnModel& model)
  {
    model.Standard = kStandardEC2;
    for (TOrvnWireNet* net : {&model.TopNet, &model.BottomNet}) {
      net->Diameter = 6.0;
      net->Spacing = 0.2;
    }
    model.RebuildSection(true);
    model.SetDefaultValues();
    model.RebuildSection(false);
    std::vector<TOrvnConcrete*> concretes;
    std::vector<TOrvnSteel*> steels;
    model.GetStandard()->GetMaterialLists(concretes, steels);
    model.Date = kFreshDate;
  }

  Bytes Save(TOrvnModel& model) { return WriteProjectBytes(model, Context()); }
  EProjectRead Open(const Bytes& bytes, TOrvnModel& model)
  {
    return ReadProjectBytes(bytes, kFileTime, model, Context(), kPath);
  }
  TProjectContext Context() { return {m_view, m_units, m_pressure}; }

  // Where the load counts begin in a file of the fresh model.
  size_t LoadCountsOffset() { return 13 + 4 + RecordSize(*m_model.GetStandard()) + RecordSize(m_model.Area); }

  TOrvnModel m_model;
  TOrvnViewSetting m_view;
  TAppUnitTables m_units;
  TPressureUnitPair m_pressure;
  Platform::RecordingMessageSink m_messages;
  Platform::MessageSink* m_previousSink = nullptr;
};

TEST_F(ProjectFile, FreshEurocodeProjectSavesTheKnownBytes)
{
  const Bytes expected = ReadData("fresh-ec2.mrd");
  ASSERT_EQ(expected.size(), 1927u);
  const Bytes saved = Save(m_model);
  ASSERT_EQ(saved.size(), expected.size());
  for (size_t i = 0; i < saved.size(); ++i)
    ASSERT_EQ(saved[i], expected[i]) << "first difference at byte " << i;
  EXPECT_DOUBLE_EQ(m_model.Section->PlateThickness, 0.07375);
}

TEST_F(ProjectFile, SavedProjectReopensUnchangedIntoAnotherModel)
{
  const Bytes fresh = ReadData("fresh-ec2.mrd");
  TOrvnModel other;
  ASSERT_EQ(Open(ReadData("v265.mrd"), other), projectRead);
  ASSERT_EQ(Open(fresh, other), projectRead);
  EXPECT_EQ(Save(other), fresh);
  EXPECT_TRUE(m_messages.entries.empty());
}

// The result maps' mesh lines are one bit of the view's flags, stored with
// them: a file from before reads with the lines off, and a project saved
// with them on reopens with them on, its record as long as ever.
TEST_F(ProjectFile, MeshLinesOnResultMapsAreStoredWithTheView)
{
  const Bytes fresh = ReadData("fresh-ec2.mrd");
  for (const char* name : {"fresh-ec2.mrd", "v262.mrd", "v265.mrd"}) {
    m_view.Flags = TOrvnViewSetting::kResultMesh;
    ASSERT_EQ(Open(ReadData(name), m_model), projectRead) << name;
    EXPECT_EQ(m_view.Flags & TOrvnViewSetting::kResultMesh, 0) << name;
  }
  ASSERT_EQ(Open(fresh, m_model), projectRead);
  m_view.Flags |= TOrvnViewSetting::kResultMesh;
  const Bytes saved = Save(m_model);
  EXPECT_EQ(saved.size(), fresh.size());
  m_view.Flags = 0;
  ASSERT_EQ(Open(saved, m_model), projectRead);
  EXPECT_EQ(m_view.Flags, 51 | TOrvnViewSetting::kResultMesh);
}

// Every cut of a file that holds other values than the model is refused
// with nothing changed: model, view, units, soils and standard lists are
// all in what the model saves.
TEST_F(ProjectFile, CutFileChangesNothing)
{
  ASSERT_EQ(Open(ReadData("v265.mrd"), m_model), projectRead);
  const Bytes before = Save(m_model);
  // The older file would also set the date from the file time.
  for (const char* name : {"fresh-ec2.mrd", "v262.mrd"}) {
    const Bytes file = ReadData(name);
    for (size_t cut = 0; cut < file.size(); ++cut) {
      m_messages.entries.clear();
      const Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
      ASSERT_EQ(Open(part, m_model), projectWrongFormat) << name << " " << cut;
      ASSERT_EQ(m_messages.entries.size(), 1u);
      // Said to be cut (a count beyond the cut says the file is damaged
      // there), never to be something else or of another version.
      const std::string& text = m_messages.entries[0].text;
      const bool said = cut == 0 ? text == "The file \"" + std::string(kPath) + "\" is empty."
                                 : text.find(" is cut short: it ends in its ") != std::string::npos ||
                                       text.find(" is damaged in its ") != std::string::npos;
      ASSERT_TRUE(said) << name << " " << cut << ": " << text;
      ASSERT_EQ(text.find("update"), std::string::npos) << text;
      ASSERT_EQ(Save(m_model), before) << name << " changed by a cut after " << cut << " bytes";
    }
  }
}

TEST_F(ProjectFile, RefusedFilesChangeNothing)
{
  const Bytes fresh = ReadData("fresh-ec2.mrd");
  const size_t loads = LoadCountsOffset();
  // The first soil's modulus: after the area's fields, the soil count and
  // two texts "Loose Sand".
  const size_t firstSoilModulus = 13 + 4 + RecordSize(*m_model.GetStandard()) + 68 + 4 + 11 + 11;
  const size_t topNet = loads + 8 + 4 + 8 + 8;
  const size_t unitPairs = fresh.size() - 562;
  const size_t firstDisplay = unitPairs + 4 + 2 + 16;
  const std::string file = "The file \"" + std::string(kPath) + "\"";
  const std::string standard =
      file + " is damaged in its design standard and materials (unknown design standard).";
  const std::string units = file + " is damaged in its units (display unit does not measure its quantity).";
  const std::string wires = file + " is damaged in its wire meshes (wire spacing not positive).";
  const struct {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::string message; // without " It was not opened." after damage
  } cases[] = {
      {"header", [](Bytes& b) { b[8] = 'X'; }, file + " is not a Mirandel project."},
      {"version below 12", [](Bytes& b) { PutInt(b, 9, 11); },
       file + " is a Mirandel project of a format (11) that this version does not read."},
      {"standard 3", [](Bytes& b) { PutInt(b, 13, 3); }, standard},
      {"standard 0", [](Bytes& b) { PutInt(b, 13, 0); }, standard},
      {"negative rack count", [&](Bytes& b) { PutInt(b, loads, -1); },
       file + " is damaged in its racks (negative load count)."},
      {"rack count beyond the file", [&](Bytes& b) { PutInt(b, loads, 100000); },
       file + " is damaged in its racks (count larger than the file)."},
      {"load type 2", [&](Bytes& b) { PutInt(b, loads + 4, 1), PutInt(b, loads + 8, 2); },
       file + " is damaged in its fork-lift loads (unknown load type)."},
      {"soil modulus NaN", [&](Bytes& b) { PutDouble(b, firstSoilModulus, std::nan("")); },
       file + " is damaged in its slab area and soils (soil modulus or stress not positive)."},
      {"soil stress negative", [&](Bytes& b) { PutDouble(b, firstSoilModulus + 8, -150000.0); },
       file + " is damaged in its slab area and soils (soil modulus or stress not positive)."},
      {"mesh spacing 0", [&](Bytes& b) { PutDouble(b, topNet + 12, 0.0); }, wires},
      {"mesh spacing NaN", [&](Bytes& b) { PutDouble(b, topNet + 12, std::nan("")); }, wires},
      {"slab thickness 0", [&](Bytes& b) { PutDouble(b, topNet + 40, 0.0); },
       file + " is damaged in its slab section (slab thickness not positive)."},
      {"manual mesh size 0", [](Bytes& b) { PutDouble(b, 1333, 0.0), PutInt(b, 1341, 0); },
       file + " is damaged in its mesh and slenderness options (mesh size not positive or too small for the "
              "slab)."},
      {"length shown in kilograms", [&](Bytes& b) { PutInt(b, firstDisplay, 0x8898); }, units},
      {"display factor 0", [&](Bytes& b) { PutDouble(b, firstDisplay + 4 + 2, 0.0); }, units},
      {"display factor infinite", [&](Bytes& b) { PutDouble(b, firstDisplay + 4 + 2, INFINITY); }, units},
      {"pressure shown in metres", [&](Bytes& b) { PutInt(b, b.size() - 27, 0x8889); }, units},
  };
  ASSERT_EQ(Open(ReadData("v265.mrd"), m_model), projectRead);
  const Bytes before = Save(m_model);
  for (const auto& c : cases) {
    Bytes damaged = fresh;
    c.damage(damaged);
    m_messages.entries.clear();
    EXPECT_EQ(Open(damaged, m_model), projectWrongFormat) << c.name;
    ASSERT_EQ(m_messages.entries.size(), 1u) << c.name;
    const std::string& text = m_messages.entries[0].text;
    EXPECT_EQ(text.substr(0, c.message.size()), c.message) << c.name;
    EXPECT_TRUE(text == c.message || text == c.message + " It was not opened.") << text;
    EXPECT_EQ(m_messages.entries[0].type, Platform::MB_OK | Platform::MB_ICONERROR);
    EXPECT_EQ(Save(m_model), before) << c.name;
  }
}

// Values no field of the calculator takes, as an earlier version let them
// be typed and saved: the file is refused naming the value in the units
// the file shows it in, and nothing of the open project changes.
TEST_F(ProjectFile, ImplausibleValuesAreRefusedByName)
{
  const auto userConcrete = [](TOrvnModel& m) -> TOrvnConcrete& { return *m.GetStandard()->Concretes[6]; };
  const struct {
    const char* name;
    int units; // the standard whose unit system the file is saved in
    std::function<void(TOrvnModel&)> set;
    const char* value;
  } cases[] = {
      {"top slab typed in metres", kStandardEC2, [](TOrvnModel& m) { m.Section->TopThickness = 0.0762e-3; },
       "Conc. Min. thickness (t) is 0.0762 mm; the program accepts a length from 30 mm to 1000 mm."},
      {"the same in F.P.S.", kStandardCSA, [](TOrvnModel& m) { m.Section->TopThickness = 0.0762e-3; },
       "Conc. Min. thickness (t) is 0.003 in; the program accepts a length from 1.2 in to 38 in."},
      {"User concrete chosen with Ec 0", kStandardEC2,
       [&](TOrvnModel& m) { m.GetStandard()->ConcreteIndex = 6, userConcrete(m).Ecm = 0; },
       "Ec of the concrete \"User\" is 0 MPa; the program accepts a stress from 5000 MPa to 100000 MPa."},
      {"User concrete not chosen with f'c -25 MPa", kStandardEC2,
       [&](TOrvnModel& m) { userConcrete(m).Fck = -25e6; },
       "f'c of the concrete \"User\" is -25 MPa; the program accepts a stress from 5 MPa to 120 MPa."},
      {"live load in N/m² where kN/m² were meant", kStandardEC2, [](TOrvnModel& m) { m.LiveLoad = 5e6; },
       "Live Load is 5000 kN/m²; the program accepts a distributed load from 0 kN/m² to 200 kN/m²."},
      {"rack without a load", kStandardEC2,
       [](TOrvnModel& m) { m.Loads[TOrvnModel::kRackList].push_back(std::make_unique<TOrvnRack>()); },
       "Leg load of rack 1 is 0 kN; the program accepts a force greater than zero, at most 2000 kN."},
  };
  ASSERT_EQ(Open(ReadData("v265.mrd"), m_model), projectRead);
  const Bytes before = Save(m_model);
  const TAppUnitTables units = m_units;
  const TPressureUnitPair pressure = m_pressure;
  const TOrvnViewSetting view = m_view;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file;
    {
      // The standard lists are the program's: the writing model's changes
      // must not reach the open project.
      TSlabCatalogueBackup lists;
      TOrvnModel writer;
      ASSERT_EQ(Open(ReadData("fresh-ec2.mrd"), writer), projectRead);
      c.set(writer);
      SetUnitSystem(c.units, m_units, m_pressure);
      file = Save(writer);
      lists.Restore();
      m_units = units, m_pressure = pressure, m_view = view; // the open project's own
    }
    m_messages.entries.clear();
    EXPECT_EQ(Open(file, m_model), projectWrongFormat);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    EXPECT_EQ(m_messages.entries[0].text, "The file \"" + std::string(kPath) +
                                              "\" holds a value this program does not accept: " + c.value +
                                              " It was not opened.");
    EXPECT_EQ(Save(m_model), before);
    EXPECT_EQ(m_units.display[uqLength].symbol, units.display[uqLength].symbol);
  }
}

// Values the program could neither mesh, draw nor number: the file is
// refused whole, with the model, view and units as they were.
TEST_F(ProjectFile, UnusableValuesAreRefusedUnchanged)
{
  ASSERT_EQ(Open(ReadData("v265.mrd"), m_model), projectRead);
  const Bytes before = Save(m_model);
  for (const char* name :
       {"slab-length-tiny", "mesh-size-tiny", "mesh-size-budget", "wheel-far", "load-case-max"}) {
    m_messages.entries.clear();
    EXPECT_EQ(Open(ReadData(std::string("unusable-") + name + ".mrd"), m_model), projectWrongFormat) << name;
    ASSERT_EQ(m_messages.entries.size(), 1u) << name;
    EXPECT_NE(m_messages.entries[0].text.find(" is damaged in its "), std::string::npos)
        << m_messages.entries[0].text;
    EXPECT_EQ(Save(m_model), before) << name;
  }
}

// The bounds themselves: the shortest plausible slab side, the finest mesh within
// the plate budget (4 x 250 plates a side on the 5 m slab), loads as far
// as the largest slab reaches and case numbers within the analysis.
TEST_F(ProjectFile, ValuesAtTheirBoundsAreReadAndOneStepPastRefused)
{
  const Bytes fresh = ReadData("fresh-ec2.mrd");
  const Bytes wheel = ReadData("unusable-wheel-far.mrd");
  const size_t sizeX = 13 + 4 + RecordSize(*m_model.GetStandard());
  const size_t wheelBase = LoadCountsOffset() + 8 + 4;
  // Half of 10000 modules of the default dome; the tyre is 0.2 m wide.
  const double half = 10000 * m_model.Area.GetDome().ModuleX / 2;
  // 16 cells and one wheel after the dead load.
  const int lastCase = 18;
  const struct {
    const char* name;
    const Bytes& file;
    std::function<void(Bytes&)> set;
    EProjectRead result;
  } cases[] = {
      // The shortest plausible side, 1 m: shorter ones, down to what the
      // area itself refuses, no field takes either.
      {"slab 1 m", fresh, [&](Bytes& b) { PutDouble(b, sizeX, GetInputLimit(EOrvnInput::SlabX).least); },
       projectRead},
      {"slab below 1 m", fresh, [&](Bytes& b) { PutDouble(b, sizeX, 0.999); }, projectWrongFormat},
      {"slab below 1 cm", fresh, [&](Bytes& b) { PutDouble(b, sizeX, 0.0099); }, projectWrongFormat},
      {"mesh at the budget", fresh, [](Bytes& b) { PutDouble(b, 1333, 0.005), PutInt(b, 1341, 0); },
       projectRead},
      {"mesh past the budget", fresh, [](Bytes& b) { PutDouble(b, 1333, 0.0049), PutInt(b, 1341, 0); },
       projectWrongFormat},
      // The automatic size decides; the stored one is kept as it is.
      {"tiny mesh with the automatic size", fresh, [](Bytes& b) { PutDouble(b, 1333, 1e-170); }, projectRead},
      {"wheel at the farthest", wheel, [&](Bytes& b) { PutDouble(b, wheelBase + 12, half - 0.2); },
       projectRead},
      {"wheel past the farthest", wheel, [&](Bytes& b) { PutDouble(b, wheelBase + 12, half); },
       projectWrongFormat},
      {"last case", wheel,
       [&](Bytes& b) {
         PutDouble(b, wheelBase + 12, 0), PutInt(b, wheelBase, lastCase - 1),
             PutInt(b, wheelBase + 4, lastCase);
       },
       projectRead},
      {"past the last case", wheel,
       [&](Bytes& b) {
         PutDouble(b, wheelBase + 12, 0), PutInt(b, wheelBase, lastCase),
             PutInt(b, wheelBase + 4, lastCase + 1);
       },
       projectWrongFormat},
      {"end before first", wheel,
       [&](Bytes& b) {
         PutDouble(b, wheelBase + 12, 0), PutInt(b, wheelBase, 5), PutInt(b, wheelBase + 4, 4);
       },
       projectWrongFormat},
      {"first case -2", wheel,
       [&](Bytes& b) {
         PutDouble(b, wheelBase + 12, 0), PutInt(b, wheelBase, -2), PutInt(b, wheelBase + 4, 0);
       },
       projectWrongFormat},
  };
  for (const auto& c : cases) {
    Bytes file = c.file;
    c.set(file);
    TOrvnModel model;
    EXPECT_EQ(Open(file, model), c.result) << c.name;
    if (c.result == projectRead) {
      EXPECT_EQ(Save(model), file) << c.name;
    }
  }
}

TEST_F(ProjectFile, UnitSystemsOfTheStandards)
{
  SetUnitSystem(kStandardCSA, m_units, m_pressure);
  EXPECT_EQ(m_units.display[uqLength].symbol, "ft");
  EXPECT_EQ(m_units.base[uqLength].symbol, "m");
  EXPECT_EQ(m_pressure.display.symbol, "psf");
  // psf by hand: 4.448296 N / 0.09290304 m² = 47.8803 Pa.
  EXPECT_NEAR(m_pressure.factor, 1 / 47.8803, 1e-6);
  SetUnitSystem(3, m_units, m_pressure);
  EXPECT_EQ(m_pressure.display.symbol, "psf");
  SetUnitSystem(kStandardEC2, m_units, m_pressure);
  EXPECT_EQ(m_units.display[uqStress].symbol, "MPa");
  EXPECT_EQ(m_pressure.display.symbol, "kN/m²");
  EXPECT_EQ(m_pressure.factor, 0.001);
}

TEST_F(ProjectFile, NewerVersionIsRefusedWithItsOwnMessage)
{
  Bytes file = ReadData("fresh-ec2.mrd");
  PutInt(file, 9, 266);
  ASSERT_EQ(Open(ReadData("v265.mrd"), m_model), projectRead);
  const Bytes before = Save(m_model);
  EXPECT_EQ(Open(file, m_model), projectTooNew);
  ASSERT_EQ(m_messages.entries.size(), 1u);
  EXPECT_EQ(m_messages.entries[0].text,
            "The file \"" + std::string(kPath) +
                "\" is a project of a newer version of Mirandel (format 266; this "
                "version reads up to 265). Please update Mirandel.");
  EXPECT_EQ(Save(m_model), before);
}

TEST_F(ProjectFile, ManualMeshAndZeroSlendernessAreRead)
{
  Bytes file = ReadData("fresh-ec2.mrd");
  PutDouble(file, 1333, 0.3);
  PutInt(file, 1341, 0);
  PutDouble(file, 1317, 0.0); // a maximum slenderness of 0 means the default
  ASSERT_EQ(Open(file, m_model), projectRead);
  EXPECT_EQ(m_model.AutoMeshSize, 0);
  EXPECT_EQ(m_model.MeshSize, 0.3);
  EXPECT_EQ(m_model.MaxSlenderness, 50.0);
}

// Each version's file: the fields it holds, the others as the model had
// them (a fresh model), older dome indexes mapped, the date from the file
// time before 263 and the mesh options reset before 264.
TEST_F(ProjectFile, EveryVersionReadsItsFieldsAndKeepsTheRest)
{
  for (int version = 256; version <= 265; ++version) {
    SCOPED_TRACE(version);
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
    ReleaseSlabStandards();
    SetUnitSystem(kStandardEC2, m_units, m_pressure);
    m_view = TOrvnViewSetting();
    TOrvnModel model;
    FreshModel(model);
    // Not the default, so that a file without the flag is seen to keep it.
    model.SmoothMoments = 1;
    ASSERT_EQ(Open(ReadData("v" + std::to_string(version) + ".mrd"), model), projectRead);
    const TOrvnArea& area = model.Area;
    EXPECT_EQ(area.SizeX, 6.5);
    EXPECT_EQ(area.SizeY, 4.5);
    EXPECT_EQ(area.Grid.Cols, 5);
    EXPECT_EQ(area.Grid.Rows, 3);
    EXPECT_EQ(area.DomeIndex, version == 256 ? 3 : version < 264 ? 16 : 12);
    EXPECT_EQ(area.DuvraIndex, 1);
    EXPECT_EQ(area.SoilIndex, 2);
    EXPECT_EQ(area.MudSlabActive, 1);
    EXPECT_EQ(area.MudSlabThickness, 0.12);
    EXPECT_EQ(area.AggregateActive, version >= 258 ? 1 : 0);
    EXPECT_EQ(area.AggregateThickness, version >= 258 ? 0.25 : 0.3);
    EXPECT_EQ(area.SpreadAngle, version >= 258 ? 45.0 : 60.0);
    EXPECT_EQ(area.MudSlabStrength, version >= 259 ? 15e6 : 12e6);
    EXPECT_EQ(GetSoilEntry(10).Name, "Site clay");
    EXPECT_EQ(GetSoilEntry(10).Winkler, 3.3e7);

    const TOrvnStandard& standard = *model.GetStandard();
    ASSERT_EQ(standard.Concretes.size(), 2u);
    EXPECT_EQ(standard.GetConcrete()->Name, "User");
    EXPECT_EQ(standard.GetSteel()->Name, "B500B");

    ASSERT_EQ(model.Loads[TOrvnModel::kRackList].size(), 1u);
    ASSERT_EQ(model.Loads[TOrvnModel::kWheelList].size(), 1u);
    const auto& rack = dynamic_cast<const TOrvnRack&>(*model.Loads[0][0]);
    EXPECT_EQ(rack.LegSpacingX, 2.7);
    EXPECT_EQ(rack.BayCols, 2);
    const auto& wheel = dynamic_cast<const TOrvnConcentrated&>(*model.Loads[1][0]);
    EXPECT_EQ(wheel.WheelLoad, 30000.0);
    EXPECT_EQ(wheel.FirstLoadCase, 7);

    EXPECT_EQ(model.SelfWeight, 1);
    EXPECT_EQ(model.DeadLoad, 1500.0);
    EXPECT_EQ(model.LiveLoad, 5000.0);
    EXPECT_EQ(model.TopNet.Active, version >= 262 ? 0 : 1);
    EXPECT_EQ(model.BottomNet.Diameter, 10.0);
    EXPECT_EQ(model.BottomNet.Spacing, 0.25);
    EXPECT_EQ(model.Section->TopThickness, 0.06);
    // Rebuilt after the read: law A at 0.06 for the soil of 6.4e7 N/m³.
    EXPECT_DOUBLE_EQ(model.Section->PlateThickness, 1.35 * 0.06);
    EXPECT_EQ(model.AlternateLoads, 1);
    EXPECT_EQ(model.SubgradeFriction, 1.5);
    EXPECT_EQ(model.ProjectName, version >= 258 ? "Warehouse" : "");
    EXPECT_EQ(model.ProjectReference, version >= 258 ? "R-17" : "");
    EXPECT_EQ(model.Section->TopCover, version >= 259 ? 0.025 : 0.02);
    EXPECT_EQ(model.Section->BottomCover, version >= 259 ? 0.015 : 0.01);
    EXPECT_EQ(model.SmoothMoments, version >= 260 ? 0 : 1);
    EXPECT_EQ(model.Lunetta.Diameter, version >= 261 ? 0.14 : 0.12);
    EXPECT_EQ(model.Lunetta.Flags, version >= 261 ? 3 : 0);
    EXPECT_EQ(model.Lunetta.BarDiameter, version >= 261 ? 8 : 6);
    EXPECT_EQ(model.Lunetta.Present, model.Area.GetDome().IsLunetta);
    EXPECT_EQ(model.MaxSlenderness, version >= 262 ? 40.0 : 50.0);
    EXPECT_EQ(model.Date, version >= 263 ? kStoredDate : kFileTime);
    EXPECT_EQ(model.MeshSize, version >= 264 ? 0.3 : 0.25);
    EXPECT_EQ(model.AutoMeshSize, 0);
    EXPECT_EQ(model.SlendernessLimit, version >= 265 ? 30.0 : 25.0);

    EXPECT_EQ(m_view.CurrentLoad, 0);
    EXPECT_EQ(m_view.SecondSelection, 5);
    EXPECT_EQ(m_view.Flags, 7);
    EXPECT_EQ(m_units.display[uqLength].symbol, "ft");
    EXPECT_EQ(m_units.base[uqLength].symbol, "m");
    EXPECT_DOUBLE_EQ(m_units.factor[uqLength], 1 / 0.3048);
    EXPECT_EQ(m_pressure.display.symbol, version >= 258 ? "psf" : "kN/m²");

    // Saved at the current version it reopens unchanged.
    const Bytes saved = Save(model);
    TOrvnModel again;
    FreshModel(again);
    ASSERT_EQ(Open(saved, again), projectRead);
    EXPECT_EQ(Save(again), saved);
    EXPECT_TRUE(m_messages.entries.empty());
  }
}

TEST_F(ProjectFile, FilesOnDiskTakeTheirDateFromTheFileTime)
{
  TestSupport::ScratchFolder folder;
  const std::string path = folder / "old.mrd";
  {
    const Bytes old = ReadData("v262.mrd");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), old.size());
  }
  const auto stamp = std::filesystem::last_write_time(path);
  ASSERT_TRUE(ReadProjectFile(path, m_model, Context()));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(stamp).time_since_epoch());
  EXPECT_EQ(m_model.Date, seconds.count());

  const std::string saved = folder / "saved.mrd";
  ASSERT_TRUE(WriteProjectFile(saved, m_model, Context()));
  TOrvnModel other;
  ASSERT_TRUE(ReadProjectFile(saved, other, Context()));
  EXPECT_EQ(Save(other), Save(m_model));
  EXPECT_FALSE(ReadProjectFile(folder / "missing.mrd", other, Context()));
  EXPECT_TRUE(m_messages.entries.empty());

  // A sound project followed by gigabytes (sparse here) is refused unread.
  std::filesystem::copy_file(saved, folder / "big.mrd");
  std::filesystem::resize_file(folder / "big.mrd", 3ull << 30);
  TOrvnModel big, untouched;
  EXPECT_FALSE(ReadProjectFile(folder / "big.mrd", big, Context()));
  EXPECT_EQ(Save(big), Save(untouched));
}

} // namespace
