// The pages of the bar layouts and stirrup properties in the catalogue
// dialog: covers side by side with the bar rows of each side, and the
// stirrup shapes zone by zone, both beside a preview of a default section
// of the element's section type.
#pragma once

#include <memory>

#include "materials/ui/CataloguePage.h"

class CCatConcreteSectionWnd;
class CShapePropList;
class CUnitEdit;
class TSection;
class TShapeHanger;
class TSteelHangerProperty;
class TSteelRodProperty;
class wxWindow;

enum : int {
  IDD_PAGE_STEEL_ROD = 616,
  IDD_PAGE_STEEL_HANGER = 652,
  IDC_ROD_ASSIGN_ALL = 6023,
  IDC_ROD_ASSIGN_VALUE = 6007,
  IDC_ROD_SIDE_ROWS = 6024,  // "..." of side 1; 6024-6035
  IDC_ROD_SIDE_LABEL = 6036, // 6036-6047
  IDC_ROD_SIDE_COVER = 6048, // 6048-6059
  IDC_SECTION_PREVIEW_PLACE = 7000,
  IDC_HANGER_SIMPLE = 6238,
  IDC_HANGER_COMPOSITE = 6239,
  IDC_HANGER_NEW = 6240,
  IDC_HANGER_DELETE = 6241,
  IDC_HANGER_LIST_PLACE = 6242,
  IDC_HANGER_ARMS = 6243,
  IDC_HANGER_ZONE_LABEL = 6244,
  IDC_HANGER_SHAPE_LABEL = 6245,
  IDC_HANGER_SHAPE = 6060,
  IDC_HANGER_ZONE = 6061,
  IDC_HANGER_SHAPE_SPIN = 6063,
  IDC_HANGER_ZONE_SPIN = 6064,
  IDB_HANGER_NEW = 654,
  IDB_HANGER_DELETE = 655,
};

constexpr int kMaxCoverSides = 12;
// What the assign-to-all edit and a refused cover go back to (m).
constexpr double kResetCover = 0.025;

void RegisterReinforcementLayoutTemplates();
// The two pages' classes, made by class and answered by the elements.
void RegisterReinforcementLayoutPageClasses();

// The bar-row dialog of one side of a layout, which the detailing windows
// register: 1 when it ended with OK. Without it the "..." buttons are
// disabled.
using RodRowDialogHook = int (*)(wxWindow* parent, TSteelRodProperty& layout, TSection* section, int side);
void SetRodRowDialogHook(RodRowDialogHook hook);

// A concrete section of the type on its default region, for previews;
// null for a type without one.
std::unique_ptr<TSection> CreatePreviewSection(int sectionType);

class CPropPageSteelRod : public CCataloguePage {
public:
  static const CRuntimeClass classCPropPageSteelRod;

  explicit CPropPageSteelRod(int index = -1);
  ~CPropPageSteelRod() override;

  bool CreatePage(TCatElement* element, int templateId, wxWindow* parent) override;
  void SetCatalogueId(int id) override;
  int LoadPage(int index) override;
  int StorePage() override;

  TSteelRodProperty* GetElement() const { return m_element; }
  TSection* GetPreviewSection() const { return m_section.get(); }
  CCatConcreteSectionWnd* GetPreview() const { return m_preview; }
  // Number of passes the last preview refresh ran (1 to 4).
  int GetLastFitPasses() const { return m_fitPasses; }

protected:
  bool OnInitDialog() override;

private:
  void RebuildSection();
  void RefreshPreview();
  void ShowSideControls();
  void OnAssignAll();
  void OnAssignValueLeft();
  void OnSideLeft(int side);
  void OnSideRows(int side);

  int m_sectionType = 0;
  CElementCatalogue* m_catalogue = nullptr;
  TSteelRodProperty* m_element = nullptr;
  std::unique_ptr<TSection> m_section;
  CCatConcreteSectionWnd* m_preview = nullptr;
  CUnitEdit* m_assign = nullptr;
  CUnitEdit* m_covers[kMaxCoverSides] = {};
  int m_fitPasses = 0;
};

class CPropPageSteelHanger : public CCataloguePage {
public:
  static const CRuntimeClass classCPropPageSteelHanger;

  explicit CPropPageSteelHanger(int index = -1);
  ~CPropPageSteelHanger() override;

  bool CreatePage(TCatElement* element, int templateId, wxWindow* parent) override;
  void SetCatalogueId(int id) override;
  int LoadPage(int index) override;
  int StorePage() override;

  // The shape list's kind change: the shape takes the current one's place.
  void ReplaceCurrentShape(std::unique_ptr<TShapeHanger> shape);
  // Redraws the preview and refreshes the controls.
  void UpdateView();

  TSteelHangerProperty* GetElement() const { return m_element; }
  TShapeHanger* GetCurrentShape() const { return m_shape; }
  int GetZone() const { return m_zone; }
  int GetShapeNumber() const { return m_shapeNumber; }
  TSection* GetPreviewSection() const { return m_section.get(); }
  CCatConcreteSectionWnd* GetPreview() const { return m_preview; }
  CShapePropList* GetShapeList() const { return m_list; }

  // The spins' steps, as their arrows send them (up is +1).
  void StepZone(int step);
  void StepShape(int step);

protected:
  bool OnInitDialog() override;

private:
  void RebuildSection();
  void SelectShape();
  void UpdateControls();
  void OnNewShape();
  void OnDeleteShape();
  void OnComposite(int value);
  void OnArms();

  int m_sectionType = 0;
  CElementCatalogue* m_catalogue = nullptr;
  TSteelHangerProperty* m_element = nullptr;
  TShapeHanger* m_shape = nullptr;
  std::unique_ptr<TSection> m_section;
  CCatConcreteSectionWnd* m_preview = nullptr;
  CShapePropList* m_list = nullptr;
  int m_zone = 1;        // counted from 1
  int m_shapeNumber = 1; // counted from 1
  int m_composite = 0;
};
