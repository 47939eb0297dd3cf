/*
 * Integrates two-dimensional elastic elements in plane stress, plane strain and axisymmetry, and
 * sets up the elasticity matrix and result records that plate bending uses too. Prepare puts the
 * radius into the point factors of a ring, after which the stiffness and load methods sum over the
 * stiffness rule. Results are taken at the result rule's points: strains are written to the
 * element's strain record first, and the stresses are then computed from that record. The main
 * shape is shared state: its values belong to the point last evaluated, so the Jacobian, the
 * radius and the strain matrix must follow the Evaluate call for their own point.
 */
#include "solver/integrators/PlanarIntegrator.h"

#include <algorithm>
#include <cmath>

#include "solver/core/FemCases.h"
#include "solver/core/FemProblem.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shape.h"
#include "solver/io/PlateResultQuery.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

namespace {

// An in-plane element moves in x and y alone; plate bending needs the six freedoms of the shell
// mask.
constexpr int kInPlaneMask = FreedomBit(kDX) | FreedomBit(kDY);
constexpr int kShellMask =
    kInPlaneMask | FreedomBit(kDZ) | FreedomBit(kRX) | FreedomBit(kRY) | FreedomBit(kRZ);

// Zero-filled and then the plane-stress block (E / (1 - nu^2)) [1 nu 0;
// nu 1 0; 0 0 (1 - nu) / 2] times a factor, at (row, row).
void SetPlaneStressBlock(TMatrix& d, int row, double e, double nu, double factor)
{
  // With e = 200, nu = 0.25 and factor 1, c is 213.33, the coupling term 53.33 and the shear term
  // 80, which equals e / (2 (1 + nu)).
  const double c = factor * e / (1.0 - nu * nu);
  d(row, row) = d(row + 1, row + 1) = c;
  d(row, row + 1) = d(row + 1, row) = c * nu;
  d(row + 2, row + 2) = c * (1.0 - nu) / 2.0;
}

} // namespace

// Turns a symmetric in-plane tensor stored as xx, yy, xy into the given axes, in place. The axes
// are the columns of a row-major 3 x 3 matrix, and each new component is the product a · S · b of
// two of these columns with the tensor. For axes turned by 90 degrees, (0, 1) and (-1, 0), the
// tensor (10, 4, 3) becomes (4, 10, -3). The shear must be a tensor component, so an engineering
// shear strain has to be halved before the call.
void RotateTensorToAxes(const double* axes, double* tensor)
{
  // A copy, so the results can overwrite the input. A fourth, hoop entry of the caller's array is
  // not touched.
  const double s[2][2] = {{tensor[0], tensor[2]}, {tensor[2], tensor[1]}};
  auto project = [&](int a, int b) {
    double sum = 0.0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        sum += axes[3 * i + a] * s[i][j] * axes[3 * j + b];
    return sum;
  };
  const double xx = project(0, 0), yy = project(1, 1), xy = project(0, 1);
  tensor[0] = xx;
  tensor[1] = yy;
  tensor[2] = xy;
}

// ------------------------------------------------------------- binding

bool TFemPlateIntegrator::ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme)
{
  if (element == nullptr)
    return false;
  // An element whose property is not an elastic plate fails the cast and gets the in-plane
  // freedoms.
  const auto* plate = dynamic_cast<const TPlateElasticProperty*>(element->GetProperty());
  const int mask = plate != nullptr && plate->analysis == kNormalAnalysis ? kShellMask : kInPlaneMask;
  for (int i = 0; i < element->GetNodeCount(); ++i)
    if (TFemNode* node = element->GetNode(i))
      node->dof->AddFreedoms(mask, scheme);
  return true;
}

bool TFemPlateIntegrator::Release()
{
  // These values belong to one element. They are cleared before the base class lets go of its own
  // state, so that none of them carries over to the next element bound here.
  m_foundationModulus = 0.0;
  std::fill(std::begin(m_edgeSupports), std::end(m_edgeSupports), 0.0);
  return TFemElasticIntegrator::Release();
}

bool TFemPlateIntegrator::SetEdgeSupport(int edge, double stiffness)
{
  // An edge outside the table is refused and the stored supports stay as they were.
  if (edge < 0 || edge >= kEdgeSupportCount)
    return false;
  m_edgeSupports[edge] = stiffness;
  return true;
}

double TFemPlateIntegrator::GetEdgeSupport(int edge) const
{
  // An edge outside the table reads as 0, the same as an edge without support.
  return edge >= 0 && edge < kEdgeSupportCount ? m_edgeSupports[edge] : 0.0;
}

// The base class has to fill the point factors first, because the radius is multiplied into them
// in place. A factor of 0.5 at radius 4 becomes 2. No factor 2π is applied, so the ring integrals
// formed from these factors are per radian.
bool TFemPlateIntegrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  if (!TFemElasticIntegrator::Prepare(element, problem))
    return false;
  if (PlaneType() != kAxisymmetric)
    return true;
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    m_mainShape->Evaluate(rule.GetPoint(i));
    m_factors[i] *= GetRadiusAtPoint();
  }
  // A separate mass rule has its own points and therefore its own radii.
  if (const TFemIntegrPoint* mass = MassRule())
    for (int j = 0; j < mass->Count(); ++j) {
      m_mainShape->Evaluate(mass->GetPoint(j));
      m_massFactors[j] *= GetRadiusAtPoint();
    }
  return true;
}

const TPlateElasticProperty* TFemPlateIntegrator::PlateProperty() const
{
  // Null both when no property is bound and when the bound one is of another kind; callers test
  // for it.
  return dynamic_cast<const TPlateElasticProperty*>(m_property);
}

int TFemPlateIntegrator::PlaneType() const
{
  const TPlateElasticProperty* plate = PlateProperty();
  // The value -1 stands for no plate property and makes GetResultComponentCounts and
  // FormStrainMatrix refuse.
  return plate != nullptr ? plate->analysis : -1;
}

double TFemPlateIntegrator::MassDensity() const
{
  const TPlateElasticProperty* plate = PlateProperty();
  if (plate == nullptr)
    return 0.0;
  // Mass per unit area: density 2.5 with thickness 0.2 gives 0.5. A ring keeps the plain density,
  // since its radius is already in the point factors.
  return plate->analysis == kAxisymmetric ? plate->density : plate->density * plate->membraneThickness;
}

// ------------------------------------------------------------ matrices

void TFemPlateIntegrator::FormElasticityMatrix()
{
  // Strains and stresses are ordered xx, yy, xy and then hoop, and shear is the engineering
  // strain. The cases below write nonzero entries alone, so they depend on a matrix that starts at
  // zero.
  const TPlateElasticProperty* plate = PlateProperty();
  int strains = 0, stresses = 0;
  if (plate == nullptr || !GetResultComponentCounts(strains, stresses))
    return;
  // The smaller count is the order of the material law. Plane stress has 4 strains and 3 stresses
  // and plane strain the reverse, so both get a 3 x 3 matrix; the extra value is the out-of-plane
  // one that WriteStressResults derives.
  const int order = std::min(strains, stresses);
  m_D.Resize(order, order);
  const double e = plate->modulus, nu = plate->poisson;
  switch (plate->analysis) {
  case kPlaneStress:
    SetPlaneStressBlock(m_D, 0, e, nu, 1.0);
    break;
  case kPlaneStrain: {
    // For e = 1 and nu = 0.25, d is 1.6, the diagonal 1.2, the coupling 0.4 and the shear term
    // 0.4. Poisson's ratio must stay below 0.5, where the first bracket becomes zero.
    const double d = e / ((1.0 - 2.0 * nu) * (1.0 + nu));
    m_D(0, 0) = m_D(1, 1) = d * (1.0 - nu);
    m_D(0, 1) = m_D(1, 0) = d * nu;
    m_D(2, 2) = d * (1.0 - 2.0 * nu) / 2.0;
    break;
  }
  case kAxisymmetric: {
    // The same law as plane strain with the hoop direction as a full third normal component, in
    // row 3. Here d already includes 1 - nu, so e = 1 and nu = 0.25 give d = 1.2, c = 0.4 and a
    // shear term of 0.4.
    const double d = e * (1.0 - nu) / ((1.0 - 2.0 * nu) * (1.0 + nu)), c = d * nu / (1.0 - nu);
    m_D(0, 0) = m_D(1, 1) = m_D(3, 3) = d;
    m_D(0, 1) = m_D(1, 0) = m_D(0, 3) = m_D(3, 0) = m_D(1, 3) = m_D(3, 1) = c;
    m_D(2, 2) = d * (1.0 - 2.0 * nu) / (2.0 * (1.0 - nu));
    break;
  }
  case kNormalAnalysis: {
    // Rows 0 to 2 are membrane, 3 to 5 bending and 6 to 7 transverse shear, with the usual 5/6
    // shear correction. The bending and shear parts already contain the thickness, while the
    // membrane part is per unit thickness.
    const double tb = plate->bendingThickness;
    SetPlaneStressBlock(m_D, 0, e, nu, 1.0);
    SetPlaneStressBlock(m_D, 3, e, nu, tb * tb * tb / 12.0);
    m_D(6, 6) = m_D(7, 7) = e * tb * (5.0 / 6.0) / (2.0 * nu + 2.0);
    break;
  }
  default:
    break;
  }
}

// Turns natural derivatives into derivatives by x and y at the shape's current point. Row r of J
// holds the derivatives of x and y along natural direction r, so the inverse of J times the
// natural derivatives gives the result.
double TFemPlateIntegrator::ComputeJacobian(TMatrix& derivatives)
{
  const TMatrix& natural = m_mainShape->Derivatives();
  const int n = m_mainShape->NodeCount();
  TMatrix j(2, 2), inverse(2, 2);
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < n; ++k) {
      j(r, 0) += natural(r, k) * m_coordinates(k, 0);
      j(r, 1) += natural(r, k) * m_coordinates(k, 1);
    }
  const double det = j.Determinant();
  InvertMatrix(j, inverse, det);
  MultiplyMatrices(inverse, natural, derivatives);
  // The absolute value keeps the integration factor positive for either sense of node numbering.
  return std::fabs(det);
}

bool TFemPlateIntegrator::FormStrainMatrix(int, TMatrix& b, const TMatrix& derivatives)
{
  // Plate bending belongs to the shell integrators.
  const int type = PlaneType();
  if (type != kPlaneStress && type != kPlaneStrain && type != kAxisymmetric)
    return false;
  const int n = m_mainShape->NodeCount();
  // The hoop strain u / r of a ring at the point's radius.
  const double r = type == kAxisymmetric ? GetRadiusAtPoint() : 1.0;
  // Written as a negated comparison so that a NaN radius is refused as well as a point on the
  // axis, where N / r has no value. Plane types pass with r = 1.
  if (!(r > 0.0))
    return false;
  // Columns alternate between the x and y displacement of the nodes: node i owns columns 2i and 2i
  // + 1. The xy row takes both cross derivatives, which makes it the engineering shear strain.
  b.Resize(type == kAxisymmetric ? 4 : 3, 2 * n);
  for (int i = 0; i < n; ++i) {
    const double a = derivatives(0, i), c = derivatives(1, i);
    b(0, 2 * i) = a;
    b(1, 2 * i + 1) = c;
    b(2, 2 * i) = c;
    b(2, 2 * i + 1) = a;
    if (type == kAxisymmetric)
      b(3, 2 * i) = m_mainShape->Value(i) / r;
  }
  return true;
}

bool TFemPlateIntegrator::FormStiffness()
{
  // Axisymmetric points carry their radius instead of a thickness.
  const TPlateElasticProperty* plate = PlateProperty();
  return IntegrateStiffness(plate != nullptr && plate->analysis != kAxisymmetric ? plate->membraneThickness : 1.0);
}

// Gives the number of values per point in the strain and stress records. The counts are left
// unchanged when the type is unknown, so callers must test the result or preset them.
bool TFemPlateIntegrator::GetResultComponentCounts(int& strains, int& stresses)
{
  switch (PlaneType()) {
  case kNormalAnalysis:
    strains = stresses = 8;
    return true;
  case kPlaneStress:
    strains = 4;
    stresses = 3;
    return true;
  case kPlaneStrain:
    strains = 3;
    stresses = 4;
    return true;
  case kAxisymmetric:
    strains = stresses = 4;
    return true;
  default:
    return false;
  }
}

// --------------------------------------------------------------- loads

bool TFemPlateIntegrator::FormAccelerationLoad(TMatrix& load, TMatrix&, int column)
{
  const TFemLoadCase* loadCase = LoadCaseOf(column);
  const TPlateElasticProperty* plate = PlateProperty();
  // Nothing to load is a success; false would report a failure. The same holds for zero
  // acceleration or no density.
  if (loadCase == nullptr || plate == nullptr)
    return true;
  const double* a = loadCase->acceleration;
  if ((a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0) || plate->density <= 0.0)
    return true;
  const TFemIntegrPoint& rule = *StiffnessRule();
  const double m = MassDensity();
  TVector f;
  f.Resize(static_cast<int>(m_vectorPositions.size()));
  for (int i = 0; i < rule.Count(); ++i) {
    // Consistent nodal forces: the acceleration is spread by the shape functions, with rows 0 and
    // 1 of N for x and y. The z component adds nothing in the plane.
    const double c = rule.GetWeight(i) * m * m_factors[i];
    for (int j = 0; j < m_N[i].Cols(); ++j)
      f[j] += c * (m_N[i](0, j) * a[0] + m_N[i](1, j) * a[1]);
  }
  AddToColumn(f, load, column);
  return true;
}

bool TFemPlateIntegrator::FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out)
{
  const TPlateElasticProperty* plate = PlateProperty();
  const int n = m_mainShape->NodeCount();
  // Sized before the type is tested, because SumThermalPointLoads ignores the returned flag and
  // takes its own length from this vector.
  out.Resize(2 * n);
  const int type = plate != nullptr ? plate->analysis : -1;
  if (type != kPlaneStress && type != kPlaneStrain && type != kAxisymmetric)
    return false;
  double t = 0.0;
  for (int j = 0; j < n; ++j)
    t += m_N[point](0, 2 * j) * temperatures[j];
  const double nu = plate->poisson;
  // The stress that fully restrained heating causes per degree. With expansion 1e-5, modulus
  // 200000 and nu = 0.25 it is 2.667 in plane stress and 4 in plane strain or a ring. It acts
  // equally in the normal directions and has no shear part, so the gradients of N are enough to
  // form the load.
  const double s = plate->expansion * plate->modulus / (type == kPlaneStress ? 1.0 - nu : 1.0 - 2.0 * nu);
  // A ring also grows round its hoop: the fourth row of B is N / r.
  const bool ring = type == kAxisymmetric && m_B[point].Rows() == 4;
  for (int j = 0; j < n; ++j) {
    out[2 * j] = s * t * (m_G[point](0, j) + (ring ? m_B[point](3, 2 * j) : 0.0));
    out[2 * j + 1] = s * t * m_G[point](1, j);
  }
  return true;
}

bool TFemPlateIntegrator::FormTemperatureLoad(TMatrix& load, TMatrix& nodalForces, int column)
{
  const TPlateElasticProperty* plate = PlateProperty();
  if (plate == nullptr || plate->expansion == 0.0)
    return true;
  TVector differences, f;
  // An element without expansion has already returned true, so a failure to get the temperatures
  // matters here alone.
  if (!GetTemperatureDifferences(column, differences))
    return false;
  SumThermalPointLoads(differences, f);
  // The supports hold back what the element would grow by.
  AddLoadAndReactions(f, load, column, &nodalForces);
  return true;
}

// Needs a bound plate property, which FormTemperatureLoad tests before it calls.
void TFemPlateIntegrator::SumThermalPointLoads(const TVector& differences, TVector& sum)
{
  const TFemIntegrPoint& rule = *StiffnessRule();
  // A ring's points carry their radius in place of a thickness.
  const double thickness = PlaneType() == kAxisymmetric ? 1.0 : PlateProperty()->membraneThickness;
  TVector atPoint;
  for (int i = 0; i < rule.Count(); ++i) {
    FormThermalLoadAtPoint(i, differences, atPoint);
    // The length is known after the first point; a rule without points leaves the sum as the
    // caller passed it.
    if (i == 0)
      sum.Resize(atPoint.Length());
    const double c = rule.GetWeight(i) * m_factors[i] * thickness;
    for (int k = 0; k < atPoint.Length(); ++k)
      sum[k] += c * atPoint[k];
  }
}

bool TFemPlateIntegrator::FormPrestressLoad(const double* prestress, TMatrix& load, TMatrix* nodalForces,
                                            int column)
{
  const TPlateElasticProperty* plate = PlateProperty();
  if (plate == nullptr || prestress == nullptr)
    return false;
  // diag(-p1, -p2, -p3) in the material axes, turned to global axes.
  const double s[3] = {-prestress[0], -prestress[1], plate->analysis == kPlaneStress ? 0.0 : -prestress[2]};
  double axes[9];
  GetMaterialAxes(axes);
  // Computes A diag(s) Aᵀ with the material axes as columns of A. For axes turned by 90 degrees in
  // the plane, a prestress of (10, 0, 0) gives -10 in global yy and nothing in xx.
  double g[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        g[i][j] += axes[3 * i + k] * s[k] * axes[3 * j + k];
  // A ring's third material axis is its hoop, and its points carry their
  // radius in place of a thickness.
  const bool ring = plate->analysis == kAxisymmetric;
  const double sigma[4] = {g[0][0], g[1][1], g[0][1], ring ? g[2][2] : 0.0};
  TVector f;
  f.Resize(static_cast<int>(m_vectorPositions.size()));
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    const double c = rule.GetWeight(i) * m_factors[i] * (ring ? 1.0 : plate->membraneThickness);
    // Sigma has four entries, and plane types have three rows in B, so their unused hoop entry is
    // never read.
    const int rows = std::min(m_B[i].Rows(), 4);
    for (int k = 0; k < m_B[i].Cols() && k < f.Length(); ++k)
      for (int r = 0; r < rows; ++r)
        f[k] += c * m_B[i](r, k) * sigma[r];
  }
  AddLoadAndReactions(f, load, column, nodalForces);
  return true;
}

// Interpolates the nodal temperature differences at a result point, and returns 0 for a point
// outside the rule. It moves the shared shape to that point, so shape values taken before the call
// are no longer current.
double TFemPlateIntegrator::ResultPointTemperature(int point, const TVector& differences)
{
  const TFemIntegrPoint* rule = ResultRule() != nullptr ? ResultRule() : StiffnessRule();
  if (point < 0 || point >= rule->Count())
    return 0.0;
  m_mainShape->Evaluate(rule->GetPoint(point));
  double t = 0.0;
  for (int j = 0; j < m_mainShape->NodeCount() && j < differences.Length(); ++j)
    t += m_mainShape->Value(j) * differences[j];
  return t;
}

bool TFemPlateIntegrator::FormTemperatureGradientLoad(double, TVector&)
{
  // In-plane elements form no load from a temperature gradient; the output is left alone.
  return false;
}

// The radius is the x coordinate interpolated by the current shape values, so y is the axis of
// revolution. Midway between two nodes at radii 2 and 4 it is 3. Other plane types get 1, which
// changes nothing as a multiplier.
double TFemPlateIntegrator::GetRadiusAtPoint()
{
  if (PlaneType() != kAxisymmetric)
    return 1.0;
  double r = 0.0;
  for (int j = 0; j < m_mainShape->NodeCount(); ++j)
    r += m_mainShape->Value(j) * m_coordinates(j, 0);
  return r;
}

// ------------------------------------------------------------- results

int TFemPlateIntegrator::GetRecordKind(int family) const
{
  // Family 0 holds stresses and family 1 strains; their record kinds are 2 and 3.
  return family == 0 ? 2 : family == 1 ? 3 : -1;
}

bool TFemPlateIntegrator::BuildResultRecord(TFemElement* element, int family, int,
                                            std::vector<unsigned char>& buffer)
{
  int strains = 0, stresses = 0;
  const TFemIntegrPoint* rule = ResultRule();
  // A coupled element has bound its elastic part.
  const TFemProperty* property = m_property != nullptr    ? m_property
                                 : element != nullptr ? element->GetProperty()
                                                      : nullptr;
  const auto* plate = dynamic_cast<const TPlateElasticProperty*>(property);
  if (plate == nullptr || rule == nullptr || !GetResultComponentCounts(strains, stresses))
    return false;
  const int points = rule->Count();
  const int values = family == 0 ? stresses : family == 1 ? strains : 0;
  // Eight bytes per value. With 4 points in plane stress, the stress record takes 4 x 8 x 3 = 96
  // bytes after the header and the strain record 4 x 8 x 4 = 128.
  const int size = kPlateRecordHeaderBytes + points * 8 * values;
  buffer.assign(static_cast<size_t>(size), 0);
  PlateRecordView record(buffer.data());
  record.SetWord(kRecordKind, GetRecordKind(family));
  record.SetWord(kRecordLength, size);
  record.SetWord(kRecordPoints, points);
  record.SetWord(kRecordValuesPerPoint, family == 1 ? strains : stresses);
  // The element must not be null here, even when the property came from the earlier binding.
  record.SetWord(kRecordNodes, element->GetNodeCount());
  record.SetThickness(0, plate->membraneThickness);
  record.SetThickness(1, plate->bendingThickness);
  return true;
}

bool TFemPlateIntegrator::PrepareRecord(TFemElement* element, TFemProblem* problem)
{
  // The record's header takes the property and the node count only.
  return Bind(element, problem, kPrimaryField, false);
}

PlateRecordView TFemPlateIntegrator::OpenResultRecord(int family, int kind, int column)
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  // A null view tells the caller that there is no record to work on.
  if (problem == nullptr || m_element == nullptr)
    return PlateRecordView();
  return OpenRecord(problem->GetPlateResultRecord(family, m_element->index, column), kind);
}

bool TFemPlateIntegrator::FindResultRecords(int family, int first, int count, unsigned char** out)
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  return problem != nullptr && m_element != nullptr &&
         problem->GetPlateResultRecords(family, m_element->index, first, count, out);
}

PlateRecordView TFemPlateIntegrator::OpenRecord(unsigned char* found, int kind)
{
  PlateRecordView record(found);
  if (record.IsNull())
    return record;
  // A compound record contains others, so the one of the wanted kind is looked up inside it. The
  // kind is then stamped on whichever record was found, which changes the stored header.
  if ((record.Word(kRecordKind) & kCompoundRecordBit) != 0)
    record = record.FindSubRecord(kind);
  if (!record.IsNull())
    record.SetWord(kRecordKind, kind);
  return record;
}

bool TFemPlateIntegrator::FormResultStrainMatrix(int point, TMatrix& b)
{
  // Without a result rule the stiffness points serve as result points.
  const TFemIntegrPoint* rule = ResultRule() != nullptr ? ResultRule() : StiffnessRule();
  if (point < 0 || point >= rule->Count())
    return false;
  TMatrix derivatives;
  // The order matters: the Jacobian and the hoop row of B both read the shape at the point
  // evaluated here.
  m_mainShape->Evaluate(rule->GetPoint(point));
  ComputeJacobian(derivatives);
  return FormStrainMatrix(point, b, derivatives);
}

void TFemPlateIntegrator::GetMaterialAxes(double* axes)
{
  // The element and its freedoms must be bound, as the frame comes from the shape of the primary
  // field.
  FrameBlock frame;
  TFemShape* shape = m_dof->FindFieldShape(kPrimaryField);
  m_element->LoadLocalFrame(*shape, frame);
  CopyRotationPart(frame, axes);
}

// Stresses straight from the displacements, in global axes and from the total strain: unlike
// WriteStressResults, no thermal strain is taken off. A ring's hoop strain takes part in the
// product, but its hoop stress is not returned.
bool TFemPlateIntegrator::ComputePointStresses(const TMatrix& solution, int column, TMatrix& out)
{
  const TFemIntegrPoint* rule = ResultRule();
  if (rule == nullptr)
    return false;
  TVector u, strain, stress;
  GatherElementVector(solution, column, u);
  out.Resize(rule->Count(), 3);
  TMatrix b;
  for (int i = 0; i < rule->Count(); ++i) {
    if (!FormResultStrainMatrix(i, b) || !MultiplyMatrixVector(b, u, strain) ||
        !MultiplyMatrixVector(m_D, strain, stress))
      return false;
    for (int k = 0; k < 3; ++k)
      out(i, k) = stress[k];
  }
  return true;
}

bool TFemPlateIntegrator::GetSmoothedRows(int column, std::vector<double>& rows, int& valuesPerNode) const
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  TFemResultsManager* manager = problem != nullptr ? problem->GetResultsManager() : nullptr;
  TSmoothResult* smoother = manager != nullptr ? manager->GetSmoother() : nullptr;
  if (smoother == nullptr || m_element == nullptr)
    return false;
  // Room for the rows of a smoothing already made (its own width) or of
  // one computed now from the records (at most kMaxResultValues).
  const int nodes = m_element->GetNodeCount();
  rows.assign(static_cast<size_t>(nodes) * std::max(smoother->ValuesPerNode(), kMaxResultValues), 0.0);
  int count = 0;
  valuesPerNode = 0;
  smoother->GetPlateValues(m_element->index, column, 0, -1, 1, 0, count, valuesPerNode, rows.data());
  // A partial set is refused, since ComputeErrorNorm reads a row for every node with valuesPerNode
  // as the row width.
  return count == nodes && valuesPerNode > 0;
}

// Measures how far the point stresses lie from the smoothed nodal ones, as the integral of e · D⁻¹
// · e.
bool TFemPlateIntegrator::ComputeErrorNorm(const TMatrix& solution, int column, TVector& out)
{
  // The result is added to the first entry, so a caller can sum over several elements; the vector
  // is sized only when it is empty.
  if (out.Length() == 0)
    out.Resize(1);
  const TFemIntegrPoint* rule = ResultRule() != nullptr ? ResultRule() : StiffnessRule();
  std::vector<double> rows;
  int width = 0;
  if (!m_bound || rule == nullptr || !GetSmoothedRows(column, rows, width) || width < 3)
    return false;
  // The xx, yy and xy block alone is compared, also for a ring, whose elasticity matrix has a
  // fourth row.
  TMatrix d(3, 3), inverse(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      d(r, c) = m_D(r, c);
  const double det = d.Determinant();
  // A zero or non-finite determinant, as from a modulus of 0, leaves no inverse to weigh the error
  // with.
  if (!std::isfinite(det) || det == 0.0 || !InvertMatrix(d, inverse, det))
    return false;
  TVector u, strain, stress;
  GatherElementVector(solution, column, u);
  TMatrix derivatives, b;
  const int n = m_mainShape->NodeCount();
  double sum = 0.0;
  // Every quantity at the result point itself: the stiffness rule of the
  // quadratic quadrilaterals has other points.
  for (int k = 0; k < rule->Count(); ++k) {
    m_mainShape->Evaluate(rule->GetPoint(k));
    const double factor = rule->GetWeight(k) * ComputeJacobian(derivatives);
    if (!FormStrainMatrix(k, b, derivatives) || !MultiplyMatrixVector(b, u, strain) ||
        !MultiplyMatrixVector(m_D, strain, stress))
      return false;
    double e[3];
    for (int c = 0; c < 3; ++c) {
      // The smoothed stress at the point is interpolated from the nodal rows with the same shape
      // functions as the displacements.
      double smoothed = 0.0;
      for (int j = 0; j < n; ++j)
        smoothed += m_mainShape->Value(j) * rows[static_cast<size_t>(j * width + c)];
      e[c] = smoothed - stress[c];
    }
    // In plane stress with modulus 200, an error of 2 in xx alone gives 4 / 200 = 0.02.
    double energy = 0.0;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        energy += e[r] * inverse(r, c) * e[c];
    sum += factor * energy;
  }
  out[0] += sum;
  return true;
}

// Writes total strains in global axes. WriteStressResults reads them back and turns them into the
// material axes in the same record, so this must run before each call of it; otherwise already
// turned strains would be used and turned again.
bool TFemPlateIntegrator::WriteStrainResults(const TMatrix& solution, int column)
{
  PlateRecordView record = OpenResultRecord(1, GetRecordKind(1), column);
  if (record.IsNull())
    return false;
  TVector u, strain;
  GatherElementVector(solution, column, u);
  // One set of values per result point: the record holds no more.
  const int points = std::min(ResultRule()->Count(), static_cast<int>(record.Word(kRecordPoints)));
  // The fourth strain of plane stress is left for WriteStressResults, which needs the stresses to
  // find it.
  const int values = std::min(PlaneType() == kAxisymmetric ? 4 : 3, static_cast<int>(record.Word(kRecordValuesPerPoint)));
  TMatrix b;
  for (int i = 0; i < points; ++i) {
    if (!FormResultStrainMatrix(i, b) || !MultiplyMatrixVector(b, u, strain))
      return false;
    for (int k = 0; k < values; ++k)
      record.SetValue(i, k, strain[k]);
  }
  return true;
}

bool TFemPlateIntegrator::WriteStressResults(const TMatrix&, int column)
{
  PlateRecordView strains = OpenResultRecord(1, GetRecordKind(1), column);
  PlateRecordView stresses = OpenResultRecord(0, GetRecordKind(0), column);
  const TPlateElasticProperty* plate = PlateProperty();
  // The elasticity matrix must have been formed already, which the row count checks.
  if (strains.IsNull() || stresses.IsNull() || plate == nullptr || m_D.Rows() < 3)
    return false;
  const int type = plate->analysis;
  const double nu = plate->poisson, e = plate->modulus;
  double axes[9];
  GetMaterialAxes(axes);
  const int points = std::min({ResultRule()->Count(), static_cast<int>(strains.Word(kRecordPoints)),
                               static_cast<int>(stresses.Word(kRecordPoints))});
  const int strainValues = strains.Word(kRecordValuesPerPoint);
  const int stressValues = stresses.Word(kRecordValuesPerPoint);
  if (strainValues < 3 || stressValues < 3)
    return false;
  // Axisymmetric records carry the hoop strain and stress fourth.
  const int order = type == kAxisymmetric && m_D.Rows() == 4 && strainValues > 3 && stressValues > 3 ? 4 : 3;
  // A heated element is stressed by its strain less the free thermal
  // strain; the records keep the total strain.
  TVector differences;
  // If the temperatures cannot be had, the element is treated as unheated.
  const bool heated = plate->expansion != 0.0 && GetTemperatureDifferences(column, differences);
  for (int i = 0; i < points; ++i) {
    double eps[4] = {0, 0, 0, 0}, sigma[4] = {0, 0, 0, 0};
    for (int k = 0; k < order; ++k)
      eps[k] = strains.Value(i, k);
    const double free = heated ? plate->expansion * ResultPointTemperature(i, differences) : 0.0;
    // Held out of its plane, a plane-strain element grows (1 + ν) times
    // as much in it.
    const double inPlane = type == kPlaneStrain ? (1.0 + nu) * free : free;
    // Free expansion has no shear part, so the third entry keeps the whole strain.
    const double mechanical[4] = {eps[0] - inPlane, eps[1] - inPlane, eps[2], eps[3] - inPlane};
    for (int r = 0; r < order; ++r)
      for (int k = 0; k < order; ++k)
        sigma[r] += m_D(r, k) * mechanical[k];
    if (order == 4)
      stresses.SetValue(i, 3, sigma[3]);
    // The stress that keeps the out-of-plane strain at zero. Unheated, with nu = 0.25 and in-plane
    // stresses of 10 and 6, it is 4.
    if (type == kPlaneStrain && stressValues > 3)
      stresses.SetValue(i, 3, nu * (sigma[0] + sigma[1]) - e * free);
    // The thinning under in-plane stress plus the free growth. With modulus 200, nu = 0.25 and the
    // same stresses of 10 and 6, it is -0.02 when unheated.
    if (type == kPlaneStress && strainValues > 3)
      strains.SetValue(i, 3, -(nu / e) * (sigma[0] + sigma[1]) + free);
    // Into the material axes; the shear strain is an engineering strain.
    RotateTensorToAxes(axes, sigma);
    // The rotation holds for tensor components, so an engineering shear of 0.002 goes in as 0.001
    // and is doubled again afterwards.
    eps[2] /= 2.0;
    RotateTensorToAxes(axes, eps);
    eps[2] *= 2.0;
    // The fourth values stay as written, since a turn within the plane does not change the normal
    // component across it.
    for (int k = 0; k < 3; ++k) {
      stresses.SetValue(i, k, sigma[k]);
      strains.SetValue(i, k, eps[k]);
    }
  }
  return true;
}

} // namespace Tarq
