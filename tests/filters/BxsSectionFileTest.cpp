/*
 * Builds cross-section files byte by byte in memory, has the reader turn them into regions, and
 * compares area, second moments, contours and orientation with hand-computed values. An image
 * starts as corner lists, is laid out by Bytes(), and goes to the reader straight from memory or
 * through a scratch file. Lengths come back in the application's display unit, so the reading
 * tests first install a unit table that must stay alive while they run. Damaged images must give a
 * null region, and the contour check is also tried directly on hand-made polygons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "filters/BxsSectionFile.h"
#include "foundation/Units.h"
#include "sections/PolygonalRegions.h"
#include "support/ScratchFolder.h"

namespace {

using TestSupport::ScratchFolder;

struct Pt {
  double x, y;
};
using Plate = std::vector<Pt>;

// The bytes of a cross-section file: the header the reader looks at, a few
// node records it skips, then the plates.
struct BxsImage {
  int unit = 0; // 0 m, 1 cm, 2 mm
  double angle = 0;
  std::vector<Plate> plates;
  // Shifts the plates: they start at byte 624 + 20 * nodes, so at 664 with the two default
  // records.
  int nodes = 2;

  std::vector<std::uint8_t> Bytes() const
  {
    std::vector<std::uint8_t> b(624, 0);
    Put(b, 595, angle);
    Put16(b, 605, static_cast<std::int16_t>(unit));
    Put32(b, 612, nodes);
    Put32(b, 616, static_cast<std::int32_t>(plates.size()));
    for (int i = 0; i < nodes; ++i)
      Record(b, {double(i), 0}, 7);
    // Only a plate's first corner carries the corner count, in the low byte of its tail: a
    // triangle gives 0x1203, then 0x1200 twice. A count above 255 would spill into the higher
    // bits.
    for (const Plate& p : plates)
      for (std::size_t i = 0; i < p.size(); ++i)
        Record(b, p[i], i == 0 ? 0x1200 | std::int32_t(p.size()) : 0x1200);
    return b;
  }
  // Copied with memcpy because the offsets need not be aligned: the angle sits at byte 595. The
  // bytes take the host's order.
  static void Put(std::vector<std::uint8_t>& b, std::size_t at, double v) { std::memcpy(&b[at], &v, 8); }
  static void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::int16_t v)
  {
    std::memcpy(&b[at], &v, 2);
  }
  static void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
  {
    std::memcpy(&b[at], &v, 4);
  }
  static void Record(std::vector<std::uint8_t>& b, Pt p, std::int32_t tail)
  {
    const std::size_t at = b.size();
    b.resize(at + 20);
    Put(b, at, p.x);
    Put(b, at + 8, p.y);
    Put32(b, at + 16, tail);
  }
};

// The application's display units for one test: SI with this length unit.
class DisplayLength {
public:
  explicit DisplayLength(const char* unit)
  {
    TUnitSystemTexts texts = kSIDisplayUnits;
    texts[uqLength] = unit;
    SetAppUnitTables(&m_tables);
    m_tables.SetUnits(kProductBaseUnits, texts);
  }
  // Runs before m_tables is destroyed, so the application is not left pointing at dead tables.
  ~DisplayLength() { SetAppUnitTables(nullptr); }
  // A copy's destructor would clear the application's tables while the first object still needed
  // them.
  DisplayLength(const DisplayLength&) = delete;
  DisplayLength& operator=(const DisplayLength&) = delete;

private:
  TAppUnitTables m_tables;
};

// The bytes live only for this call, so the returned region has to hold its own data.
std::unique_ptr<TGenRegion> Read(const BxsImage& image, int keep = 1)
{
  const std::vector<std::uint8_t> b = image.Bytes();
  return ReadBxsSectionData(b.data(), b.size(), keep);
}

// 300 x 500 mm, corners counterclockwise.
BxsImage RectangleOfTwoTriangles()
{
  BxsImage image;
  image.unit = 2;
  // The triangles share the diagonal, each running along it in the opposite direction, so it
  // cancels out and leaves one rectangular outline.
  image.plates = {{{0, 0}, {300, 0}, {300, 500}}, {{0, 0}, {300, 500}, {0, 500}}};
  return image;
}

BxsImage RectangleOfFourQuads()
{
  BxsImage image;
  image.unit = 2;
  for (double x : {0.0, 150.0})
    for (double y : {0.0, 250.0})
      image.plates.push_back({{x, y}, {x + 150, y}, {x + 150, y + 250}, {x, y + 250}});
  return image;
}

// Square tube 200 mm, wall 20 mm, in metres: four trapezoids round a hole.
BxsImage SquareTube()
{
  BxsImage image;
  image.unit = 0;
  // Half the outer and half the inner side: the area is 4 * (0.1^2 - 0.08^2) = 0.0144.
  const double a = 0.1, b = 0.08;
  image.plates = {{{-a, -a}, {a, -a}, {b, -b}, {-b, -b}},
                  {{a, -a}, {a, a}, {b, b}, {b, -b}},
                  {{a, a}, {-a, a}, {-b, b}, {b, b}},
                  {{-a, a}, {-a, -a}, {-b, -b}, {-b, b}}};
  return image;
}

BxsImage RightTriangleInCentimetres()
{
  BxsImage image;
  image.unit = 1;
  image.plates = {{{0, 0}, {30, 0}, {0, 40}}};
  return image;
}

struct SectionCase {
  const char* name;
  BxsImage image;
  const char* display;
  // In powers of the display unit: the 300 x 500 mm rectangle shown in cm has area 30 * 50 = 1500
  // and i11 = 30 * 50^3 / 12 = 312500.
  double area, i11, i22;
};

// Areas and principal second moments worked out by hand (b h^3 / 12, the
// tube as the difference of two squares, the triangle from its moments
// about the legs turned to its principal axes).
TEST(BxsSectionFile, SectionsMeetTheirClosedForms)
{
  const SectionCase cases[] = {
      {"two triangles", RectangleOfTwoTriangles(), "m", 0.15, 3.125e-3, 1.125e-3},
      {"four quadrilaterals", RectangleOfFourQuads(), "m", 0.15, 3.125e-3, 1.125e-3},
      {"rectangle in cm", RectangleOfTwoTriangles(), "cm", 1500, 312500, 112500},
      {"square tube", SquareTube(), "m", 0.0144, 7.872e-5, 7.872e-5},
      {"triangle", RightTriangleInCentimetres(), "m", 0.06, 6.48207e-4, 1.85126e-4},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each pass and destroyed at its end, after the region, so the next case starts
    // with its own unit.
    const DisplayLength display(c.display);
    const auto region = Read(c.image);
    ASSERT_NE(region, nullptr);
    EXPECT_NEAR(region->GetArea(), c.area, 1e-9 * c.area);
    // Relative, since the values run from 1e-5 to 1e5, and looser than for the area because the
    // triangle's moments are given to six digits.
    EXPECT_NEAR(region->GetI11(), c.i11, 1e-6 * c.i11);
    EXPECT_NEAR(region->GetI22(), c.i22, 1e-6 * c.i22);
  }
}

TEST(BxsSectionFile, TubeKeepsItsHoleAsASecondContour)
{
  const DisplayLength display("m");
  const auto region = Read(SquareTube());
  ASSERT_NE(region, nullptr);
  const TPolygonArray* outline = region->GetOutline();
  ASSERT_NE(outline, nullptr);
  ASSERT_EQ(outline->size(), 2u);
  EXPECT_EQ((*outline)[0]->m_solid, 1);
  EXPECT_EQ((*outline)[1]->m_solid, 0);
  // The outline runs counterclockwise and the hole clockwise, so signed areas add up to the net
  // section: 0.04 - 0.0256 = 0.0144.
  EXPECT_GT(PolygonSignedArea(*(*outline)[0]), 0);
  EXPECT_LT(PolygonSignedArea(*(*outline)[1]), 0);
}

// The vendor's stored principal angle turns the section when kept; without
// the flag the contours stay as the plates lie and the region is not turned
// onto its principal axes while built.
TEST(BxsSectionFile, StoredAngleTurnsTheSectionOnlyWhenKept)
{
  const DisplayLength display("m");
  BxsImage image = RightTriangleInCentimetres();
  image.angle = 0.3;
  // The alignment mode is shared by all regions, so a read must leave it as it found it, whichever
  // flag it gets.
  const int savedMode = TRegion::s_alignToPrincipalAxes;

  const auto plain = Read(image, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(TRegion::s_alignToPrincipalAxes, savedMode);
  // Built unturned: the legs still lie along the axes, and the angle the
  // region reports is the triangle's own, not the file's.
  const double ownAngle = plain->GetPrincipalAngle();
  // The legs are unequal, which puts the principal axes about 0.52 rad from them: well away from
  // both 0 and the stored 0.3.
  EXPECT_GT(std::fabs(ownAngle), 0.1);
  EXPECT_GT(std::fabs(ownAngle - 0.3), 0.1);
  T2DRect box = plain->GetBoundingRect();
  EXPECT_NEAR(box.GetWidth(), 0.3, 1e-12);
  EXPECT_NEAR(box.GetHeight(), 0.4, 1e-12);

  const auto kept = Read(image, 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(TRegion::s_alignToPrincipalAxes, savedMode);
  box = kept->GetBoundingRect();
  // A turn of 0.3 rad alone would make the width about 0.405 or 0.287, depending on its direction;
  // the test asks only that it changed.
  EXPECT_GT(std::fabs(box.GetWidth() - 0.3), 1e-3);
  // Turning keeps the section's size.
  EXPECT_NEAR(kept->GetArea(), 0.06, 1e-12);
  // The sum of the two second moments does not depend on the axes' direction, so it holds for any
  // turn.
  EXPECT_NEAR(kept->GetI11() + kept->GetI22(), 6.48207e-4 + 1.85126e-4, 1e-9);
}

TEST(BxsSectionFile, ReadsFromAFileAndRefusesAMissingOne)
{
  const DisplayLength display("m");
  ScratchFolder folder;
  const std::string path = folder.Path() + "/tube.bxs";
  const std::vector<std::uint8_t> bytes = SquareTube().Bytes();
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // read.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const auto region = ReadBxsSectionFile(path, 1);
  ASSERT_NE(region, nullptr);
  EXPECT_NEAR(region->GetArea(), 0.0144, 1e-12);
  EXPECT_EQ(ReadBxsSectionFile(folder.Path() + "/absent.bxs", 1), nullptr);
  // A folder can be opened like a file on some platforms yet yields no bytes; it must be refused
  // too.
  EXPECT_EQ(ReadBxsSectionFile(folder.Path(), 1), nullptr);
}

// Files that describe no section, or lie about their counts: none, at once.
TEST(BxsSectionFile, RefusesFilesThatHoldNoValidSection)
{
  const DisplayLength display("m");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh valid rectangle, so the one change is the only reason for a
  // refusal.
  auto with = [&](const char* name, auto change) {
    BxsImage image = RectangleOfTwoTriangles();
    change(image);
    cases.push_back({name, image.Bytes()});
  };
  with("clockwise plate", [](BxsImage& i) { i.plates[1] = {{0, 0}, {0, 500}, {300, 500}}; });
  // The added triangle is itself counterclockwise and valid; it fails only because it crosses the
  // edge at x = 300.
  with("overlapping plates", [](BxsImage& i) { i.plates.push_back({{100, 100}, {400, 100}, {400, 400}}); });
  with("repeated corner", [](BxsImage& i) { i.plates[0] = {{0, 0}, {300, 0}, {300, 0}}; });
  // Comparisons with NaN are false, so a plain area or order test can let it through.
  with("NaN corner", [](BxsImage& i) { i.plates[0][1].x = std::numeric_limits<double>::quiet_NaN(); });
  with("infinite corner", [](BxsImage& i) { i.plates[0][1].x = std::numeric_limits<double>::infinity(); });
  with("no plates", [](BxsImage& i) { i.plates.clear(); });
  for (int corners : {0, 2, 5, 255}) {
    BxsImage image = RectangleOfTwoTriangles();
    std::vector<std::uint8_t> b = image.Bytes();
    // The low byte of the first plate corner's tail, at 624 + 40 + 16 = 680. A count of 5 would
    // swallow two corners of the second plate, and 255 would run past the end.
    b[624 + 20 * image.nodes + 16] = std::uint8_t(corners);
    cases.push_back({"corner count", b});
  }
  // Multiplied by the 20-byte record size, the large count overflows 32 bits; -1 becomes huge if
  // taken as unsigned.
  for (std::int32_t nodes : {std::int32_t(0x7FFFFFFF), std::int32_t(-1)}) {
    std::vector<std::uint8_t> b = RectangleOfTwoTriangles().Bytes();
    BxsImage::Put32(b, 612, nodes);
    cases.push_back({"node count", b});
  }
  // Three is just one plate more than stored, so reading it would begin exactly at the end of the
  // data.
  for (std::int32_t plates : {std::int32_t(0x7FFFFFFF), std::int32_t(-1), std::int32_t(3)}) {
    std::vector<std::uint8_t> b = RectangleOfTwoTriangles().Bytes();
    BxsImage::Put32(b, 616, plates);
    cases.push_back({"plate count", b});
  }
  const std::vector<std::uint8_t> whole = RectangleOfTwoTriangles().Bytes();
  // The whole image has 784 bytes. The cuts fall at nothing, inside the header, one byte short of
  // it, after one node record, and one byte or one corner and a byte before the end.
  for (std::size_t cut : {std::size_t(0), std::size_t(515), std::size_t(600), std::size_t(623),
                          std::size_t(624 + 20), whole.size() - 1, whole.size() - 21})
    cases.push_back({"cut short", std::vector<std::uint8_t>(whole.begin(), whole.begin() + long(cut))});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadBxsSectionData(c.bytes.data(), c.bytes.size(), 1), nullptr);
  }
  // The untouched image is accepted, which shows that the refusals come from the changes.
  EXPECT_NE(ReadBxsSectionData(whole.data(), whole.size(), 1), nullptr);
}

TEST(BxsSectionFile, ContourCheck)
{
  // Counterclockwise for every square, the inner one too: the check accepts nesting without a
  // reversed hole.
  auto square = [](double x0, double y0, double s) {
    auto p = std::make_unique<TPolygon2D>();
    p->Add({x0, y0});
    p->Add({x0 + s, y0});
    p->Add({x0 + s, y0 + s});
    p->Add({x0, y0 + s});
    return p;
  };
  TPolygonArray none;
  EXPECT_EQ(CheckSectionContours(none), 1);
  TPolygonArray nested;
  nested.push_back(square(0, 0, 10));
  nested.push_back(square(2, 2, 3));
  EXPECT_EQ(CheckSectionContours(nested), 0);
  TPolygonArray crossing;
  crossing.push_back(square(0, 0, 10));
  // Spans 5 to 15 both ways, so its sides cut the first square's at (10, 5) and (5, 10).
  crossing.push_back(square(5, 5, 10));
  EXPECT_EQ(CheckSectionContours(crossing), 2);
  // A single contour can fail as well: its edges (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5, 0.5).
  TPolygonArray bowTie;
  bowTie.push_back(std::make_unique<TPolygon2D>());
  for (T2DPoint p : {T2DPoint{0, 0}, T2DPoint{1, 1}, T2DPoint{1, 0}, T2DPoint{0, 1}})
    bowTie[0]->Add(p);
  EXPECT_EQ(CheckSectionContours(bowTie), 2);
}

} // namespace
