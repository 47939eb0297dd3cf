/*
 * Defines the set-up, defaults and project record of the slab model, together with the shared
 * design standards and the pier outline. A read fills a scratch model field by field, refuses bad
 * values by exception, and is swapped into the live model only once complete. The soil catalogue
 * and the standards' material lists live outside the model and are changed in place by a read, so
 * a backup taken beforehand restores them on failure. Writing and reading walk the same fields in
 * the same order, with later fields read only from file versions that have them. New defaults and
 * a finished read both discard the last analysis.
 */
#include "slab/Model.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "foundation/Units.h"
#include "platform/core/Profile.h"
#include "slab/ProjectFileVersion.h"
#include "slab/RecordValues.h"

using namespace SlabRecord;

namespace {

// Gives the storage slot by reference, so callers can fill or reset it. The code is not
// range-checked here: it must have passed KnownStandard, since the index is its offset from
// kStandardEC2 (code 2 gives slot 1).
std::unique_ptr<TOrvnStandard>& StandardSlot(int code)
{
  static std::unique_ptr<TOrvnStandard> standards[2];
  return standards[code - kStandardEC2];
}

bool KnownStandard(int code) { return code == kStandardEC2 || code == kStandardCSA; }

// The top slab of a new project: 2 in under CSA A23.3.
double DefaultTopThickness(int standard)
{
  return standard == kStandardCSA ? 0.0508 : 0.05;
}

void CheckFinite(double v, const char* what)
{
  if (!std::isfinite(v))
    Refuse(what);
}

void CheckPositive(double v, const char* what)
{
  if (!Positive(v))
    Refuse(what);
}

// A mesh without bars needs no spacing; one with bars does.
void CheckWireNet(const TOrvnWireNet& net)
{
  // The finite test is needed beside the sign test because a NaN compares false with 0 and would
  // otherwise pass.
  if (!std::isfinite(net.Diameter) || net.Diameter < 0)
    Refuse("wire diameter not finite or negative");
  if (net.Diameter != 0)
    CheckPositive(net.Spacing, "wire spacing not positive");
}

// Loads lie where the slab can reach, and their stored case numbers (from
// the last analysis, or -1) lie within the cases that analysis could have.
void CheckLoads(const std::array<TOrvnModel::TLoadList, 2>& loads, const TOrvnArea& area)
{
  const T2DRect extent = area.GetLoadExtent();
  // One case for the dead load and one per live-load cell, then the loads add theirs. A 4 by 3
  // grid with one rack of 2 by 5 bays and one wheel load gives 1 + 12 + 10 + 1 = 24.
  long long cases = 1 + area.Grid.Cols * area.Grid.Rows;
  for (const auto& list : loads)
    for (const auto& load : list)
      cases += load->GetCaseCount();
  for (const auto& list : loads)
    for (const auto& load : list) {
      T2DRect rect;
      load->GetBoundingRect(rect);
      if (!extent.Contains(rect))
        Refuse("load beyond the largest slab");
      const int first = load->FirstLoadCase, end = load->EndLoadCase;
      // Either both numbers are -1, or they run in order from 0 up to the total. One of them alone
      // at -1 is refused; equal numbers pass.
      if (!(first == -1 && end == -1) && !(first >= 0 && first <= end && end <= cases))
        Refuse("load case numbers outside the analysis");
    }
}

} // namespace

TOrvnStandard* GetStandardObject(int code)
{
  if (!KnownStandard(code))
    return nullptr;
  // A reference, so that the object made below stays in the slot and later calls return the same
  // one.
  auto& slot = StandardSlot(code);
  if (!slot) {
    if (code == kStandardEC2)
      slot = std::make_unique<TOrvnStandardEC2>();
    else
      slot = std::make_unique<TOrvnStandardCSA>();
  }
  return slot.get();
}

// Pointers handed out by GetStandardObject dangle after this. A later request makes a new object,
// without whatever had been read into the old one.
void ReleaseSlabStandards()
{
  StandardSlot(kStandardEC2).reset();
  StandardSlot(kStandardCSA).reset();
}

int TOrvnLunettaPart::GetLunettaProfile(const T2DPoint& origin, std::vector<T2DPoint>& points,
                                        const void* mirror) const
{
  // The pier's side in millimetres, from its top.
  static const T2DPoint side[] = {{0, 0},           {0, -65.0327},        {57.1958, -71.4111},
                                  {109.6684, -88.1805}, {157.9491, -114.7053}, {197.5435, -147.3},
                                  {200.2442, -150.0},  {285.2122, -150.0}};
  // The table is in millimetres: dividing by 1000 gives metres, the factor display lengths. With a
  // factor of 1, origin (1, 0) and no mirror, the last point lands at x = 1 - 0.2852 = 0.7148, y =
  // -0.15.
  const double scale = GetDisplayUnitFactor(uqLength) / 1000;
  for (const T2DPoint& p : side)
    points.push_back(T2DPoint((mirror ? 1 : -1) * p.x * scale + origin.x, p.y * scale + origin.y));
  // Counts points that were in the vector before the call too: a second call on the same vector
  // answers 16.
  return static_cast<int>(points.size());
}

TOrvnModel::TOrvnModel() { Date = static_cast<std::int64_t>(std::time(nullptr)); }

// Sets only the meshes and the standard. The sizes that depend on the standard come from
// SetDefaultValues, which also replaces the 0.2 m wire spacing by 0.152 m under CSA.
int TOrvnModel::InitFromProfile(const std::function<void(int)>& switchUnits)
{
  for (TOrvnWireNet* net : {&TopNet, &BottomNet}) {
    net->Diameter = 6.0;
    net->Spacing = 0.2;
  }
  const int code = Platform::GetProfileInt("Standard", "Default", kStandardEC2);
  Standard = KnownStandard(code) ? code : kStandardEC2;
  if (Standard == kStandardCSA && switchUnits)
    switchUnits(Standard);
  return 1;
}

void TOrvnModel::SetDefaultValues()
{
  // The CSA defaults are round imperial sizes: 1500 psi is 1500 pounds
  // force (g × 0.4536 kg) per square inch (0.00064516 m²).
  const bool csa = Standard == kStandardCSA;
  if (Standard == kStandardEC2 || csa) {
    for (TOrvnWireNet* net : {&TopNet, &BottomNet}) {
      net->Diameter = 6.0;
      net->Spacing = csa ? 0.152 : 0.2;
    }
    Area.SizeX = Area.SizeY = csa ? 4.8768 : 5.0;
    Area.MudSlabThickness = csa ? 0.1016 : 0.1;
    // The CSA value works out at about 10.34 million N/m², against 12 million for Eurocode 2.
    Area.MudSlabStrength = csa ? 1500 * 9.80665 * 0.4536 / 0.00064516 : 12000000.0;
    // Without a section nothing is lost: RebuildSection gives a new one the same thickness.
    if (Section)
      Section->TopThickness = DefaultTopThickness(Standard);
  }
  // Follows the new area sizes, so it has to come after they are set.
  Area.RecalcDomeCentres();
  ResetUserSoils(Standard);
  ClearAnalysis();
}

// An existing section keeps its top thickness unless deleteFirst is set; the update from dome,
// secondary element and soil runs either way. The pier flag is overwritten from the dome each
// time, so a value set elsewhere lasts only until the next call.
void TOrvnModel::RebuildSection(bool deleteFirst)
{
  if (deleteFirst)
    Section.reset();
  if (!Section) {
    Section = std::make_unique<TOrvnSection>(&Area.GetDome(), &Area.GetDuvra());
    // A new section takes the standard's top slab, whether the defaults
    // were set before it was made or after.
    Section->TopThickness = DefaultTopThickness(Standard);
  }
  Lunetta.Present = Area.GetDome().IsLunetta;
  Section->Update(Area.GetDome(), Area.GetDuvra(), Area.GetSoil().Winkler);
}

void TOrvnModel::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    Write(ar);
    return;
  }
  // Read into a copy of the inputs (fields a version lacks keep their
  // values) and swap it in only when the whole record was read.
  TSlabCatalogueBackup backup;
  // Made after the backup and before anything is read. Read dereferences Section without a test,
  // so the scratch model needs one even when this model has none; copying the dimensions keeps the
  // covers when an older record lacks them.
  TOrvnModel scratch;
  static_cast<TOrvnModelInputs&>(scratch) = *this;
  scratch.Section = std::make_unique<TOrvnSection>();
  if (Section)
    scratch.Section->CopyDimensions(*Section);
  try {
    scratch.Read(ar);
  } catch (...) {
    // Only the shared catalogues need putting back, as this model has not been touched yet. The
    // exception then goes on to the caller.
    backup.Restore();
    throw;
  }
  // The old inputs, section and loads pass to the scratch model and are destroyed with it on
  // return. The analysis is not swapped; it belongs to the old inputs and is cleared.
  std::swap(static_cast<TOrvnModelInputs&>(*this), static_cast<TOrvnModelInputs&>(scratch));
  std::swap(Section, scratch.Section);
  std::swap(Loads, scratch.Loads);
  ClearAnalysis();
}

// The order of the fields is the file format and must match Read step for step. A new field
// belongs at the end, with a version test on the reading side.
void TOrvnModel::Write(CArchive& ar)
{
  TOrvnStandard* standard = GetStandard();
  if (!standard)
    throw CArchiveException(CArchiveException::badData, "no design standard");
  // A model without a section writes the default dimensions, so the record keeps its layout.
  TOrvnSection fresh;
  const TOrvnSection& section = Section ? *Section : fresh;
  ar << std::int32_t(Standard);
  standard->Serialize(ar);
  Area.Serialize(ar);
  for (const TLoadList& list : Loads) {
    ar << std::int32_t(list.size());
    for (const auto& load : list) {
      ar << std::int32_t(load->GetLoadType());
      load->Serialize(ar);
    }
  }
  ar << std::int32_t(SelfWeight) << DeadLoad << LiveLoad;
  TopNet.Serialize(ar);
  BottomNet.Serialize(ar);
  ar << section.TopThickness << section.PlateThickness;
  ar << std::int32_t(AlternateLoads) << SubgradeFriction;
  ar << ProjectName << Client << Engineer << ProjectReference;
  ar << section.TopCover << section.BottomCover;
  ar << std::int32_t(SmoothMoments);
  ar << std::int32_t(Lunetta.Present) << Lunetta.Diameter << Lunetta.Height << std::int32_t(Lunetta.Flags)
     << std::int32_t(Lunetta.BarDiameter);
  ar << MaxSlenderness;
  ar << Date;
  ar << MeshSize << std::int32_t(AutoMeshSize);
  ar << SlendernessLimit;
}

// Throws at the first bad value and leaves this object half filled, so it is to be called on a
// scratch model only, as Serialize does.
void TOrvnModel::Read(CArchive& ar)
{
  const int version = GetProjectFileVersion();
  SetProjectFilePart("design standard and materials");
  Standard = ReadInt(ar);
  // Must precede the next call, because GetStandardObject answers null for an unknown code and the
  // result is dereferenced.
  if (!KnownStandard(Standard))
    Refuse("unknown design standard");
  GetStandardObject(Standard)->Serialize(ar);
  SetProjectFilePart("slab area and soils");
  Area.Serialize(ar);
  for (TLoadList& list : Loads) {
    SetProjectFilePart(&list == &Loads[kRackList] ? "racks" : "fork-lift loads");
    const int count = ReadInt(ar);
    // The smallest load: its type and the three ints of the base.
    constexpr size_t smallestLoad = 4 * 4;
    if (count < 0)
      Refuse("negative load count");
    // Tested before the loop, so that a corrupt count is refused before any load is created: 1000
    // loads need at least 16000 bytes.
    ar.CheckCount(count, smallestLoad);
    list.clear();
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<TOrvnLoad> load = CreateLoadByType(ReadInt(ar));
      if (!load)
        Refuse("unknown load type");
      load->Serialize(ar);
      list.push_back(std::move(load));
    }
  }
  SetProjectFilePart("concentrated loads");
  // Waits for both lists, because the highest case number allowed depends on all loads together as
  // well as on the area's grid.
  CheckLoads(Loads, Area);
  SetProjectFilePart("distributed loads");
  SelfWeight = ReadInt(ar);
  DeadLoad = ReadDouble(ar);
  LiveLoad = ReadDouble(ar);
  CheckFinite(DeadLoad, "dead load not finite");
  CheckFinite(LiveLoad, "live load not finite");
  SetProjectFilePart("wire meshes");
  TopNet.Serialize(ar);
  BottomNet.Serialize(ar);
  CheckWireNet(TopNet);
  CheckWireNet(BottomNet);
  SetProjectFilePart("slab section");
  Section->TopThickness = ReadDouble(ar);
  Section->PlateThickness = ReadDouble(ar);
  CheckPositive(Section->TopThickness, "slab thickness not positive");
  CheckPositive(Section->PlateThickness, "plate thickness not positive");
  SetProjectFilePart("analysis options");
  AlternateLoads = ReadInt(ar);
  SubgradeFriction = ReadDouble(ar);
  CheckFinite(SubgradeFriction, "subgrade friction not finite");
  SetProjectFilePart("project data");
  if (version >= 258)
    ar >> ProjectName >> Client >> Engineer >> ProjectReference;
  SetProjectFilePart("covers");
  if (version >= 259) {
    Section->TopCover = ReadDouble(ar);
    Section->BottomCover = ReadDouble(ar);
    if (!std::isfinite(Section->TopCover) || Section->TopCover < 0 || !std::isfinite(Section->BottomCover) ||
        Section->BottomCover < 0)
      Refuse("cover not finite or negative");
  }
  SetProjectFilePart("analysis options");
  if (version >= 260)
    SmoothMoments = ReadInt(ar);
  SetProjectFilePart("Lunetta piers");
  if (version >= 261) {
    Lunetta.Present = ReadInt(ar);
    Lunetta.Diameter = ReadDouble(ar);
    Lunetta.Height = ReadDouble(ar);
    Lunetta.Flags = ReadInt(ar);
    Lunetta.BarDiameter = ReadInt(ar);
    CheckPositive(Lunetta.Diameter, "pier diameter not positive");
    CheckPositive(Lunetta.Height, "pier height not positive");
    if (Lunetta.BarDiameter <= 0)
      Refuse("pier bar diameter not positive");
  }
  if (version >= 262) {
    MaxSlenderness = ReadDouble(ar);
    CheckFinite(MaxSlenderness, "slenderness not finite");
  }
  // Stands outside the version test, so a zero is replaced whether it came from the file or was
  // kept from the present model.
  if (MaxSlenderness == 0)
    MaxSlenderness = 50.0;
  SetProjectFilePart("project data");
  if (version >= 263)
    ar >> Date;
  SetProjectFilePart("mesh and slenderness options");
  if (version >= 264) {
    MeshSize = ReadDouble(ar);
    AutoMeshSize = ReadInt(ar);
    CheckFinite(MeshSize, "mesh size not finite");
    // Measured against the area read above. With the automatic flag the stored size need only be
    // finite.
    if (!AutoMeshSize && !CheckMeshSize(MeshSize).empty())
      Refuse("mesh size not positive or too small for the slab");
  } else {
    // Unlike the other fields an older record lacks, these do not keep the model's present values:
    // such a project gets a manual mesh of 0.25 m.
    AutoMeshSize = 0;
    MeshSize = 0.25;
  }
  if (version >= 265) {
    SlendernessLimit = ReadDouble(ar);
    CheckFinite(SlendernessLimit, "slenderness not finite");
  }
}

// Copies the objects themselves, not their pointers, so later changes in place do not reach the
// backup. Asking for both standards creates any that did not exist yet.
TSlabCatalogueBackup::TSlabCatalogueBackup()
{
  for (const auto& soil : GetSoilCatalogue())
    m_soils.push_back(*soil);
  for (int code : {kStandardEC2, kStandardCSA}) {
    const TOrvnStandard& standard = *GetStandardObject(code);
    SStandardCopy& copy = m_standards[code - kStandardEC2];
    for (const auto& c : standard.Concretes)
      copy.concretes.push_back(*c);
    for (const auto& s : standard.Steels)
      copy.steels.push_back(*s);
    copy.concreteIndex = standard.ConcreteIndex;
    copy.steelIndex = standard.SteelIndex;
  }
}

void TSlabCatalogueBackup::Restore()
{
  // The same soil objects when the count still agrees: pages may hold them.
  TSoilCatalogue& soils = GetSoilCatalogue();
  if (soils.size() != m_soils.size()) {
    soils.clear();
    for (const TOrvnSoil& soil : m_soils)
      soils.push_back(std::make_unique<TOrvnSoil>(soil));
  } else {
    for (size_t i = 0; i < soils.size(); ++i)
      *soils[i] = m_soils[i];
  }
  for (int code : {kStandardEC2, kStandardCSA}) {
    TOrvnStandard& standard = *GetStandardObject(code);
    const SStandardCopy& copy = m_standards[code - kStandardEC2];
    // Materials are always rebuilt as new objects, unlike the soils, so pointers to a standard's
    // earlier concretes or steels must not be kept across a restore.
    standard.ClearMaterials();
    for (const TOrvnConcrete& c : copy.concretes)
      standard.Concretes.push_back(std::make_unique<TOrvnConcrete>(c));
    for (const TOrvnSteel& s : copy.steels)
      standard.Steels.push_back(std::make_unique<TOrvnSteel>(s));
    standard.ConcreteIndex = copy.concreteIndex;
    standard.SteelIndex = copy.steelIndex;
  }
}
