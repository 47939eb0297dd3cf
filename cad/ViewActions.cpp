#include "cad/ViewActions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_COMMAND_CLASS(TZoomAction)
IMPLEMENT_RUNTIMECLASS_(TZoomInOutAction, TZoomAction, 0xFFFF, TZoomInOutAction::CreateObject)
IMPLEMENT_RUNTIMECLASS_(TPanAction, TZoomAction, 0xFFFF, TPanAction::CreateObject)

namespace {
enum { optionOptimise = 0, optionPrevious = 1, optionWindow = 2 };
} // namespace

int TZoomAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  SetChainedInput(1);
  // Keyword options only: the zoom reads the typed choice itself.
  SetInputOptions(1, "&Ottimizza\n&Precedente\n&Finestra", {new TAction, new TAction, new TAction});
  return 1;
}

int TZoomAction::Finish()
{
  Reset();
  delete this;
  return 1;
}

int TZoomAction::OnCommandText(const std::string& text)
{
  const int before = m_activeOption;
  if (MatchOption(text) != this) {
    m_activeOption = before;
    return TAction::OnCommandText(text);
  }
  switch (m_activeOption) {
  case optionOptimise:
    m_view->ZoomExtents();
    return Finish();
  case optionPrevious:
    m_view->PreviousView();
    return Finish();
  default:
    // The window comes from the next press and release.
    return 1;
  }
}

void TZoomAction::OnLButtonDown(int, int x, int y)
{
  m_pressed = true;
  m_state = 1;
  m_corner = m_view->PlaneToWorld(m_view->WindowToPlane(x, y));
}

void TZoomAction::OnLButtonUp(int, int x, int y)
{
  if (!m_pressed)
    return;
  m_pressed = false;
  const T3DPoint corner = m_view->PlaneToWorld(m_view->WindowToPlane(x, y));
  const TWorldRect r = AspectRect(m_corner.x, m_corner.y, corner.x, corner.y, m_view->GetViewAspect());
  // A click without a drag, or a flat drag, changes nothing.
  if (r.Width() > 0 && r.Height() > 0) {
    m_view->PushView();
    m_view->ApplyWorldRect(r);
  }
  Finish();
}

std::string TZoomAction::GetStatusText(int x, int y) const
{
  const T3DPoint p = m_view->WindowToPlane(x, y);
  char text[80];
  std::snprintf(text, sizeof text, "Zoom in X: %.2f, Y: %.2f", p.x, p.y);
  return text;
}

namespace {
// The step of the zoom commands: in to 1 / 1.5, out to 1.5 times.
constexpr double kZoomStep = 0.5;

int FlagWord(const TInputValue& value)
{
  if (value.GetType() == TInputValue::ivInt)
    return int(value.AsDouble());
  if (value.GetType() == TInputValue::ivDouble && std::abs(value.AsDouble()) < 1e9)
    return int(value.AsDouble());
  return 0;
}
} // namespace

int TZoomInOutAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  if (!TZoomAction::Start(view, value1, value2, sub))
    return 0;
  SetCursorResource(zoomInOutCursor);
  m_flags = FlagWord(value1);
  m_base = m_view->GetWorldWindow();
  if (m_flags & dragFlag)
    return 1;
  // About the cursor: where the view last saw it.
  if (m_flags & aboutPointFlag)
    m_view->GetCursorPixel(m_centreX, m_centreY);
  m_view->PushView();
  Step(kZoomStep, (m_flags & zoomInFlag) != 0);
  Finish();
  return 1;
}

void TZoomInOutAction::Step(double step, bool zoomIn)
{
  double cx = (m_base.x0 + m_base.x1) / 2, cy = (m_base.y0 + m_base.y1) / 2;
  if (m_flags & aboutPointFlag) {
    const T3DPoint p = m_view->WindowToPlane(m_centreX, m_centreY);
    cx = p.x, cy = p.y;
  }
  // A refused window leaves the view as it was.
  m_view->ApplyWorldRect(ZoomStepRect(m_base, cx, cy, step, zoomIn));
}

void TZoomInOutAction::OnLButtonDown(int, int, int y)
{
  m_pressY = m_currentY = y;
  m_base = m_view->GetWorldWindow();
  m_state = 1;
  ++m_stepCounter;
}

void TZoomInOutAction::OnMouseMove(int, int, int y)
{
  m_currentY = y;
  if (m_state == 1)
    OnTrack(0, TInputValue());
}

int TZoomInOutAction::OnTrack(int, const TInputValue&)
{
  const double t = double(m_currentY - m_pressY) / std::max(1, m_view->GetScreenHeight()) * 4;
  Step(std::abs(t), t < 0);
  return 1;
}

void TZoomInOutAction::OnLButtonUp(int, int, int y)
{
  if (m_state != 1)
    return;
  m_currentY = y;
  OnTrack(0, TInputValue());
  Finish();
}

int TPanAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  if (!TZoomAction::Start(view, value1, value2, sub))
    return 0;
  SetCursorResource(panCursor);
  m_base = m_view->GetWorldWindow();
  return 1;
}

void TPanAction::OnLButtonDown(int, int x, int y)
{
  m_pressX = m_currentX = x;
  m_pressY = m_currentY = y;
  m_base = m_view->GetWorldWindow();
  m_state = 1;
  ++m_stepCounter;
}

void TPanAction::OnMouseMove(int, int x, int y)
{
  m_currentX = x, m_currentY = y;
  if (m_state == 1)
    OnTrack(0, TInputValue());
}

int TPanAction::OnTrack(int, const TInputValue&)
{
  // The drawing follows the cursor.
  const double size = m_view->GetPixelSize();
  const double dx = (m_pressX - m_currentX) * size, dy = (m_currentY - m_pressY) * size;
  m_view->ApplyWorldRect({m_base.x0 + dx, m_base.y0 + dy, m_base.x1 + dx, m_base.y1 + dy});
  return 1;
}

void TPanAction::OnLButtonUp(int, int x, int y)
{
  if (m_state != 1)
    return;
  m_currentX = x, m_currentY = y;
  OnTrack(0, TInputValue());
  Finish();
}
