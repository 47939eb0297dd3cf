// In-cell editors of the grid window, and the expression edit box they
// build on.
#pragma once

#include <string>

#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "foundation/NumString.h"

class TGrid;
class TGridWnd;

// An edit box for a number typed as an arithmetic expression ("2*(3+4)"):
// while it has the focus it shows the text as typed, otherwise the value
// formatted. A text that does not evaluate is replaced by the last good one.
class CNumEdit : public wxTextCtrl {
public:
  CNumEdit() = default;
  bool Create(wxWindow* parent, int id, const wxRect& rect, long style);
  // Saved text and window text.
  void SetText(const std::string& text);
  const std::string& GetSavedText() const { return m_savedText; }
  CNumString& GetNumber() { return m_value; }
  void OnSetFocus();
  // Takes the text when it evaluates; 0 when it was refused.
  virtual int OnKillFocus();

protected:
  std::string m_savedText;
  CNumString m_value;
  bool m_hasFocus = false;
};

// The editor of text, number and integer cells.
class CEditCell : public wxTextCtrl {
public:
  CEditCell(int openedByKey) : m_openedByKey(openedByKey) {}
  bool CreateInCell(TGridWnd* window);
  // Stores the text in the cell.
  virtual void Store();
  int GetRow() const { return m_row; }

protected:
  void OnKeyDown(wxKeyEvent& event);
  void OnText();

  int m_openedByKey;
  TGridWnd* m_window = nullptr;
  TGrid* m_grid = nullptr;
  int m_row = 0;
  int m_position = 0;
  bool m_stored = false;
};

// The editor of expression cells: a text that does not evaluate is refused
// and the saved one shown again.
class CNumEditCell : public CEditCell {
public:
  using CEditCell::CEditCell;
  bool CreateInCell(TGridWnd* window);
  void Store() override;

private:
  std::string m_savedText;
};

// The editor of list cells: the column's items below the cell.
class CEditListCell : public wxListBox {
public:
  bool CreateInCell(TGridWnd* window);
  // Chooses the selected item: the cell takes its text.
  void Choose();

private:
  void OnKeyDown(wxKeyEvent& event);

  TGridWnd* m_window = nullptr;
  TGrid* m_grid = nullptr;
  int m_row = 0;
  int m_position = 0;
};
