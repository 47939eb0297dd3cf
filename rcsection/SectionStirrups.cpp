/*
 * Turns a stirrup-catalogue item into drawable objects on a section, by cloning each shape,
 * letting the clone place itself and wrapping the ones that succeed.
 */
#include "rcsection/SectionStirrups.h"

#include "foundation/DoubleDCInterface.h"
#include "materials/SteelHangerProperty.h"
#include "rcsection/ConcreteSection.h"

TPlacedStirrup::TPlacedStirrup(std::unique_ptr<TShapeHanger> shape) : m_shape(std::move(shape)) {}

// Defined here because the header only forward-declares TShapeHanger, and unique_ptr needs the
// complete type to delete it.
TPlacedStirrup::~TPlacedStirrup() = default;

void TPlacedStirrup::Draw(IDoubleDC& dc)
{
  std::vector<TShapeHanger*> parts;
  m_shape->CollectShapes(parts);
  for (const TShapeHanger* part : parts)
    if (part)
      part->GetOutline().Draw(dc);
}

int PlaceCatalogueStirrups(int catalogueIndex, int regionType, TConcreteSection& section,
                           std::vector<ITransverseReinforcement*>& out)
{
  THangerPropertyCatalogue* catalogue = GetHangerPropertyCatalogue(regionType);
  if (!catalogue || catalogueIndex < 0 || catalogueIndex >= catalogue->GetItemCount())
    return 0;
  const TSteelHangerProperty* property = catalogue->GetAt(catalogueIndex);
  if (!property)
    return 0;
  // One message for the whole item when damaged formulas fail.
  THangerFormulaFailures failures;
  for (const auto& shape : property->GetShapes()) {
    if (!shape)
      continue;
    // Placement works on a copy, so the catalogue's shape stays as it was; a copy that finds no
    // place is freed at the end of its pass.
    std::unique_ptr<TShapeHanger> placed = shape->Clone();
    if (placed->PlaceOnSection(&section))
      out.push_back(new TPlacedStirrup(std::move(placed)));
  }
  // 1 means the item exists, even if no shape was placed and `out` is unchanged.
  return 1;
}
