// Member grouping: how elements are told apart as pillars and beams by
// their inclination, which elements continue each other in one member, and
// the order of a member's elements along it.
#pragma once

#include <list>

struct T3DPoint;
class TEntity;
class TPostBeam;

// Program-wide grouping settings (fixed).
struct SGroupingSettings {
  double pillarAngle = 40.0;    // below this from the vertical: a pillar
  double beamAngle = 50.0;      // above this: a beam direction
  double chainDeviation = 20.0; // largest turn between two elements of a member
  int buildMembers = 1;         // off: GroupMembers only sets member types
};
SGroupingSettings& GetGroupingSettings();

// Degrees (0 to 90) between a direction and the global vertical.
double AngleFromVertical(const T3DPoint& direction);
int IsNearVertical(const TPostBeam& beam);
// Sets the member type from the inclination (a pillar stays one): 1.
int ClassifyMemberType(TPostBeam& beam);
// 2 near vertical, 1 a beam direction, 0 in between.
int ClassifyDirection(const T3DPoint& direction);
// The direction that decides the way of a member running across X.
T3DPoint GetHorizontalReference();
int IsAxisAlongPositiveX(const T3DPoint& direction);
// Whether b may continue a in one member, and the turn between them in
// degrees.
int CanChainMember(const TPostBeam* a, const TPostBeam* b, double& angle);
// Orders the post-beams of a member's entity list along the member
// (upwards for pillars, towards positive X for beams): 0 with fewer than
// two, the list unchanged.
int OrderChain(std::list<TEntity*>& list, int pillar);
