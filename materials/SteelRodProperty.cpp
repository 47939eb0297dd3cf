/*
 * Keeps bar layouts, each a section type with a steel cover and rows of bar nodes, and the
 * per-type catalogues that hold them. Code that knows the concrete sections plugs in through
 * pointers shared by the whole program. The default-layout pointer has to be set before
 * BuildDefaultRodCatalogues runs, because the catalogue entries get their rows through Notify code
 * 6. EnlargeSectionToFit works the other way round and changes the section until the bars have
 * room.
 */
#include "materials/SteelRodProperty.h"

#include <array>
#include <cmath>

#include "materials/Concrete.h"
#include "foundation/Expression.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(TSteelRodProperty, TCatElement, 1)

namespace {

TDefaultRodLayout g_defaultLayout = nullptr;
TRodVariableBinder g_binder = nullptr;
const CRuntimeClass* g_rodPageClass = nullptr;

// A static inside the function is constructed on the first call, so other static initialisers may
// use the catalogues whatever order the files start up in.
TSectionTypeCatalogueArray<TRodPropertyCatalogue>& Catalogues()
{
  static TSectionTypeCatalogueArray<TRodPropertyCatalogue> catalogues;
  return catalogues;
}

} // namespace

void SetRodPageClass(const CRuntimeClass* page)
{
  g_rodPageClass = page;
}

const CRuntimeClass* TSteelRodProperty::GetPageClass(int index) const
{
  return index == 0 ? g_rodPageClass : nullptr;
}

void SetDefaultRodLayout(TDefaultRodLayout apply)
{
  g_defaultLayout = apply;
}

void SetRodVariableBinder(TRodVariableBinder bind)
{
  g_binder = bind;
}

void BindRodVariables(TExpression& expression, TSection& section, TSteelCover& cover)
{
  if (g_binder)
    g_binder(expression, section, cover);
}

// For 1.23 the sum 1.33 divided by 0.1 is 13.3, cut to 13, which gives 1.3.
double RoundEnlargementFactor(double factor)
{
  return std::trunc((factor + 0.1) / 0.1) * 0.1;
}

// Compares, for each fixed node, the distance it asks for with the stretch to the next node on its
// side of the cover polygon, and keeps the worst ratio. With a side of 0.30 m and nodes at 0 and
// 0.5 there are 0.15 m; a required 0.185 m gives 1.233, so the dimensions grow by 1.3. Returns 0
// with the dimensions unchanged when everything fits or a part is missing.
int TSteelRodProperty::EnlargeSectionToFit(TSection* section)
{
  TRegion* region = section ? section->GetRegion() : nullptr;
  if (!region || !m_cover || !m_poser)
    return 0;
  TExpression expression;
  m_cover->BuildCoverPolygons(section);
  if (g_binder)
    g_binder(expression, *section, *m_cover);
  // A missing node or a formula that fails counts as position 0; if that makes the gap zero or
  // negative, the pair is skipped below.
  auto fraction = [&](const TRodPoserSegm* item) {
    double value = 0;
    if (!item || !expression.Evaluate(item->m_label, value))
      return 0.0;
    return value;
  };
  double factor = 1.0;
  for (int r = 0; r < m_poser->GetRowCount(); ++r) {
    T2DSegment side;
    if (!m_cover->GetSideSegment(r, side))
      continue;
    const double length = std::hypot(side.vector.x, side.vector.y);
    const TRodPoserRow& row = *m_poser->GetRow(r);
    for (std::size_t j = 0; j + 1 < row.size(); ++j) {
      const TRodPoserSegm* item = row[j].get();
      if (!item || !(item->m_flags & ROD_FIXED))
        continue;
      const double available = (fraction(row[j + 1].get()) - fraction(item)) * length;
      // Two nodes at one place leave no room to compare with.
      if (!(available > 0))
        continue;
      // Both in metres: the engine keeps lengths in metres.
      double required = 0;
      item->GetTotalDistance(required);
      if (required > available)
        factor = std::max(factor, std::fabs(required / available));
    }
  }
  if (!(factor > 1.0))
    return 0;
  factor = RoundEnlargementFactor(factor);
  // One factor for all six values keeps the section's proportions; the cover polygons belong to
  // the old size until they are rebuilt afterwards.
  double dimensions[6] = {0, 0, 0, 0, 0, 0};
  region->GetDimensionArray(dimensions, 6);
  region->SetDimensions(dimensions[0] * factor, dimensions[1] * factor, dimensions[2] * factor,
                        dimensions[3] * factor, dimensions[4] * factor, dimensions[5] * factor);
  m_cover->BuildCoverPolygons(section);
  return 1;
}

int TSteelRodProperty::Notify(int code, int a, std::intptr_t b)
{
  if (code == 6) {
    m_sectionType = a;
    // The low 16 bits of b are the first layout number and the next 16 the second: 0x00040003
    // gives 3 and 4. If either is zero, both become 2.
    unsigned first = static_cast<std::uint32_t>(b) & 0xFFFF;
    unsigned second = (static_cast<std::uint32_t>(b) >> 16) & 0xFFFF;
    if (first == 0 || second == 0)
      first = second = 2;
    switch (a) {
    case 1: case 3: case 6: case 7: case 10: case 19: case 20:
      if (g_defaultLayout)
        g_defaultLayout(*this, a, first, second);
      break;
    default:
      break;
    }
    return TCatElement::Notify(code, a, b);
  }
  // The flag is cleared before the base class is told, and the caller gets 0 whatever the base
  // answers.
  if (code == 3 && (m_attribute & kCatElementChanged)) {
    m_attribute &= ~kCatElementChanged;
    TCatElement::Notify(3, a, b);
    return 0;
  }
  return TCatElement::Notify(code, a, b);
}

void TSteelRodProperty::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  // An element of another kind hands over only the base values. Cover and rows are cloned because
  // each layout owns its own.
  const auto* layout = dynamic_cast<const TSteelRodProperty*>(&other);
  if (!layout)
    return;
  m_sectionType = layout->m_sectionType;
  m_cover = layout->m_cover ? layout->m_cover->Clone() : nullptr;
  m_poser = layout->m_poser ? layout->m_poser->Clone() : nullptr;
}

int TSteelRodProperty::InitFromSection(TSection* section)
{
  m_cover = std::make_unique<TSteelCover>();
  m_poser = std::make_unique<TRodPoserType>();
  // Lengths stay in metres in the engine; the pages convert for display.
  m_cover->SetUniformCover(section, kDefaultRodCover);
  m_poser->InitRows(TSteelCover::CountSides(section));
  return 1;
}

void TSteelRodProperty::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TCatElement::Serialize(ar);
    ar << static_cast<std::int32_t>(m_sectionType);
    // A missing cover or poser is written as an empty one, since the reader expects both; after a
    // reload neither pointer is null.
    TSteelCover emptyCover;
    TRodPoserType emptyPoser;
    (m_cover ? *m_cover : emptyCover).Serialize(ar);
    (m_poser ? *m_poser : emptyPoser).Serialize(ar);
    return;
  }
  TSteelRodProperty read;
  read.TCatElement::Serialize(ar);
  std::int32_t type;
  ar >> type;
  if (type < 0 || type >= kSectionTypeCatalogueCount)
    throw CArchiveException(CArchiveException::badData, "bar layout of an unknown section type");
  read.m_cover = std::make_unique<TSteelCover>();
  read.m_poser = std::make_unique<TRodPoserType>();
  read.m_cover->Serialize(ar);
  read.m_poser->Serialize(ar);
  // Nothing of this object changes before this point, since the reads above may throw. The base
  // version is named explicitly: the override would clone the cover and rows, which are moved over
  // instead.
  TCatElement::CopyValues(read, 0);
  m_sectionType = type;
  m_cover = std::move(read.m_cover);
  m_poser = std::move(read.m_poser);
}

TRodPropertyCatalogue* GetRodPropertyCatalogue(int index)
{
  return GetSectionTypeCatalogue(Catalogues(), index);
}

int BuildDefaultRodCatalogues(int keepFilled)
{
  struct Entry {
    int type;
    const char* catalogue; // named on the first entry of a catalogue
    const char* name;
    unsigned first, second;
  };
  static const Entry table[] = {
      {3, "Rettangolare", "_RettBase", 2, 2},   {3, nullptr, "_9+9", 3, 3},
      {3, nullptr, "_11+11", 0x8009, 0x8009},   {3, nullptr, "_13+13", 4, 4},
      {6, "Sezione a T", "_TBase", 2, 2},       {6, nullptr, "_T9+9", 3, 3},
      {6, nullptr, "_T11+11", 0x8009, 0x8009},  {7, "Sezione a L", "_LBase", 2, 2},
      {19, "L retta sx", "_LBase", 2, 2},       {19, nullptr, "_LPos9", 3, 3},
      {19, nullptr, "_LPos11", 0x8009, 0x8009}, {20, "L retta dx", "_LBase", 2, 2},
      {20, nullptr, "_LPos9", 3, 3},            {20, nullptr, "_LPos11", 0x8009, 0x8009},
      {1, "Circolare", "_Circ6", 3, 2},         {1, nullptr, "_Circ8", 3, 3},
      {1, nullptr, "_Circ10", 3, 4},            {1, nullptr, "_Circ12", 3, 5},
      {10, "Sezione I", "_IBase", 2, 2},        {10, nullptr, "_I9+9", 3, 3},
      {10, nullptr, "_I11+11", 0x8009, 0x8009},
  };
  FillSectionTypeCatalogues(Catalogues(), table, sizeof table / sizeof table[0], keepFilled,
                            [](TRodPropertyCatalogue& catalogue, const Entry* first, const Entry* end) {
                              // All layouts are made before the first is added, so an exception
                              // while making them leaves the catalogue as it was.
                              std::vector<std::unique_ptr<TSteelRodProperty>> made;
                              for (const Entry* e = first; e != end; ++e) {
                                auto layout = std::make_unique<TSteelRodProperty>();
                                layout->m_name = e->name;
                                // With 0x8009 in the upper half bit 31 is set, so the value may
                                // turn negative where intptr_t has 32 bits; Notify casts it back
                                // to 32 unsigned bits before splitting it.
                                layout->Notify(6, e->type, static_cast<std::intptr_t>((e->second << 16) | e->first));
                                made.push_back(std::move(layout));
                              }
                              for (auto& layout : made)
                                catalogue.Add(std::move(layout));
                            });
  return 1;
}

void SerializeRodPropertyCatalogues(CArchive& ar)
{
  SerializeSectionTypeCatalogues(ar, Catalogues(), "bar-layout");
}

void FreeRodPropertyCatalogues()
{
  for (auto& catalogue : Catalogues())
    catalogue.reset();
}

bool IsRodPropertyCatalogue(const void* catalogue)
{
  return HoldsSectionTypeCatalogue(Catalogues(), catalogue);
}
