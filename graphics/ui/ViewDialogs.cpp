/*
 * Describes three small dialogs in code and moves their values between public members and
 * controls. The constructors register the templates first; OnInitDialog then fills the controls,
 * and OnOK reads them back and closes the dialog. The grid dialog and the input box take values
 * from their controls at OK alone, while the angle dialog also reads them when a view is chosen or
 * copied. Its user views live in the shared table of GetViewAngleTable, where the fixed views come
 * first and the six user rows follow.
 */
#include "graphics/ui/ViewDialogs.h"

#include <cmath>

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "foundation/NumString.h"
#include "foundation/NumberText.h"
#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "graphics/EulerAngles.h"
#include "graphics/GridPoint.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"

using namespace Platform;

namespace {

const char* const kFixedViews[kFixedViewCount] = {"&Piano XY",   "P&iano YZ",  "Pi&ano ZX",
                                                  "I&sometrico", "&Dimetrico", "&Trimetrico"};

// GTK radio groups always keep one button on: a hidden one stands for
// "no fixed view".
constexpr int kNoViewRadio = 7089;

std::string ShowDouble(double v)
{
  std::string out;
  CNumString(v).FormatDoubleExact(out);
  return out;
}

// False for a text that is not a whole number.
bool ReadDouble(const std::string& text, double& out)
{
  return ReadFieldNumber(text, out);
}

} // namespace

void RegisterViewDialogTemplates()
{
  // The initialiser of a local static runs once, on the first call; later calls do nothing. The
  // dialog constructors call this function in a comma expression, so the templates exist before
  // the base constructor receives the number.
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_GRID_POINT, "Impostazioni della griglia",
         Column({Row({Group(IDC_STATIC, "Valore di snap",
                            {Grid(2, {Text(IDC_STATIC, "Delta &X"), Edit(IDC_GRID_STEP_X),
                                      Text(IDC_STATIC, "Delta &Y"), Edit(IDC_GRID_STEP_Y)})}),
                      Group(IDC_STATIC, "Impostazioni",
                            {Check(IDC_GRID_SNAP, "&Attiva"), Check(IDC_GRID_VISIBLE, "&Visibile")})}),
                 Row({Group(IDC_STATIC, "Estensione griglia",
                            {Grid(2, {Text(IDC_STATIC, "&Centro X"), Edit(IDC_GRID_CENTRE_X),
                                      Text(IDC_STATIC, "C&entro Y"), Edit(IDC_GRID_CENTRE_Y),
                                      Text(IDC_STATIC, "&Larghezza"), Edit(IDC_GRID_WIDTH),
                                      Text(IDC_STATIC, "&Altezza"), Edit(IDC_GRID_HEIGHT)})}),
                      Group(IDC_STATIC, "Disegno",
                            {Radio(IDC_GRID_POINTS, "&Punti", DLG_GROUP), Radio(IDC_GRID_LINES, "Li&nee")})}),
                 Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});

    std::vector<DlgItem> fixed;
    // The first radio opens the group with DLG_GROUP; the others join it.
    for (int i = 0; i < kFixedViewCount; ++i)
      fixed.push_back(Radio(IDC_VIEW_XY + i, kFixedViews[i], i == 0 ? unsigned(DLG_GROUP) : 0u));
    // Added after the fixed views and without DLG_GROUP, so it belongs to their group and can take
    // the mark from them.
    fixed.push_back(Radio(kNoViewRadio, "", DLG_HIDDEN));
    std::vector<DlgItem> user;
    // A turn adds four cells, a button and three edits, to match Grid(4, user) below. The ids run
    // by column: for i = 2 the button "Vista 3" is 7078 and its edits are 7060, 7066 and 7072.
    for (int i = 0; i < 6; ++i) {
      user.push_back(Button(IDC_USER_VIEW_1 + i, "Vista &" + std::to_string(i + 1)));
      user.push_back(Edit(IDC_USER_VIEW_X + i).Size(30));
      user.push_back(Edit(IDC_USER_VIEW_Y + i).Size(30));
      user.push_back(Edit(IDC_USER_VIEW_Z + i).Size(30));
    }
    RegisterDialogTemplate(
        {IDD_ANGLE_VIEW, "Orientazione",
         Column(
             {Row({Group(IDC_STATIC, "Angoli",
                         {Grid(2, {Text(IDC_STATIC, "Angolo &X"), Edit(IDC_ANGLE_X),
                                   Text(IDC_STATIC, "Angolo &Y"), Edit(IDC_ANGLE_Y),
                                   Text(IDC_STATIC, "Angolo &Z"), Edit(IDC_ANGLE_Z)}),
                          Row({Combo(IDC_USER_VIEW_SLOT, DLG_DROPLIST), Button(IDC_ANGLE_COPY, "&Copia")})}),
                   Group(IDC_STATIC, "Predefiniti", fixed)}),
              Group(IDC_STATIC, "Utente", {Grid(4, user)}),
              Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});

    RegisterDialogTemplate({IDD_INPUT_BOX, "InputBox",
                            Column({Text(IDC_INPUT_PROMPT, "").Size(160), Edit(IDC_INPUT_TEXT).Expand(),
                                    Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});
    return true;
  }();
  (void)registered;
}

// ------------------------------------------------------------------- grid

CDialogGridPoint::CDialogGridPoint(wxWindow* parent)
    : CDlgKeyControl((RegisterViewDialogTemplates(), IDD_GRID_POINT), parent)
{
}

// Turns the grid's two corners into centre and size: m_x0 = -50 and m_x1 = 150 give centre 50 and
// width 200. Call it before the dialog opens, since OnInitDialog shows these members.
void CDialogGridPoint::LoadFrom(const TGridPoint& grid)
{
  m_stepX = grid.m_stepX;
  m_stepY = grid.m_stepY;
  m_snap = grid.m_snap;
  m_visible = grid.m_visible;
  m_drawMode = grid.m_lineMode;
  m_centreX = (grid.m_x0 + grid.m_x1) / 2;
  m_centreY = (grid.m_y0 + grid.m_y1) / 2;
  m_width = grid.m_x1 - grid.m_x0;
  m_height = grid.m_y1 - grid.m_y0;
}

// The inverse of LoadFrom: centre 50 and width 200 give back -50 and 150. It reads the members,
// not the controls, so the user's input counts once OnOK has accepted it.
void CDialogGridPoint::StoreTo(TGridPoint& grid) const
{
  grid.m_stepX = m_stepX;
  grid.m_stepY = m_stepY;
  grid.m_snap = m_snap;
  grid.m_visible = m_visible;
  // The grid gets 0 or 1 and nothing else: the initial -1 of m_drawMode becomes 0.
  grid.m_lineMode = m_drawMode == 1 ? 1 : 0;
  grid.m_x0 = m_centreX - m_width / 2;
  grid.m_x1 = m_centreX + m_width / 2;
  grid.m_y0 = m_centreY - m_height / 2;
  grid.m_y1 = m_centreY + m_height / 2;
}

bool CDialogGridPoint::OnInitDialog()
{
  const std::pair<int, double> values[] = {{IDC_GRID_STEP_X, m_stepX},     {IDC_GRID_STEP_Y, m_stepY},
                                           {IDC_GRID_CENTRE_X, m_centreX}, {IDC_GRID_CENTRE_Y, m_centreY},
                                           {IDC_GRID_WIDTH, m_width},      {IDC_GRID_HEIGHT, m_height}};
  for (const auto& [id, v] : values)
    SetDlgItemText(id, ShowDouble(v));
  CheckDlgButton(IDC_GRID_SNAP, m_snap);
  CheckDlgButton(IDC_GRID_VISIBLE, m_visible);
  CheckDlgButton(IDC_GRID_POINTS, m_drawMode == 0);
  CheckDlgButton(IDC_GRID_LINES, m_drawMode == 1);
  return true;
}

// Works in two passes. The texts go into a local array first, and the members change after the six
// numbers and both steps have passed. A refused entry therefore leaves the dialog open, the
// members as they were and the focus on the field to correct.
void CDialogGridPoint::OnOK()
{
  // The two steps must stay first: the check below takes indices 0 and 1 for them.
  const std::pair<int, double*> fields[] = {{IDC_GRID_STEP_X, &m_stepX},     {IDC_GRID_STEP_Y, &m_stepY},
                                            {IDC_GRID_CENTRE_X, &m_centreX}, {IDC_GRID_CENTRE_Y, &m_centreY},
                                            {IDC_GRID_WIDTH, &m_width},      {IDC_GRID_HEIGHT, &m_height}};
  double read[6];
  for (size_t i = 0; i < 6; ++i) {
    if (!ReadDouble(GetDlgItemText(fields[i].first), read[i])) {
      ShowMessage("Inserire un numero.", MB_OK | MB_ICONERROR);
      GetDlgItem(fields[i].first)->SetFocus();
      return;
    }
  }
  // A step of 0 or less would make a grid without points.
  for (size_t i = 0; i < 2; ++i)
    if (!(read[i] > 0)) {
      // The negated comparison also refuses a NaN, which "read[i] <= 0" would let through.
      ShowMessage("Il passo della griglia deve essere maggiore di zero.", MB_OK | MB_ICONERROR);
      GetDlgItem(fields[i].first)->SetFocus();
      return;
    }
  for (size_t i = 0; i < 6; ++i)
    *fields[i].second = read[i];
  m_snap = IsDlgButtonChecked(IDC_GRID_SNAP);
  m_visible = IsDlgButtonChecked(IDC_GRID_VISIBLE);
  // With neither radio on, the mode stays what it was.
  m_drawMode = IsDlgButtonChecked(IDC_GRID_LINES) ? 1 : IsDlgButtonChecked(IDC_GRID_POINTS) ? 0 : m_drawMode;
  EndDialog(IDOK);
}

// ------------------------------------------------------------------ angles

CDialogAngleView::CDialogAngleView(wxWindow* parent)
    : CDlgKeyControl((RegisterViewDialogTemplates(), IDD_ANGLE_VIEW), parent)
{
}

CDialogAngleView::~CDialogAngleView() = default;

// Splits the matrix into the three angles. It may be called before the dialog has its controls:
// Angle(0) is then null and the angles wait in the members until OnInitDialog shows them.
int CDialogAngleView::SetFromMatrix(const TTrfMatrix& m)
{
  GetAnglesFromViewMatrix(m, &m_angleX, &m_angleY, &m_angleZ);
  if (Angle(0))
    ShowControls();
  return 1;
}

// Builds the matrix from the members, so a typed angle counts after ReadControls has run: at OK,
// at a choice of view or at a copy.
int CDialogAngleView::GetViewMatrix(TTrfMatrix* out) const
{
  GetViewMatrixFromAngles(m_angleX, m_angleY, m_angleZ, out);
  return 1;
}

// Takes 0 to 2 for X, Y and Z, whose ids are consecutive. The cast gives null for a control that
// is not a CUnitEdit, so callers test the result.
CUnitEdit* CDialogAngleView::Angle(int i) const
{
  return dynamic_cast<CUnitEdit*>(GetDlgItem(IDC_ANGLE_X + i));
}

bool CDialogAngleView::OnInitDialog()
{
  // The local pointer is not kept, because Angle finds the control again by its id. This step
  // comes before ShowControls, which fills an angle field only if it is a CUnitEdit.
  for (int i = 0; i < 3; ++i) {
    CUnitEdit* edit = nullptr;
    DDXControlOnce(*this, IDC_ANGLE_X + i, edit);
  }
  if (auto* slots = GetDlgItemAs<wxComboBox>(IDC_USER_VIEW_SLOT)) {
    for (int i = 1; i <= 6; ++i)
      slots->Append("Vista " + std::to_string(i));
    slots->SetSelection(m_userSlot);
  }
  // Must come before ShowControls, which marks the radio from this index.
  m_selectedView = FindViewForAngles(m_angleX, m_angleY, m_angleZ);
  for (int i = 0; i < kFixedViewCount; ++i)
    BindCommand(IDC_VIEW_XY + i, [this, i] { SelectView(i); });
  // User views follow the fixed ones in one numbering, which is also the row number in the angle
  // table. The lambda copies i, as the loop variable is gone when the button is pressed.
  for (int i = 0; i < 6; ++i)
    BindCommand(IDC_USER_VIEW_1 + i, [this, i] { SelectView(kFixedViewCount + i); });
  BindCommand(IDC_ANGLE_COPY, [this] { OnCopy(); });
  ShowControls();
  return true;
}

// Takes the angles from a table row, fixed or user. The controls are read first, so numbers just
// typed into a user row are in the table before its button uses them, and ShowControls does not
// overwrite them with older values.
void CDialogAngleView::SelectView(int index)
{
  ReadControls();
  const auto& table = GetViewAngleTable();
  m_angleX = table[index][0];
  m_angleY = table[index][1];
  m_angleZ = table[index][2];
  m_selectedView = index;
  ShowControls();
}

// Stores the current angles in the user row chosen in the combo box. ReadControls has to run
// before the row is written: afterwards it would put the old texts of the row's edits back over
// the copied angles.
void CDialogAngleView::OnCopy()
{
  ReadControls();
  auto& table = GetViewAngleTable();
  const int slot = kFixedViewCount + std::clamp(m_userSlot, 0, 5);
  table[slot][0] = m_angleX;
  table[slot][1] = m_angleY;
  table[slot][2] = m_angleZ;
  ShowControls();
}

void CDialogAngleView::ReadControls()
{
  double* angles[3] = {&m_angleX, &m_angleY, &m_angleZ};
  for (int i = 0; i < 3; ++i)
    if (CUnitEdit* edit = Angle(i)) {
      edit->ApplyText();
      *angles[i] = edit->GetValue();
    }
  // Without a selection wxWidgets answers -1, which becomes slot 0.
  if (auto* slots = GetDlgItemAs<wxComboBox>(IDC_USER_VIEW_SLOT))
    m_userSlot = std::max(0, slots->GetSelection());
  // The user rows go straight into the shared table, without waiting for OK. A text that is not a
  // number leaves the stored value alone, and the next ShowControls puts that value back in the
  // field.
  auto& table = GetViewAngleTable();
  for (int row = 0; row < 6; ++row) {
    const int ids[3] = {IDC_USER_VIEW_X + row, IDC_USER_VIEW_Y + row, IDC_USER_VIEW_Z + row};
    for (int k = 0; k < 3; ++k) {
      double v;
      if (ReadDouble(GetDlgItemText(ids[k]), v))
        table[kFixedViewCount + row][k] = v;
    }
  }
}

// Rewrites the angle fields, radios and user rows from the members and the table. Text not yet
// taken by ReadControls is lost here, which is why SelectView and OnCopy read first.
void CDialogAngleView::ShowControls()
{
  const double angles[3] = {m_angleX, m_angleY, m_angleZ};
  for (int i = 0; i < 3; ++i)
    if (CUnitEdit* edit = Angle(i))
      edit->SetValue(angles[i]);
  for (int i = 0; i < kFixedViewCount; ++i)
    CheckDlgButton(IDC_VIEW_XY + i, m_selectedView == i);
  // Covers both -1, no known view, and the user views, whose indices start at kFixedViewCount.
  if (m_selectedView < 0 || m_selectedView >= kFixedViewCount)
    CheckDlgButton(kNoViewRadio, 1);
  const auto& table = GetViewAngleTable();
  for (int row = 0; row < 6; ++row) {
    SetDlgItemText(IDC_USER_VIEW_X + row, ShowDouble(table[kFixedViewCount + row][0]));
    SetDlgItemText(IDC_USER_VIEW_Y + row, ShowDouble(table[kFixedViewCount + row][1]));
    SetDlgItemText(IDC_USER_VIEW_Z + row, ShowDouble(table[kFixedViewCount + row][2]));
  }
}

void CDialogAngleView::OnOK()
{
  ReadControls();
  EndDialog(IDOK);
}

// --------------------------------------------------------------- input box

CInputBox::CInputBox(wxWindow* parent) : CDialog((RegisterViewDialogTemplates(), IDD_INPUT_BOX), parent) {}

CInputBox::~CInputBox() = default;

bool CInputBox::OnInitDialog()
{
  SetDlgItemText(IDC_INPUT_PROMPT, m_prompt);
  SetDlgItemText(IDC_INPUT_TEXT, m_text);
  // After the dialog has shown: a short text gets the caret after its
  // first character, a longer one is selected whole.
  const bool shortText = m_text.size() < 2;
  // The queued call runs later, from the event loop, so shortText is captured by value: the local
  // no longer exists by then.
  CallAfter([this, shortText] {
    if (auto* edit = GetDlgItemAs<wxTextCtrl>(IDC_INPUT_TEXT)) {
      edit->SetFocus();
      // In wxWidgets equal ends give a bare caret at that position, while the pair -1, -1 selects
      // the whole text.
      if (shortText)
        edit->SetSelection(1, 1);
      else
        edit->SetSelection(-1, -1);
    }
  });
  return true;
}

// m_text changes here alone, so after a cancel it still holds the text the caller put in.
void CInputBox::OnOK()
{
  m_text = GetDlgItemText(IDC_INPUT_TEXT);
  EndDialog(IDOK);
}
