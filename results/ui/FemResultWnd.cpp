/*
 * Shows a finite-element model with the chosen results in an OpenGL window. SetModel resets the
 * choice and fits the view, OnResultDialog lets the user choose and passes the answer to
 * ApplyResultChoice, and drawing then reads everything from the window's own view setting. Code
 * that touches the setting's legend runs between MakeGLCurrent and ReleaseGLContext.
 */
#include "results/ui/FemResultWnd.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

#include "femodel/Beam.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/Units.h"
#include "graphics/Ambient.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "platform/core/MessageSink.h"
#include "results/ResultComponents.h"
#include "results/ui/DialogResult.h"
#include "results/ui/FemLegendWindows.h"

void ApplyResultChoice(const CDialogResult& dialog, CFemViewSetting& settings, TModelFem* model)
{
  const bool beams = dialog.m_currentTab == 1;
  settings.ShownBeamResult = dialog.m_beamValue;
  settings.ShownPlateResult = dialog.m_plateValue;
  settings.m_drawingType = dialog.m_drawingType;
  // Only the kind on the chosen tab is drawn; -1 switches the other one off.
  settings.BeamResultStyle.BeamDisplayMode = beams ? dialog.m_drawingType : -1;
  settings.PlateResultStyle.PlateDisplayMode = beams ? -1 : dialog.m_drawingType;
  TElementValue* shown = beams ? settings.ShownBeamResult : settings.ShownPlateResult;
  if (!shown || !model)
    return;
  TMaxMinManager* extremes = beams ? model->GetBeamMaxMinManager() : model->GetPlateMaxMinManager();
  double max = 0.0, min = 0.0;
  int maxIndex = -1, minIndex = -1;
  // Without an extremes manager the scale is 1 and the range stays 0 to 0.
  const double scale = extremes ? extremes->GetExtremes(shown, &max, &min, &maxIndex, &minIndex) : 1.0;
  if (beams)
    settings.BeamResultStyle.DiagramScale = scale;
  TColorScale* legend = settings.GetSettingLegend();
  if (!legend)
    return;
  // A component that names its values (the member states) colours them by
  // category; any other by bands over the model's range.
  auto* beamValue = beams ? dynamic_cast<TBeamValue*>(shown) : nullptr;
  std::vector<std::string> names;
  std::vector<int> colours;
  if (beamValue && beamValue->m_legendFn && beamValue->m_legendFn(beamValue, names, colours) &&
      !colours.empty()) {
    legend->SetLegendKind(TColorScale::kindCategories);
    legend->SetCategories(names, std::vector<COLORREF>(colours.begin(), colours.end()));
    legend->BuildTexture();
    legend->SetTitle(shown->m_name);
    return;
  }
  const double factor = GetDisplayUnitFactor(shown->m_unitKind);
  legend->SetLegendKind(TColorScale::kindBands);
  // The limits are put in ascending order and converted to display units, as the model's values
  // are in its own units.
  legend->SetScale(-1, std::min(min, max) * factor, std::max(min, max) * factor);
  const int q = shown->m_unitKind;
  // The unit kind indexes the unit tables, so one outside them gets a title without units.
  if (q >= 0 && q < kUnitQuantities)
    legend->SetTitleAndUnits(shown->m_name, GetAppUnitTables().base[size_t(q)],
                             GetAppUnitTables().display[size_t(q)]);
  else
    legend->SetTitle(shown->m_name);
}

CFemResultWnd::CFemResultWnd() = default;

CFemResultWnd::~CFemResultWnd()
{
  m_setting.DeleteOwnedObjects();
}

int CFemResultWnd::Create(wxWindow* parent, int id, const wxRect& rect, bool show)
{
  if (!CGraphicWnd::Create(parent, id, rect.GetPosition(), rect.GetSize()))
    return 0;
  if (!show)
    Hide();
  return 1;
}

void CFemResultWnd::SetModel(TModelFem* model)
{
  m_model = model;
  MakeGLCurrent();
  // The legends are made once, for the first model; later models reuse them.
  if (!m_setting.GetSettingLegend()) {
    m_setting.Reset();
    // The scale is the caller's to show.
    CreateHiddenLegendWindows(m_setting, this);
  }
  // A result chosen for the previous model is not carried over: both kinds return to value 0 with
  // drawing off.
  m_setting.ShownBeamResult = TBeamValue::Get(0);
  m_setting.ShownPlateResult = TPlateValue::Get(0);
  m_setting.BeamResultStyle.BeamDisplayMode = -1;
  m_setting.PlateResultStyle.PlateDisplayMode = -1;
  if (model && !model->GetNodes().empty()) {
    // The box starts inverted, so the first node sets all four limits. If each node is null it
    // stays inverted, and the test x1 <= x2 below leaves the view alone.
    double x1 = DBL_MAX, y1 = DBL_MAX, x2 = -DBL_MAX, y2 = -DBL_MAX;
    for (const TNode* node : model->GetNodes()) {
      if (!node)
        continue;
      x1 = std::min(x1, node->x);
      y1 = std::min(y1, node->y);
      x2 = std::max(x2, node->x);
      y2 = std::max(y2, node->y);
    }
    // Diagrams reach half the longest beam out from it.
    const double v = GetDisplayUnitFactor(0);
    // At least 5 percent of the larger extent is kept, plus a tenth on top. A longest beam of 4 in
    // a 10 by 3 model gives max(2, 0.5) * 1.1 = 2.2 on each side, before conversion to display
    // units.
    const double room = std::max(0.5 * model->GetMaxBeamLength(), 0.05 * std::max(x2 - x1, y2 - y1)) * 1.1;
    if (x1 <= x2) {
      const T2DRect world(v * (x1 - room), v * (y1 - room), v * (x2 + room), v * (y2 + room));
      SetWorldWindow(&world);
    }
  }
  ReleaseGLContext();
  if (GetCanvas())
    GetCanvas()->Refresh(false);
}

int CFemResultWnd::OnResultDialog()
{
  CDialogResult dialog(&m_setting, this);
  // Anything but OK leaves the setting as it was, and the 0 tells the caller that nothing was
  // applied.
  if (dialog.DoModal() != Platform::IDOK)
    return 0;
  MakeGLCurrent();
  ApplyResultChoice(dialog, m_setting, m_model);
  ReleaseGLContext();
  if (GetCanvas())
    GetCanvas()->Refresh(false);
  return 1;
}

void CFemResultWnd::DrawContent(TDoubleDC* dc)
{
  TAmbient& ambient = GetDrawData().GetAmbient();
  dc->SetShadingMode(ambient.GetShadingMode());
  // BeginDraw and EndDraw stay paired even without a model, so the scene is still set up and
  // finished.
  dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
  if (m_model)
    DrawModel(dc);
  dc->EndDraw();
}

void CFemResultWnd::DrawModel(TDoubleDC* dc)
{
  // The setting in use is global, so it is put back afterwards for other views. Beams are drawn
  // without a setting argument, unlike plates.
  CFemViewSetting* before = g_femViewSettingInUse;
  g_femViewSettingInUse = &m_setting;
  // Extremes are cleared before the elements are drawn and drawn after them, so marks from an
  // earlier pass do not remain.
  m_setting.ClearExtremes();
  for (TPlate* plate : m_model->GetPlates())
    if (plate)
      plate->DrawPlate(dc, &m_setting);
  for (TBeam* beam : m_model->GetBeams())
    if (beam)
      beam->Draw(dc, 0);
  m_setting.DrawExtremes(dc);
  g_femViewSettingInUse = before;
}
