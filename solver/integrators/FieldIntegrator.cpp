#include "solver/integrators/FieldIntegrator.h"

#include <algorithm>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/core/FieldProblems.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shape.h"
#include "solver/elements/SmallMatrix.h"
#include "solver/io/ResultRecord.h"

namespace Tarq {

namespace {

// The active problem when it is a steady field solving a section.
const TFemSteadyField* SectionField()
{
  const auto* field = dynamic_cast<const TFemSteadyField*>(TFemProblem::GetActiveProblem());
  return field != nullptr && field->SectionMode() ? field : nullptr;
}

} // namespace

bool TFemPlateSFIntgr::ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme)
{
  return ActivateFreedoms(element, FreedomBit(kT), scheme);
}

void TFemPlateSFIntgr::FormElasticityMatrix()
{
  const TPlateElasticProperty* plate = PlateProperty();
  m_D.Resize(2, 2);
  m_D(0, 0) = m_D(1, 1) = plate != nullptr ? plate->conductivity : 0.0;
}

bool TFemPlateSFIntgr::FormStrainMatrix(int, TMatrix& b, const TMatrix& derivatives)
{
  // The gradient of the field: the global derivatives themselves.
  const int n = m_mainShape->NodeCount();
  b.Resize(2, n);
  for (int i = 0; i < n; ++i) {
    b(0, i) = derivatives(0, i);
    b(1, i) = derivatives(1, i);
  }
  return true;
}

double TFemPlateSFIntgr::PointTemperature(int point) const
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  if (problem != nullptr && scheme != nullptr && scheme->GetKind() != kStaticScheme) {
    const TMatrix* current = problem->GetMatrixByKind(kCurrentSolution);
    double t = 0.0;
    const int n = m_mainShape->NodeCount();
    const TFemIntegrPoint& rule = *StiffnessRule();
    m_mainShape->Evaluate(rule.GetPoint(point));
    for (int j = 0; j < n && current != nullptr; ++j) {
      const int e = m_equations[j];
      if (e >= 0 && e < current->Rows())
        t += m_mainShape->Value(j) * (*current)(e, 0);
    }
    return t;
  }
  const TFemModel* model = problem != nullptr ? problem->Model() : nullptr;
  return model != nullptr && !model->loadCases.empty() ? model->loadCases[0]->referenceTemperature : 0.0;
}

bool TFemPlateSFIntgr::FormStiffness()
{
  const TPlateElasticProperty* plate = PlateProperty();
  if (plate == nullptr)
    return false;
  const int n = m_mainShape->NodeCount();
  const double t = plate->membraneThickness;
  m_K.Resize(n, n);
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    // k at the point's temperature: a table makes it vary over the element.
    const double k = plate->GetConductivity(PointTemperature(i));
    const double f = rule.GetWeight(i) * m_factors[i] * t * k;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        m_K(r, c) += f * (m_B[i](0, r) * m_B[i](0, c) + m_B[i](1, r) * m_B[i](1, c));
  }
  return true;
}

double TFemPlateSFIntgr::GetCapacity() const
{
  const TPlateElasticProperty* plate = PlateProperty();
  return plate != nullptr ? plate->membraneThickness * plate->density * plate->specificHeat : 0.0;
}

void TFemPlateSFIntgr::FormCapacity()
{
  const TPlateElasticProperty* plate = PlateProperty();
  const int n = m_mainShape->NodeCount();
  m_C.Resize(n, n);
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count() && plate != nullptr; ++i) {
    m_mainShape->Evaluate(rule.GetPoint(i));
    const double c = plate->membraneThickness * plate->density * plate->GetSpecificHeat(PointTemperature(i));
    // PointTemperature evaluates the shape at the point too.
    m_mainShape->Evaluate(rule.GetPoint(i));
    const double f = rule.GetWeight(i) * m_factors[i] * c;
    for (int r = 0; r < n; ++r)
      for (int s = 0; s < n; ++s)
        m_C(r, s) += f * m_mainShape->Value(r) * m_mainShape->Value(s);
  }
}

bool TFemPlateSFIntgr::ComputeMatrices(int)
{
  if (!FormStiffness())
    return false;
  FormCapacity();
  return true;
}

bool TFemPlateSFIntgr::FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column)
{
  // Sources and boundary fluxes come from the attributes; a time step adds
  // the share of the last step's field.
  if (SchemeIsStatic())
    return true;
  CurrentTimeScheme()->FormEffectiveLoad(this, load, nodalForces, column);
  return true;
}

bool TFemPlateSFIntgr::GetResultComponentCounts(int& strains, int& stresses)
{
  strains = stresses = 2;
  return true;
}

int TFemPlateSFIntgr::GetRecordKind(int family) const
{
  if (family == 1)
    return SectionField() != nullptr ? kFieldSectionRecord : kFieldGradientRecord;
  return family == 0 ? kFieldFluxRecord : -1;
}

bool TFemPlateSFIntgr::BuildResultRecord(TFemElement* element, int family, int,
                                        std::vector<unsigned char>& buffer)
{
  // A general record: the five header words, then two values per point,
  // four in a section's gradient record (the gradient, the shear stress).
  const TFemIntegrPoint* rule = ResultRule();
  if (element == nullptr || rule == nullptr || (family != 0 && family != 1))
    return false;
  const int points = rule->Count(), values = family == 1 && SectionField() != nullptr ? 4 : 2;
  const int size = kGeneralRecordHeader + points * values * 8;
  buffer.assign(static_cast<size_t>(size), 0);
  ElementResultView record(buffer.data());
  record.SetWord(0, GetRecordKind(family));
  record.SetWord(1, size);
  record.SetWord(2, points);
  record.SetWord(3, values);
  record.SetWord(4, element->GetNodeCount());
  return true;
}

bool TFemPlateSFIntgr::OpenFieldRecord(ElementResultView& view, int family, int column)
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  unsigned char* record =
      problem != nullptr && m_element != nullptr ? problem->GetPlateResultRecord(family, m_element->index, column)
                                                 : nullptr;
  view.Init(m_element, record);
  return record != nullptr;
}

bool TFemPlateSFIntgr::WriteStrainResults(const TMatrix& solution, int column)
{
  ElementResultView record;
  if (!OpenFieldRecord(record, 1, column))
    return true;
  TVector t, g;
  GatherElementVector(solution, column, t);
  const int points = std::min(StiffnessRule()->Count(), static_cast<int>(record.GetPointCount()));
  for (int i = 0; i < points; ++i) {
    if (!MultiplyMatrixVector(m_B[i], t, g))
      return false;
    record.SetPointValue(i, 0, g[0]);
    record.SetPointValue(i, 1, g[1]);
  }
  return true;
}

bool TFemPlateSFIntgr::WriteStressResults(const TMatrix&, int column)
{
  ElementResultView gradients, fluxes;
  const TPlateElasticProperty* plate = PlateProperty();
  if (!OpenFieldRecord(gradients, 1, column) || !OpenFieldRecord(fluxes, 0, column) || plate == nullptr)
    return true;
  const int points = std::min({static_cast<int>(gradients.GetPointCount()),
                               static_cast<int>(fluxes.GetPointCount()), StiffnessRule()->Count()});
  for (int i = 0; i < points; ++i) {
    // k ∇T with k at the point's temperature, as the matrix has it.
    const double k = plate->GetConductivity(PointTemperature(i));
    fluxes.SetPointValue(i, 0, k * gradients.GetPointValue(i, 0));
    fluxes.SetPointValue(i, 1, k * gradients.GetPointValue(i, 1));
  }
  return true;
}

bool TFemPlateSFIntgr::ComputeSectionStresses(int column)
{
  const TFemSteadyField* field = SectionField();
  ElementResultView record;
  if (field == nullptr || column < 0 || column > 2 || !OpenFieldRecord(record, 1, column) ||
      record.Kind() != kFieldSectionRecord || record.GetValuesPerPoint() < 4)
    return true;
  const SteadySectionResults& section = field->SectionResults();
  const double nu = field->SectionPoisson();
  const int n = m_mainShape->NodeCount();
  const TFemIntegrPoint& rule = *StiffnessRule();
  const int points = std::min(rule.Count(), static_cast<int>(record.GetPointCount()));
  for (int i = 0; i < points; ++i) {
    m_mainShape->Evaluate(rule.GetPoint(i));
    double x = 0.0, y = 0.0;
    for (int j = 0; j < n; ++j) {
      const TFemNode* node = m_element->GetNode(j);
      x += m_mainShape->Value(j) * node->x;
      y += m_mainShape->Value(j) * node->y;
    }
    // The gradient of the torsion case is that of the warping function
    // with its sign turned.
    const double d = record.GetPointValue(i, 0), e = record.GetPointValue(i, 1);
    double s0 = 0.0, s1 = 0.0;
    if (column == 0) {
      s0 = -(d + y) / section.j;
      s1 = (x - e) / section.j;
    } else if (column == 1) {
      const double k = -1.0 / (section.ixx * 2.0 * (1.0 + nu));
      s0 = k * (x * x - d);
      s1 = k * (2.0 * nu * x * y - e);
    } else {
      const double k = -1.0 / (section.iyy * 2.0 * (1.0 + nu));
      s0 = k * (2.0 * nu * x * y - d);
      s1 = k * (y * y - e);
    }
    record.SetPointValue(i, 2, s0);
    record.SetPointValue(i, 3, s1);
  }
  return true;
}

} // namespace Tarq
