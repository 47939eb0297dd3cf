// Adaptive spacing: a static plate analysis of the geometric model solved
// again and again, each time on a mesh whose spacing follows the stress
// error of the previous solution, until no plate's error exceeds the
// admissible one or ten solutions have been made.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "solver/core/GeoProblems.h"
#include "solver/mesher/GeoMesher.h"

namespace Tarq {

class TFemModel;
class TStaticProblem;

// The meshes of the last solution with a new spacing at every node, read
// by linear interpolation over their faces (quadrilaterals as two
// triangles); the first mesh holding a point gives its value.
class TAdaptedSpacing : public TMeshSpacingField {
public:
  struct Mesh {
    std::vector<double> x, y, spacing;
    std::vector<std::array<int, 3>> triangles;
    double box[4] = {0, 0, 0, 0}; // min x, min y, max x, max y
    // Triangles by the cells of a grid over the box that their boxes meet.
    int cellsX = 1, cellsY = 1;
    std::vector<std::vector<int>> cells;
  };

  void Add(Mesh mesh);
  bool Empty() const { return m_meshes.empty(); }
  double SpacingAt(double x, double y) const override;
  double Smallest() const override { return m_smallest; }
  // Every node of the meshes with a positive spacing.
  std::vector<TBoundaryPoint> Samples() const override;

private:
  std::vector<Mesh> m_meshes;
  double m_smallest = 0;
};

// The meshes' nodes after an adaptation: each plate's factor applied to the
// spacing of its face's corners, averaged over the faces around a node.
struct TSpacingAdaptation {
  // The next mesh's spacing.
  TAdaptedSpacing field;
  // By the model's node: the spacing the mesh was made for, and the new one.
  std::vector<double> oldSpacing, newSpacing;
  // By plate.
  std::vector<double> plateErrors;
  // The smallest new / old spacing of any node: 1 when nothing got finer.
  double finestRatio = 1.0;
};

// The region meshes' spacings as they were made.
TAdaptedSpacing MeshSpacings(const TGeoModel& model);

// The region meshes' nodes take their new spacings; errors are by element
// index, factor maps a plate's error to its spacing factor. When finestAt
// is given, no node's spacing drops below its value there.
TSpacingAdaptation AdaptSpacing(TGeoModel& model, const TFemModel& fem, const std::vector<double>& errors,
                                const std::function<double(double)>& factor,
                                const std::function<double(double, double)>& finestAt = {});
// "Out/NodalSpaceContour-<n>.txt" and "Out/ErrorContour-<n>.txt" under the
// diagnostic folder.
void WriteSpacingContours(const TSpacingAdaptation& adaptation, int number);

class TGeoAdaptiveSpacePbm : public TGeoProblem {
public:
  using TGeoProblem::TGeoProblem;

  bool SetOutputPath(const char* path) override;
  // The iterations; false when a mesh, the model's generation or a solve
  // fails.
  bool Finish() override;

  // Solutions the last Finish made.
  int Solutions() const { return m_solutions; }

  // Spacing factor of a plate of error e against the admissible η: 1 up to
  // η, η / e above it.
  static double SpacingFactor(double error, double admissible);

private:
  // The next spacing of every region mesh's nodes from the plates' errors,
  // and the inspection files of the iteration.
  void Adapt(const TFemModel& fem, const std::vector<double>& errors, double admissible);
  void WriteModelFile(TFemModel& fem) const;

  std::string m_path;
  int m_iteration = 0;
  int m_solutions = 0;
  TAdaptedSpacing m_field;
};

} // namespace Tarq
