#include "slab/ui/PlanGraphWnd.h"

#include <cmath>

#include <wx/dcclient.h>
#include <wx/glcanvas.h>

#include "graphics/Ambient.h"
#include "graphics/DoubleDC.h"
#include "graphics/VolumeDC.h"
#include "platform/ui/WxDC.h"
#include "slab/Area.h"
#include "slab/InputLimits.h"
#include "slab/LabelLayout.h"
#include "slab/Load.h"
#include "slab/Model.h"
#include "slab/ViewSetting.h"

namespace {

// Texts and symbols are sized in pixels, so the extents depend on the
// scale: the fit repeats until the scale settles, or gives up.
constexpr double kScaleTolerance = 0.001;
constexpr int kMaxFitPasses = 20;
// The frame of a load off the slab: red (colours are 0xBBGGRR).
constexpr std::uint32_t kOffSlabColour = 0x0000FF;

} // namespace

// ------------------------------------------------------------ COrvnPlanWnd

int CreateSlabWindow(CGraphicWnd& window, wxWindow* parent, int id, const wxRect& rect, bool show)
{
  const T2DRect world(0, 0, 10, 6);
  const CRect r{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  if (!window.CreateGraphic(0, r, &world, parent, id, show))
    return 0;
  window.InitGraphic();
  return 1;
}

int COrvnPlanWnd::Create(wxWindow* parent, int id, const wxRect& rect, bool show)
{
  return CreateSlabWindow(*this, parent, id, rect, show);
}

void COrvnPlanWnd::BeginFrame(TDoubleDC* dc)
{
  TAmbient& ambient = GetDrawData().GetAmbient();
  dc->SetShadingMode(ambient.GetShadingMode());
  dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
}

void COrvnPlanWnd::GetDrawingExtents(T2DRect& out)
{
  wxClientDC client(this);
  CWxDC device(client, this);
  TViewState& view = GetViewState();
  T3DBox box;
  {
    TVolumeDC dc(&device, &view, &GetDrawData());
    view.MatrixMode(GL_MODELVIEW_MODE);
    view.PushMatrix();
    DrawContent(&dc);
    view.PopMatrix();
    box = dc.GetExtents();
  }
  if (IsBoxEmpty(box)) {
    out = GetWorldRect();
    return;
  }
  const double dx = (box.max.x - box.min.x) * 0.05, dy = (box.max.y - box.min.y) * 0.05;
  out = T2DRect(box.min.x - dx, box.min.y - dy, box.max.x + dx, box.max.y + dy);
}

void COrvnPlanWnd::Refit()
{
  m_fitPasses = 0;
  for (int pass = 0; pass < kMaxFitPasses; ++pass) {
    const double before = GetViewState().GetScaleX();
    T2DRect extents;
    GetDrawingExtents(extents);
    SetWorldWindow(&extents);
    ++m_fitPasses;
    if (std::fabs(GetViewState().GetScaleX() - before) < kScaleTolerance)
      break;
  }
}

void COrvnPlanWnd::FitArea(const TOrvnArea* area)
{
  const wxSize size = GetClientSize();
  GetViewState().SetViewport(size.x, size.y);
  m_fitPasses = 0;
  if (area) {
    const T2DRect rect = area->GetRect();
    SetWorldWindow(&rect);
  }
  if (size.x > 0 && size.y > 0)
    Refit();
  if (GetCanvas())
    GetCanvas()->Refresh(false);
}

void COrvnPlanWnd::OnSize(int cx, int cy)
{
  CGraphicWnd::OnSize(cx, cy);
  GetViewState().SetViewport(cx > 0 ? cx : 1, cy > 0 ? cy : 1);
  if (cx > 0 && cy > 0)
    Refit();
}

// ----------------------------------------------------------- COrvnGraphWnd

COrvnGraphWnd::COrvnGraphWnd(TOrvnViewSetting* view) : m_viewSetting(view) {}

void COrvnGraphWnd::SetModel(const TOrvnModel* model)
{
  m_model = model;
  FitToModel();
}

void COrvnGraphWnd::FitToModel()
{
  m_area = m_model ? &m_model->Area : nullptr;
  m_racks = m_model ? &m_model->Loads[TOrvnModel::kRackList] : nullptr;
  m_wheels = m_model ? &m_model->Loads[TOrvnModel::kWheelList] : nullptr;
  FitArea(m_area);
}

void COrvnGraphWnd::DrawContent(TDoubleDC* dc)
{
  BeginFrame(dc);
  if (m_area && m_viewSetting) {
    m_area->Draw(*dc, *m_viewSetting);
    TLabelPlacer placed;
    m_viewSetting->PlacedLabels = &placed;
    if (m_racks && (m_viewSetting->Flags & TOrvnViewSetting::kRacks))
      for (const auto& load : *m_racks)
        load->Draw(*dc, *m_viewSetting);
    if (m_wheels && (m_viewSetting->Flags & TOrvnViewSetting::kWheels))
      for (const auto& load : *m_wheels)
        load->Draw(*dc, *m_viewSetting);
    m_viewSetting->PlacedLabels = nullptr;
    // A load that does not stand wholly on the slab (a leg's base plate or
    // a tyre print past its edge) is framed in red: it cannot be solved.
    if (m_model) {
      const int shown[2] = {TOrvnViewSetting::kRacks, TOrvnViewSetting::kWheels};
      for (const TOrvnLoadOffSlab& off : FindLoadsOffSlab(*m_model)) {
        if (!(m_viewSetting->Flags & shown[off.list]))
          continue;
        T2DRect rect;
        m_model->Loads[size_t(off.list)][off.index]->GetStandingRect(rect);
        dc->SetStyle(kOffSlabColour, 0, 2);
        dc->DrawRect(rect.GetMinCorner(), rect.GetMaxCorner());
      }
      dc->SetStyle(0xFF000000, 0, 0);
    }
  }
  dc->EndDraw();
}

int COrvnGraphWnd::GetReportRect(CRect& out)
{
  const wxSize size = GetClientSize();
  out = CRect{0, 0, size.x, size.y};
  return 1;
}

// ------------------------------------------------------- COrvnLoadGraphWnd

COrvnLoadGraphWnd::COrvnLoadGraphWnd(TOrvnViewSetting* view)
{
  if (!view) {
    m_ownSetting = std::make_unique<TOrvnViewSetting>();
    m_ownSetting->Flags = kLoadPreviewFlags;
    view = m_ownSetting.get();
  }
  m_viewSetting = view;
}

COrvnLoadGraphWnd::~COrvnLoadGraphWnd() = default;

void COrvnLoadGraphWnd::SetArea(const TOrvnArea* area)
{
  m_area = area;
  FitArea(area);
}

void COrvnLoadGraphWnd::SetViewFlags(int flags)
{
  m_viewSetting->Flags = flags;
}

void COrvnLoadGraphWnd::Redraw()
{
  if (GetCanvas())
    GetCanvas()->Refresh(false);
}

void COrvnLoadGraphWnd::DrawContent(TDoubleDC* dc)
{
  BeginFrame(dc);
  TOrvnViewSetting& view = *m_viewSetting;
  if (m_area)
    m_area->Draw(*dc, view);
  // The other loads are never the current one, whatever their index in
  // their list; the load being edited is drawn once, last, not grey.
  const int current = view.CurrentLoad;
  TLabelPlacer placed;
  view.PlacedLabels = &placed;
  if (m_model) {
    view.CurrentLoad = -2;
    for (const auto& list : m_model->Loads)
      for (const auto& load : list)
        if (load.get() != m_load)
          load->Draw(*dc, view);
  }
  if (m_load) {
    const int flags = view.Flags;
    view.Flags &= ~TOrvnViewSetting::kGreyLoads;
    view.CurrentLoad = m_load->ListIndex;
    m_load->Draw(*dc, view);
    view.Flags = flags;
  }
  view.CurrentLoad = current;
  view.PlacedLabels = nullptr;
  dc->EndDraw();
}

// ------------------------------------------------------------------------

namespace {

IOrvnLoadPreview* MakeLoadGraphWindow(wxWindow* parent, const wxRect& rect)
{
  auto* window = new COrvnLoadGraphWnd;
  // The picture frame's dialog holds the model whose other loads are shown.
  for (wxWindow* w = parent; w; w = w->GetParent())
    if (auto* dialog = dynamic_cast<CDlgTypeLoad*>(w)) {
      window->SetModel(&dialog->GetModel());
      break;
    }
  if (!window->Create(parent, 100, rect)) {
    delete window;
    return nullptr;
  }
  return window;
}

} // namespace

void InstallLoadGraphWindow()
{
  SetLoadPreviewFactory(&MakeLoadGraphWindow);
}
