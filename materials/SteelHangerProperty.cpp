/*
 * Holds the stirrup shapes of a section type, counts their legs, lays them out in a section, draws
 * their schedule and fills the standard catalogues. A property owns its shapes in m_shapes; m_flat
 * only borrows pointers to them, group by group with a null after each, and has to be rebuilt
 * after every change of m_shapes. The schedule walks m_flat, while placing, counting and measuring
 * walk m_shapes. The shape makers and the page class come from outside through setters, so the
 * makers must be registered before the default catalogues are built.
 */
#include "materials/SteelHangerProperty.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "foundation/ClassManager.h"
#include "materials/Concrete.h"
#include "materials/MaterialClassManager.h"
#include "materials/SectionTypeCatalogues.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_DYNAMIC(TShapeHanger, CObject)
IMPLEMENT_SERIAL(TSteelHangerProperty, TCatElement, 1)

namespace {

// Manager-4 data up to this version carries no zone flags.
constexpr int kZoneFlagsAfter = 0x051008;

// Null at compile time, so a setter called while another file's statics are being initialised is
// not overwritten later. Each maker is tested before it is called.
TDefaultHangerShapes g_defaultShapes = nullptr;
const CRuntimeClass* g_pageClass = nullptr;
// The schedule's text height (m).
constexpr double kScheduleFontHeight = 0.0625;
TMultipleRectHangerMaker g_multipleRect = nullptr;

TSectionTypeCatalogueArray<THangerPropertyCatalogue>& Catalogues()
{
  // Built at the first call, so code that runs during the start of the program can already use the
  // array.
  static TSectionTypeCatalogueArray<THangerPropertyCatalogue> catalogues;
  return catalogues;
}

} // namespace

void TShapeHanger::Serialize(CArchive& ar)
{
  TParameter::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_zone << m_rotation << m_text << m_hookType;
    return;
  }
  // Zone, rotation and text go into locals and reach the fields only at the end, so an exception
  // halfway leaves those three as they were.
  std::int32_t zone, rotation;
  std::string text;
  ar >> zone >> rotation >> text;
  if (GetClassFileVersion(kMaterialManagerNumber) > kZoneFlagsAfter) {
    ar >> m_hookType;
  } else {
    // Older data kept the formula texts; they are rebuilt from the class,
    // so the texts read are dropped unevaluated.
    for (int list = 0; list < 2; ++list) {
      // Two lists follow each other in the older form, each a count and then pairs of texts. They
      // have to be read to the end even though nothing is kept, since the next data starts right
      // after them.
      std::int32_t count;
      ar >> count;
      if (count < 0)
        throw CArchiveException(CArchiveException::badData, "stirrup shape with a negative point count");
      ar.CheckCount(count, 2);
      for (std::int32_t i = 0; i < count; ++i) {
        std::string x, y;
        ar >> x >> y;
      }
    }
    // One byte per flag, skipped for the same reason: a derived class reads its own data from
    // where this method stops.
    const std::uint64_t flags = ar.ReadCount(1);
    for (std::uint64_t i = 0; i < flags; ++i) {
      std::uint8_t flag;
      ar >> flag;
    }
    m_path.clear();
    m_drawnPath.clear();
  }
  m_zone = zone;
  m_rotation = rotation;
  m_text = text;
}

// Type 0 and the other types outside the cases get no zones, so CountLegs finds no legs for them.
int GetHangerZoneCount(int sectionType)
{
  switch (sectionType) {
  case 1: case 3: return 1;
  case 6: case 7: case 19: case 20: return 2;
  case 5: case 10: return 3;
  case 4: return 4;
  default: return 0;
  }
}

int IsHangerSectionSupported(int sectionType, int direction, int* zone)
{
  int counted = 0;
  switch (sectionType) {
  case 6: case 10: case 19: case 20:
    counted = (direction != 0 && direction != 1) ? 1 : 0;
    break;
  default:
    break;
  }
  if (zone)
    *zone = counted;
  switch (sectionType) {
  case 1: case 3: case 6: case 10: case 19: case 20: return 1;
  default: return 0;
  }
}

// Takes effect at the next code 6; properties that already have shapes keep them.
void SetDefaultHangerShapes(TDefaultHangerShapes make)
{
  g_defaultShapes = make;
}

int TSteelHangerProperty::Notify(int code, int a, std::intptr_t b)
{
  // Code 6 carries a new section type in `a`. For a type listed below, the legs, zone flags and
  // shapes all start afresh; for any other, such as 4 or 5, only the type changes and the old
  // shapes stay.
  if (code == 6) {
    m_sectionType = a;
    int zones = 0;
    switch (a) {
    case 1: case 3: zones = 1; m_horizontalLegs = 2; m_verticalLegs = 2; break;
    case 6: case 7: case 19: case 20: zones = 2; m_horizontalLegs = 2; m_verticalLegs = 2; break;
    case 10: zones = 3; m_horizontalLegs = 4; m_verticalLegs = 2; break;
    default: break;
    }
    if (zones > 0) {
      // This destroys the shapes while m_flat still points to them, so nothing may read the flat
      // list before it is rebuilt. The flags come before the maker because it receives a property
      // with its zones already set.
      m_shapes.clear();
      m_zoneFlags.assign(static_cast<std::size_t>(zones), 0);
      if (g_defaultShapes)
        g_defaultShapes(*this, a);
      RebuildFlatList();
    }
    return TCatElement::Notify(code, a, b);
  }
  // The changed mark is cleared before the base class hears of code 3, and the answer is 0
  // whatever the base returns. Without the mark the base's own answer is passed on.
  if (code == 3 && (m_attribute & kCatElementChanged)) {
    m_attribute &= ~kCatElementChanged;
    TCatElement::Notify(3, a, b);
    return 0;
  }
  return TCatElement::Notify(code, a, b);
}

void TSteelHangerProperty::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  const auto* property = dynamic_cast<const TSteelHangerProperty*>(&other);
  // An element of another class gives only its base values. A copy onto itself stops here.
  if (!property || property == this)
    return;
  m_horizontalLegs = property->m_horizontalLegs;
  m_verticalLegs = property->m_verticalLegs;
  m_zoneFlags = property->m_zoneFlags;
  m_sectionType = property->m_sectionType;
  // The clones are collected aside and then moved in, so an exception while cloning leaves the old
  // shapes and a valid flat list.
  std::vector<std::unique_ptr<TShapeHanger>> shapes;
  for (const auto& shape : property->m_shapes)
    shapes.push_back(shape->Clone());
  m_shapes = std::move(shapes);
  RebuildFlatList();
}

void TSteelHangerProperty::AppendShape(std::unique_ptr<TShapeHanger> shape)
{
  if (!shape)
    return;
  m_shapes.push_back(std::move(shape));
  RebuildFlatList();
}

// The pointers are borrowed from m_shapes, so every method that adds, replaces or destroys a shape
// must call this afterwards. Each shape adds itself through CollectShapes, which lets a class put
// more than one entry in its group.
void TSteelHangerProperty::RebuildFlatList()
{
  m_flat.clear();
  for (const auto& shape : m_shapes)
    shape->CollectShapes(m_flat);
}

// The size of `out` is the zone's count; the result counts all zones. With two shapes in zone 0
// and one in zone 1, asking for zone 0 fills two and returns 3. The pointers stay owned by the
// property.
int TSteelHangerProperty::GetZoneShapes(int zone, std::vector<TShapeHanger*>& out) const
{
  out.clear();
  for (const auto& shape : m_shapes)
    if (shape->m_zone == zone)
      out.push_back(shape.get());
  return static_cast<int>(m_shapes.size());
}

TShapeHanger* TSteelHangerProperty::GetZoneShape(int zone, int i) const
{
  if (i < 0)
    return nullptr;
  for (const auto& shape : m_shapes)
    if (shape->m_zone == zone && i-- == 0)
      return shape.get();
  return nullptr;
}

void TSteelHangerProperty::ReplaceZoneShape(int zone, int i, std::unique_ptr<TShapeHanger> shape)
{
  if (!shape)
    return;
  TShapeHanger* old = GetZoneShape(zone, i);
  if (old) {
    // Taken over before the slot is assigned, since the assignment destroys the old shape.
    shape->m_zone = old->m_zone;
    shape->m_rotation = old->m_rotation;
    for (auto& slot : m_shapes)
      if (slot.get() == old) {
        slot = std::move(shape);
        break;
      }
  } else {
    // An appended shape takes the zone but keeps its own rotation. A negative or too large `i`
    // ends here as well.
    shape->m_zone = zone;
    m_shapes.push_back(std::move(shape));
  }
  RebuildFlatList();
  int h, v;
  CountLegs(h, v, true);
}

void TSteelHangerProperty::SetZoneComposite(int zone, std::uint8_t value)
{
  if (zone < 0)
    return;
  // With two flags stored, zone 2 adds a third and zone 3 is ignored, so the flags never have
  // gaps.
  if (static_cast<std::size_t>(zone) >= m_zoneFlags.size()) {
    // Only the next zone can be added.
    if (static_cast<std::size_t>(zone) > m_zoneFlags.size())
      return;
    m_zoneFlags.push_back(value);
  }
  std::uint8_t& flag = m_zoneFlags[static_cast<std::size_t>(zone)];
  if (value == 0 && flag != 0) {
    // Captured by reference, so the mark survives if the algorithm copies the predicate. The first
    // shape met in list order is the one kept; shapes of other zones are untouched.
    bool first = true;
    std::erase_if(m_shapes, [&](const std::unique_ptr<TShapeHanger>& shape) {
      if (shape->m_zone != zone)
        return false;
      if (first) {
        first = false;
        return false;
      }
      return true;
    });
    RebuildFlatList();
  }
  flag = value;
}

void TSteelHangerProperty::RemoveZoneShape(int zone, TShapeHanger* shape)
{
  // The flag must be exactly 1 here, whereas CountLegs takes any value but 0 as composite. The
  // stored leg counts are not updated by a removal.
  if (zone < 0 || static_cast<std::size_t>(zone) >= m_zoneFlags.size() || m_zoneFlags[zone] != 1)
    return;
  const auto before = m_shapes.size();
  std::erase_if(m_shapes, [&](const std::unique_ptr<TShapeHanger>& s) { return s.get() == shape; });
  if (m_shapes.size() != before)
    RebuildFlatList();
}

// Adds up the legs over the zones that count for each direction. In type 10 zone 0 gives the
// horizontal legs, zone 1 the vertical ones, and zone 2 adds to neither; in type 3 zone 0 gives
// both. The property changes only with `store`.
int TSteelHangerProperty::CountLegs(int& horizontal, int& vertical, bool store)
{
  horizontal = vertical = 0;
  int horizontalZone = 0, verticalZone = 0;
  IsHangerSectionSupported(m_sectionType, 0, &horizontalZone);
  IsHangerSectionSupported(m_sectionType, 2, &verticalZone);
  std::vector<TShapeHanger*> shapes;
  for (int z = 0; z < GetHangerZoneCount(m_sectionType); ++z) {
    GetZoneShapes(z, shapes);
    const bool composite = static_cast<std::size_t>(z) < m_zoneFlags.size() && m_zoneFlags[z] != 0;
    // A simple zone counts its first shape alone, even if the list holds more.
    if (!composite && shapes.size() > 1)
      shapes.resize(1);
    for (const TShapeHanger* shape : shapes) {
      int h = 0, v = 0;
      shape->GetLegCounts(h, v);
      if (z == horizontalZone)
        horizontal += h;
      if (z == verticalZone)
        vertical += v;
    }
  }
  if (store) {
    m_horizontalLegs = static_cast<std::int16_t>(horizontal);
    m_verticalLegs = static_cast<std::int16_t>(vertical);
  }
  return 1;
}

void TSteelHangerProperty::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TCatElement::Serialize(ar);
    ar << m_horizontalLegs << m_verticalLegs << static_cast<std::int32_t>(m_shapes.size());
    for (const auto& shape : m_shapes)
      WriteObjectById(ar, *shape);
    ar << m_sectionType;
    ar.WriteCount(m_zoneFlags.size());
    for (std::uint8_t flag : m_zoneFlags)
      ar << flag;
    return;
  }
  // Everything is read into a separate property and moved over at the end, so damaged data that
  // throws leaves this one unchanged.
  TSteelHangerProperty read;
  read.TCatElement::Serialize(ar);
  std::int32_t count;
  ar >> read.m_horizontalLegs >> read.m_verticalLegs >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "stirrup property with a negative shape count");
  ar.CheckCount(count, sizeof(std::int32_t));
  for (std::int32_t i = 0; i < count; ++i)
    read.m_shapes.push_back(ReadObjectById<TShapeHanger>(ar, RUNTIME_CLASS(TShapeHanger)));
  ar >> read.m_sectionType;
  // Checked before the type is used further, since it also serves as a catalogue index.
  if (read.m_sectionType < 0 || read.m_sectionType >= kSectionTypeCatalogueCount)
    throw CArchiveException(CArchiveException::badData, "stirrup property of an unknown section type");
  const auto zones = static_cast<std::size_t>(GetHangerZoneCount(read.m_sectionType));
  if (GetClassFileVersion(kMaterialManagerNumber) > kZoneFlagsAfter) {
    const std::uint64_t flags = ar.ReadCount(1);
    read.m_zoneFlags.resize(flags);
    for (auto& flag : read.m_zoneFlags)
      ar >> flag;
  }
  // Every zone of the type has its flag; missing ones are simple zones.
  if (read.m_zoneFlags.size() < zones)
    read.m_zoneFlags.resize(zones, 0);
  // Called on the base class by name: the override would clone the shapes, which are moved below
  // instead.
  TCatElement::CopyValues(read, 0);
  m_horizontalLegs = read.m_horizontalLegs;
  m_verticalLegs = read.m_verticalLegs;
  m_sectionType = read.m_sectionType;
  m_zoneFlags = std::move(read.m_zoneFlags);
  m_shapes = std::move(read.m_shapes);
  RebuildFlatList();
}

// Spacing 0.2 and length 1.2 with one unit to the metre are divided by 0.01 and give "20" and
// "120"; both are rounded to whole centimetres.
std::string FormatHangerScheduleLine(int count, int diameter, double spacing, double length, double unitsPerMetre)
{
  const double perCentimetre = unitsPerMetre / 100.0;
  char text[128];
  std::snprintf(text, sizeof text, "%d\xC3\xB8%d/%.0f L=%.0f", count, diameter, spacing / perCentimetre,
                length / perCentimetre);
  return text;
}

void SetHangerPageClass(const CRuntimeClass* page)
{
  g_pageClass = page;
}

const CRuntimeClass* TSteelHangerProperty::GetPageClass(int index) const
{
  return index == 0 ? g_pageClass : nullptr;
}

int TSteelHangerProperty::PlaceShapes(const TSection* section)
{
  // Held across the whole loop, so that failing formulas in several shapes lead to one message.
  THangerFormulaFailures failures;
  for (const auto& shape : m_shapes)
    shape->PlaceOnSection(section);
  return 1;
}

int TSteelHangerProperty::EnlargeSectionToFit(TSection* section)
{
  TRegion* region = section ? section->GetRegion() : nullptr;
  if (!region)
    return 0;
  PlaceShapes(section);
  double factor = 1.0;
  // The largest request wins: factors 1, 2 and 1 give 2. Starting from 1 means the section never
  // shrinks.
  for (const auto& shape : m_shapes)
    factor = std::max(factor, shape->GetSectionFactor());
  if (!(factor > 1.0))
    return 0;
  factor = RoundEnlargementFactor(factor);
  // Zeroed so that a dimension the region does not fill stays 0 after the scaling. One factor for
  // all six keeps the section's proportions.
  double d[6] = {0, 0, 0, 0, 0, 0};
  region->GetDimensionArray(d, 6);
  region->SetDimensions(d[0] * factor, d[1] * factor, d[2] * factor, d[3] * factor, d[4] * factor, d[5] * factor);
  return 1;
}

int GetShapesExtent(const std::vector<std::unique_ptr<TShapeHanger>>& shapes, T2DRect& out, double scale,
                    int which)
{
  bool first = true;
  for (const auto& shape : shapes) {
    T2DRect r;
    if (!shape->GetExtent(r, scale, which))
      return 0;
    // The first extent is copied, as a union with what the caller left in `out` would widen the
    // result. When a later shape has no extent, `out` holds a partial union and must not be used.
    if (first)
      out = r;
    else
      out.Union(r);
    first = false;
  }
  return first ? 0 : 1;
}

int TSteelHangerProperty::GetBounds(T2DRect& out, double scale) const
{
  return GetShapesExtent(m_shapes, out, scale, 0);
}

// Runs the real drawing into the measuring context, so the measured size follows any change made
// to DrawSchedule.
int TSteelHangerProperty::GetScheduleExtent(THangerExtentContext* measuring,
                                            const THangerScheduleGroup* group, T2DRect& out,
                                            const THangerLayerStyle* style, double scale,
                                            const IHangerViewSetting* view) const
{
  if (!measuring)
    return 0;
  DrawSchedule(*measuring, group, style, scale, view);
  measuring->GetExtent(out);
  return 1;
}

void TSteelHangerProperty::DrawSchedule(IHangerDrawContext& dc, const THangerScheduleGroup* group,
                                        const THangerLayerStyle* style, double scale,
                                        const IHangerViewSetting* view) const
{
  T2DRect bounds;
  if (!group || !GetBounds(bounds, scale))
    return;
  if (view)
    dc.SetDimensionStyle(view->GetReinforcementDimStyle());
  // The corner of the path extents anchors the texts; the shapes themselves are spaced by their
  // drawn outlines.
  const double x0 = bounds.x1, y0 = bounds.y1;
  const std::string mark = "POS." + group->mark;
  const T2DPoint extent = dc.GetTextExtent(mark);
  const double w = extent.x, h = extent.y;
  auto selectLayer = [&] {
    if (!style)
      return;
    dc.SelectLayer(style->layer, style->colour, 0);
    dc.SetColor(1, 0xFF000002);
  };
  dc.SetTextAlign(0);
  selectLayer();
  dc.DrawText({x0, y0 - 1.5 * h}, mark);
  THangerFont font;
  font.face = style ? style->fontFace : std::string();
  font.kind = 2;
  font.height = kScheduleFontHeight;
  font.style = 0x30000;

  // `px` is the pen's position along the row and runs on from group to group, while `py` restarts
  // at 0 in each.
  double px = 0;
  int line = 0;
  bool firstGroup = true;
  std::vector<TShapeHanger*> members;
  auto drawGroup = [&] {
    const int n = static_cast<int>(members.size());
    double py = 0;
    for (int i = 0; i < n; ++i) {
      const TShapeHanger* shape = members[static_cast<std::size_t>(i)];
      T2DRect r;
      if (!shape->GetExtent(r, scale, 1))
        continue;
      // Later groups have their left edge moved to `px`. The first is shifted right by 1.5 text
      // heights from where it was placed; its width is measured from the same `left`, so `px`
      // still ends at its right edge.
      const double left = firstGroup ? -1.5 * h : r.x1;
      dc.PushTransform();
      dc.Translate(px - left, py);
      shape->DrawDetailed(dc, style, group, scale);
      dc.PopTransform();
      const double width = r.x2 - left;
      // Members of a group are staggered by half their size. Two shapes 0.4 wide and 0.6 high in a
      // later group stand 0.2 apart across and 0.3 in height, and `px` grows by 0.2 + 0.4 = 0.6.
      px += (n > 1 && i + 1 < n) ? width / 2 : width;
      py += r.GetHeight() / 2;
      // Font, alignment and layer are set again for each line because drawing the shape in between
      // uses the same context.
      dc.SelectFont(font);
      dc.SetTextAlign(0);
      selectLayer();
      dc.DrawText({x0 + w + h, y0 - 1.5 * h * (line + 1)},
                  FormatHangerScheduleLine(n, group->diameter, group->spacing, shape->GetLength()));
    }
    px += 2 * kScheduleFontHeight;
    ++line;
    firstGroup = false;
    members.clear();
  };
  for (TShapeHanger* shape : m_flat) {
    if (shape) {
      members.push_back(shape);
      continue;
    }
    if (!members.empty())
      drawGroup();
  }
  // Draws a last group that no null has closed.
  if (!members.empty())
    drawGroup();
}

THangerPropertyCatalogue* GetHangerPropertyCatalogue(int index)
{
  return GetSectionTypeCatalogue(Catalogues(), index);
}

void SerializeHangerPropertyCatalogues(CArchive& ar)
{
  SerializeSectionTypeCatalogues(ar, Catalogues(), "stirrup");
}

void SetMultipleRectHangerMaker(TMultipleRectHangerMaker make)
{
  g_multipleRect = make;
}

int BuildDefaultHangerCatalogues(int keepFilled)
{
  struct Entry {
    int type;
    const char* catalogue; // named on the first entry of a catalogue
    const char* name;
    bool multiple;
  };
  static const Entry table[] = {
      {3, "Rettangolare", "_Base", false}, {3, nullptr, "_Multipla", true},
      {6, "Sezione a T", "_Base", false},  {7, "Sezione a L", "_Base", false},
      {19, "L retta sx", "_Base", false},  {20, "L retta dx", "_Base", false},
      {1, "Circolare", "_Base", false},    {10, "Sezione a I", "_Base", false},
  };
  FillSectionTypeCatalogues(Catalogues(), table, sizeof table / sizeof table[0], keepFilled,
                            [](THangerPropertyCatalogue& catalogue, const Entry* first, const Entry* end) {
                              for (const Entry* e = first; e != end; ++e) {
                                auto property = std::make_unique<TSteelHangerProperty>();
                                property->m_name = e->name;
                                property->m_sectionType = e->type;
                                // The multiple stirrup does not go through code 6, which would
                                // give it 2 by 2 legs and the type's default shapes. Its single
                                // simple zone and its 2 by 4 legs are set by hand instead.
                                if (e->multiple) {
                                  property->SetZoneComposite(0, 0);
                                  property->m_horizontalLegs = 2;
                                  property->m_verticalLegs = 4;
                                  if (g_multipleRect)
                                    property->AppendShape(g_multipleRect(2, 4));
                                } else {
                                  property->Notify(6, e->type, 0);
                                }
                                catalogue.Add(std::move(property));
                              }
                            });
  return 1;
}

// Destroys the catalogues but keeps the array, whose entries become null.
void FreeHangerPropertyCatalogues()
{
  for (auto& catalogue : Catalogues())
    catalogue.reset();
}

bool IsHangerPropertyCatalogue(const void* catalogue)
{
  return HoldsSectionTypeCatalogue(Catalogues(), catalogue);
}
