// The section windows on a display: their panels and tables drawn for a
// beam's section position, the menu's commands on the display flags, the
// position event, the abscissa-mode notice and the DXF export read back by
// ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"
#include "femodel/StructuralParts.h"
#include "foundation/Units.h"
#include "graphics/Ambient.h"
#include "graphics/CadTable.h"
#include "graphics/DoubleDC.h"
#include "platform/core/RecordingDC.h"
#include "platform/ui/WinApp.h"
#include "sections/GeometryClassManager.h"
#include "sections/Region.h"
#include "steel/SteelSection.h"
#include "steel/ui/GraphSectionWnd.h"
#include "steel/ui/GraphSectionWnd2.h"
#include "support/GuiTest.h"
#include "support/ScratchFolder.h"

namespace {

// A beam that carries its section itself, as a model's beam finds it
// through its property.
class TShownBeam : public TBeam {
public:
  // Beam numbers count from zero and the headers show them plus one, so number 3 is what the tests
  // below look for as "Trave: 4".
  explicit TShownBeam(TSection* section) : m_shown(section) { SetNumber(3); }
  TSection* GetSection() const override { return m_shown; }
  double GetRollAngle() const override { return roll; }

  // In radians. A test changes it and then gives the beam to the window again.
  double roll = 0.0;

private:
  // Borrowed: the fixture's `section` owns it and is declared before the beam, so it outlives it.
  TSection* m_shown;
};

constexpr int kWidth = 320;
constexpr int kHeight = 460;

// Fixture shared by the three window classes: a real window in a shown frame, one rectangular
// section and a beam that carries it. Tests drive the window through events and read the result
// from its state, from recorded device calls or from its tables.
template <class Window> struct Hosted : testing::Test {
  void SetUp() override
  {
    // The expected texts depend on these units: forces kept in N are shown in kN, so 5000 reads
    // "5.00".
    GetAppUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
    EnsureGeometryClassManager();
    RegisterSteelSectionClasses();
    // A 0.3 m deep, 0.2 m wide solid rectangle.
    section = CreateSteelSection(CreateDefaultSteelRegion(REGION_RECT_SOLID));
    // The depth comes first and the width second. Index 1 read back as 0.2 confirms that order, on
    // which the outline and extents tests rely.
    section->SetDimensions(0.3, 0.2, 0, 0, 0, 0);
    ASSERT_DOUBLE_EQ(section->GetRegion()->GetDimension(1), 0.2);
    beam = std::make_unique<TShownBeam>(section.get());
    frame = new wxFrame(nullptr, wxID_ANY, "section");
    AfxGetApp()->SetMainWnd(frame);
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    // The window is created as a child of the frame and goes with it, so the fixture never deletes
    // it.
    window = new Window;
    const T2DRect world(0, 0, 10, 10);
    ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, kWidth, kHeight}, &world, frame, 4096), 1);
    window->InitGraphic();
    // With the routing off, DrawContent puts its calls on the device it is given, which is what
    // lets Draw record them.
    window->SetOpenGLRouting(false);
    GuiTest::Pump();
  }
  void TearDown() override
  {
    // The application must not keep a pointer to a frame that is about to go.
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    // Destroy only queues a top-level window for deletion. Pumping here lets the frame and its
    // child go while the section and beam, freed with the fixture, still exist.
    GuiTest::Pump();
  }
  // The device calls of one drawing of the window.
  std::vector<std::string> Draw()
  {
    // The device is a throwaway, but the view state and draw data are the window's own. What a
    // drawing changes there, such as the text cursor, can be read from the window afterwards.
    CRecordingDC device(kWidth, kHeight);
    TDoubleDC dc(&device, &window->GetViewState(), &window->GetDrawData(), nullptr);
    window->DrawContent(&dc);
    return device.calls;
  }
  void Command(int id)
  {
    wxCommandEvent event(wxEVT_MENU, id);
    // The event is handled before this returns, so callers can check the flags straight away.
    window->ProcessWindowEvent(event);
  }
  // Whether the menu would check (and enable) the command.
  std::pair<bool, bool> MenuState(int id)
  {
    // The state starts as unchecked and enabled. A command that no handler answers for therefore
    // gives {false, true}.
    wxUpdateUIEvent update(id);
    update.Check(false);
    update.Enable(true);
    window->ProcessWindowEvent(update);
    return {update.GetChecked(), update.GetEnabled()};
  }
  void ShowPosition(TBeam* beam, const TSectionPosition& position)
  {
    CSectionPositionEvent event(beam, position);
    window->ProcessWindowEvent(event);
  }

  std::unique_ptr<TSteelSection> section;
  std::unique_ptr<TShownBeam> beam;
  wxFrame* frame = nullptr;
  Window* window = nullptr;
};

// The text of the first TextOut containing `part`, and the text colour in
// force when it was drawn.
struct DrawnText {
  // The whole recorded call, not only the text between its quotes; empty when nothing matched.
  std::string text;
  // The argument as the recorder wrote it, such as "0xE0E0E0"; empty if no colour was set before
  // the text.
  std::string colour;
};
// Walks the calls in order and remembers the latest text colour, so the colour returned is the one
// that applied to the match. A search text that begins with a quote matches only at the start of a
// drawn text.
DrawnText FindText(const std::vector<std::string>& calls, const std::string& part)
{
  std::string colour;
  for (const std::string& call : calls) {
    // The prefix is 13 characters long, and the 14 taken off the length also drop the closing
    // parenthesis: "SetTextColor(0xE0E0E0)" has 22 characters and leaves the 8 of "0xE0E0E0".
    if (call.rfind("SetTextColor(", 0) == 0)
      colour = call.substr(13, call.size() - 14);
    if (call.rfind("TextOut(", 0) == 0 && call.find(part) != std::string::npos)
      return {call, colour};
  }
  return {};
}

TSectionPosition ForcesWithNZeroed()
{
  TSectionPosition p;
  p.abscissa = 1.5;
  // Six different values, so that a mixed-up component shows in the text: index 0 appears as V1 =
  // 1.00, index 1 as M1 = 2.00, index 4 as N and index 5 as MT = 6.00.
  const double forces[6] = {1000, 2000, 3000, 4000, 5000, 6000};
  std::copy(forces, forces + 6, p.forces);
  // One bit per force index: 0x10 is bit 4, which marks forces[4], the N of 5000.
  p.zeroMask = 0x10;
  return p;
}

// ------------------------------------------------------------------ panels

using PanelWindow = Hosted<CGraphSectionWnd>;

TEST(SectionWindowColours, ZeroedForcesAreDimmedTowardsGrey)
{
  // In these cases a channel above 128 moves about a quarter of the way down to it: 212 gives 212
  // - 84 / 4 = 191, and 255 gives 224. Black goes all the way up to 0x80, and middle grey stays as
  // it is.
  const struct {
    std::uint32_t background, dimmed;
  } cases[] = {
      {0xFFFFFF, 0xE0E0E0},
      {0x000000, 0x808080},
      {RGB(212, 208, 200), RGB(191, 188, 182)},
      {0x808080, 0x808080},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DimmedColour(c.background), c.dimmed) << std::hex << c.background;
}

TEST_F(PanelWindow, PanelsShowTheBeamsPositionAndForces)
{
  window->SetViewFlags(0x5A02 | SECTION_FORCES);
  ShowPosition(beam.get(), ForcesWithNZeroed());
  EXPECT_EQ(window->GetBeam(), beam.get());
  EXPECT_DOUBLE_EQ(window->GetAbscissa(), 1.5);
  TAmbient& ambient = window->GetDrawData().GetAmbient();
  // Kept so that it can be put back after the loop, which draws on white and on black.
  const COLORREF background = ambient.GetBackgroundColor();
  const struct {
    COLORREF background;
    const char* dimmed;
  } cases[] = {{0xFFFFFF, "0xE0E0E0"}, {0x000000, "0x808080"}};
  for (const auto& c : cases) {
    ambient.SetBackgroundColor(c.background);
    const std::vector<std::string> calls = Draw();
    EXPECT_NE(FindText(calls, "Trave: 4  Prop.: -1  Sez.in: 1.50").text, "");
    // Forces in kN and kN·m; N is flagged as taken as zero.
    const DrawnText n = FindText(calls, "\"N = 0 (");
    EXPECT_NE(n.text.find("N = 0 (5.00)"), std::string::npos) << n.text;
    EXPECT_EQ(n.colour, c.dimmed);
    const DrawnText v1 = FindText(calls, "\"V1 = ");
    EXPECT_NE(v1.text.find("V1 = 1.00"), std::string::npos) << v1.text;
    // V1 has no bit in the zero mask, so it must not take the dimmed colour.
    EXPECT_NE(v1.colour, c.dimmed);
    EXPECT_NE(FindText(calls, "Area").text, "");
  }
  ambient.SetBackgroundColor(background);
  // In group mode the header names the beam's part first; the rest of
  // the header keeps its room.
  window->SetDisplayMode(1);
  window->SetSection(section.get());
  const struct {
    int width;
    const char* header;
  } groups[] = {{600, "\"Gruppo:   Trave: 4  Prop.: -1"}, {kWidth, "\"...  Trave: 4  Prop.: -1"}};
  for (const auto& g : groups) {
    window->SetSize(g.width, kHeight);
    // A null beam refits the view to the new size and keeps the beam already shown: the header
    // still names beam 4. At 600 pixels the group label fits; at 320 it is cut to "..." and the
    // beam's own text stays whole.
    window->SetBeamAndFit(nullptr, 0);
    EXPECT_NE(FindText(Draw(), g.header).text, "") << g.width;
  }
}

TEST_F(PanelWindow, HeaderNeedsABeamAndStaysOffWithoutOne)
{
  window->SetSection(section.get());
  window->SetViewFlags(0x5A02 | SECTION_FORCES);
  window->SetBeamAndFit(nullptr, 0);
  EXPECT_EQ(FindText(Draw(), "Trave:").text, "");
  // Drawing without a beam clears the flag in the window itself, so this must be read after Draw.
  // SetBeam does not set it again, which the second drawing shows.
  EXPECT_EQ(window->GetViewFlags() & SECTION_HEADER, 0u);
  // A beam given later finds the header switched off.
  window->SetBeam(beam.get());
  EXPECT_EQ(FindText(Draw(), "Trave:").text, "");
}

TEST_F(PanelWindow, SectionNeedsSixTextHeightsUnderThePanels)
{
  window->SetViewFlags(0x5A02 | SECTION_FORCES);
  ShowPosition(beam.get(), ForcesWithNZeroed());
  // The full height leaves room for the section under the panels; 150 pixels do not.
  const struct {
    int height;
    bool drawn;
  } cases[] = {{kHeight, true}, {150, false}};
  for (const auto& c : cases) {
    window->SetSize(kWidth, c.height);
    window->SetBeamAndFit(nullptr, 0);
    // The drawing leaves the text cursor below the last panel, so the cursor and the visible
    // rectangle are read only after it.
    const std::vector<std::string> calls = Draw();
    const T2DRect visible = window->GetViewState().GetVisibleRect();
    // One text height of 15 pixels, turned into world units by the view's scale.
    const double t = 15 * window->GetViewState().GetScaleX();
    // The free height is measured from the cursor down to the visible bottom edge. Testing it
    // against the expected result keeps the two window heights on opposite sides of the six-text
    // limit.
    EXPECT_EQ(window->GetTextCursor().y - visible.y1 > 6 * t, c.drawn) << c.height;
    // The section's dimension texts come with the section.
    EXPECT_EQ(FindText(calls, "\"0.300\"").text != "", c.drawn) << c.height;
  }
}

TEST_F(PanelWindow, FitStopsAfterTwentyPasses)
{
  // The extents double on each pass, so no pass agrees with the one before and only the limit of
  // 20 ends the loop.
  double size = 1;
  const int passes = FitSectionView(*window, [&](T2DRect& r) {
    size *= 2; // never settles
    r = T2DRect(0, 0, size, size);
  });
  EXPECT_EQ(passes, 20);
  // Constant extents need two passes: the second finds the same rectangle as the first.
  EXPECT_EQ(FitSectionView(*window, [](T2DRect& r) { r = T2DRect(0, 0, 1, 1); }), 2);
}

// The fitted extents are those of the section as drawn, turned by the
// beam's roll angle and by nothing more.
TEST_F(PanelWindow, ExtentsFollowTheTurnedSectionOnly)
{
  window->SetSection(section.get());
  // Only the shape is on and the axes are off, so no text or axis can widen the extents.
  window->SetViewFlags(SECTION_SHAPE | SECTION_NO_AXES);
  const double b = 0.2, d = 0.3;
  for (double roll : {0.0, 0.5, M_PI / 2}) {
    beam->roll = roll;
    // The beam is given again after each change of its roll so that the window takes up the new
    // angle.
    window->SetBeam(beam.get());
    T2DRect r;
    window->GetDrawingExtents(r);
    // The box around a rectangle turned by an angle measures b·|cos| + d·|sin| by b·|sin| +
    // d·|cos|. At 0.5 rad that is about 0.319 by 0.359; at a quarter turn the sides simply swap to
    // 0.3 by 0.2.
    const double c = std::fabs(std::cos(roll)), s = std::fabs(std::sin(roll));
    const double w = r.GetWidth(), h = r.GetHeight();
    // Either side may lie along x; the turn keeps the pair.
    const double wide = b * c + d * s, tall = b * s + d * c;
    EXPECT_TRUE((std::fabs(w - wide) < 1e-9 && std::fabs(h - tall) < 1e-9) ||
                (std::fabs(w - tall) < 1e-9 && std::fabs(h - wide) < 1e-9))
        << roll << ": " << w << " x " << h << ", expected " << wide << " x " << tall;
  }
}

TEST_F(PanelWindow, OrientationCommandsLeaveOneBit)
{
  constexpr unsigned kAxes = SECTION_NO_AXES | SECTION_LOCAL_AXES | SECTION_GLOBAL_AXES;
  const struct {
    int command;
    unsigned bit;
  } cases[] = {{ID_SECTION_LOCAL_AXES, SECTION_LOCAL_AXES},
               {ID_SECTION_GLOBAL_AXES, SECTION_GLOBAL_AXES},
               {ID_SECTION_NO_AXES, SECTION_NO_AXES},
               {ID_SECTION_GLOBAL_AXES, SECTION_GLOBAL_AXES}};
  // All three bits are set at first, a state the commands themselves never leave, so the first
  // command has to clear the other two as well as keep its own.
  window->SetViewFlags(0x5A02 | kAxes);
  for (const auto& c : cases) {
    Command(c.command);
    EXPECT_EQ(window->GetViewFlags() & kAxes, c.bit) << c.command;
    for (int other : {ID_SECTION_NO_AXES, ID_SECTION_LOCAL_AXES, ID_SECTION_GLOBAL_AXES})
      EXPECT_EQ(MenuState(other).first, other == c.command) << c.command << " " << other;
  }
}

TEST_F(PanelWindow, ToggleCommandsSwitchTheirPartAndCheckIt)
{
  const struct {
    int command;
    unsigned bit;
  } cases[] = {{ID_SECTION_SHAPE, SECTION_SHAPE},           {ID_SECTION_PROPERTIES, SECTION_PROPERTIES},
               {ID_SECTION_DIMENSIONS, SECTION_DIMENSIONS}, {ID_SECTION_ELLIPSE, SECTION_ELLIPSE},
               {ID_SECTION_HEADER, SECTION_HEADER},         {ID_SECTION_FORCES, SECTION_FORCES}};
  for (const auto& c : cases) {
    // Read anew for each command because the flags carry over from one case to the next. The
    // exclusive or then proves that one bit changed and the rest did not, whichever way the bit
    // stood.
    const unsigned before = window->GetViewFlags();
    Command(c.command);
    EXPECT_EQ(window->GetViewFlags(), before ^ c.bit) << c.command;
    EXPECT_EQ(MenuState(c.command).first, (window->GetViewFlags() & c.bit) != 0) << c.command;
  }
}

TEST_F(PanelWindow, GlobalAbscissaIsAnnouncedInModeTwoOnly)
{
  // A window elsewhere under the main window.
  wxWindow* listener = new wxWindow(new wxWindow(frame, wxID_ANY), wxID_ANY);
  std::vector<int> heard;
  // The listener is no ancestor of the section window and sits two levels below the frame, so it
  // hears the notice only if it is passed down the main window's tree.
  listener->Bind(EVT_ABSCISSA_MODE, [&](wxCommandEvent& e) { heard.push_back(e.GetInt()); });
  // The flag and the menu checks follow the command in both modes; only mode 2 sends the notice,
  // with 1 for global and 0 for local.
  const struct {
    int mode, command;
    std::vector<int> heard;
    bool global;
  } cases[] = {{0, ID_SECTION_GLOBAL_ABSCISSA, {}, true},
               {2, ID_SECTION_GLOBAL_ABSCISSA, {1}, true},
               {2, ID_SECTION_LOCAL_ABSCISSA, {0}, false}};
  for (const auto& c : cases) {
    heard.clear();
    window->SetDisplayMode(c.mode);
    Command(c.command);
    EXPECT_EQ(heard, c.heard) << c.mode << " " << c.command;
    EXPECT_EQ((window->GetViewFlags() & SECTION_GLOBAL_ABSCISSA) != 0, c.global);
    EXPECT_EQ(MenuState(ID_SECTION_GLOBAL_ABSCISSA).first, c.global);
    EXPECT_EQ(MenuState(ID_SECTION_LOCAL_ABSCISSA).first, !c.global);
  }
}

TEST_F(PanelWindow, WithoutASectionThePlaceholderIsDrawn)
{
  // Drawn before any section is given; the same text must be gone once there is one.
  EXPECT_NE(FindText(Draw(), "Sezione NonStandard").text, "");
  window->SetSection(section.get());
  window->SetBeamAndFit(nullptr, 0);
  EXPECT_EQ(FindText(Draw(), "Sezione NonStandard").text, "");
}

// The steel window's global abscissa runs along the beam's member: a
// member of beams 2 m and 3 m long, and a beam of no member.
using SteelWindow = Hosted<CSteelSectionWnd>;

TEST_F(SteelWindow, GlobalAbscissaRunsAlongTheMember)
{
  // Never added to the member, so its abscissa has no start to be added to.
  auto stray = std::make_unique<TPostBeam>(0, 1, -1, -1, 0, 0.0);
  stray->m_length = 4.0;
  TBeamPart member(1, "Travata 1", 1);
  TPostBeam* beams[2] = {};
  for (int b = 0; b < 2; ++b) {
    beams[b] = new TPostBeam(b, b + 1, -1, -1, 0, 0.0);
    // Lengths 2 and 3: the second beam starts at 2 along the member.
    beams[b]->m_length = 2.0 + b;
    member.AddEntity(beams[b]);
  }
  // For the second beam 1.5 becomes 2 + 1.5 = 3.5, and its end at 3.0 becomes 5.0. An abscissa of
  // 3.5 lies beyond its length of 3 and is shown unchanged, as are the local mode and the beam
  // without a member.
  const struct {
    TBeam* beam;
    int command;
    double x, shown;
  } cases[] = {
      {beams[1], ID_SECTION_GLOBAL_ABSCISSA, 1.5, 3.5}, {beams[1], ID_SECTION_LOCAL_ABSCISSA, 1.5, 1.5},
      {beams[0], ID_SECTION_GLOBAL_ABSCISSA, 0.5, 0.5}, {beams[1], ID_SECTION_GLOBAL_ABSCISSA, 3.0, 5.0},
      {beams[1], ID_SECTION_GLOBAL_ABSCISSA, 3.5, 3.5}, {stray.get(), ID_SECTION_GLOBAL_ABSCISSA, 1.5, 1.5},
  };
  for (const auto& c : cases) {
    // The mode is set first, because the abscissa is converted when the position arrives.
    Command(c.command);
    TSectionPosition position;
    position.abscissa = c.x;
    ShowPosition(c.beam, position);
    EXPECT_DOUBLE_EQ(window->GetAbscissa(), c.shown) << c.x << " " << c.command;
  }
  // The window goes before the beams it shows.
  window->Destroy();
  GuiTest::Pump();
}

// ------------------------------------------------------------------ tables

using TableWindow = Hosted<CGraphSectionWnd2>;

TEST_F(TableWindow, TablesShowTheBeamsPositionAndForces)
{
  ShowPosition(beam.get(), ForcesWithNZeroed());
  wxImage image;
  // Rendering is what fills the tables, so they are read only afterwards and fetched again after
  // each later rendering.
  ASSERT_TRUE(window->RenderImage(image));
  const auto& tables = window->GetTables();
  ASSERT_GE(tables.size(), 3u);
  ASSERT_NE(tables[0], nullptr);
  EXPECT_EQ(tables[0]->GetCellAt(0, 0)->m_text, "Trave: 4  Prop.: -1  Sez.in: 1.50");
  ASSERT_NE(tables[1], nullptr);
  const TCADTable& forces = *tables[1];
  // Edges are counted, not columns: three edges bound two columns.
  EXPECT_EQ(forces.GetColumnEdges().size(), 3u);
  // Cells are addressed by row, then column: three rows of two forces each.
  EXPECT_EQ(forces.GetCellAt(0, 0)->m_text, "M1 = 2.00");
  EXPECT_EQ(forces.GetCellAt(1, 0)->m_text, "N = 0 (5.00)");
  EXPECT_EQ(forces.GetCellAt(1, 0)->m_colour, CGraphSectionWnd2::s_dimmedColour);
  EXPECT_EQ(forces.GetCellAt(1, 1)->m_text, "V1 = 1.00");
  EXPECT_EQ(forces.GetCellAt(1, 1)->m_colour, 0xFF000000u);
  EXPECT_EQ(forces.GetCellAt(2, 1)->m_text, "MT = 6.00");
  // In group mode with no load case: still two columns.
  window->SetDisplayMode(1);
  // The position survives the change of mode and section: the header below still reads 1.50.
  window->SetSection(section.get(), 0.0);
  ASSERT_TRUE(window->RenderImage(image));
  ASSERT_NE(window->GetTables()[1], nullptr);
  EXPECT_EQ(window->GetTables()[1]->GetColumnEdges().size(), 3u);
  EXPECT_EQ(window->GetTables()[0]->GetCellAt(0, 0)->m_text, "Grp.:   Trave: 4  Prop.: -1  Sez.in: 1.50");
}

TEST_F(TableWindow, GroupModeNamesTheLoadCaseBesideTheForces)
{
  TModelFem model;
  model.Init("frame");
  model.GetLoadCaseManager(1)->AddLoadCase("Dead");
  model.GetLoadCaseManager(1)->AddLoadCase("Wheels");
  // The window finds the load case's name through the current model, so the model must be set
  // before the positions are sent.
  SetCurrentModelFem(&model);
  window->SetDisplayMode(1);
  window->SetSection(section.get(), 0.0);
  TSectionPosition position = ForcesWithNZeroed();
  // Case 1 adds a column for its name in front of the two force columns; -1 means no case and
  // leaves two.
  const struct {
    int caseIndex;
    size_t columns;
    std::string name;
  } cases[] = {
      {1, 3, TCombiManager::GetCaseDisplayName(*model.GetLoadCaseManager(1)->GetCase(1))},
      {-1, 2, ""},
  };
  for (const auto& c : cases) {
    position.caseIndex = c.caseIndex;
    ShowPosition(beam.get(), position);
    wxImage image;
    ASSERT_TRUE(window->RenderImage(image));
    const TCADTable* forces = window->GetTables()[1].get();
    ASSERT_NE(forces, nullptr);
    EXPECT_EQ(forces->GetColumnEdges().size(), c.columns + 1) << c.caseIndex;
    if (!c.name.empty()) {
      // One cell over the three rows holds the name.
      EXPECT_EQ(forces->GetCellAt(0, 0)->m_text, c.name);
      // The row below the name is marked as covered by the merged cell, so it holds no force of
      // its own.
      EXPECT_EQ(forces->GetCellAt(2, 0)->m_merged, 1);
      // With the name in column 0 the forces move one column to the right: N was at (1, 0) in the
      // test above.
      EXPECT_EQ(forces->GetCellAt(1, 1)->m_text, "N = 0 (5.00)");
    }
  }
  // The model is a local, so the global pointer to it is taken back before it goes.
  SetCurrentModelFem(nullptr);
}

TEST_F(TableWindow, WithoutTablesTheSectionFillsTheWindow)
{
  window->SetSection(section.get(), 0.0);
  window->SetViewFlags(window->GetViewFlags() &
                       ~unsigned(SECTION_HEADER | SECTION_FORCES | SECTION_PROPERTIES));
  window->SetBeamAndFit(nullptr, 0);
  wxImage image;
  ASSERT_TRUE(window->RenderImage(image));
  const T2DRect free = window->GetFreeRect();
  const T2DRect visible = window->GetViewState().GetVisibleRect();
  // With no table taking any height, the free rectangle is as high as the whole visible one.
  EXPECT_DOUBLE_EQ(free.GetHeight(), visible.GetHeight());
}

TEST_F(TableWindow, DimensionLabelsNeedDimensions)
{
  // Bit 0x2 decides whether the labels command is enabled and bit 0x8 whether it is checked:
  // 0x7A0A has both, 0x7A00 neither.
  const struct {
    unsigned flags;
    bool enabled;
  } cases[] = {{0x7A02, true}, {0x7A00, false}, {0x7A0A, true}};
  for (const auto& c : cases) {
    window->SetViewFlags(c.flags);
    EXPECT_EQ(MenuState(ID_SECTION_DIMENSION_LABELS).second, c.enabled) << std::hex << c.flags;
    EXPECT_EQ(MenuState(ID_SECTION_DIMENSION_LABELS).first, (c.flags & 0x8) != 0) << std::hex << c.flags;
  }
  // The last case left 0x8 set, so this one command has to clear it.
  Command(ID_SECTION_DIMENSION_LABELS);
  EXPECT_EQ(window->GetViewFlags() & 0x8, 0u);
}

TEST_F(TableWindow, LocalOrientationDrawsNoPrincipalAxes)
{
  window->SetSection(section.get(), 0.0);
  window->SetBeamAndFit(nullptr, 0);
  Command(ID_SECTION_LOCAL_AXES);
  ASSERT_EQ(window->GetViewFlags() & SECTION_LOCAL_AXES, unsigned(SECTION_LOCAL_AXES));
  const std::vector<std::string> calls = Draw();
  // The principal axes are labelled "1" and "2".
  EXPECT_EQ(FindText(calls, ",\"1\")").text, "");
  // The comma and closing parenthesis make the match exact: a dimension text that merely contains
  // the digit does not count.
  EXPECT_EQ(FindText(calls, ",\"2\")").text, "");
  // Checked again because a drawing can change the view flags, as it does with the header's.
  EXPECT_EQ(window->GetViewFlags() & SECTION_LOCAL_AXES, unsigned(SECTION_LOCAL_AXES));
}

// --------------------------------------------------------------------- DXF

bool HaveEzdxf()
{
  // The exit status is 0 only when the interpreter runs and the import succeeds; its output is
  // thrown away.
  return std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") == 0;
}

// What ezdxf reads from the file: "version ...", "poly <width> <height>"
// of each polyline, "refused ..." when it cannot read it.
std::vector<std::string> ReadWithEzdxf(const std::string& path)
{
  const std::string out = path + ".txt";
  const std::string script = std::string(MIRANDEL_TEST_DATA) + "/steel/section_dxf.py";
  // Error output goes into the same file, so a failed script shows up in the lines the test
  // prints. The quotes keep paths with spaces in one piece.
  std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "' 2>&1").c_str());
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The section's outline, 0.2 x 0.3, at its own size.
bool HasOutline(const std::vector<std::string>& lines)
{
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string word;
    double w = 0, h = 0;
    // Lines that are not a word followed by two numbers fail to parse and are passed over. The
    // order matters: 0.2 must be the width and 0.3 the height.
    if (in >> word >> w >> h && word == "poly" && std::fabs(w - 0.2) < 1e-6 && std::fabs(h - 0.3) < 1e-6)
      return true;
  }
  return false;
}

template <class Window> void ExportAndRead(Hosted<Window>& test, const char* version, const std::string& path)
{
  test.ShowPosition(test.beam.get(), ForcesWithNZeroed());
  wxImage image;
  ASSERT_TRUE(test.window->RenderImage(image));
  // Rendering fits the section to the window and leaves a divisor for it. The outline check below
  // proves that this fit does not reach the exported sizes.
  EXPECT_GT(test.window->GetFitDivisor(), 0);
  std::string error;
  ASSERT_EQ(test.window->WriteDxf(path, error), 1) << error;
  // The skip comes after the export, so writing the file is tested even where it cannot be read
  // back.
  if (!HaveEzdxf())
    GTEST_SKIP() << "ezdxf is not installed";
  // Opened as binary because the search below includes the carriage returns.
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The version follows group code 1, right-aligned to three characters, as the value of the
  // header variable: AC1009 for R12 and AC1014 for R14.
  EXPECT_NE(bytes.find(std::string("$ACADVER\r\n  1\r\n") + version), std::string::npos);
  const std::vector<std::string> lines = ReadWithEzdxf(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("version ", 0), 0u) << lines[0];
  EXPECT_TRUE(HasOutline(lines)) << ::testing::PrintToString(lines);
  bool texts = false;
  for (const std::string& line : lines)
    texts = texts || line.find("Trave: 4") != std::string::npos;
  EXPECT_TRUE(texts) << "the header is part of the drawing";
}

TEST_F(PanelWindow, ExportsR12WithTheSectionAtItsOwnSize)
{
  // Holds both the DXF and the text file written beside it, so it has to last until they have been
  // read.
  TestSupport::ScratchFolder folder;
  ExportAndRead(*this, "AC1009", folder.Path() + "/section.dxf");
}

TEST_F(TableWindow, ExportsR14WithTheSectionAtItsOwnSize)
{
  TestSupport::ScratchFolder folder;
  ExportAndRead(*this, "AC1014", folder.Path() + "/section.dxf");
}

} // namespace
