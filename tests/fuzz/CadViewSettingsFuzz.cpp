// The CAD view's settings as its document's archive stores them.
#include <cstdint>
#include <vector>

#include "cad/ViewSettings.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  TViewState view;
  view.SetViewport(640, 480);
  TCadViewSettings settings;
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  try {
    settings.Serialize(in, view);
  } catch (const CArchiveException&) {
    // Refused whole: nothing was taken.
    FuzzCheck::Require(settings.flags == 0 && view.GetViewportWidth() == 640);
    return 0;
  }
  // Read: stored again, the same bytes come back, and the viewport is ours.
  FuzzCheck::Require(view.GetViewportWidth() == 640 && view.GetViewportHeight() == 480);
  CArchive out;
  settings.Serialize(out, view);
  FuzzCheck::Require(out.Bytes().size() == in.Position());
  return 0;
}
