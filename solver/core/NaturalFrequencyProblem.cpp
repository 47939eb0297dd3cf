/*
 * Assembles a model's stiffness and mass matrices and hands both to the subspace iteration for its
 * lowest eigenpairs. BuildProblem must succeed first, since it creates the mass matrix; Solve then
 * fills both matrices through FormSystem, dumps them and runs the eigensolver.
 */
#include "solver/core/NaturalFrequencyProblem.h"

#include <fstream>

#include "solver/core/DiagnosticFiles.h"
#include "solver/core/FemModel.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/Trace.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

namespace {

// Pairs asked of every natural-frequency run (fewer on a smaller model).
constexpr int kWantedPairs = 6;

// A file that does not open is skipped silently, so the dump never decides the outcome of a run.
void DumpEntries(const TSolMatrix& matrix, const char* name)
{
  TDiagnosticFile out;
  if (out.Open(name))
    matrix.DumpEntries(out);
}

} // namespace

TNaturalFrequencyPbm::TNaturalFrequencyPbm() = default;

TNaturalFrequencyPbm::~TNaturalFrequencyPbm() = default;

bool TNaturalFrequencyPbm::BuildProblem()
{
  // Dropped first, so a failed build leaves no mass matrix from an earlier one.
  m_mass.reset();
  // No load enters, but a model without a load case is not analysed.
  if (!BuildSteps("\r\nSolutore frequenze naturali", true, true))
    return false;
  m_mass = std::make_unique<TSolSparseMatrix>();
  m_mass->CopyPatternFrom(m_system.get());
  return FinishBuild();
}

bool TNaturalFrequencyPbm::FormSystem()
{
  if (!m_built || Model()->loadCases.empty())
    return false;
  PrintOut("\r\nCalcolo matrice rigidezza e di massa");
  return FormMatrices();
}

bool TNaturalFrequencyPbm::FormMatrices()
{
  TFemModel& model = *Model();
  // Assembly adds to both matrices, so old values must go before a repeated run.
  m_system->ClearValues();
  m_mass->ClearValues();
  const int elements = model.GetElementCount(-1);
  for (int i = 0; i < elements; ++i) {
    TFemElement& element = *model.GetElementByIndex(i);
    if (!element.BeginCompute(this)) {
      ReportUnusableElement(element);
      return false;
    }
    const bool assembled = element.AssembleStiffness(*m_system) && element.AssembleMass(*m_mass);
    // Closes the BeginCompute above even when assembly failed, hence the result is tested only
    // afterwards.
    element.EndCompute();
    if (!assembled)
      return false;
  }
  for (const auto& link : model.links)
    if (link)
      link->AddToMatrix(*m_system);
  return true;
}

bool TNaturalFrequencyPbm::Solve()
{
  bool ok = false;
  if (m_built && FormSystem()) {
    PrintOut("\r\nSoluzione in corso...");
    DumpEntries(*m_system, "Kglobal.txt");
    DumpEntries(*m_mass, "Mglobal.txt");
    const int order = m_system->GetOrder();
    // Order 4 asks for 4 pairs, order 6 or more for 6.
    m_eigen.Init(m_system.get(), m_mass.get(), order <= 5 ? order : kWantedPairs);
    ok = m_eigen.Solve();
  }
  if (m_results)
    ok = m_results->CloseResultFile() && ok;
  return ok;
}

} // namespace Tarq
