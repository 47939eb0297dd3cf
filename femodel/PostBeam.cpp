#include "femodel/PostBeam.h"

#include "femodel/MemberGrouping.h"
#include "femodel/ModelFem.h"

IMPLEMENT_DYNAMIC(TPostBeam, TBeam)

int TPostBeam::GetAxisSign() const
{
  const T3DPoint& e3 = GetLocalAxis(2);
  if (IsPillar()) {
    const T3DPoint& v = GetGlobalVertical();
    return e3.x * v.x + e3.y * v.y + e3.z * v.z > 0 ? 1 : -1;
  }
  return IsAxisAlongPositiveX(e3) ? 1 : -1;
}
