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

class IConcreteSectionBeam;

// Sides of a beam section: 0 top, 1 bottom, 2 right, 3 left; pseudo sides
// 4 corner, 5 and 6 the two directions, 7 wall, 8 bottom edge. The map
// turns a side as the drawing names it into the side of the section's own
// outline: the section may be turned in the beam, a pillar is seen from
// another side and a beam whose axis runs the negative way is mirrored.
struct SSectionSideMap {
  double SectionAngle = 0.0; // radians
  int IsPillar = 0;
  int AxisPositive = 1;

  void Init(double angle, bool pillar, bool axisPositive);
  // Without a beam: not turned, not a pillar, positive axis.
  void SetFromBeam(const IConcreteSectionBeam* beam);
  // The section side of a drawing side (0-8; others answer themselves).
  // With table, its first count (at most nine) entries are filled.
  int MapSide(int index, int* table = nullptr, int count = 0) const;
  // With table: all nine entries filled and the entry of index answered.
  // Without: the first drawing side that maps to index, 0 when none does.
  int MapSideBack(int index, int* table = nullptr) const;

private:
  void BuildTable(int t[9]) const;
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
  // +1 when the beam's axis runs the positive way, -1 when it is reversed.
  virtual int GetAxisSign() const { return 1; }
  SSectionSideMap GetSideMap() const
  {
    SSectionSideMap map;
    map.SetFromBeam(this);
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
  // Steel of its legs across the direction (0 or 1) per length of beam,
  // m2/m; 0 when it cannot say.
  virtual double GetShearAreaPerLength(int direction) const
  {
    (void)direction;
    return 0;
  }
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
