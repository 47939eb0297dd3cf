// The element integrator: one object per element type, shared by all its
// elements and bound to one element at a time, that forms element
// matrices, loads and results. The registry of element types owns each
// integrator; the families of elements supply the operations.
#pragma once

#include <vector>

namespace Tarq {

class TFemBeamEndRelease;
class TFemElement;
class TFemElementDoF;
class TFemProblem;
class TFemTimeSchema;
class TMatrix;
class TVector;

class TFemElementIntegrator {
public:
  TFemElementIntegrator() = default;
  virtual ~TFemElementIntegrator();
  TFemElementIntegrator(const TFemElementIntegrator&) = delete;
  TFemElementIntegrator& operator=(const TFemElementIntegrator&) = delete;

  // Every family supplies the operations below that have no body here; the
  // others answer false ("not done") unless the family gives them a meaning.
  virtual bool ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme) = 0;
  virtual bool Prepare(TFemElement* element, TFemProblem* problem) = 0;
  virtual bool Release() = 0;
  virtual bool FormSystemMatrix() = 0;
  virtual bool FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column) = 0;
  virtual bool FormMass() = 0;
  virtual bool ComputeEnergies(const TMatrix& solution, int column, TVector& out);
  virtual bool ComputeErrorNorm(const TMatrix& solution, int column, TVector& out);
  virtual bool ComputePointStresses(const TMatrix& solution, int column, TMatrix& out);
  // kind: 1 or 2 stiffness (or conductivity), 3 mass and stiffness.
  virtual bool ComputeMatrices(int kind) = 0;
  virtual bool GetSystemMatrix(TMatrix*& out) = 0;
  virtual bool GetMassMatrix(TMatrix*& out) = 0;
  // type: 1 stiffness (conductivity), 2 damping (capacity), 3 mass.
  virtual bool GetMatrix(int type, TMatrix*& out);
  virtual bool ComputeResults(const TMatrix& solution, int column) = 0;
  virtual bool AddInternalForceToResidual();
  virtual bool AddElementVector(TMatrix& matrix, int column) = 0;
  // ComputeResults of the cases [first, last) of a solution, each case's
  // element vector added to its column of `nodeForces`; case by case unless
  // the family forms them together.
  virtual bool ComputeCaseResults(const TMatrix& solution, int first, int last, TMatrix& nodeForces);
  // Sizes the buffer to the element's result record of a family for a
  // load case, zero-filled, with its header written.
  virtual bool BuildResultRecord(TFemElement* element, int family, int loadCase,
                                 std::vector<unsigned char>& buffer) = 0;
  // Whether BuildResultRecord may answer differently from case to case; a
  // family that says no has its records measured once for all cases.
  virtual bool RecordDependsOnCase() const { return true; }
  // Binds the element for BuildResultRecord; Release ends it. A result file
  // lays out every record of every case: families whose records need less
  // than the element's matrices bind only that.
  virtual bool PrepareRecord(TFemElement* element, TFemProblem* problem);
  virtual bool Register(std::vector<TFemElementIntegrator*>& list);

  // Support values that the element's attributes hand over before Prepare;
  // they hold for the element bound next and Release clears them. False
  // where the element type has no such support.
  virtual bool SetFoundationModulus(double modulus);
  virtual bool SetEdgeSupport(int edge, double stiffness);
  virtual bool SetFaceSupport(int face, double stiffness);
  virtual bool SetBeamFoundation(double first, double second);
  virtual bool SetEndRelease(int slot, const TFemBeamEndRelease* release);
  // Corrects the 12 local fixed-end forces of a member load for the end
  // releases of the bound beam; false (forces unchanged) without any.
  virtual bool CorrectForReleases(double* forces);

  // The element type's DoF layout, shared with every element of the type.
  TFemElementDoF* GetDoF() const { return m_dof; }
  void SetDoF(TFemElementDoF* dof) { m_dof = dof; }
  TFemElement* GetElement() const { return m_element; }

protected:
  TFemElementDoF* m_dof = nullptr;
  TFemElement* m_element = nullptr;
};

// The element families whose mathematics is still to come derive from
// this: each operation answers false, so no element of theirs binds, is
// assembled or is reported with numbers of another family.
class TFemPendingIntegrator : public TFemElementIntegrator {
public:
  bool ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme) override;
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool Release() override;
  bool FormSystemMatrix() override;
  bool FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormMass() override;
  bool ComputeMatrices(int kind) override;
  bool GetSystemMatrix(TMatrix*& out) override;
  bool GetMassMatrix(TMatrix*& out) override;
  bool ComputeResults(const TMatrix& solution, int column) override;
  bool AddElementVector(TMatrix& matrix, int column) override;
  bool BuildResultRecord(TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;
};

} // namespace Tarq
