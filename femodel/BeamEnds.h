// How a beam's ends are restrained in each bending plane and what shape
// its bending-moment diagram has, as steel-member checks ask.
#pragma once

#include <functional>

#include "femodel/FemAttribute.h"

class TBeam;
class TEntity;
class TElementValue;

// out_j = sum over i of m[i][j] * v_i: the transpose of the direction
// cosines (rows the local axes) applied to v.
void TransformVector(double out[3], const double m[9], const double v[3]);

// The moments at 0, L/4, L/2, 3L/4 and L and the largest moment along the
// member, signed as stored.
class TMomentSamples {
public:
  void SetSample(int i, double value) { m_samples[i] = value; }
  void SetLargest(double value) { m_largest = value; }
  double GetSample(int i, bool absolute = false) const;
  double GetLargest(bool absolute = false) const;

private:
  double m_largest = 0.0;
  double m_samples[5] = {};
};

// Plane 0 is bending about local axis 2 ("Momento M1"), plane 1 about
// local axis 1 ("Momento M2").
class TBeamEndHelper {
public:
  // Which connected elements count as steel members; by default any beam.
  using TMemberTest = std::function<bool(const TEntity&)>;

  void SetBeam(TBeam* beam) { m_beam = beam; }
  TBeam* GetBeam() const { return m_beam; }
  void SetMemberTest(TMemberTest test) { m_isMember = std::move(test); }

  // -1 no beam (returns 0), 0 pinned both ends, 1 fixed both ends, 2 one
  // fixed and one pinned, 3 at least one end free.
  int ClassifyBeamEnd(int plane, int& code) const;

  // Short form: 0 straight (ratio the smaller end moment over the larger),
  // 1 curved, 2 two straight pieces.
  int ClassifyMomentDiagram(int plane, int& code, double& ratio) const;
  int ClassifyMomentDiagramFor(const TElementValue& component, int& code, double& ratio) const;
  // Extended codes: 0 uniform, 1 straight with unequal ends, 2-4 curved and
  // 5-7 two straight pieces with no, both or one end moment. The samples
  // record is filled for codes above 1.
  int ClassifyMomentDiagramEx(int plane, int& code, double& ratio, double& midRatio, int& midFlag,
                              TMomentSamples* samples) const;
  // The same codes from a stored samples record; b is the abscissa of the
  // interior extreme (0 or an end for none).
  static int ClassifyMomentSamples(double length, const TMomentSamples& samples, double b, int& code,
                                   double& ratio, double& midRatio, int& midFlag);

  // 0 free, 1 pinned, 2 fixed: end 0 start, 1 end.
  int GetEndState(int end, int plane) const;

private:
  TBeam* m_beam = nullptr;
  TMemberTest m_isMember;
};

// A beam's end releases as symbols: not stored, not chained; the beam
// makes one for each drawing.
class TFemBeamEndRel : public TFemBeamAttribute {
public:
  explicit TFemBeamEndRel(TBeam* beam);
  TFemAttrManager* GetAttrManager() const override;
};

// The draw callback of the "EndRelease" type: in the beam's local frame
// (the beam along z), for each released freedom a line along its axis
// (reversed for rotations) with a marker at its tip, at 10 % and 90 % of
// the drawn length.
void DrawEndReleases(IDoubleDC* target, TFemEntity* owner, TFemAttrManager* type,
                     const CFemViewSetting* settings);
