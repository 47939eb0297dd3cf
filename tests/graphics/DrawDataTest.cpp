/*
 * Covers the drawing database and the ambience it carries: how colour codes resolve, how layers,
 * styles and blocks are found or made by name, what the defaults contain, and what lights and
 * shading modes do to OpenGL. A new ambience shares its colours with the whole program, so tests
 * that change them first save them with a guard or switch to colours of their own. The lighting
 * tests set up a scene and then read the OpenGL state back.
 */
#include <functional>

#include "GraphicsTestSupport.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

// Keeps the program-wide colours of a test from reaching the others.
class ProgramColoursGuard {
public:
  // Copies the whole set by value. The destructor writes it back even when a failed ASSERT leaves
  // the test early.
  ProgramColoursGuard() : m_saved(TAmbient::Program()) {}
  ~ProgramColoursGuard() { TAmbient::Program() = m_saved; }

private:
  TAmbient::ProgramColours m_saved;
};

} // namespace

TEST(DrawData, ResolveColorCases)
{
  ProgramColoursGuard guard;
  struct Case {
    const char* name;
    std::function<void(TDrawData&)> setup;
    std::uint32_t colour;
    COLORREF expected;
  };
  // Cases without a setup rely on the program's starting colours, a black foreground and a white
  // background.
  const auto none = [](TDrawData&) {};
  const auto ownColours = [](TDrawData& d) {
    // Must come first: while the ambience still uses the program's colours, the two setters below
    // would change those instead.
    d.GetAmbient().SetProgramColours(0);
    d.GetAmbient().SetForegroundColor(0x0000FF);
    d.GetAmbient().SetBackgroundColor(0x202020);
  };
  // A high byte of 0xFF marks a code: 0 is the foreground, 1 the background, 2 the current layer.
  // A layer's colour may be a code too, so PAPER resolves in two steps, from 0xFF000002 to
  // 0xFF000001 to white. Any other high byte is masked off, as 0x7F123456 becoming 0x123456 shows;
  // code 3 also just loses its high byte.
  const Case cases[] = {
      {"foreground", none, 0xFF000000, 0x000000},
      {"background", none, 0xFF000001, 0xFFFFFF},
      {"by layer without layer", ownColours, 0xFF000002, 0x0000FF},
      {"by layer", [](TDrawData& d) { d.SetCurrentLayer("WALLS", 0x00FF00, 0); }, 0xFF000002, 0x00FF00},
      {"layer given the background", [](TDrawData& d) { d.SetCurrentLayer("PAPER", 0xFF000001, 0); },
       0xFF000002, 0xFFFFFF},
      {"layer cleared",
       [&](TDrawData& d) {
         // With its own red foreground in place, the cleared layer must fall back to 0x0000FF; the
         // green of WALLS would mean that the empty name did not clear it.
         ownColours(d);
         d.SetCurrentLayer("WALLS", 0x00FF00, 0);
         d.SetCurrentLayer("", 0, 0);
       },
       0xFF000002, 0x0000FF},
      {"own foreground", ownColours, 0xFF000000, 0x0000FF},
      {"own background", ownColours, 0xFF000001, 0x202020},
      {"by part, unresolved", none, 0xFF000003, 0x000003},
      {"plain colour", none, 0x00123456, 0x123456},
      {"high byte dropped", none, 0x7F123456, 0x123456},
  };
  for (const Case& c : cases) {
    TDrawData data;
    c.setup(data);
    EXPECT_EQ(data.ResolveColor(c.colour), c.expected) << c.name;
  }
}

TEST(DrawData, ProgramWideColoursAreShared)
{
  ProgramColoursGuard guard;
  TDrawData a, b;
  // Set through one database and read through the other: both ambiences still point at the
  // program's colours.
  a.GetAmbient().SetForegroundColor(0x00AA00);
  EXPECT_EQ(b.ResolveColor(0xFF000000), 0x00AA00u);
  // From here b has settings of its own, so its line type 4 must not show in a, which still reads
  // 2.
  b.GetAmbient().SetProgramColours(0);
  b.GetAmbient().SetSelectionLineType(4);
  EXPECT_EQ(a.GetAmbient().GetSelectionLineType(), 2);
  EXPECT_EQ(b.GetAmbient().GetSelectionLineType(), 4);
}

TEST(DrawData, LayersAndStylesAreFoundOrMade)
{
  TDrawData data;
  // Asking for an unknown style makes it, numbered in order of creation; asking again returns the
  // same object, so callers may compare pointers.
  TQuoteStyle* a = data.GetQuoteStyle("A");
  EXPECT_EQ(data.GetQuoteStyle("A"), a);
  TQuoteStyle* b = data.GetQuoteStyle("B");
  EXPECT_EQ(a->m_index, 0);
  EXPECT_EQ(b->m_index, 1);
  EXPECT_EQ(a->m_flags, 0x1217B);
  EXPECT_EQ(a->m_dimLineColour, 0xFF000004u);
  EXPECT_EQ(a->m_format.decimals, 2);
  // Made by name, even in a database without its defaults: oblique ticks.
  ASSERT_NE(data.FindBlock("_OBLIQUE"), nullptr);
  EXPECT_EQ(a->m_arrow1, data.FindBlock("_OBLIQUE"));
  EXPECT_EQ(b->m_arrow2, data.FindBlock("_OBLIQUE"));

  data.SetCurrentLayer("L1", 0x0000FF, 3);
  TLayer* layer = data.GetCurrentLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->m_lineType, 3);
  // A known name updates the existing layer instead of adding a second one, so pointers to it stay
  // valid and the list still holds one item.
  data.SetCurrentLayer("L1", 0x00FF00, 1);
  EXPECT_EQ(data.GetCurrentLayer(), layer);
  EXPECT_EQ(layer->m_colour, 0x00FF00u);
  EXPECT_EQ(data.Layers().items.size(), 1u);

  data.SetCurrentTextStyle("ISO");
  EXPECT_EQ(data.GetCurrentTextStyle()->m_fontKind, 2);
  // An empty name clears the current style and makes none. The same holds for dimension styles.
  data.SetCurrentTextStyle("");
  EXPECT_EQ(data.GetCurrentTextStyle(), nullptr);
  data.SetCurrentQuoteStyle("");
  EXPECT_EQ(data.GetCurrentQuoteStyle(), nullptr);
}

TEST(DrawData, DefaultsInTheirOrder)
{
  TDrawData data;
  data.CreateDefaults();
  std::vector<std::string> blocks;
  for (const auto& b : data.Blocks().items)
    blocks.push_back(b->GetName());
  EXPECT_EQ(blocks, (std::vector<std::string>{"_SOLID", "_OBLIQUE", "*MODEL_SPACE", "*PAPER_SPACE"}));
  ASSERT_EQ(data.TextStyles().items.size(), 2u);
  EXPECT_EQ(data.TextStyles().items[0]->m_name, "STANDARD");
  EXPECT_EQ(data.TextStyles().items[0]->m_fontName, "ROMANS");
  EXPECT_EQ(data.TextStyles().items[1]->m_name, "ROMANS");

  TQuoteStyle* style = data.GetCurrentQuoteStyle();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->m_name, "STANDARD");
  // The dimension style points at the text style owned by the database, not at a copy, so the two
  // must live in the same database.
  EXPECT_EQ(style->m_textStyle, data.TextStyles().items[0].get());
  EXPECT_EQ(style->m_arrow1, data.FindBlock("_OBLIQUE"));
  EXPECT_EQ(style->m_arrow2, data.FindBlock("_OBLIQUE"));

  // Unit-sized arrow heads drawn in the colour of the block.
  const TBlock* solid = data.FindBlock("_SOLID");
  ASSERT_EQ(solid->GetEntities().size(), 1u);
  // The cast gives null if the entity is of another kind, so the ASSERT below has to come before
  // any use of it.
  const auto* head = dynamic_cast<const TBlockPolyline*>(solid->GetEntities()[0].get());
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(head->IsClosed());
  ASSERT_EQ(head->GetPoints().size(), 4u);
  // The sizes are relative to a unit length, so the scale given when the block is drawn sets the
  // real size.
  EXPECT_DOUBLE_EQ(head->GetPoints()[1].y, 1.0 / 6);
  EXPECT_EQ(head->GetStoredColor(), 0xFF000004u);
  const auto* tick = dynamic_cast<const TBlockPolyline*>(data.FindBlock("_OBLIQUE")->GetEntities()[0].get());
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->GetPoints()[0].x, -0.5);
  EXPECT_EQ(tick->GetPoints()[1].y, 0.5);
  EXPECT_EQ(data.FindBlock("NONE"), nullptr);
}

// AddBlock takes the pointer by reference. On success it returns 0 and leaves the caller's pointer
// empty; on a repeated or empty name it returns 1 and the caller still owns the block.
TEST(DrawData, RefusedBlocksStayTheCallers)
{
  TDrawData data;
  auto first = std::make_unique<TBlock>("B", T3DPoint());
  EXPECT_EQ(data.AddBlock(first), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(data.FindBlock("B")->GetIndex(), 0);

  auto again = std::make_unique<TBlock>("B", T3DPoint());
  EXPECT_EQ(data.AddBlock(again), 1);
  ASSERT_NE(again, nullptr);
  auto unnamed = std::make_unique<TBlock>("", T3DPoint());
  EXPECT_EQ(data.AddBlock(unnamed), 1);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(data.Blocks().items.size(), 1u);
}

// Entities coloured by block take the pen colour in force when the block
// is drawn; an entity of its own colour keeps it.
TEST(DrawData, BlockEntitiesTakeThePenColour)
{
  TDrawData data;
  TViewState view;
  view.SetViewport(100, 100);
  CRecordingDC device(100, 100);
  auto block = std::make_unique<TBlock>("MARK", T3DPoint());
  block->AddEntity(std::make_unique<TBlockPolyline>(std::vector<T2DPoint>{{0, 0}, {0.5, 0}}, false),
                   0xFF000004);
  block->AddEntity(std::make_unique<TBlockPolyline>(std::vector<T2DPoint>{{0, 0}, {0, 0.5}}, false),
                   0x00FF00);
  data.AddBlock(block);
  {
    TDoubleDC dc(&device, &view, &data, nullptr);
    dc.SetColor(1, 0x0000FF);
    // Drops the pen calls made so far, so the first one left in the list comes from drawing the
    // block.
    device.Clear();
    dc.DrawBlockByName("MARK", T3DPoint(), 0, T3DPoint(1, 1, 1));
    // An unknown name must draw nothing, so the two polylines counted at the end are both from
    // MARK.
    dc.DrawBlockByName("MISSING", T3DPoint(), 0, T3DPoint(1, 1, 1));
  }
  // Each entity sets its colour and line type: the by-block one the pen's
  // red again, the other its green.
  std::vector<std::string> pens;
  // Finding the text at position 0 makes this a prefix test. The solid black pen is left out
  // because it is the device's own, put back before each change.
  for (const std::string& call : device.calls)
    if (call.rfind("SelectPen", 0) == 0 && call != "SelectPen(0,0,0x000000)")
      pens.push_back(call);
  ASSERT_GE(pens.size(), 2u);
  EXPECT_EQ(pens.front(), "SelectPen(0,0,0x0000FF)");
  EXPECT_NE(std::find(pens.begin(), pens.end(), "SelectPen(0,0,0x00FF00)"), pens.end());
  EXPECT_EQ(std::count_if(device.calls.begin(), device.calls.end(),
                          [](const std::string& c) { return c.rfind("Polyline", 0) == 0; }),
            2);
}

namespace {

class AmbientGL : public GLTest {};

// The buffer has room for the four values that a position or colour writes. It is then cut to n,
// the number the property really has, such as three for a spot direction and one for a cutoff.
std::vector<float> GetLight(GLenum light, GLenum what, int n)
{
  std::vector<float> v(4, 0.0f);
  glGetLightfv(light, what, v.data());
  v.resize(size_t(n));
  return v;
}

} // namespace

TEST_F(AmbientGL, NewAmbienceSetsUpALitScene)
{
  ProgramColoursGuard guard;
  // OpenGL transforms a light's position by the modelview matrix current when it is set. Only with
  // the identity do the values read back equal those of the light.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  TAmbient ambient;
  EXPECT_EQ(ambient.SetupScene(), 1);
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 1.0f);
  EXPECT_EQ(clear[2], 1.0f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_SMOOTH);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  for (int i = 1; i < 8; ++i)
    EXPECT_FALSE(glIsEnabled(GLenum(GL_LIGHT0 + i))) << i;
  // The fourth value 0 makes the light directional: OpenGL takes the first three as a direction,
  // not a place.
  EXPECT_EQ(GetLight(GL_LIGHT0, GL_POSITION, 4), (std::vector<float>{-500, -500, 500, 0}));
  EXPECT_EQ(GetLight(GL_LIGHT0, GL_DIFFUSE, 4), (std::vector<float>{0.7f, 0.7f, 0.7f, 1.0f}));
  float shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 128.0f);
}

TEST_F(AmbientGL, SpotLightAndShadingModes)
{
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  TAmbient ambient;
  auto spot = std::make_unique<TLight>(TLight::typeSpot);
  spot->SetPosition(T3DPoint(0, 0, 10));
  spot->SetTarget(T3DPoint(0, 0, 0));
  spot->m_spotCutoff = 30;
  // The move hands the light over to the ambience, so the local pointer must not be used
  // afterwards.
  ambient.SetLight(3, std::move(spot));
  auto off = std::make_unique<TLight>(TLight::typeOff);
  ambient.SetLight(4, std::move(off));
  ambient.SetShadingMode(3);
  ambient.SetupScene();
  EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT4));
  EXPECT_EQ(GetLight(GL_LIGHT3, GL_POSITION, 4), (std::vector<float>{0, 0, 10, 1}));
  // The direction is target less position, (0,0,0) - (0,0,10), and isn't brought to unit length.
  // The 1 at the end of the position above marks a light at a place.
  EXPECT_EQ(GetLight(GL_LIGHT3, GL_SPOT_DIRECTION, 3), (std::vector<float>{0, 0, -10}));
  EXPECT_EQ(GetLight(GL_LIGHT3, GL_SPOT_CUTOFF, 1), (std::vector<float>{30}));
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_FLAT);

  // Mode 0 has to switch off what the earlier set-up switched on; merely not enabling lighting and
  // depth would leave them active.
  ambient.SetShadingMode(0);
  ambient.SetupScene();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

  // Modes outside 0-4 leave lighting and depth as they were.
  glEnable(GL_LIGHTING);
  ambient.SetShadingMode(9);
  ambient.SetupScene();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST(Ambient, LightSettingsAreCopied)
{
  TLight spot(TLight::typeSpot);
  spot.SetPosition(T3DPoint(1, 2, 3));
  spot.SetTarget(T3DPoint(1, 2, 0));
  spot.m_diffuse[0] = 0.5f;
  spot.m_spotExponent = 4;
  // Starts as a light of another type, to show that copying takes over the type along with the
  // values.
  TLight copy(TLight::typeOff);
  EXPECT_EQ(copy.CopySettings(spot), 1);
  EXPECT_EQ(copy.GetType(), TLight::typeSpot);
  EXPECT_EQ(copy.m_diffuse[0], 0.5f);
  EXPECT_EQ(copy.m_spotExponent, 4);
  EXPECT_EQ(copy.GetGLSpotDirection()[2], -3.0f);
  EXPECT_EQ(copy.GetGLPosition()[3], 1.0f);
  // Changing the type changes what the position means to OpenGL: z was 3 as a place and is now -3,
  // with a last value of 0 for a direction.
  copy.SetType(TLight::typeDirectional);
  EXPECT_EQ(copy.GetGLPosition()[2], -3.0f);
  EXPECT_EQ(copy.GetGLPosition()[3], 0.0f);
}
