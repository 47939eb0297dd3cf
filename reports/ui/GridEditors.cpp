/*
 * Opens an edit control at a grid cell and hands what was typed or chosen back to the grid.
 * CreateInCell takes the cell at the grid's anchor, remembers its row and column position and
 * opens the control with the focus; Store, or Choose for a list, later passes the text to
 * SetCellText. The key handlers do not close the editor themselves: they queue the window's
 * EndEdit, because that call destroys the control whose handler is still running. The expression
 * editors evaluate a text first and return to the saved one when that fails.
 */
#include "reports/ui/GridEditors.h"

#include <algorithm>

#include "platform/ui/WxDC.h"
#include "reports/GridColumn.h"
#include "reports/ui/GridWnd.h"

namespace {

int VirtualKey(int code)
{
  switch (code) {
  case WXK_LEFT:
    return VK_LEFT;
  case WXK_UP:
    return VK_UP;
  case WXK_RIGHT:
    return VK_RIGHT;
  case WXK_DOWN:
    return VK_DOWN;
  default:
    return 0;
  }
}

wxFont GridFont(TGrid& grid)
{
  // A negative lfHeight is a pixel height, turned into points at 96 dpi with integer division: -13
  // gives 13 * 72 / 96 = 9. The lower limit of 1 catches -1, which would give 0; a zero or
  // positive height falls back to 8 points.
  LOGFONT lf;
  grid.GetLogFont(lf);
  const int points = lf.lfHeight < 0 ? std::max(1, -lf.lfHeight * 72 / 96) : 8;
  wxFontInfo info(points);
  info.FaceName(lf.lfFaceName).Bold(lf.lfWeight >= 700).Italic(lf.lfItalic != 0);
  return wxFont(info);
}

// The cell's rectangle shrunk by 2 pixels on every side.
wxRect EditorRect(TGrid& grid)
{
  const SGridCell a = grid.GetAnchor();
  const CRect r = grid.GetCellRect(a.row, a.column);
  return {r.left + 2, r.top + 2, std::max(r.right - r.left - 4, 8), std::max(r.bottom - r.top - 4, 8)};
}

} // namespace

// CNumEdit -------------------------------------------------------------------

bool CNumEdit::Create(wxWindow* parent, int id, const wxRect& rect, long style)
{
  if (!wxTextCtrl::Create(parent, id, "", rect.GetPosition(), rect.GetSize(), style))
    return false;
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    OnSetFocus();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    OnKillFocus();
  });
  return true;
}

// Does not evaluate the text, so m_value keeps its number until OnKillFocus accepts a text.
// ChangeValue, unlike SetValue, raises no text event.
void CNumEdit::SetText(const std::string& text)
{
  m_savedText = text;
  ChangeValue(wxString::FromUTF8(text));
}

void CNumEdit::OnSetFocus()
{
  m_hasFocus = true;
  ChangeValue(wxString::FromUTF8(m_savedText));
  // Queued until the focus event is over, as the native handling that Skip lets through may still
  // place the caret and drop the selection.
  CallAfter([this] { SelectAll(); });
}

int CNumEdit::OnKillFocus()
{
  m_hasFocus = false;
  const std::string text = GetValue().utf8_string();
  TExpression expression;
  expression.SetSilent(true);
  double value = 0;
  // With "2*(3+4)" the value becomes 14, m_savedText keeps the expression for the next focus, and
  // the box shows 14 formatted. On a refusal m_value and m_savedText both stay as they were.
  if (!expression.Evaluate(text, value)) {
    ChangeValue(wxString::FromUTF8(m_savedText));
    return 0;
  }
  m_value.SetValue(value);
  m_savedText = text;
  ChangeValue(wxString::FromUTF8(m_value.Text()));
  return 1;
}

// CEditCell ------------------------------------------------------------------

bool CEditCell::CreateInCell(TGridWnd* window)
{
  // A false return leaves the object with the caller, which deletes it. The anchor's column is an
  // index among visible columns, while SetCellText wants the column's position, so the position is
  // what is kept.
  m_window = window;
  m_grid = window->GetGrid();
  const SGridCell a = m_grid->GetAnchor();
  TColumn* column = m_grid->GetVisibleItem(a.column);
  if (!column)
    return false;
  m_row = a.row;
  m_position = column->GetPosition();
  if (!Create(window, IDC_GRID_EDITOR, wxString::FromUTF8(column->EditText(m_row)),
              EditorRect(*m_grid).GetPosition(), EditorRect(*m_grid).GetSize(),
              wxTE_PROCESS_ENTER | wxBORDER_NONE))
    return false;
  SetFont(GridFont(*m_grid));
  // Bound after creation, so the initial text cannot reach OnText and be reported as a change.
  Bind(wxEVT_KEY_DOWN, &CEditCell::OnKeyDown, this);
  Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnText(); });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    Hide();
    Store();
  });
  Show();
  SetFocus();
  // F2 and a double click pass 1 and select the whole text. A typed character passes 0, and OnChar
  // then replaces the text with it.
  if (m_openedByKey)
    SelectAll();
  else
    SetInsertionPointEnd();
  return true;
}

void CEditCell::Store()
{
  // Enter, an arrow key, the loss of focus and EndEdit can all lead here for one edit. The flag is
  // set before SetCellText, so a nested call returns at once.
  if (m_stored)
    return;
  m_stored = true;
  m_grid->SetCellText(GetValue().utf8_string(), m_row, m_position);
}

void CEditCell::OnText()
{
  const std::string text = GetValue().utf8_string();
  // The pointer is to a local string, so the receiver must not keep it beyond the call.
  m_window->NotifyParent(kGridChangedMessage, 1, reinterpret_cast<std::intptr_t>(&text));
}

void CEditCell::OnKeyDown(wxKeyEvent& event)
{
  TGridWnd* window = m_window;
  switch (event.GetKeyCode()) {
  case WXK_RETURN:
  case WXK_NUMPAD_ENTER:
    Store();
    window->CallAfter([window] { window->EndEdit(VK_DOWN); });
    return;
  case WXK_ESCAPE:
    m_stored = true; // leaves the cell as it was
    window->CallAfter([window] { window->EndEdit(0); });
    return;
  default:
    break;
  }
  // Arrows leave the cell only in an editor opened by typing; after F2 or a double click they move
  // the caret.
  if (const int key = VirtualKey(event.GetKeyCode()); key && !m_openedByKey) {
    Store();
    window->CallAfter([window, key] { window->EndEdit(key); });
    return;
  }
  event.Skip();
}

// CNumEditCell ---------------------------------------------------------------

bool CNumEditCell::CreateInCell(TGridWnd* window)
{
  TGrid* grid = window->GetGrid();
  if (grid->GetAnchor().row < 1)
    return false;
  if (!CEditCell::CreateInCell(window))
    return false;
  m_savedText = GetValue().utf8_string();
  return true;
}

void CNumEditCell::Store()
{
  if (m_stored)
    return;
  const std::string text = GetValue().utf8_string();
  // The evaluator belongs to the grid and is shared, so its silent mode is switched off again
  // before the result is looked at.
  TExpression& evaluator = m_grid->GetEvaluator();
  evaluator.SetSilent(true);
  double value = 0;
  const int valid = evaluator.Evaluate(text, value);
  evaluator.SetSilent(false);
  if (!valid) {
    ChangeValue(wxString::FromUTF8(m_savedText));
    return;
  }
  // Set only for a valid text: after a refusal a later Store tries again, with the restored text.
  m_stored = true;
  m_grid->SetCellText(text, m_row, m_position);
}

// CEditListCell --------------------------------------------------------------

bool CEditListCell::CreateInCell(TGridWnd* window)
{
  m_window = window;
  m_grid = window->GetGrid();
  const SGridCell a = m_grid->GetAnchor();
  TColumn* column = m_grid->GetVisibleItem(a.column);
  if (!column || !column->GetItemList() || column->GetItemList()->empty())
    return false;
  m_row = a.row;
  m_position = column->GetPosition();
  const TGridItemList& items = *column->GetItemList();
  const CRect cell = m_grid->GetCellRect(a.row, a.column);
  const int height = cell.bottom - cell.top;
  // At most four items show at once: ten items under a cell 20 pixels high give a list of 4 * 20 +
  // 2 = 82 pixels.
  const int shown = std::min<int>(int(items.size()), 4);
  wxArrayString texts;
  for (const std::string& item : items)
    texts.Add(wxString::FromUTF8(item));
  if (!Create(window, IDC_GRID_EDITOR, wxPoint(cell.left, cell.bottom + 2),
              wxSize(cell.right - cell.left + 2, height * shown + 2), texts, wxLB_SINGLE | wxBORDER_SIMPLE))
    return false;
  SetFont(GridFont(*m_grid));
  const std::string current = column->CellText(m_row);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == current)
      SetSelection(int(i));
  Bind(wxEVT_KEY_DOWN, &CEditListCell::OnKeyDown, this);
  Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
    // A click chooses like Enter; keys only move the selection.
    if (wxGetMouseState().LeftIsDown() || wxGetMouseState().RightIsDown())
      Choose();
  });
  Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Choose(); });
  Show();
  SetFocus();
  return true;
}

void CEditListCell::Choose()
{
  const int item = GetSelection();
  TGridWnd* window = m_window;
  if (item != wxNOT_FOUND) {
    // The grid hears of the chosen index before the cell's text changes. Without a selection the
    // list just closes and the cell keeps its text.
    m_grid->OnItemChosen(item, m_row, m_position);
    m_grid->SetCellText(GetString(unsigned(item)).utf8_string(), m_row, m_position);
    const CRect cell = m_grid->GetCellRect(m_row, m_grid->GetAnchor().column);
    window->InvalidateRect(&cell);
    window->NotifyParent(kGridChangedMessage, 0, 0);
  }
  window->CallAfter([window] { window->EndEdit(0); });
}

void CEditListCell::OnKeyDown(wxKeyEvent& event)
{
  TGridWnd* window = m_window;
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
    Choose();
    return;
  }
  if (event.GetKeyCode() == WXK_ESCAPE) {
    window->CallAfter([window] { window->EndEdit(0); });
    return;
  }
  event.Skip();
}
