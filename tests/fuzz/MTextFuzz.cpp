// MTEXT strings (from drawings and table cells) from arbitrary bytes,
// measured and drawn on a recording device.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/DoubleDC.h"
#include "graphics/MTextParser.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  TViewState view;
  view.SetViewport(100, 100);
  CRecordingDC device(100, 100);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  TMTextParser parser;
  parser.m_style.fontKind = 1; // a device font: no font files needed
  parser.m_style.fontName = "Sans";
  parser.ParseAndDraw(&dc, T2DPoint(0, 0), std::string(reinterpret_cast<const char*>(data), size), 0.3, 0.0);
  return 0;
}
