/*
 * Draws one cross-section under a stack of tables laid out in a rectangle tree. For each drawing,
 * BuildLayout works out sizes from the zoom, builds the tables in order from top to bottom and has
 * StackTables cut a strip of the window for each. DrawContent then draws the tables that got a
 * strip, and DrawSection fits the shape into the free rectangle. The tables belong to m_tables,
 * while m_nodes and m_free only point into the tree, so all of them must be renewed together.
 */
#include "steel/ui/GraphSectionWnd2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/dcclient.h>
#include <wx/glcanvas.h>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/ModelFem.h"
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

std::string TrimLeft(const std::string& s)
{
  const size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}

} // namespace

// Fills each line greedily and keeps the order of the texts. With width 10 and texts 4, 5 and 3
// wide, the first two share a line (9) and the third starts a new one, as 12 is too much. A line
// exactly as wide as the limit does not fit. Texts are joined without a separator, so any gap must
// be part of them; it is trimmed at the start of a line.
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

// Static, so one value serves the force texts of every window of this class.
std::uint32_t CGraphSectionWnd2::s_dimmedColour = 0x808080;

CGraphSectionWnd2::CGraphSectionWnd2() : TSectionWindowState(0x7A02)
{
  InstallSectionHandlers(*this, 1, true, [this](TBeam* beam, double x) { SetBeamAndFit(beam, x); });
}

CGraphSectionWnd2::~CGraphSectionWnd2() = default;

TSection* CGraphSectionWnd2::GetSection()
{
  return BeamOrOwnSection();
}

double CGraphSectionWnd2::GetAbscissa()
{
  return PositionAbscissa();
}

void CGraphSectionWnd2::GetResultComponent(std::string& quantity, double forces[6])
{
  NoResultComponent(quantity, forces);
}

void CGraphSectionWnd2::SetBeamAndFit(TBeam* beam, double)
{
  if (beam)
    m_beam = beam;
  FitSectionWindow(*this, GetSection(), [this](T2DRect& r) { GetDrawingExtents(r); });
}

int CGraphSectionWnd2::WriteDxf(const std::string& path, std::string& error)
{
  return WriteSectionDxf(*this, path, 1, m_fitDivisor, error);
}

void CGraphSectionWnd2::DrawGlobalAxes(TDoubleDC* dc)
{
  // The font name comes from the cell format that BuildLayout fills in, so the layout has to be
  // built before the axes are drawn.
  if (m_beam && GetSection())
    DrawBeamGlobalAxes(dc, *m_beam, m_cellFormat.fontName);
}

void CGraphSectionWnd2::SetSection(TSection* section, double angle)
{
  m_section = section;
  m_angle = angle;
}

double CGraphSectionWnd2::GetSectionAngle()
{
  // A beam's roll angle comes first, then the angle given with the section. There 0 means no angle
  // was given, and the section's principal angle is used. The result is in radians; DrawSection
  // converts it to degrees.
  if (m_beam)
    return m_beam->GetRollAngle();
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

// Returns null for a table that found no room in the window; DrawContent then leaves it out.
TTreeRectNode* CGraphSectionWnd2::GetTableNode(const TCADTable* table) const
{
  const auto it = m_nodes.find(table);
  return it == m_nodes.end() ? nullptr : it->second;
}

const T2DRect& CGraphSectionWnd2::GetFreeRect() const
{
  // The reference points into the tree or the window rectangle and holds only until the next
  // BuildLayout. With no table placed, the whole root is free.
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
  // Measured as drawn: the drawing shows no principal axes.
  MeasureSectionDrawing(
      *this, *section, GetLabelHeight(1.0), GetSectionAngle(), m_flags & ~kLocalAxes,
      [this](TVolumeDC& dc) { MeasureExtras(dc); }, out);
}

void CGraphSectionWnd2::OnSize(int cx, int cy)
{
  CGraphicWnd::OnSize(cx, cy);
  GetViewState().SetViewport(cx > 0 ? cx : 1, cy > 0 ? cy : 1);
  if (GetSection() && cx > 0 && cy > 0)
    FitSectionView(*this, [this](T2DRect& r) { GetDrawingExtents(r); });
}

// Runs the resize path again with the current size, for when the contents change but the window
// does not.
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
    // Has to come first: it sets the tables, their nodes, the cell format and the free rectangle
    // that the steps below read.
    BuildLayout(dc);
    // Skips the empty slots of switched-off tables and those without a node. DrawAt gets the upper
    // left corner of the strip.
    for (const auto& table : m_tables)
      if (TTreeRectNode* node = table ? GetTableNode(table.get()) : nullptr)
        table->DrawAt(dc, T2DPoint(node->m_rect.x1, node->m_rect.y2));
    if (m_flags & kSection)
      DrawSection(dc);
  } else {
    DrawNoSection(dc);
  }
  // Lets go of the table font before the next BuildLayout deletes it.
  dc->SelectFont(nullptr);
  dc->EndDraw();
}

void CGraphSectionWnd2::BuildLayout(TDoubleDC* dc)
{
  // The keys are addresses of tables and the values are tree nodes, and both are replaced below,
  // so old entries would dangle.
  m_nodes.clear();
  TViewState* view = dc->GetViewState();
  m_margin = 3 * view->GetScaleX();
  m_window = view->GetVisibleRect();
  m_tableWidth = m_window.GetWidth() - 2 * m_margin;
  m_cellFormat.fontName = "Courier New";
  m_cellFormat.fontKind = TTextFont::kindGdi;
  // The font is smaller than the row by the factor 1.2, so that a row comes out at 15 pixels. At
  // 0.01 units per pixel the height is 0.125 and the row 0.15.
  m_cellFormat.height = kRowPixels * view->GetScaleY() / 1.2;
  m_rowHeight = 1.2 * m_cellFormat.height;
  m_tableFont = std::make_unique<TTextFont>();
  m_tableFont->Create(m_cellFormat.fontName, m_cellFormat.fontKind, m_cellFormat.height, view->GetScaleY(),
                      0.0, 0x30000);
  // Points into the old tree, so it is cleared before the root is replaced.
  m_free = nullptr;
  m_tree.SetRoot(m_window);
  m_tables.clear();
  if (!m_beam)
    m_flags &= ~kHeader;
  // The order of these calls is the order of the tables from top to bottom. Here each one adds
  // exactly one entry, null when there is nothing to show, so a table keeps its index whatever is
  // switched off.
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
  // Cuts the remaining node again and again: the upper piece goes to the table, the lower one is
  // cut next. With the root's top at 4 and tables 0.15 and 0.45 high, the cuts lie at 3.85 and
  // 3.4.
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
  // Without a single cut the root has no children and m_free stays null, which GetFreeRect answers
  // with the whole root.
  if (!root->m_children.empty())
    m_free = root->m_children.back().get();
}

// The returned pointer stays valid while further tables are added, because the vector moves only
// the owning pointers; the next BuildLayout ends its life. The table font is left selected for
// measuring.
TCADTable* CGraphSectionWnd2::AddTable(TDoubleDC* dc)
{
  auto table = std::make_unique<TCADTable>();
  table->m_defaultFormat.Assign(m_cellFormat);
  dc->SelectFont(m_tableFont.get());
  m_tables.push_back(std::move(table));
  return m_tables.back().get();
}

int CGraphSectionWnd2::BuildHeaderTable(TDoubleDC* dc)
{
  if (!(m_flags & kHeader) || !m_beam) {
    m_tables.push_back(nullptr);
    return 1;
  }
  std::string text = FormatBeamHeader(*m_beam, GetAbscissa());
  if (m_displayMode == 1)
    text = "Grp.: " + BeamPartName(*m_beam) + text;
  TCADTable* table = AddTable(dc);
  table->SetGrid({m_tableWidth}, {m_rowHeight});
  table->GetCellAt(0, 0)->m_text = TrimLeft(text);
  return 1;
}

std::string CGraphSectionWnd2::GetCaseName()
{
  // An empty name is the normal answer outside display mode 1, for case index -1 and when the
  // model, its manager or the case is absent. BuildForcesTable then drops the name column.
  if (m_displayMode != 1 || m_position.caseIndex == -1)
    return {};
  TModelFem* model = GetCurrentModelFem();
  TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  const TGenLoadCase* c = cases ? cases->GetCase(m_position.caseIndex) : nullptr;
  return c ? TCombiManager::GetCaseDisplayName(*c) : std::string();
}

int CGraphSectionWnd2::BuildForcesTable(TDoubleDC* dc)
{
  if (!(m_flags & kForces)) {
    m_tables.push_back(nullptr);
    return 1;
  }
  const std::string caseName = GetCaseName();
  // Serves both as a flag and as the number of columns before the forces. With a table 3 wide and
  // rows of 0.15, the name takes 0.45 and each force column 1.275.
  const int first = caseName.empty() ? 0 : 1;
  std::vector<double> widths;
  if (first) {
    const double nameWidth = 3 * m_rowHeight;
    widths = {nameWidth, (m_tableWidth - nameWidth) / 2, (m_tableWidth - nameWidth) / 2};
  } else {
    widths = {m_tableWidth / 2, m_tableWidth / 2};
  }
  TCADTable* table = AddTable(dc);
  table->SetGrid(widths, std::vector<double>(3, m_rowHeight));
  table->SetBorders(0, 0, 2, int(widths.size()) - 1, 15);
  if (first) {
    // The case name spans all three rows beside the forces, so its text and format belong to the
    // merged cell at the top.
    table->MergeCells(0, 0, 2, 0);
    TMergeCell* name = table->GetCellAt(0, 0);
    name->m_text = caseName;
    table->GetCellFormat(name)->alignment = 0x2E;
    table->SetBorders(0, 0, 2, 0, 15);
  }
  const std::vector<TForceText> texts = FormatSectionForces(m_position);
  for (int i = 0; i < 6; ++i) {
    TMergeCell* cell = table->GetCellAt(kForceCell[i][0], first + kForceCell[i][1]);
    cell->m_text = texts[size_t(i)].text;
    cell->m_colour = texts[size_t(i)].zeroed ? s_dimmedColour : 0xFF000000;
  }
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
  // Needs a section with a region and does not check for it; DrawContent builds the layout only
  // after that test.
  TRegion* region = GetSection()->GetRegion();
  const std::vector<std::string> texts = FormatRegionDimensions(*region);
  std::vector<std::string> lines{region->GetTypeName()};
  if (dc->GetViewState()->GetScaleX() > 0) {
    // BuildLayout creates this font without selecting it, and with the tables above switched off
    // nothing else has done so. Measuring with another font would break the lines in the wrong
    // places.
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
  // Lines come first, each merged across both columns, then the name and value rows. Two lines and
  // three properties make five rows, with the properties in rows 2 to 4.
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
  return FormatSectionProperties(*GetSection());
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
  // The extents are measured with the section already turned, so they compare directly with the
  // free rectangle. The larger ratio decides, and 1.2 leaves a margin around the drawing.
  const double k = std::max(b.GetWidth() / a.GetWidth(), b.GetHeight() / a.GetHeight());
  if (!(k > 0) || !std::isfinite(k))
    return;
  const double s = 1 / (1.2 * k);
  m_fitDivisor = 1.2 * k;
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  TTrfMatrix& m = view->GetCurrentMatrix();
  // The order matters: points are scaled, then turned, then moved. The centre of b needs only the
  // scale, as b is already measured in turned axes.
  m.Translate((a.x1 + a.x2) / 2 - s * (b.x1 + b.x2) / 2, (a.y1 + a.y2) / 2 - s * (b.y1 + b.y2) / 2, 0);
  m.Rotate(GetSectionAngle() * 180 / M_PI, T3DPoint(0, 0, 1));
  m.Scale(s, s, 1);
  std::string& face = GetDimensionSettings().fontFace;
  // The font face is shared by all dimension texts, so a copy is kept and put back at the end;
  // face is a reference and changes with the setting.
  const std::string keptFace = face;
  face = m_cellFormat.fontName;
  // No principal axes here.
  const unsigned kept = m_flags & kLocalAxes;
  m_flags &= ~kLocalAxes;
  std::string quantity;
  double forces[6];
  GetResultComponent(quantity, forces);
  // The angle is 0 because the matrix already turns the section; passing it here would turn it
  // twice.
  section->Draw(*dc, GetLabelHeight(s), 0.0, int(m_flags), quantity, forces);
  if (m_flags & kGlobalAxes)
    DrawGlobalAxes(dc);
  m_flags |= kept;
  DrawSectionExtras(dc);
  face = keptFace;
  view->PopMatrix();
}

double CGraphSectionWnd2::GetLabelHeight(double scale)
{
  // Dividing by the scale cancels the matrix that enlarges the text later. With 0.01 units per
  // pixel and a scale of 4 the height is 0.03, drawn as 0.12, which is 12 pixels.
  return kLabelPixels * GetViewState().GetScaleX() / scale;
}

void CGraphSectionWnd2::DrawNoSection(TDoubleDC* dc)
{
  // Uses the world rectangle because no layout is built on this path, and the free rectangle could
  // still be that of an earlier drawing.
  DrawSectionPlaceholder(dc, GetWorldRect(), m_cellFormat.fontName);
}
