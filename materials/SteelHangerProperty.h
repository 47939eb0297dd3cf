// Stirrup properties: catalogue elements that say which stirrup shapes lie
// in the stirrup zones of a section of one type and how many legs count in
// each direction, and their 21 catalogues, one per section type code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "materials/Catalogue.h"
#include "materials/SteelRodProperty.h"

// A stirrup shape of a property. The concrete shape classes (rectangle,
// circle, hooks, octagon, multiple rectangle...) derive from it and hold
// their own path; the property keeps only the zone and rotation here.
class TShapeHanger : public CObject {
  DECLARE_DYNAMIC(TShapeHanger)
public:
  ~TShapeHanger() override = default;
  virtual std::unique_ptr<TShapeHanger> Clone() const = 0;
  // Legs parallel to the section width and to its depth.
  virtual void GetLegCounts(int& horizontal, int& vertical) const = 0;
  // Adds the shape to the flat list, each group closed by a null.
  virtual void AppendTo(std::vector<TShapeHanger*>& flat) { flat.push_back(this); flat.push_back(nullptr); }
  // Zone and rotation; the derived class writes its own data after them.
  void Serialize(CArchive& ar) override;

  std::int32_t m_zone = 0;
  std::int32_t m_rotation = 0;
};

// Stirrup zones of a section type: 1 for types 1 and 3, 2 for 6, 7, 19 and
// 20, 3 for 5 and 10, 4 for 4, else 0.
int GetHangerZoneCount(int sectionType);
// 1 for the types whose legs are counted (1, 3, 6, 10, 19, 20); `zone`
// names the zone counted in the direction (0 horizontal, 2 vertical).
int IsHangerSectionSupported(int sectionType, int direction, int* zone);

// Makes the default shapes of a section type (code 6) once the shape
// classes exist: called with the property after its type, legs and zone
// flags are set. Without it code 6 leaves the shape list empty.
class TSteelHangerProperty;
using TDefaultHangerShapes = void (*)(TSteelHangerProperty& property, int sectionType);
void SetDefaultHangerShapes(TDefaultHangerShapes make);

class TSteelHangerProperty : public TCatElement {
  DECLARE_SERIAL(TSteelHangerProperty)
public:
  TSteelHangerProperty() = default;

  int Notify(int code, int a, std::intptr_t b) override;
  void Update() override {}
  void CopyValues(const TCatElement& other, int withLinks) override;
  int GetPageCount() const override { return 1; }
  std::string GetKindName() const override { return "Staffe"; }
  void Serialize(CArchive& ar) override;

  // Fills `out` with the zone's shapes in list order; the total count.
  int GetZoneShapes(int zone, std::vector<TShapeHanger*>& out) const;
  TShapeHanger* GetZoneShape(int zone, int i) const;
  // Replaces the zone's i-th shape (taking its zone and rotation) or
  // appends the shape to the zone; then recounts the legs.
  void ReplaceZoneShape(int zone, int i, std::unique_ptr<TShapeHanger> shape);
  // A zone switched to simple keeps only its first shape.
  void SetZoneComposite(int zone, std::uint8_t value);
  // Only a composite zone loses a shape.
  void RemoveZoneShape(int zone, TShapeHanger* shape);
  int CountLegs(int& horizontal, int& vertical, bool store);
  void AppendShape(std::unique_ptr<TShapeHanger> shape);
  void RebuildFlatList();

  const std::vector<std::unique_ptr<TShapeHanger>>& GetShapes() const { return m_shapes; }
  const std::vector<TShapeHanger*>& GetFlatList() const { return m_flat; }

  std::int16_t m_horizontalLegs = 0;
  std::int16_t m_verticalLegs = 0;
  std::int32_t m_sectionType = 0;
  std::vector<std::uint8_t> m_zoneFlags;

private:
  std::vector<std::unique_ptr<TShapeHanger>> m_shapes;
  std::vector<TShapeHanger*> m_flat;
};

CATALOGUE_ELEMENT_CLASS(TSteelHangerProperty)
using THangerPropertyCatalogue = CCatalogue<TSteelHangerProperty, 0>;

// Makes a multiple rectangular stirrup from its two numbers with its
// default path, once that class exists; without it the "_Multipla"
// default has no shape.
using TMultipleRectHangerMaker = std::unique_ptr<TShapeHanger> (*)(int first, int second);
void SetMultipleRectHangerMaker(TMultipleRectHangerMaker make);

// Fills the catalogues of the standard stirrups (section types 3, 6, 7,
// 19, 20, 1, 10). Flag 0 first empties all 21 catalogues; otherwise only
// empty catalogues of the table are filled. 1.
int BuildDefaultHangerCatalogues(int keepFilled);

// One line of the stirrup schedule, "1ø8/20 L=120": count, bar diameter,
// spacing and length in centimetres (lengths given in display units,
// `unitsPerMetre` of them to the metre). UTF-8.
std::string FormatHangerScheduleLine(int count, int diameter, double spacing, double length,
                                     double unitsPerMetre = 1.0);

// The catalogue of a section type (0-20), all 21 created on first use with
// their index as id; null for any other index.
THangerPropertyCatalogue* GetHangerPropertyCatalogue(int index);
// Count (21), then per catalogue its id and its data. Reading checks every
// id and reads into fresh catalogues: a damaged array changes nothing.
void SerializeHangerPropertyCatalogues(CArchive& ar);
void FreeHangerPropertyCatalogues();
