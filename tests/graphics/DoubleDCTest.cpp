/*
 * Checks that a TDoubleDC turns the same drawing calls either into device calls or into OpenGL
 * state. The software tests pass it no rendering context and compare the strings a CRecordingDC
 * collects; the OpenGL tests pass one and read the state back from OpenGL. View, data and device
 * belong to the fixtures and outlive the contexts built on them, so recorded calls add up within a
 * test until they are cleared or counted from a mark. Several tests put a context in an inner
 * scope, because what its destructor puts back can be checked only after that scope ends.
 */
#include <algorithm>
#include <cmath>

#include "GraphicsTestSupport.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/TextFont.h"
#include "PixelView.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

struct SoftwareFixture : ::testing::Test {
  SoftwareFixture() : device(200, 100) { SetPixelView(view, 200, 100); }
  TViewState view;
  TDrawData data;
  CRecordingDC device;
};

// Keeps the message numbers in the order they arrive and drops their parameters, so a test can
// compare the whole exchange with the window at once.
class WindowRecorder : public CMessageTarget {
public:
  std::intptr_t SendMessage(unsigned message, std::uintptr_t, std::intptr_t) override
  {
    messages.push_back(message);
    return 1;
  }
  std::vector<unsigned> messages;
};

} // namespace

TEST_F(SoftwareFixture, ColoursBecomePensBrushesAndTextColour)
{
  // A null rendering context as last argument is what makes these tests draw in software.
  TDoubleDC dc(&device, &view, &data, nullptr);
  // The first argument picks the target: 1 is the pen, 2 the brush, 3 the text colour. Colours are
  // COLORREF values with red in the lowest byte, so 0x0000FF is red and 0xFF0000 blue.
  dc.SetColor(1, 0x0000FF);
  dc.SetColor(2, 0xFF0000);
  dc.SetColor(3, 0x00FF00);
  dc.SetColorRGB(1, 1, 2, 3);
  // Components from 0 to 1 are scaled to bytes and cut, not rounded: 0.5 x 255 = 127.5 becomes
  // 0x7F, which gives 0x007FFF with red at 0xFF.
  dc.SetColorRGBA(2, 1.0f, 0.5f, 0.0f, 1.0f);
  // The first pen and brush go straight in. Replacing one first selects the device's own object
  // again, black pen or white brush, which is why two strings appear for each later change. Text
  // colour has no object to put back.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"SelectPen(0,0,0x0000FF)", "SelectBrush(0,0xFF0000)",
                                                    "SetTextColor(0x00FF00)", "SelectPen(0,0,0x000000)",
                                                    "SelectPen(0,0,0x030201)", "SelectBrush(0,0xFFFFFF)",
                                                    "SelectBrush(0,0x007FFF)"}));
  EXPECT_EQ(dc.GetLineColor(), 0x030201u);
  EXPECT_EQ(dc.GetFillColor(), 0x007FFFu);
}

TEST_F(SoftwareFixture, IndexedColours)
{
  // Detaches this ambience from the program-wide colours first; otherwise the foreground set next
  // would be shared with the other tests.
  data.GetAmbient().SetProgramColours(0);
  data.GetAmbient().SetForegroundColor(0x123456);
  // Index 7 gives the foreground colour, and so does 256, which means by layer, since no layer is
  // current here. The other indices come from the fixed table, such as 30 with red 0xFF, green
  // 0x7F and blue 0.
  const struct {
    int index;
    COLORREF colour;
  } cases[] = {{7, 0x123456}, {256, 0x123456}, {1, 0x0000FF},   {0, 0x000000},
               {8, 0x808080}, {30, 0x007FFF},  {250, 0x333333}, {255, 0xFFFFFF}};
  TDoubleDC dc(&device, &view, &data, nullptr);
  for (const auto& c : cases) {
    dc.SetColorIndex(1, c.index);
    EXPECT_EQ(dc.GetLineColor(), c.colour) << c.index;
  }
}

// The palette against the classic DXF colour index palette as an outside
// library (ezdxf) gives it; index 7 is black here.
TEST(DoubleDC, IndexedColourTableIsTheDxfPalette)
{
  FILE* f = std::fopen(MIRANDEL_TEST_DATA "/graphics/aci_palette.txt", "r");
  ASSERT_NE(f, nullptr);
  int index, rows = 0;
  unsigned colour;
  // Both conversions must succeed, so reading stops at the end of the file and also at the first
  // line that doesn't parse.
  while (std::fscanf(f, "%d %x", &index, &colour) == 2) {
    // The hexadecimal number is compared as it stands, so the file has to hold colours in COLORREF
    // byte order, red lowest.
    EXPECT_EQ(GetIndexedColor(index), index == 7 ? 0u : colour) << index;
    ++rows;
  }
  std::fclose(f);
  // Without this count an empty or cut-off file would pass, because the loop would simply compare
  // fewer rows.
  EXPECT_EQ(rows, 250);
  EXPECT_EQ(GetIndexedColor(250), 0x333333u);
  EXPECT_EQ(GetIndexedColor(254), 0xD6D6D6u);
}

TEST_F(SoftwareFixture, ByBlockColourAndUnchangedStyleDrawNothing)
{
  TDoubleDC dc(&device, &view, &data, nullptr);
  dc.SetStyle(0x00FF00, 2, 1);
  // The mark is taken after the first style is in place, so the comparisons below see only what
  // later calls add.
  const size_t before = device.Count();
  // 0xFF000004 is the by-block code: it leaves the pen and brush in force, so the line colour
  // stays the 0x00FF00 of the style.
  dc.SetColor(1, 0xFF000004);
  dc.SetColor(2, 0xFF000004);
  EXPECT_EQ(dc.GetLineColor(), 0x00FF00u);
  // Asking for the same colour, type and width again must not reach the device; only a real
  // difference, the type 3 below, makes a new pen.
  dc.SetStyle(0x00FF00, 2, 1);
  EXPECT_EQ(device.Count(), before);
  dc.SetStyle(0x00FF00, 3, 1);
  // The device's own pen goes back in before the new one.
  EXPECT_EQ(device.Calls(before),
            (std::vector<std::string>{"SelectPen(0,0,0x000000)", "SelectPen(3,1,0x00FF00)"}));
}

TEST_F(SoftwareFixture, LineTypeWidthAndPenStyles)
{
  TDoubleDC dc(&device, &view, &data, nullptr);
  dc.SetColor(1, 0x112233);
  // The setters for type, width and type scale return the value they replace, which is how a
  // caller can put it back later.
  EXPECT_EQ(dc.SetLineType(4), 0);
  EXPECT_EQ(dc.SetLineWidth(3), 0);
  EXPECT_EQ(dc.SetLineWidth(2), 3);
  // The width is converted to pixels and cut to a whole number, so 7.9 becomes 7.
  dc.SetLineWidthWorld(7.9); // one world unit per pixel
  EXPECT_EQ(dc.GetLineWidth(), 7);
  EXPECT_EQ(dc.SetLineTypeScale(2.5), 1.0);
  // Taking a stock style applies its colour and its type one after the other, so two pens appear
  // in the list: first (4,7) in red, then (2,7). The width of 7 is kept.
  dc.SelectPen(GetStockPenStyle(1));
  // Every change makes a new pen (the device's own going back in first).
  std::vector<std::string> pens = device.Calls();
  // Filters out the device's own black pen. That works only because no pen this test asks for is
  // solid, of width 0 and black.
  pens.erase(std::remove(pens.begin(), pens.end(), "SelectPen(0,0,0x000000)"), pens.end());
  EXPECT_EQ(pens, (std::vector<std::string>{"SelectPen(0,0,0x112233)", "SelectPen(4,0,0x112233)",
                                            "SelectPen(4,3,0x112233)", "SelectPen(4,2,0x112233)",
                                            "SelectPen(4,7,0x112233)", "SelectPen(4,7,0x0000FF)",
                                            "SelectPen(2,7,0x0000FF)"}));
  EXPECT_EQ(dc.GetSelectedPen(), GetStockPenStyle(1));
  // The returned 2 is the line type the stock style brought in, not the 4 set by hand earlier.
  EXPECT_EQ(dc.SetLineType(0), 2);
  EXPECT_EQ(GetStockPenStyle(6)->colour, 0xFFFF00u);
  // An index past the stock styles gives null, so a caller must check before reading the colour.
  EXPECT_EQ(GetStockPenStyle(11), nullptr);
}

TEST_F(SoftwareFixture, DestructionRestoresTheDevice)
{
  // The objects are compared by address: the device must get back the very ones it had, not equal
  // copies.
  CPen* pen = device.GetCurrentPen();
  CBrush* brush = device.GetCurrentBrush();
  CFont* font = device.GetCurrentFont();
  TTextFont text;
  ASSERT_EQ(text.Create("Arial", TTextFont::kindGdi, 12, 1, 0, 0), 1);
  {
    TDoubleDC dc(&device, &view, &data, nullptr);
    dc.SetColor(1, 0x0000FF);
    // A second pen shows that the context remembers the device's pen from before the first change.
    // Restoring merely the previous pen would leave the device with one the context had made.
    dc.SetColor(1, 0x00FF00);
    dc.SetColor(2, 0xFF0000);
    dc.SelectFont(&text);
    // Selecting the same font twice must not make the context take its own font for the device's.
    dc.SelectFont(&text);
  }
  EXPECT_EQ(device.GetCurrentPen(), pen);
  EXPECT_EQ(device.GetCurrentBrush(), brush);
  EXPECT_EQ(device.GetCurrentFont(), font);
}

TEST_F(SoftwareFixture, TextAlignmentKeepsTheVerticalCentre)
{
  TDoubleDC dc(&device, &view, &data, nullptr);
  EXPECT_EQ(dc.SetTextAlign(TA_RIGHT), 0);
  // 0x28 | TA_CENTER is 0x2E. The context keeps and reports the whole value, but the device gets
  // it without the 0x20 bit: 0x2E becomes 14, that is TA_BOTTOM | TA_CENTER.
  EXPECT_EQ(dc.SetTextAlign(0x28 | TA_CENTER), TA_RIGHT);
  EXPECT_EQ(dc.GetTextAlign(), 0x2E);
  EXPECT_EQ(device.GetTextAlign(), TA_BOTTOM | TA_CENTER);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"SetTextAlign(2)", "SetTextAlign(14)"}));
}

TEST_F(SoftwareFixture, DeviceFontText)
{
  TDoubleDC dc(&device, &view, &data, nullptr);
  T2DPoint extent;
  // With no font selected the extent is zero and nothing is asked of the device.
  dc.GetTextExtent(extent, "abc");
  EXPECT_EQ(extent.x, 0);
  dc.DrawText(T3DPoint(10, 10, 0), "lost"); // no font: nothing
  EXPECT_EQ(device.Count(), 0u);

  TTextFont font;
  // The fourth argument is the size of a pixel in world units: 10 / 0.5 = 20 pixels, stored as -20
  // because a negative lfHeight means character height. The angle of 30 degrees becomes 300, as
  // lfEscapement counts tenths of a degree, and the face name is stored in lower case.
  ASSERT_EQ(font.Create("Courier New", TTextFont::kindGdi, 10, 0.5, 30, 1 | 2), 1);
  EXPECT_EQ(font.GetLogFont().lfHeight, -20);
  EXPECT_EQ(font.GetLogFont().lfEscapement, 300);
  EXPECT_EQ(font.GetLogFont().lfWeight, FW_BOLD);
  EXPECT_STREQ(font.GetLogFont().lfFaceName, "courier new");
  // Changes only the field. The LOGFONT was filled in by Create, so the device is still given an
  // escapement of 300 below.
  font.m_angle = 0;
  EXPECT_EQ(dc.SelectFont(&font), TTextFont::kindGdi);
  dc.GetTextExtent(extent, "abc");
  EXPECT_EQ(extent.x, 24); // 8 device pixels a character, one world unit each
  EXPECT_EQ(extent.y, 16);
  dc.SetTextAlign(TA_LEFT | TA_BASELINE);
  dc.DrawText(T3DPoint(20.5, 80.5, 0), "ab");
  dc.SetTextAlign(0x28);
  // Same point as before, but with the vertical centre flag the text is placed half its 16 pixels
  // lower: 19.5 + 8 = 27.5, recorded as row 27. The device itself is told TA_BOTTOM.
  dc.DrawTextXYZ(20.5, 80.5, 0, "ab"); // half the height lower
  EXPECT_EQ(device.Calls(),
            (std::vector<std::string>{"SelectFont(courier new,-20,300)", "SetTextAlign(24)",
                                      "TextOut(20,19,\"ab\")", "SetTextAlign(8)", "TextOut(20,27,\"ab\")"}));
  // The font is declared after the context and is destroyed before it, so it has to be deselected
  // while it still exists.
  EXPECT_EQ(dc.SelectFont(nullptr), 0);
  EXPECT_EQ(dc.GetSelectedFont(), nullptr);

  TTextFont tooLong;
  // A LOGFONT face name holds 32 characters with the closing zero, so 31 is the longest name
  // accepted.
  EXPECT_EQ(tooLong.Create(std::string(32, 'x'), TTextFont::kindGdi, 1, 1, 0, 0), 0);
  EXPECT_EQ(tooLong.Create(std::string(31, 'x'), TTextFont::kindGdi, 1, 1, 0, 0), 1);
  TTextFont tiny;
  tiny.Create("a", TTextFont::kindGdi, 0.2, 1, 0, 0);
  // A height of 0.2 pixels would round to 0, which GDI reads as a request for its default height;
  // the result is held at 1 instead.
  EXPECT_EQ(tiny.GetLogFont().lfHeight, 1);
}

namespace {

// An entity that records where the current matrix puts its points.
class ProbeEntity : public TEntity {
public:
  // The vector isn't owned and has to outlive the entity and the block that holds it.
  explicit ProbeEntity(std::vector<T3DPoint>* out) : m_out(out) {}
  int Draw(IDoubleDC* context, int, int) override
  {
    // Valid only because the tests draw this entity through a TDoubleDC; the view state isn't
    // reached through the plain interface here.
    auto* dc = static_cast<TDoubleDC*>(context);
    // The matrix must be read during Draw: the block's placement is on the stack only while the
    // block is being drawn.
    const TTrfMatrix& m = dc->GetViewState()->GetCurrentMatrix();
    for (const T3DPoint& p : {T3DPoint(1, 1, 0), T3DPoint(2, 1, 0)})
      m_out->push_back(TransformPoint(m.m, p));
    return 1;
  }

private:
  std::vector<T3DPoint>* m_out;
};

} // namespace

// The second case tells the order apart. Point (2,1) less the base point (1,1) is (1,0); a quarter
// turn makes it (0,1), the scale (2,3) makes it (0,3), and the insertion point gives (10,3).
// Scaling before turning would give (10,2).
TEST_F(SoftwareFixture, BlocksAreScaledAfterTheirRotation)
{
  struct Case {
    T3DPoint at;
    double angle;
    T3DPoint scale;
    T3DPoint first, second;
  };
  const double quarter = std::acos(0.0);
  const Case cases[] = {
      {{10, 0, 0}, 0, {2, 2, 1}, {10, 0, 0}, {12, 0, 0}},
      {{10, 0, 0}, quarter, {2, 3, 1}, {10, 0, 0}, {10, 3, 0}},
      {{0, 0, 0}, 0, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<T3DPoint> seen;
    // The base point is the probe's first point, so that point must land exactly on the insertion
    // point whatever the angle and scale.
    TBlock block("P", T3DPoint(1, 1, 0));
    block.AddEntity(std::make_unique<ProbeEntity>(&seen), 0xFF000004);
    TDoubleDC dc(&device, &view, &data, nullptr);
    dc.DrawBlock(&block, c.at, c.angle, c.scale);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0].x, c.first.x, 1e-12);
    EXPECT_NEAR(seen[0].y, c.first.y, 1e-12);
    EXPECT_NEAR(seen[1].x, c.second.x, 1e-12);
    EXPECT_NEAR(seen[1].y, c.second.y, 1e-12);
    EXPECT_EQ(view.GetStackDepth(), 1) << "pushed and popped";
    // Element 12 is the x translation of a column-major matrix; 0 shows that the block's placement
    // left no trace.
    EXPECT_EQ(view.GetModelview().m[12], 0);
  }
  const size_t before = device.Count();
  // Without drawing data there are no blocks or layers to look up, so these calls, and a null
  // block, have to return without drawing.
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  dc.DrawBlock(nullptr, T3DPoint(), 0, T3DPoint(1, 1, 1));
  dc.DrawBlockByName("_SOLID", T3DPoint(), 0, T3DPoint(1, 1, 1));
  dc.SetCurrentLayerByName("L", 0, 0);
  EXPECT_EQ(device.Count(), before);
}

TEST_F(SoftwareFixture, LayerByName)
{
  TDoubleDC dc(&device, &view, &data, nullptr);
  dc.SetCurrentLayerByName("DIM", 0x0000FF, 1);
  ASSERT_NE(data.GetCurrentLayer(), nullptr);
  EXPECT_EQ(data.GetCurrentLayer()->m_name, "DIM");
  // 0xFF000002 is the by-layer code, resolved through the layer that has just been made current.
  dc.SetColor(1, 0xFF000002);
  EXPECT_EQ(dc.GetLineColor(), 0x0000FFu);
}

// What drawings of other libraries ask through the plain drawing interface:
// a named layer with its colour, and a font of a face and a model height.
TEST_F(SoftwareFixture, LayerAndFontThroughTheDrawingInterface)
{
  // DASH exists beforehand with line type 3. Selecting it by name and colour replaces the colour
  // but must keep that type, while a layer made on the spot gets type 0.
  data.SetCurrentLayer("DASH", 0x00FF00, 3);
  struct Case {
    const char* name;
    std::uint32_t colour;
    int lineType;
  };
  const Case cases[] = {{"_SEZIONE", 0xFF00FF, 0}, {"DASH", 0x0000FF, 3}};
  TDoubleDC dc(&device, &view, &data, nullptr);
  IDoubleDC& plain = dc;
  for (const Case& c : cases) {
    plain.SelectDrawingLayer(c.name, c.colour);
    ASSERT_NE(data.GetCurrentLayer(), nullptr);
    EXPECT_EQ(data.GetCurrentLayer()->m_name, c.name);
    EXPECT_EQ(data.GetCurrentLayer()->m_lineType, c.lineType) << c.name;
    dc.SetColor(1, 0xFF000002);
    EXPECT_EQ(dc.GetLineColor(), c.colour) << c.name;
  }

  device.Clear();
  plain.SelectTextFont("Arial", 10); // one pixel a world unit
  ASSERT_NE(dc.GetSelectedFont(), nullptr);
  EXPECT_EQ(dc.GetSelectedFont()->m_height, 10);
  TTextFont* arial = dc.GetSelectedFont();
  // A face name with a path in it and a height of zero are both refused.
  plain.SelectTextFont("../Arial", 10);
  plain.SelectTextFont("Arial", 0);
  EXPECT_EQ(dc.GetSelectedFont(), arial) << "refused fonts leave the current one";
  plain.SelectTextFont("Courier New", 4);
  // The device gets its own font back between the two.
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"SelectFont(arial,-10,0)", "SelectFont(,-16,0)",
                                                      "SelectFont(courier new,-4,0)"}));
  T2DPoint extent;
  dc.GetTextExtent(extent, "ab");
  EXPECT_GT(extent.x, 0);

  // A context without data ignores the layer request, so the current layer of the other context's
  // data stays DASH.
  TDoubleDC bare(&device, &view, nullptr, nullptr);
  bare.SelectDrawingLayer("L", 0xFF);
  EXPECT_EQ(data.GetCurrentLayer()->m_name, "DASH");
}

// A view routed to OpenGL whose context has no rendering context of its
// own draws in software and gets its routing back afterwards.
TEST_F(SoftwareFixture, RoutingIsRestoredWithoutRenderingContext)
{
  // The view asks for OpenGL, but a context without a rendering context must still report software
  // drawing. The view's own setting counts again once the context is gone, hence the inner scope.
  view.SetOpenGL(1, 0);
  {
    TDoubleDC dc(&device, &view, &data, nullptr);
    EXPECT_FALSE(dc.IsOpenGL());
    EXPECT_EQ(dc.BeginDraw(), 1);
    EXPECT_EQ(dc.EndDraw(), 1);
  }
  EXPECT_EQ(view.IsOpenGL(), 1);
}

namespace {

// The rendering context belongs to the base class, so it outlives the view, data and device
// declared here.
class DoubleDCGL : public GLTest {
protected:
  DoubleDCGL() : GLTest(200, 100), device(200, 100) { SetPixelView(view, 200, 100); }
  void SetUp() override
  {
    GLTest::SetUp();
    view.SetOpenGL(1, 1);
  }
  TViewState view;
  TDrawData data;
  CRecordingDC device;
};

// Reads the current colour from OpenGL itself, so the tests see what was really set and not what
// the drawing context remembers.
std::vector<float> CurrentColour()
{
  std::vector<float> c(4);
  glGetFloatv(GL_CURRENT_COLOR, c.data());
  return c;
}

} // namespace

TEST_F(DoubleDCGL, ColoursLinesAndStipples)
{
  TDoubleDC dc(&device, &view, &data, &ctx);
  dc.SetColor(1, 0x0000FF);
  EXPECT_EQ(CurrentColour(), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(dc.GetLineColor(), 0x0000FFu);
  // Width 0 is a valid pen width for the device, but OpenGL rejects a line width of 0, so it has
  // to arrive as 1.
  dc.SetLineWidth(0);
  float width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1.0f);
  dc.SetLineWidth(3);
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 3.0f);
  const struct {
    int type;
    GLint pattern;
  } stipples[] = {{1, 0x00FF}, {2, 0x0F0F}, {3, 0x18FF}, {4, 0x66FF}};
  for (const auto& s : stipples) {
    dc.SetLineType(s.type);
    GLint pattern = 0, repeat = 0;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &repeat);
    EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
    EXPECT_EQ(pattern, s.pattern);
    EXPECT_EQ(repeat, 1);
  }
  dc.SetLineType(0);
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  // Text colour without a device font is an OpenGL colour.
  dc.SetColor(3, 0x00FF00);
  EXPECT_EQ(CurrentColour(), (std::vector<float>{0, 1, 0, 1}));
  // These fractions are exact in binary, so the comparison can be exact. A detour through bytes
  // would show: 0.25 x 255 is not a whole number, and a COLORREF has no alpha.
  dc.SetColorRGBA(1, 0.25f, 0.5f, 0.75f, 0.5f);
  EXPECT_EQ(CurrentColour(), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
  EXPECT_EQ(device.Count(), 0u) << "nothing reaches the device";
}

// Text of device fonts waits until the frame is shown and is then drawn on
// the device in the order it was given, with the OpenGL context released.
TEST_F(DoubleDCGL, DeferredTextOfAFrame)
{
  TTextFont font;
  font.Create("Arial", TTextFont::kindGdi, 12, 1, 0, 0);
  TDoubleDC dc(&device, &view, &data, &ctx);
  EXPECT_EQ(dc.BeginDraw(), 1);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  dc.SelectFont(&font);
  dc.SetColor(1, 0x0000FF);
  dc.SetColor(3, 0x00FF00);
  EXPECT_EQ(CurrentColour(), (std::vector<float>{1, 0, 0, 1})) << "no OpenGL colour for text";
  dc.SetTextAlign(TA_CENTER | TA_TOP);
  dc.DrawText(T3DPoint(50.5, 60.5, 0), "Quota");
  dc.SetColorRGB(3, 0, 0, 255);
  dc.DrawText(T3DPoint(10.5, 10.5, 0), "B");
  // Six entries: font, text colour, alignment, first text, second colour, second text. The pen
  // colour isn't among them, as it went straight to OpenGL.
  EXPECT_EQ(GetTextPlaceArray().size(), 6u);
  const size_t before = device.Count();
  // Taken just before EndDraw, so the check below proves that it releases the context exactly
  // once.
  const int releases = ctx.releaseCalls;
  EXPECT_EQ(dc.EndDraw(), 1);
  EXPECT_EQ(device.Calls(before),
            (std::vector<std::string>{"SelectFont(,-16,0)", "SelectFont(arial,-12,0)",
                                      "SetTextColor(0x00FF00)", "SetTextAlign(6)", "TextOut(50,39,\"Quota\")",
                                      "SetTextColor(0xFF0000)", "TextOut(10,89,\"B\")"}));
  EXPECT_EQ(ctx.releaseCalls, releases + 1);
  EXPECT_TRUE(GetTextPlaceArray().empty());
  EXPECT_EQ(dc.GetSelectedFont(), &font) << "the font copies are gone; the caller's font stays selected";
  EXPECT_EQ(dc.IsDirectGDI(), 0);
  // Drawing on after the frame measures with the caller's font.
  T2DPoint extent;
  // The selected font must be the caller's again: a pointer to a font copy freed with the frame
  // would be used here. Two characters of 8 pixels give 16.
  dc.GetTextExtent(extent, "ab");
  EXPECT_EQ(extent.x, 16);
}

TEST_F(DoubleDCGL, FrameSetUpAndCallback)
{
  TDoubleDC dc(&device, &view, &data, &ctx);
  glClearColor(0, 0, 1, 1);
  dc.BeginDraw();
  // Waits until OpenGL has finished, so the pixel read next already shows the clear.
  glFinish();
  EXPECT_EQ(ctx.Pixel(5, 5), 0xFF0000u) << "cleared";
  // White differs from the blue on screen, so a clear that ran in spite of the keep setting would
  // change the pixel.
  glClearColor(1, 1, 1, 1);
  dc.SetKeepBuffers(1);
  dc.BeginDraw();
  glFinish();
  EXPECT_EQ(ctx.Pixel(5, 5), 0xFF0000u) << "kept";
  dc.EndDraw();

  int calls = 0;
  // A lambda without captures converts to a plain function pointer, so the counter has to travel
  // through the void pointer.
  auto callback = [](void* p) {
    ++*static_cast<int*>(p);
    return 1;
  };
  dc.BeginDraw(callback, &calls);
  EXPECT_EQ(calls, 1);
  dc.BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(DoubleDCGL, RoutingIsRestoredAfterTheContext)
{
  view.SetOpenGL(1, 1);
  {
    TDoubleDC dc(&device, &view, &data, &ctx);
    EXPECT_TRUE(dc.IsOpenGL());
    // Changes the routing behind the context's back: the destructor must bring back the value
    // found at construction, not whatever it finds at the end.
    view.SetOpenGL(0, 0);
  }
  EXPECT_EQ(view.IsOpenGL(), 1);

  // Without a rendering context: the window lends its context while the
  // view reads OpenGL's matrices back, and the routing comes back after.
  WindowRecorder window;
  device.SetWindow(&window);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The translation of 3 marks OpenGL's own matrix, so finding 3 in the view's modelview proves
  // that it was read from OpenGL.
  glTranslated(3, 0, 0);
  {
    TDoubleDC dc(&device, &view, &data, nullptr);
    EXPECT_FALSE(dc.IsOpenGL());
    EXPECT_EQ(view.GetModelview().m[12], 3);
  }
  // Order and number both matter: the window's context is made current before the matrices are
  // read and released exactly once afterwards.
  EXPECT_EQ(window.messages, (std::vector<unsigned>{WM_MAKEGLCURRENT, WM_RELEASEGLCONTEXT}));
  EXPECT_EQ(view.IsOpenGL(), 1);
}
