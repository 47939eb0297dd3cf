// DXF files from arbitrary bytes: read, measured, drawn on a recording
// device and drawn into the DXF writer (which is never finished, so no
// file is made).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "dxf/DxfDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  TDxfFilter filter;
  if (!filter.ReadStream(in))
    return 0;
  TViewState view;
  view.SetViewport(100, 100);
  CRecordingDC device(100, 100);
  filter.GetExtents(&view);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  filter.Draw(&dc);
  TDrawData drawData;
  for (const int version : {0, 2}) {
    TDxfDC writer(&device, &view, &drawData, "/nonexistent/fuzz.dxf", version);
    writer.BeginSections();
    filter.Draw(&writer);
  }
  return 0;
}
