#include "steel/ui/GraphSectionWnd2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/dcclient.h>
#include <wx/glcanvas.h>

#include "foundation/Units.h"
#include "graphics/Ambient.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "platform/ui/WxDC.h"
#include "sections/Region.h"
#include "sections/Section.h"

namespace {

// Table text is 15 pixels a row.
constexpr double kRowPixels = 15;
// Dimension texts of the section keep this size in pixels in any unit.
constexpr double kLabelPixels = 12;
// The refit stops when the scale changes less than this (in display lengths).
constexpr double kScaleTolerance = 0.001;
constexpr int kMaxFitPasses = 20;

std::string TrimLeft(const std::string& s)
{
  const size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string Trim(const std::string& s)
{
  std::string t = TrimLeft(s);
  const size_t last = t.find_last_not_of(" \t");
  return last == std::string::npos ? std::string() : t.substr(0, last + 1);
}

} // namespace

std::vector<std::string> PackTextLines(const std::vector<std::string>& texts, double width,
                                       const std::function<double(const std::string&)>& measure)
{
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < texts.size()) {
    std::string line;
    while (i < texts.size() && measure(line + texts[i]) < width)
      line += texts[i++];
    // A text too wide for any line still moves on: on a line of its own.
    if (line.empty())
      line = texts[i++];
    lines.push_back(TrimLeft(line));
  }
  return lines;
}

CGraphSectionWnd2::CGraphSectionWnd2() = default;

CGraphSectionWnd2::~CGraphSectionWnd2() = default;

void CGraphSectionWnd2::SetSection(TSection* section, double angle)
{
  m_section = section;
  m_angle = angle;
}

double CGraphSectionWnd2::GetSectionAngle()
{
  TSection* section = GetSection();
  if (!section || !section->GetRegion())
    return 0.0;
  return m_angle != 0.0 ? m_angle : section->GetPrincipalAngle();
}

int CGraphSectionWnd2::GetReportRect(CRect& out)
{
  out = CRect{0, 0, 320, 400};
  return 1;
}

TTreeRectNode* CGraphSectionWnd2::GetTableNode(const TCADTable* table) const
{
  const auto it = m_nodes.find(table);
  return it == m_nodes.end() ? nullptr : it->second;
}

const T2DRect& CGraphSectionWnd2::GetFreeRect() const
{
  if (m_free)
    return m_free->m_rect;
  return m_tree.GetRoot() ? m_tree.GetRoot()->m_rect : m_window;
}

void CGraphSectionWnd2::GetDrawingExtents(T2DRect& out)
{
  TSection* section = GetSection();
  out = GetWorldRect();
  if (!section || !section->GetRegion())
    return;
  wxClientDC client(this);
  CWxDC device(client, this);
  TViewState& view = GetViewState();
  TVolumeDC dc(&device, &view, &GetDrawData());
  dc.BeginDraw();
  view.MatrixMode(GL_MODELVIEW_MODE);
  view.PushMatrix();
  // Measured as drawn: the drawing shows no principal axes.
  section->Draw(dc, GetLabelHeight(1.0), GetSectionAngle(), int(m_flags & ~kLocalAxes));
  MeasureExtras(dc);
  view.PopMatrix();
  const T3DBox& box = dc.GetExtents();
  if (!IsBoxEmpty(box))
    out = T2DRect(box.min.x, box.min.y, box.max.x, box.max.y);
}

void CGraphSectionWnd2::OnSize(int cx, int cy)
{
  CGraphicWnd::OnSize(cx, cy);
  GetViewState().SetViewport(cx > 0 ? cx : 1, cy > 0 ? cy : 1);
  if (!GetSection() || cx <= 0 || cy <= 0)
    return;
  const double tolerance = kScaleTolerance * GetDisplayUnitFactor(uqLength);
  for (int pass = 0; pass < kMaxFitPasses; ++pass) {
    const double before = GetViewState().GetScaleX();
    T2DRect extents;
    GetDrawingExtents(extents);
    SetWorldWindow(&extents);
    if (std::fabs(GetViewState().GetScaleX() - before) < tolerance)
      break;
  }
}

void CGraphSectionWnd2::Refit()
{
  const wxSize size = GetClientSize();
  OnSize(size.x, size.y);
}

void CGraphSectionWnd2::DrawContent(TDoubleDC* dc)
{
  if (dc->GetDC())
    dc->GetDC()->SetBkMode(TRANSPARENT);
  TAmbient& ambient = GetDrawData().GetAmbient();
  dc->SetShadingMode(ambient.GetShadingMode());
  dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
  TSection* section = GetSection();
  if (section && section->GetRegion()) {
    BuildLayout(dc);
    for (const auto& table : m_tables)
      if (TTreeRectNode* node = table ? GetTableNode(table.get()) : nullptr)
        table->DrawAt(dc, T2DPoint(node->m_rect.x1, node->m_rect.y2));
    if (m_flags & kSection)
      DrawSection(dc);
  } else {
    DrawNoSection(dc);
  }
  dc->SelectFont(nullptr);
  dc->EndDraw();
}

void CGraphSectionWnd2::BuildLayout(TDoubleDC* dc)
{
  m_nodes.clear();
  TViewState* view = dc->GetViewState();
  m_margin = 3 * view->GetScaleX();
  m_window = view->GetVisibleRect();
  m_tableWidth = m_window.GetWidth() - 2 * m_margin;
  m_cellFormat.fontName = "Courier New";
  m_cellFormat.fontKind = TTextFont::kindGdi;
  m_cellFormat.height = kRowPixels * view->GetScaleY() / 1.2;
  m_rowHeight = 1.2 * m_cellFormat.height;
  m_tableFont = std::make_unique<TTextFont>();
  m_tableFont->Create(m_cellFormat.fontName, m_cellFormat.fontKind, m_cellFormat.height, view->GetScaleY(), 0.0,
                      0x30000);
  m_free = nullptr;
  m_tree.SetRoot(m_window);
  m_tables.clear();
  BuildHeaderTable(dc);
  BuildForcesTable(dc);
  BuildPropertiesTable(dc);
  BuildStressTable(dc);
  BuildExtraTable(dc);
  StackTables(dc);
}

void CGraphSectionWnd2::StackTables(TDoubleDC*)
{
  TTreeRectNode* root = m_tree.GetRoot();
  if (!root)
    return;
  TTreeRectNode* node = root;
  double y = root->m_rect.y2;
  for (const auto& table : m_tables) {
    if (!table)
      continue;
    y += table->GetSize().y; // the height is negative
    TTreeRectNode* pieces[4] = {};
    if (!m_tree.SplitNode(node, T2DPoint(0, y), 1, pieces) || !pieces[0] || !pieces[1])
      break; // no room left under the tables
    m_nodes[table.get()] = pieces[0];
    node = pieces[1];
  }
  if (!root->m_children.empty())
    m_free = root->m_children.back().get();
}

TCADTable* CGraphSectionWnd2::AddTable(TDoubleDC* dc)
{
  auto table = std::make_unique<TCADTable>();
  table->m_defaultFormat.Assign(m_cellFormat);
  dc->SelectFont(m_tableFont.get());
  m_tables.push_back(std::move(table));
  return m_tables.back().get();
}

int CGraphSectionWnd2::BuildHeaderTable(TDoubleDC*)
{
  // The header names a beam; this window shows sections alone.
  m_flags &= ~kHeader;
  m_tables.push_back(nullptr);
  return 1;
}

int CGraphSectionWnd2::BuildForcesTable(TDoubleDC*)
{
  // Forces belong to a beam's section position, which this window lacks.
  m_tables.push_back(nullptr);
  return 1;
}

int CGraphSectionWnd2::BuildStressTable(TDoubleDC*)
{
  m_tables.push_back(nullptr);
  return 1;
}

int CGraphSectionWnd2::BuildExtraTable(TDoubleDC*)
{
  m_tables.push_back(nullptr);
  return 1;
}

std::vector<std::string> CGraphSectionWnd2::BuildHeaderLines(TDoubleDC* dc)
{
  TRegion* region = GetSection()->GetRegion();
  const double f = GetDisplayUnitFactor(uqLength);
  const int decimals = GetUnitDecimals() + 1;
  std::vector<std::string> texts;
  for (int i = 0; i < 6; ++i) {
    const double value = region->GetDimension(i);
    const std::string name = Trim(region->GetParameterName(i));
    if (value == 0 || name.empty())
      continue;
    char number[64];
    std::snprintf(number, sizeof number, "%.*f", decimals, value * f);
    texts.push_back("  " + name + " = " + number);
  }
  std::vector<std::string> lines{region->GetTypeName()};
  if (dc->GetViewState()->GetScaleX() > 0) {
    dc->SelectFont(m_tableFont.get());
    const auto measure = [dc](const std::string& text) {
      T2DPoint size;
      dc->GetTextExtent(size, text);
      return size.x;
    };
    for (std::string& line : PackTextLines(texts, m_tableWidth, measure))
      lines.push_back(std::move(line));
  }
  return lines;
}

TCADTable* CGraphSectionWnd2::FillPropertyTable(TDoubleDC* dc, const std::vector<std::string>& lines,
                                                const std::vector<std::pair<std::string, std::string>>& rows,
                                                int valueAlignment)
{
  TCADTable* table = AddTable(dc);
  const int n = int(lines.size()), m = int(rows.size());
  table->SetGrid({m_tableWidth / 2, m_tableWidth / 2}, std::vector<double>(size_t(n + m), m_rowHeight));
  for (int i = 0; i < n; ++i) {
    table->MergeCells(i, 0, i, 1);
    table->GetCellAt(i, 0)->m_text = lines[size_t(i)];
  }
  for (int j = 0; j < m; ++j) {
    table->GetCellAt(n + j, 0)->m_text = rows[size_t(j)].first;
    TMergeCell* value = table->GetCellAt(n + j, 1);
    value->m_text = rows[size_t(j)].second;
    table->GetCellFormat(value)->alignment = valueAlignment;
  }
  // The block of lines and the block of properties, one line between them.
  table->SetBorders(0, 0, n, 0, 15);
  table->SetBorders(n, 0, n + m - 1, 1, 15);
  return table;
}

std::vector<std::pair<std::string, std::string>> CGraphSectionWnd2::GetSectionPropertyRows()
{
  TSection* section = GetSection();
  TNumFormat exponent;
  exponent.flags = NF_EXPONENT;
  auto value = [&](double v) {
    std::string text;
    CNumString(v).Format(text, &exponent);
    return " = " + text;
  };
  return {{" Area", value(section->GetArea() * GetDisplayUnitFactor(uqArea))},
          {" I11", value(section->GetI11() * GetDisplayUnitFactor(uqInertia))},
          {" I22", value(section->GetI22() * GetDisplayUnitFactor(uqInertia))}};
}

int CGraphSectionWnd2::BuildPropertiesTable(TDoubleDC* dc)
{
  if (!(m_flags & kProperties))
    m_tables.push_back(nullptr);
  else
    FillPropertyTable(dc, BuildHeaderLines(dc), GetSectionPropertyRows(), 0x28);
  return 1;
}

void CGraphSectionWnd2::DrawSection(TDoubleDC* dc)
{
  TSection* section = GetSection();
  const T2DRect a = GetFreeRect();
  T2DRect b;
  GetDrawingExtents(b);
  const double k = std::max(b.GetWidth() / a.GetWidth(), b.GetHeight() / a.GetHeight());
  if (!(k > 0) || !std::isfinite(k))
    return;
  const double s = 1 / (1.2 * k);
  m_fitDivisor = 1.2 * k;
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  TTrfMatrix& m = view->GetCurrentMatrix();
  m.Translate((a.x1 + a.x2) / 2 - s * (b.x1 + b.x2) / 2, (a.y1 + a.y2) / 2 - s * (b.y1 + b.y2) / 2, 0);
  m.Rotate(GetSectionAngle() * 180 / M_PI, T3DPoint(0, 0, 1));
  m.Scale(s, s, 1);
  std::string& face = GetDimensionSettings().fontFace;
  const std::string keptFace = face;
  face = m_cellFormat.fontName;
  // No principal axes here.
  const unsigned kept = m_flags & kLocalAxes;
  m_flags &= ~kLocalAxes;
  section->Draw(*dc, GetLabelHeight(s), 0.0, int(m_flags));
  m_flags |= kept;
  DrawSectionExtras(dc);
  face = keptFace;
  view->PopMatrix();
}

double CGraphSectionWnd2::GetLabelHeight(double scale)
{
  return kLabelPixels * GetViewState().GetScaleX() / scale;
}

void CGraphSectionWnd2::DrawNoSection(TDoubleDC* dc)
{
  const T2DRect& w = GetWorldRect();
  const double cx = (w.x1 + w.x2) / 2, cy = (w.y1 + w.y2) / 2;
  static const double outline[12][2] = {{-0.7, -0.8}, {0.7, -0.8},  {0.7, -0.7},  {0.1, -0.6},
                                        {0.1, 0.6},   {0.7, 0.7},   {0.7, 0.8},   {-0.7, 0.8},
                                        {-0.7, 0.7},  {-0.1, 0.6},  {-0.1, -0.6}, {-0.7, -0.7}};
  T2DPoint points[12];
  for (int i = 0; i < 12; ++i)
    points[i] = T2DPoint(cx + w.GetWidth() / 2 * outline[i][0], cy + w.GetHeight() / 2 * outline[i][1]);
  dc->FillPolygon2D(points, 12);
  TTextFont font;
  font.Create("Courier New", TTextFont::kindGdi, 10 * dc->GetViewState()->GetScaleY(), dc->GetViewState()->GetScaleY(),
              0.0, 0x30000);
  dc->SelectFont(&font);
  dc->SetTextAlign(6);
  dc->DrawText(T3DPoint(cx, cy, 0), "Sezione NonStandard");
  dc->SelectFont(nullptr);
}
