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

std::array<std::unique_ptr<TRodPropertyCatalogue>, kSectionTypeCatalogueCount>& Catalogues()
{
  static std::array<std::unique_ptr<TRodPropertyCatalogue>, kSectionTypeCatalogueCount> catalogues;
  return catalogues;
}

} // namespace

void SetDefaultRodLayout(TDefaultRodLayout apply)
{
  g_defaultLayout = apply;
}

void SetRodVariableBinder(TRodVariableBinder bind)
{
  g_binder = bind;
}

double RoundEnlargementFactor(double factor)
{
  return std::trunc((factor + 0.1) / 0.1) * 0.1;
}

int TSteelRodProperty::EnlargeSectionToFit(TSection* section)
{
  TRegion* region = section ? section->GetRegion() : nullptr;
  if (!region || !m_cover || !m_poser)
    return 0;
  TExpression expression;
  m_cover->BuildCoverPolygons(section);
  if (g_binder)
    g_binder(expression, *section, *m_cover);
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
  double dimensions[6] = {0, 0, 0, 0, 0, 0};
  region->GetDimensionArray(dimensions, 6);
  region->SetDimensions(dimensions[0] * factor, dimensions[1] * factor, dimensions[2] * factor,
                        dimensions[3] * factor, dimensions[4] * factor, dimensions[5] * factor);
  m_cover->BuildCoverPolygons(section);
  return 1;
}

int TSteelRodProperty::Notify(int code, int a, std::intptr_t b)
{
  if (code == 6)
    return g_defaultLayout ? g_defaultLayout(*this, a) : 0;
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
  TCatElement::CopyValues(read, 0);
  m_sectionType = type;
  m_cover = std::move(read.m_cover);
  m_poser = std::move(read.m_poser);
}

TRodPropertyCatalogue* GetRodPropertyCatalogue(int index)
{
  if (index < 0 || index >= kSectionTypeCatalogueCount)
    return nullptr;
  auto& catalogues = Catalogues();
  if (!catalogues[0])
    for (int i = 0; i < kSectionTypeCatalogueCount; ++i) {
      catalogues[i] = std::make_unique<TRodPropertyCatalogue>();
      catalogues[i]->m_catalogueId = i;
    }
  return catalogues[index].get();
}

void SerializeRodPropertyCatalogues(CArchive& ar)
{
  GetRodPropertyCatalogue(0);
  auto& catalogues = Catalogues();
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(kSectionTypeCatalogueCount);
    for (const auto& catalogue : catalogues) {
      ar << static_cast<std::int32_t>(catalogue->m_catalogueId);
      catalogue->Serialize(ar);
    }
    return;
  }
  std::int32_t count;
  ar >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "bar-layout catalogues with a negative count");
  ar.CheckCount(count, 4);
  std::array<std::unique_ptr<TRodPropertyCatalogue>, kSectionTypeCatalogueCount> fresh;
  for (int i = 0; i < kSectionTypeCatalogueCount; ++i) {
    fresh[i] = std::make_unique<TRodPropertyCatalogue>();
    fresh[i]->m_catalogueId = i;
  }
  for (std::int32_t k = 0; k < count; ++k) {
    std::int32_t id;
    ar >> id;
    if (id < 0 || id >= kSectionTypeCatalogueCount)
      throw CArchiveException(CArchiveException::badData, "bar-layout catalogue with an unknown id");
    TRodPropertyCatalogue& catalogue = *fresh[id];
    catalogue.RemoveAll();
    catalogue.SetName("");
    catalogue.ResetColours();
    catalogue.Serialize(ar);
  }
  // Every catalogue was read: the catalogues (which users point at) take
  // the elements read; users re-link afterwards (code 5).
  for (int i = 0; i < kSectionTypeCatalogueCount; ++i) {
    catalogues[i]->CopyFrom(*fresh[i]);
    catalogues[i]->SetName(fresh[i]->GetName());
  }
}

void FreeRodPropertyCatalogues()
{
  for (auto& catalogue : Catalogues())
    catalogue.reset();
}
