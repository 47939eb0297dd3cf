// A super-beam: a chain of collinear, consistent beam elements handled as
// one member, with one abscissa from the member's start to its end. Results
// and section checks asked at a member abscissa go to the beam that holds
// it, at its own local abscissa.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"

class TBeam;
class TElementValue;
class IDoubleDC;
class IViewMapping;
class TTrfMatrix;

// A node inside the member (the start node of chain beam `beamIndex`, 1 or
// more) with a zone on either side; both lengths 0 carry no zone.
struct SInnerMarkerNode {
  int beamIndex = -1;
  double lengthBefore = 0.0;
  double lengthAfter = 0.0;
  bool operator==(const SInnerMarkerNode&) const = default;
};

// Answers of Build and CheckConsistency; SuperBeamCheckText
// (materials/CheckMessages.h) gives the reason shown for each.
enum : int {
  kSuperBeamOk = 0,
  kSuperBeamSingle = 1,
  kSuperBeamProperty = 2,
  kSuperBeamAxis = 3,
  kSuperBeamRefNode = 4,
  kSuperBeamAngle = 5,
  kSuperBeamOffset = 6,
  kSuperBeamOwned = 7,
};

// Where Build ends a member besides gaps (bits).
enum : int {
  kBreakAtSupports = 1,    // a node with a restrained freedom
  kBreakAtReleases = 2,    // a released joint between two beams
  kBreakAtFramingIn = 4,   // a further beam meets the joint
  kBreakAtColumnsOnly = 8, // with 4: only where a near-vertical beam is involved
};

// Marker layouts by the framework's file version: none before the first,
// bare beam indices before the second.
constexpr int kMarkerIndicesFrom = 0x060608;
constexpr int kMarkerZonesFrom = 0x080707;
// Stations each beam's results are read into.
constexpr int kSuperBeamStationBuffer = 512;

class TSuperBeam : public CObject {
  DECLARE_SERIAL(TSuperBeam)
public:
  TSuperBeam() = default;

  // Beam count, each beam's entity id, marker count and markers. Reading
  // leaves ids to be resolved (ResolveBeams); a record that does not read
  // whole changes nothing.
  void Serialize(CArchive& ar) override;
  void Update() {}
  // Every beam drawn as an entity: 1.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0);

  // Fills an empty super-beam from a connected group (see the codes). With
  // any answer but 0 the caller drops it.
  int Build(const std::vector<TBeam*>& beams, int flags);
  int CheckConsistency() const;
  // Whether `beam` agrees with `reference`: 0 or the code of the first
  // difference.
  static int CompareBeams(const TBeam& reference, const TBeam& beam);

  double GetLength() const;
  // The member abscissa of local x on the beam: 1. 0 when the beam is not
  // in the chain, the total length given.
  int GetAbscissa(double x, const TBeam* beam, double& abscissa) const;
  // The beam holding the member abscissa and the local abscissa there; the
  // far end belongs to the last beam. Null (local 0) outside the member;
  // before its start, the first beam at a negative local abscissa.
  TBeam* FindBeamAt(double x, double& local) const;

  // Results of the whole member for a diagram: entry 0 repeats the first
  // station, the beams' stations follow at member abscissae. `a` and `b`
  // take six doubles a station; nothing is written past `capacity`
  // stations (0 then), nor is a filter answer beyond the station buffer
  // taken.
  int ReadResults(int capacity, int* count, double* positions, double* a, double* b) const;
  int GetComponentAt(const TElementValue& component, double x, double& value, double& second) const;
  // The largest (which 1) or smallest value along the member, the earlier
  // beam on a tie: 1 when any beam gives one.
  int GetComponentExtremes(const TElementValue& component, int which, double& value, double& position) const;
  // A cleared record and 0 outside the member.
  int GetResultsAt(double values[6], double x) const;
  int GetEnvelopeValuesAt(double x, std::vector<std::array<double, 6>>& values) const;
  int GetCombinationValues(const TElementValue& component, double x, std::array<double, 6> out[4]) const;
  // 1 (cannot check) outside the member.
  int VerifySectionAt(const std::string& component, double x, const T2DPoint& point, double& value) const;
  int VerifySectionComponentAt(const std::string& component, int which, double x, T2DPoint& point,
                               double& value) const;

  // Unions of the beams' extents, empty (+DBL_MAX .. -DBL_MAX) for none.
  T2DRect GetScreenRect(IViewMapping* view) const;
  T3DBox GetExtents(const TTrfMatrix* transform, int flags) const;
  // Smallest hit distance over the beams, DBL_MAX when none is hit.
  double GetDistance(const T3DPoint& p, double tolerance, IViewMapping* view) const;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const;
  // A member gives no point at an abscissa: the origin.
  T3DPoint PointAt() const { return {}; }
  void SetSelected(bool on);
  void SetVisible(bool on);

  const std::vector<TBeam*>& GetBeams() const { return m_beams; }
  std::vector<SInnerMarkerNode>& GetInnerMarkers() { return m_markers; }
  const std::vector<SInnerMarkerNode>& GetInnerMarkers() const { return m_markers; }
  // Entity ids read from a file and not yet turned into beams.
  const std::vector<int>& GetPendingIds() const { return m_pendingIds; }
  // Turns the ids read into beams: 1; 0 (nothing changed) when an id
  // finds no beam.
  int ResolveBeams(const std::function<TBeam*(int id)>& find);

private:
  // Cuts the chain where the flags end a member (walk of Build).
  void SplitAtBreaks(int flags);
  bool IsBreak(size_t i, int flags) const;

  std::vector<TBeam*> m_beams;
  std::vector<int> m_pendingIds;
  std::vector<SInnerMarkerNode> m_markers;
};
