#include "slab/ui/FemGraphWnd.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/glcanvas.h>

#include "femodel/CombiManager.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/NumString.h"
#include "foundation/Units.h"
#include "graphics/Ambient.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/TextFont.h"
#include "graphics/ui/LegendWnd.h"
#include "platform/ui/WxDC.h"
#include "results/ResultComponents.h"
#include "results/ui/FemLegendWindows.h"
#include "slab/Area.h"
#include "slab/OrvnReportResults.h"
#include "slab/LabelLayout.h"
#include "slab/ResultRoundOff.h"
#include "slab/Results.h"
#include "slab/SlabUnits.h"
#include "slab/ViewSetting.h"
#include "slab/ui/PlanGraphWnd.h"

namespace {

// The plate's corners; false when a node is missing.
bool PlatePoints(const TPlate& plate, std::vector<T3DPoint>& points)
{
  points.clear();
  for (int i = 0; i < plate.GetNodeCount(); ++i) {
    const TNode* node = plate.GetNode(i);
    if (!node)
      return false;
    points.push_back(node->GetPosition());
  }
  return !points.empty();
}

// Room between the slab and its colour scale, in pixels.
constexpr int kScaleGap = 20;
// Plates narrower than this many pixels show one colour each: their
// quarters would be too small to see.
constexpr double kSmallestQuarteredPixels = 4;

// A plate that is a rectangle along the axes, corners in order from its
// lower left (as the slab's mesh makes them): false for any other shape.
bool AxisRectangle(const std::vector<T3DPoint>& p, T2DRect& rect)
{
  if (p.size() != 4 || p[0].x != p[3].x || p[1].x != p[2].x || p[0].y != p[1].y || p[2].y != p[3].y ||
      !(p[0].x < p[1].x) || !(p[0].y < p[3].y))
    return false;
  rect = T2DRect(p[0].x, p[0].y, p[2].x, p[2].y);
  return true;
}

// Neighbouring plates of one colour along a row of the mesh, filled as one
// rectangle: a large slab's map is mostly such runs.
class TColourRun {
public:
  explicit TColourRun(TDoubleDC& dc) : m_dc(dc) {}
  ~TColourRun() { Flush(); }
  void Add(const T2DRect& plate, std::uint32_t colour)
  {
    if (m_open && colour == m_colour && plate.x1 == m_rect.x2 && plate.y1 == m_rect.y1 &&
        plate.y2 == m_rect.y2) {
      m_rect.x2 = plate.x2;
      return;
    }
    Flush();
    m_open = true;
    m_rect = plate;
    m_colour = colour;
  }
  void Flush()
  {
    if (!m_open)
      return;
    m_open = false;
    const T2DPoint corners[4] = {
        {m_rect.x1, m_rect.y1}, {m_rect.x2, m_rect.y1}, {m_rect.x2, m_rect.y2}, {m_rect.x1, m_rect.y2}};
    m_dc.SetColor(2, m_colour);
    m_dc.FillPolygon2D(corners, 4);
  }

private:
  TDoubleDC& m_dc;
  bool m_open = false;
  T2DRect m_rect;
  std::uint32_t m_colour = 0;
};
// The registry id of the component that stands for "no result".
constexpr int kNoResultId = 0;
// Where a result could not be computed: no colour of the scale.
constexpr std::uint32_t kNoValueColour = 0xC0C0C0;
// The mesh's lines: dark enough to show on the lightest colour, thin
// enough to leave the colours readable.
constexpr std::uint32_t kMeshLineColour = 0x505050;

} // namespace

COrvnFEMGraphWnd::COrvnFEMGraphWnd()
{
  m_setting.ShownPlateResult = GetNoResultValue();
}

COrvnFEMGraphWnd::~COrvnFEMGraphWnd()
{
  m_setting.DeleteOwnedObjects();
}

TPlateValue* COrvnFEMGraphWnd::GetNoResultValue()
{
  return TPlateValue::Get(kNoResultId);
}

int COrvnFEMGraphWnd::Create(wxWindow* parent, int id, const wxRect& rect, bool show)
{
  if (!CreateSlabWindow(*this, parent, id, rect, show))
    return 0;
  // The map, its texts and its scale are drawn on the device, so that the
  // scale shows on the screen as in the report.
  SetOpenGLRouting(false);
  return 1;
}

void COrvnFEMGraphWnd::CreateLegends()
{
  CreateHiddenLegendWindows(m_setting, this);
}

TPlateValue* COrvnFEMGraphWnd::GetShownValue() const
{
  return dynamic_cast<TPlateValue*>(m_setting.ShownPlateResult);
}

bool COrvnFEMGraphWnd::ShowsResult() const
{
  return GetShownValue() && m_setting.ShownPlateResult != GetNoResultValue();
}

int COrvnFEMGraphWnd::GetScaleWidth()
{
  TColorScale* scale = m_setting.GetSettingLegend();
  if (!scale)
    return 0;
  wxClientDC client(this);
  CWxDC device(client, this);
  TLegendLayout layout;
  if (!scale->MeasureLegend(&device, &layout))
    return 0;
  return layout.width + kScaleGap;
}

void COrvnFEMGraphWnd::SetArea(const TOrvnArea* area)
{
  MakeGLCurrent();
  if (!m_setting.GetSettingLegend()) {
    m_setting.Reset();
    CreateLegends();
  }
  m_area = area;
  if (area) {
    T2DRect rect = area->GetRect();
    const double dx = (rect.x2 - rect.x1) * 0.075, dy = (rect.y2 - rect.y1) * 0.075;
    rect = T2DRect(rect.x1 - dx, rect.y1 - dy, rect.x2 + dx, rect.y2 + dy);
    if (ShowsResult()) {
      // The scale's width in world units at the scale the slab is shown.
      SetWorldWindow(&rect);
      rect.x2 += GetScaleWidth() * GetViewState().GetScaleX();
    }
    SetWorldWindow(&rect);
  }
  ReleaseGLContext();
}

void COrvnFEMGraphWnd::SetModel(TModelFem* model)
{
  m_rectanglesOf = nullptr;
  m_rectangles.clear();
  if (const auto* types = GetFemAttributeList(0))
    for (size_t i = 0; i < types->size() && i < m_setting.AttributeViews[0].size(); ++i)
      if ((*types)[i] && (*types)[i]->m_name == "Vincoli")
        m_setting.AttributeViews[0][i].displayFlags &= ~1;
  m_setting.PlateResultStyle.PlateFlags &= ~0x10;
  m_setting.StyleRecord1.modelSwitch = 0;
  m_model = model;
  MakeGLCurrent();
  m_setting.ShownPlateResult = GetNoResultValue();
  m_setting.PlateResultStyle.PlateDisplayMode = -1;
  ReleaseGLContext();
  if (GetCanvas())
    GetCanvas()->Refresh(false);
}

void COrvnFEMGraphWnd::RefreshResults()
{
  if (!m_model)
    return;
  MakeGLCurrent();
  if (TCombiManager* cases = m_model->GetLoadCaseManager(1))
    cases->SetCurrentIndex(1);
  m_setting.m_currentCase = 1;
  TPlateValue* value = GetShownValue();
  if (!ShowsResult()) {
    m_setting.PlateResultStyle.PlateDisplayMode = -1;
  } else {
    m_setting.PlateResultStyle.PlateDisplayMode = 0;
    double max = 0, min = 0;
    int maxIndex = -1, minIndex = -1;
    if (TMaxMinManager* extremes = m_model->GetPlateMaxMinManager())
      extremes->GetExtremes(value, &max, &min, &maxIndex, &minIndex);
    m_roundOff = m_slab ? GetSlabRoundOff(*m_slab, value->m_id) : 0;
    max = OrvnResultShown(max, m_roundOff);
    min = OrvnResultShown(min, m_roundOff);
    TUnitsType base, display;
    GetSlabResultUnits(value->m_id, value->m_unitKind, base, display);
    const double factor = GetUnitFactor(base, display);
    // The solver's uniform field differs in its last bits: a field whose
    // extremes read alike is uniform, and is shown as one value.
    const bool uniform = ReadAlike(min * factor, max * factor);
    if (uniform)
      min = max = 0.5 * (min + max);
    m_maxText = FormatReadable(max * factor) + " " + display.symbol;
    m_minText = FormatReadable(min * factor) + " " + display.symbol;
    // Where the section found no answer the map has no value, and what it
    // has is not the component's extreme.
    const bool uncomputed = m_slab && GetSlabResults().HasUncomputedPoints(value->m_id);
    if (uncomputed)
      m_maxText = m_minText = "not computed";
    if (TColorScale* scale = m_setting.GetSettingLegend()) {
      scale->SetColorMode(TColorScale::modeColors);
      scale->SetLegendKind(TColorScale::kindBands);
      scale->SetScale(-1, min, max);
      scale->SetTitleAndUnits(value->GetComponentName(), base, display);
      if (uniform) {
        // A uniform field has one value: the legend shows it alone, in
        // the colour its plates take, and invents no range around it.
        const COLORREF colour = uncomputed ? kNoValueColour : scale->GetColorForValue(min);
        scale->SetCategories({uncomputed ? m_maxText : FormatReadable(max * factor)}, {colour});
        scale->SetLegendKind(TColorScale::kindCategories);
        scale->BuildTexture();
      }
      // Labels in fixed notation, three figures at the larger end and in
      // the step between labels, and the round-off of a label that stands
      // for nought written as 0.
      CNumString& labels = scale->GetLabelFormatter();
      TNumFormat format = labels.GetFormat();
      format.flags = (format.flags & ~NF_NOTATION) | NF_FIXED;
      const double largest = std::max(std::fabs(scale->GetMinimum()), std::fabs(scale->GetMaximum()));
      const int decimals = std::max(GetReadableDecimals(largest * factor),
                                    GetReadableDecimals(scale->GetBandWidth() * factor));
      format.decimals = std::uint8_t(decimals);
      format.zeroThreshold = 0.5 * std::pow(10.0, -decimals);
      labels.SetFormat(format);
    }
    // With no plate counted there is no plate to write the extremes at.
    auto& plates = m_model->GetPlates();
    auto centreOf = [&](int index, T2DPoint& out) {
      std::vector<T3DPoint> points;
      if (index < 0 || size_t(index) >= plates.size() || !plates[size_t(index)] ||
          !PlatePoints(*plates[size_t(index)], points))
        return false;
      const T3DPoint c = TPlate::GetShapeCentre(points);
      out = T2DPoint(c.x, c.y);
      return true;
    };
    m_hasExtremes = centreOf(maxIndex, m_maxPosition) && centreOf(minIndex, m_minPosition);
  }
  ReleaseGLContext();
  // The labels' width follows the result's size: the slab makes room anew.
  if (m_area)
    SetArea(m_area);
  if (GetCanvas())
    GetCanvas()->Refresh(false);
}

void COrvnFEMGraphWnd::DrawPlates(TDoubleDC* dc)
{
  TColorScale* scale = m_setting.GetSettingLegend();
  TPlateValue* value = GetShownValue();
  const bool coloured = scale && ShowsResult() && m_setting.PlateResultStyle.PlateDisplayMode == 0;
  SResultBuffers& buffers = GetResultBuffers();
  std::vector<T3DPoint> points;
  std::vector<T2DPoint> corners;
  std::vector<std::uint32_t> colours;
  // Through OpenGL the plates are contoured: each corner takes its value's
  // place on the scale's band texture, so band edges run across plates.
  const bool contoured = coloured && dc->IsOpenGL() && glIsEnabled(GL_TEXTURE_1D);
  const double smallest =
      kSmallestQuarteredPixels * (dc->GetViewState() ? dc->GetViewState()->GetScaleX() : 0);
  const auto& plates = m_model->GetPlates();
  if (m_rectanglesOf != m_model || m_rectangles.size() != plates.size()) {
    m_rectanglesOf = m_model;
    m_rectangles.assign(plates.size(), {});
    for (size_t k = 0; k < plates.size(); ++k)
      if (plates[k] && plates[k]->HasShape() && PlatePoints(*plates[k], points))
        m_rectangles[k].isRectangle = AxisRectangle(points, m_rectangles[k].rect);
  }
  TColourRun run(*dc);
  dc->SelectStockObject(8);
  for (size_t k = 0; k < plates.size(); ++k) {
    TPlate* plate = plates[k];
    const T2DRect& rect = m_rectangles[k].rect;
    if (coloured && !contoured && m_rectangles[k].isRectangle && rect.GetWidth() < smallest &&
        rect.GetHeight() < smallest) {
      int count = 0;
      if (!value->Evaluate(*plate, &count, m_setting) || count <= 0)
        continue;
      // The plate's own value: its centre's when the component gives one.
      double v = buffers.values[0];
      if (count == 4) {
        v = 0;
        for (int i = 0; i < 4; ++i)
          v += buffers.values[i] / 4;
      }
      run.Add(rect, ColourOf(*scale, v));
      continue;
    }
    run.Flush();
    if (!plate || !plate->HasShape() || !PlatePoints(*plate, points))
      continue;
    const size_t n = points.size();
    if (!coloured) {
      plate->DrawPlate(dc, &m_setting);
      continue;
    }
    int count = 0;
    if (!value->Evaluate(*plate, &count, m_setting) || count <= 0)
      continue;
    // Values at the nodes, after the centre's value when the component
    // gives one; a single value colours the whole plate.
    const int first = count == int(n) + 1 ? 1 : 0;
    const bool perNode = count - first >= int(n);
    if (contoured) {
      for (size_t i = 0; i < n; ++i) {
        const double v = OrvnResultShown(buffers.values[perNode ? size_t(first) + i : 0], m_roundOff);
        glTexCoord1f(std::isnan(v) ? 0.0f : std::clamp(scale->GetTextureCoord(v), 0.0f, 1.0f));
        if (i == 0)
          dc->BeginPrimitiveAt(GL_POLYGON, points[i]);
        else
          dc->VertexAt(points[i]);
      }
      dc->EndPrimitive();
      continue;
    }
    colours.resize(n);
    bool oneColour = true;
    for (size_t i = 0; i < n; ++i) {
      colours[i] = ColourOf(*scale, buffers.values[perNode ? size_t(first) + i : 0]);
      oneColour = oneColour && colours[i] == colours[0];
    }
    if (oneColour) {
      // Most plates of a smooth field lie in one band: one polygon.
      corners.resize(n);
      for (size_t i = 0; i < n; ++i)
        corners[i] = T2DPoint(points[i].x, points[i].y);
      dc->SetColor(2, colours[0]);
      dc->FillPolygon2D(corners.data(), int(n));
      continue;
    }
    const T3DPoint c = TPlate::GetShapeCentre(points);
    for (size_t i = 0; i < n; ++i) {
      // The quarter of the plate nearest node i takes node i's colour.
      const T3DPoint& p = points[i];
      const T3DPoint& next = points[(i + 1) % n];
      const T3DPoint& prev = points[(i + n - 1) % n];
      const T2DPoint quarter[4] = {{p.x, p.y},
                                   {(p.x + next.x) / 2, (p.y + next.y) / 2},
                                   {c.x, c.y},
                                   {(p.x + prev.x) / 2, (p.y + prev.y) / 2}};
      dc->SetColor(2, colours[i]);
      dc->FillPolygon2D(quarter, 4);
    }
  }
}

void COrvnFEMGraphWnd::DrawMeshLines(TDoubleDC* dc)
{
  dc->SetStyle(kMeshLineColour, 0, 0);
  std::vector<T3DPoint> points;
  for (TPlate* plate : m_model->GetPlates()) {
    if (!plate || !plate->HasShape() || !PlatePoints(*plate, points))
      continue;
    for (size_t i = 0; i < points.size(); ++i) {
      const T3DPoint& a = points[i];
      const T3DPoint& b = points[(i + 1) % points.size()];
      dc->DrawLine(T2DPoint(a.x, a.y), T2DPoint(b.x, b.y));
    }
  }
}

std::uint32_t COrvnFEMGraphWnd::ColourOf(const TColorScale& scale, double value) const
{
  return std::isnan(value) ? kNoValueColour : scale.GetColorForValue(OrvnResultShown(value, m_roundOff));
}

void COrvnFEMGraphWnd::DrawExtremes(TDoubleDC* dc, TColorScale* scale)
{
  CDC* device = dc->GetDC();
  if (!device)
    return;
  TTextFont font;
  font.Create("Arial", TTextFont::kindGdi, 10, 1, 0, 0x30000);
  dc->SelectFont(&font);
  dc->SetColor(3, 0);
  // Each text under its point, moved the least that keeps it inside the
  // picture, off the legend and off the other text.
  CRect frame;
  device->GetClipBox(frame);
  std::vector<CRect> avoid;
  if (scale && m_area) {
    const T2DRect rect = m_area->GetRect();
    const CPoint corner = GetViewState().WorldToWindow(T3DPoint(rect.x2, rect.y2, 0));
    TLegendLayout legend;
    if (scale->MeasureLegend(device, &legend)) {
      const CRect box{corner.x + kScaleGap, corner.y, corner.x + kScaleGap + legend.width,
                      corner.y + legend.height};
      avoid.push_back(box);
      // The legend stands to the right of the slab: the texts keep left of it.
      if (box.left > frame.left)
        frame.right = std::min(frame.right, box.left - 2);
    }
  }
  const std::string* texts[2] = {&m_maxText, &m_minText};
  const T2DPoint* points[2] = {&m_maxPosition, &m_minPosition};
  std::vector<SLabelRequest> requests;
  for (int i = 0; i < 2; ++i)
    requests.push_back({GetViewState().WorldToWindow(T3DPoint(points[i]->x, points[i]->y, 0)),
                        device->GetTextExtent(*texts[i])});
  // Half a line between the two: their white grounds must not merge.
  m_extremeBoxes = PlaceLabels(frame, avoid, requests, requests[0].size.cy / 2);
  // Black on a white ground of their own: legible over every colour.
  const int mode = device->SetBkMode(OPAQUE);
  const COLORREF ground = device->SetBkColor(0xFFFFFF);
  const int align = device->SetTextAlign(TA_LEFT | TA_TOP);
  for (int i = 0; i < 2; ++i)
    device->TextOut(m_extremeBoxes[size_t(i)].left, m_extremeBoxes[size_t(i)].top, *texts[i]);
  device->SetTextAlign(align);
  device->SetBkColor(ground);
  device->SetBkMode(mode);
  dc->SelectFont(nullptr);
}

void COrvnFEMGraphWnd::DrawContent(TDoubleDC* dc)
{
  TAmbient& ambient = GetDrawData().GetAmbient();
  dc->SetShadingMode(ambient.GetShadingMode());
  dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
  if (dc->IsOpenGL()) {
    // A flat map drawn in order: the outline and the dome symbols lie at
    // the plates' depth and must still show over them.
    glDisable(GL_DEPTH_TEST);
  }
  TColorScale* scale = m_setting.GetSettingLegend();
  if (m_model) {
    const bool textured =
        dc->IsOpenGL() && scale && ShowsResult() && m_setting.PlateResultStyle.PlateDisplayMode == 0;
    if (textured) {
      // The band texture belongs to the context drawing now.
      scale->BuildTexture();
      scale->EnableTexture(1);
    }
    DrawPlates(dc);
    if (textured)
      scale->EnableTexture(0);
    if (m_planView && (m_planView->Flags & TOrvnViewSetting::kResultMesh))
      DrawMeshLines(dc);
    if (scale && m_area && ShowsResult() && dc->GetDC()) {
      const T2DRect rect = m_area->GetRect();
      const CPoint corner = GetViewState().WorldToWindow(T3DPoint(rect.x2, rect.y2, 0));
      scale->DrawScale(dc->GetDC(), CPoint{corner.x + kScaleGap, corner.y});
    }
  }
  if (m_area) {
    dc->GetDC()->SetBkMode(TRANSPARENT);
    // The outline and the dome symbols, thin dashed lines that leave the
    // colours readable and show where the ribs run.
    TOrvnViewSetting outline;
    outline.Flags = TOrvnViewSetting::kDomes;
    m_area->Draw(*dc, outline);
  }
  // The extremes last, over the mesh lines and the outline.
  if (m_model && ShowsResult() && m_hasExtremes)
    DrawExtremes(dc, scale);
  dc->EndDraw();
}

int COrvnFEMGraphWnd::GetReportRect(CRect& out)
{
  if (!m_area)
    return 0;
  const wxSize size = GetClientSize();
  out = CRect{0, 0, size.x + (m_setting.GetSettingLegend() ? GetScaleWidth() : 0), size.y};
  return 1;
}
