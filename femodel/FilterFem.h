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
class TRegion;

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

private:
  TModelFem* m_model = nullptr;
};

// The extreme values of results over all cases, made by the results
// library; the model only creates, updates and deletes them.
class TMaxMinManager {
public:
  virtual ~TMaxMinManager() = default;
  virtual void Update() {}
};

// Makes the beam (kind 0) or plate (kind 1) extreme-value manager. The
// results library installs the factory; without one the model has none.
using TMaxMinFactory = std::unique_ptr<TMaxMinManager> (*)(int kind);
void SetMaxMinFactory(TMaxMinFactory factory);
TMaxMinFactory GetMaxMinFactory();
