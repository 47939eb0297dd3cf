// What the model, its cases and its beams call on the solver filter that
// fills the model and answers its result queries. The filters themselves
// live in a library above this one.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Units.h"
#include "platform/core/RuntimeClass.h"

class TBeam;
class TBeamProperty;
class TBrick;
class TCombiManager;
class TModelFem;
class TNode;
class TPlate;
class TRegion;
class TElementValue;

// Analysis codes shared by every filter.
enum EAnalysisType {
  kLinearStatic = 0,
  kNonLinearStatic = 1,
  kNaturalFrequency = 3,
  kLinearDynamic = 5,
  kNonLinearDynamic = 6,
  kLinearSteadyHeat = 7,
  kTransientHeat = 8,
  kQuasiStatic = 9,
};

// The open result file; empty (both names empty, both counts -1) when none.
struct TResultFileInfo {
  std::string fileName;
  std::string secondFileName;
  int primaryCases = -1;
  int secondaryCases = -1;
  std::int64_t fileTime = 0;
  std::int64_t secondFileTime = 0;

  void Reset() { *this = TResultFileInfo(); }
  bool IsEmpty() const
  {
    return fileName.empty() && secondFileName.empty() && primaryCases == -1 && secondaryCases == -1;
  }
};

class TFilterFem : public CObject {
  DECLARE_DYNAMIC(TFilterFem)
public:
  TFilterFem() = default;
  ~TFilterFem() override = default;
  TFilterFem(const TFilterFem&) = delete;
  TFilterFem& operator=(const TFilterFem&) = delete;

  TModelFem* GetModel() const { return m_model; }
  void SetModel(TModelFem* model) { m_model = model; }

  // The base answers are those of a filter that reaches no solver.
  // 1 when the filter could reach its solver.
  virtual int Connect() { return 1; }
  virtual int OpenModel(const std::string& path, int flag)
  {
    (void)path, (void)flag;
    return 1;
  }
  virtual int LoadModel(const std::string& path, int options)
  {
    (void)path, (void)options;
    return 0;
  }
  virtual int ExportModel(const std::string& path, int options)
  {
    (void)path, (void)options;
    return 0;
  }
  virtual int IsResultFileOpen() { return 0; }
  // The analysis type of the open result file, -1 for none.
  virtual int OpenResultFile() { return -1; }
  // The region for a property's section type, or none: the base gives the
  // region class of the type.
  virtual std::unique_ptr<TRegion> CreateSectionRegion(TBeamProperty& property, const double* values,
                                                       int option);
  virtual int BuildCombinationFiles(int envelope)
  {
    (void)envelope;
    return 0;
  }
  virtual int WriteEnvelopeFile() { return 0; }
  // The six force components of a beam at abscissa x for the current case.
  virtual int ReadBeamValuesAt(const TBeam& beam, double x, double values[6])
  {
    (void)beam, (void)x, (void)values;
    return 0;
  }

  // +1 when the solver's beam moments grow with their shears (dM/dx = V),
  // -1 when against them, 0 when its results do not say and the sense is
  // read from the stations of each case.
  virtual int GetMomentSense() const { return 0; }
  // How the solver's beam moments stand to those a design reads (sagging
  // positive by the turn of the beam's axes, as the in-house solver gives
  // them): +1 the same, -1 the opposite, 0 not known, where a design takes
  // the worse side.
  virtual int GetDesignMomentSense() const { return 1; }
  // Whether its results give the beams' shears: without them the shear
  // cannot be checked, nor the moments followed between stations.
  virtual int GivesBeamShears() const { return 1; }
  // One force component (ids 5-10, in record order) at x for a load case:
  // the base takes it from ReadBeamValuesAt.
  virtual int GetBeamValueAt(const TBeam& beam, const TElementValue& component, double x, double& value);
  // The largest (which 1) or smallest (which 0) value of one component
  // along the beam for the current case, and its abscissa; the base has
  // none.
  virtual int GetBeamComponentValues(const TBeam& beam, const TElementValue& component, int which,
                                     double& value, double& position)
  {
    (void)beam, (void)component, (void)which, (void)value, (void)position;
    return 0;
  }
  // The smallest and the largest value of one component at x under the
  // current combination or envelope; the base has none.
  virtual int GetEnvelopeValue(const TBeam& beam, const TElementValue& component, double x, double& smallest,
                               double& largest)
  {
    (void)beam, (void)component, (void)x, (void)smallest, (void)largest;
    return 0;
  }
  // The largest and the smallest value over the current envelope's force
  // records at x of the sum of each force times its weight (the six in
  // record order): each case's forces at x by their law, combined as the
  // envelope combines its cases. 0 when the filter has no envelope.
  virtual int GetEnvelopeBounds(const TBeam& beam, double x, const double weights[6], double& largest,
                                double& smallest)
  {
    (void)beam, (void)x, (void)weights, (void)largest, (void)smallest;
    return 0;
  }
  // The six forces at x of every case of the current plain envelope; the
  // base has none.
  virtual int GetEnvelopeValuesAt(const TBeam& beam, double x, std::vector<std::array<double, 6>>& values)
  {
    (void)beam, (void)x;
    values.clear();
    return 0;
  }
  // Under the current envelope: the combinations that give the largest (0,
  // 1) and smallest (2, 3) value of the component at x, each with the other
  // forces acting with it; the base has none.
  virtual int GetCombinationValues(const TBeam& beam, const TElementValue& component, double x,
                                   std::array<double, 6> out[4])
  {
    (void)beam, (void)component, (void)x, (void)out;
    return 0;
  }

  virtual int IsModelFileUnchanged() { return 0; }
  virtual void StoreModelFileTime() {}
  virtual int CloseModel() { return 0; }
  virtual int ReadModel() { return 0; }
  virtual int ReadGeometry() { return 0; }
  virtual int OpenResults(int analysisType)
  {
    (void)analysisType;
    return 0;
  }
  virtual int ChooseAnalysisType(const std::string& basePath)
  {
    (void)basePath;
    return 0;
  }
  virtual int GetResultFileInfo(TResultFileInfo& info)
  {
    (void)info;
    return 0;
  }
  virtual int IsResultFileUnchanged() { return 1; }
  virtual int ReadLoadCaseTitles(TCombiManager* target, int flag)
  {
    (void)target, (void)flag;
    return 1;
  }
  virtual int CloseResults() { return 0; }
  virtual int SetProblem(int analysisType, int option)
  {
    (void)analysisType, (void)option;
    return 0;
  }
  virtual int SolveProblem(const std::string& path)
  {
    (void)path;
    return 0;
  }
  virtual int ToSolverNumber(int index) { return index; }
  // Release flags of the beam; -1 when the filter cannot tell.
  virtual int ReadBeamEndReleases(TBeam* beam)
  {
    (void)beam;
    return -1;
  }
  virtual int ReadBeamProperty(TBeamProperty* property)
  {
    (void)property;
    return 0;
  }
  virtual int ReadNodeResults(TNode* node, int quantity, double* values)
  {
    (void)node, (void)quantity, (void)values;
    return 0;
  }
  virtual int GetBeamResult(TBeam* beam, int kase, int quantity, int* count, double* positions,
                            double* values)
  {
    (void)beam, (void)kase, (void)quantity, (void)count, (void)positions, (void)values;
    return 0;
  }
  // Stations along a beam for the current case (`quantity` asks for their
  // number): their abscissae and an upper and a lower six-value record each
  // (the same for a load case). The buffers hold 512 stations.
  virtual int ReadBeamResults(TBeam* beam, int quantity, int* count, double* positions, double* values,
                              double* secondValues)
  {
    (void)beam, (void)quantity, (void)count, (void)positions, (void)values, (void)secondValues;
    return 0;
  }
  virtual int GetBeamResultPositions(TBeam* beam, int kase, int count, double* positions, int* spare,
                                     double* values)
  {
    (void)beam, (void)kase, (void)count, (void)positions, (void)spare, (void)values;
    return 0;
  }
  virtual int ReadBeamEndReleaseResults(TBeam* beam, bool* flags, double* values)
  {
    (void)beam, (void)flags, (void)values;
    return 0;
  }
  // Results of one plate for the current case: where 1 gives one value per
  // component at the centre, 2 one record of stride values per node, 3 one
  // value per node of the given component. values holds 4096 doubles.
  virtual int ReadPlateResults(TPlate* plate, int kind, int component, int referenceMode, int where,
                               int option, int* count, int* stride, double* values)
  {
    (void)plate, (void)kind, (void)component, (void)referenceMode, (void)where, (void)option;
    (void)count, (void)stride, (void)values;
    return 0;
  }
  virtual int ReadBrickResults(TBrick* brick, int a, int b, int d, int* outA, int* outB, double* values)
  {
    (void)brick, (void)a, (void)b, (void)d, (void)outA, (void)outB, (void)values;
    return 0;
  }
  // The column of a beam force component (its offset from the first shear)
  // in the six-value record.
  virtual int MapResultType(int type) { return type; }
  virtual int MergeCombinationFiles() { return 0; }
  virtual int GetEnvelopeFileName(std::string& name)
  {
    name.clear();
    return 0;
  }
  virtual int CheckCombinationsDefined(int ask)
  {
    (void)ask;
    return 0;
  }
  // 1 when the envelope file fits the model's envelopes, beams and results.
  virtual int IsEnvelopeFileCurrent() { return 0; }
  virtual int ResetEnvelopeCache() { return 0; }
  virtual int HasUnits() { return 0; }
  // Out of line: TRegion is complete only where the section is built.
  virtual std::unique_ptr<TRegion> ReadSectionLoops(TBeamProperty& property, int option);
  // Fills the application's units from the solver's model.
  virtual int ReadUnits(TAppUnitTables& tables, int keepStressUnit)
  {
    (void)tables, (void)keepStressUnit;
    return 0;
  }
  // The display unit of stress.
  virtual TUnitsType GetStressUnit();

  // Nodes, beams, plates, bricks, then the analysis type.
  void Serialize(CArchive& ar) override;
  std::string GetModelName() const;
  // The file named after the model with the suffix, opened to read or
  // created to write; 1 when it opened.
  int OpenModelStream(std::fstream& file, const std::string& suffix, int forReading);

  // Nodes, beams, plates, bricks read by the filter.
  int GetTotal(int kind) const { return kind >= 0 && kind < 6 ? m_totals[kind] : 0; }
  int GetAnalysisType() const { return m_analysisType; }
  const TResultFileInfo& GetResultFile() const { return m_resultFile; }

protected:
  int m_totals[6] = {};
  int m_analysisType = 0;
  TResultFileInfo m_resultFile;

private:
  TModelFem* m_model = nullptr;
};

// The extreme values of results over all cases, made by the results
// library; the model only creates, updates and deletes them.
class TMaxMinManager {
public:
  virtual ~TMaxMinManager() = default;
  // The results changed (a new analysis, other cases or elements).
  virtual void Update() {}
  // The largest and smallest value of a component over the visible
  // elements for the current case, with their element indices; the answer
  // is the diagram scale.
  virtual double GetExtremes(TElementValue* component, double* max, double* min, int* maxIndex, int* minIndex)
  {
    (void)component, (void)max, (void)min, (void)maxIndex, (void)minIndex;
    return 0.0;
  }
  virtual int IsReady(TElementValue* component)
  {
    (void)component;
    return 0;
  }
  virtual void Clear() {}
};

// Makes the beam (kind 0) or plate (kind 1) extreme-value manager. The
// results library installs the factory; without one the model has none.
using TMaxMinFactory = std::unique_ptr<TMaxMinManager> (*)(int kind);
void SetMaxMinFactory(TMaxMinFactory factory);
TMaxMinFactory GetMaxMinFactory();
