/*
 * Draws one cross-section below a stack of text panels, with sizes given in pixels and turned into
 * world units. DrawContent opens and closes the drawing and chooses between section and
 * placeholder. DrawSection hands a text cursor down through the panel methods; the height left
 * under it decides the scale and place of the shape. The divisor found there is kept for the DXF
 * export. The steel window at the end changes where the section and abscissa come from and wraps
 * the same drawing in other dimension settings.
 */
#include "steel/ui/GraphSectionWnd.h"

#include <algorithm>
#include <cmath>

#include "femodel/Beam.h"
#include "femodel/PostBeam.h"
#include "femodel/StructuralParts.h"
#include "foundation/Units.h"
#include "graphics/Ambient.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "steel/ui/GraphSectionWnd2.h"

namespace {

// Panel texts are 15 pixels high.
constexpr double kTextPixels = 15;
// Rows are this much higher than the text.
constexpr double kRow = 1.1;

std::string TrimLeft(const std::string& s)
{
  const size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Measures with the font the dc has selected at that moment, so the panel font must be selected
// first.
double TextWidth(TDoubleDC* dc, const std::string& text)
{
  T2DPoint size;
  dc->GetTextExtent(size, text);
  return size.x;
}

void DrawFrame(TDoubleDC* dc, const T2DPoint& a, const T2DPoint& b)
{
  dc->DrawLine(T3DPoint(a.x, a.y, 0), T3DPoint(b.x, a.y, 0));
  dc->DrawLine(T3DPoint(b.x, a.y, 0), T3DPoint(b.x, b.y, 0));
  dc->DrawLine(T3DPoint(b.x, b.y, 0), T3DPoint(a.x, b.y, 0));
  dc->DrawLine(T3DPoint(a.x, b.y, 0), T3DPoint(a.x, a.y, 0));
}

} // namespace

CGraphSectionWnd::CGraphSectionWnd() : TSectionWindowState(0x5A02)
{
  // The callback goes through the virtual SetBeamAndFit, so a derived window's override gets the
  // call once construction is over.
  InstallSectionHandlers(*this, 0, false, [this](TBeam* beam, double x) { SetBeamAndFit(beam, x); });
}

// Defined here because the header only forward-declares TTextFont, and the unique_ptr needs the
// full type to delete it.
CGraphSectionWnd::~CGraphSectionWnd() = default;

TSection* CGraphSectionWnd::GetSection()
{
  return BeamOrOwnSection();
}

void CGraphSectionWnd::GetResultComponent(std::string& quantity, double forces[6])
{
  NoResultComponent(quantity, forces);
}

double CGraphSectionWnd::GetAbscissa()
{
  return PositionAbscissa();
}

double CGraphSectionWnd::GetBeamAngle() const
{
  return m_beam ? m_beam->GetRollAngle() : 0.0;
}

void CGraphSectionWnd::GetDrawingExtents(T2DRect& out)
{
  TSection* section = GetSection();
  // Callers get the world rectangle when there is no section or it has no region, so the result is
  // set on every path.
  out = GetWorldRect();
  if (section && section->GetRegion())
    MeasureSectionDrawing(*this, *section, 0.0, GetBeamAngle(), m_flags, nullptr, out);
}

void CGraphSectionWnd::OnSize(int cx, int cy)
{
  CGraphicWnd::OnSize(cx, cy);
  GetViewState().SetViewport(cx > 0 ? cx : 1, cy > 0 ? cy : 1);
  if (GetSection() && cx > 0 && cy > 0)
    FitSectionView(*this, [this](T2DRect& r) { GetDrawingExtents(r); });
}

void CGraphSectionWnd::SetBeamAndFit(TBeam* beam, double)
{
  // A null beam keeps the one already shown and only fits the view again.
  if (beam)
    m_beam = beam;
  FitSectionWindow(*this, GetSection(), [this](T2DRect& r) { GetDrawingExtents(r); });
}

int CGraphSectionWnd::WriteDxf(const std::string& path, std::string& error)
{
  return WriteSectionDxf(*this, path, 0, m_fitDivisor, error);
}

void CGraphSectionWnd::DrawContent(TDoubleDC* dc)
{
  TAmbient& ambient = GetDrawData().GetAmbient();
  dc->SetShadingMode(ambient.GetShadingMode());
  dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
  TSection* section = GetSection();
  if (section && section->GetRegion())
    DrawSection(dc);
  else
    DrawNoSection(dc);
  // The dc must not keep the panel font selected: the next DrawSection replaces m_font and so
  // deletes the old object.
  dc->SelectFont(nullptr);
  dc->EndDraw();
}

void CGraphSectionWnd::SelectPanelFont(TDoubleDC* dc)
{
  dc->SelectFont(m_font.get());
  dc->SetColor(1, CLR_FOREGROUND);
  dc->SetColor(3, CLR_FOREGROUND);
}

void CGraphSectionWnd::DrawSection(TDoubleDC* dc)
{
  TViewState* view = dc->GetViewState();
  const T2DRect r = view->GetVisibleRect();
  const double scale = view->GetScaleX();
  // Turns the text height from pixels into world units. With 0.01 units per pixel, t is 0.15 and a
  // row of 1.1 t is 0.165. The font is made anew for each drawing because this height follows the
  // zoom.
  const double t = kTextPixels * scale;
  m_font = std::make_unique<TTextFont>();
  m_font->Create("Arial", TTextFont::kindGdi, t / 1.2, scale, 0.0, 0x30000);
  SelectPanelFont(dc);
  if (dc->GetDC())
    dc->GetDC()->SetBkMode(TRANSPARENT);
  dc->SetTextAlign(0x1E);
  // The cursor starts at the upper left corner. World y grows upwards, so panels move down by
  // subtracting from it.
  m_cursor = T2DPoint(r.x1 + 0.3 * t, r.y2 - 0.3 * t);
  if (!m_beam)
    m_flags &= ~unsigned(SECTION_HEADER);
  if (m_flags & SECTION_HEADER)
    DrawHeader(dc, r, t);
  if (m_flags & SECTION_FORCES)
    DrawForces(dc, r, t);
  if (m_flags & SECTION_PROPERTIES)
    DrawProperties(dc, r, t);
  if ((m_flags & SECTION_STRESSES) && !(m_flags & SECTION_NO_STRESS_PANEL))
    DrawStressPanel(dc, r, t);
  // The shape needs more than 6 t of height under the panels, which is 90 pixels; with less, only
  // the panels are drawn.
  const double free = m_cursor.y - r.y1;
  if (!(m_flags & SECTION_SHAPE) || free <= 5 * t * 1.2)
    return;
  const double angle = GetBeamAngle();
  T2DRect b;
  GetDrawingExtents(b);
  // The larger ratio belongs to the tighter direction, and the factor 1.2 leaves a margin. A
  // drawing 0.2 high and 0.1 wide in a space 4 high and 5 wide gives k = 0.05, a divisor of 0.06
  // and a drawn height of 3.33.
  const double k = std::max(b.GetHeight() / free, b.GetWidth() / r.GetWidth());
  // Written as a negated test so that NaN is caught too. Empty extents give 0 and an empty window
  // gives infinity or NaN; m_fitDivisor then keeps its last value.
  if (!(k > 0) || !std::isfinite(k))
    return;
  const double s = 1 / (1.2 * k);
  m_fitDivisor = 1.2 * k;
  view->MatrixMode(GL_MODELVIEW_MODE);
  view->PushMatrix();
  TTrfMatrix& m = view->GetCurrentMatrix();
  // Moves the scaled centre of the extents to the middle of the window's width and halfway between
  // its bottom edge and the cursor.
  m.Translate(((r.x1 + r.x2) - (b.x1 + b.x2) * s) / 2, (r.y1 + m_cursor.y) / 2 - s * (b.y1 + b.y2) / 2, 0);
  m.Scale(s, s, 1);
  std::string quantity;
  double forces[6];
  GetResultComponent(quantity, forces);
  GetSection()->Draw(*dc, 0.0, angle, int(m_flags), quantity, forces);
  if (m_flags & SECTION_GLOBAL_AXES)
    DrawGlobalAxes(dc);
  // The section's own drawing may leave another font or colour selected, so the panel font is set
  // again for the extras.
  SelectPanelFont(dc);
  DrawSectionExtras(dc, 0.0);
  view->PopMatrix();
}

void CGraphSectionWnd::DrawHeader(TDoubleDC* dc, const T2DRect& r, double t)
{
  const double w = PanelWidth(r, t);
  if (w <= 0 || !m_beam)
    return;
  const std::string rest = FormatBeamHeader(*m_beam, GetAbscissa());
  std::string text = rest;
  if (m_displayMode == 1) {
    // The name is cut to 8 text heights, then the whole prefix to the width that the rest leaves,
    // so a long name is shortened before the position data is.
    const std::string name = TruncateTextToWidth(dc, BeamPartName(*m_beam), 8 * t, 1);
    text = TruncateTextToWidth(dc, "Gruppo: " + name, w - TextWidth(dc, rest), 1) + rest;
  }
  text = TruncateTextToWidth(dc, TrimLeft(text), w, 1);
  dc->SetColor(3, CLR_FOREGROUND);
  const T2DPoint corner(r.x2 - RightMargin(t), m_cursor.y - kRow * t);
  dc->DrawRect(m_cursor, corner);
  const int kept = dc->SetTextAlign(0x2E);
  dc->DrawText(T3DPoint((m_cursor.x + corner.x) / 2, (m_cursor.y + corner.y) / 2, 0), text);
  dc->SetTextAlign(kept);
  m_cursor.y = corner.y;
}

void CGraphSectionWnd::DrawForces(TDoubleDC* dc, const T2DRect& r, double t)
{
  if (PanelWidth(r, t) <= 0)
    return;
  SelectPanelFont(dc);
  const std::uint32_t dimmed = DimmedColour(dc->GetDrawData()->ResolveColor(CLR_BACKGROUND));
  const int kept = dc->SetTextAlign(0x2E);
  const T2DPoint corner(r.x2 - 0.3 * t, m_cursor.y - 3 * kRow * t);
  DrawFrame(dc, m_cursor, corner);
  // Cells are placed from this copy, since the cursor itself already moves below the panel.
  const T2DPoint top = m_cursor;
  m_cursor.y = corner.y;
  const double column = (corner.x - top.x) / 2;
  // The loop reads entries 0 to 5 without a check, so six texts are needed here.
  const std::vector<TForceText> texts = FormatSectionForces(m_position);
  for (int i = 0; i < 6; ++i) {
    // kForceCell holds row and column, and the added half aims at the middle of the cell. Row 1,
    // column 0 lands half a column to the right of the frame's edge and 1.65 t below its top.
    const double x = top.x + column * (kForceCell[i][1] + 0.5);
    const double y = top.y - kRow * t * (kForceCell[i][0] + 0.5);
    dc->SetColor(3, texts[size_t(i)].zeroed ? dimmed : CLR_FOREGROUND);
    dc->DrawText(T3DPoint(x, y, 0), TruncateTextToWidth(dc, texts[size_t(i)].text, column, 1));
  }
  dc->SetColor(3, CLR_FOREGROUND);
  dc->SetTextAlign(kept);
}

void CGraphSectionWnd::DrawProperties(TDoubleDC* dc, const T2DRect& r, double t)
{
  const double w = PanelWidth(r, t);
  TSection* section = GetSection();
  if (w <= 0 || !section || !section->GetRegion())
    return;
  TRegion& region = *section->GetRegion();
  std::vector<std::string> entries = FormatRegionDimensions(region);
  // Each text is cut before packing, as PackTextLines would put a too wide one on a line of its
  // own, running past the frame.
  for (std::string& entry : entries)
    entry = TruncateTextToWidth(dc, entry, w, 1);
  std::vector<std::string> lines{TruncateTextToWidth(dc, region.GetTypeName(), w, 1)};
  for (std::string& line : PackTextLines(entries, w, [dc](const std::string& s) { return TextWidth(dc, s); }))
    lines.push_back(std::move(line));
  const double right = r.x2 - RightMargin(t);
  const int kept = dc->SetTextAlign(0x2E);
  // The shape and its dimensions.
  const T2DPoint top(m_cursor.x, m_cursor.y - 0.3 * t);
  // One row for the type name plus one for each packed line: with two packed lines the frame is
  // 3.3 t high.
  const T2DPoint bottom(right, top.y - double(lines.size()) * kRow * t);
  DrawFrame(dc, top, bottom);
  for (size_t i = 0; i < lines.size(); ++i)
    dc->DrawText(T3DPoint((top.x + right) / 2, top.y - kRow * t * (double(i) + 0.5), 0), lines[i]);
  m_cursor.y = bottom.y;
  // Area and principal moments.
  const auto rows = FormatSectionProperties(*section);
  // This frame starts at the lower edge of the first and is always three rows high; a fourth
  // property row would fall below it.
  const T2DPoint end(right, m_cursor.y - 3 * kRow * t);
  DrawFrame(dc, m_cursor, end);
  dc->SetTextAlign(0x28);
  for (size_t i = 0; i < rows.size(); ++i) {
    const double y = m_cursor.y - kRow * t * (double(i) + 0.5);
    dc->DrawText(T3DPoint(m_cursor.x, y, 0), TruncateTextToWidth(dc, rows[i].first, w / 3, 1));
    dc->DrawText(T3DPoint(m_cursor.x + w / 3, y, 0), TruncateTextToWidth(dc, rows[i].second, 2 * w / 3, 1));
  }
  m_cursor.y = end.y;
  dc->SetTextAlign(kept);
}

void CGraphSectionWnd::DrawNoSection(TDoubleDC* dc)
{
  DrawSectionPlaceholder(dc, GetWorldRect(), "Arial");
}

void CGraphSectionWnd::DrawGlobalAxes(TDoubleDC* dc)
{
  if (m_beam && GetSection())
    DrawBeamGlobalAxes(dc, *m_beam, "Arial");
}

// ------------------------------------------------------------- steel window

TSection* CSteelSectionWnd::GetOwnSection()
{
  // The qualified call avoids virtual dispatch. Calling plain GetSection here would come back
  // through the override below and never end.
  return CGraphSectionWnd::GetSection();
}

TSection* CSteelSectionWnd::GetSection()
{
  // The nearest ancestor that is a section source decides, even when it returns null. The window's
  // own section is used only if no ancestor is one.
  if (m_displayMode == 1)
    for (wxWindow* up = GetParent(); up; up = up->GetParent())
      if (auto* source = dynamic_cast<ISectionSource*>(up))
        return source->GetShownSection();
  return GetOwnSection();
}

double CSteelSectionWnd::GetAbscissa()
{
  // The global abscissa runs along the beam's member; a beam outside a
  // member, or a position off the beam, keeps its own abscissa.
  const double x = CGraphSectionWnd::GetAbscissa();
  if (!(m_flags & SECTION_GLOBAL_ABSCISSA) || m_beam == nullptr)
    return x;
  auto* member = dynamic_cast<TLinearPart*>(m_beam->GetPart());
  const auto* beam = dynamic_cast<const TPostBeam*>(m_beam);
  double along = 0;
  // Both casts also give null for a null pointer, so a beam without a part ends up with x. The
  // value in along counts only when the member reports success.
  return member != nullptr && beam != nullptr && member->GetAbscissa(beam, x, along) ? along : x;
}

void CSteelSectionWnd::DrawSection(TDoubleDC* dc)
{
  if (!(m_flags & (SECTION_TEXTS_MM | SECTION_TEXTS_CM))) {
    CGraphSectionWnd::DrawSection(dc);
    return;
  }
  TDimensionSettings& settings = GetDimensionSettings();
  // These settings are shared beyond this window, so they are changed just for the base drawing
  // and put back afterwards, also when it returns early.
  const double keptFactor = settings.measureFactor;
  const int keptDecimals = TRegion::s_dimensionDecimals;
  // Millimetres win when both flags are set. If GetBaseUnitInverse gives 1 for lengths, the factor
  // is 1000 for millimetres and 100 for centimetres.
  settings.measureFactor = ((m_flags & SECTION_TEXTS_MM) ? 1000.0 : 100.0) / GetBaseUnitInverse(uqLength);
  TRegion::s_dimensionDecimals = (m_flags & SECTION_TEXTS_ONE_DECIMAL) ? 1 : 0;
  CGraphSectionWnd::DrawSection(dc);
  settings.measureFactor = keptFactor;
  TRegion::s_dimensionDecimals = keptDecimals;
}
