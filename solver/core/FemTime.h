// The process-wide time object of the analyses and the time schemes that
// tell the numbering how many equations a freedom carries and tell the
// element integrators how to combine their matrices for one time step.
#pragma once

#include <memory>
#include <vector>

namespace Tarq {

class TFemElementIntegrator;
class TFemProblem;
class TFemTimeSchema;
class TMatrix;
class TSolMatrix;
class TVector;
struct ValueTable;

// Element matrix types exchanged with the integrators.
enum ElementMatrixType { kLoadVector = 0, kStiffnessMatrix = 1, kDampingMatrix = 2, kMassMatrix = 3 };

// Scheme kinds: 1 static, 2 weighted residual, 3 time-discontinuous Galerkin.
enum TimeSchemeKind { kStaticScheme = 1, kWeightedResidualScheme = 2, kDiscontinuousGalerkinScheme = 3 };

// What forms the loads of a step for a scheme: an element's load side, or
// an attribute standing in its place.
class TFemLoadSource {
public:
  virtual ~TFemLoadSource() = default;
  // kind 1 stiffness or load vector, 2 damping, 3 mass; load asks for the
  // loads rather than the matrix; step is the time step they are for.
  virtual bool GetMatrix(int kind, TMatrix& out, bool load, int step) = 0;
};

class TFemTime {
public:
  struct Interval {
    int steps;
    double stepSize;
    int weight;
  };

  TFemTime() = default;
  ~TFemTime();
  TFemTime(const TFemTime&) = delete;
  TFemTime& operator=(const TFemTime&) = delete;

  // Back to the start; the intervals stay.
  void Reset();
  void Clear() { m_intervals.clear(); }
  void AddInterval(int steps, double stepSize) { m_intervals.push_back({steps, stepSize, 1}); }
  void AddInterval(int steps, double stepSize, int weight) { m_intervals.push_back({steps, stepSize, weight}); }
  // The next step: false past the last interval (or with none).
  bool Advance();
  // The step size of the current interval, or of the first before the first
  // step; 0 without intervals.
  double GetCurrentValue() const;
  // Deletes the scheme installed before.
  void SetSchema(std::unique_ptr<TFemTimeSchema> scheme);
  TFemTimeSchema* GetSchema() const { return m_scheme.get(); }

  const std::vector<Interval>& Intervals() const { return m_intervals; }
  double CurrentTime() const { return m_currentTime; }
  int StepCount() const { return m_stepCount; }
  int CurrentInterval() const { return m_currentInterval; }

  double startTime = 0.0;

private:
  double m_currentTime = 0.0;
  int m_stepCount = 0;
  int m_currentInterval = -1;
  int m_stepInInterval = -1;
  std::vector<Interval> m_intervals;
  std::unique_ptr<TFemTimeSchema> m_scheme;
};

// The one time object of the library and its current scheme (null before
// the first problem installs one).
TFemTime& GlobalTime();
TFemTimeSchema* CurrentTimeScheme();

class TFemTimeSchema {
public:
  TFemTimeSchema(TFemTime* time, TFemProblem* problem) : m_time(time), m_problem(problem) {}
  virtual ~TFemTimeSchema() = default;

  virtual bool Start() { return true; }
  virtual bool Advance();
  virtual double GetTime() const;
  virtual double GetTimeStep() const;
  virtual int GetStepCount() const;
  virtual int GetValuesPerLevel() const { return 1; }
  virtual int GetTimeLevels() const { return 1; }
  virtual int GetValueCode(int) const { return 0; }
  virtual int GetLevelCode(int) const { return 0; }
  virtual int GetKind() const = 0;
  virtual bool FormEffectiveMatrix(TFemElementIntegrator* integrator, TMatrix& out);
  // The share of the last step's state in the right-hand side of a column,
  // from the matrices the integrator formed for its bound element.
  virtual bool FormEffectiveLoad(TFemElementIntegrator* integrator, TMatrix& load, TMatrix& nodeForces,
                                 int column);
  // The element loads of the step into out. lflag 0 asks the source for
  // its loads, 1 for its matrix; kind and flag select how the weighted
  // residual combines them; the Galerkin scheme scales by the load table.
  virtual bool FormElementLoads(TFemLoadSource* source, int kind, int flag, const ValueTable* table,
                                TMatrix& out, int lflag);
  // Adds the element matrix (of an ElementMatrixType) at the element's
  // equation numbers; negative numbers are constrained freedoms.
  virtual bool AssembleMatrix(const TMatrix& element, int type, const int* equations, TSolMatrix& system);
  // Adds a load vector (type 0, one column) to the free rows of a load
  // column and its opposite to the node-force rows |e|.
  virtual bool AddKnownLoads(const TMatrix& element, int type, const int* equations, int column,
                             TMatrix& load, TMatrix& nodeForces);
  // Takes the step's solution into the problem's state.
  virtual bool EndStep(TFemProblem* problem, const TMatrix& solution);
  // The element's nodal forces from a solution column.
  virtual bool ComputeNodalForces(TFemElementIntegrator* integrator, const TMatrix& solution, int column,
                                  TVector& out);

  // Equations per freedom.
  int EquationsPerFreedom() const { return GetTimeLevels() * GetValuesPerLevel(); }
  // The element DoF code of (level, value, freedom).
  int DoFCode(int level, int value, int freedom) const;
  // Rayleigh damping alpha M + beta K; a flag is set only when either
  // coefficient is positive.
  void SetDamping(double alpha, double beta);

  TFemTime* Time() const { return m_time; }
  TFemProblem* Problem() const { return m_problem; }
  // The scheme outlives its problem in the global time object: a deleted
  // problem is forgotten here.
  void ForgetProblem() { m_problem = nullptr; }
  int DampingFlag() const { return m_dampingFlag; }
  double Alpha() const { return m_alpha; }
  double Beta() const { return m_beta; }

protected:
  double StepSize() const { return GetTimeStep(); }

private:
  TFemTime* m_time;
  TFemProblem* m_problem;
  int m_dampingFlag = 0;
  double m_alpha = 0.0;
  double m_beta = 0.0;
};

// Static, natural-frequency and steady-field problems.
class TFemTimeStatic : public TFemTimeSchema {
public:
  using TFemTimeSchema::TFemTimeSchema;
  int GetKind() const override { return kStaticScheme; }
  bool FormElementLoads(TFemLoadSource* source, int kind, int flag, const ValueTable* table, TMatrix& out,
                        int lflag) override;
};

// The theta method for first-order systems C u' + K u = f.
class TFemTimeWeightedResidual : public TFemTimeSchema {
public:
  using TFemTimeSchema::TFemTimeSchema;
  int GetKind() const override { return kWeightedResidualScheme; }
  // theta dt K + C
  bool FormEffectiveMatrix(TFemElementIntegrator* integrator, TMatrix& out) override;
  // (C - (1 - theta) dt K) u of the current solution.
  bool FormEffectiveLoad(TFemElementIntegrator* integrator, TMatrix& load, TMatrix& nodeForces,
                         int column) override;
  bool FormElementLoads(TFemLoadSource* source, int kind, int flag, const ValueTable* table, TMatrix& out,
                        int lflag) override;
  bool AssembleMatrix(const TMatrix& element, int type, const int* equations, TSolMatrix& system) override;
  bool AddKnownLoads(const TMatrix& element, int type, const int* equations, int column, TMatrix& load,
                     TMatrix& nodeForces) override;
  bool EndStep(TFemProblem*, const TMatrix&) override { return true; }
  // (theta dt K + C) u of the solution column.
  bool ComputeNodalForces(TFemElementIntegrator* integrator, const TMatrix& solution, int column,
                          TVector& out) override;

  double theta = 0.5;
};

// Time-discontinuous Galerkin for M u'' + C u' + K u = f: two velocity
// unknowns per freedom and step, at the start and at the end.
class TFemTimeDiscontGalerkin : public TFemTimeSchema {
public:
  using TFemTimeSchema::TFemTimeSchema;
  int GetKind() const override { return kDiscontinuousGalerkinScheme; }
  int GetTimeLevels() const override { return 2; }
  int GetValueCode(int) const override { return 1; }
  int GetLevelCode(int level) const override { return level; }
  bool FormEffectiveMatrix(TFemElementIntegrator* integrator, TMatrix& out) override;
  bool FormEffectiveLoad(TFemElementIntegrator* integrator, TMatrix& load, TMatrix& nodeForces,
                         int column) override;
  bool FormElementLoads(TFemLoadSource* source, int kind, int flag, const ValueTable* table, TMatrix& out,
                        int lflag) override;
  bool AssembleMatrix(const TMatrix& element, int type, const int* equations, TSolMatrix& system) override;
  // Equations are the level-0 ones of the element freedoms; a load vector
  // holds the level-0 loads over the level-1 ones.
  bool AddKnownLoads(const TMatrix& element, int type, const int* equations, int column, TMatrix& load,
                     TMatrix& nodeForces) override;
  // Start and end velocities from the step's solution, then the
  // displacements moved to the end of the step.
  bool EndStep(TFemProblem* problem, const TMatrix& solution) override;

private:
  // The known loads of a stiffness or mass matrix from the last step.
  bool AddStateLoads(const TMatrix& element, int type, const int* equations, int column, TMatrix& load,
                     TMatrix& nodeForces);
};

} // namespace Tarq
