// Reads arbitrary bytes as a catalogue database file, as a material
// catalogue of a project archive and as the bar-layout catalogues: a damaged file may be refused with an
// archive exception, never crash, hang or leak, and a refused catalogue
// keeps its elements. Stirrup shapes read are placed in sections, measured
// and drawn as the schedule does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/ClassManager.h"
#include "materials/CatalogueDatabase.h"
#include "materials/MaterialCatalogues.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"
#include "materials/StirrupShapes.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "sections/ILTRegions.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

namespace {

// Places the shapes in a rectangle, a T and a circle, measures them, draws
// the schedule into a measuring context and lets them enlarge a section.
void UseShapes(TSteelHangerProperty& property)
{
  TSection rect(std::make_unique<TRectSolidRegion>());
  rect.GetRegion()->SetDimensions(0.5, 0.4, 0, 0, 0, 0);
  TSection tee(std::make_unique<TSimplexTRegion>());
  tee.GetRegion()->SetDimensions(0.6, 0.8, 0.15, 0.3, 0, 0);
  TSection circle(std::make_unique<TCircularSolidRegion>());
  circle.GetRegion()->SetDimensions(0.4, 0, 0, 0, 0, 0);
  const THangerScheduleGroup group{"1", 8, 0.2};
  for (TSection* section : {&tee, &circle, &rect}) {
    property.PlaceShapes(section);
    THangerExtentContext measuring;
    T2DRect extent;
    property.GetScheduleExtent(&measuring, &group, extent, nullptr, 1.0);
    for (const auto& shape : property.GetShapes())
      (void)shape->GetLength();
  }
  property.EnlargeSectionToFit(&rect);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  EnsureGeometryClassManager();
  EnsureMaterialClassManager();
  RegisterStirrupShapes();
  if (size == 0)
    return 0;
  // The first byte chooses the reader: database file (steel or concrete
  // element), steel or concrete catalogue, the bar-layout or the stirrup
  // catalogues, or one stirrup shape.
  const std::uint8_t mode = data[0] % 7;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  try {
    CArchive ar(bytes);
    if (mode < 2) {
      TReinforcementCatalogue steels;
      TConcreteCatalogue concretes;
      steels.m_catalogueId = 1;
      TReinforcement steel;
      TConcrete concrete;
      const TCatElement& element = mode == 0 ? static_cast<const TCatElement&>(steel) : concrete;
      const CElementCatalogue& catalogue =
          mode == 0 ? static_cast<const CElementCatalogue&>(steels) : concretes;
      TCatalogueDatabase db(element, catalogue, "Fuzz");
      db.SerializeDatabase(ar);
      for (int i = 0; i < db.GetDatabaseCatalogue().GetItemCount(); ++i)
        (void)db.GetDatabaseCatalogue().GetElementAt(i)->GetName();
    } else if (mode == 2) {
      TReinforcementCatalogue steels;
      steels.Add(std::make_unique<TReinforcement>());
      try {
        steels.Serialize(ar);
      } catch (const CArchiveException&) {
        if (steels.GetItemCount() != 1)
          std::abort();
        throw;
      }
      for (int i = 0; i < steels.GetItemCount(); ++i)
        (void)steels.GetAt(i)->GetStress(1e-3, 0);
    } else if (mode == 4) {
      SerializeRodPropertyCatalogues(ar);
      for (int i = 0; i < 21; ++i)
        for (int k = 0; k < GetRodPropertyCatalogue(i)->GetItemCount(); ++k)
          if (const TRodPoserType* poser = GetRodPropertyCatalogue(i)->GetAt(k)->m_poser.get())
            for (int r = 0; r < poser->GetRowCount(); ++r)
              (void)poser->CountBars(r);
    } else if (mode == 5) {
      SerializeHangerPropertyCatalogues(ar);
      for (int i = 0; i < 21; ++i)
        for (int k = 0; k < GetHangerPropertyCatalogue(i)->GetItemCount(); ++k) {
          TSteelHangerProperty& property = *GetHangerPropertyCatalogue(i)->GetAt(k);
          int h, v;
          property.CountLegs(h, v, false);
          UseShapes(property);
          property.SetZoneComposite(0, 0);
        }
    } else if (mode == 6) {
      TSteelHangerProperty property;
      property.m_sectionType = 3;
      property.AppendShape(ReadObjectById<TShapeHanger>(ar, RUNTIME_CLASS(TShapeHanger)));
      UseShapes(property);
    } else {
      TConcreteCatalogue concretes;
      concretes.Serialize(ar);
      for (int i = 0; i < concretes.GetItemCount(); ++i)
        (void)concretes.GetAt(i)->GetFctd();
    }
  } catch (const CArchiveException&) {
  }
  return 0;
}
