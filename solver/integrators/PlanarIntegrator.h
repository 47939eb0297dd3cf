// Planar continuum elements in the global XY plane (in-plane DX, DY) in
// plane stress or plane strain, and the base of the plate and shell
// integrators: node freedoms, the support values that the element's
// attributes hand over, and the plate result records.
#pragma once

#include "solver/integrators/ElasticIntegrator.h"
#include "solver/integrators/PlateRecord.h"

namespace Tarq {

class TPlateElasticProperty;

class TFemPlateIntegrator : public TFemElasticIntegrator {
public:
  static constexpr int kEdgeSupportCount = 8;

  bool ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme) override;
  // Axisymmetric elements integrate per radian: every point's factor takes
  // its radius, and an element reaching the axis or beyond is refused.
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool Release() override;
  bool ComputePointStresses(const TMatrix& solution, int column, TMatrix& out) override;
  // Adds to out[0] the energy norm of the difference between the nodal
  // smoothing of the plate stresses (case = column) and the element's own
  // stresses: the sum over the result points of w |det J| eᵀ D⁻¹ e. False
  // without a smoother or with a singular D.
  bool ComputeErrorNorm(const TMatrix& solution, int column, TVector& out) override;
  bool BuildResultRecord(TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;
  // The record takes the property and the result rule alone.
  bool PrepareRecord(TFemElement* element, TFemProblem* problem) override;
  // The record's header holds the property and the node count only.
  bool RecordDependsOnCase() const override { return false; }

  bool FormStiffness() override;
  bool FormAccelerationLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormTemperatureLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  double ComputeJacobian(TMatrix& derivatives) override;
  void FormElasticityMatrix() override;
  bool FormStrainMatrix(int point, TMatrix& b, const TMatrix& derivatives) override;
  bool GetResultComponentCounts(int& strains, int& stresses) override;
  bool WriteStrainResults(const TMatrix& solution, int column) override;
  bool WriteStressResults(const TMatrix& solution, int column) override;
  bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out) override;

  // The radius (global X) at the last evaluated point for axisymmetric
  // elements; 1.0 for the others.
  virtual double GetRadiusAtPoint();
  // Membrane prestress (p1, p2, p3) in the plate's material axes.
  virtual bool FormPrestressLoad(const double* prestress, TMatrix& load, TMatrix* nodalForces, int column);
  // Loads of a temperature difference across the thickness, six values
  // per node (DX to RZ); only bending elements have them.
  virtual bool FormTemperatureGradientLoad(double difference, TVector& out);
  // Kind of the record of a result family (0 stresses, 1 strains); -1 for
  // any other family.
  virtual int GetRecordKind(int family) const;

  // Values that the element's support attributes hand over before Prepare;
  // Release clears them, so they act on one element only.
  bool SetFoundationModulus(double modulus) override
  {
    m_foundationModulus = modulus;
    return true;
  }
  double GetFoundationModulus() const { return m_foundationModulus; }
  // False for an edge outside 0-7.
  bool SetEdgeSupport(int edge, double stiffness) override;
  double GetEdgeSupport(int edge) const;

protected:
  const TPlateElasticProperty* PlateProperty() const;
  int PlaneType() const;
  // Self-weight and mass both per unit area: density times the membrane
  // thickness, which the stiffness is also integrated with.
  double MassDensity() const override;
  // The bound element's record of a result family for a column, its kind
  // word written; a null view without results.
  PlateRecordView OpenResultRecord(int family, int kind, int column);
  // The bound element's records of a family for `count` columns from
  // first, unopened (see OpenRecord), all valid together; false when the
  // problem cannot hand them out so.
  bool FindResultRecords(int family, int first, int count, unsigned char** out);
  // A record found so opened as OpenResultRecord opens it.
  static PlateRecordView OpenRecord(unsigned char* record, int kind);
  // Strain matrix at result point i (the result rule may differ from the
  // stiffness rule).
  bool FormResultStrainMatrix(int point, TMatrix& b);
  // The smoothed rows of the bound element's nodes for a column (node
  // after node, `valuesPerNode` each); false without a smoother or rows.
  bool GetSmoothedRows(int column, std::vector<double>& rows, int& valuesPerNode) const;
  // Rotation of the element frame: columns are the material axes.
  void GetMaterialAxes(double* axes);
  // The sum over the stiffness points of w |det J| t times the thermal
  // load of the node temperature differences at the point.
  void SumThermalPointLoads(const TVector& differences, TVector& sum);
  // The temperature change at result point i of the node differences.
  virtual double ResultPointTemperature(int point, const TVector& differences);

  double m_foundationModulus = 0.0;
  double m_edgeSupports[kEdgeSupportCount] = {};
};

// Turns the in-plane tensor (xx, yy, xy) of the global axes into the axes
// whose global components are the columns of the 3 x 3 row-major block.
void RotateTensorToAxes(const double* axes, double* tensor);

} // namespace Tarq
