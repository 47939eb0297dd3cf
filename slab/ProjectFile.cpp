#include "slab/ProjectFile.h"

#include <sys/stat.h>

#include <cmath>

#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "slab/ProjectFileVersion.h"
#include "slab/RecordValues.h"

namespace {

constexpr const char* kPressureBase = "N/m²";

// A display unit must measure its quantity: the program keeps its own base
// units, since every stored value is in them.
TUnitsType ReadDisplayUnit(CArchive& ar, const TUnitsType& base)
{
  TUnitsType fileBase, display;
  fileBase.Serialize(ar);
  display.Serialize(ar);
  if (display.code != base.code || !SlabRecord::Positive(display.factor))
    SlabRecord::Refuse("display unit does not measure its quantity");
  return display;
}

void WriteUnitPair(CArchive& ar, TUnitsType base, TUnitsType display)
{
  base.Serialize(ar);
  display.Serialize(ar);
}

} // namespace

int TPressureUnitPair::SetUnits(const char* baseText, const char* displayText)
{
  TUnitParser parser;
  TUnitsType b, d;
  const int ok = parser.Parse(baseText, b) && parser.Parse(displayText, d);
  if (ok) {
    base = b;
    display = d;
  }
  UpdateFactor();
  return ok;
}

void SetUnitSystem(int standard, TAppUnitTables& units, TPressureUnitPair& pressure)
{
  if (standard == kStandardEC2) {
    units.SetUnits(kProductBaseUnits, kSIDisplayUnits);
    pressure.SetUnits(kPressureBase, "kN/m²");
  } else if (standard == kStandardCSA) {
    units.SetUnits(kProductBaseUnits, kFPSDisplayUnits);
    pressure.SetUnits(kPressureBase, "psf");
  }
}

std::vector<std::uint8_t> WriteProjectBytes(TOrvnModel& model, const TProjectContext& context)
{
  CArchive ar;
  ar << std::string(kProjectHeader) << std::int32_t(kProjectFileVersion);
  {
    TProjectFileVersionScope version(kProjectFileVersion);
    model.Serialize(ar);
  }
  context.view.Serialize(ar);
  for (int i = 0; i < kUnitQuantities; ++i)
    WriteUnitPair(ar, context.units.base[i], context.units.display[i]);
  WriteUnitPair(ar, context.pressure.base, context.pressure.display);
  return ar.Bytes();
}

EProjectRead ReadProjectBytes(const std::vector<std::uint8_t>& bytes, std::int64_t fileTime, TOrvnModel& model,
                              const TProjectContext& context)
{
  EProjectRead result = projectRead;
  TSlabCatalogueBackup backup;
  try {
    CArchive ar(bytes);
    const std::string header = ar.ReadString();
    const int version = SlabRecord::ReadInt(ar);
    SetProjectFileVersion(version);
    if (version > kProjectFileVersion) {
      Platform::ShowMessage("Your program version cannot read this versione file. Please update Mirandel.",
                            Platform::MB_OK | Platform::MB_ICONERROR);
      return projectTooNew;
    }
    if (header != kProjectHeader || version < kOldestProjectFileVersion)
      SlabRecord::Refuse("not a project file");

    // Everything into scratch copies, swapped in only after the last byte.
    TOrvnModel scratch;
    static_cast<TOrvnModelInputs&>(scratch) = model;
    if (model.Section) {
      scratch.Section = std::make_unique<TOrvnSection>();
      scratch.Section->CopyDimensions(*model.Section);
    }
    scratch.Serialize(ar);
    TOrvnViewSetting view = context.view;
    view.Serialize(ar);
    TAppUnitTables units = context.units;
    for (int i = 0; i < kUnitQuantities; ++i) {
      units.display[i] = ReadDisplayUnit(ar, units.base[i]);
      units.UpdateFactor(i);
    }
    TPressureUnitPair pressure = context.pressure;
    if (version >= 258) {
      pressure.display = ReadDisplayUnit(ar, pressure.base);
      pressure.UpdateFactor();
    }
    if (version < 263)
      scratch.Date = fileTime;
    std::swap(static_cast<TOrvnModelInputs&>(model), static_cast<TOrvnModelInputs&>(scratch));
    std::swap(model.Section, scratch.Section);
    std::swap(model.Loads, scratch.Loads);
    model.ClearAnalysis();
    context.view = view;
    context.units = units;
    context.pressure = pressure;
  } catch (const CArchiveException&) {
    backup.Restore();
    Platform::ShowMessage("Wrong format version", Platform::MB_OK | Platform::MB_ICONERROR);
    result = projectWrongFormat;
  }
  model.RebuildSection(false);
  return result;
}

bool ReadProjectFile(const std::string& path, TOrvnModel& model, const TProjectContext& context)
{
  std::vector<std::uint8_t> bytes;
  std::string message;
  struct stat status {};
  if (!Platform::ReadWholeFile(path, bytes, message, kMaxProjectFileSize) || stat(path.c_str(), &status) != 0)
    return false;
  return ReadProjectBytes(bytes, static_cast<std::int64_t>(status.st_mtime), model, context) == projectRead;
}

bool WriteProjectFile(const std::string& path, TOrvnModel& model, const TProjectContext& context)
{
  std::string message;
  return Platform::WriteWholeFile(path, WriteProjectBytes(model, context), message);
}
