// What the model, its cases and its beams call on the solver filter that
// fills the model and answers its result queries. The filters themselves
// live in a library above this one.
#pragma once

#include <memory>
#include <string>

#include "platform/core/RuntimeClass.h"

class TBeam;
class TBeamProperty;
class TModelFem;
class TPlate;
class TRegion;
class TElementValue;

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
  virtual int OpenModel(const std::string& path, int flag) { (void)path, (void)flag; return 1; }
  virtual int LoadModel(const std::string& path, int options) { (void)path, (void)options; return 0; }
  virtual int ExportModel(const std::string& path, int options) { (void)path, (void)options; return 0; }
  virtual int IsResultFileOpen() { return 0; }
  // The analysis type of the open result file, -1 for none.
  virtual int OpenResultFile() { return -1; }
  // The region for a property's section type, or none: the base gives the
  // region class of the type.
  virtual std::unique_ptr<TRegion> CreateSectionRegion(TBeamProperty& property, const double* values, int option);
  virtual int BuildCombinationFiles(int envelope) { (void)envelope; return 0; }
  virtual int WriteEnvelopeFile() { return 0; }
  // The six force components of a beam at abscissa x for the current case.
  virtual int ReadBeamValuesAt(const TBeam& beam, double x, double values[6])
  {
    (void)beam, (void)x, (void)values;
    return 0;
  }
  // Results of one plate for the current case: where 1 gives one value per
  // component at the centre, 2 one record of stride values per node, 3 one
  // value per node of the given component. values holds 4096 doubles.
  virtual int ReadPlateResults(TPlate& plate, int kind, int component, int referenceMode, int where, int option,
                               int* count, int* stride, double* values)
  {
    (void)plate, (void)kind, (void)component, (void)referenceMode, (void)where, (void)option;
    (void)count, (void)stride, (void)values;
    return 0;
  }
  // About `requested` stations along a beam for the current case: their
  // abscissae and an upper and a lower six-value record each (the same for
  // a load case). The buffers hold 512 stations.
  virtual int ReadBeamResults(TBeam& beam, int requested, int* count, double* stations, double* upper, double* lower)
  {
    (void)beam, (void)requested, (void)count, (void)stations, (void)upper, (void)lower;
    return 0;
  }
  // The column of a beam force component (its offset from the first shear)
  // in the six-value record.
  virtual int MapResultType(int offset) { return offset; }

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
  virtual int IsReady(TElementValue* component) { (void)component; return 0; }
  virtual void Clear() {}
};

// Makes the beam (kind 0) or plate (kind 1) extreme-value manager. The
// results library installs the factory; without one the model has none.
using TMaxMinFactory = std::unique_ptr<TMaxMinManager> (*)(int kind);
void SetMaxMinFactory(TMaxMinFactory factory);
TMaxMinFactory GetMaxMinFactory();
