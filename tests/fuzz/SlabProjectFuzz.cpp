// Reads arbitrary bytes as a whole slab project file. A damaged file must be
// refused with nothing changed (model, view, units, soil catalogue and
// standard lists, all of which the saved bytes hold), and an accepted one
// must save as a file that reads again into the same project.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QuietMessages.h"
#include "slab/ProjectFile.h"
#include "slab/ProjectFileVersion.h"

namespace {

struct Project {
  TOrvnModel model;
  TOrvnViewSetting view;
  TAppUnitTables units;
  TPressureUnitPair pressure;

  Project()
  {
    SetUnitSystem(kStandardEC2, units, pressure);
    model.RebuildSection(true);
    model.SetDefaultValues();
    model.Date = 0;
  }
  TProjectContext Context() { return {view, units, pressure}; }
  std::vector<std::uint8_t> Save() { return WriteProjectBytes(model, Context()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::QuietMessages quiet;
  ReleaseSlabCatalogues();
  EnsureSlabCatalogues();
  ReleaseSlabStandards();
  SetProjectFileVersion(kProjectFileVersion);
  Project project;
  const std::vector<std::uint8_t> before = project.Save();
  const std::vector<std::uint8_t> file(data, data + size);
  if (ReadProjectBytes(file, 0, project.model, project.Context()) != projectRead) {
    if (project.Save() != before)
      std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> saved = project.Save();
  Project again;
  if (ReadProjectBytes(saved, 0, again.model, again.Context()) != projectRead || again.Save() != saved)
    std::abort();
  return 0;
}
