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

#include "../beams/RodFixture.h"
#include "DxfReadBack.h"
#include "PillarLine.h"
#include "ProgramFonts.h"
#include "StirrupFixture.h"
#include "TwoSpanFrame.h"
#include "detailing/PlanRod.h"
#include "detailing/PosSection.h"
#include "detailing/StirrupSet.h"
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

// The drawing of the member's line built and drawn into a DXF file: what
// ezdxf reads of it, or why it could not be written.
std::vector<std::string> WrittenProjection(TConcreteBeam* member, const std::string& name,
                                           CConcreteViewSetting& setting)
{
  std::string folder = ::testing::TempDir() + "projXXXXXX";
  if (!mkdtemp(folder.data()))
    return {"no folder"};
  const std::string path = folder + "/" + name;
  CRecordingDC device(400, 400);
  TViewState view;
  TDrawData data;
  TProjectionBuilder builder;
  {
    TDxfDC dc(&device, &view, &data, path, 1);
    builder.SetupDrawing(&setting, &data);
    dc.BeginSections();
    if (builder.Build(member, &dc, 0) != 1)
      return {"not built"};
    builder.GetProjectPart()->DrawMarker(&dc, -1, setting);
    if (dc.Finish() != 1)
      return {"not written: " + dc.GetWriteError()};
  }
  return ReadWithEzdxf(path);
}

std::string Joined(const std::vector<std::string>& lines)
{
  std::string all;
  for (const std::string& l : lines)
    all += l + "\n";
  return all;
}

class ProjectionDxf : public ::testing::Test, protected TwoSpanFrame {};

TEST_F(ProjectionDxf, EzdxfReadsTheStylesBlocksAndLayers)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "ezdxf missing";
  CConcreteViewSetting setting;
  const std::vector<std::string> lines = WrittenProjection(beams[0], "two-span.dxf", setting);
  const std::string all = Joined(lines);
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
  // Whole centimetres, for a viewer that writes the texts anew.
  for (const char* style :
       {"ARMATURE_1_50", "CARPENTERIA_1_50", "CARPENTERIA_1_25", "STAFFE_1_50", "ARMATURE_1_25"})
    EXPECT_TRUE(has(std::string("dimstyle ") + style + " dimdec 0 dimzin 0")) << style << "\n" << all;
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

// The whole drawing of the first span with a bottom bar 0.05 to 5.95
// ("3"), stirrups ø8 over its first quarter at 0.10 ("1") and over the
// rest at 0.20 ("2"), and a section position at mid-span: the bar's
// dimensions (5.90, and 5 cm from each face in the formwork style) and the
// stirrup stretches
// (1.50 and 4.50) are native dimensions on their layers in their styles,
// lengths shown in whole centimetres; the cut stands right of the line with its
// title, its formwork dimensions (0.30 x 0.50 at 1:25) and its bar.
TEST_F(ProjectionDxf, BarsStirrupsAndCutOfTheWholeDrawing)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "ezdxf missing";
  ProgramFontsScope fonts;
  RegisterPlanRods();
  RegisterPlanHangers();
  GiveConcreteSection(*beams[0], 0.3, 0.5);
  auto rod = StraightRod(0.05, 5.95, {Bar(0, -0.2, 16, 0x8001 << 16)}, AlongX());
  rod->SideCode = 0x8001;
  rod->SetName("3");
  rod->SetOwnerBeam(beams[0]);
  beams[0]->AddLink(rod.get(), 1);
  line->AddEntity(rod.release());
  const int stirrups = RectangularStirrupProperty(*beams[0]);
  const double stretches[][3] = {{0, 0.25, 0.1}, {0.25, 1, 0.2}};
  for (int i = 0; i < 2; ++i) {
    THangerGroup* g = beams[0]->AddHangerGroup(0, std::make_unique<THangerGroup>());
    g->SetRange(stretches[i][0], stretches[i][1]);
    g->m_spacing = stretches[i][2];
    g->m_diameter = 8;
    g->m_hangerIndex = stirrups;
    g->SetName(std::to_string(i + 1));
  }
  auto* position = new TPosSection;
  position->SetRelativeAbscissa(0.5);
  line->AddEntity(position);
  position->SetMember(beams[0]);

  CConcreteViewSetting setting;
  const std::vector<std::string> lines = WrittenProjection(beams[0], "bars.dxf", setting);
  FreeHangerPropertyCatalogues();
  const std::string all = Joined(lines);
  auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("audit errors 0")) << all;
  const TConcreteViewStyle& s = setting.Style;
  for (const std::string& dimension :
       {"dimension " + s.RodDimLayer + " ARMATURE_1_50 5.9000 shown 590 ",
        "dimension " + s.StirrupDimLayer + " STAFFE_1_50 1.5000 shown 150 <>\\PPOS.1",
        "dimension " + s.StirrupDimLayer + " STAFFE_1_50 4.5000 shown 450 <>\\PPOS.2",
        "dimension " + s.FormworkDimLayer + " CARPENTERIA_1_25 0.3000 shown 30 ",
        "dimension " + s.FormworkDimLayer + " CARPENTERIA_1_25 0.5000 shown 50 "})
    EXPECT_TRUE(has(dimension)) << dimension << "\n" << all;
  // What the drawing shows of them: whole centimetres, as the styles ask.
  std::vector<std::string> texts;
  for (const std::string& l : lines)
    if (l.rfind("dimension text ", 0) == 0)
      texts.push_back(l.substr(15));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"ARMATURE_1_25 25", "ARMATURE_1_25 45", "ARMATURE_1_50 590",
                                             "CARPENTERIA_1_25 30", "CARPENTERIA_1_25 50",
                                             "CARPENTERIA_1_50 5", "CARPENTERIA_1_50 5",
                                             "STAFFE_1_50 150\\PPOS.1", "STAFFE_1_50 450\\PPOS.2"}))
      << all;
  // The cut's stirrup schedule dimensions its stirrup, 0.30 and 0.50 less
  // two covers of 0.025, in the view setting's reinforcement style on the
  // cut's stirrup layer, and nothing else there.
  const std::string schedule = "dimension " + s.SectionStirrupLayer + " ";
  std::vector<std::string> scheduleDimensions;
  for (const std::string& l : lines)
    if (l.rfind(schedule, 0) == 0)
      scheduleDimensions.push_back(l);
  EXPECT_EQ(scheduleDimensions, (std::vector<std::string>{schedule + "ARMATURE_1_25 0.2500 shown 25 ",
                                                          schedule + "ARMATURE_1_25 0.4500 shown 45 "}))
      << all;
  // The bar's label, 'ø' read back as such, its length in centimetres.
  EXPECT_TRUE(has("diameter text " + s.RodDimLayer +
                  " POS.3 1\xc3\xb8"
                  "16 L=590"))
      << all;
  // The bar's ends from the beam's faces, in the formwork style.
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "dimension " + s.RodDimLayer + " CARPENTERIA_1_50 0.0500 shown 5 "),
            2)
      << all;

  // One cut, right of the 12 m line.
  std::vector<std::string> titles;
  for (const std::string& l : lines)
    if (l.rfind("title ", 0) == 0)
      titles.push_back(l);
  ASSERT_EQ(titles.size(), 1u) << all;
  std::istringstream title(titles[0]);
  std::string word, layer, text;
  double x = 0, y = 0;
  title >> word >> layer >> text >> word >> x >> y;
  EXPECT_EQ(layer, s.SectionTitleLayer);
  EXPECT_EQ(text, "SEZ.A-A");
  EXPECT_GT(x, 12.15) << all;
  EXPECT_TRUE(has("insert _TONDINO " + s.SectionBarLayer)) << "the bar in the cut\n" << all;
}

// The three-storey pillar line: its cuts, lettered upwards, stand left of
// the pillars at their mid-heights.
TEST(PillarLineDxf, CutsLeftOfThePillarsAtMidHeight)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "ezdxf missing";
  ProgramFontsScope fonts;
  PillarLine pillars;
  CConcreteViewSetting setting;
  const std::vector<std::string> lines = WrittenProjection(pillars.pillars[0], "pillars.dxf", setting);
  const std::string all = Joined(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "audit errors 0"), lines.end()) << all;
  std::vector<std::string> titles;
  std::vector<double> xs, ys;
  for (const std::string& l : lines)
    if (l.rfind("title ", 0) == 0) {
      std::istringstream in(l);
      std::string word, layer, text;
      double x = 0, y = 0;
      in >> word >> layer >> text >> word >> x >> y;
      titles.push_back(text);
      xs.push_back(x);
      ys.push_back(y);
    }
  ASSERT_EQ(titles, (std::vector<std::string>{"SEZ.A-A", "SEZ.B-B", "SEZ.C-C"})) << all;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_LT(xs[i], -2.59) << "left of the node bubbles";
    // Above the cut at its storey's mid-height, below the next storey's.
    EXPECT_GT(ys[i], 1.5 + 3.0 * double(i)) << all;
    EXPECT_LT(ys[i], 3.0 + 3.0 * double(i)) << all;
  }
}

} // namespace
