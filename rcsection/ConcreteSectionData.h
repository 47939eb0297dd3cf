// The checker of a concrete beam's cross-section by allowable stresses:
// extreme fibre values of concrete and bars under given forces, resisting
// moments about the design axis and the stirrup frame size.
#pragma once

#include <climits>
#include <memory>

#include "rcsection/ConcreteSection.h"

class TConcrete;
class TReinforcement;
class TSectionSolver;

// The six forces of a beam's record in its local axes: V1, M1, V2, M2, N,
// T. M1 bends the section along its x (local axis 1), M2 along its y
// (axis 2); a positive moment compresses the side its axis points to.
enum { FORCE_M1 = 1, FORCE_M2 = 3, FORCE_N = 4 };

// Whether a record's moments (in the layout above) bend the section across
// a plane (a unit direction in section coordinates) as well: the moment
// across it more than 1e-4 of the one along it.
bool IsMomentAcross(const double* forces, const T2DPoint& plane);

// What the check asks of the beam under verification.
class IConcreteCheckBeam {
public:
  virtual ~IConcreteCheckBeam() = default;
  // 2 for a pillar.
  virtual int GetMemberType() const { return 1; }
  // The beam's design data for the current design code (the beam keeps it).
  virtual void* GetDesignData() = 0;
  virtual int GetConcreteIndex() const = 0;
  virtual int GetReinforcementIndex() const = 0;
  // The turn the section is drawn with.
  virtual double GetSectionAngle() const { return 0.0; }
  // The plane the section is checked in: a unit direction in section
  // coordinates towards the face that sagging compresses. Without a beam
  // that says otherwise, the section stands upright: along y.
  virtual T2DPoint GetSectionPlane() const { return {0.0, 1.0}; }
  // The sign of the moment in that plane where the section was laid out,
  // under the current case: 1 positive (it compresses the side the plane
  // points to), -1 negative, 0 either, or no forces to tell.
  virtual int GetBendingSign() const { return 0; }
};

// The beam's design data, as far as the check uses it.
class IBeamDesignData {
public:
  virtual ~IBeamDesignData() = default;
  virtual void ConfigureSolver(TSectionSolver&) {}
};

// The frame of a stirrup zone in a region: the rectangle and its angle. The
// stirrup shapes' zone frames answer unless another query is set (null
// puts them back).
using THangerFrameQuery = int (*)(TRegion& region, int zone, T2DRect& frame, double& angle);
void SetHangerFrameQuery(THangerFrameQuery query);

class TXS_ConcreteData : public TExtSectionData {
public:
  TXS_ConcreteData() = default;
  ~TXS_ConcreteData() override;

  // object: the beam (IConcreteCheckBeam), data: its design data
  // (IBeamDesignData); both stay the caller's.
  void Init(void* object, TConcreteSection* section, void* data) override;
  void Reset() override;

  int GetExtremeFibres(int spare, const double* forces, double values[4], T2DPoint points[4],
                       TSectionSolver& solver, bool nonLinear);
  int GetExtremeValues(const double* forces, double* concrete, double* steel, double* concreteLimit,
                       double* steelLimit) override;
  double FactorQuery(int, int, int, int, int, int) { return 1.0; }
  int GetResistingMoments(double* positive, double* negative, int mode) override;
  // The larger of the two pairs' first members and minus the larger of
  // their second ones: 0 (both 0) when the pairs are not available.
  int CombineShearPairs(double* p, double* q) override;
  // The shear resistances of the section: the allowable-stress check has
  // none (0, pairs cleared); the design codes' checkers give theirs.
  virtual int GetShearPairs(int spare, double pairA[2], double pairB[2]);
  int GetStirrupFrameSize(double* a, double* b, int plane);
  int ResetMarks(int, int, int, int, int, int, int);
  int CheckQuery(int, int, int, int, int, int) { return 0; }
  int FlagQuery(int, int) { return 0; }
  TConcrete* GetConcrete() const;
  TReinforcement* GetReinforcement() const;

  IBeamDesignData* GetDesignData();
  int CountMarks() const;
  int GetMemberKind() const { return m_memberKind; }
  int GetConcreteIndex() const { return m_concreteIndex; }
  int GetReinforcementIndex() const { return m_reinforcementIndex; }
  void SetMark(int i, int mark, double value);

private:
  IConcreteCheckBeam* Beam() const { return static_cast<IConcreteCheckBeam*>(m_object); }

  double m_values[5] = {};
  int m_marks[5] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  int m_concreteIndex = -1;
  int m_reinforcementIndex = -1;
  T2DPoint m_reference;
  int m_memberKind = 1;
};

// Catalogue indexes of the last beam whose design data was taken from it.
int GetLastConcreteIndex();
int GetLastReinforcementIndex();
