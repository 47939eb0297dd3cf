// The concrete cover of the longitudinal bars of a section: one value per
// side of the outline, in metres, and the cover polygons (the outline
// moved inward by the cover of each side).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ExPolygon.h"

class IDoubleDC;
class TSection;

// Manager-4 dates of the cover's file form: polygons with arcs from the
// first, covers in metres from the second.
constexpr int kCoverContoursFrom = 0x050830;
constexpr int kCoverInMetresFrom = 0x060107;

// The program's local covers: while the list holds entries they override
// the stored cover of the sides they name whenever cover polygons are
// built. 12 bytes in files.
struct SLocalCover {
  double value = 0.0;    // metres
  std::int32_t kind = 0; // the side
};
std::vector<SLocalCover>& GetLocalCovers();
void ClearLocalCovers();
// Negative sides are not added.
void AddLocalCover(double value, int kind);

// How many times cover polygons were built since the program started: the
// bar placement benchmark reports it per bar.
long long GetCoverRebuildCount();

// Centre and radius of a contour that is one whole circle (either form);
// false for any other contour.
bool GetWholeCircle(const TExPolygon2D& contour, T2DPoint& centre, double& radius);

class TSteelCover : public CObject {
  DECLARE_SERIAL(TSteelCover)
public:
  TSteelCover() = default;

  void Clear();
  int GetCoverCount() const { return static_cast<int>(m_covers.size()); }
  // Values cross in the base length unit. One value per side of the
  // section; false (and empty) without a region.
  bool SetUniformCover(TSection* section, double value);
  // With a single value stored it serves every side; 0 for a side out of
  // range.
  double GetCover(int side) const;
  // True when the stored value changed; with a section the polygons are
  // rebuilt either way. False for a side out of range.
  bool SetCover(double value, int side, TSection* section);
  // The outline moved in by the cover of each side (a local cover above 0
  // replaces a stored one; a side with no stored cover takes side 0's); a
  // contour with arcs by side 0's cover alone.
  int BuildCoverPolygons(TSection* section);
  // Side i of the first cover polygon, from vertex i to vertex i + 1: 0 when
  // there is no such side.
  int GetSideSegment(int side, T2DSegment& out) const;
  const TExArrayPolygon2D& GetCoverPolygons() const { return m_polygons; }
  std::unique_ptr<TSteelCover> Clone() const;
  // The cover polygons in red, line type 2, then the context's own colour.
  void Draw(IDoubleDC& dc) const;

  void Serialize(CArchive& ar) override;

  // Number of sides of a section's outline: a full circle counts one.
  static int CountSides(TSection* section);

private:
  TExArrayPolygon2D m_polygons;
  std::vector<double> m_covers;
};
