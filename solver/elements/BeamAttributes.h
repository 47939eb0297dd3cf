// The attributes of beams: elastic supports, end releases, member loads
// and the views on the beam's orientation angle and offsets. Member loads
// reach the system as the equivalent loads of the beam's ends (fixed-end
// forces), 12 values in the beam's local axes: end 1 force and moment, end
// 2 force and moment, each along (about) axis 1, 2 and 3.
#pragma once

#include "solver/elements/Attribute.h"

namespace Tarq {

class TFemBeam;

constexpr int kBeamEndValues = 12;

class TFemBeamSupport : public TFemBeamAttribute {
public:
  // The two foundation moduli go to the beam's integrator.
  bool ApplyToIntegrator(TFemElementIntegrator* integrator) override;

  double stiffness[2] = {0, 0};
};

class TFemBeamEndRelease : public TFemBeamAttribute {
public:
  // sub: the beam end; case: the freedom case (-1 every case).
  bool Matches(int sub, int kase) const override;
  // Registers the release with the integrator when it holds in the
  // model's active freedom case.
  bool ApplyToIntegrator(TFemElementIntegrator* integrator) override;
  // sub: beam end (bit 0); case: freedom case; flags[0] rotations, flags[1..3]
  // the released directions; values[0..2] the release springs.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  // Group of the last set: rotation flag + 2 x end.
  int Group() const { return (releaseWord >> 12) & 7; }
  int End() const { return Group() >= 2 ? 1 : 0; }
  void GetReleaseFlags(int* end, bool* rotation, bool* first, bool* second, bool* third) const;

  int freedomCase = -1;
  // Bits 0-11: released beam DoFs; bits 12-14: the group.
  int releaseWord = 0;
  double stiffness[3] = {0, 0, 0};
};

// A member load of one load case.
class TFemBeamLoad : public TFemBeamAttribute, public TFemCaseAttr {
public:
  TFemCaseAttr* CaseAttr() override { return this; }
  bool Matches(int, int kase) const override { return kase == loadCase; }
  // The equivalent end loads, turned into global axes, into the load
  // case's column through the beam's active equations.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // The end forces of the load's case lose the load's fixed-end forces.
  bool AddEndForces(double* endForces, TFemElementIntegrator* integrator, const double* elementValues,
                    int kase) override;
  // The 12 local values for a beam of length L with the given axes (rows:
  // local axes in global components); false when it has no beam data.
  virtual bool FixedEndForces(const TFemBeam& beam, const double* axes, double length, double* f) const = 0;
  // The same for the attribute's own beam, corrected for its releases.
  bool ComputeEndLoads(double* f, TFemElementIntegrator* integrator) const;
};

class TFemBeamPointForce : public TFemBeamLoad {
public:
  // values[0..2] the components, values[3] the position s along the beam
  // (0 at node 1, 1 at node 2); flags[0] global components, flags[1] a
  // moment; case: the load case.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;
  bool FixedEndForces(const TFemBeam& beam, const double* axes, double length, double* f) const override;
  bool GetLoadStations(int kase, double* positions, int* count, bool* flags, double* values,
                       int* valueCount) override;

  double components[3] = {0, 0, 0};
  double position = 0.0;
  bool global = false;
  bool moment = false;
};

class TFemBeamDistForce : public TFemBeamLoad {
public:
  static constexpr int kGlobalDirection = 128;

  // values[0] the direction code, values[1..2] the start and end values,
  // values[3..4] the unloaded fractions at the start and at the end.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  // Directions 0-2 local, 128-130 global.
  bool ValuesFit(const double* values) const override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;
  bool FixedEndForces(const TFemBeam& beam, const double* axes, double length, double* f) const override;
  bool GetLoadStations(int kase, double* positions, int* count, bool* flags, double* values,
                       int* valueCount) override;

  double startValue = 0.0, endValue = 0.0;
  double startFraction = 0.0, endFraction = 0.0;
  // Bits 0-1: the component; bit 7: components in global axes.
  int direction = 0;

private:
  void LocalDirection(const double* axes, double* d) const;
};

class TFemBeamTempGrad : public TFemBeamLoad {
public:
  bool FixedEndForces(const TFemBeam& beam, const double* axes, double length, double* f) const override;
  bool GetLoadStations(int kase, double* positions, int* count, bool* flags, double* values,
                       int* valueCount) override;

  double gradients[2] = {0, 0};
};

class TFemBeamPreTension : public TFemBeamLoad {
public:
  bool FixedEndForces(const TFemBeam& beam, const double* axes, double length, double* f) const override;
  bool GetLoadStations(int kase, double* positions, int* count, bool* flags, double* values,
                       int* valueCount) override;

  double tension = 0.0;
};

// Views on the beam's own fields: values[0] the angle; values[0..1] the
// two offsets.
class TFemBeamAngle : public TFemBeamAttribute {
public:
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;
};

class TFemBeamOffset : public TFemBeamAttribute {
public:
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;
};

} // namespace Tarq
