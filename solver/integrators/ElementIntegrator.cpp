#include "solver/integrators/ElementIntegrator.h"

namespace Tarq {

TFemElementIntegrator::~TFemElementIntegrator() = default;

bool TFemElementIntegrator::ActivateNodeFreedoms(TFemElement*, TFemTimeSchema*)
{
  return false;
}

bool TFemElementIntegrator::Prepare(TFemElement*, TFemProblem*)
{
  return false;
}

bool TFemElementIntegrator::Release()
{
  return false;
}

bool TFemElementIntegrator::FormSystemMatrix()
{
  return false;
}

bool TFemElementIntegrator::FormRightHandSide(TMatrix&, TMatrix&, int)
{
  return false;
}

bool TFemElementIntegrator::FormMass()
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

bool TFemElementIntegrator::ComputeMatrices(int)
{
  return false;
}

bool TFemElementIntegrator::GetSystemMatrix(TMatrix*&)
{
  return false;
}

bool TFemElementIntegrator::GetMassMatrix(TMatrix*&)
{
  return false;
}

bool TFemElementIntegrator::GetMatrix(int, TMatrix*&)
{
  return false;
}

bool TFemElementIntegrator::ComputeResults(const TMatrix&, int)
{
  return false;
}

bool TFemElementIntegrator::AddInternalForceToResidual()
{
  return true;
}

bool TFemElementIntegrator::AddElementVector(TMatrix&, int)
{
  return false;
}

bool TFemElementIntegrator::BuildResultRecord(TFemElement*, int, int, std::vector<unsigned char>&)
{
  return false;
}

bool TFemElementIntegrator::PrepareRecord(TFemElement* element, TFemProblem* problem)
{
  return Prepare(element, problem);
}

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
