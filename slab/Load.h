// Concentrated loads on the slab: storage racks (bays on four legs) and
// wheel loads (tyre footprints that move together). Each rack bay is a
// load case of its own; a wheel group is one load case.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"

class TOrvnArea;
class TDoubleDC;
class TOrvnViewSetting;
struct SOrvnFootprint;

// Where the forces of a load go: the solver model of the slab. Plates are
// numbered as the load-cell grid numbers them.
class IOrvnPlateLoadTarget {
public:
  virtual ~IOrvnPlateLoadTarget() = default;
  virtual int GetPlateCount() = 0;
  // Equivalent plate thickness of the slab section (m).
  virtual double GetPlateThickness() = 0;
  // Thickness of the concrete top slab (m).
  virtual double GetTopSlabThickness() = 0;
  // A point force on a plate: twelve values, entry 3 the force, entries 4
  // and 5 the point in the plate's own coordinates.
  virtual void AddPlateForce(int plate, int loadCase, const double (&values)[12]) = 0;
};

class TOrvnLoad : public CObject {
  DECLARE_SERIAL(TOrvnLoad)
public:
  // Most bays or wheels along one direction a record may hold.
  static constexpr int kMaxCount = 1000;
  // Most bays or wheels a record may hold in all: every rack bay is a load
  // case of its own, so more would only make a model nobody can solve.
  static constexpr int kMaxTotal = 10000;

  virtual int GetLoadType() const { return -1; }
  // An empty rectangle for the base.
  virtual void GetBoundingRect(T2DRect& rect) const;
  // What of the load stands on the slab and must lie on it: a rack's leg
  // base plates reach half a leg side past its bays' outline; a wheel
  // load's tyre prints are its bounding rectangle.
  virtual void GetStandingRect(T2DRect& rect) const { GetBoundingRect(rect); }
  // Numbers the load's cases from `first`; returns how many it uses.
  virtual int AssignLoadCases(int first);
  // How many cases the load uses.
  virtual int GetCaseCount() const { return 0; }
  virtual int Query(int) { return 0; }
  virtual int ApplyToSolver(const TOrvnArea&, IOrvnPlateLoadTarget&) { return 0; }
  // The load in the plan; the view's current load is drawn bold or filled.
  virtual void Draw(TDoubleDC&, const TOrvnViewSetting&) const {}
  // Where the load stands (`GetStandingRect`): 0 inside the area (edges
  // may touch), 1 partly outside, 2 outside.
  int ClassifyInArea(const T2DRect& area) const;
  void Serialize(CArchive& ar) override;

  int FirstLoadCase = -1;
  int EndLoadCase = -1;
  int ListIndex = -1;

protected:
  // Reads or writes the base fields; a reader gets them in scratch values.
  void SerializeBase(CArchive& ar, int (&base)[3]);
};

class TOrvnRack : public TOrvnLoad {
  DECLARE_SERIAL(TOrvnRack)
public:
  int GetLoadType() const override { return 0; }
  void GetBoundingRect(T2DRect& rect) const override;
  // The bays' outline widened by half a leg side: the base plates.
  void GetStandingRect(T2DRect& rect) const override;
  int AssignLoadCases(int first) override;
  int GetCaseCount() const override { return BayRows * BayCols; }
  // One force per leg of every bay, in the bay's case, spread over the
  // square the leg loads: its base plate widened by the top slab's
  // thickness (LegSide + t), a 45° spread down to the top slab's mid-plane.
  // The dome ribs under it, which the equivalent plate thickness takes in,
  // are not counted on to spread it further. Where the slab's edge cuts
  // the square, the part on the slab takes the whole leg load; a leg whose
  // square misses the slab altogether (a rack the off-slab check refuses)
  // loads nothing.
  int ApplyToSolver(const TOrvnArea& area, IOrvnPlateLoadTarget& target) override;
  // Side of the square a leg loads through a top slab this thick.
  double GetFootprintSide(double topSlab) const { return LegSide + topSlab; }
  // Appends the square every leg loads, leg by leg (a leg shared by bays
  // once), for the mesh to follow.
  void GetFootprints(double topSlab, std::vector<SOrvnFootprint>& footprints) const;
  // Corners of the bay of `loadCase`, counter-clockwise from lower left;
  // 0 for a case not of this rack.
  int GetBayOutline(int loadCase, T2DPoint (&corners)[4]) const;
  void Draw(TDoubleDC& dc, const TOrvnViewSetting& view) const override;
  // Refuses a record with fewer than one bay, spacings or a leg side not
  // positive and finite, or an origin or load not finite.
  void Serialize(CArchive& ar) override;

  double OriginX = 0;
  double OriginY = 0;
  double LegSpacingX = 1;
  double LegSpacingY = 1;
  double LegLoad = 0;
  double LegSide = 0.2;
  int BayRows = 1;
  int BayCols = 1;
};

class TOrvnConcentrated : public TOrvnLoad {
  DECLARE_SERIAL(TOrvnConcentrated)
public:
  int GetLoadType() const override { return 1; }
  void GetBoundingRect(T2DRect& rect) const override;
  int AssignLoadCases(int first) override;
  int GetCaseCount() const override { return 1; }
  // Each tyre loads its print widened by the equivalent plate thickness h
  // ((TyreX + h) × (TyreY + h), a 45° spread to the plate's mid-plane),
  // split over the plates: a piece carries its share of the wheel load by
  // area. Where the slab's edge cuts the widened print, the part on the
  // slab takes the whole wheel load.
  int ApplyToSolver(const TOrvnArea& area, IOrvnPlateLoadTarget& target) override;
  // Shorter side of the rectangle a tyre loads through a plate this thick.
  double GetFootprintSide(double plateThickness) const { return std::min(TyreX, TyreY) + plateThickness; }
  // Appends the rectangle every tyre loads, for the mesh to follow.
  void GetFootprints(double plateThickness, std::vector<SOrvnFootprint>& footprints) const;
  // Appends the wheel centres row by row.
  void GetWheelCentres(std::vector<T2DPoint>& centres) const;
  void Draw(TDoubleDC& dc, const TOrvnViewSetting& view) const override;
  void Serialize(CArchive& ar) override;

  double OriginX = 0;
  double OriginY = 0;
  double TyreX = 0.2;
  double TyreY = 0.2;
  double WheelLoad = 0;
  double WheelSpacingX = 1;
  double WheelSpacingY = 1;
  int WheelRows = 1;
  int WheelCols = 2;
};

// -1 a base load, 0 a rack, 1 a wheel load; any other code gives null.
std::unique_ptr<TOrvnLoad> CreateLoadByType(int code);
