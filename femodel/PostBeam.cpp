#include "femodel/PostBeam.h"

#include "femodel/MemberGrouping.h"
#include "femodel/ModelFem.h"
#include "femodel/SuperBeam.h"

IMPLEMENT_DYNAMIC(TPostBeam, TBeam)

TPostBeam::TPostBeam() = default;

TPostBeam::TPostBeam(int startNode, int endNode, int refNode, int property, int releases, double angle)
    : TBeam(startNode, endNode, refNode, property, releases, angle)
{
}

TPostBeam::~TPostBeam() = default;

void TPostBeam::SetSuperBeam(std::unique_ptr<TSuperBeam> superBeam)
{
  m_superBeam = std::move(superBeam);
}

int TPostBeam::GetAxisSign() const
{
  const T3DPoint& e3 = GetLocalAxis(2);
  if (IsPillar()) {
    const T3DPoint& v = GetGlobalVertical();
    return e3.x * v.x + e3.y * v.y + e3.z * v.z > 0 ? 1 : -1;
  }
  return IsAxisAlongPositiveX(e3) ? 1 : -1;
}
