// What concrete sections ask of the beam they belong to and of its bars and
// stirrup groups. The beam classes implement these; until they exist the
// sections take them through these small interfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/AngleQuadrant.h"
#include "materials/HangerDrawContext.h"

class IDoubleDC;
class TConcreteSection;
class TSteelRodProperty;

// Faces: 0 top, 1 bottom, 2 right, 3 left; pseudo sides 4 corner, 5 and 6
// the two directions, 7 wall, 8 bottom edge.
struct SSectionSideMap {
  double angle = 0.0; // the beam's section rotation
  int mirror = 0;
  int flag = 1;

  // The face a logical face shows after the rotation (each quarter turn:
  // top -> right -> bottom -> left) and the mirroring
  // (right and left exchanged). The directions swap on odd quarter turns;
  // the bottom edge answers 6. With out, the first `count` (at most nine)
  // sides are mapped into it.
  int MapSide(int side, int* out = nullptr, int count = 0) const;
};

// The beam that row and cover queries of a section receive.
class IConcreteSectionBeam {
public:
  virtual ~IConcreteSectionBeam() = default;
  // 2 for a pillar.
  virtual int GetMemberType() const { return 1; }
  // The section's roll about the beam axis, radians.
  virtual double GetRollAngle() const { return 0.0; }
  virtual double GetBucklingLength(int axis) const = 0;
  // False when the loads bend the section about its weak axis: the shear
  // pre-dimensioning then takes the section's width as its depth.
  virtual bool IsBendingAboutStrongAxis() const { return true; }
  // Side map built from the beam (its angle; mirrored for pillars when the
  // beam says so).
  virtual SSectionSideMap GetSideMap() const
  {
    SSectionSideMap map;
    map.angle = GetRollAngle();
    return map;
  }
  // The first nine mapped sides.
  void MapSectionSide(int out[9]) const { GetSideMap().MapSide(0, out, 9); }
};

// A bar of a concrete beam that a bar record may stand for.
class ISteelRodLink {
public:
  virtual ~ISteelRodLink() = default;
  // Its bar-layout catalogue item, or null.
  virtual TSteelRodProperty* GetLayoutItem() const { return nullptr; }
  // The cover value of its first element (0 when none).
  virtual double GetOwnCover() const { return 0.0; }
};

// A transverse-reinforcement object (a placed stirrup shape).
class ITransverseReinforcement {
public:
  virtual ~ITransverseReinforcement() = default;
  // Whether the array holding it deletes it.
  virtual bool IsOwned() const { return false; }
  virtual void Draw(IDoubleDC& dc) = 0;
};

// Transverse-reinforcement objects of a section; only owned ones are
// deleted when it is cleared.
class TArrayTransvReinf : public std::vector<ITransverseReinforcement*> {
public:
  TArrayTransvReinf() = default;
  TArrayTransvReinf(const TArrayTransvReinf&) = delete;
  TArrayTransvReinf& operator=(const TArrayTransvReinf&) = delete;
  ~TArrayTransvReinf() { DeleteOwned(); }
  void DeleteOwned();
};

// A group of equal stirrups of a beam.
class IStirrupGroup {
public:
  virtual ~IStirrupGroup() = default;
  virtual std::int16_t GetGroupCode() const = 0;
  virtual double GetGroupValue() const = 0;
  virtual int GetCatalogueIndex() const = 0;
  // A group that excludes itself adds no transverse reinforcement.
  virtual bool IsExcluded() const { return false; }
  // The transverse-reinforcement objects of its stirrup shape (none without one).
  virtual std::vector<ITransverseReinforcement*> GetTransverseObjects() const { return {}; }
  // What the stirrup schedule prints of the group: mark, bar diameter, spacing.
  virtual THangerScheduleGroup GetScheduleGroup() const { return {}; }
};

// A stirrup catalogue item placing itself on a section: appends its
// transverse-reinforcement objects. Set by the stirrup classes; without it
// a rebuild places nothing.
using TStirrupPlacer = int (*)(int catalogueIndex, int regionType, TConcreteSection& section,
                               std::vector<ITransverseReinforcement*>& out);
void SetStirrupPlacer(TStirrupPlacer placer);
TStirrupPlacer GetStirrupPlacer();
