/*
 * Supplies what section windows have in common: the menu commands and the flags behind them, the
 * texts of their panels, and the measuring, fitting and DXF output of their drawing.
 * InstallSectionHandlers ties a window to it; menu commands then change the flags in the window's
 * state and repaint, while position events store the position and call the window's own show
 * function. Fitting draws the section into a measuring device, sets the view to the result and
 * repeats until the scale settles. Functions that change the modelview matrix push it first and
 * pop it afterwards.
 */
#include "steel/ui/SectionWindowSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "dxf/DxfDC.h"
#include "femodel/Beam.h"
#include "foundation/NumString.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "graphics/Ambient.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "graphics/ui/GraphicWnd.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"
#include "sections/Region.h"
#include "sections/Section.h"

using namespace Platform;

wxDEFINE_EVENT(EVT_SECTION_POSITION, CSectionPositionEvent);
wxDEFINE_EVENT(EVT_ABSCISSA_MODE, wxCommandEvent);

CSectionPositionEvent::CSectionPositionEvent(TBeam* beam, const TSectionPosition& position)
    : wxEvent(0, EVT_SECTION_POSITION), m_beam(beam), m_position(position)
{
}

namespace {

// Goes depth first, a child before its own children. ProcessEvent runs handlers at once, so the
// mode has been offered to the whole tree when the call returns.
void SendToDescendants(wxWindow& parent, int global)
{
  for (wxWindow* child : parent.GetChildren()) {
    wxCommandEvent event(EVT_ABSCISSA_MODE);
    event.SetInt(global);
    event.SetEventObject(child);
    child->GetEventHandler()->ProcessEvent(event);
    SendToDescendants(*child, global);
  }
}

std::string Trim(const std::string& s)
{
  const size_t first = s.find_first_not_of(" \t");
  // A blank text has no first character to keep, and substr would throw if given npos.
  if (first == std::string::npos)
    return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Bit of the flags each toggling command switches.
struct Toggle {
  int command;
  unsigned bit;
};
// These bits are independent and are flipped one at a time; those of kOrientations exclude each
// other.
const Toggle kToggles[] = {
    {ID_SECTION_SHAPE, SECTION_SHAPE},           {ID_SECTION_PROPERTIES, SECTION_PROPERTIES},
    {ID_SECTION_DIMENSIONS, SECTION_DIMENSIONS}, {ID_SECTION_DIMENSION_LABELS, SECTION_LABELLED_DIMENSIONS},
    {ID_SECTION_ELLIPSE, SECTION_ELLIPSE},       {ID_SECTION_HEADER, SECTION_HEADER},
    {ID_SECTION_FORCES, SECTION_FORCES}};
const Toggle kOrientations[] = {{ID_SECTION_NO_AXES, SECTION_NO_AXES},
                                {ID_SECTION_LOCAL_AXES, SECTION_LOCAL_AXES},
                                {ID_SECTION_GLOBAL_AXES, SECTION_GLOBAL_AXES}};
constexpr unsigned kOrientationBits = SECTION_NO_AXES | SECTION_LOCAL_AXES | SECTION_GLOBAL_AXES;

// Names and quantities follow the order of TSectionPosition::forces, and so do the bits of its
// zeroMask.
const char* const kForceNames[6] = {"V1", "M1", "V2", "M2", "N", "MT"};
const int kForceQuantities[6] = {uqForce, uqMoment, uqForce, uqMoment, uqForce, uqMoment};

} // namespace

// The six pairs differ, the first number running from 0 to 2 and the second from 0 to 1, so they
// fill a grid of 3 by 2 with no cell used twice.
const int kForceCell[6][2] = {{1, 1}, {0, 0}, {2, 0}, {0, 1}, {1, 0}, {2, 1}};

void BroadcastAbscissaMode(int global)
{
  if (wxWindow* main = AfxGetMainWnd())
    SendToDescendants(*main, global);
}

void RegisterSectionMenu()
{
  static const bool registered = [] {
    RegisterMenuTemplate(
        {IDR_SECTION_MENU,
         {Popup("Sezione",
                {Command("Copia", 57634), Separator(), Command("Sezione", ID_SECTION_SHAPE),
                 Command("Proprietà Geometriche", ID_SECTION_PROPERTIES),
                 Command("Intestazione", ID_SECTION_HEADER), Command("Sollecitazioni", ID_SECTION_FORCES),
                 Command("Tensioni", ID_SECTION_STRESSES), Command("Quotature", ID_SECTION_DIMENSIONS),
                 Command("Etichette quote", ID_SECTION_DIMENSION_LABELS),
                 Command("Ellisse d'inerzia", ID_SECTION_ELLIPSE), Separator(),
                 Command("Ascissa Locale", ID_SECTION_LOCAL_ABSCISSA),
                 Command("Ascissa Globale", ID_SECTION_GLOBAL_ABSCISSA), Separator(),
                 Command("Nessuna orientazione", ID_SECTION_NO_AXES),
                 Command("Orientazione locale", ID_SECTION_LOCAL_AXES),
                 Command("Orientazione globale", ID_SECTION_GLOBAL_AXES), Separator(),
                 Command("Esporta DXF...", ID_SECTION_EXPORT_DXF)})}});
    return true;
  }();
  (void)registered;
}

// Works out the new flags without storing them. A toggle given twice restores the flags. An
// orientation clears all three bits before setting its own: with local axes on, the global axes
// command leaves only the global bit of the three. An unknown command returns the flags unchanged.
unsigned ApplySectionCommand(unsigned flags, int command)
{
  for (const Toggle& t : kToggles)
    if (t.command == command)
      return flags ^ t.bit;
  for (const Toggle& t : kOrientations)
    if (t.command == command)
      return (flags & ~kOrientationBits) | t.bit;
  if (command == ID_SECTION_LOCAL_ABSCISSA)
    return flags & ~unsigned(SECTION_GLOBAL_ABSCISSA);
  if (command == ID_SECTION_GLOBAL_ABSCISSA)
    return flags | SECTION_GLOBAL_ABSCISSA;
  return flags;
}

// The counterpart of ApplySectionCommand for the menu's check marks; a command added to one needs
// its case in the other. The abscissa has a single bit, so one of its two commands is always
// checked and never both.
bool IsSectionCommandChecked(unsigned flags, int command)
{
  for (const Toggle& t : kToggles)
    if (t.command == command)
      return (flags & t.bit) != 0;
  for (const Toggle& t : kOrientations)
    if (t.command == command)
      return (flags & t.bit) != 0;
  if (command == ID_SECTION_LOCAL_ABSCISSA)
    return !(flags & SECTION_GLOBAL_ABSCISSA);
  if (command == ID_SECTION_GLOBAL_ABSCISSA)
    return (flags & SECTION_GLOBAL_ABSCISSA) != 0;
  return false;
}

void BindSectionCommands(wxWindow& window, TSectionCommandHooks hooks)
{
  // The handlers outlive this call, so each holds a share of the hooks, which last as long as the
  // bindings do.
  const auto shared = std::make_shared<TSectionCommandHooks>(std::move(hooks));
  wxWindow* target = &window;
  std::vector<int> commands;
  // A window without dimension labels gets neither handler for that command.
  for (const Toggle& t : kToggles)
    if (t.command != ID_SECTION_DIMENSION_LABELS || shared->dimensionLabels)
      commands.push_back(t.command);
  for (const Toggle& t : kOrientations)
    commands.push_back(t.command);
  commands.push_back(ID_SECTION_LOCAL_ABSCISSA);
  commands.push_back(ID_SECTION_GLOBAL_ABSCISSA);
  for (int command : commands) {
    window.Bind(
        wxEVT_MENU,
        [shared, target, command](wxCommandEvent&) {
          // A reference into the window's state, so the assignment below changes the flags the
          // next drawing uses.
          unsigned& flags = shared->flags();
          flags = ApplySectionCommand(flags, command);
          const bool abscissa = command == ID_SECTION_LOCAL_ABSCISSA || command == ID_SECTION_GLOBAL_ABSCISSA;
          // In display mode 2 the choice also goes to the main window's descendants; in the other
          // modes it stays with this window.
          if (abscissa && shared->displayMode() == 2)
            BroadcastAbscissaMode(command == ID_SECTION_GLOBAL_ABSCISSA ? 1 : 0);
          target->Refresh();
        },
        command);
    window.Bind(
        wxEVT_UPDATE_UI,
        [shared, command](wxUpdateUIEvent& update) {
          // The flags are read when the menu asks, so the marks are right even if the flags were
          // changed by other means than the menu.
          const unsigned flags = shared->flags();
          update.Check(IsSectionCommandChecked(flags, command));
          // Labels belong to the dimensions, so the command is greyed while those are off.
          if (command == ID_SECTION_DIMENSION_LABELS)
            update.Enable((flags & SECTION_DIMENSIONS) != 0);
        },
        command);
  }
  window.Bind(
      wxEVT_MENU, [shared](wxCommandEvent&) { shared->exportDxf(); }, ID_SECTION_EXPORT_DXF);
}

TSection* TSectionWindowState::BeamOrOwnSection() const
{
  if (m_beam && m_displayMode != 1)
    return m_beam->GetSection();
  return m_section;
}

void TSectionWindowState::NoResultComponent(std::string& quantity, double forces[6])
{
  quantity.clear();
  std::fill(forces, forces + 6, 0.0);
}

// The handlers keep pointers to this state and to the window, so both must live as long as the
// bindings.
void TSectionWindowState::InstallSectionHandlers(CGraphicWnd& window, int dxfVersion, bool dimensionLabels,
                                                 std::function<void(TBeam*, double)> show)
{
  RegisterSectionMenu();
  TSectionCommandHooks hooks;
  hooks.flags = [this]() -> unsigned& { return m_flags; };
  hooks.displayMode = [this] { return m_displayMode; };
  hooks.dimensionLabels = dimensionLabels;
  // The fit divisor is read through the state when the command runs, so the export uses the value
  // of that moment, not the one at installation.
  hooks.exportDxf = [this, &window, dxfVersion] { ExportSectionDxf(window, dxfVersion, m_fitDivisor); };
  BindSectionCommands(window, std::move(hooks));
  window.Bind(EVT_SECTION_POSITION, [this, show](CSectionPositionEvent& event) {
    // Stored before show is called, so that show already finds the new position in the state.
    m_position = event.GetPosition();
    show(event.GetBeam(), m_position.abscissa);
  });
}

// Moves each channel from the background towards the middle value 128, by a quarter of the
// distance, or all the way on black. White gives 255 - 127 / 4 = 224 per channel, hence 0xE0E0E0;
// black gives 0 + 128, hence 0x808080. Integer division drops the remainder.
std::uint32_t DimmedColour(std::uint32_t background)
{
  const int divisor = (background & 0xFFFFFF) == 0 ? 1 : 4;
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const int c = int((background >> shift) & 0xFF);
    out |= std::uint32_t(c - (c - 128) / divisor) << shift;
  }
  return out;
}

std::vector<TForceText> FormatSectionForces(const TSectionPosition& position)
{
  // Formats as the program's default number text does.
  static const CNumString kDefaultFormat;
  std::vector<TForceText> texts;
  for (int i = 0; i < 6; ++i) {
    CNumString number(kDefaultFormat);
    const double shown = position.forces[i] * GetDisplayUnitFactor(kForceQuantities[i]);
    std::string value;
    number.Format(value, nullptr, nullptr, &shown);
    TForceText t;
    // Bit i belongs to force i: a mask of 0x10 marks N, whose text becomes "N = 0 (value)". The
    // actual value stays readable in the brackets.
    t.zeroed = (position.zeroMask & (1 << i)) != 0;
    t.text = std::string(kForceNames[i]) + (t.zeroed ? " = 0 (" + value + ")" : " = " + value);
    texts.push_back(std::move(t));
  }
  return texts;
}

std::vector<std::string> FormatRegionDimensions(TRegion& region)
{
  const double f = GetDisplayUnitFactor(uqLength);
  // One decimal more than the unit setting: with 2 decimals, a dimension B that comes to 0.2 in
  // display units reads "  B = 0.200". The leading blanks keep entries apart when several are
  // packed into one line.
  const int decimals = GetUnitDecimals() + 1;
  std::vector<std::string> texts;
  for (int i = 0; i < 6; ++i) {
    const double value = region.GetDimension(i);
    const std::string name = Trim(region.GetParameterName(i));
    // Tested on the stored value, before rounding; the region's unused or unnamed dimensions give
    // no text.
    if (value == 0 || name.empty())
      continue;
    char number[64];
    std::snprintf(number, sizeof number, "%.*f", decimals, value * f);
    texts.push_back("  " + name + " = " + number);
  }
  return texts;
}

// The equals sign is part of the value text, so a pair can go straight into two neighbouring
// cells. Area and inertia each need their own unit factor, as they scale with different powers of
// the length.
std::vector<std::pair<std::string, std::string>> FormatSectionProperties(TSection& section)
{
  TNumFormat exponent;
  exponent.flags = NF_EXPONENT;
  auto value = [&](double v) {
    std::string text;
    CNumString(v).Format(text, &exponent);
    return " = " + text;
  };
  return {{" Area", value(section.GetArea() * GetDisplayUnitFactor(uqArea))},
          {" I11", value(section.GetI11() * GetDisplayUnitFactor(uqInertia))},
          {" I22", value(section.GetI22() * GetDisplayUnitFactor(uqInertia))}};
}

std::string FormatBeamHeader(const TBeam& beam, double abscissa)
{
  char text[128];
  // Beam numbers count from 0 and are shown from 1, while the property number is shown as it is.
  // Beam 4 with property 2 at 1.5 reads "  Trave: 5  Prop.: 2  Sez.in: 1.50".
  std::snprintf(text, sizeof text, "  Trave: %d  Prop.: %d  Sez.in: %.2f", beam.GetNumber() + 1,
                beam.GetPropertyNumber(), abscissa);
  return text;
}

std::string BeamPartName(const TBeam& beam)
{
  const TPart* part = beam.GetPart();
  return part ? part->GetName() : std::string();
}

// Finds the drawing's size by really drawing it, dimension texts included, into a device that
// gathers extents. This takes in what the region's bounding rectangle leaves out.
void MeasureSectionDrawing(CGraphicWnd& window, TSection& section, double labelHeight, double angle,
                           unsigned flags, const std::function<void(TVolumeDC&)>& extra, T2DRect& out)
{
  wxClientDC client(&window);
  CWxDC device(client, &window);
  TViewState& view = window.GetViewState();
  TVolumeDC dc(&device, &view, &window.GetDrawData());
  dc.BeginDraw();
  view.MatrixMode(GL_MODELVIEW_MODE);
  view.PushMatrix();
  // In the section's own units, whatever scale the caller draws under.
  view.GetCurrentMatrix().SetIdentity();
  section.Draw(dc, labelHeight, angle, int(flags));
  // Runs under the same identity matrix as the section, so both are measured in the same units.
  if (extra)
    extra(dc);
  view.PopMatrix();
  const T3DBox& box = dc.GetExtents();
  // With nothing drawn, out keeps the value the caller gave it.
  if (!IsBoxEmpty(box))
    out = T2DRect(box.min.x, box.min.y, box.max.x, box.max.y);
}

int WriteSectionDxf(CGraphicWnd& window, const std::string& path, int version, double fitDivisor,
                    std::string& error)
{
  // The file is written through the view state's own matrices.
  const bool routing = window.IsOpenGLRouting();
  if (routing)
    window.SetOpenGLRouting(false);
  // The block ends the life of the DXF device and the client DC before OpenGL routing is switched
  // on again.
  int written = 0;
  {
    wxClientDC client(&window);
    CWxDC device(client, &window);
    TViewState& view = window.GetViewState();
    TDxfDC dxf(&device, &view, &window.GetDrawData(), path, version);
    dxf.BeginSections();
    view.MatrixMode(GL_MODELVIEW_MODE);
    view.PushMatrix();
    // Counters the window's own reduction of the section, so the file holds it at its true size.
    view.GetCurrentMatrix().Scale(fitDivisor, fitDivisor, 1);
    window.DrawContent(&dxf);
    // Selected again because the drawing may have left another mode, and the pop must take the
    // matrix pushed above.
    view.MatrixMode(GL_MODELVIEW_MODE);
    view.PopMatrix();
    written = dxf.Finish();
    // Read after Finish, so that an error from closing the file is included. ExportSectionDxf
    // shows this text when the result is 0.
    error = dxf.GetWriteError();
  }
  if (routing)
    window.SetOpenGLRouting(true);
  return written;
}

void ExportSectionDxf(CGraphicWnd& window, int version, double fitDivisor)
{
  CFileDialog dialog(false, "*.dxf", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Dxf Files (*.dxf)|*.dxf|All Files (*.*)|*.*||");
  if (dialog.DoModal() != IDOK)
    return;
  std::string error;
  if (!WriteSectionDxf(window, dialog.GetPathName(), version, fitDivisor, error))
    ShowMessage(error, MB_OK | MB_ICONWARNING);
}

// Texts keep their size on screen, so the extents depend on the scale and the scale on the
// extents; the two are therefore settled by repetition. With a tolerance of 0.001, scales going
// 1.0, 1.2, 1.2 end after pass 2. The limit of 20 stops a pair that never settles, and the number
// of passes made is returned.
int FitSectionView(CGraphicWnd& window, const std::function<void(T2DRect&)>& extents)
{
  const double tolerance = 0.001 * GetDisplayUnitFactor(uqLength);
  int pass = 0;
  while (pass < 20) {
    ++pass;
    const double before = window.GetViewState().GetScaleX();
    T2DRect box;
    extents(box);
    window.SetWorldWindow(&box);
    if (std::fabs(window.GetViewState().GetScaleX() - before) < tolerance)
      break;
  }
  return pass;
}

void FitSectionWindow(CGraphicWnd& window, TSection* section, const std::function<void(T2DRect&)>& extents)
{
  const wxSize size = window.GetClientSize();
  // At least one pixel each way, since a window can have no client area yet.
  window.GetViewState().SetViewport(size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1);
  if (section && section->GetRegion()) {
    const T2DRect box = section->GetRegion()->GetBoundingRect();
    // The bare shape gives a first scale, from which FitSectionView can measure the texts.
    window.SetWorldWindow(&box);
    if (size.x > 0 && size.y > 0)
      FitSectionView(window, extents);
  }
  window.Refresh();
}

void DrawSectionPlaceholder(TDoubleDC* dc, const T2DRect& w, const std::string& face)
{
  const double cx = (w.x1 + w.x2) / 2, cy = (w.y1 + w.y2) / 2;
  static const double outline[12][2] = {{-0.7, -0.8}, {0.7, -0.8}, {0.7, -0.7},  {0.1, -0.6},
                                        {0.1, 0.6},   {0.7, 0.7},  {0.7, 0.8},   {-0.7, 0.8},
                                        {-0.7, 0.7},  {-0.1, 0.6}, {-0.1, -0.6}, {-0.7, -0.7}};
  T2DPoint points[12];
  // The outline is given in halves of the window around its centre: for x from 0 to 10, -0.7 falls
  // at 5 - 3.5 = 1.5. The shape thus stretches with the window.
  for (int i = 0; i < 12; ++i)
    points[i] = T2DPoint(cx + w.GetWidth() / 2 * outline[i][0], cy + w.GetHeight() / 2 * outline[i][1]);
  dc->FillPolygon2D(points, 12);
  TTextFont font;
  const double scale = dc->GetViewState()->GetScaleY();
  font.Create(face, TTextFont::kindGdi, 10 * scale, scale, 0.0, 0x30000);
  dc->SelectFont(&font);
  dc->SetTextAlign(6);
  dc->DrawText(T3DPoint(cx, cy, 0), "Sezione NonStandard");
  // The font is local, so it must be deselected before it is destroyed on return.
  dc->SelectFont(nullptr);
}

// Draws the three axes as lines from the origin under the beam's roll. An axis lying in the
// section plane is 36 times the view scale long; one that runs along the beam shrinks to a point.
void DrawBeamGlobalAxes(TDoubleDC* dc, const TBeam& beam, const std::string& face)
{
  TViewState* view = dc->GetViewState();
  const double size = 12 * view->GetScaleX();
  TTextFont font;
  font.Create(face, TTextFont::kindGdi, size / 1.2, view->GetScaleX(), 0.0, 0x30000);
  dc->SelectFont(&font);
  dc->SetColor(1, CLR_FOREGROUND);
  dc->SetColor(3, CLR_FOREGROUND);
  view->PushMatrix();
  // The roll angle is in radians and Rotate takes degrees.
  view->GetCurrentMatrix().Rotate(beam.GetRollAngle() * 180 / M_PI, T3DPoint(0, 0, 1));
  // Each global unit vector in the beam's local axes.
  const T3DPoint& a1 = beam.GetLocalAxis(0);
  const T3DPoint& a2 = beam.GetLocalAxis(1);
  const T3DPoint& a3 = beam.GetLocalAxis(2);
  // Takes the matrix of local axes by columns, which is its transpose. With a1 = (0,1,0), a2 =
  // (0,0,1) and a3 = (1,0,0), global X becomes (0,0,1), along the third local axis, and global Y
  // becomes (1,0,0), along the first.
  const T3DPoint ends[3] = {T3DPoint(a1.x, a2.x, a3.x), T3DPoint(a1.y, a2.y, a3.y),
                            T3DPoint(a1.z, a2.z, a3.z)};
  const char* const names[3] = {"X", "Y", "Z"};
  const int kept = dc->SetTextAlign(8);
  for (int i = 0; i < 3; ++i) {
    const T3DPoint end(3 * size * ends[i].x, 3 * size * ends[i].y, 3 * size * ends[i].z);
    dc->DrawLine(T3DPoint(0, 0, 0), end);
    dc->DrawText(end, names[i]);
  }
  dc->SetTextAlign(kept);
  view->PopMatrix();
  dc->SelectFont(nullptr);
}
