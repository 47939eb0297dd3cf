// The dialogs that set where the longitudinal bars of a catalogue section
// go, side by side: the positions of a side with their alignment and
// vertical place, and the intermediate bars of one stretch between two
// positions. They edit a copy of the layout's rows, which OK puts back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ui/ResizeDialog.h"
#include "platform/ui/Dialog.h"

class CCatConcreteSectionWnd;
class TGridWnd;
class TRodPoserSegm;
class TRodPoserType;
class TSection;
class TSteelRodProperty;
class wxWindow;

enum : int {
  IDD_SET_ROD_POSER = 614,
  IDD_ROD_SUBDIVIDE = 615,
  IDC_POSER_PREVIEW = 6002,
  IDC_POSER_SIDE = 6010,
  IDC_POSER_SIDE_SPIN = 6011,
  IDC_POSER_FIXED = 6012,
  IDC_POSER_FIXED_SPIN = 6013,
  IDC_POSER_VERTICAL = 6014,
  IDC_POSER_TYPE_GRID = 6015,
  IDC_POSER_SUBDIVIDE_GRID = 6016,
  IDC_POSER_SINGLE = 6236,
  IDC_POSER_SYMMETRIC = 6238,
  IDC_POSER_ALL = 6239,
  IDC_SUBDIVIDE_EQUAL = 6017,
  IDC_SUBDIVIDE_FIXED = 6018,
  IDC_SUBDIVIDE_COUNT = 6019,
  IDC_SUBDIVIDE_FIXED_COUNT = 6020,
  IDC_SUBDIVIDE_COUNT_SPIN = 6021,
  IDC_SUBDIVIDE_FIXED_SPIN = 6022,
  IDC_SUBDIVIDE_DIRECTION = 6078,
  IDC_SUBDIVIDE_GRID = 7089,
};

// The "Indice" text of distance row i (1-based) of n from node `first`.
std::string SubdivisionIndexText(int first, int row, int count, bool forward);

// Intermediate bars of one stretch.
class CDialogRPZSubdive : public CDialog {
public:
  CDialogRPZSubdive(TRodPoserSegm* segment, int firstNode, TRodPoserType* poser, int row, int mode,
                    wxWindow* parent = nullptr);
  ~CDialogRPZSubdive() override;

  int m_count = 1;
  int m_kind = 0; // 0 "Equipartite", 1 "Fisse"
  int m_fixedCount = 1;
  int m_direction = -1;            // 0 from the first node, 1 from the last
  std::vector<double> m_distances; // base length unit

  // The arrows (up +1) and the controls' handlers.
  void OnCountSpin(int step);
  void OnFixedSpin(int step);
  void OnFixedKillFocus();
  void OnEqualSpacing();
  void OnFixedDistances();
  void OnDirectionChange();
  int GetFirstNode() const { return m_firstNode; }
  int GetLastNode() const;
  TGridWnd* GetGridWindow() const { return m_grid; }
  // Writes the grid's distances; a value of 0 or less keeps the old one
  // and warns once.
  void CommitGrid();

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  // False (with the message shown) when a count is not 1 to 255.
  bool ReadControls();
  void FillControls();
  void UpdateEnabling();
  void RebuildGrid();
  void ResizeDistances(int n);

  TRodPoserSegm* m_segment;
  TRodPoserType* m_poser;
  int m_row;
  int m_mode;
  int m_position = 0;
  int m_firstNode;
  TGridWnd* m_grid = nullptr;
};

// The positions of one side of a layout.
class CDlgSetRodPoserType : public CResizeDialog {
public:
  // side: 0-based.
  CDlgSetRodPoserType(TSteelRodProperty* layout, TSection* section, int side, wxWindow* parent = nullptr);
  ~CDlgSetRodPoserType() override;

  int m_side = 1; // 1-based
  int m_fixedPositions = 0;
  int m_vertical = 0; // 0 "Alto", 1 "Medio", 2 "Basso"
  int m_mode = 0;     // 0 single side, 1 symmetric sides, 2 every side

  TSection* GetSection() const { return m_section; }
  TSteelRodProperty* GetRodProperty() const { return m_layout; }
  // The rows being edited (the layout's own are touched only by OK).
  TRodPoserType* GetEditedPoser() const { return m_edited.get(); }
  CCatConcreteSectionWnd* GetPreview() const { return m_preview; }
  TGridWnd* GetTypeGrid() const { return m_typeGrid; }
  TGridWnd* GetSubdivisionGrid() const { return m_subdivisionGrid; }

  void OnSideSpin(int step);
  void OnFixedSpin(int step);
  void OnFixedKillFocus();
  void OnModeClicked();
  void OnVerticalPositionChange();
  // Refills the side (every side with mode 2) with n even positions after
  // the confirmation; fewer than 2 or the same count do nothing.
  void SetFixedPositions(int n);
  // Alignment (0 centre, 1 left, 2 right) of the position at `row`.
  void SetAlignment(int row, int alignment);
  void SetPositionLabel(int row, const std::string& label);
  // Opens the subdivision dialog of stretch `row`.
  void OnEditSubdivision(int row);
  void RepaintPreview();

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void LoadSide();
  void RebuildGrids();
  void ReadControls();
  void FillControls();
  std::vector<TRodPoserSegm*> CurrentRow() const;

  TSteelRodProperty* m_layout;
  TSection* m_section;
  std::unique_ptr<TRodPoserType> m_edited;
  CCatConcreteSectionWnd* m_preview = nullptr;
  TGridWnd* m_typeGrid = nullptr;
  TGridWnd* m_subdivisionGrid = nullptr;
};

// Makes the "..." buttons of the catalogue's bar-layout page open the
// positions dialog.
void RegisterRodPoserDialogs();
