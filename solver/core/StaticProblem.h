// The linear static analysis: one stiffness matrix, one right-hand side
// per load case, one factorisation for all of them, results written to the
// result file by the results manager.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "solver/core/FemProblem.h"
#include "solver/core/NodeTies.h"
#include "solver/elements/DenseMatrix.h"

namespace Tarq {

class ResultImage;
class TFemAttribute;
class TFemResultsManager;
class TSolMatrix;
class TSolSparseMatrix;

class TStaticProblem : public TFemProblem {
public:
  TStaticProblem();
  ~TStaticProblem() override;
  TStaticProblem* AsStaticProblem() override { return this; }

  int GetAnalysisCode() const override { return kStaticAnalysis; }
  TMatrix* GetSolutionMatrix() override { return &m_loads; }
  TMatrix* GetNodalForceMatrix() override { return &m_nodeForces; }
  unsigned char* GetPlateResultRecord(int family, int element, int loadCase) override;
  bool GetPlateResultRecords(int family, int element, int firstCase, int count, unsigned char** out) override;
  unsigned char* GetBrickResultRecord(int family, int element, int loadCase) override;
  unsigned char* GetBeamResultRecord(int family, int element, int loadCase) override;

  // The result mask keeps bit 0 (node displacements) always on.
  bool SetResultMask(int mask);
  int ResultMask() const { return m_resultMask; }
  void InitTimeScheme();

  // Creates the results manager and opens the file: for reading, or new
  // with its header written.
  virtual bool SetOutputPath(const std::string& path, bool readOnly);
  // Opens a result file for reading: through the manager of a problem that
  // ran, else through a new one of this problem's kind, as a later run
  // reopens the file of an earlier one. A file that does not open leaves a
  // problem that had no manager without one.
  bool OpenResultFile(const std::string& path, int& cases);
  // Checks and prepares the elements, numbers the equations, lays out the
  // system matrix and writes the file's first records.
  virtual bool BuildProblem();
  // Assembles, factorises, solves every load case, computes the element
  // results and writes them.
  virtual bool Solve();
  // Solve into several files from one assembly and one factorisation:
  // file i holds counts[i] cases, those after the cases of the files
  // before it; every case of the model in all. Lays out the first file
  // itself (SetOutputPath and BuildProblem). The model's result cases are
  // left at the last file's.
  bool SolveInFiles(const std::vector<std::string>& paths, const std::vector<int>& counts);
  // Solves every load case from one assembly and one factorisation, and
  // forms the results a block of cases at a time, the block sized so that
  // its arrays and results stay within `budget` bytes (one case at least).
  // Each block's results are written into a result image in memory, which
  // is then open for reading as a result file of that slice of cases
  // while `block(first, count)` runs; an answer of false stops the solve
  // (`stopped`). Lays out the problem itself; no file is written. The
  // model's result cases come back as they were.
  bool SolveInBlocks(int64_t budget, const std::function<bool(int, int)>& block, bool& stopped);
  // Solves as SolveInBlocks, but writes no result at all: the plates'
  // moment records are turned into TPlateCaseValues as the element pass
  // forms them, and `each` is given every case in turn, in the order of
  // the cases, with its node values (TNodeResult::FormCaseValues), the
  // moments smoothed at the nodes and the plates' means. The block sizes
  // hold those values within `budget`. False from `each` stops the solve.
  using PlateCaseFunction = std::function<bool(int kase, const double* nodeValues, const double* nodeMoments,
                                               const double* plateMeans)>;
  bool SolveForPlates(int64_t budget, const PlateCaseFunction& each, bool& stopped);
  // The steps of Solve by themselves: stiffness and loads; the element
  // results from the solution.
  virtual bool FormSystem();
  virtual bool ComputeResults();
  TSolSparseMatrix* GetSystemMatrix() const { return m_system.get(); }

  TFemResultsManager* ResultsManager() const { return m_results.get(); }
  TFemResultsManager* GetResultsManager() const override { return m_results.get(); }
  int FreeCount() const { return m_freeCount; }
  int ExtraCount() const { return m_extraCount; }

  // Node order of the numbering: 0 the model's order, 1 by y then x, 2
  // breadth first through the elements. The build uses the strategy set
  // here (0 unless set).
  void SetNodeOrderStrategy(int strategy) { m_nodeOrderStrategy = strategy; }
  bool OptimizeNodeOrder(int strategy);
  // Position -> index of a node in the model's node list.
  const std::vector<int>& NodeOrder() const { return m_nodeOrder; }
  // Wall-clock seconds the last Solve took to work out and write the
  // results, after the system was solved.
  double ResultSeconds() const { return m_resultSeconds; }

protected:
  // Holds up to `cases` cases of every element block in memory, as many as
  // the results pass would; 1 writes them back.
  bool HoldResultCases(int cases);
  // The build's common steps under the analysis's title: numbering, the
  // symmetric pattern when asked, the load and node-force matrices; false
  // without a load case when the analysis needs one.
  bool BuildSteps(const char* title, bool symmetricPattern, bool needsLoadCase);
  // Writes the file's first records and traces the equation count.
  bool FinishBuild();
  // Assembles, factorises and solves every load case.
  bool SolveSystem();
  // The loads of the cases in the columns, alone, solved with the factors
  // an earlier SolveSystem left (a later block of a solve in blocks).
  bool SolveFactorised();
  bool FormLoads();
  // The tied equations' solutions, and a check that every value is finite.
  bool FinishSolution();
  // An attribute of a load case outside the block of a solve in blocks
  // stays out of its loads.
  bool InCaseBlock(TFemAttribute* attribute) const;
  // The element results of the result file's cases from the solution,
  // written; the file closed in any case.
  bool WriteCaseResults();
  // A stepped analysis may start: built, with a load case (else its step
  // matrices were never sized, and the result file is closed).
  bool ReadyToStep();
  // The start of a time step: its result case opened with its initial
  // records, the time traced, loads and node forces zeroed.
  bool BeginTimeStep();
  // The manager of the analysis's result file.
  virtual std::unique_ptr<TFemResultsManager> NewResultsManager();
  bool PrintModelSummary();
  bool PrepareElements();
  bool NumberEquations();
  // Builds the links' equations and gives them their multiplier rows from
  // nextRow; false for a link the analysis cannot hold.
  bool NumberLinkRows(int& nextRow);
  bool FormPattern();
  // The pattern of the model's equations laid out in a system matrix.
  bool LayOutPattern(TSolMatrix& matrix, bool symmetric);
  bool FormTangent();
  // The same into another system matrix, with the attributes of a mask;
  // without `stiffness` the loads alone (the matrix keeps its values).
  bool FormTangent(TSolMatrix& system, int mask, bool stiffness = true);
  // First free equation whose diagonal vanishes and that no multiplier
  // row holds; -1 when there is none.
  int FindVanishingDiagonal() const;
  void ReportVanishingDiagonal(int equation) const;
  // Tells the output that the solve found no memory for its arrays or
  // factors, and notes it for the answer of the export.
  void ReportMemoryShortage() const;
  // Tells the output that the model has no load case to solve.
  void ReportNoLoadCase() const;
  // The steps of the solve's progress: each load case solved, then each
  // with its results formed.
  int ProgressSteps() const { return 2 * (m_progressCases > 0 ? m_progressCases : m_loads.Cols()); }
  // The resets of a new output, and its new (closed) results manager.
  bool PrepareOutput();
  // How many of `cases` cases a solve block of a solve in blocks takes:
  // whole groups of solved sides whose columns fit `budget` bytes, one
  // group at least.
  int SolveBlockWidth(int64_t budget, int cases) const;
  // How many cases of a solve block `solveWidth` wide a pass hands over
  // within `budget` bytes, a case weighing `bytesPerCase`: one at least,
  // and, with an image whose case weighs `imageBytesPerCase` (0: none),
  // no more than a result file holds.
  static int PassWidth(int64_t budget, int solveWidth, int64_t bytesPerCase, int64_t imageBytesPerCase);
  // The loop of SolveInBlocks and SolveForPlates: each solve block's
  // cases are solved, then handed to `pass` a pass of cases at a time, its
  // width from `caseBytes` (the bytes a case of a pass holds, given those
  // of a case of results as a file lays them out) and the budget. With an
  // image, it is laid out for the pass and open for writing; without one
  // the results manager writes no file (OpenValues). pass(first, count,
  // part, held) answers 1 to go on, 0 for a failure, -1 to stop
  // (`stopped`).
  bool SolveBlocks(int64_t budget, ResultImage* image, const std::function<int64_t(int64_t)>& caseBytes,
                   const std::function<int(int, int, int, int)>& pass, bool& stopped);

  int m_freeCount = 0;
  int m_extraCount = 0;
  int m_constrainedCount = 0;
  int m_resultMask = 1;
  int m_nodeOrderStrategy = 0;
  bool m_built = false;
  double m_resultSeconds = 0.0;
  std::unique_ptr<TFemResultsManager> m_results;
  std::unique_ptr<TSolSparseMatrix> m_system;
  // The model's node ties as equations, from the last numbering.
  TTieElimination m_ties;
  std::vector<int> m_nodeOrder;
  TMatrix m_loads;
  TMatrix m_nodeForces;
  // A solve in blocks: the columns of a block (0 otherwise), the model's
  // case of the first column, and the progress of the blocks before.
  int m_blockColumns = 0;
  int m_caseOffset = 0;
  int m_progressBase = 0;
  int m_progressCases = 0;

private:
  class CaseBlockView;
};

} // namespace Tarq
