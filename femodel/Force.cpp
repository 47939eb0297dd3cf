/*
 * Draws point loads on beams as arrows and rates distributed loads by their larger end value. The
 * other loads draw nothing here. A point load is placed by its share of the beam's length, then
 * drawn in a local frame pushed onto the view's matrix stack and popped afterwards.
 */
#include "femodel/Force.h"

#include <algorithm>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/FemViewSetting.h"
#include "graphics/DoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"

IMPLEMENT_SERIAL(TForce, TParameter, 1)
IMPLEMENT_SERIAL(TBeamForce, TForce, 1)
IMPLEMENT_SERIAL(TDistrBeamForce, TBeamForce, 1)
IMPLEMENT_SERIAL(TPointBeamForce, TBeamForce, 1)
IMPLEMENT_SERIAL(TTempGradBeamForce, TBeamForce, 1)

int TForce::Draw(TDoubleDC*, int, const CFemViewSetting*)
{
  return 0;
}

double TDistrBeamForce::GetMagnitude() const
{
  return std::max(m_start.Length(), m_end.Length());
}

int TPointBeamForce::Draw(TDoubleDC* dc, int, const CFemViewSetting* settings)
{
  if (!m_beam || !settings || !dc || settings->m_hideLoads || m_mode != 0)
    return 1;
  if (!m_loadCase || m_loadCase->m_index != settings->m_loadCaseShown)
    return 1;
  T3DPoint p0, p1;
  m_beam->GetEndPoint(p0, 0);
  m_beam->GetEndPoint(p1, 1);
  // Position 0.25 on a beam from x = 0 to x = 8 puts the arrow's foot at x = 2.
  const T3DPoint a = p0.Add(ScaleVector3D(m_position, p1.Subtract(p0)));
  const double length = m_force.Length();
  // A zero force has no direction to build the frame from.
  if (length <= 0)
    return 1;
  TTrfMatrix frame;
  frame.SetFromNormal(a, m_force);
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  view->GetCurrentMatrix().Multiply(frame);
  // Shaft along the frame's z axis, head in its xz plane.
  const double h = length / 10;
  dc->SetColor(1, 0xFFFF00);
  dc->DrawLine(T3DPoint(0, 0, 0), T3DPoint(0, 0, length));
  dc->DrawLine(T3DPoint(0, 0, length), T3DPoint(-h, 0, length - h));
  dc->DrawLine(T3DPoint(-h, 0, length - h), T3DPoint(h, 0, length - h));
  dc->DrawLine(T3DPoint(h, 0, length - h), T3DPoint(0, 0, length));
  dc->SetColor(1, 0xFF000000);
  // Must match the push above, or later drawing would stay in the arrow's frame.
  view->PopMatrix();
  return 1;
}
