// The two moment components computed from a concrete beam's own data rather
// than read from the solver: the vertical moment with its hogging peaks
// rounded over supports of finite width ("Mom. Vert. Est.") and the
// redistributed, shifted vertical moment that the longitudinal reinforcement
// is designed for ("Mom. Vert. Rid.").
#pragma once

#include "femodel/DesignComponentMap.h"
#include "results/ResultComponents.h"

// What these components read of a concrete beam; the concrete beams of the
// post-processing model implement it. Abscissae and widths are in the
// beam's length unit, moments and shears in the model's force units.
class IConcreteBeam {
public:
  virtual ~IConcreteBeam() = default;
  // The member beam that stands for the beam's chain, or null.
  virtual IConcreteBeam* GetLinkedMember() = 0;
  virtual double GetLength() const = 0;
  // Support width and redistribution percentage of end record 0 or 1.
  virtual double GetEndWidth(int end) const = 0;
  virtual double GetEndPercentage(int end) const = 0;
  // Turn of the local axes in (-pi, pi] and the inclination of the shear
  // reinforcement.
  virtual double GetRotationAngle() const = 0;
  virtual double GetReductionAngle() const = 0;
  // Height of the verification section's bounding box in the frame whose
  // first axis points at the angle, and the bar cover of its side 0.
  virtual double GetSectionHeight(double angle) const = 0;
  // The depth of the section in the plane its vertical moment bends.
  virtual double GetPlaneDepth() const { return GetSectionHeight(GetRotationAngle()); }
  virtual double GetCover() const = 0;
  // The verification record's answer for the current design code: nonzero
  // when the beam is designed on redistributed moments.
  virtual int AcceptsRedistribution() = 0;
  // The chain of a member beam: inner supports with the distance of their
  // node from the member's start and the support widths before and after.
  virtual bool HasSuperBeam() const = 0;
  virtual int GetInnerSupportCount() const = 0;
  virtual bool GetInnerSupport(int k, double* position, double* before, double* after) const = 0;
  // Abscissa along this member's chain of abscissa x of one of its beams.
  virtual double GetChainAbscissa(double x, const IConcreteBeam* beam) const = 0;
  // The beam of the same part joined at the end node of side 0 or 1, and
  // which of its ends touches; null when there is none.
  virtual IConcreteBeam* GetAdjacentBeam(int side, int* touchingEnd) = 0;
  // Upper and lower value of a force component at x (along the chain for a
  // member), and its largest (which 1) or smallest (0) value and position.
  virtual int GetComponentAt(int component, double x, double* upper, double* lower) = 0;
  virtual int GetComponentExtremes(int component, int which, double* value, double* position) = 0;
};

// The concrete beam standing behind a drawn beam, or null.
using TConcreteBeamResolver = IConcreteBeam* (*)(TBeam& beam);
void SetConcreteBeamResolver(TConcreteBeamResolver resolver);
IConcreteBeam* ResolveConcreteBeam(TBeam& beam);

class TPostBeamValue : public TBeamValue {
public:
  explicit TPostBeamValue(int id);
  virtual int SetBeam(IConcreteBeam* beam);
  virtual int GetValuesAt(double x, double* upper, double* lower, int mode);
  virtual int GetExtreme(int which, double* value, double* position, int mode);

protected:
  // Binds the beam and its member (the beam itself when it has none).
  int Bind(IConcreteBeam* beam);
  // The vertical moment turned to the bound beam's axes.
  int VerticalMoment() const;
  bool IsChainMember() const { return m_member != m_beam && m_member->HasSuperBeam(); }

  IConcreteBeam* m_beam = nullptr;
  IConcreteBeam* m_member = nullptr;
  int m_factor = 1;
};

// The data of a support for its rounding: the lower moment at x and, for
// each side, the face moment, the shear next to the support and the width
// (-1 when the side has no data).
struct SSupportSide {
  double moment = 0.0, shear = 0.0, width = -1.0;
};
struct SSupportData {
  double atX = 0.0;
  SSupportSide before, after;
};

class TBeamValue_BMV : public TPostBeamValue {
public:
  TBeamValue_BMV();
  // Registers the component (id 38) and its readers.
  static TBeamValue_BMV* Create(int group, const char* names, int colour, int unit, int flags);
  static TBeamValue_BMV* Instance();

  int SetBeam(IConcreteBeam* beam) override;
  int GetValuesAt(double x, double* upper, double* lower, int mode) override;
  int GetExtreme(int which, double* value, double* position, int mode) override;
  int GetMemberValuesAt(double x, double* upper, double* lower);
  // The change of the lower moment at x over a support (0 or negative).
  double GetSupportRounding(double x);
  // An end support (side 0 or 1) of the member, with the adjacent beam's
  // face; 0 without a bound beam.
  int GetEndSupportData(int side, double x, SSupportData* data);
  // An inner support of the member at pos spanning lo .. hi.
  int GetInnerSupportData(double pos, double lo, double hi, double x, SSupportData* data);
};

class TBeamValue_BMRid : public TPostBeamValue {
public:
  TBeamValue_BMRid();
  // Registers the component (id 28) and its readers.
  static TBeamValue_BMRid* Create(int group, const char* names, int colour, int unit, int flags);
  static TBeamValue_BMRid* Instance();

  int SetBeam(IConcreteBeam* beam) override;
  int GetValuesAt(double x, double* upper, double* lower, int mode) override;
  int GetExtreme(int which, double* value, double* position, int mode) override;

  int GetRedistributedValuesAt(double x, double* upper, double* lower, int chain);
  int GetShiftLength(double* shift);
  int GetShiftedValuesAt(double x, double* upper, double* lower);
  int GetEndShears(double* first, double* second, int chain);
  // Binds the beam; 1 when the shifted diagram applies (no redistribution,
  // or twice the shift shorter than the member), with the shift and length.
  int IsShiftApplicable(IConcreteBeam* beam, double* shift, double* length);

  int RedistributionFlag() const { return m_redistribution; }

private:
  int m_redistribution = 1;
};
