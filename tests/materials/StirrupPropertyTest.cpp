// Stirrup properties: zones by section type, zone editing and leg counts,
// the file form and the catalogues, and the schedule line.
#include <gtest/gtest.h>

#include "foundation/ClassManager.h"
#include "materials/ByteWriter.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelHangerProperty.h"
#include "platform/core/Archive.h"
#include "platform/core/TextEncoding.h"
#include "sections/GeometryClassManager.h"

namespace {

// A shape with fixed leg counts; stands for the real shape classes.
class LegShape : public TShapeHanger {
public:
  LegShape(int h, int v) : m_h(h), m_v(v) {}
  TShapeHanger* CopyTo(TShapeHanger* target) const override
  {
    return TShapeHanger::CopyTo(target ? target : new LegShape(m_h, m_v));
  }
  void GetLegCounts(int& horizontal, int& vertical) const override
  {
    horizontal = m_h;
    vertical = m_v;
  }
  int m_h, m_v;
};

std::unique_ptr<LegShape> Shape(int zone, int h = 2, int v = 2, int rotation = 0)
{
  auto shape = std::make_unique<LegShape>(h, v);
  shape->m_zone = zone;
  shape->m_rotation = rotation;
  return shape;
}

// One rectangular stirrup per zone of the type.
void OnePerZone(TSteelHangerProperty& property, int type)
{
  for (int z = 0; z < GetHangerZoneCount(type); ++z)
    property.AppendShape(Shape(z));
}

std::unique_ptr<TShapeHanger> Multiple(int first, int second)
{
  return Shape(0, first, second);
}

ByteWriter& I16(ByteWriter& w, int v)
{
  w.bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
  w.bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  return w;
}

// Element part of a property named "_Base", colour 0x00FF00, number -1.
ByteWriter Head(int h, int v)
{
  ByteWriter w;
  w.Str("_Base").I32(0x00FF00).I32(0).I32(-1);
  I16(w, h);
  I16(w, v);
  return w;
}

class StirrupProperties : public ::testing::Test {
protected:
  StirrupProperties()
  {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
  }
  ~StirrupProperties() override
  {
    SetDefaultHangerShapes(nullptr);
    SetMultipleRectHangerMaker(nullptr);
    FreeHangerPropertyCatalogues();
  }
};

} // namespace

TEST(StirrupZones, ZonesAndCountedZonesBySectionType)
{
  // type, zones, supported, zone counted horizontally, vertically
  const struct {
    int type, zones, supported, horizontal, vertical;
  } cases[] = {
      {0, 0, 0, 0, 0},  {1, 1, 1, 0, 0},  {2, 0, 0, 0, 0},  {3, 1, 1, 0, 0},  {4, 4, 0, 0, 0},
      {5, 3, 0, 0, 0},  {6, 2, 1, 0, 1},  {7, 2, 0, 0, 0},  {10, 3, 1, 0, 1}, {19, 2, 1, 0, 1},
      {20, 2, 1, 0, 1}, {11, 0, 0, 0, 0}, {21, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetHangerZoneCount(c.type), c.zones) << c.type;
    int h = -1, v = -1, one = -1;
    EXPECT_EQ(IsHangerSectionSupported(c.type, 0, &h), c.supported) << c.type;
    IsHangerSectionSupported(c.type, 2, &v);
    IsHangerSectionSupported(c.type, 1, &one);
    EXPECT_EQ(h, c.horizontal) << c.type;
    EXPECT_EQ(v, c.vertical) << c.type;
    EXPECT_EQ(one, 0) << c.type;
  }
}

TEST_F(StirrupProperties, DefaultsAndLegCounts)
{
  // Without the shape hook the defaults set type, legs and zones only.
  SetDefaultHangerShapes(nullptr);
  TSteelHangerProperty bare;
  bare.Notify(6, 10, 0);
  EXPECT_EQ(bare.m_sectionType, 10);
  EXPECT_EQ(bare.m_horizontalLegs, 4);
  EXPECT_EQ(bare.m_verticalLegs, 2);
  EXPECT_EQ(bare.m_zoneFlags, (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_TRUE(bare.GetShapes().empty());

  // An unsupported type keeps its data: only the type changes.
  bare.Notify(6, 4, 0);
  EXPECT_EQ(bare.m_sectionType, 4);
  EXPECT_EQ(bare.m_horizontalLegs, 4);

  SetDefaultHangerShapes(OnePerZone);
  TSteelHangerProperty beam;
  beam.Notify(6, 10, 0);
  ASSERT_EQ(beam.GetShapes().size(), 3u);
  EXPECT_EQ(beam.GetFlatList().size(), 6u);
  EXPECT_EQ(beam.GetFlatList()[1], nullptr);
  // The I section counts zone 0 across and zone 1 along: 2 and 2, though
  // the defaults say 4 and 2 until the first recount.
  int h = 0, v = 0;
  EXPECT_EQ(beam.CountLegs(h, v, false), 1);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(beam.m_horizontalLegs, 4);
  beam.CountLegs(h, v, true);
  EXPECT_EQ(beam.m_horizontalLegs, 2);
  EXPECT_EQ(beam.m_verticalLegs, 2);

  TSteelHangerProperty tee;
  tee.Notify(6, 6, 0);
  EXPECT_EQ(tee.m_zoneFlags.size(), 2u);
  ASSERT_NE(tee.GetZoneShape(1, 0), nullptr);
  EXPECT_EQ(tee.GetZoneShape(1, 0)->m_zone, 1);
}

TEST_F(StirrupProperties, ZoneEditing)
{
  SetDefaultHangerShapes(OnePerZone);
  TSteelHangerProperty beam;
  beam.Notify(6, 6, 0);
  TShapeHanger* first = beam.GetZoneShape(1, 0);
  EXPECT_EQ(beam.GetZoneShape(1, 1), nullptr);
  EXPECT_EQ(beam.GetZoneShape(1, -1), nullptr);

  // A simple zone loses nothing on remove; out-of-range indices append.
  beam.RemoveZoneShape(1, first);
  EXPECT_EQ(beam.GetShapes().size(), 2u);
  beam.SetZoneComposite(1, 1);
  beam.ReplaceZoneShape(1, 7, Shape(9, 0, 3));
  beam.ReplaceZoneShape(1, 7, Shape(9, 0, 4));
  std::vector<TShapeHanger*> zone;
  EXPECT_EQ(beam.GetZoneShapes(1, zone), 4);
  ASSERT_EQ(zone.size(), 3u);
  EXPECT_EQ(zone[0], first);
  EXPECT_EQ(zone[2]->m_zone, 1);
  // Composite zone 1 counts every leg along: 2 + 3 + 4, stored by replace.
  EXPECT_EQ(beam.m_verticalLegs, 9);
  EXPECT_EQ(beam.m_horizontalLegs, 2);

  beam.RemoveZoneShape(1, zone[1]);
  EXPECT_EQ(beam.GetZoneShapes(1, zone), 3);
  beam.ReplaceZoneShape(1, 1, Shape(1, 0, 3));
  // Back to simple: only the first shape stays.
  beam.SetZoneComposite(1, 0);
  EXPECT_EQ(beam.GetZoneShapes(1, zone), 2);
  ASSERT_EQ(zone.size(), 1u);
  EXPECT_EQ(zone[0], first);
  EXPECT_EQ(beam.GetFlatList().size(), 4u);

  // A replacement takes the place, zone and rotation of the old shape.
  beam.GetZoneShape(0, 0)->m_rotation = 90;
  beam.ReplaceZoneShape(0, 0, Shape(5, 6, 2, 0));
  EXPECT_EQ(beam.GetShapes()[0]->m_zone, 0);
  EXPECT_EQ(beam.GetShapes()[0]->m_rotation, 90);
  EXPECT_EQ(beam.m_horizontalLegs, 6);

  // The next zone may be added; a copy is deep.
  beam.SetZoneComposite(2, 1);
  EXPECT_EQ(beam.m_zoneFlags, (std::vector<std::uint8_t>{0, 0, 1}));
  TSteelHangerProperty copy;
  copy.CopyValues(beam, 0);
  ASSERT_EQ(copy.GetShapes().size(), beam.GetShapes().size());
  EXPECT_NE(copy.GetShapes()[0].get(), beam.GetShapes()[0].get());
  EXPECT_EQ(copy.m_zoneFlags, beam.m_zoneFlags);
  EXPECT_EQ(copy.GetFlatList().size(), 4u);
}

TEST_F(StirrupProperties, FileFormByteForByte)
{
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TSteelHangerProperty)), 0x04000003);
  TSteelHangerProperty property;
  property.m_name = "_Base";
  property.m_colour = 0x00FF00;
  property.m_attribute = 0;
  property.m_number = -1;
  property.m_horizontalLegs = 2;
  property.m_verticalLegs = 4;
  property.m_sectionType = 6;
  property.m_zoneFlags = {0, 1};
  CArchive out;
  property.Serialize(out);
  ByteWriter expected = Head(2, 4);
  expected.I32(0).I32(6);
  I16(expected, 2);
  expected.bytes.push_back(0);
  expected.bytes.push_back(1);
  EXPECT_EQ(out.Bytes(), expected.bytes);

  TSteelHangerProperty read;
  CArchive in(expected.bytes);
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.m_name, "_Base");
  EXPECT_EQ(read.m_verticalLegs, 4);
  EXPECT_EQ(read.m_zoneFlags, (std::vector<std::uint8_t>{0, 1}));

  // Fewer flags than zones: the missing zones are simple.
  ByteWriter few = Head(4, 2);
  few.I32(0).I32(10);
  I16(few, 1);
  few.bytes.push_back(1);
  CArchive fewIn(few.bytes);
  read.Serialize(fewIn);
  EXPECT_EQ(read.m_zoneFlags, (std::vector<std::uint8_t>{1, 0, 0}));

  // Data of 0x051008 and before has no flags: one simple flag per zone.
  {
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x051008);
    ByteWriter old = Head(4, 2);
    old.I32(0).I32(10);
    CArchive oldIn(old.bytes);
    read.Serialize(oldIn);
    EXPECT_EQ(oldIn.Remaining(), 0u);
    EXPECT_EQ(read.m_zoneFlags, (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(read.m_sectionType, 10);
  }

  // Damaged data changes nothing: a class not built yet (the concrete beam, 0x04000000),
  // a bar layout as a shape, an unknown type, a huge count, cut short.
  const std::vector<std::vector<std::uint8_t>> bad = {
      Head(2, 2).I32(1).I32(0x04000000).I32(0).I32(0).I32(3).bytes,
      Head(2, 2).I32(1).I32(0x04000002).I32(3).bytes,
      Head(2, 2).I32(0).I32(21).Raw({0, 0}).bytes,
      Head(2, 2).I32(0x7FFFFFFF).I32(3).bytes,
      Head(2, 2).I32(-1).bytes,
      std::vector<std::uint8_t>(expected.bytes.begin(), expected.bytes.end() - 1),
  };
  for (const auto& bytes : bad) {
    CArchive damaged(bytes);
    EXPECT_THROW(read.Serialize(damaged), CArchiveException);
    EXPECT_EQ(read.m_sectionType, 10);
    EXPECT_EQ(read.m_horizontalLegs, 4);
  }
}

TEST_F(StirrupProperties, CataloguesRoundTripAndRefuseDamage)
{
  EXPECT_EQ(GetHangerPropertyCatalogue(-1), nullptr);
  EXPECT_EQ(GetHangerPropertyCatalogue(21), nullptr);
  for (int i = 0; i < 21; ++i)
    EXPECT_EQ(GetHangerPropertyCatalogue(i)->m_catalogueId, i);
  auto property = std::make_unique<TSteelHangerProperty>();
  property->m_name = "Staffe T";
  property->Notify(6, 6, 0);
  GetHangerPropertyCatalogue(6)->SetName("Sezione a T");
  GetHangerPropertyCatalogue(6)->Add(std::move(property));

  CArchive out;
  SerializeHangerPropertyCatalogues(out);
  FreeHangerPropertyCatalogues();
  CArchive in(out.Bytes());
  SerializeHangerPropertyCatalogues(in);
  EXPECT_EQ(in.Remaining(), 0u);
  ASSERT_EQ(GetHangerPropertyCatalogue(6)->GetItemCount(), 1);
  EXPECT_EQ(GetHangerPropertyCatalogue(6)->GetName(), "Sezione a T");
  const TSteelHangerProperty* back = GetHangerPropertyCatalogue(6)->GetAt(0);
  EXPECT_EQ(back->m_name, "Staffe T");
  EXPECT_EQ(back->m_zoneFlags.size(), 2u);

  const std::vector<std::vector<std::uint8_t>> bad = {
      ByteWriter().I32(1).I32(21).bytes,
      ByteWriter().I32(1).I32(-1).bytes,
      // A concrete record in a stirrup catalogue.
      ByteWriter().I32(1).I32(3).Str("").I32(3).I32(1).I32(0x0400002D).bytes,
      std::vector<std::uint8_t>(out.Bytes().begin(), out.Bytes().end() - 2),
  };
  for (const auto& bytes : bad) {
    CArchive damaged(bytes);
    EXPECT_THROW(SerializeHangerPropertyCatalogues(damaged), CArchiveException);
    EXPECT_EQ(GetHangerPropertyCatalogue(6)->GetItemCount(), 1);
  }
}

TEST_F(StirrupProperties, DefaultCatalogues)
{
  SetDefaultHangerShapes(OnePerZone);
  SetMultipleRectHangerMaker(Multiple);
  GetHangerPropertyCatalogue(5)->Add(std::make_unique<TSteelHangerProperty>());
  ASSERT_EQ(BuildDefaultHangerCatalogues(0), 1);
  // type, catalogue name, elements, legs of the first (h, v), its shapes
  const struct {
    int type;
    const char* name;
    int elements, h, v, shapes;
  } cases[] = {
      {3, "Rettangolare", 2, 2, 2, 1}, {6, "Sezione a T", 1, 2, 2, 2}, {7, "Sezione a L", 1, 2, 2, 2},
      {19, "L retta sx", 1, 2, 2, 2},  {20, "L retta dx", 1, 2, 2, 2},  {1, "Circolare", 1, 2, 2, 1},
      {10, "Sezione a I", 1, 4, 2, 3}, {5, "", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const THangerPropertyCatalogue& catalogue = *GetHangerPropertyCatalogue(c.type);
    EXPECT_EQ(catalogue.GetName(), c.name) << c.type;
    ASSERT_EQ(catalogue.GetItemCount(), c.elements) << c.type;
    if (!c.elements)
      continue;
    const TSteelHangerProperty& first = *catalogue.GetAt(0);
    EXPECT_EQ(first.m_name, "_Base");
    EXPECT_EQ(first.m_sectionType, c.type);
    EXPECT_EQ(first.m_horizontalLegs, c.h) << c.type;
    EXPECT_EQ(first.m_verticalLegs, c.v) << c.type;
    EXPECT_EQ(static_cast<int>(first.GetShapes().size()), c.shapes) << c.type;
    EXPECT_EQ(first.m_zoneFlags, std::vector<std::uint8_t>(static_cast<std::size_t>(c.shapes), 0)) << c.type;
  }
  const TSteelHangerProperty& multiple = *GetHangerPropertyCatalogue(3)->GetAt(1);
  EXPECT_EQ(multiple.m_name, "_Multipla");
  EXPECT_EQ(multiple.m_horizontalLegs, 2);
  EXPECT_EQ(multiple.m_verticalLegs, 4);
  EXPECT_EQ(multiple.m_zoneFlags, (std::vector<std::uint8_t>{0}));
  ASSERT_EQ(multiple.GetShapes().size(), 1u);

  // Flag 1 refills only the empty catalogues of the table.
  GetHangerPropertyCatalogue(3)->RemoveAll();
  GetHangerPropertyCatalogue(6)->Add(std::make_unique<TSteelHangerProperty>());
  BuildDefaultHangerCatalogues(1);
  EXPECT_EQ(GetHangerPropertyCatalogue(3)->GetItemCount(), 2);
  EXPECT_EQ(GetHangerPropertyCatalogue(6)->GetItemCount(), 2);
}

TEST(StirrupSchedule, LinePrintsSpacingAndLengthInCentimetres)
{
  // Spacing and length in display units; the line is the same whatever
  // the unit.
  const struct {
    int count, diameter;
    double spacing, length, unitsPerMetre;
    const char* line;
  } cases[] = {
      {1, 8, 0.2, 1.2, 1, "1\xC3\xB8" "8/20 L=120"},
      {1, 8, 20, 120, 100, "1\xC3\xB8" "8/20 L=120"},
      {1, 8, 200, 1200, 1000, "1\xC3\xB8" "8/20 L=120"},
      {2, 10, 0.2, 1.5, 1, "2\xC3\xB8" "10/20 L=150"},
      {1, 12, 0.15, 1.159798, 1, "1\xC3\xB8" "12/15 L=116"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatHangerScheduleLine(c.count, c.diameter, c.spacing, c.length, c.unitsPerMetre), c.line)
        << c.line;
  // Drawings and files carry the diameter sign as the single byte 0xF8.
  EXPECT_EQ(Platform::Utf8ToCp1252(FormatHangerScheduleLine(1, 8, 0.2, 1.2)), "1\xF8" "8/20 L=120");
}
