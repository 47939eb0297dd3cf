/*
 * Supplies the default answers of the integrator interface. TFemPendingIntegrator declines the
 * operations defined for it by returning false, and TFemElementIntegrator does the same for
 * optional ones such as supports, foundations and releases. A few defaults do real work by calling
 * the virtual methods that a derived class provides.
 */
#include "solver/integrators/ElementIntegrator.h"

namespace Tarq {

TFemElementIntegrator::~TFemElementIntegrator() = default;

bool TFemPendingIntegrator::ActivateNodeFreedoms(TFemElement*, TFemTimeSchema*)
{
  return false;
}

bool TFemPendingIntegrator::Prepare(TFemElement*, TFemProblem*)
{
  return false;
}

bool TFemPendingIntegrator::Release()
{
  return false;
}

bool TFemPendingIntegrator::FormSystemMatrix()
{
  return false;
}

bool TFemPendingIntegrator::FormRightHandSide(TMatrix&, TMatrix&, int)
{
  return false;
}

bool TFemPendingIntegrator::FormMass()
{
  return false;
}

bool TFemElementIntegrator::ComputeEnergies(const TMatrix&, int, TVector&)
{
  return false;
}

bool TFemElementIntegrator::ComputeErrorNorm(const TMatrix&, int, TVector&)
{
  return false;
}

bool TFemElementIntegrator::ComputePointStresses(const TMatrix&, int, TMatrix&)
{
  return false;
}

bool TFemPendingIntegrator::ComputeMatrices(int)
{
  return false;
}

bool TFemPendingIntegrator::GetSystemMatrix(TMatrix*&)
{
  return false;
}

bool TFemPendingIntegrator::GetMassMatrix(TMatrix*&)
{
  return false;
}

bool TFemElementIntegrator::GetMatrix(int, TMatrix*&)
{
  return false;
}

// Runs the cases from first up to but not including last. Each element vector is added before the
// next case, because ComputeResults may overwrite it. If case 1 of 0 to 3 fails, case 0 stays
// added and case 2 is not tried; an empty range returns true.
bool TFemElementIntegrator::ComputeCaseResults(const TMatrix& solution, int first, int last, TMatrix& nodeForces)
{
  bool done = true;
  for (int c = first; c < last && done; ++c)
    done = ComputeResults(solution, c) && AddElementVector(nodeForces, c);
  return done;
}

bool TFemPendingIntegrator::ComputeResults(const TMatrix&, int)
{
  return false;
}

// True, because having no internal force to add is not a failure.
bool TFemElementIntegrator::AddInternalForceToResidual()
{
  return true;
}

bool TFemPendingIntegrator::AddElementVector(TMatrix&, int)
{
  return false;
}

bool TFemPendingIntegrator::BuildResultRecord(TFemElement*, int, int, std::vector<unsigned char>&)
{
  return false;
}

bool TFemElementIntegrator::PrepareRecord(TFemElement* element, TFemProblem* problem)
{
  return Prepare(element, problem);
}

// The list gets a plain pointer, so the integrator must outlive its use there; a second call adds
// a second entry.
bool TFemElementIntegrator::Register(std::vector<TFemElementIntegrator*>& list)
{
  list.push_back(this);
  return true;
}

bool TFemElementIntegrator::SetFoundationModulus(double)
{
  return false;
}

bool TFemElementIntegrator::SetEdgeSupport(int, double)
{
  return false;
}

bool TFemElementIntegrator::SetFaceSupport(int, double)
{
  return false;
}

bool TFemElementIntegrator::SetBeamFoundation(double, double)
{
  return false;
}

bool TFemElementIntegrator::SetEndRelease(int, const TFemBeamEndRelease*)
{
  return false;
}

bool TFemElementIntegrator::CorrectForReleases(double*)
{
  return false;
}

} // namespace Tarq
