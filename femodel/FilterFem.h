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

  // 1 when the filter could reach its solver.
  virtual int Connect() = 0;
  virtual int OpenModel(const std::string& path, int flag) = 0;
  virtual int LoadModel(const std::string& path, int options) = 0;
  virtual int ExportModel(const std::string& path, int options) = 0;
  // The analysis type of the open result file, -1 for none.
  virtual int OpenResultFile() = 0;
  // The region for a property's section type, or none.
  virtual std::unique_ptr<TRegion> CreateSectionRegion(TBeamProperty& property, const double* values,
                                                       int option) = 0;
  virtual int BuildCombinationFiles(int envelope) = 0;
  virtual int WriteEnvelopeFile() = 0;
  // The six force components of a beam at abscissa x for the current case.
  virtual int GetBeamResultsAt(const TBeam& beam, double x, double values[6]) = 0;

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
