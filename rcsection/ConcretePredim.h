// Pre-dimensioning of the bars of a concrete beam or pillar section: the
// steel area each face needs for bending (allowable stresses or ultimate
// limit state) and the stirrup area per length for shear.
#pragma once

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"
#include "rcsection/BeamServices.h"
#include "rcsection/RodPosition.h"

#include <functional>
#include <vector>

class CArchive;
class TConcrete;
class TReinforcement;
class TSection;

// What the pre-dimensioning reads of the member being designed.
struct TPredimSubject {
  TSection* section = nullptr; // the concrete section (its region gives the outline)
  TConcrete* concrete = nullptr;
  TReinforcement* steel = nullptr;
  double allowableConcrete = 0; // magnitude of the allowable compressive stress [Pa]
  double allowableSteel = 0;    // [Pa]
  int memberType = 0;           // 2: pillar
  // Widths of the stirrups of the layouts 0 and 2; 0 when the section type
  // has no stirrup layout.
  double stirrupWidth1 = 0;
  double stirrupWidth2 = 0;
};

// One result row: a face (top, bottom, right, left) or, for combined
// bending, a position (corner, "Dir.XX", "Dir.--").
struct TPredimRow {
  std::vector<SRodPosition> rods;
  T2DSegment line; // the main-bar line
  double area = 0;
  int position = 0x7fffffff;
};

class TConcretePredim : public CObject {
  DECLARE_SERIAL(TConcretePredim)
public:
  enum { PILLAR = 1, BY_SPACING = 2, BY_COUNT = 4, MINIMUM_STEEL = 0x20 };
  static constexpr int kCoverVersion = 0x050316;

  TConcretePredim() = default;
  void Serialize(CArchive& ar) override;
  void CopyValues(const TConcretePredim& other);

  int PredimBending(double N, double M1, double M2);
  int PredimBendingUltimate(double N, double M1, double M2);
  int PredimShear(double V1, double V2, double unused, double* areaPerLength, double* maxSpacing);

  static void SetSubject(TPredimSubject* subject);
  static TPredimSubject* GetSubject();
  // The beam being designed, or none. A beam sets the pillar bit from its
  // member type; its side map tells which outline sides the top and bottom
  // covers go to once the section is turned.
  void SetCurrentBeam(const IConcreteSectionBeam* beam);
  static const IConcreteSectionBeam* GetCurrentBeam();
  static const SSectionSideMap& GetSideMap();
  static TPredimRow& GetRow(int i);
  // Resistance domains (or stress solutions) tried by the last bar search.
  static int GetTrialCount();

  int IsPillar() const { return (flags & PILLAR) != 0; }
  void SetPillar(int on) { flags = on ? (flags | PILLAR) : (flags & ~PILLAR); }
  void SetStationMode(int mode);
  int IsStationByCount() const { return (flags & BY_SPACING) == 0; }
  int GetFirstBarDiameter() const { return barDiameters.empty() ? 16 : barDiameters[0]; }
  // Design stations along a beam of the given length: the spacing (the
  // length over the station count, or the stored spacing), and the
  // abscissae from 0 to the length, the end always included.
  double GetStationSpacing(double beamLength) const;
  std::vector<double> GetStations(double beamLength) const;

  int flags = 2;
  std::vector<int> barDiameters{16};
  int stationCount = 1;
  double stationSpacing = 0.25;
  int spare = 0;
  double covers[5] = {0.028, 0.028, 0.028, 0.028, 0.028};

private:
  int Bending(double N, double M1, double M2, bool ultimate);
  int Uniaxial(double N, double M, bool aboutVertical, bool ultimate);
  int Combined(double N, double M1, double M2, bool ultimate);
  bool BuildMainBarLines();
  bool BuildShapeBarLines(double half);
};

// The rectangle solvers: closed forms for one tension face.
class TPredimHelper {
public:
  virtual ~TPredimHelper() = default;
  // Bar coordinates across the bending axis; tension face 0 top, 1 bottom,
  // 2 right, 3 left.
  virtual void Setup(TPredimSubject* subject, TConcretePredim* predim, double compressionBars, double tensionBars,
                     int barDiameter, int tensionFace);
  virtual int Solve(double N, double M) = 0;
  virtual int CheckMaximum() const;
  virtual void Prepare() = 0;

  double As = 0;      // tension area
  double AsPrime = 0; // compression area
  double minimum = 0;

protected:
  TPredimSubject* m_subject = nullptr;
  TConcretePredim* m_predim = nullptr;
  double m_N = 0, m_M = 0;
  double m_yc = 0, m_yt = 0; // compression and tension bar coordinates
  int m_face = 0x7fffffff;
  int m_diameter = 16;
  double m_b = 0, m_h = 0;
  double m_compressionEdge = 0, m_tensionEdge = 0;
  void TakeDimensions();
  void SetEdges();
  void SetMinimum();
};

class TPredimRectHelper : public TPredimHelper {
public:
  int Solve(double N, double M) override;
  void Prepare() override;

  double n = 15;
  double sigmaS = 0; // allowable steel stress / n
  double sigmaC = 0;
  double balancedMoment = 0;

private:
  int SinglyReinforced();
};

class TPredimRectHelper_SL : public TPredimHelper {
public:
  int Solve(double N, double M) override;
  void Prepare() override;

  double fcd = 0;
  double fyd = 0;
  double limitRatio = 0.45;
  double neutralAxis = 0;
  // T and L-rectangle sections bent about the horizontal axis: flange
  // thickness and web width (0 for the other sections).
  double flangeThickness = 0;
  double webWidth = 0;

private:
  // The rectangle of width b with the tension bars at depth d; c' the
  // compression bars' distance from the compressed edge.
  void RectangleRule(double N, double Ms, double b, double d, double cp);
  void FlangedRule(double M, double d, double cp);
};

// Adds bars side by side until ratio(bars) reaches 1. Counts: i bars on the
// sides 1 and 3 (right, left), j on the sides 2 and 0 (top, bottom); for a
// circle i around the ring. The areas of the corner bars and of the two
// directions come back; 0 when the limits are reached first.
struct TBarSearchResult {
  double corner = 0;
  double dirXX = 0;
  double dirMinus = 0;
  int i = 0;
  int j = 0;
};
int SearchBars(TPredimSubject& subject, const TConcretePredim& predim, bool spacingLimit,
               const std::function<double(const TRodArray&)>& ratio, TBarSearchResult& out);
