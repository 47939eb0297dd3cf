// The geometric text file: a planar geometric model as sections of
// blank-separated records, read into and written from a TGeoModel.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "solver/mesher/GeoModel.h"

namespace Tarq {

class TGeoStream {
public:
  explicit TGeoStream(TGeoModel& model) : m_model(model) {}
  virtual ~TGeoStream() = default;

  // Adds the file's contents to the model only when the whole file reads;
  // otherwise the model and the time-step list stay as they were and Error()
  // says which line was refused and why.
  virtual bool Read(std::istream& in);
  virtual bool Write(std::ostream& out);
  const std::string& Error() const { return m_error; }

  using SectionReader = bool (TGeoStream::*)(TGeoModel&);

protected:
  virtual bool ReadModelInformation(TGeoModel& model);
  virtual bool ReadLoadCases(TGeoModel& model);
  virtual bool ReadVertices(TGeoModel& model);
  virtual bool ReadVertexFreedoms(TGeoModel& model);
  virtual bool ReadVertexMeshSpace(TGeoModel& model);
  virtual bool ReadVertexForces(TGeoModel& model);
  virtual bool ReadVertexTemperatures(TGeoModel& model);
  virtual bool ReadBoundaryFreedoms(TGeoModel& model);
  virtual bool ReadNothing(TGeoModel& model);
  virtual bool ReadRegions(TGeoModel& model);
  virtual bool ReadRegionProperties(TGeoModel& model);
  virtual bool ReadRegionForces(TGeoModel& model);
  virtual bool ReadTimeTables(TGeoModel& model);
  virtual bool ReadTransientTimeSteps(TGeoModel& model);
  virtual bool ReadVertexConstraints(TGeoModel& model);
  virtual bool ReadRegionEdgeConvection(TGeoModel& model);

  virtual bool WriteHeader(std::ostream& out);
  virtual bool WriteLoadCases(std::ostream& out);
  virtual bool WriteVertices(std::ostream& out);
  virtual bool WriteRegions(std::ostream& out);
  virtual bool WriteMeshSpace(std::ostream& out);

private:
  struct GeoStreamSection {
    const char* header;
    SectionReader reader;
  };
  static const std::vector<GeoStreamSection>& Sections();

  // The next record line of the current section, trimmed, split into words;
  // false at a section header (left for Read) or the end of the file.
  bool NextRecord(std::vector<std::string>& words);
  bool Fail(const std::string& why);
  const std::string& CurrentLine() const { return m_lines[m_next - 1]; }
  // A file names its load cases from 1 in the order it lists them, whatever
  // cases the model held before: the model's index of one, or -1.
  int FileCase(const std::string& word, const TGeoModel& model) const;

  TGeoModel& m_model;
  std::vector<std::string> m_lines;
  std::size_t m_next = 0;
  std::string m_error;
  // The model's cases and properties before this file's: the file numbers
  // its own from 1.
  std::size_t m_firstCase = 0, m_firstProperty = 0;
  struct TimeStep {
    int steps;
    double size;
    int weight;
  };
  std::vector<TimeStep> m_timeSteps;
  bool m_resetTime = false;
};

} // namespace Tarq
