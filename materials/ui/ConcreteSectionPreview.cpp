/*
 * Previews a concrete section in a small window, in metres. The setters store borrowed pointers;
 * SetSection and SetCover then go through ZoomToFit, which places the stirrups again, takes the
 * bounds from GetDrawingExtents and asks for a repaint. DrawContent paints from back to front:
 * cover, shaded frame, stirrups, bars, outline. SetCover builds the cover polygons only when a
 * section is already stored, so the section has to be set first. The free functions at the end
 * create a window inside a place holder and keep it at that control's size.
 */
#include "materials/ui/ConcreteSectionPreview.h"

#include <algorithm>
#include <cmath>

#include "graphics/DoubleDC.h"
#include "materials/RodPoser.h"
#include "materials/SteelCover.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "foundation/Polygon.h"

namespace {

constexpr std::uint32_t kBlue = 0xFF0000; // 0x00BBGGRR
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kFrameGrey = 0x808080;
constexpr std::uint32_t kOwnColour = 0xFF000000;
constexpr int kCircularSolidRegion = 1;
constexpr int kNullPen = 8; // stock object of the device context

// Stirrup outlines drawn through the window's context.
class PreviewHangerContext : public IHangerDrawContext {
public:
  explicit PreviewHangerContext(IDoubleDC& dc) : m_dc(dc) {}
  T2DPoint GetTextExtent(const std::string&) override { return {}; }
  int SetTextAlign(int align) override { return m_dc.SetTextAlign(align); }
  void SetColor(int kind, std::uint32_t colour) override { m_dc.SetColor(kind, colour); }
  // Layers, fonts, dimensions and transforms are dropped in this context: a contour goes out in
  // the coordinates the shape gives it.
  void SelectLayer(const std::string&, std::uint32_t, int) override {}
  void SelectFont(const THangerFont&) override {}
  void DrawText(const T2DPoint& at, const std::string& text) override
  {
    m_dc.DrawText({at.x, at.y, 0}, text);
  }
  void DrawContour(const TExPolygon2D& contour) override { contour.Draw(m_dc); }
  void DrawDimension(const T2DPoint&, const T2DPoint&) override {}
  void PushTransform() override {}
  void Translate(double, double) override {}
  void PopTransform() override {}

private:
  IDoubleDC& m_dc;
};

T2DPoint EdgeVector(const T2DPoint& a, const T2DPoint& b)
{
  return {b.x - a.x, b.y - a.y};
}

} // namespace

void CCatConcreteSectionWnd::SetSection(TSection* section)
{
  m_section = section;
  ZoomToFit();
}

void CCatConcreteSectionWnd::SetCover(TSteelCover* cover)
{
  m_cover = cover;
  if (m_cover && m_section)
    m_cover->BuildCoverPolygons(m_section);
  ZoomToFit();
}

// Stores the property even when it is null or the index is out of range; the earlier index and
// frame then stay and the result is 0. Otherwise the result is what PlaceShapes returns, or 0
// without a section. The view is neither fitted nor repainted here.
int CCatConcreteSectionWnd::SetHanger(TSteelHangerProperty* hanger, int index, int frame)
{
  m_hanger = hanger;
  if (!m_hanger || index < 0 || index >= int(m_hanger->GetShapes().size()))
    return 0;
  m_hangerIndex = index;
  m_frame = frame;
  return m_section ? m_hanger->PlaceShapes(m_section) : 0;
}

T2DRect CCatConcreteSectionWnd::GetDrawingExtents() const
{
  TRegion* region = m_section ? m_section->GetRegion() : nullptr;
  if (!region)
    return {};
  // Cover polygons and stirrups are in metres: so are the extents (the
  // region's own bounding rectangle is in display units).
  TPolygonArray* outline = region->GetOutline();
  if (!outline)
    return {};
  T2DRect r;
  r.SetEmpty();
  GetPolygonsBounds(r, *outline);
  if (r.x2 < r.x1 || r.y2 < r.y1)
    return {};
  // A section of 0.30 x 0.50 m gets margins of 0.015 and 0.025 m on each side, so 0.33 x 0.55 m is
  // shown.
  const double dx = 0.05 * (r.x2 - r.x1), dy = 0.05 * (r.y2 - r.y1);
  return {r.x1 - dx, r.y1 - dy, r.x2 + dx, r.y2 + dy};
}

void CCatConcreteSectionWnd::ZoomToFit()
{
  // The section may have changed its size since the last call, as it does in FitSectionToHanger.
  if (m_hanger && m_section)
    m_hanger->PlaceShapes(m_section);
  const T2DRect extents = GetDrawingExtents();
  // Bounds without width or height keep the world window as it was; the repaint follows all the
  // same.
  if (extents.x2 > extents.x1 && extents.y2 > extents.y1)
    SetWorldWindow(&extents);
  Refresh(false);
}

void CCatConcreteSectionWnd::OnSize(int cx, int cy)
{
  CGraphicWnd::OnSize(cx, cy);
  if (m_section && cx > 0 && cy > 0)
    ZoomToFit();
}

int CCatConcreteSectionWnd::FitSectionToHanger()
{
  TRegion* region = m_section ? m_section->GetRegion() : nullptr;
  if (!region || !m_cover || region->GetCompositionType() != 0)
    return 0;
  const TExArrayPolygon2D& covers = m_cover->GetCoverPolygons();
  TPolygonArray* outlines = region->GetOutline();
  if (covers.GetSize() == 0 || !covers.GetAt(0) || !outlines || outlines->empty() || !outlines->front())
    return 0;
  const TExPolygon2D& cover = *covers.GetAt(0);
  const TPolygon2D& outline = *outlines->front();
  const int n = outline.GetSize();
  // Cover and outline edges are compared by index, so both need the same number of points.
  if (cover.GetSize() != n)
    return 0;
  double f = 1.0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const T2DPoint a = EdgeVector({cover[i].x, cover[i].y}, {cover[j].x, cover[j].y});
    const T2DPoint b = EdgeVector(outline[i], outline[j]);
    const double lb = std::hypot(b.x, b.y);
    // A negative dot product means the cover edge runs against its outline edge: the covers of the
    // two sides have crossed. With an outline edge of 0.10 and a reversed cover edge of 0.02, f =
    // (0.04 + 0.10) / 0.10 = 1.4; an edge of 0.14 less the same 0.12 of cover leaves 0.02 in the
    // outline's direction.
    if (a.x * b.x + a.y * b.y < 0 && lb > 0)
      f = std::max(f, (2 * std::hypot(a.x, a.y) + lb) / lb);
  }
  if (f > 1) {
    double p[6];
    region->GetDimensionArray(p, 6);
    // One factor for all six keeps the proportions of the section.
    region->SetDimensions(p[0] * f, p[1] * f, p[2] * f, p[3] * f, p[4] * f, p[5] * f);
  }
  ZoomToFit();
  return f > 1 ? 1 : 0;
}

void CCatConcreteSectionWnd::DrawContent(TDoubleDC* dc)
{
  if (!dc || !m_section)
    return;
  dc->SetColor(1, kOwnColour);
  if (m_cover) {
    dc->SetColor(1, kBlue);
    const int previous = dc->SetLineType(2);
    m_cover->GetCoverPolygons().Draw(*dc);
    dc->SetLineType(previous);
    dc->SetColor(1, kOwnColour);
  }
  if (m_hanger) {
    TRegion* region = m_section->GetRegion();
    T2DRect frame;
    double angle = 0;
    if (m_frame >= 0 && region && region->GetTypeCode() != kCircularSolidRegion &&
        GetHangerFrameInRegion(region, m_frame, frame, angle)) {
      // The frame comes as an upright rectangle plus an angle: its corners are turned about the
      // origin, so at 90 degrees (1, 0) becomes (0, 1).
      const double c = std::cos(angle), s = std::sin(angle);
      std::vector<T2DPoint> corners;
      for (const T2DPoint& p : {T2DPoint{frame.x1, frame.y1}, T2DPoint{frame.x2, frame.y1},
                                T2DPoint{frame.x2, frame.y2}, T2DPoint{frame.x1, frame.y2}})
        corners.push_back({p.x * c - p.y * s, p.x * s + p.y * c});
      // The frame is shaded without a border: only the outline draws lines.
      dc->SelectStockObject(kNullPen);
      dc->SetColor(2, kFrameGrey);
      dc->FillPolyPolygon(corners);
      dc->SetColor(2, kOwnColour);
      dc->SetColor(1, kOwnColour);
    }
    PreviewHangerContext hangerDc(*dc);
    dc->SetColor(1, kYellow);
    for (const auto& shape : m_hanger->GetShapes())
      shape->DrawOutline(hangerDc);
    dc->SetColor(1, kOwnColour);
  }
  if (m_poser && m_cover) {
    // Bars as small marks on the cover; the selected side's in red.
    const T2DRect box = GetDrawingExtents();
    // The radius follows the view: with the longer side at 0.55 m a mark has a radius of about
    // 0.007 m.
    const double r = std::max(box.GetWidth(), box.GetHeight()) / 80;
    for (int row = 0; row < m_poser->GetRowCount(); ++row) {
      dc->SetColor(1, row == m_selectedRow ? kRed : kOwnColour);
      for (const T2DPoint& p : GetRowBars(row))
        dc->DrawCircle2D(p, r);
    }
    dc->SetColor(1, kOwnColour);
  }
  // The outline in metres, like the cover and the stirrups.
  if (TPolygonArray* outline = m_section->GetRegion() ? m_section->GetRegion()->GetOutline() : nullptr)
    for (const auto& contour : *outline)
      if (contour)
        dc->DrawPolylineArray2D(std::vector<T2DPoint>(contour->begin(), contour->end()), true);
}

// Takes the start point of each segment as the bar's place in the section. The result is also
// empty when ComputeRowPositions fails.
std::vector<T2DPoint> CCatConcreteSectionWnd::GetRowBars(int row) const
{
  std::vector<T2DPoint> bars;
  std::vector<T2DSegment> positions;
  if (m_poser && m_cover && m_section && m_poser->ComputeRowPositions(m_section, m_cover, row, 0, positions))
    for (const T2DSegment& s : positions)
      bars.push_back(s.start);
  return bars;
}

bool CreateGraphicInPlace(CGraphicWnd& window, wxWindow* page, int placeId, int id)
{
  wxWindow* place = page ? page->FindWindow(placeId) : nullptr;
  if (!place)
    return false;
  // The window lives inside its place holder and follows its size.
  const wxSize size = place->GetClientSize();
  // The rectangle holds corners, while SetSize below takes a width and a height: a client area of
  // 100 x 60 gives (2, 2)-(98, 58) and later 96 x 56, the same size. The limits 3 and 1 keep at
  // least one pixel in a tiny place holder.
  const CRect rect{2, 2, std::max(3, size.x - 2), std::max(3, size.y - 2)};
  const T2DRect world{0, 0, 10, 10};
  if (!window.CreateGraphic(0, rect, &world, place, id))
    return false;
  CGraphicWnd* shown = &window;
  // The handler keeps a plain pointer, so the window has to exist as long as the place holder can
  // be resized.
  place->Bind(wxEVT_SIZE, [place, shown](wxSizeEvent& event) {
    const wxSize s = place->GetClientSize();
    shown->SetSize(2, 2, std::max(1, s.x - 4), std::max(1, s.y - 4));
    event.Skip();
  });
  return true;
}

CCatConcreteSectionWnd* CreateSectionPreview(wxWindow* page, int placeId)
{
  auto* preview = new CCatConcreteSectionWnd;
  if (!CreateGraphicInPlace(*preview, page, placeId, IDC_SECTION_PREVIEW)) {
    delete preview;
    return nullptr;
  }
  return preview;
}
