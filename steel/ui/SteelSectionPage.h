// The catalogue page that edits one steel section: its name, its shape
// among eleven kinds and the six dimensions, with the section drawn beside
// them. Every change acts on the section in the catalogue at once.
#pragma once

#include <memory>
#include <string>

#include "materials/ui/CataloguePage.h"
#include "steel/ui/GraphSectionWnd.h"

class TRegion;
class TSteelSection;
template <class T, int Repeating> class CCatalogue;

enum : int {
  IDD_STEEL_SECTION_PAGE = 601,
  IDC_STEEL_NAME = 7101,
  IDC_STEEL_SHAPE = 5000,
  IDC_STEEL_D = 5033,
  IDC_STEEL_B = 5032,
  IDC_STEEL_T1 = 5034,
  IDC_STEEL_T2 = 5035,
  IDC_STEEL_T3 = 5009,
  IDC_STEEL_L = 5008,
  IDC_STEEL_PREVIEW_PLACE = 7000,
  IDC_STEEL_WINDOW = 4096,
};

class CSteelSectionPage : public CCataloguePage, public CSteelSectionWnd::ISectionSource {
public:
  static const CRuntimeClass classCSteelSectionPage;
  // The shape list: item text and region type code.
  static constexpr int kShapeCount = 11;
  static const char* const kShapeNames[kShapeCount];
  static const int kShapeCodes[kShapeCount];

  explicit CSteelSectionPage(int index = -1);

  int LoadPage(int index) override;
  // Nothing to copy: the edits act on the stored section at once.
  int StorePage() override { return 1; }

  TSteelSection* GetSection() const;
  CSteelSectionWnd* GetSectionWindow() const { return m_window; }
  // What the page's window draws.
  TSection* GetShownSection() override;
  // The item of a type code, -1 for one not in the list.
  static int ShapeIndexOf(int typeCode);

protected:
  bool OnInitDialog() override;
  // The general section from a Straus7 file; null when cancelled or
  // unreadable (the reader's message is shown).
  virtual std::unique_ptr<TRegion> ImportBxsSection();

private:
  void ShowSection();
  void ApplyDimensions();
  void EnableDimensionEdits(const TRegion* region);
  void OnShapeChanged();
  void ReadEdits();
  void ShowEdits();

  CCatalogue<TSteelSection, 0>* m_catalogue = nullptr;
  CUnitEdit* m_edits[6] = {};
  double m_values[6] = {};
  std::string m_name = "Sezione STRAUS";
  int m_shape = -1;
  CSteelSectionWnd* m_window = nullptr;
};

// Registers the page with the catalogue dialog and names it as the steel
// sections' page.
void RegisterSteelSectionPages();
