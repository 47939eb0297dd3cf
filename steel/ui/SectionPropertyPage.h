// The catalogue page that edits one plain section: its shape among eight
// parametric kinds, the six dimensions under labels named after the shape,
// and the section drawn with its dimensions and properties.
#pragma once

#include <string>

#include "materials/ui/CataloguePage.h"

class CGraphSectionWnd;
class TRegion;
class TSection;
template <class T, int Repeating> class CCatalogue;

enum : int {
  IDD_SECTION_PAGE = 502,
  IDC_SECTION_NAME = 7101,
  IDC_SECTION_SHAPE = 5000,
  IDC_SECTION_D = 5033,
  IDC_SECTION_B = 5032,
  IDC_SECTION_T1 = 5034,
  IDC_SECTION_T2 = 5035,
  IDC_SECTION_T3 = 5009,
  IDC_SECTION_L = 5008,
  IDC_SECTION_LABEL_B = 503,
  IDC_SECTION_LABEL_D = 504,
  IDC_SECTION_LABEL_L = 505,
  IDC_SECTION_LABEL_T1 = 506,
  IDC_SECTION_LABEL_T2 = 507,
  IDC_SECTION_LABEL_T3 = 508,
  IDC_SECTION_WINDOW_PLACE = 7000,
  IDC_SECTION_WINDOW = 4096,
};

class CPropPageSection : public CCataloguePage {
public:
  static const CRuntimeClass classCPropPageSection;
  static constexpr int kShapeCount = 8;
  static const char* const kShapeNames[kShapeCount];
  static const int kShapeCodes[kShapeCount];

  explicit CPropPageSection(int index = -1);

  int LoadPage(int index) override;
  int StorePage() override;

  TSection* GetSection() const;
  CGraphSectionWnd* GetSectionWindow() const { return m_window; }
  int GetShapeIndex() const { return m_shape; }

protected:
  bool OnInitDialog() override;

private:
  // Offers the edits to the region (which keeps its values when it
  // refuses them) and shows what it holds; with `relabel` the labels and
  // edits follow its named dimensions.
  void ApplyDimensions(bool relabel);
  void OnShapeChanged();
  void ReadControls();
  void ShowControls();
  void ShowRegion(const TRegion* region);

  CCatalogue<TSection, 0>* m_catalogue = nullptr;
  CUnitEdit* m_edits[6] = {};
  double m_values[6] = {};
  std::string m_name;
  int m_shape = -1;
  CGraphSectionWnd* m_window = nullptr;
};

// Registers the page with the catalogue dialog and names it as the plain
// sections' page.
void RegisterSectionPropertyPage();
