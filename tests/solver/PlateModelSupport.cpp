#include "PlateModelSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "solver/core/FemCases.h"
#include "solver/core/ProblemSteps.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"

using namespace Tarq;

namespace TarqTest {

unsigned char* RecordingProblem::GetPlateResultRecord(int family, int element, int loadCase)
{
  auto it = m_records.find({family, element, loadCase});
  return it != m_records.end() ? it->second.data() : nullptr;
}

void RecordingProblem::AddRecords(TFemElement& plate, TFemElementIntegrator& integrator, int loadCase)
{
  for (int family = 0; family < 2; ++family) {
    std::vector<unsigned char> buffer;
    ASSERT_TRUE(integrator.BuildResultRecord(&plate, family, loadCase, buffer));
    m_records[{family, plate.index, loadCase}] = std::move(buffer);
  }
}

PlateRecordView RecordingProblem::Record(int family, int element, int loadCase)
{
  return PlateRecordView(GetPlateResultRecord(family, element, loadCase));
}

PlateModel::PlateModel(int analysis) : problem(analysis)
{
  model.Initialize(true);
  TFemProblem::SetActiveProblem(&problem);
}

PlateModel::~PlateModel() = default;

int PlateModel::AddNode(double x, double y, double z)
{
  model.nodes.push_back(std::make_unique<TFemNode>(x, y, z));
  const int index = static_cast<int>(model.nodes.size()) - 1;
  model.nodes.back()->index = index;
  return index;
}

int PlateModel::AddProperty(int analysis, const Material& m)
{
  auto p = std::make_unique<TPlateElasticProperty>();
  p->analysis = analysis;
  p->modulus = m.modulus;
  p->poisson = m.poisson;
  p->density = m.density;
  p->expansion = m.expansion;
  p->membraneThickness = p->bendingThickness = m.thickness;
  model.plateProperties.push_back(std::move(p));
  return static_cast<int>(model.plateProperties.size()) - 1;
}

TFemPlate& PlateModel::AddPlate(std::initializer_list<int> nodes, int property)
{
  auto plate = std::make_unique<TFemPlate>();
  plate->nodes.assign(nodes);
  plate->propertyIndex = property;
  plate->index = static_cast<int>(model.plates.size());
  model.plates.push_back(std::move(plate));
  return *model.plates.back();
}

int PlateModel::AddLoadCase(double ax, double ay, double az)
{
  auto c = std::make_unique<TFemLoadCase>("case", static_cast<int>(model.loadCases.size()));
  c->acceleration[0] = ax;
  c->acceleration[1] = ay;
  c->acceleration[2] = az;
  model.loadCases.push_back(std::move(c));
  return static_cast<int>(model.loadCases.size()) - 1;
}

void PlateModel::SetNodeTemperature(int node, int loadCase, double value)
{
  AttributeTable& table = *model.attributeTables[kNodeEntity][AttributeClassOfRow(kNodeTempRow)->tableIndex];
  auto temperature = std::make_unique<TFemNodeTemp>();
  temperature->entityIndex = node;
  temperature->loadCase = loadCase;
  temperature->SetValue(value);
  table.Add(std::move(temperature));
  table.Sort();
  MarkFirstNodeTemperatures(model);
}

TFemPlateIntegrator* PlateModel::Integrator(int plate)
{
  TFemPlate& p = *model.plates[plate];
  TFemProperty* property = p.GetProperty();
  if (property == nullptr)
    return nullptr;
  auto* integrator = dynamic_cast<TFemPlateIntegrator*>(property->CreateIntegrator(&p, &problem));
  if (integrator != nullptr)
    integrator->ActivateNodeFreedoms(&p, nullptr);
  return integrator;
}

void PlateModel::Restrain(int node, int mask)
{
  TFemNodeDoF& dof = *model.nodes[node]->dof;
  dof.SetRestraint(dof.RestraintMask() | mask);
}

int PlateModel::NumberEquations()
{
  for (size_t p = 0; p < model.plates.size(); ++p)
    Integrator(static_cast<int>(p));
  int next = 0, constrained = 0;
  for (auto& node : model.nodes) {
    node->dof->AllocateEquations(nullptr);
    node->dof->NumberEquations(nullptr, next, constrained);
  }
  for (auto& node : model.nodes)
    node->dof->ShiftConstrainedNumbers(next);
  freeCount = next;
  restrainedCount = -constrained;
  return next;
}

int PlateModel::Equation(int node, int freedom) const
{
  const TFemNodeDoF& dof = *model.nodes[node]->dof;
  const int index = dof.IndexOfFreedom(freedom);
  if (index < 0)
    return -1;
  const int e = dof.EquationNumbers()[index];
  return e >= 0 ? e : -1;
}

TMatrix PlateModel::AssembleStiffness(const SupportHook& hook)
{
  TMatrix k(freeCount, freeCount);
  for (size_t p = 0; p < model.plates.size(); ++p) {
    TFemPlateIntegrator* integrator = Integrator(static_cast<int>(p));
    EXPECT_NE(integrator, nullptr);
    if (integrator == nullptr)
      continue;
    if (hook)
      hook(*integrator, static_cast<int>(p));
    EXPECT_TRUE(integrator->Prepare(model.plates[p].get(), &problem));
    TMatrix* element = nullptr;
    EXPECT_TRUE(integrator->FormSystemMatrix());
    EXPECT_TRUE(integrator->GetSystemMatrix(element));
    const std::vector<int>& e = integrator->Equations();
    for (int i = 0; i < element->Rows(); ++i)
      for (int j = 0; j < element->Cols(); ++j)
        if (e[i] >= 0 && e[j] >= 0)
          k(e[i], e[j]) += (*element)(i, j);
    integrator->Release();
  }
  return k;
}

bool PlateModel::SolveAndReport(const TMatrix& k, const TVector& f)
{
  TVector u;
  if (!SolveDense(k, f, u))
    return false;
  problem.solution.Resize(freeCount, 1);
  for (int i = 0; i < freeCount; ++i)
    problem.solution(i, 0) = u[i];
  problem.nodalForces.Resize(freeCount + restrainedCount + 1, 1);
  for (size_t p = 0; p < model.plates.size(); ++p) {
    TFemPlateIntegrator* integrator = Integrator(static_cast<int>(p));
    TFemPlate& plate = *model.plates[p];
    if (!integrator->Prepare(&plate, &problem))
      return false;
    problem.AddRecords(plate, *integrator, 0);
    const bool done = integrator->ComputeResults(problem.solution, 0) &&
                      integrator->AddElementVector(problem.nodalForces, 0);
    integrator->Release();
    if (!done)
      return false;
  }
  return true;
}

TSmoothResult& PlateModel::AttachSmoother()
{
  problem.SetModel(&model);
  problem.results = std::make_unique<TFemResultsManager>(1, &problem);
  problem.results->AttachBlocks();
  return *problem.results->GetSmoother();
}

TVector ToGlobal(const TMatrix& t, const TVector& local)
{
  TMatrix tt;
  tt.AssignTransposed(t);
  TVector global;
  MultiplyMatrixVector(tt, local, global);
  return global;
}

namespace {

// In place: the lower triangle of a becomes L with a = L Lᵀ; the smallest
// pivot before its square root.
double Cholesky(TMatrix& a)
{
  const int n = a.Rows();
  double smallest = std::numeric_limits<double>::infinity();
  for (int j = 0; j < n; ++j) {
    double d = a(j, j);
    for (int k = 0; k < j; ++k)
      d -= a(j, k) * a(j, k);
    smallest = std::min(smallest, d);
    if (d <= 0.0)
      return d;
    a(j, j) = std::sqrt(d);
    for (int i = j + 1; i < n; ++i) {
      double s = a(i, j);
      for (int k = 0; k < j; ++k)
        s -= a(i, k) * a(j, k);
      a(i, j) = s / a(j, j);
    }
  }
  return smallest;
}

} // namespace

bool SolveDense(TMatrix a, const TVector& b, TVector& x)
{
  const int n = a.Rows();
  if (n == 0 || n != a.Cols() || n != b.Length() || Cholesky(a) <= 0.0)
    return false;
  x = b;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k)
      x[i] -= a(i, k) * x[k];
    x[i] /= a(i, i);
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k)
      x[i] -= a(k, i) * x[k];
    x[i] /= a(i, i);
  }
  return true;
}

double SmallestCholeskyPivot(TMatrix a)
{
  return Cholesky(a);
}

} // namespace TarqTest
