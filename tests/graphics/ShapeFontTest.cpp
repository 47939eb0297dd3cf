#include <cmath>

#include <gtest/gtest.h>

#include "StrokeRecorder.h"
#include "graphics/OutlineFont.h"
#include "graphics/ShapeFont.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"

namespace {

std::vector<std::uint8_t> ReadFont(const std::string& name)
{
  std::vector<std::uint8_t> bytes;
  std::string message;
  EXPECT_TRUE(Platform::ReadWholeFile(MIRANDEL_TEST_DATA "/graphics/fonts/" + name, bytes, message)) << message;
  return bytes;
}

void ExpectPoints(const TCadFont& g, const std::vector<TLoCoord2D>& expected, const char* what)
{
  ASSERT_EQ(g.m_points.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(g.m_points[i].x, expected[i].x, 1e-5) << what << " point " << i;
    EXPECT_NEAR(g.m_points[i].y, expected[i].y, 1e-5) << what << " point " << i;
  }
}

} // namespace

// The fonts are written by make_shape_fonts.py; unifont.shx has above 10,
// so a shape unit is 0.1 of the font's capital height.
TEST(ShapeFont, UnifontShapeCodes)
{
  TFilterShp font("unifont");
  ASSERT_EQ(font.LoadShx(ReadFont("unifont.shx")), 1);
  EXPECT_EQ(font.GetAbove(), 10.0f);
  const float s = 0.1f;
  const double r2 = std::sqrt(2.0);
  // 'A': vector 0x24 goes (0, 2), 0x1D goes (0.5, -1).
  const TCadFont* a = font.GetGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_codes, (std::vector<std::int8_t>{2}));
  ExpectPoints(*a, {{0, 0}, {0, 2 * s}, {0.5f * s, 1 * s}}, "A");
  EXPECT_NEAR(a->m_advanceX, 0.05, 1e-6);
  EXPECT_NEAR(a->m_height, 0.2, 1e-6);
  // 'B': code 3 with 2 halves the vectors, code 4 with 2 restores them.
  ExpectPoints(*font.GetGlyph('B'), {{0, 0}, {0, 1 * s}, {0, 3 * s}}, "B");
  // 'C': spec 0x00 is a full circle: start = end, the middle opposite.
  const TCadFont* c = font.GetGlyph('C');
  EXPECT_EQ(c->m_codes, (std::vector<std::int8_t>{-1}));
  ExpectPoints(*c, {{0, 0}, {-4 * s, 0}, {0, 0}}, "C");
  // 'D': spec 0x12 runs from 45 to 135 degrees counter-clockwise about a
  // centre at (-2, -2) / sqrt 2.
  ExpectPoints(*font.GetGlyph('D'),
               {{0, 0}, {float(-r2 * s), float((2 - r2) * s)}, {float(-2 * r2 * s), 0}}, "D");
  // 'E' ends with the pen down: points but no code.
  EXPECT_TRUE(font.GetGlyph('E')->m_codes.empty());
  // 'F' has no points: width = advance, extents 0.
  const TCadFont* f = font.GetGlyph('F');
  EXPECT_TRUE(f->m_points.empty());
  EXPECT_NEAR(f->m_width, 0.3, 1e-6);
  EXPECT_EQ(f->m_left, 0.0f);
  EXPECT_EQ(f->m_right, 0.0f);
  // 'G' holds byte 15: left out, the others kept.
  EXPECT_EQ(font.GetGlyph('G'), nullptr);
  // Codes past the table are missing glyphs, not errors.
  EXPECT_EQ(font.GetGlyph(0xE8), nullptr);
  EXPECT_EQ(font.GetGlyph(70000), nullptr);

  // Drawn: the circle around its centre, the arc through its three points,
  // the unfinished strokes of 'E' not at all.
  StrokeFixture fx;
  c->Draw(&fx.dc);
  font.GetGlyph('D')->Draw(&fx.dc);
  font.GetGlyph('E')->Draw(&fx.dc);
  ASSERT_EQ(fx.dc.circles.size(), 1u);
  EXPECT_NEAR(fx.dc.circles[0].centre.x, -0.2, 1e-6);
  EXPECT_NEAR(fx.dc.circles[0].radius, 0.2, 1e-6);
  ASSERT_EQ(fx.dc.arcs.size(), 1u);
  EXPECT_TRUE(fx.dc.strips.empty());
  // Each glyph moved the matrix by its advance.
  EXPECT_NEAR(fx.view.GetCurrentMatrix().m[12], -2 * r2 * s, 1e-6);
  EXPECT_NEAR(fx.view.GetCurrentMatrix().m[13], s, 1e-6); // 'E' went up 1
}

// shapes 1.1 (above 4) and the same shapes as source text, which keeps
// shape units and leaves extents at 0.
TEST(ShapeFont, CompiledAndSourceForms)
{
  TFilterShp compiled("small");
  ASSERT_EQ(compiled.LoadShx(ReadFont("shapes11.shx")), 1);
  const TCadFont* h = compiled.GetGlyph('H');
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->m_codes, (std::vector<std::int8_t>{1, 1}));
  ExpectPoints(*h, {{0, 0}, {0, 1}, {0.5f, 1}, {0.5f, 0}}, "H");
  EXPECT_NEAR(h->m_right, 0.5, 1e-6);
  EXPECT_NEAR(h->m_height, 1.0, 1e-6);
  ExpectPoints(*compiled.GetGlyph('I'), {{0, 0}, {0, 1}}, "I");

  const std::vector<std::uint8_t> text = ReadFont("small.shp");
  TFilterShp source("small");
  ASSERT_EQ(source.LoadShp(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())), 1);
  ExpectPoints(*source.GetGlyph('H'), {{0, 0}, {0, 4}, {2, 4}, {2, 0}}, "H source");
  EXPECT_EQ(source.GetGlyph('H')->m_right, 0.0f);
  EXPECT_EQ(source.GetGlyph('H')->m_advanceX, 2.0f);
  ExpectPoints(*source.GetGlyph('I'), {{0, 0}, {0, 4}}, "I source");
}

// Damaged files are refused whole with the message, and the font keeps
// what it had.
TEST(ShapeFont, DamagedCompiledFilesAreRefused)
{
  const std::vector<std::uint8_t> good = ReadFont("unifont.shx");
  const std::vector<std::uint8_t> good11 = ReadFont("shapes11.shx");
  auto withBody = [&](std::vector<std::uint8_t> body) {
    // One more unifont shape 'Z' with the given body.
    std::vector<std::uint8_t> f = good;
    f[25] = std::uint8_t(f[25] + 1);
    const std::uint8_t length = std::uint8_t(body.size() + 2);
    f.insert(f.end(), {'Z', 0, length, 0, 0});
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(0);
    return f;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"other header", {'A', 'u', 't', 'o', 'C', 'A', 'D', '-', '8', '7'}},
      {"empty", {}},
      {"cut in an entry", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
      {"cut in the index", std::vector<std::uint8_t>(good11.begin(), good11.begin() + 34)},
      {"pop of an empty stack", withBody({1, 6, 2})},
      {"displacements without their end", withBody({9, 1, 1, 2, 2})},
      {"bulges without their end", withBody({13, 1, 1, 10})},
      {"divide by zero", withBody({3, 0})},
      {"argument past the shape", withBody({10, 2})},
  };
  for (const auto& c : cases) {
    Platform::ScopedMessageRecorder messages;
    TFilterShp font("kept");
    EXPECT_EQ(font.LoadShx(c.bytes), 0) << c.what;
    EXPECT_EQ(font.GetGlyphSlots(), 0u) << c.what;
    ASSERT_EQ(messages.sink.entries.size(), 1u) << c.what;
    EXPECT_EQ(messages.sink.entries[0].text, "Formato SHX non leggibile");
  }
  // The appended shape itself reads when it is sound.
  TFilterShp font("z");
  ASSERT_EQ(font.LoadShx(withBody({1, 0x14, 2})), 1);
  EXPECT_NE(font.GetGlyph('Z'), nullptr);
}

TEST(ShapeFont, DamagedSourceTextIsRefused)
{
  for (const char* text : {"", "*0,4,x\n", "*0,4,x\n4,1,0\n*65,2,A\n1,(2,x),0\n", "*0,4,x\n4,1\n*65,2,A\n300,0\n",
                           "*0,4,x\n4,1\n*65,2,A\n6,0\n", "*0,4,x\n4,1\nA,1\n"}) {
    TFilterShp font("kept");
    EXPECT_EQ(font.LoadShp(text), 0) << text;
    EXPECT_EQ(font.GetGlyphSlots(), 0u);
  }
  TFilterShp font("ok");
  EXPECT_EQ(font.LoadShp("*0,4,x\n4,1,0\n*65,4,A\n1,8,(2,-3),0\n"), 1);
  ExpectPoints(*font.GetGlyph('A'), {{0, 0}, {2, -3}}, "A");
}

// TrueType capture: the O has an outer and an inner contour, the I one.
TEST(OutlineFont, GlyphTopology)
{
  std::map<char32_t, std::unique_ptr<TCadFontTT>> glyphs;
  ASSERT_EQ(TCadFontTT::LoadOutlines(glyphs, "Arial"), 1);
  ASSERT_TRUE(glyphs.count(U'O') && glyphs.count(U'I') && glyphs.count(U'\u00E8'));
  EXPECT_EQ(glyphs[U'O']->m_contours.size(), 2u);
  EXPECT_EQ(glyphs[U'I']->m_contours.size(), 1u);
  EXPECT_TRUE(glyphs[U' ']->m_contours.empty());
  // 60 points at 96 dpi is an 80-pixel em. The face is metric-compatible
  // with Arial, whose I advances 569 and H 1479 of 2048 units; advances are
  // whole pixels. The capital of Liberation Sans is 1409 units high.
  EXPECT_EQ(glyphs[U'I']->m_advanceX, std::round(569.0 / 2048 * 80));
  EXPECT_EQ(glyphs[U'H']->m_advanceX, std::round(1479.0 / 2048 * 80));
  float top = 0;
  for (const auto& p : glyphs[U'I']->m_contours[0])
    top = std::max(top, p.y);
  EXPECT_NEAR(top, 1409.0 / 2048 * 80, 0.01);
}
