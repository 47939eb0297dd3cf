// Beam cross-sections: a section code with up to six dimensions, the
// outline polygon built from them and the section properties.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Tarq {

enum SectionCode {
  kSolidRound = 1,
  kHollowRound = 2,
  kSolidRect = 3,
  kHollowRect = 4,
  kChannel = 5,
  kTee = 6,
  kAngle = 7,
  kLipChannel = 8,
  kTopHat = 9,
  kIBeam = 10,
  kTBeam = 11,
  kZBeam = 12,
  kCruciSect = 13,
  kSolidTrapezoid = 15,
  kSolidTriangle = 17,
};

struct SectionLoop {
  std::vector<std::pair<double, double>> points;
  bool hole = false;
};

// Properties about the centroid; I11 and I22 are the principal moments
// (I11 the one that goes with Ixx) and angle the principal angle.
struct SectionProperties {
  double xc = 0.0, yc = 0.0;
  double area = 0.0;
  double ixx = 0.0, iyy = 0.0, ixy = 0.0;
  double i11 = 0.0, i22 = 0.0;
  double j = 0.0;
  double angle = 0.0;
};

class TFemRegionData {
public:
  virtual ~TFemRegionData() = default;

  // Stores the type and dimensions, builds the outline and computes the
  // properties; false for codes outside 1 to 17 and for 14 and 16 (the
  // outline is then empty).
  bool SetSection(int type, double d, double b, double t, double t2, double t3, double l);
  // D, B, T, T2, T3, L; false when n < 6.
  virtual bool GetDimensions(double* out, int n) const;

  int Type() const { return m_type; }
  const std::vector<SectionLoop>& Outline() const { return m_outline; }
  SectionProperties properties;

private:
  double m_d = 0, m_b = 0, m_t = 0, m_t2 = 0, m_l = 0, m_t3 = 0;
  std::vector<SectionLoop> m_outline;
  int m_type = -1;
};

class TFemSectionData {
public:
  virtual ~TFemSectionData() = default;

  bool SetSection(int type, double d, double b, double t, double t2, double t3, double l)
  {
    return region.SetSection(type, d, b, t, t2, t3, l);
  }
  int GetSectionType() const { return region.Type(); }

  std::string name;
  TFemRegionData region;
  // Section values 4 to 7 of the section record (4 and 5 the shear areas).
  double further[4] = {0, 0, 0, 0};
};

} // namespace Tarq
