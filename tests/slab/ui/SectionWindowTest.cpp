// The slab's section window on the display: the table of section data
// with the pier's slenderness, the pier drawn and measured in the
// section's own units, and the packing of the dimension texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>

#include "foundation/Units.h"
#include "graphics/CadTable.h"
#include "platform/ui/WinApp.h"
#include "slab/Model.h"
#include "slab/ui/SectionGraphWnd.h"
#include "support/GuiTest.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 400;

class SectionWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    GetAppUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
    // "Orvana H26-1B" under a 0.05 m top slab, Lunetta piers 0.12 x 0.3 m.
    ASSERT_EQ(model.Area.GetDome().Name, "Orvana H26-1B");
    model.RebuildSection(true);
    model.Lunetta.Present = 1;
    model.Lunetta.Diameter = 0.12;
    model.Lunetta.Height = 0.3;
    frame = new wxFrame(nullptr, wxID_ANY, "section");
    AfxGetApp()->SetMainWnd(frame);
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    window = new COrvnGraphSectionWnd2;
    ASSERT_EQ(window->Create(frame, 103, wxRect(0, 0, kWidth, kHeight), true), 1);
    window->SetOpenGLRouting(false);
    GuiTest::Pump();
  }
  void TearDown() override
  {
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
    GetAppUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
  }
  // Draws the window and answers its table's rows as texts.
  std::vector<std::pair<std::string, std::string>> Rows(const TCADTable** out = nullptr)
  {
    window->SetModel(&model);
    wxImage image;
    EXPECT_TRUE(window->RenderImage(image));
    const TCADTable* table = nullptr;
    for (const auto& t : window->GetTables())
      if (t)
        table = t.get();
    std::vector<std::pair<std::string, std::string>> rows;
    if (!table)
      return rows;
    if (out)
      *out = table;
    for (size_t r = 0; r + 1 < table->GetRowEdges().size(); ++r) {
      const TMergeCell* a = table->GetCellAt(int(r), 0);
      const TMergeCell* b = table->GetCellAt(int(r), 1);
      rows.push_back({a->m_text, b == a ? std::string("<merged>") : b->m_text});
    }
    return rows;
  }

  TOrvnModel model;
  wxFrame* frame = nullptr;
  COrvnGraphSectionWnd2* window = nullptr;
};

TEST_F(SectionWindow, TableHoldsTheSectionDataAndTheSlenderness)
{
  const TCADTable* table = nullptr;
  const auto rows = Rows(&table);
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[0].first, "Orvana Section");
  // Polygon integrals of the module's outline, principal moments.
  const size_t n = rows.size();
  // In fixed notation with three figures and the units.
  EXPECT_EQ(rows[n - 4], (std::pair<std::string, std::string>{" Area", " = 0.0325 m\xC2\xB2"}));
  EXPECT_EQ(rows[n - 3], (std::pair<std::string, std::string>{" I11", " = 0.0000122 m^4"}));
  EXPECT_EQ(rows[n - 2], (std::pair<std::string, std::string>{" I22", " = 0.000740 m^4"}));
  // 0.3 m over a quarter of 0.12 m.
  EXPECT_EQ(rows[n - 1], (std::pair<std::string, std::string>{"Lambda", " = 10.00"}));
  // Header lines span both columns, the dimensions follow the type.
  for (size_t i = 1; i + 4 < n; ++i) {
    EXPECT_EQ(rows[i].second, "<merged>");
    EXPECT_NE(rows[i].first.find(" = "), std::string::npos) << rows[i].first;
  }
  EXPECT_EQ(table->GetCellAt(int(n - 1), 1)->m_colour, 0xFF000000u); // below the limit of 50

  // The limit reached shows red; a rigid node halves the free height.
  struct Case {
    int flags;
    double limit;
    const char* text;
    std::uint32_t colour;
  };
  const Case cases[] = {{0, 10, " = 10.00", 255},
                        {TOrvnLunettaPart::kRigidNode, 10, " = 5.00", 0xFF000000u},
                        {TOrvnLunettaPart::kRigidNode, 5, " = 5.00", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    model.Lunetta.Flags = c.flags;
    model.MaxSlenderness = c.limit;
    const auto r = Rows(&table);
    ASSERT_EQ(r.back().second, c.text);
    EXPECT_EQ(table->GetCellAt(int(r.size() - 1), 0)->m_colour, c.colour);
    EXPECT_EQ(table->GetCellAt(int(r.size() - 1), 1)->m_colour, c.colour);
  }

  // Without piers there is no slenderness row.
  model.Lunetta.Present = 0;
  EXPECT_EQ(Rows().back().first, " I22");
}

TEST_F(SectionWindow, AreaFollowsTheDisplayUnits)
{
  GetAppUnitTables().SetDisplayUnits(kFPSDisplayUnits);
  const auto rows = Rows();
  ASSERT_GE(rows.size(), 4u);
  // 0.0325 m² in ft² (0.3048 m a foot): 0.349827.
  EXPECT_EQ(rows[rows.size() - 4].second, " = 0.350 ft\xC2\xB2");
}

TEST_F(SectionWindow, PierHangsUnderTheSlabInEitherUnitSystem)
{
  struct Drawn {
    T2DRect pier;
    T2DRect measured;
  };
  auto draw = [&](const TUnitSystemTexts& units) {
    GetAppUnitTables().SetDisplayUnits(units);
    Rows();
    Drawn d{window->GetPierRect(), {}};
    window->GetDrawingExtents(d.measured);
    return d;
  };
  const Drawn si = draw(kSIDisplayUnits);
  const Drawn fps = draw(kFPSDisplayUnits);
  const double f = 1 / 0.3048;
  // The body 0.12 m wide, 0.15 m long under the rigid-node length.
  EXPECT_NEAR(si.pier.GetWidth(), 0.12, 1e-12);
  EXPECT_NEAR(si.pier.GetHeight(), 0.15, 1e-12);
  // The same picture in feet: drawn and measured pier alike.
  for (auto [a, b] : {std::pair{si.pier, fps.pier}, std::pair{si.measured, fps.measured}}) {
    EXPECT_NEAR(b.x1, a.x1 * f, 1e-6);
    EXPECT_NEAR(b.x2, a.x2 * f, 1e-6);
    EXPECT_NEAR(b.y1, a.y1 * f, 1e-6);
    EXPECT_NEAR(b.y2, a.y2 * f, 1e-6);
  }
  // The pier is under the slab's top and reaches below the module.
  EXPECT_LT(si.pier.y2, 0.0);
  EXPECT_LE(si.measured.y1, si.pier.y1);
}

TEST_F(SectionWindow, ReinforcedPierShowsItsBar)
{
  auto bluePixels = [&] {
    window->SetModel(&model);
    wxImage image;
    EXPECT_TRUE(window->RenderImage(image));
    int n = 0;
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
      const unsigned char* p = image.GetData() + size_t(i) * 3;
      n += p[0] < 64 && p[1] < 64 && p[2] > 192;
    }
    return n;
  };
  EXPECT_EQ(bluePixels(), 0);
  model.Lunetta.Flags = TOrvnLunettaPart::kReinforced;
  // Up the pier and along the top slab, two pixels wide.
  EXPECT_GT(bluePixels(), 40);
  model.Lunetta.Present = 0;
  EXPECT_EQ(bluePixels(), 0);
}

TEST(SectionTextPacking, TextsTooWideTakeALineOfTheirOwn)
{
  const auto width = [](const std::string& s) { return double(s.size()); };
  struct Case {
    std::vector<std::string> texts;
    double width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"  a = 1", "  b = 2", "  c = 3"}, 15, {"a = 1  b = 2", "c = 3"}},
      {{"  a = 1", "  a long dimension", "  c = 3"}, 10, {"a = 1", "a long dimension", "c = 3"}},
      {{"  far too wide"}, 3, {"far too wide"}},
      {{}, 10, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackTextLines(c.texts, c.width, width), c.lines);
}

} // namespace
