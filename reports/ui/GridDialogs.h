// The dialogs of the grid's context menu: column format, table dimensions
// and visible columns. Each works on the columns (and rows) of the grid's
// selection and changes the grid itself on OK.
#pragma once

#include <string>

#include <wx/checklst.h>

#include "foundation/NumString.h"
#include "platform/core/DrawDevice.h"
#include "platform/ui/Dialog.h"

class TGrid;
class CColorStatic;

enum : int {
  IDD_DIM_GRID = 923,
  IDD_FORMAT_GRID = 926,
  IDD_SHOW_COLUMN = 937,
  IDC_GRID_FIRST_COLUMN = 9001,
  IDC_GRID_FIRST_ROW = 9004,
  IDC_GRID_LAST_COLUMN = 9007,
  IDC_GRID_LAST_ROW = 9009,
  IDC_GRID_KIND = 9013,
  IDC_GRID_FONT = 9016,
  IDC_GRID_UNITS = 9020,
  IDC_GRID_NUMBER_FORMAT = 9023,
  IDC_GRID_HORIZONTAL = 9026,
  IDC_GRID_VERTICAL = 9030,
  IDC_GRID_CLIPBOARD_SIZE = 9034,
  IDC_GRID_CLIPBOARD_SPIN = 9041,
  IDC_GRID_FIRST_ROW_SPIN = 9042,
  IDC_GRID_LAST_ROW_SPIN = 9045,
  IDC_GRID_WIDTH = 9048,
  IDC_GRID_HEIGHT = 9051,
  IDC_GRID_FIRST_COLUMN_SPIN = 9053,
  IDC_GRID_LAST_COLUMN_SPIN = 9055,
  IDC_GRID_FIT = 9058,
  IDC_GRID_BACK_COLOR = 9096,
  IDC_GRID_TEXT_COLOR = 9097,
  IDC_GRID_COLUMN_LIST = 9099,
  IDC_GRID_SHOW_ALL = 9100,
  IDC_GRID_HIDE_ALL = 9101,
};

// The check list of the visible-columns dialog.
class CColumnListBox : public wxCheckListBox {
public:
  CColumnListBox(wxWindow* parent, int id);
  wxDECLARE_ABSTRACT_CLASS(CColumnListBox);
};

class CDialogShowColumn : public CDialog {
public:
  CDialogShowColumn(TGrid* grid, wxWindow* parent = nullptr);
  CColumnListBox* GetList() const { return m_list; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  TGrid* m_grid;
  CColumnListBox* m_list = nullptr;
};

class CDialogDimGrid : public CDialog {
public:
  CDialogDimGrid(TGrid* grid, wxWindow* parent = nullptr);
  // A spin of one of the four range values (+1 or -1).
  void Spin(int id, int delta);
  // Leaving the width or height edit.
  void OnKillFocusSize(int id);

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void ReadControls();
  void ShowControls();
  void ComputeSizeTexts();
  // A size text that is no number of at least 1 goes back to `before`.
  void ValidateSize(std::string& text, const std::string& before);

  TGrid* m_grid;
  int m_firstColumn = 1, m_lastColumn = 1, m_firstRow = 1, m_lastRow = 1;
  std::string m_width, m_height;
  int m_fit = 0;
};

class CDialogFormatGrid : public CDialog {
public:
  CDialogFormatGrid(TGrid* grid, wxWindow* parent = nullptr);
  const std::string& GetKindText() const { return m_kindText; }
  const LOGFONT& GetLogFont() const { return m_font; }
  CNumString& GetNumber() { return m_number; }
  // A spin of the clipboard size.
  void SpinClipboardSize(int delta);
  void OnFont();
  void OnNumberFormat();
  void OnUnits();

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void Load();
  void ShowControls();

  TGrid* m_grid;
  int m_firstColumn = 1, m_lastColumn = 1;
  std::string m_kindText;
  int m_horizontal = 0, m_vertical = 0;
  int m_clipboardSize = 8;
  LOGFONT m_font{};
  CNumString m_number;
  CColorStatic* m_back = nullptr;
  CColorStatic* m_text = nullptr;
  COLORREF m_backColour = 0, m_textColour = 0;
  bool m_alignmentMixed = false;
};

// Registers the grid dialogs' templates.
void RegisterGridDialogs();
