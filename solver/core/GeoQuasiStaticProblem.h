// Quasi-static analyses run from the geometric model: the time list is
// stepped on a mesh that may be rebuilt between the steps, the solution of
// the old mesh carried over to the new one through a snapshot.
#pragma once

#include <string>
#include <vector>

#include "solver/core/GeoProblems.h"
#include "solver/core/SnapshotProjection.h"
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
  int Step() const { return m_step; }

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
  // the element errors cannot be formed.
  bool ErrorIndicator();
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
  bool m_discontinuousGalerkin = false;
  MeshSolutionSnapshot m_snapshot;
  std::string m_outputPath;
};

} // namespace Tarq
