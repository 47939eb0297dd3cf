#include "cad/ViewActions.h"

#include <cstdio>

IMPLEMENT_COMMAND_CLASS(TZoomAction)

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
