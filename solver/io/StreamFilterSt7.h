// The Straus7 text exchange file: the reader that turns its records into
// the bound model and the writer that prints the model in that format.
// A filter serves one read or one write.
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "solver/core/NodeTies.h"
#include "solver/elements/StreamFilter.h"

namespace Tarq {

class TFemFreedomCase;
class TFemLink;
class TFemLoadCase;
class TFemModel;
class TFemNodeFreedom;

// One named field of a property block.
struct PropertyField {
  // kFlag: an int target left as it was when the block has no such line,
  // else 1 for TRUE and 0 for any other value.
  enum Kind { kText = 0, kReal = 1, kChoice = 2, kBoolean = 3, kInteger = 4, kOneBased = 5, kFlag = 6 };
  const char* name;
  int kind;
  const char* const* choices;
  int choiceCount;
  void* target;
};

class TStreamFilterSt7 : public TStreamFilter {
public:
  using RecordReader = bool (TStreamFilterSt7::*)(std::istream&);

  explicit TStreamFilterSt7(TFemModel* model);
  ~TStreamFilterSt7() override;

  // Reads the whole stream into the model. On any refusal the model is
  // put back as it was on entry (cases included) and the answer is false.
  bool Read(std::istream& in) override;
  // False when any write, or the final flush, fails.
  bool Write(std::ostream& out) override;
  // Whether every beam and plate property has a record the file holds (a
  // plate property of no known analysis has none); the reader numbers them
  // without gaps.
  static bool HoldsEveryProperty(const TFemModel& model);

  // Makes the next significant line current; see the .cpp.
  bool ReadLine(std::istream& in, bool advance);
  // One line of a property block: false when it begins the next record.
  bool ReadPropertyLine(std::istream& in, const PropertyField* fields, int count);
  // Model indices of the file's numbers; -1 for a number never defined.
  int LoadCaseIndex(int number) const;
  int FreedomCaseIndex(int number) const;
  int CoordSysIndex(int number) const;
  void BuildKeywordMap();

  // Refuses the file: a trace line with the line number; always false.
  bool Fail(const char* why);
  const char* Line() const { return m_line; }
  int LineNumber() const { return m_lineNumber; }

  virtual bool ReadFileFormat(std::istream& in);
  virtual bool ReadModelInfo(std::istream& in);
  virtual bool ReadLengthUnit(std::istream& in);
  virtual bool ReadMassUnit(std::istream& in);
  virtual bool ReadEnergyUnit(std::istream& in);
  virtual bool ReadPressureUnit(std::istream& in);
  virtual bool ReadForceUnit(std::istream& in);
  virtual bool ReadTemperatureUnit(std::istream& in);
  virtual bool ReadFreedomCase(std::istream& in);
  virtual bool ReadLoadCase(std::istream& in);
  virtual bool ReadCoordSys(std::istream& in);
  virtual bool ReadNode(std::istream& in);
  virtual bool ReadNodeFreedom(std::istream& in);
  virtual bool ReadNodeForce(std::istream& in);
  virtual bool ReadNodeMoment(std::istream& in);
  virtual bool ReadNodeStiffness(std::istream& in);
  virtual bool ReadNodeDamping(std::istream& in);
  virtual bool ReadNodeTemperature(std::istream& in);
  virtual bool ReadNodeMassT(std::istream& in);
  virtual bool ReadNodeMassR(std::istream& in);
  virtual bool ReadBeam(std::istream& in);
  virtual bool ReadBeamAngle(std::istream& in);
  virtual bool ReadBeamOffset(std::istream& in);
  virtual bool ReadBeamEndRelease(std::istream& in);
  virtual bool ReadBeamSupport(std::istream& in);
  virtual bool ReadBeamProperty(std::istream& in);
  virtual bool ReadBeamDistLoad(std::istream& in);
  virtual bool ReadBeamPointLoad(std::istream& in);
  virtual bool ReadBeamTempGrad(std::istream& in);
  virtual bool ReadBeamPreTension(std::istream& in);
  virtual bool ReadPlate(std::istream& in);
  virtual bool ReadPlateAngle(std::istream& in);
  virtual bool ReadPlateOffset(std::istream& in);
  virtual bool ReadPlateFaceSupport(std::istream& in);
  virtual bool ReadPlateEdgeSupport(std::istream& in);
  virtual bool ReadPlateProperty(std::istream& in);
  virtual bool ReadPlateEdgeForce(std::istream& in);
  virtual bool ReadPlatePressure(std::istream& in);
  virtual bool ReadPlateShear(std::istream& in);
  virtual bool ReadPlateTempGrad(std::istream& in);
  virtual bool ReadPlatePreStress(std::istream& in);
  virtual bool ReadPlateHeatFlux(std::istream& in);
  virtual bool ReadPlateHeatSource(std::istream& in);
  virtual bool ReadPlateConvection(std::istream& in);
  virtual bool ReadPlateRadiation(std::istream& in);
  virtual bool ReadBrick(std::istream& in);
  virtual bool ReadBrickProperty(std::istream& in);
  virtual bool ReadBrickFaceSupport(std::istream& in);
  virtual bool ReadBrickPressure(std::istream& in);
  virtual bool ReadBrickShear(std::istream& in);
  virtual bool ReadMasterSlaveLink(std::istream& in);
  virtual bool ReadPinnedLink(std::istream& in);
  virtual bool ReadRigidLink(std::istream& in);
  virtual bool ReadCouplingLink(std::istream& in);
  // A node tie (NodeTies.h) in a comment line of its own, "/NodeTie node
  // first second", which other readers of the format pass over.
  virtual bool ReadNodeTie(std::istream& in);
  virtual bool ReadTable(std::istream& in);
  virtual bool ReadTransientTimesteps(std::istream& in);
  virtual bool ReadTransientLoadFactor(std::istream& in);
  virtual bool ReadPlatePorousCouple(std::istream& in);
  virtual bool ReadBrickPorousCouple(std::istream& in);

  virtual bool WriteModelInformation(std::ostream& out);
  virtual bool WriteUnits(std::ostream& out);
  virtual bool WriteGroups(std::ostream& out);
  virtual bool WriteFreedomCases(std::ostream& out);
  virtual bool WriteLoadCases(std::ostream& out);
  virtual bool WriteCoordSystems(std::ostream& out);
  virtual bool WriteNodes(std::ostream& out);
  virtual bool WriteNodeFreedoms(std::ostream& out);
  virtual bool WriteNodeForces(std::ostream& out);
  virtual bool WriteNodeStiffness(std::ostream& out);
  virtual bool WriteNodeTemperatures(std::ostream& out);
  virtual bool WriteBeams(std::ostream& out);
  virtual bool WriteBeamAngles(std::ostream& out);
  virtual bool WriteBeamOffsets(std::ostream& out);
  virtual bool WritePlateAngles(std::ostream& out);
  virtual bool WritePlateOffsets(std::ostream& out);
  virtual bool WriteBeamProperties(std::ostream& out);
  virtual bool WriteBeamDistLoads(std::ostream& out);
  virtual bool WriteBeamPointLoads(std::ostream& out);
  virtual bool WriteBeamEndReleases(std::ostream& out);
  virtual bool WritePlates(std::ostream& out);
  virtual bool WritePlateProperties(std::ostream& out);
  virtual bool WritePlateSupports(std::ostream& out);
  virtual bool WritePlatePressures(std::ostream& out);
  virtual bool WritePlatePointForces(std::ostream& out);
  virtual bool WritePlateEdgePressures(std::ostream& out);
  virtual bool WritePlateHeatFluxes(std::ostream& out);
  virtual bool WritePlateConvection(std::ostream& out);
  virtual bool WritePlateRadiation(std::ostream& out);
  virtual bool WriteBricks(std::ostream& out);
  virtual bool WriteBrickProperties(std::ostream& out);
  virtual bool WriteNothing(std::ostream& out);
  virtual bool WriteLinks(std::ostream& out);
  virtual bool WriteNodeTies(std::ostream& out);
  virtual bool WriteTables(std::ostream& out);
  virtual bool WriteTransientData(std::ostream& out);

  void WriteMasterSlaveLink(std::ostream& out, const TFemLink& link);
  void WriteConstraintLink(std::ostream& out, const TFemLink& link);

private:
  // What the model held when the read began: the read only appends, so
  // that cutting every list back to these sizes, and giving back the
  // cases, texts, units and time steps, undoes it.
  struct Counts {
    struct Interval {
      int steps;
      double stepSize;
      int weight;
    };
    size_t nodes = 0, beams = 0, plates = 0, bricks = 0, links = 0, ties = 0, coordSystems = 0, tables = 0;
    size_t properties[3] = {0, 0, 0};
    std::vector<size_t> attributes[4];
    std::vector<std::unique_ptr<TFemLoadCase>> loadCases;
    std::vector<std::unique_ptr<TFemFreedomCase>> freedomCases;
    std::string info[6];
    int units[6] = {0, 0, 0, 0, 0, 0};
    std::vector<Interval> intervals;
  };
  using Words = std::vector<std::string_view>;

  bool ReadRecords(std::istream& in);
  bool Finish();
  bool IsKeyword(std::string_view word) const;
  std::string_view FirstWord() const;
  Words SplitLine() const;
  // A unit word of the keyword's list into the model's unit slot.
  bool ReadUnit(int slot, const char* const* words, int count, int alias = -1,
                const char* aliasWord = nullptr);
  // The property header: number in order, quoted name.
  bool ReadPropertyHeader(int family, std::string& name);
  void ReadPropertyBlock(std::istream& in, const PropertyField* fields, int count);
  // Entity numbers of the file into model indices (shifted by what the
  // model held); fails for numbers below 1 or that overflow.
  bool EntityIndex(std::string_view word, int base, int& index);
  bool TableIndex(std::string_view word, int& index);
  bool CaseOf(std::string_view word, bool load, int& index);
  bool SystemOf(std::string_view word, int& index);
  bool FileAttribute(int row, std::unique_ptr<class TFemAttribute> attribute);
  bool AddLink(std::unique_ptr<TFemLink> link);
  bool ReadCoordSysRecord(std::istream& in, bool& more);
  // Fields 1 and 2: the load case and an entity of the family at base.
  bool LoadTarget(size_t base, int& kase, int& entity);
  bool ReadEdgeExchange(bool radiation);
  bool ReadBrickFace(int kind);

  std::map<int, int> m_loadCases;
  std::map<int, int> m_freedomCases;
  std::map<int, int> m_coordSystems;
  std::map<std::string, RecordReader, std::less<>> m_keywords;
  char m_line[1024] = {};
  bool m_consumed = false;
  bool m_failed = false; // a refusal: the read stops and is undone
  // The file's first time-step block replaces the process-wide list, its
  // later ones add to it.
  bool m_timeStepsRead = false;
  int m_lineNumber = 0;
  std::unique_ptr<Counts> m_before;
  int m_read[7] = {}; // records read: nodes, beams, plates, bricks, beam, plate, brick properties
  std::vector<std::pair<int, int>> m_restraints; // node, restraint mask to give once nodes exist
  std::vector<int> m_namedTables;                // table indices records named
  std::vector<int> m_namedNodes;                 // node indices links named
  std::vector<TFemNodeTie> m_ties;               // node ties, judged once the whole file is in
};

// Registers the filter as the model's default exchange filter.
void RegisterExchangeFilter();

} // namespace Tarq
