// Edit boxes for bar notation ("2ø16+1ø20"). Both let through only the
// characters of the notation and turn d, D, f, F and the capital sign into
// 'ø'. CRodEdit holds up to ten items separated by ';' or ',' (one per row:
// a layer or a side), with a context menu of editing commands and a choice
// of default diameter; CGridRodEdit is the one-item editor of a grid cell.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <wx/textctrl.h>

#include "foundation/RodGroupArray.h"
#include "reports/Grid.h"
#include "reports/ui/GridEditors.h"

class wxMenu;

// The context menu and its commands.
enum : int {
  IDR_RODEDIT_MENU = 603,
  ID_RODEDIT_UNDO = 35800,
  ID_RODEDIT_CUT = 35801,
  ID_RODEDIT_COPY = 35802,
  ID_RODEDIT_PASTE = 35803,
  ID_RODEDIT_SELECT_ALL = 35804,
  ID_RODEDIT_CLEAR = 35805,
  // Diameters 6, 8, ... 26: id 43008 + k sets 6 + 2k.
  ID_RODEDIT_DIAMETER_FIRST = 43008,
  ID_RODEDIT_DIAMETER_LAST = 43018,
};

// What a typed character becomes in a notation box.
enum class RodCharAction { Insert, DiameterSign, Swallow, Store, Cancel };
// grid: the in-cell editor, which takes no item separators and ends the
// edit on Enter and Escape.
RodCharAction FilterRodChar(int code, bool grid);

class CRodEdit : public wxTextCtrl {
public:
  static constexpr int kRows = 10;

  explicit CRodEdit(int defaultDiameter = 16) : DefaultDiameter(defaultDiameter) {}
  CRodEdit(wxWindow* parent, int id, int defaultDiameter = 16);
  bool Create(wxWindow* parent, int id, long style = 0);

  // Copies a non-empty notation into row (0-9); answers its size, or 0
  // when nothing was copied.
  int SetRow(int row, const TRodGroupArray& groups);
  void SetDefaultDiameter(int diameter) { DefaultDiameter = diameter; }
  void ClearRows();
  // The rows in use as text, joined with "; ".
  void FormatText(int merged);
  // Reads the items of text (the box's text when empty) into the rows.
  // False when an item is malformed (reported; the rows before it stay)
  // or when items beyond the tenth were left out.
  bool ParseText(std::string_view text = {});
  // Square metres of round bars.
  double ComputeRowArea(int row) const;
  // Fills the box with the bars of DefaultDiameter that cover area (in the
  // base unit of areas); with candidates (bars already there), the bars
  // missing are spread between them. A negative area does nothing.
  void FillForArea(double area, const TRodGroupArray* candidates);

  // Checks the default diameter among the menu's diameters.
  void InitPopupMenu(wxMenu& menu) const;
  void OnCommand(int id);

  int DefaultDiameter = 16;
  std::array<TRodGroupArray, kRows> Rows;
  int RowCount = 1;

private:
  void BindHandlers();
  void OnChar(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
};

// The in-cell editor of a grid column of bar notation. A column that
// owns its editor creates it and places it with CreateInCell.
class CGridRodEdit : public CEditCell, public TGridCellEditor {
public:
  explicit CGridRodEdit(int openedByKey) : CEditCell(openedByKey) {}
  bool CreateInCell(TGridWnd* window);

  // One item (the box's text when empty) into CellGroups.
  bool ParseText(std::string_view text = {});
  // Square millimetres of round bars.
  double GetArea() const;
  int SetGroups(const TRodGroupArray& groups);
  void FormatText();

  TRodGroupArray CellGroups;

private:
  void OnChar(wxKeyEvent& event);
};

// The menu template of the context menu (registered on first use).
void RegisterRodEditMenu();
