/*
 * Edits bar notation such as "2ø16+1ø20" as text and converts it to and from groups of count and
 * diameter. Typed characters pass through one filter shared by both boxes; parsing turns the text
 * into groups and formatting turns groups back into text. In the multi-row box RowCount says how
 * many entries of Rows are in use, and parsing and formatting rely on it. Typing alone changes no
 * groups: they follow the text only once ParseText runs.
 */
#include "beams/ui/RodEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/menu.h>

#include "foundation/Units.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemIds.h"
#include "platform/ui/WinApp.h"
#include "reports/ui/GridWnd.h"
#include "results/BarHelpers.h"

using namespace Platform;

namespace {

// The area of the area formulas of the boxes: they keep the rounded pi of
// the notation's first users.
constexpr double kBoxPi = 3.14159265359;

std::string Trimmed(std::string_view text)
{
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos)
    return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1));
}

// Sums count × diameter² × pi and leaves out the division by 4, which the callers combine with
// their own unit factor. For 2ø16 this is 2 × 256 × pi, about 1608.5; GetArea divides by 4 for
// 402.1 mm², ComputeRowArea by 4,000,000 for 0.000402 m².
double RoundBarArea(const TRodGroupArray& groups)
{
  double area = 0.0;
  for (int i = 0; i < groups.GetSize(); ++i) {
    const SRodGroup g = groups.GetAt(i);
    area += double(g.Count) * g.Diameter * g.Diameter * kBoxPi;
  }
  return area;
}

// Applies the filter to a typed character; true when the event was used.
bool ApplyRodChar(wxTextCtrl& box, wxKeyEvent& event, bool grid, RodCharAction& action)
{
  int code = event.GetUnicodeKey();
  if (code == WXK_NONE)
    code = event.GetKeyCode();
  action = FilterRodChar(code, grid);
  switch (action) {
  case RodCharAction::Insert:
    // Skipping hands Backspace to the toolkit, which does the deletion; the other accepted
    // characters are written here and the event ends, so none is inserted twice.
    if (code == WXK_BACK) {
      event.Skip();
      return false;
    }
    box.WriteText(wxString(wxUniChar(code)));
    return true;
  case RodCharAction::DiameterSign:
    box.WriteText(wxString::FromUTF8(kDiameterSign));
    return true;
  default:
    return true;
  }
}

} // namespace

RodCharAction FilterRodChar(int code, bool grid)
{
  if (code == WXK_BACK || code == ' ' || code == '+' || (code >= '0' && code <= '9'))
    return RodCharAction::Insert;
  // A grid cell holds one item, so the separators are refused there.
  if (!grid && (code == ',' || code == ';'))
    return RodCharAction::Insert;
  switch (code) {
  case 'd':
  case 'D':
  case 'f':
  case 'F':
  case 0xF8: // ø
  case 0xD8: // Ø
    return RodCharAction::DiameterSign;
  case WXK_RETURN:
    return grid ? RodCharAction::Store : RodCharAction::Swallow;
  case WXK_ESCAPE:
    return grid ? RodCharAction::Cancel : RodCharAction::Swallow;
  default:
    return RodCharAction::Swallow;
  }
}

void RegisterRodEditMenu()
{
  static const bool registered = [] {
    std::vector<MenuItem> diameters;
    for (int id = ID_RODEDIT_DIAMETER_FIRST; id <= ID_RODEDIT_DIAMETER_LAST; ++id) {
      // Separators after 8 and 18 mm.
      if (id == 43010 || id == 43015)
        diameters.push_back(Separator());
      // The id gives the diameter: 43008 yields 86016 - 86010 = 6 and 43018 yields 26. OnCommand
      // uses the same formula and InitPopupMenu its inverse, so the three must change together.
      diameters.push_back(Command(kDiameterSign + std::to_string(2 * id - 86010), id));
    }
    RegisterMenuTemplate(
        {IDR_RODEDIT_MENU,
         {Popup("PopUp", {Command("&Annulla", ID_RODEDIT_UNDO), Separator(),
                          Command("&Taglia", ID_RODEDIT_CUT), Command("Co&pia", ID_RODEDIT_COPY),
                          Command("I&ncolla", ID_RODEDIT_PASTE), Command("E&limina", ID_RODEDIT_CLEAR),
                          Separator(), Command("&Seleziona tutto", ID_RODEDIT_SELECT_ALL), Separator(),
                          Popup("Diametro", std::move(diameters))})}});
    return true;
  }();
  (void)registered;
}

// CRodEdit -------------------------------------------------------------------

CRodEdit::CRodEdit(wxWindow* parent, int id, int defaultDiameter) : DefaultDiameter(defaultDiameter)
{
  Create(parent, id);
}

bool CRodEdit::Create(wxWindow* parent, int id, long style)
{
  if (!wxTextCtrl::Create(parent, CreationId(id), wxString(), wxDefaultPosition, wxDefaultSize, style))
    return false;
  SetId(id);
  BindHandlers();
  return true;
}

void CRodEdit::BindHandlers()
{
  Bind(wxEVT_CHAR, &CRodEdit::OnChar, this);
  Bind(wxEVT_CONTEXT_MENU, &CRodEdit::OnContextMenu, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    // Selecting is put off until the focus event has been handled, so that the toolkit's own focus
    // handling does not undo it.
    CallAfter([this] { SelectAll(); });
  });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent& event) { OnCommand(event.GetId()); }, ID_RODEDIT_UNDO,
      ID_RODEDIT_CLEAR);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent& event) { OnCommand(event.GetId()); }, ID_RODEDIT_DIAMETER_FIRST,
      ID_RODEDIT_DIAMETER_LAST);
}

void CRodEdit::OnChar(wxKeyEvent& event)
{
  RodCharAction action;
  ApplyRodChar(*this, event, false, action);
}

// An empty notation leaves the old row as it was. RowCount is not touched, so a caller filling
// rows must set it for FormatText to show them.
int CRodEdit::SetRow(int row, const TRodGroupArray& groups)
{
  if (row < 0 || row >= kRows || groups.GetSize() == 0)
    return 0;
  Rows[size_t(row)] = groups;
  return Rows[size_t(row)].GetSize();
}

void CRodEdit::ClearRows()
{
  for (TRodGroupArray& row : Rows)
    row.SetSize(0, 5);
  RowCount = 0;
}

void CRodEdit::FormatText(int merged)
{
  std::string text;
  for (int i = 0; i < std::min(RowCount, kRows); ++i) {
    if (i > 0)
      text += "; ";
    text += Rows[size_t(i)].GetText(merged);
  }
  ChangeValue(wxString::FromUTF8(text));
  Refresh();
}

bool CRodEdit::ParseText(std::string_view argument)
{
  const std::string text = Trimmed(argument.empty() ? GetValue().utf8_string() : std::string(argument));
  for (int i = 0; i < std::min(RowCount, kRows); ++i)
    Rows[size_t(i)].SetSize(0, 5);
  // "0" stands for no bars: the rows in use are already emptied and RowCount stays, whereas blank
  // text runs through the loop and sets RowCount to 0.
  if (text == "0") {
    ChangeValue(wxString());
    return true;
  }
  int read = 0;
  size_t start = 0;
  // Each pass takes the text up to the next separator or the end; after the last item start
  // exceeds the size and the loop stops. Blank items use no row, so "2ø16;;1ø20" fills rows 0 and
  // 1.
  while (start <= text.size()) {
    const size_t end = std::min(text.find_first_of(";,", start), text.size());
    const std::string item = Trimmed(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (item.empty())
      continue;
    if (read == kRows) {
      // An eleventh item has no row: it is left out and said so.
      RowCount = read;
      return false;
    }
    if (!ParseRodItem(Rows[size_t(read)], item)) {
      RowCount = read;
      return false;
    }
    ++read;
  }
  RowCount = read;
  return true;
}

double CRodEdit::ComputeRowArea(int row) const
{
  if (row < 0 || row >= kRows)
    return 0.0;
  return RoundBarArea(Rows[size_t(row)]) / 4000000.0;
}

void CRodEdit::FillForArea(double area, const TRodGroupArray* candidates)
{
  // The negated test also catches a NaN, for which the comparison is false.
  if (!(area >= 0.0) || !std::isfinite(area))
    return;
  if (area == 0.0) {
    ChangeValue(wxString());
    ParseText("");
    return;
  }
  const double u = GetBaseUnitInverse(uqArea);
  const int d = DefaultDiameter;
  if (d <= 0)
    return;
  if (!candidates) {
    // One bar in the base unit of areas: pi d² / 4 in mm², divided by 1,000,000 for m², times u.
    const double a = double(d) * d * kBoxPi * u / 4000000.0;
    const double bars = std::trunc(area / a);
    if (bars > 32767.0)
      return;
    int n = int(bars);
    // A remainder above the tolerance takes one more bar. With u = 1, d = 16 and an area of
    // 0.0005, one bar is 0.000201, the quotient 2.49 gives n = 2, and the remainder makes it 3ø16.
    if (std::fabs(n * a - area) > u * 1e-10)
      ++n;
    char text[48];
    std::snprintf(text, sizeof text, "%d%s%d", n, kDiameterSign, d);
    ChangeValue(wxString::FromUTF8(text));
    // An empty argument makes ParseText read the box, so the rows follow the text just set.
    ParseText("");
    return;
  }
  const double present = candidates->GetTotalArea();
  // Taking the larger area first keeps the missing area at zero, not below, when the present bars
  // already suffice.
  const double missing = std::max(area / u, present) - present;
  TRodGroupArray added;
  ComputeBarCount(d, missing, added);
  TRodGroupArray result;
  if (candidates->GetSize() > 0) {
    std::vector<unsigned> marks;
    result.DistributeBars(*candidates, added, marks);
  } else {
    result = added;
  }
  ChangeValue(wxString::FromUTF8(result.GetText(0)));
  ParseText("");
}

void CRodEdit::InitPopupMenu(wxMenu& menu) const
{
  // Integer division lets an odd diameter check the next smaller even one: 17 gives 43013, the 16
  // mm item. Diameters below 6 need their own test, as (5 - 6) / 2 is 0 and would check 6 mm.
  const int id = ID_RODEDIT_DIAMETER_FIRST + (DefaultDiameter - 6) / 2;
  if (DefaultDiameter < 6 || id > ID_RODEDIT_DIAMETER_LAST)
    return;
  wxMenu* parent = nullptr;
  wxMenuItem* item = menu.FindItem(id, &parent);
  if (!item || !parent)
    return;
  // The toolkit checks only check items: the plain item becomes one.
  if (!item->IsCheckable()) {
    // Position and label are read before Destroy deletes the item; the new item gets the command
    // id back, so that OnCommand still recognises it.
    const size_t at = size_t(parent->GetMenuItems().IndexOf(item));
    const wxString label = item->GetItemLabel();
    parent->Destroy(item);
    item = parent->InsertCheckItem(at, CreationId(id), label);
    item->SetId(id);
  }
  item->Check(true);
}

void CRodEdit::OnContextMenu(wxContextMenuEvent& event)
{
  RegisterRodEditMenu();
  std::unique_ptr<wxMenu> menu = LoadPopupMenu(IDR_RODEDIT_MENU);
  if (!menu)
    return;
  InitPopupMenu(*menu);
  wxPoint at = event.GetPosition();
  if (at == wxDefaultPosition)
    at = ClientToScreen(wxPoint(0, GetClientSize().y));
  // The request lives on the stack and points at this function's menu, so it must be used up
  // before SendMessage returns.
  PopupMenuRequest request{menu.get(), at.x, at.y, this};
  SendMessage(AfxGetMainWnd(), UM_POPUPMENU, 0, reinterpret_cast<LPARAM>(&request));
}

void CRodEdit::OnCommand(int id)
{
  switch (id) {
  case ID_RODEDIT_UNDO:
    Undo();
    return;
  case ID_RODEDIT_CUT:
    Cut();
    return;
  case ID_RODEDIT_COPY:
    Copy();
    return;
  case ID_RODEDIT_PASTE:
    Paste();
    return;
  case ID_RODEDIT_SELECT_ALL:
    // Moving to show the caret would drop the selection here; the
    // toolkit keeps the caret in view itself.
    SelectAll();
    return;
  case ID_RODEDIT_CLEAR: {
    long from = 0, to = 0;
    GetSelection(&from, &to);
    Remove(from, to);
    return;
  }
  default:
    break;
  }
  if (id >= ID_RODEDIT_DIAMETER_FIRST && id <= ID_RODEDIT_DIAMETER_LAST)
    DefaultDiameter = 2 * id - 86010;
}

// CGridRodEdit ---------------------------------------------------------------

bool CGridRodEdit::CreateInCell(TGridWnd* window)
{
  if (!CEditCell::CreateInCell(window))
    return false;
  Bind(wxEVT_CHAR, &CGridRodEdit::OnChar, this);
  return true;
}

void CGridRodEdit::OnChar(wxKeyEvent& event)
{
  RodCharAction action;
  ApplyRodChar(*this, event, true, action);
  TGridWnd* window = m_window;
  if (action == RodCharAction::Store) {
    Store();
    // The queued call captures the window, not this editor, so it does not need the editor to be
    // there still when it runs.
    window->CallAfter([window] { window->EndEdit(VK_DOWN); });
  } else if (action == RodCharAction::Cancel) {
    m_stored = true; // the cell keeps its text
    window->CallAfter([window] { window->EndEdit(0); });
  }
}

bool CGridRodEdit::ParseText(std::string_view text)
{
  if (text.empty()) {
    const std::string shown = GetValue().utf8_string();
    return ParseRodItem(CellGroups, shown);
  }
  return ParseRodItem(CellGroups, text);
}

double CGridRodEdit::GetArea() const
{
  return RoundBarArea(CellGroups) / 4.0;
}

// Unlike SetRow, this takes an empty notation too, which empties the cell's groups.
int CGridRodEdit::SetGroups(const TRodGroupArray& groups)
{
  CellGroups = groups;
  return CellGroups.GetSize();
}

void CGridRodEdit::FormatText()
{
  std::string text;
  for (int i = 0; i < CellGroups.GetSize(); ++i) {
    char group[48];
    const SRodGroup g = CellGroups.GetAt(i);
    std::snprintf(group, sizeof group, "%s%d%s%d", i ? "+" : "", g.Count, kDiameterSign, g.Diameter);
    text += group;
  }
  ChangeValue(wxString::FromUTF8(text));
  Refresh();
}
