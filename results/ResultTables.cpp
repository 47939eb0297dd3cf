/*
 * Builds the fixed tables of groups, plate components and beam components, and ties components to
 * the callbacks that read them. A group is created before its components, which name it by its
 * index in creation order, and "Globale" comes first in each kind because later components pick it
 * up as their colouring component. The ids are a contract with the field, displacement and beam
 * force callbacks, which work out the quantity from the distance to the start of the id run.
 * Freeing clears the hooks first, then the components and the groups.
 */
#include "results/ResultTables.h"

#include <array>

#include "femodel/Beam.h"
#include "results/DesignComponents.h"
#include "results/MaxMinManagers.h"
#include "results/PostBeamValues.h"
#include "results/ResultComponents.h"
#include "results/ValueCallbacks.h"

namespace {

// A group and its pages at drawing types 0 and 1 (null: none).
void AddGroup(const char* name, int kind, const std::array<const char*, 2>& pages)
{
  // A missing second page gets type -1, while a missing first one keeps type 0 with a null name,
  // as in "Stato".
  TElemValueGroup* group = TElemValueGroup::Create(name, kind);
  const std::pair<const char*, int> items[] = {{nullptr, -1}, {pages[0], 0}, {pages[1], pages[1] ? 1 : -1}};
  TElemValueGroup::AddPages(group, items, 3);
}

// Red sits in the lowest byte, so Rgb(255, 255, 0) is 0x00FFFF.
constexpr int Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

constexpr int kYellow = Rgb(255, 255, 0);
constexpr int kRed = Rgb(255, 0, 0);

// One name per reference mode, split at the commas by GetComponentName: mode 0 gives "xx", modes 1
// and 2 give "XX".
const char* const kTensorNames[] = {"xx,XX,XX", "yy,YY,YY", "zz,ZZ,ZZ", "xy,XY,XY", "yz,YZ,YZ", "zx,ZX,ZX"};

// A field group: its components first, then their value callbacks, then
// their range callbacks.
void AddFieldGroup(int group, const int* ids, const char* const* names, int count, int unit, int kind)
{
  // Room for eight, the size of the largest group, Neumann; count must not exceed it.
  TPlateValue* made[8];
  for (int i = 0; i < count; ++i)
    made[i] = TPlateValue::Create(group, names[i], ids[i], kYellow, unit, 0);
  for (int i = 0; i < count; ++i)
    SetResultValuesCallback(made[i], PlateFieldValue(kind));
  for (int i = 0; i < count; ++i)
    SetResultRangeCallback(made[i], PlateFieldRange(kind));
}

void AddPlateRows()
{
  static const char* const identity[] = {"Globale", "Proprietà", "Gruppo", "Orientazione"};
  TPlateValue* ids[4];
  // Ids 1 to 4. Id 1 is "Globale", so it has to be made before id 0 below and the rest, which look
  // it up as they are created.
  for (int i = 0; i < 4; ++i)
    ids[i] = TPlateValue::Create(-1, identity[i], i + 1, kRed, -1, 0);
  for (auto* c : ids)
    SetResultValuesCallback(c, PlateIdentityValue);
  TPlateValue::Create(-1, "Ness. par.", 0, Rgb(0, 0, 0), -1, 0);

  static const char* const displacements[] = {"DX", "DY", "DZ", "RX", "RY", "RZ"};
  TPlateValue* d[6];
  for (int i = 0; i < 6; ++i)
    d[i] = TPlateValue::Create(rgDisplacements, displacements[i], 5 + i, kYellow, 0, 0);
  for (auto* c : d)
    SetResultValuesCallback(c, PlateDisplacementValue);
  for (auto* c : d)
    SetResultRangeCallback(c, PlateDisplacementRange);

  static const int stressIds[] = {11, 12, 13, 14, 15, 16};
  // The fourth name serves reference mode 3; "zz" has none, so its name is empty there.
  static const char* const stressNames[] = {"xx,XX,XX,11", "yy,YY,YY,22", "zz,ZZ,ZZ",
                                            "xy,XY,XY,VM", "yz,YZ,YZ,TR", "zx,ZX,ZX,MC"};
  // The last two numbers are the unit and the reader kind. The ids must be the run listed for that
  // kind in kFields: kind 0 starts at 11, so id 14 reads component 3.
  AddFieldGroup(rgStresses, stressIds, stressNames, 6, 5, 0);
  // The combined Drucker-Prager value has no reader.
  TPlateValue::Create(rgStresses, ",,,DP", 17, kYellow, 5, 0);

  static const int strainIds[] = {18, 19, 20, 21, 22, 23};
  static const char* const strainNames[] = {"xx,XX,XX,11", "yy,YY,YY,22", "zz,ZZ,ZZ,",
                                            "xy,XY,XY,VM", "yz,YZ,YZ,TR", "zx,ZX,ZX"};
  AddFieldGroup(rgStrains, strainIds, strainNames, 6, 5, 1);

  static const int forceIds[] = {24, 25, 26, 27, 28, 29};
  AddFieldGroup(rgForces, forceIds, stressNames, 6, 3, 2);
  static const int momentIds[] = {30, 31, 32, 33, 34, 35};
  AddFieldGroup(rgMoments, momentIds, kTensorNames, 6, 4, 3);
  static const int curvatureIds[] = {36, 37, 38, 39, 40, 41};
  AddFieldGroup(rgCurvatures, curvatureIds, kTensorNames, 6, -1, 4);

  TPlateValue* t = TPlateValue::Create(rgTemperature, "T", 42, kYellow, -1, 0);
  SetResultValuesCallback(t, PlateTemperatureValue);
  SetResultRangeCallback(t, PlateTemperatureRange);

  // Id 45 stays free: the flux offsets are 0, 1, 3, 4, 5, 6.
  static const int fluxIds[] = {43, 44, 46, 47, 48, 49};
  AddFieldGroup(rgFlux, fluxIds, kTensorNames, 6, -1, 7);
  static const int gradientIds[] = {50, 51, 52, 53, 54, 55};
  AddFieldGroup(rgTemperatureGradient, gradientIds, kTensorNames, 6, -1, 8);
  static const int neumannIds[] = {56, 57, 58, 59, 60, 61, 62, 63};
  // The last four hold only empty items, so their name is empty in every mode.
  static const char* const neumannNames[] = {"xx,XX,XX", "yy,YY,YY", "Tau-zx,Tau-ZX,Tau-ZX", "Tau-zy,Tau-ZY,Tau-ZY",
                                             ",,", ",,", ",,", ",,"};
  AddFieldGroup(rgNeumann, neumannIds, neumannNames, 8, -1, 9);
}

void AddBeamRows()
{
  static const char* const identity[] = {"Globale", "Proprietà", "Gruppo", "Orientazione"};
  TBeamValue* ids[4];
  for (int i = 0; i < 4; ++i)
    ids[i] = TBeamValue::Create(-1, identity[i], i + 1, kRed, -1, 0);
  for (auto* c : ids) {
    SetResultValuesCallback(c, BeamIdentityValue);
    c->SetVerificationCallback(BeamIdentityVerification);
  }
  // BeamPlainValue writes neither stations nor colours, so EvaluateStations reports both counts as
  // 0.
  SetResultValuesCallback(TBeamValue::Create(-1, "Ness. par.", 0, Rgb(0, 0, 0), -1, 0), BeamPlainValue);

  struct Row {
    const char* name;
    int colour, unit, flags;
  };
  // The order fixes the ids 5 to 10, and BeamForceRange counts on it: each moment follows its own
  // shear, so M2 at position 3 finds V2 at position 2. The flags are the cf bits; 0x70000 is
  // cfReverseSign, cfTurnedPlane and cfOrientationSign together.
  static const Row forces[] = {
    {"Taglio V1", kYellow, 3, 0x70000},          {"Momento M1", Rgb(0, 255, 255), 4, 0x20000},
    {"Taglio V2", Rgb(255, 0, 255), 3, 0x40000}, {"Momento M2", Rgb(0, 255, 0), 4, 0x10000},
    {"Sforzo norm.", kRed, 3, 0},                {"Torsione", Rgb(0, 0, 255), 4, 0},
  };
  for (int i = 0; i < 6; ++i) {
    TBeamValue* c = TBeamValue::Create(rgBeamForces, forces[i].name, 5 + i, forces[i].colour, forces[i].unit,
                                       forces[i].flags);
    SetResultValuesCallback(c, BeamForceValue);
    SetResultRangeCallback(c, BeamForceRange);
    c->SetVerificationCallback(BeamForceVerification);
  }

  // The stress family reads the section through the beam.
  static const Row stresses[] = {
    {"Tau V1", kRed, 5, 0x20000},          {"Tau V2", Rgb(0, 0, 255), 5, 0},  {"Sigma fles.1", kRed, 5, 0x20000},
    {"Sigma fles.2", Rgb(0, 0, 255), 5, 0}, {"Sigma ass.", Rgb(0, 128, 0), 5, 0}, {"Sigma p.f.", Rgb(0, 128, 128), 5, 0},
    {"Tau1 (MT)", Rgb(255, 0, 255), 5, 0}, {"Tau2 (MT)", Rgb(255, 0, 255), 5, 0}, {"Sigma VM", Rgb(128, 0, 0), 5, 0},
  };
  for (int i = 0; i < 10; ++i) {
    // The tenth row takes id 39, because 20 to 23, right after the first nine, belong to the
    // design components below. The name is more than a label: the stress callbacks pass it to the
    // section check to say which stress they want.
    const Row& row = i < 9 ? stresses[i] : Row{"Tau (MT)", Rgb(255, 0, 255), 5, 0};
    TBeamValue* c = TBeamValue::Create(rgBeamStresses, row.name, i < 9 ? 11 + i : 39, row.colour, row.unit, row.flags);
    SetResultValuesCallback(c, BeamStressValue);
    SetResultRangeCallback(c, BeamStressRange);
    c->SetVerificationCallback(BeamStressVerification);
  }

  // The design components map a vertical or horizontal quantity to the
  // beam's own axes.
  static const Row design[] = {
    {"Taglio Vert.", Rgb(0, 255, 0), 3, 0x40000}, {"Momento Vert.", Rgb(0, 255, 0), 4, 0x40000},
    {"Taglio Oriz.", kRed, 3, 0x40000},           {"Momento Oriz.", kRed, 4, 0x10000},
  };
  for (int i = 0; i < 4; ++i) {
    TBeamValue* c =
      TBeamValue::Create(rgBeamForces, design[i].name, 20 + i, design[i].colour, design[i].unit, design[i].flags);
    SetResultValuesCallback(c, DesignComponentValue);
    SetResultRangeCallback(c, DesignComponentRange);
  }
  // Must be the thirteenth group created, after ten for plates and two for beams, to match
  // rgBeamState, which is 12.
  AddGroup("Stato", 1, {nullptr, "CPageBeamStatusResult"});
  TBeamValue* state = TBeamValue::Create(rgBeamState, "Stato asta", 40, kRed, -1, 0);
  SetResultValuesCallback(state, MemberStateValue);
  SetResultRangeCallback(state, MemberStateRange);
  state->SetLegendCallback(MemberStateLegend);
  state->SetVerificationCallback(MemberStateVerification);
  TBeamValue_BMRid::Create(rgBeamForces, "Mom. Vert. Rid.", Rgb(0, 255, 0), 4, cfPostProcessed | cfOrientationSign);
  TBeamValue_BMV::Create(rgBeamForces, "Mom. Vert. Est.", Rgb(0, 255, 0), 4, cfPostProcessed | cfOrientationSign);
}

} // namespace

namespace {

const TElementValue* RegisteredBeamForce(int position)
{
  // Position 3 gives id 8, "Momento M2"; outside 0 to 5 the result is null.
  return position >= 0 && position < 6 ? TBeamValue::Get(5 + position) : nullptr;
}

} // namespace

void RegisterResultComponents()
{
  // Each group with the page classes that show it, by drawing type; each
  // list begins with the pair that is skipped.
  static const struct {
    const char* name;
    std::array<const char*, 2> pages;
  } plateGroups[] = {
      {"Spost.", {"CPagePlateDispl"}},      {"Tensioni", {"CPagePlateValue"}},
      {"Deformaz.", {"CPagePlateValue"}},   {"Forze", {"CPagePlateValue"}},
      {"Momenti", {"CPagePlateValue"}},     {"Curvat.", {"CPagePlateValue"}},
      {"Temper.", {"CPagePlateSHValue"}},   {"Flusso", {"CPagePlateSHValue"}},
      {"Grad.temp", {"CPagePlateSHValue"}}, {"Neumann", {"CPagePlateSHValue"}},
  };
  for (const auto& g : plateGroups)
    AddGroup(g.name, 2, g.pages);
  AddGroup("Forze/momenti", 1, {"CPageBeamParameter", "CPageBeamContour"});
  AddGroup("Stress", 1, {"CPageBeamStress", "CPageBeamStressContour"});
  AddPlateRows();
  AddBeamRows();
  SetMaxMinFactory(MakeMaxMinManager);
  SetBeamQuantityLookup(RegisteredBeamForce);
}

void FreeResultComponents()
{
  // Each hook is cleared only while it still holds the function installed above, so one set later
  // by other code survives.
  if (GetMaxMinFactory() == MakeMaxMinManager)
    SetMaxMinFactory(nullptr);
  if (GetBeamQuantityLookup() == RegisteredBeamForce)
    SetBeamQuantityLookup(nullptr);
  // Replaced components are deleted along with the registered ones, so component pointers kept
  // elsewhere are dead from here on.
  TPlateValue::FreeAll();
  TBeamValue::FreeAll();
  FreeElemValueGroups();
}
