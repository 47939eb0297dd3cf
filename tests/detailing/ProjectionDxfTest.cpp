// The construction drawing of the two-span line written as DXF and read
// back by ezdxf: the file audits clean and holds the drawing's dimension
// styles, blocks, text style and layers as the builder defined them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TwoSpanFrame.h"
#include "detailing/ConcreteProjectPart.h"
#include "detailing/ProjectionBuilder.h"
#include "dxf/DxfDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"
#include "support/ToolOutput.h"

namespace {

// One fact a line, as the script prints them.
std::vector<std::string> ReadWithEzdxf(const std::string& path)
{
  const std::string script = std::string(MIRANDEL_TEST_DATA) + "/detailing/check_drawing_dxf.py";
  std::istringstream in(ToolOutput::Output("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

class ProjectionDxf : public ::testing::Test, protected TwoSpanFrame {};

TEST_F(ProjectionDxf, EzdxfReadsTheStylesBlocksAndLayers)
{
  if (std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ezdxf missing";
  std::string folder = ::testing::TempDir() + "projXXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/two-span.dxf";

  CRecordingDC device(400, 400);
  TViewState view;
  TDrawData data;
  CConcreteViewSetting setting;
  TProjectionBuilder builder;
  {
    TDxfDC dc(&device, &view, &data, path, 1);
    builder.SetupDrawing(&setting, &data);
    dc.BeginSections();
    ASSERT_EQ(builder.Build(beams[0], &dc, 0), 1);
    builder.GetProjectPart()->DrawMarker(&dc, -1, setting);
    ASSERT_EQ(dc.Finish(), 1) << dc.GetWriteError();
  }
  const std::vector<std::string> lines = ReadWithEzdxf(path);
  std::string all;
  for (const std::string& l : lines)
    all += l + "\n";
  auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("audit errors 0")) << all;
  for (const char* style : {"dimstyle ARMATURE_1_50 scale 0.05 lfac 100 asz 3 txt 2.5 gap 1 dle 0",
                            "dimstyle CARPENTERIA_1_50 scale 0.05 lfac 100 asz 1.5 txt 2.5 gap 1 dle 0",
                            "dimstyle CARPENTERIA_1_25 scale 0.025 lfac 100 asz 1.5 txt 2.5 gap 1 dle 0",
                            "dimstyle STAFFE_1_50 scale 0.05 lfac 100 asz 1 txt 2.5 gap 1 dle 0",
                            "dimstyle ARMATURE_1_25 scale 0.025 lfac 100 asz 3 txt 2.5 gap 1 dle 0"})
    EXPECT_TRUE(has(style)) << style << "\n" << all;
  for (const char* block : {"block _TONDINO CIRCLE r 0.5", "block _TONDINO LINE (2,0)-(-2,0)",
                            "block _TONDINO LINE (0,2)-(0,-2)", "block _CIRCLE CIRCLE r 0.5"})
    EXPECT_TRUE(has(block)) << block << "\n" << all;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("block _SEGM", 0) == 0; }),
            1)
      << all;
  EXPECT_TRUE(has("font STANDARD isocp2")) << all;

  // Every entity on a layer of the view style, or on "0".
  const TConcreteViewStyle& s = setting.Style;
  const std::set<std::string> layers{"0",
                                     s.FormworkLayer,
                                     s.CutLayer,
                                     s.SideLineLayer,
                                     s.BreakLayer,
                                     s.NodeLayer,
                                     s.AxisLayer,
                                     s.RodLayer,
                                     s.RodTopLayer,
                                     s.RodBottomLayer,
                                     s.RodDimLayer,
                                     s.StirrupLayer,
                                     s.StirrupDimLayer,
                                     s.PositionLayer,
                                     s.SectionFormworkLayer,
                                     s.SectionStirrupLayer,
                                     s.SectionPositionLayer,
                                     s.SectionBarLayer,
                                     s.FormworkDimLayer,
                                     s.SectionTitleLayer,
                                     s.SectionMarkLayer,
                                     s.TitleLayer,
                                     s.PredimLayer};
  int used = 0;
  for (const std::string& l : lines)
    if (l.rfind("layer ", 0) == 0) {
      ++used;
      EXPECT_TRUE(layers.count(l.substr(6))) << l;
    }
  EXPECT_GE(used, 3) << all;
}

} // namespace
