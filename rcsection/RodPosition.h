// One longitudinal bar of a reinforced-concrete cross-section: where it
// lies, how big it is, and which steel and stress law it follows.
#pragma once

#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/RodGroupArray.h"

class CArchive;
class ISteelRodLink;
struct SRodPosition;

// A bar-specific stress of strain, in the base stress unit.
using TRodStressLaw = double (*)(const SRodPosition& rod, double strain);

struct SRodPosition {
  double x = 0.0; // section coordinates, base length unit
  double y = 0.0;
  int d = 0;          // mm: diameter of a round bar, width of a square or rectangular one
  int secondSize = 0; // mm: height of a square or rectangular bar, 0 for a round one
  double area = 0.0;  // mm^2, used when both sizes are 0
  int firstIndex = -1;
  ISteelRodLink* barLink = nullptr; // the beam's physical bar, not owned
  int secondRowCode = -1;
  int rowCode = -1; // row in the high 16 bits, index within the row in the low 16
  int catalogueIndex = -1;
  int flags = 0; // bit 0: drawn filled when the drawing asks for it
  double multiplier = 1.0;
  int materialIndex = -1; // item of the reinforcement catalogue; -1: the solver's steel
  double extraX = 0.0;
  double extraY = 0.0;
  TRodStressLaw stressLaw = nullptr;

  // The names the bar placement and the beams use for these fields.
  T2DPoint GetPosition() const { return {x, y}; }
  void SetPosition(const T2DPoint& p)
  {
    x = p.x;
    y = p.y;
  }
  int GetDiameter() const { return d; }
  // Side code in the high 16 bits, bar number within its row in the low 16.
  int GetBarKey() const { return rowCode; }
  void SetBarKey(int key) { rowCode = key; }
  double GetFactor() const { return multiplier; }
  void SetFactor(double f) { multiplier = f; }
  ISteelRodLink* GetRod() const { return barLink; }
  void SetRod(ISteelRodLink* rod) { barLink = rod; }
  int GetSideCode() const { return secondRowCode; }
  void SetSideCode(int code) { secondRowCode = code; }

  bool IsAreaGiven() const { return d == 0 && secondSize == 0 && area > 0; }
  bool IsRectangular() const { return secondSize > 0; }
  // mm^2 before the multiplier.
  double GetNominalArea() const;
  // The bar area in the base area unit, multiplier included.
  double GetScaledArea() const;
  // Makes the bar area-given (mm^2); an area <= 0 changes nothing.
  void SetArea(double mm2);

  // "16" round, "Q12" square, "R20x10" rectangular, "A113" area-given.
  void FormatSize(std::string& out) const;
  // Reads a complete notation (spaces around it allowed) with a size > 0;
  // false leaves the record as it was.
  bool ParseSize(const std::string& text);

  // 84 bytes; files up to 0x060112 hold 52 (no second size, multiplier and
  // extra point), up to 0x090112 80 (no material index). The bar link is
  // written as 0 and read as null: its owner links it again.
  void Serialize(CArchive& ar);
};

using TRodArray = std::vector<SRodPosition>;

// Versions of the beam classes' file from which fields are stored.
constexpr int kRodSizesFromVersion = 0x060113;
constexpr int kRodMaterialFromVersion = 0x090113;
constexpr int kRodRecordBytes = 84;

// One group per rod: count 1, its diameter, value 0, third 0.
void CopyRodsToGroups(const TRodArray& rods, TRodGroupArray& groups);

// Direction labels of the reinforcement ("Superiore", ...); bit 0x8000 of
// the index is ignored, an unknown index gives an empty text.
void GetDirectionLabel(std::string& out, int index);
// "YY" when the program's vertical is the global Z axis, else "ZZ".
void GetDirectionName(std::string& out);
// Whether the program-wide vertical (GetGlobalVertical, set by the model
// read) is exactly the global Z axis; setting makes it Z or Y.
void SetGlobalZUp(bool zUp);
bool IsGlobalZUp();
