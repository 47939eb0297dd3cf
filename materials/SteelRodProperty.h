// Bar layouts: catalogue elements that say where the longitudinal bars of
// a section of one type lie (covers and rows), and their 21 catalogues,
// one per section type code.
#pragma once

#include <memory>

#include "materials/Catalogue.h"
#include "materials/RodPoser.h"
#include "materials/SectionTypeCatalogues.h"
#include "materials/SteelCover.h"

class TSection;

// Cover of a new layout, metres.
constexpr double kDefaultRodCover = 0.028;

class TSteelRodProperty : public TCatElement {
  DECLARE_SERIAL(TSteelRodProperty)
public:
  TSteelRodProperty() = default;

  // Code 6: the default layout of a section type; code 3 after an edit:
  // clears the changed flag and passes code 3 on.
  int Notify(int code, int a, std::intptr_t b) override;
  void Update() override {}
  void CopyValues(const TCatElement& other, int withLinks) override;
  int GetPageCount() const override { return 1; }
  std::string GetKindName() const override { return "Barre longitudinali"; }
  const CRuntimeClass* GetPageClass(int index) const override;
  // New cover (0.028 m on every side) and one empty row per side: 1.
  int InitFromSection(TSection* section);
  // Scales the section's dimensions until the fixed bar distances of every
  // row fit their side of the cover polygon: 1 when it was enlarged.
  int EnlargeSectionToFit(TSection* section);
  // Section type, cover, rows. A failed read changes nothing.
  void Serialize(CArchive& ar) override;

  int m_sectionType = 0;
  std::unique_ptr<TSteelCover> m_cover;
  std::unique_ptr<TRodPoserType> m_poser;
};

CATALOGUE_ELEMENT_CLASS(TSteelRodProperty)
using TRodPropertyCatalogue = CCatalogue<TSteelRodProperty, 0>;

// Fills a layout with the default rows of a section type (code 6) from the
// layout word's two numbers: builds the type's default section, calls the
// layout's InitFromSection and the section class's row builder. Set by the
// concrete sections at start-up; without it code 6 only stores the type.
using TDefaultRodLayout = int (*)(TSteelRodProperty& layout, int sectionType, unsigned first,
                                  unsigned second);
void SetDefaultRodLayout(TDefaultRodLayout apply);

// The bar-layout page's class, which the windows register; GetPageClass(0)
// answers it (null until then).
void SetRodPageClass(const CRuntimeClass* page);

// Binds a section's layout variables (and the cover) to the evaluator of
// the position formulas; set by the concrete sections. Without it the
// formulas are evaluated as plain numbers.
class TExpression;
using TRodVariableBinder = void (*)(TExpression& expression, TSection& section, TSteelCover& cover);
void SetRodVariableBinder(TRodVariableBinder bind);
// Puts the section's variables into the expression through the binder set
// (nothing without one).
void BindRodVariables(TExpression& expression, TSection& section, TSteelCover& cover);

// The enlargement actually applied for a needed factor: the next tenth
// above it, trunc((factor + 0.1) / 0.1) * 0.1.
double RoundEnlargementFactor(double factor);

// Fills the catalogues of the standard layouts (section types 3, 6, 7, 19,
// 20, 1, 10). Flag 0 first empties all 21 catalogues; otherwise only empty
// catalogues of the table are filled. 1.
int BuildDefaultRodCatalogues(int keepFilled);

// The catalogue of a section type (0-20), all 21 created on first use with
// their index as id; null for any other index.
TRodPropertyCatalogue* GetRodPropertyCatalogue(int index);
// Count (21), then per catalogue its id and its data. Reading checks every
// id and reads into fresh catalogues: a damaged array changes nothing.
void SerializeRodPropertyCatalogues(CArchive& ar);
void FreeRodPropertyCatalogues();
// Whether the catalogue is one of the program's per section type (those
// freed by FreeRodPropertyCatalogues are not); none is created.
bool IsRodPropertyCatalogue(const void* catalogue);
