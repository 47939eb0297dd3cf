#include "solver/elements/ModelLookup.h"

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/ValueTable.h"

namespace Tarq {

namespace {

template <class Table> auto At(const Table& table, int index) -> decltype(table[0].get())
{
  if (index < 0 || index >= static_cast<int>(table.size()))
    return nullptr;
  return table[index].get();
}

} // namespace

TFemNode* BoundNode(int index)
{
  const TFemModel* model = BoundModel();
  return model != nullptr ? At(model->nodes, index) : nullptr;
}

TFemBeam* BoundBeam(int index)
{
  const TFemModel* model = BoundModel();
  return model != nullptr ? At(model->beams, index) : nullptr;
}

TFemPlate* BoundPlate(int index)
{
  const TFemModel* model = BoundModel();
  return model != nullptr ? At(model->plates, index) : nullptr;
}

TFemBrick* BoundBrick(int index)
{
  const TFemModel* model = BoundModel();
  return model != nullptr ? At(model->bricks, index) : nullptr;
}

const TFemCoordSys* BoundCoordSys(int index)
{
  const TFemModel* model = BoundModel();
  return model != nullptr ? At(model->coordSystems, index) : nullptr;
}

const ValueTable* GetLoadCaseTimeTable(int loadCase)
{
  const TFemModel* model = BoundModel();
  const TFemLoadCase* kase = model != nullptr ? At(model->loadCases, loadCase) : nullptr;
  return kase != nullptr ? BoundValueTable(kase->tableIndex) : nullptr;
}

double LoadCaseTimeFactor(int loadCase, int step)
{
  const ValueTable* table = GetLoadCaseTimeTable(loadCase);
  if (table == nullptr)
    return 1.0;
  const TFemTime& time = GlobalTime();
  return table->Interpolate(time.startTime + time.GetCurrentValue() * step);
}

void ScatterNodeForce(int node, const double* f, int column, TMatrix& rhs, TMatrix* known)
{
  const TFemNode* n = BoundNode(node);
  if (n == nullptr)
    return;
  for (int j = 0; j < 3; ++j) {
    const int e = n->GetEquation(kDX + j, 0, CurrentTimeScheme());
    if (e == kNoEquation)
      continue;
    if (e >= 0 && e < rhs.Rows() && column >= 0 && column < rhs.Cols())
      rhs(e, column) += f[j];
    const int row = e < 0 ? -e : e;
    if (known != nullptr && row < known->Rows() && column >= 0 && column < known->Cols())
      (*known)(row, column) -= f[j];
  }
}

bool FillMatrix(TMatrix& out, const double* values, int count, int rows, int cols, double factor)
{
  if (rows <= 0 || cols <= 0 || count < rows * cols)
    return false;
  out.Resize(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      out(i, j) = values[i * cols + j] * factor;
  return true;
}

TFemTimeSchema& ActiveTimeScheme()
{
  static TFemTimeStatic fallback(&GlobalTime(), nullptr);
  TFemTimeSchema* scheme = CurrentTimeScheme();
  return scheme != nullptr ? *scheme : fallback;
}

bool QuasiStaticStep(const TFemTimeSchema& scheme)
{
  const TFemProblem* problem = TFemProblem::GetActiveProblem();
  return scheme.GetKind() == kWeightedResidualScheme && problem != nullptr &&
         problem->GetAnalysisCode() == kQuasiStaticAnalysis;
}

bool LoadChange(TFemLoadSource& source, int step, TMatrix& out)
{
  if (!source.GetMatrix(kStiffnessMatrix, out, true, step))
    return false;
  // The first step starts from no load.
  TMatrix before;
  if (step <= 1 || !source.GetMatrix(kStiffnessMatrix, before, true, step - 1))
    return true;
  if (before.Rows() != out.Rows() || before.Cols() != out.Cols())
    return false;
  for (int r = 0; r < out.Rows(); ++r)
    for (int c = 0; c < out.Cols(); ++c)
      out(r, c) -= before(r, c);
  return true;
}

bool FormStepLoads(TFemLoadSource& source, TMatrix& out)
{
  TFemTimeSchema& scheme = ActiveTimeScheme();
  switch (scheme.GetKind()) {
  case kDiscontinuousGalerkinScheme:
    return scheme.FormElementLoads(&source, kStiffnessMatrix, 0, nullptr, out, 0);
  case kWeightedResidualScheme:
    // C T' + K T = f over a step is balanced by dt times the theta mean of
    // f; consolidation balances the change of the forces over the step.
    if (!QuasiStaticStep(scheme))
      return scheme.FormElementLoads(&source, kLoadVector, 0, nullptr, out, 0);
    break;
  default:
    break;
  }
  return FormForceLoads(source, out);
}

bool FormForceLoads(TFemLoadSource& source, TMatrix& out)
{
  const TFemTimeSchema& scheme = ActiveTimeScheme();
  if (QuasiStaticStep(scheme))
    return LoadChange(source, scheme.GetStepCount(), out);
  return source.GetMatrix(kStiffnessMatrix, out, true, scheme.GetStepCount());
}

} // namespace Tarq
