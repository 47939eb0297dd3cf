// Drawings written through the DXF writer and listed as ezdxf reads them
// back: one sorted line per model-space entity, its type and layer, with a
// polyline's vertex count and a dimension's measurement and text.
#pragma once

#include "dxf/DxfDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

#include "../support/ToolOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

inline bool HaveEzdxf()
{
  return std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") == 0;
}

// `draw` draws into the writer; the listing, or the reason it failed.
inline std::string DrawnToDxf(const std::string& name, const std::function<int(TDxfDC&)>& draw)
{
  CRecordingDC device(200, 100);
  TViewState view;
  TDrawData data;
  data.CreateDefaults();
  const std::string path = ::testing::TempDir() + name;
  {
    TDxfDC dc(&device, &view, &data, path, 1);
    dc.BeginSections();
    if (draw(dc) != 1)
      return "not drawn";
    if (dc.Finish() != 1)
      return "not written: " + dc.GetWriteError();
  }
  const std::string script = std::string(MIRANDEL_TEST_DATA) + "/detailing/dxf_layers.py";
  return ToolOutput::Output("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1");
}
