/*
 * Shows a colour scale's legend as a small draggable window and lets the user change the scale
 * through a context menu and a settings dialog. The window owns the scale; the dialog only borrows
 * it, edits copies and writes them back on OK, so cancelling leaves the scale as it was. Changes
 * to the colouring end in RebuildTexture, which needs the parent to make its OpenGL context
 * current first. The lowest and highest colours are kept in a table outside the scale, which the
 * window acquires and releases.
 */
#include "graphics/ui/LegendWnd.h"

#include <cmath>
#include <cstring>

#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "foundation/ui/DataExchange.h"
#include "foundation/ui/DialogFormatString.h"
#include "foundation/ui/StaticControls.h"
#include "foundation/ui/UnitEdit.h"
#include "graphics/DoubleDC.h"
#include "graphics/ui/GraphicWnd.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemIds.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"

using namespace Platform;

namespace {

// The screen as the device that legends are measured on.
struct ScreenHolder {
  wxScreenDC screen;
};
// ScreenHolder is the first base so that the screen device exists before CWxDC receives a
// reference to it, and is destroyed after CWxDC. Swapping the bases would pass on an unconstructed
// object.
class DesktopDC : private ScreenHolder, public CWxDC {
public:
  DesktopDC() : CWxDC(ScreenHolder::screen) {}
};

std::unique_ptr<CDC> MakeDesktopDC()
{
  return std::make_unique<DesktopDC>();
}

// Steps of one up to 10, then steps of two up to 32. The choice stays text until the scale applies
// it.
const char* const kBandCounts[] = {"2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "12",
                                   "14", "16", "18", "20", "22", "24", "26", "28", "30", "32"};

} // namespace

void RegisterLegendTemplates()
{
  // The initialiser of a static local runs once, so the window and the dialog can both call this
  // function and later calls do nothing. The desktop device factory is installed in the same run.
  static const bool registered = [] {
    // The four switches are check items; their marks are set on showing.
    RegisterMenuTemplate({IDR_LEGEND_MENU,
                          {Popup("", {Command("&Smoothing", ID_LEGEND_SMOOTHING, MF_CHECKED), Separator(),
                                      Command("&Colori", ID_LEGEND_COLORS, MF_CHECKED),
                                      Command("&Grigio", ID_LEGEND_GREY, MF_CHECKED),
                                      Command("&Bande", ID_LEGEND_BANDS, MF_CHECKED), Separator(),
                                      Command("&Impostazioni", ID_LEGEND_SETTINGS)})}});
    RegisterDialogTemplate(
        {IDD_LEGEND, "Impostazioni della legenda",
         Column(
             {Row({Group(IDC_STATIC, "Limiti",
                         {Radio(IDC_LEGEND_AUTOMATIC, "&Automatici", DLG_GROUP),
                          Radio(IDC_LEGEND_CUSTOM, "Valori &Personalizzati"),
                          Grid(3, {Text(IDC_STATIC, "Minim&o"), Edit(IDC_LEGEND_MINIMUM),
                                   Custom(IDC_LEGEND_BELOW, 20, 10), Text(IDC_STATIC, "&Massimo"),
                                   Edit(IDC_LEGEND_MAXIMUM), Custom(IDC_LEGEND_ABOVE, 20, 10)})}),
                   Group(IDC_STATIC, "Stile",
                         {Radio(IDC_LEGEND_COLORS, "&Colori", DLG_GROUP),
                          Radio(IDC_LEGEND_GREY, "Scala di &grigio"),
                          Row({Radio(IDC_LEGEND_BANDS, "&Bande di colori"), Custom(IDC_LEGEND_BAND_A, 20, 10),
                               Custom(IDC_LEGEND_BAND_B, 20, 10)})})}),
              Row({Text(IDC_STATIC, "&Numero Colori"), Combo(IDC_LEGEND_BAND_COUNT),
                   Check(IDC_LEGEND_SMOOTHING, "&Smoothing")}),
              Row({Check(IDC_LEGEND_SHOW_TITLE, "&Titolo"), Edit(IDC_LEGEND_TITLE).Grow()}),
              Row({Button(IDC_LEGEND_FONT, "Ca&rattere..."), Button(IDC_LEGEND_FORMAT, "&Unità di misura..."),
                   Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});
    SetDesktopDCFactory(&MakeDesktopDC);
    return true;
  }();
  (void)registered;
}

// ------------------------------------------------------------------ window

CLegendWnd::CLegendWnd()
{
  RegisterLegendTemplates();
  AcquireScaleColorTables();
}

CLegendWnd::~CLegendWnd()
{
  // The scale goes first, while the colour tables are still held. Left to the member's own
  // destructor, it would be destroyed only after this body had released them.
  m_scale.reset();
  ReleaseScaleColorTables();
}

int CLegendWnd::CreateLegend(wxWindow* parent, TColorScale* scale)
{
  // Ownership passes here even when creation fails, so the caller must not delete the scale after
  // an answer of 0.
  m_scale.reset(scale);
  if (!parent || !m_scale)
    return 0;
  TLegendLayout layout;
  {
    // The legend window does not exist yet, so its size is measured on the parent's device. The
    // block ends the use of that device before the child is created.
    wxClientDC measureDC(parent);
    CWxDC dc(measureDC);
    m_scale->MeasureLegend(&dc, &layout);
  }
  m_size = wxSize(layout.width, layout.height);
  if (!wxWindow::Create(parent, CreationId(100), wxPoint(m_position.x, m_position.y), m_size,
                        wxBORDER_SIMPLE))
    return 0;
  SetId(100);
  // The size given at creation includes the border; setting the client size gives the legend its
  // full measured area inside it.
  SetClientSize(m_size);
  // With this style the system does not erase the background, so OnPaint is responsible for the
  // whole client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetCursor(wxCursor(wxCURSOR_ARROW));
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_LEFT_DOWN, &CLegendWnd::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CLegendWnd::OnMouseMove, this);
  Bind(wxEVT_LEFT_UP, &CLegendWnd::OnLeftUp, this);
  // wxWidgets requires a window that captures the mouse to handle losing it. Clearing the flag
  // keeps later mouse moves from dragging the legend.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = false; });
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { OnCommand(ID_LEGEND_SETTINGS); });
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard carries no mouse position, so it appears at the legend's top
    // left corner.
    if (at == wxDefaultPosition)
      at = ClientToScreen(wxPoint(0, 0));
    ShowContextMenu(at);
  });
  // One binding covers the whole id range, so the menu ids must stay contiguous, from smoothing
  // first to settings last.
  Bind(
      wxEVT_MENU, [this](wxCommandEvent& event) { OnCommand(event.GetId()); }, ID_LEGEND_SMOOTHING,
      ID_LEGEND_SETTINGS);
  Raise();
  return 1;
}

void CLegendWnd::OnPaint()
{
  wxPaintDC paint(this);
  CWxDC dc(paint, this);
  TLegendLayout layout;
  m_scale->MeasureLegend(&dc, &layout);
  // The legend is measured at every paint, so a change in the scale that alters its size is picked
  // up here. The comparison keeps a paint from setting the size, and so causing another paint,
  // when nothing changed.
  if (wxSize(layout.width, layout.height) != m_size) {
    m_size = wxSize(layout.width, layout.height);
    SetClientSize(m_size);
  }
  m_scale->DrawScale(&dc, CPoint{0, 0});
}

void CLegendWnd::Resize()
{
  wxClientDC measureDC(this);
  CWxDC dc(measureDC);
  TLegendLayout layout;
  m_scale->MeasureLegend(&dc, &layout);
  m_size = wxSize(layout.width, layout.height);
  SetClientSize(m_size);
  Show();
}

void CLegendWnd::OnLeftDown(wxMouseEvent& event)
{
  // The drag is tracked in screen coordinates because the window moves under the mouse, which
  // would shift client coordinates with each move.
  m_dragStart = ClientToScreen(event.GetPosition());
  m_dragPosition = m_position;
  m_dragging = true;
  if (!HasCapture())
    CaptureMouse();
  event.Skip();
}

void CLegendWnd::OnMouseMove(wxMouseEvent& event)
{
  if (m_dragging) {
    // The legend itself follows the mouse: nothing is drawn over the picture.
    const wxPoint now = ClientToScreen(event.GetPosition());
    // Each move is computed from the start of the drag, so rounding or skipped events cannot add
    // up. With the window at (10, 10), a press at (200, 150) and the mouse now at (230, 140), it
    // goes to (40, 0).
    Move(m_dragPosition + (now - m_dragStart));
  }
  event.Skip();
}

void CLegendWnd::OnLeftUp(wxMouseEvent& event)
{
  // The release that ends a double click finds the flag clear, because the second press arrives as
  // a double-click event and not as OnLeftDown.
  if (m_dragging) {
    if (HasCapture())
      ReleaseMouse();
    m_dragging = false;
    const wxPoint now = ClientToScreen(event.GetPosition());
    // The new place is stored only on release; while dragging, only the window itself moves.
    m_position = m_dragPosition + (now - m_dragStart);
    Move(m_position);
    Show();
    if (wxWindow* parent = GetParent())
      parent->Refresh();
  }
  event.Skip();
}

bool CLegendWnd::IsCommandChecked(int id) const
{
  if (id == ID_LEGEND_SMOOTHING)
    return m_scale->GetSmoothing() != 0;
  // The three colouring ids follow one another in the order of the modes: 35001 is mode 0
  // (colours), 35002 mode 1 (grey) and 35003 mode 2 (bands). OnCommand uses the same subtraction.
  if (id >= ID_LEGEND_COLORS && id <= ID_LEGEND_BANDS)
    return m_scale->GetColorMode() == id - ID_LEGEND_COLORS;
  return false;
}

void CLegendWnd::ShowContextMenu(const wxPoint& screen)
{
  std::unique_ptr<wxMenu> menu = LoadPopupMenu(IDR_LEGEND_MENU);
  if (!menu)
    return;
  // The loop stops before the settings command, which has no check mark.
  for (int id = ID_LEGEND_SMOOTHING; id <= ID_LEGEND_BANDS; ++id)
    if (wxMenuItem* item = menu->FindItem(id))
      item->Check(IsCommandChecked(id));
  // The request and the menu belong to this call and are destroyed when it returns, so the
  // receiver must not keep either pointer.
  PopupMenuRequest request{menu.get(), screen.x, screen.y, this};
  SendMessage(AfxGetMainWnd(), UM_POPUPMENU, 0, reinterpret_cast<LPARAM>(&request));
}

void CLegendWnd::RebuildTexture()
{
  wxWindow* parent = GetParent();
  // The texture is built between these two messages because OpenGL calls act on the context that
  // is current at that moment.
  SendMessage(parent, WM_MAKEGLCURRENT);
  m_scale->BuildTexture();
  SendMessage(parent, WM_RELEASEGLCONTEXT);
  if (!parent)
    return;
  parent->Refresh(true);
  // The canvas that fills a graphic window is a window of its own, so it is refreshed as well as
  // its parent.
  if (auto* graphic = dynamic_cast<CGraphicWnd*>(parent))
    if (graphic->GetCanvas())
      graphic->GetCanvas()->Refresh(false);
}

void CLegendWnd::OnCommand(int id)
{
  switch (id) {
  case ID_LEGEND_SMOOTHING:
    m_scale->SetSmoothing(!m_scale->GetSmoothing());
    RebuildTexture();
    break;
  case ID_LEGEND_COLORS:
  case ID_LEGEND_GREY:
  case ID_LEGEND_BANDS:
    m_scale->SetColorMode(id - ID_LEGEND_COLORS);
    // The band colours follow the new mode before the legend is repainted and the texture is
    // built.
    m_scale->RebuildBandColors();
    Refresh();
    RebuildTexture();
    break;
  case ID_LEGEND_SETTINGS:
    RunSettings();
    break;
  default:
    break;
  }
}

bool CLegendWnd::RunSettings()
{
  CDialogLegend dialog(m_scale.get(), this);
  if (dialog.DoModal() != IDOK)
    return false;
  // A new title, font or number format can change the legend's size, so it is measured again
  // before the repaint.
  Resize();
  Refresh();
  RebuildTexture();
  return true;
}

// ------------------------------------------------------------------ dialog

CDialogLegend::CDialogLegend(TColorScale* scale, wxWindow* parent)
    : CDlgKeyControl((RegisterLegendTemplates(), IDD_LEGEND), parent), m_scale(scale)
{
}

// Answers null when the control is of another class, as Swatch does for its own type.
CUnitEdit* CDialogLegend::Edit(int id) const
{
  return dynamic_cast<CUnitEdit*>(GetDlgItem(id));
}

CColorStatic* CDialogLegend::Swatch(int id) const
{
  return dynamic_cast<CColorStatic*>(GetDlgItem(id));
}

bool CDialogLegend::OnInitDialog()
{
  // The local pointers are dropped after the exchange; later code finds the controls again by id
  // through Edit and Swatch.
  for (int id : {IDC_LEGEND_MINIMUM, IDC_LEGEND_MAXIMUM}) {
    CUnitEdit* edit = nullptr;
    DDXControlOnce(*this, id, edit);
  }
  for (int id : {IDC_LEGEND_BAND_A, IDC_LEGEND_BAND_B, IDC_LEGEND_BELOW, IDC_LEGEND_ABOVE}) {
    CColorStatic* swatch = nullptr;
    DDXControlOnce(*this, id, swatch);
  }
  m_colorMode = m_scale->GetColorMode();
  m_smoothing = m_scale->GetSmoothing();
  m_customLimits = m_scale->GetCustomLimits();
  m_bandCount = std::to_string(m_scale->GetBandCount());
  Swatch(IDC_LEGEND_BAND_A)->SetColor(m_scale->GetBandColorA());
  Swatch(IDC_LEGEND_BAND_B)->SetColor(m_scale->GetBandColorB());
  // The first and last entries of the colour table are the colours for values below and above the
  // limits.
  Swatch(IDC_LEGEND_BELOW)->SetColor(GetScaleColorTable()[0]);
  Swatch(IDC_LEGEND_ABOVE)->SetColor(GetScaleColorTable()[kColorTableSize - 1]);
  const double limits[2] = {m_scale->GetCustomMinimum(), m_scale->GetCustomMaximum()};
  const int edits[2] = {IDC_LEGEND_MINIMUM, IDC_LEGEND_MAXIMUM};
  for (int i = 0; i < 2; ++i) {
    Edit(edits[i])->GetNumString().SetFormat(m_scale->GetLabelFormatter().GetFormat());
    Edit(edits[i])->SetValue(limits[i]);
  }
  // Font, number format and title are copied, so the font and format dialogs can change them
  // without touching the scale.
  m_logFont = m_scale->GetFont().m_logFont;
  m_formatter.Assign(m_scale->GetLabelFormatter());
  m_title = m_scale->GetTitle();
  m_showTitle = m_scale->GetShowTitle();

  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_LEGEND_BAND_COUNT))
    for (const char* n : kBandCounts)
      combo->Append(n);
  if (auto* title = GetDlgItemAs<wxTextCtrl>(IDC_LEGEND_TITLE))
    title->SetMaxLength(24);
  CheckDlgButton(IDC_LEGEND_AUTOMATIC, !m_customLimits);
  CheckDlgButton(IDC_LEGEND_CUSTOM, m_customLimits);
  CheckDlgButton(IDC_LEGEND_COLORS, m_colorMode == 0);
  CheckDlgButton(IDC_LEGEND_GREY, m_colorMode == 1);
  CheckDlgButton(IDC_LEGEND_BANDS, m_colorMode == 2);
  CheckDlgButton(IDC_LEGEND_SMOOTHING, m_smoothing);
  CheckDlgButton(IDC_LEGEND_SHOW_TITLE, m_showTitle);
  SetDlgItemText(IDC_LEGEND_BAND_COUNT, m_bandCount);
  SetDlgItemText(IDC_LEGEND_TITLE, m_title);

  for (int id : {IDC_LEGEND_AUTOMATIC, IDC_LEGEND_CUSTOM, IDC_LEGEND_SHOW_TITLE})
    BindCommand(id, [this] {
      // EnableControls decides by the members, not by the controls, so the members must be read
      // first.
      ReadControls();
      EnableControls();
    });
  BindCommand(IDC_LEGEND_FONT, [this] { OnFont(); });
  BindCommand(IDC_LEGEND_FORMAT, [this] { OnFormat(); });
  EnableControls();
  return true;
}

void CDialogLegend::ReadControls()
{
  m_customLimits = IsDlgButtonChecked(IDC_LEGEND_CUSTOM) ? 1 : 0;
  // Mode 0 is also the answer when none of the three buttons is checked.
  m_colorMode = IsDlgButtonChecked(IDC_LEGEND_BANDS) ? 2 : IsDlgButtonChecked(IDC_LEGEND_GREY) ? 1 : 0;
  m_smoothing = IsDlgButtonChecked(IDC_LEGEND_SMOOTHING) ? 1 : 0;
  m_showTitle = IsDlgButtonChecked(IDC_LEGEND_SHOW_TITLE) ? 1 : 0;
  m_bandCount = GetDlgItemText(IDC_LEGEND_BAND_COUNT);
  m_title = GetDlgItemText(IDC_LEGEND_TITLE);
}

void CDialogLegend::EnableControls()
{
  EnableDlgItem(IDC_LEGEND_TITLE, m_showTitle != 0);
  EnableDlgItem(IDC_LEGEND_MINIMUM, m_customLimits != 0);
  EnableDlgItem(IDC_LEGEND_MAXIMUM, m_customLimits != 0);
}

void CDialogLegend::OnFont()
{
  FontChoice choice;
  choice.faceName = m_logFont.lfFaceName;
  // Heights are pixels at 96 per inch and points are 72 per inch: a height of -16 gives 16 * 72 /
  // 96 = 12 points. A height of 0 would give 0, so the result is raised to 1.
  choice.pointSize = std::max(1, int(std::lround(std::abs(m_logFont.lfHeight) * 72.0 / 96.0)));
  choice.bold = m_logFont.lfWeight >= FW_BOLD;
  choice.italic = m_logFont.lfItalic != 0;
  CFontDialog dialog(choice, this);
  if (dialog.DoModal() != IDOK)
    return;
  const FontChoice& chosen = dialog.GetChoice();
  LOGFONT lf;
  // The reverse conversion turns 12 points into -16. The minus sign makes LOGFONT take the value
  // as character height, not as cell height.
  lf.lfHeight = -int(std::lround(chosen.pointSize * 96.0 / 72.0));
  lf.lfWeight = chosen.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = chosen.italic;
  lf.lfUnderline = chosen.underline;
  lf.lfStrikeOut = chosen.strikeOut;
  std::strncpy(lf.lfFaceName, chosen.faceName.c_str(), sizeof lf.lfFaceName - 1);
  m_logFont = lf;
}

void CDialogLegend::OnFormat()
{
  CDialogFormatString dialog(m_formatter, this);
  if (dialog.DoModal() == IDOK)
    m_formatter.Assign(dialog.GetNumber());
}

void CDialogLegend::OnOK()
{
  // Picks up edits made since the last click that called ReadControls. Colours and limits are not
  // among the members, so they are taken from their controls below.
  ReadControls();
  TLegendSettings s;
  s.colorMode = m_colorMode;
  s.smoothing = m_smoothing;
  s.customLimits = m_customLimits;
  s.bandCountText = m_bandCount;
  s.bandColorA = Swatch(IDC_LEGEND_BAND_A)->GetColor();
  s.bandColorB = Swatch(IDC_LEGEND_BAND_B)->GetColor();
  // Both limits are passed on even when automatic limits are chosen; customLimits tells the two
  // cases apart.
  s.customMinimum = Edit(IDC_LEGEND_MINIMUM)->GetValue();
  s.customMaximum = Edit(IDC_LEGEND_MAXIMUM)->GetValue();
  m_scale->ApplySettings(s);
  m_scale->GetFont().CreateFontIndirect(m_logFont);
  // These two colours go into the table and not into the scale, so they are written separately
  // from the settings.
  GetScaleColorTable()[0] = Swatch(IDC_LEGEND_BELOW)->GetColor();
  GetScaleColorTable()[kColorTableSize - 1] = Swatch(IDC_LEGEND_ABOVE)->GetColor();
  m_scale->GetLabelFormatter().SetFormat(m_formatter.GetFormat());
  m_scale->SetTitle(m_title);
  m_scale->SetShowTitle(m_showTitle);
  // Closing comes last: RunSettings measures and redraws as soon as DoModal returns, and by then
  // the scale must hold the new values.
  EndDialog(IDOK);
}
