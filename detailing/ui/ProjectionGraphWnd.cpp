/*
 * Draws the construction drawing of one beam into the window's own draw data and turns it into a
 * picture. UpdateDrawing prepares styles and settings, lets the builder work on the entity and
 * then frames the result, so the entity must be set before InitGraphic. DrawContent paints the
 * built part for the screen and for the measuring context alike, which keeps the frame in step
 * with what is shown. The report reaches the same path through a temporary window.
 */
#include "detailing/ui/ProjectionGraphWnd.h"

#include <wx/dcclient.h>
#include <wx/frame.h>

#include "beams/ConcreteBeam.h"
#include "detailing/ConcreteProjectPart.h"
#include "graphics/DoubleDC.h"
#include "graphics/VolumeDC.h"
#include "materials/CalculationReport.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"

wxIMPLEMENT_DYNAMIC_CLASS(CProjectionGraphWnd, CGraphicWnd);

CProjectionGraphWnd::CProjectionGraphWnd()
{
  ViewSetting.Reset();
}

CProjectionGraphWnd::~CProjectionGraphWnd() = default;

int CProjectionGraphWnd::InitGraphic()
{
  return UpdateDrawing();
}

int CProjectionGraphWnd::UpdateDrawing()
{
  CGraphicWnd::InitGraphic();
  SetOpenGLRouting(false);
  TDrawData& data = GetDrawData();
  data.GetAmbient().SetBackgroundColor(0xFFFFFF);
  data.GetAmbient().SetForegroundColor(0);

  ViewSetting.Reset();
  // Cleared after Reset, which would restore the default flags, and before the builder receives
  // the settings.
  ViewSetting.DrawFlags &= ~CConcreteViewSetting::DRAW_SUPPORT_MARKS;
  Builder.SetupDrawing(&ViewSetting, &data);
  // Lines, extension lines and texts in the foreground: dimension texts
  // in the styles' own yellow and cyan vanish on a white picture.
  for (const auto& style : data.QuoteStyles().items)
    style->SetColors(CLR_FOREGROUND, CLR_FOREGROUND, CLR_FOREGROUND);
  for (const auto& layer : data.Layers().items)
    layer->m_colour = CLR_FOREGROUND;
  // The section cuts keep the colours they were made with.
  ViewSetting.Style.SetLayerColours(CLR_FOREGROUND);

  int built = 0;
  {
    // The inner scope releases this client context before ZoomToExtents opens its own on the same
    // window.
    wxClientDC client(this);
    CWxDC device(client, this);
    TDoubleDC dc(&device, &GetViewState(), &data, nullptr);
    built = Builder.Build(Entity, &dc, 0);
  }
  ZoomToExtents();
  return built;
}

void CProjectionGraphWnd::DrawContent(TDoubleDC* dc)
{
  TAmbient& ambient = GetDrawData().GetAmbient();
  dc->SetShadingMode(ambient.GetShadingMode());
  dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
  if (CDC* device = dc->GetDC())
    device->SetBkMode(TRANSPARENT);
  dc->SetStyle(CLR_FOREGROUND, 0, 0);
  ViewSetting.Style.SetLayerColours(CLR_FOREGROUND);
  if (TConcreteProjectPart* part = Builder.GetProjectPart())
    part->DrawMarker(dc, -1, ViewSetting);
  dc->EndDraw();
}

void CProjectionGraphWnd::ZoomToExtents()
{
  T3DBox box;
  {
    wxClientDC client(this);
    CWxDC device(client, this);
    TViewState& view = GetViewState();
    TVolumeDC dc(&device, &view, &GetDrawData());
    DrawContent(&dc);
    // The extents are read after DrawContent has run, since the volume context gathers them from
    // what is drawn.
    box = dc.GetExtents();
  }
  // With nothing drawn the box is empty and the old world window stays; only the repaint follows.
  if (!IsBoxEmpty(box)) {
    T2DRect world(box.min.x, box.min.y, box.max.x, box.max.y);
    world.InflateByFraction(0.1);
    SetWorldWindow(&world);
  }
  Refresh(true);
}

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 400;

class CProjectionReportPictures : public IReportProjectionPictures {
public:
  bool WriteProjectionPicture(CObject& object, const CRect&, std::string& rtf) override
  {
    return ::WriteProjectionPicture(object, rtf);
  }
};

} // namespace

bool WriteProjectionPicture(CObject& object, std::string& rtf)
{
  auto* beam = dynamic_cast<TConcreteBeam*>(&object);
  if (!beam || !beam->GetPart())
    return false;
  wxWindow* parent = AfxGetMainWnd();
  wxFrame* host = nullptr;
  if (!parent)
    parent = host = new wxFrame(nullptr, wxID_ANY, "");
  // Creation by class name relies on the wxIMPLEMENT_DYNAMIC_CLASS entry above.
  auto* window = static_cast<CProjectionGraphWnd*>(wxCreateDynamicObject("CProjectionGraphWnd"));
  bool written = false;
  window->SetEntity(beam);
  const T2DRect world(0, 0, 10, 10);
  if (window->CreateGraphic(0, CRect{0, 0, kPictureWidth, kPictureHeight}, &world, parent, 100, false) &&
      window->InitGraphic())
    written = window->WriteRtfPicture(rtf, 0.5, 1, CRect{0, 0, kPictureWidth, kPictureHeight}) == 1;
  // The child goes before the frame that was made only to be its parent.
  window->Destroy();
  if (host)
    host->Destroy();
  return written;
}

void InstallProjectionReportPictures()
{
  // Static because the report keeps a pointer to it after this function returns.
  static CProjectionReportPictures pictures;
  SetReportProjectionPictures(&pictures);
}
