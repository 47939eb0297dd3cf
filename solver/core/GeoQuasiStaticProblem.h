// Quasi-static analyses run from the geometric model: the time list is
// stepped on a mesh that may be rebuilt between the steps, the solution of
// the old mesh carried over to the new one through a snapshot.
#pragma once

#include <string>
#include <vector>

#include "solver/core/GeoAdaptiveSpace.h"
#include "solver/core/GeoProblems.h"
#include "solver/core/SnapshotProjection.h"
#include "solver/core/StressErrorIndicator.h"
#include "solver/mesher/MeshSolutionSnapshot.h"

namespace Tarq {

class TFemQuasiStaticPbm;
class TMatrix;

class TGeoQuasiStaticPbm : public TGeoProblem {
public:
  explicit TGeoQuasiStaticPbm(GeoApi* model);
  ~TGeoQuasiStaticPbm() override;

  bool SetOutputPath(const char* path) override;
  bool Finish() override;

  void SetAdaptive(bool adaptive) { m_adaptive = adaptive; }
  // Solves of one time step on ever finer meshes, at most.
  static constexpr int kMaxSolvesPerStep = 10;
  // The adapted spacing stops at this fraction of the spacing the run's
  // first mesh had at the same place (two halvings): the error bound is
  // relative to the mean, so some plate may stay above it however fine the
  // mesh, and without a floor the steps would refine without end.
  static constexpr double kFinestFraction = 0.25;
  // A step is solved again only when its adaptation made the spacing
  // field at least this much finer somewhere: otherwise the new mesh would
  // be the same.
  static constexpr double kFinerRatio = 0.9;
  int Step() const { return m_step; }
  // Systems solved by the last Finish, the solves of a step again included.
  int Solves() const { return m_solves; }

protected:
  // Step 0, a scheme noted; false when the time list is empty.
  bool Start();
  // Meshes and generates the model, attaches a new quasi-static problem
  // and builds it; the snapshot's solution, when there is one, becomes its
  // starting state. False when the mesh, the generation or the build fails.
  bool BuildStepMesh();
  // The snapshot takes the current meshes, numbering and solution.
  void RebuildSnapshot(bool accepted);
  // True when some plate's error exceeds the admissible error; false when
  // the element errors cannot be formed. The errors go to `measured`.
  bool ErrorIndicator(TStressErrors* measured = nullptr);
  // The next mesh's spacing from the plates' errors, and the contour files;
  // the smallest ratio of the new spacing to the one the mesh was made
  // for, both read at the new field's nodes.
  double AdaptSpacing(const TStressErrors& measured);
  // "Vel/Vel-X<step>.txt" and -Y: per plate, columns 3 and 4 (the flow of
  // coupled plates) of the first three rows of its point table.
  void WriteFlowFiles(const std::vector<TMatrix>& tables) const;
  bool FinishFixed();
  bool FinishAdaptive();
  void WriteModelFile();
  TFemQuasiStaticPbm* Problem() const;

  bool m_adaptive = true;
  // The nodal solution files after each solve and each carrying over.
  bool m_writeSolutions = true;
  int m_step = -1;
  int m_solves = 0;
  bool m_discontinuousGalerkin = false;
  MeshSolutionSnapshot m_snapshot;
  // The spacing the meshes follow once the errors have adapted it, and the
  // run's first mesh's, which bounds it.
  TAdaptedSpacing m_field, m_unadapted;
  std::string m_outputPath;
};

} // namespace Tarq
