#include "femodel/Force.h"

#include <algorithm>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/FemViewSetting.h"

IMPLEMENT_SERIAL(TForce, TParameter, 1)
IMPLEMENT_SERIAL(TBeamForce, TForce, 1)
IMPLEMENT_SERIAL(TDistrBeamForce, TBeamForce, 1)
IMPLEMENT_SERIAL(TPointBeamForce, TBeamForce, 1)
IMPLEMENT_SERIAL(TTempGradBeamForce, TBeamForce, 1)

int TForce::Draw(IForceDrawing*, int, const CFemViewSetting*) { return 0; }

double TDistrBeamForce::GetMagnitude() const { return std::max(m_start.Length(), m_end.Length()); }

int TPointBeamForce::Draw(IForceDrawing* dc, int, const CFemViewSetting* settings)
{
  if (!m_beam || !settings || !dc || settings->m_hideLoads || m_mode != 0)
    return 1;
  if (!m_loadCase || m_loadCase->m_index != settings->m_loadCaseShown)
    return 1;
  T3DPoint p0, p1;
  m_beam->GetEndPoint(p0, 0);
  m_beam->GetEndPoint(p1, 1);
  const T3DPoint a = p0.Add(ScaleVector3D(m_position, p1.Subtract(p0)));
  // A frame at the point with its z axis along the force: the shaft runs
  // along z and the head lies in the frame's xz plane.
  const double length = m_force.Length();
  if (length <= 0)
    return 1;
  const T3DPoint z = ScaleVector3D(1.0 / length, m_force);
  T3DFrame frame;
  frame.SetFromNormal(a, z);
  const T3DPoint x = frame.GetAxis(0);
  const double h = length / 10;
  auto local = [&](double lx, double lz) { return a.Add(ScaleVector3D(lx, x)).Add(ScaleVector3D(lz, z)); };
  dc->SetColor(1, 0xFFFF00);
  dc->DrawLine(local(0, 0), local(0, length));
  dc->DrawLine(local(0, length), local(-h, length - h));
  dc->DrawLine(local(-h, length - h), local(h, length - h));
  dc->DrawLine(local(h, length - h), local(0, length));
  dc->SetColor(1, 0xFF000000);
  return 1;
}
