// The shear resistance of a concrete beam's section by Eurocode 2 and by
// CSA A23.3: what the section hands on at an abscissa (its depth to the
// lowest bar, its web, its bars and the stirrups laid in it), the two codes'
// formulas, and the section checkers that answer the shear query with them.
// Forces in N, lengths in m, stresses in Pa unless said otherwise.
#pragma once

#include "materials/ReferenceRule.h"
#include "rcsection/ConcreteSectionData.h"

// The section seen across the shear plane.
struct SShearSection {
  double h = 0;            // depth along the plane's direction
  double d = 0;            // from the compressed face to the lowest bar
  double bw = 0;           // least width across the plane between those two
  double asl = 0;          // m2: bars farther than h / 2 from the compressed face
  double aswPerLength = 0; // m2/m: stirrup legs across the plane per length
};

// Depth direction (unit) of the plane: y of the section grows towards the
// compressed face. 0 when the section has no outline, or no bar in the
// half away from the compressed face. The stirrups count with their legs
// across direction 0 of the groups (the design plane's), or 1 for a plane
// across it.
int MeasureShearSection(TConcreteSection& section, const T2DPoint& direction, SShearSection& out,
                        int stirrupDirection = 0);

// EN 1992-1-1 6.2. fck in MPa, gammaC the concrete's factor, fcd = 0.85 fck
// / gammaC, fywd the stirrups' design yield stress.
struct SEc2Shear {
  double z = 0;
  double cotTheta = 0;
  double vRds = 0;   // (6.8), 0 without stirrups
  double vRdMax = 0; // (6.9)
  double vRdc = 0;   // (6.2), 0 where the bars cannot give it
  double vRd = 0;    // what the section resists
};
// cot(theta) between the limits, chosen as the code lets the designer: the
// largest resistance of the stirrups that the strut still carries.
SEc2Shear ComputeEc2Shear(const SShearSection& s, double fck, double gammaC, double fywd, double cotMin = 1.0,
                          double cotMax = 2.5);

// CSA A23.3 11.3, simplified method (11.3.6.3): theta 35 degrees, beta 0.18
// with at least the minimum stirrups (11.2.8.2), else 230 / (1000 + dv)
// (aggregate of 20 mm or more). fc the specified strength and fy the
// stirrups' yield, both in MPa.
struct SCsaShear {
  double dv = 0;
  double beta = 0;
  double vc = 0;
  double vs = 0;
  double vrMax = 0;
  double vr = 0;
};
SCsaShear ComputeCsaShear(const SShearSection& s, double fc, double fy);

// The allowable-stress checker with the shear query of a code: pair A the
// stirrups' resistance, pair B what the concrete takes alone (each the same
// for shear of either sign).
class TXS_ShearChecker : public TXS_ConcreteData, public IRuleChecker {
public:
  void SetIndex(int index) override { m_index = index; }
  int GetIndex() const { return m_index; }
  int GetShearPairs(int spare, double pairA[2], double pairB[2]) override;
  // What the section resists (the larger of the stirrups' and the
  // concrete's resistance, base units) to shear in the plane of the unit
  // direction, the compressed face on the side `side` (1 the side the
  // direction points to, -1 the other, 0 the lesser of both), the stirrups'
  // legs of direction 0 or 1: 0 when the plane cannot be measured.
  int GetShearResistanceIn(const T2DPoint& direction, int side, int stirrupDirection, double& resistance);
  // The section as the last query measured it.
  const SShearSection& GetShearSection() const { return m_shear; }

protected:
  // Fills the pairs from the measured section: 0 when it cannot.
  virtual int ComputePairs(const SShearSection& s, double pairA[2], double pairB[2]) = 0;

private:
  SShearSection m_shear;
};

class TXS_ConcreteDataEC2 : public TXS_ShearChecker {
public:
  // The code's limits of cot(theta) (1 and 2.5 recommended).
  void SetCotThetaLimits(double lower, double upper)
  {
    m_cotMin = lower;
    m_cotMax = upper;
  }
  const SEc2Shear& GetLastShear() const { return m_last; }

protected:
  int ComputePairs(const SShearSection& s, double pairA[2], double pairB[2]) override;

private:
  double m_cotMin = 1.0;
  double m_cotMax = 2.5;
  SEc2Shear m_last;
};

class TXS_ConcreteDataCSA : public TXS_ShearChecker {
public:
  const SCsaShear& GetLastShear() const { return m_last; }

protected:
  int ComputePairs(const SShearSection& s, double pairA[2], double pairB[2]) override;

private:
  SCsaShear m_last;
};
