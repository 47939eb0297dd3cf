// The exchange-file filter: line reading, keyword dispatch, number maps,
// version, units, model information and property lines, and the guard that
// puts the model back when a file is refused.
#include "solver/io/StreamFilterSt7.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/Trace.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/StreamText.h"
#include "solver/elements/ValueTable.h"
#include "solver/io/St7Format.h"

namespace Tarq {

namespace {

// Each call builds a new filter bound to the given model, with its own keyword map, number maps
// and line count, and hands ownership to the caller.
std::unique_ptr<TStreamFilter> MakeSt7(TFemModel* model)
{
  return std::make_unique<TStreamFilterSt7>(model);
}

// Carriage return is not a blank here. ReadLine strips it from the line end first, otherwise it
// would stick to the last word and spoil comparisons such as value == "TRUE".
bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

// A comment line that holds a node tie: its word and a blank after it.
bool IsNodeTieLine(const char* line)
{
  const size_t n = std::strlen(kNodeTieWord);
  // line[n] is read only after n characters have matched, so it is at worst the closing zero.
  // Demanding a blank there keeps a longer word that merely starts the same way a plain comment.
  return std::strncmp(line, kNodeTieWord, n) == 0 && IsBlank(line[n]);
}

} // namespace

void RegisterExchangeFilter()
{
  SetDefaultStreamFilterMaker(&MakeSt7);
}

// ------------------------------------------------------------ numbers

bool ParseInt(std::string_view word, int& value)
{
  // from_chars takes a minus sign but no leading plus, so the plus is removed first.
  if (!word.empty() && word.front() == '+')
    word.remove_prefix(1);
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // The whole word must be used up: "12x" stops at the x and is refused, as are an empty word and
  // a number too large for int. In the "12x" case value already holds 12, so callers may use it
  // only after a true result.
  return ec == std::errc() && ptr == end && !word.empty();
}

bool ParseReal(std::string_view word, double& value)
{
  if (!word.empty() && word.front() == '+')
    word.remove_prefix(1);
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value, std::chars_format::general);
  // from_chars also reads words such as "inf" and "nan", which isfinite turns away. An exponent
  // written with D is refused too, since reading stops at that letter.
  return ec == std::errc() && ptr == end && !word.empty() && std::isfinite(value);
}

// The views point into text and copy nothing. Words taken from m_line are therefore good only
// until the next ReadLine overwrites the buffer; whatever must outlive that has to be copied.
// Quotes have no meaning here, so a quoted text with blanks falls into several words.
std::vector<std::string_view> SplitWords(const char* text)
{
  std::vector<std::string_view> words;
  const char* p = text;
  while (*p != '\0') {
    while (IsBlank(*p))
      ++p;
    const char* start = p;
    while (*p != '\0' && !IsBlank(*p))
      ++p;
    // Trailing blanks leave an empty run at the end, which must not count as a word: "Node  1 "
    // gives two words, not three.
    if (p > start)
      words.emplace_back(start, static_cast<size_t>(p - start));
  }
  return words;
}

// ------------------------------------------------------------ the filter

TStreamFilterSt7::TStreamFilterSt7(TFemModel* model) : TStreamFilter(model)
{
  BuildKeywordMap();
}

TStreamFilterSt7::~TStreamFilterSt7() = default;

void TStreamFilterSt7::BuildKeywordMap()
{
  using F = TStreamFilterSt7;
  // Several words may share one reader, which then looks at the first word of the line to tell
  // them apart, as ReadModelInfo does. A word added here also ends a property block, because
  // ReadPropertyLine asks IsKeyword about words that are not among its fields.
  const std::pair<const char*, RecordReader> rows[] = {
      {"FileFormat", &F::ReadFileFormat},
      {"ModelName", &F::ReadModelInfo},
      {"Title", &F::ReadModelInfo},
      {"Project", &F::ReadModelInfo},
      {"Author", &F::ReadModelInfo},
      {"Reference", &F::ReadModelInfo},
      {"Comments", &F::ReadModelInfo},
      {"LengthUnit", &F::ReadLengthUnit},
      {"MassUnit", &F::ReadMassUnit},
      {"EnergyUnit", &F::ReadEnergyUnit},
      {"PressureUnit", &F::ReadPressureUnit},
      {"ForceUnit", &F::ReadForceUnit},
      {"TemperatureUnit", &F::ReadTemperatureUnit},
      {"FreedomCase", &F::ReadFreedomCase},
      {"LoadCase", &F::ReadLoadCase},
      {"CoordSys", &F::ReadCoordSys},
      {"Node", &F::ReadNode},
      {"Beam", &F::ReadBeam},
      {"Beam3", &F::ReadBeam},
      {"Tri3", &F::ReadPlate},
      {"Tri6", &F::ReadPlate},
      {"Quad4", &F::ReadPlate},
      {"Quad8", &F::ReadPlate},
      {"Quad9", &F::ReadPlate},
      {"Tetra4", &F::ReadBrick},
      {"Hexa8", &F::ReadBrick},
      {"Wedge6", &F::ReadBrick},
      {"BmAngle", &F::ReadBeamAngle},
      {"BmOffset", &F::ReadBeamOffset},
      {"PlAngle", &F::ReadPlateAngle},
      {"PlOffset", &F::ReadPlateOffset},
      {"MasterSlaveLink", &F::ReadMasterSlaveLink},
      {"PinnedLink", &F::ReadPinnedLink},
      {"RigidLink", &F::ReadRigidLink},
      {"CouplingLink", &F::ReadCouplingLink},
      {kNodeTieWord, &F::ReadNodeTie},
      {"TemperatureTbl", &F::ReadTable},
      {"TimeTbl", &F::ReadTable},
      {"FrequencyTbl", &F::ReadTable},
      {"PeriodTbl", &F::ReadTable},
      {"StressStrainTbl", &F::ReadTable},
      {"ForceDispTbl", &F::ReadTable},
      {"MomentCurvTbl", &F::ReadTable},
      {"MomentRotationTbl", &F::ReadTable},
      {"TransientTimesteps", &F::ReadTransientTimesteps},
      {"TransientLoadFactor", &F::ReadTransientLoadFactor},
      {"BeamProp", &F::ReadBeamProperty},
      {"2DStrainProp", &F::ReadPlateProperty},
      {"2DStressProp", &F::ReadPlateProperty},
      {"PlateShellProp", &F::ReadPlateProperty},
      {"AxiPlateProp", &F::ReadPlateProperty},
      {"BrickProp", &F::ReadBrickProperty},
      {"PlatePorousCouple", &F::ReadPlatePorousCouple},
      {"BrickPorousCouple", &F::ReadBrickPorousCouple},
      {"NdFreedom", &F::ReadNodeFreedom},
      {"NdForce", &F::ReadNodeForce},
      {"NdMoment", &F::ReadNodeMoment},
      {"NdStiffnessT", &F::ReadNodeStiffness},
      {"NdStiffnessR", &F::ReadNodeStiffness},
      {"NdDamping", &F::ReadNodeDamping},
      {"NdTemp", &F::ReadNodeTemperature},
      {"NdMassT", &F::ReadNodeMassT},
      {"NdMassR", &F::ReadNodeMassR},
      {"BmEndReleaseT", &F::ReadBeamEndRelease},
      {"BmEndReleaseR", &F::ReadBeamEndRelease},
      {"BmSupport", &F::ReadBeamSupport},
      {"BmTempGrad", &F::ReadBeamTempGrad},
      {"BmPreTension", &F::ReadBeamPreTension},
      {"BmDistLoadG", &F::ReadBeamDistLoad},
      {"BmDistLoadL", &F::ReadBeamDistLoad},
      {"BmForceG", &F::ReadBeamPointLoad},
      {"BmForceL", &F::ReadBeamPointLoad},
      {"BmMomentG", &F::ReadBeamPointLoad},
      {"BmMomentL", &F::ReadBeamPointLoad},
      {"PlFaceSupport", &F::ReadPlateFaceSupport},
      {"PlEdgeSupport", &F::ReadPlateEdgeSupport},
      {"PlEdgePressure", &F::ReadPlateEdgeForce},
      {"PlEdgeShear", &F::ReadPlateEdgeForce},
      {"PlEdgeNormalShear", &F::ReadPlateEdgeForce},
      {"PlPressure", &F::ReadPlatePressure},
      {"PlShear", &F::ReadPlateShear},
      {"PlTempGrad", &F::ReadPlateTempGrad},
      {"PlPreStress", &F::ReadPlatePreStress},
      {"PlHeatFlux", &F::ReadPlateHeatFlux},
      {"PlHeatSource", &F::ReadPlateHeatSource},
      {"PlConvection", &F::ReadPlateConvection},
      {"PlRadiation", &F::ReadPlateRadiation},
      {"BkFaceSupport", &F::ReadBrickFaceSupport},
      {"BkPressure", &F::ReadBrickPressure},
      {"BkShear", &F::ReadBrickShear},
  };
  m_keywords.clear();
  // emplace keeps the first entry of a word, so a second row with the same word would have no
  // effect.
  for (const auto& [word, reader] : rows)
    m_keywords.emplace(word, reader);
}

bool TStreamFilterSt7::IsKeyword(std::string_view word) const
{
  return m_keywords.find(word) != m_keywords.end();
}

// The result is false in every case, so a reader can write return Fail(...). Only the first reason
// is printed; later calls, made as the refusal passes up through the callers, stay silent. From
// then on ReadLine delivers nothing more. A failure found in Finish shows the number of the last
// line read.
bool TStreamFilterSt7::Fail(const char* why)
{
  if (!m_failed)
    PrintOut("\r\nExchange file, line %d: %s\r\n", m_lineNumber, why);
  m_failed = true;
  return false;
}

// The next line that is not blank and not a comment ('/') becomes current,
// its leading blanks removed. With advance, a line still waiting for the
// dispatch loop stays current. False at the end of the input, and on a line
// too long for the buffer (which refuses the file).
bool TStreamFilterSt7::ReadLine(std::istream& in, bool advance)
{
  if (m_failed || !in.good())
    return false;
  if (advance && !m_consumed)
    return true;
  for (;;) {
    in.getline(m_line, sizeof m_line);
    const std::streamsize got = in.gcount();
    if (in.fail()) {
      // getline fails with characters taken when the buffer fills before the line ends. Going on
      // would treat the rest of that line as a record of its own, so the file is refused. The line
      // is counted here because the normal count further down is not reached.
      if (got > 0 && !in.eof()) {
        m_line[0] = '\0';
        ++m_lineNumber;
        return Fail("line of 1024 characters or more");
      }
      // Nothing taken at all means the end of the input. An empty line does not come here, since
      // gcount includes its newline and gives 1.
      if (got == 0) {
        m_line[0] = '\0';
        return false;
      }
    }
    ++m_lineNumber;
    // Files from the other side end their lines with a carriage return.
    const size_t n = std::strlen(m_line);
    // The test for n > 0 guards the index: on an empty line n - 1 would wrap round to a huge
    // value.
    if (n > 0 && m_line[n - 1] == '\r')
      m_line[n - 1] = '\0';
    TrimLeadingSpaces(m_line);
    // Node ties are written behind the comment sign, so their lines must pass this test to reach
    // ReadNodeTie.
    if (m_line[0] != '\0' && (m_line[0] != '/' || IsNodeTieLine(m_line)))
      break;
    // A last line without a newline sets only the end-of-file state and is still delivered above.
    // If that line is blank or a comment, the search ends here.
    if (!in.good())
      return false;
  }
  // The new line now waits for a reader. Whoever handles it sets m_consumed to true; left false,
  // it tells the dispatch loop to look at this same line again.
  m_consumed = false;
  return true;
}

// The view lies inside m_line, so its end is also where the rest of the line starts.
// ReadPropertyLine relies on this.
std::string_view TStreamFilterSt7::FirstWord() const
{
  const char* p = m_line;
  while (IsBlank(*p))
    ++p;
  const char* start = p;
  while (*p != '\0' && !IsBlank(*p))
    ++p;
  return std::string_view(start, static_cast<size_t>(p - start));
}

// The keyword itself is word 0, so the values start at index 1.
TStreamFilterSt7::Words TStreamFilterSt7::SplitLine() const
{
  return SplitWords(m_line);
}

// Turns the number used in the file into an index in the model, or -1 when the file has not
// defined that case so far.
int TStreamFilterSt7::LoadCaseIndex(int number) const
{
  const auto it = m_loadCases.find(number);
  return it != m_loadCases.end() ? it->second : -1;
}

int TStreamFilterSt7::FreedomCaseIndex(int number) const
{
  const auto it = m_freedomCases.find(number);
  return it != m_freedomCases.end() ? it->second : -1;
}

int TStreamFilterSt7::CoordSysIndex(int number) const
{
  const auto it = m_coordSystems.find(number);
  return it != m_coordSystems.end() ? it->second : -1;
}

// The case must have been defined earlier in the file, because the lookup happens at once. Nodes,
// properties and tables differ: they may come later and are checked in Finish.
bool TStreamFilterSt7::CaseOf(std::string_view word, bool load, int& index)
{
  int number = 0;
  if (!ParseInt(word, number))
    return Fail("case number that does not read");
  index = load ? LoadCaseIndex(number) : FreedomCaseIndex(number);
  return index >= 0 || Fail(load ? "load case never defined" : "freedom case never defined");
}

bool TStreamFilterSt7::SystemOf(std::string_view word, int& index)
{
  int number = 0;
  if (!ParseInt(word, number))
    return Fail("coordinate system number that does not read");
  index = CoordSysIndex(number);
  return index >= 0 || Fail("coordinate system never defined");
}

// File numbers start at 1, and base shifts them behind what the model already holds: with base
// 120, number 5 becomes index 124. Only the number's form and range are judged here; whether such
// an entity exists is settled in Finish, as its record may still follow.
bool TStreamFilterSt7::EntityIndex(std::string_view word, int base, int& index)
{
  int number = 0;
  if (!ParseInt(word, number))
    return Fail("number that does not read");
  if (number <= 0)
    return Fail("number below 1");
  // Tested by subtraction, because base + number could itself overflow.
  if (number > 0x7FFFFFFF - base)
    return Fail("number too large");
  index = base + number - 1;
  return true;
}

bool TStreamFilterSt7::TableIndex(std::string_view word, int& index)
{
  int number = 0;
  if (!ParseInt(word, number))
    return Fail("table number that does not read");
  if (number <= 0 || number > kMaxTableNumber)
    return Fail("table number out of range");
  // The file's tables go behind those the model had before reading: with 3 tables there, number 2
  // gives 3 + 2 - 1 = 4. The count comes from m_before because the list may have grown since.
  index = static_cast<int>(m_before->tables) + number - 1;
  return true;
}

// ------------------------------------------------------------ Read

bool TStreamFilterSt7::Read(std::istream& in)
{
  TFemModel& model = *Model();
  // These counts serve twice: they mark where the file's own entries begin, for the readers and
  // for Finish, and how far to cut back on a refusal. They must be taken before the first record
  // is read.
  m_before = std::make_unique<Counts>();
  Counts& before = *m_before;
  before.nodes = model.nodes.size();
  before.beams = model.beams.size();
  before.plates = model.plates.size();
  before.bricks = model.bricks.size();
  before.links = model.links.size();
  before.ties = model.ties.size();
  before.coordSystems = model.coordSystems.size();
  before.tables = model.valueTables.size();
  before.properties[0] = model.beamProperties.size();
  before.properties[1] = model.plateProperties.size();
  before.properties[2] = model.brickProperties.size();
  // A table that does not exist yet is noted as 0, so if reading creates it, all its entries count
  // as new.
  for (int type = 0; type < 4; ++type)
    for (const auto& table : model.attributeTables[type])
      before.attributes[type].push_back(table ? static_cast<size_t>(table->Count()) : 0);
  // The file's cases replace the model's; they come back on a refusal.
  before.loadCases = std::move(model.loadCases);
  // A vector that was moved from is valid but its content is not specified, hence the explicit
  // clear of both lists.
  before.freedomCases = std::move(model.freedomCases);
  model.loadCases.clear();
  model.freedomCases.clear();
  for (int i = 0; i < kInfoTextCount; ++i)
    before.info[i] = model.info[i];
  std::copy(std::begin(model.units), std::end(model.units), before.units);
  // The time intervals live in a global object and not in the model, so they need a copy of their
  // own.
  for (const TFemTime::Interval& interval : GlobalTime().Intervals())
    before.intervals.push_back({interval.steps, interval.stepSize, interval.weight});
  // System number 1 of the file is the model's system at index 0 and can be used without a
  // CoordSys record.
  m_coordSystems[1] = 0;
  m_timeStepsRead = false;

  const bool ok = ReadRecords(in) && Finish();
  if (ok)
    return true;

  // Undo: cut every list back and give back what was replaced.
  model.nodes.resize(before.nodes);
  model.beams.resize(before.beams);
  model.plates.resize(before.plates);
  model.bricks.resize(before.bricks);
  // The min makes sure resize can only cut the list, never fill it up with empty entries.
  model.links.resize(std::min(model.links.size(), before.links));
  model.ties.resize(std::min(model.ties.size(), before.ties));
  // The index was brought up to date for ties that have just been cut off, so it must not be used
  // as it stands.
  model.tieIndex.Invalidate();
  model.coordSystems.resize(before.coordSystems);
  model.valueTables.resize(before.tables);
  model.beamProperties.resize(before.properties[0]);
  model.plateProperties.resize(before.properties[1]);
  model.brickProperties.resize(before.properties[2]);
  for (int type = 0; type < 4; ++type) {
    AttributeTableArray& tables = model.attributeTables[type];
    // Entries are removed from the end, which leaves the older ones at their places. A table
    // created during reading is emptied but stays.
    for (size_t t = 0; t < tables.size() && t < before.attributes[type].size(); ++t)
      while (tables[t] && static_cast<size_t>(tables[t]->Count()) > before.attributes[type][t])
        tables[t]->Remove(tables[t]->Count() - 1);
  }
  model.loadCases = std::move(before.loadCases);
  model.freedomCases = std::move(before.freedomCases);
  for (int i = 0; i < kInfoTextCount; ++i)
    model.info[i] = before.info[i];
  std::copy(std::begin(before.units), std::end(before.units), model.units);
  // Cleared first, then filled in the old order; otherwise the saved intervals would be added
  // behind those from the file.
  GlobalTime().Clear();
  for (const Counts::Interval& interval : before.intervals)
    GlobalTime().AddInterval(interval.steps, interval.stepSize, interval.weight);
  return false;
}

bool TStreamFilterSt7::ReadRecords(std::istream& in)
{
  // Reading empties the model's cases: a file without a single record of
  // ours (empty, text of another kind) must not pass for an empty model.
  bool recordRead = false;
  if (ReadLine(in, false))
    do {
      const std::string_view word = FirstWord();
      const auto it = m_keywords.find(word);
      if (it == m_keywords.end()) {
        // Marked as done, or the next ReadLine with advance would return this line again without
        // end. The continue jumps to the loop condition, which fetches the next line.
        m_consumed = true; // not ours: outside files hold many such records
        continue;
      }
      // The stream is passed on because a record may span several lines. m_failed is tested as
      // well, since ReadPropertyBlock returns nothing and a reader using it could report success
      // after a bad property line. The text "record refused" appears only if the reader gave no
      // reason itself.
      if (!(this->*(it->second))(in) || m_failed)
        return Fail("record refused");
      recordRead = true;
    } while (ReadLine(in, true));
  // A read that failed part way (a folder, a disk error) is no end of file.
  if (in.bad())
    return Fail("file not read whole");
  if (!recordRead && !m_failed)
    return Fail("no record of an exchange file");
  return !m_failed;
}

// Everything the file named must exist once the whole file is in.
bool TStreamFilterSt7::Finish()
{
  TFemModel& model = *Model();
  const Counts& before = *m_before;
  const int nodeCount = static_cast<int>(model.nodes.size());
  auto checkElements = [&](auto& table, size_t first, const auto& properties) {
    // Starts at the first new element; those the model had before are not judged again.
    for (size_t i = first; i < table.size(); ++i) {
      const TFemElement& element = *table[i];
      if (element.propertyIndex < 0 || element.propertyIndex >= static_cast<int>(properties.size()))
        return Fail("element naming a property that does not exist");
      for (const int node : element.nodes)
        if (node < 0 || node >= nodeCount)
          return Fail("element naming a node that does not exist");
    }
    return true;
  };
  if (!checkElements(model.beams, before.beams, model.beamProperties) ||
      !checkElements(model.plates, before.plates, model.plateProperties) ||
      !checkElements(model.bricks, before.bricks, model.brickProperties))
    return false;
  // Only the upper bound is tested, so a negative referenceNode passes.
  for (size_t i = before.beams; i < model.beams.size(); ++i)
    if (model.beams[i]->referenceNode >= nodeCount)
      return Fail("beam naming a node that does not exist");
  // The order must be that of attributeTables: nodes, beams, plates, bricks. Each entity index is
  // held against the count of its own type.
  const int counts[4] = {nodeCount, static_cast<int>(model.beams.size()),
                         static_cast<int>(model.plates.size()), static_cast<int>(model.bricks.size())};
  for (int type = 0; type < 4; ++type) {
    const AttributeTableArray& tables = model.attributeTables[type];
    for (size_t t = 0; t < tables.size(); ++t) {
      const size_t first = t < before.attributes[type].size() ? before.attributes[type][t] : 0;
      for (int a = static_cast<int>(first); tables[t] && a < tables[t]->Count(); ++a) {
        const int entity = tables[t]->At(a)->entityIndex;
        if (entity < 0 || entity >= counts[type])
          return Fail("load or support naming something that does not exist");
      }
    }
  }
  auto tableExists = [&](int index) {
    // A negative index stands for no table and passes. The list can have empty places, so being
    // inside its range is not enough; the entry must be set too.
    return index < 0 || (index < static_cast<int>(model.valueTables.size()) && model.valueTables[index]);
  };
  for (const int node : m_namedNodes)
    if (node >= nodeCount)
      return Fail("link naming a node that does not exist");
  for (const int index : m_namedTables)
    if (!tableExists(index))
      return Fail("table that does not exist");
  // Links are set up once their nodes are there; those that cannot be go.
  std::vector<std::unique_ptr<TFemLink>> kept;
  for (size_t i = before.links; i < model.links.size(); ++i) {
    std::unique_ptr<TFemLink>& link = model.links[i];
    // A link that cannot build its equations is dropped without refusing the file, unlike the
    // failed checks above.
    if (link->BuildEquations()) {
      // The index must equal the position the link will have once appended. With 4 links before
      // and three new ones of which the second fails, the others get 4 and 5, with no gap.
      link->index = static_cast<int>(before.links + kept.size());
      kept.push_back(std::move(link));
    }
  }
  // Destroys the dropped links and the emptied places, so that the kept ones close up behind the
  // old links.
  model.links.resize(before.links);
  for (auto& link : kept)
    model.links.push_back(std::move(link));
  // Done before the ties, so CheckNewTie meets nodes that already carry the file's restraints.
  for (const auto& [node, mask] : m_restraints)
    model.nodes[node]->dof->SetRestraint(mask);
  // Ties are judged as the tie export judges them, on the whole model.
  model.tieIndex.Invalidate();
  // Each accepted tie goes into the list and the index before the next one is judged, so ties of
  // the same file are also checked against each other. If a later one fails, Read takes the
  // earlier ones out again.
  for (const TFemNodeTie& tie : m_ties) {
    if (model.tieIndex.CheckNewTie(model, tie.node, tie.first, tie.second) != 0)
      return Fail("node tie that cannot hold");
    model.ties.push_back(tie);
    model.tieIndex.Added(tie);
  }
  return true;
}

// ------------------------------------------------------------ version, units, texts

bool TStreamFilterSt7::ReadFileFormat(std::istream&)
{
  // "7.0.0" is what the program's own frame export writes.
  static const char* const versions[] = {"7.0.0",         "Straus7.1.06.1", "Straus7.2.0.0", "Straus7.2.1.3",
                                         "Straus7.2.1.7", "Straus7.2.2.0",  "Straus7.2.2.5", "Straus7.2.2.7",
                                         "Straus7.2.3.0", "Straus7.2.3.6"};
  const Words words = SplitLine();
  m_consumed = true;
  // The second word must match one version exactly; anything after it is ignored.
  if (words.size() >= 2)
    for (const char* version : versions)
      if (words[1] == version)
        return true;
  PrintOut("\r\nVersione errata\r\n");
  return Fail("unknown file version");
}

bool TStreamFilterSt7::ReadUnit(int slot, const char* const* list, int count, int alias,
                                const char* aliasWord)
{
  const Words words = SplitLine();
  m_consumed = true;
  if (words.size() >= 2) {
    for (int i = 0; i < count; ++i)
      if (words[1] == list[i]) {
        // The position in the list is the unit number the model stores, so the order of a list
        // cannot be changed freely, and count must not exceed its length.
        Model()->units[slot] = i;
        return true;
      }
    // The writer's own word of that unit.
    if (aliasWord != nullptr && words[1] == aliasWord) {
      Model()->units[slot] = alias;
      return true;
    }
  }
  return Fail("unknown unit");
}

bool TStreamFilterSt7::ReadLengthUnit(std::istream&)
{
  return ReadUnit(kLengthUnit, kLengthUnits, 5);
}

bool TStreamFilterSt7::ReadMassUnit(std::istream&)
{
  return ReadUnit(kMassUnit, kMassUnits, 4);
}

bool TStreamFilterSt7::ReadEnergyUnit(std::istream&)
{
  return ReadUnit(kEnergyUnit, kEnergyUnits, 1);
}

bool TStreamFilterSt7::ReadPressureUnit(std::istream&)
{
  static const char* const read[] = {"Pa", "kPa", "MPa", "kg.cm-2", "psi", "psf"};
  // Position 3 can be written in two ways: the word in this list and the one in kPressureUnits.
  // Both store 3.
  return ReadUnit(kPressureUnit, read, 6, 3, kPressureUnits[3]);
}

bool TStreamFilterSt7::ReadForceUnit(std::istream&)
{
  static const char* const read[] = {"N", "kN", "MN", "kg", "lbf"};
  return ReadUnit(kForceUnit, read, 5, 3, kForceUnits[3]);
}

bool TStreamFilterSt7::ReadTemperatureUnit(std::istream&)
{
  return ReadUnit(kTemperatureUnit, kTemperatureUnits, 3);
}

bool TStreamFilterSt7::ReadModelInfo(std::istream&)
{
  static const char* const keys[kInfoTextCount] = {"ModelName", "Title",     "Project",
                                                   "Author",    "Reference", "Comments"};
  const std::string_view word = FirstWord();
  m_consumed = true;
  char text[1024];
  // The position of the keyword in keys is the slot in info, so both must keep the same order. If
  // no quoted text is found, the old text stays and the file is still accepted.
  for (int i = 0; i < kInfoTextCount; ++i)
    if (word == keys[i] && ExtractQuotedText(m_line, 0, text, sizeof text, nullptr))
      Model()->info[i] = text;
  return true;
}

// ------------------------------------------------------------ property lines

bool TStreamFilterSt7::ReadPropertyLine(std::istream&, const PropertyField* fields, int count)
{
  const std::string_view word = FirstWord();
  // word ends inside m_line, so rest is the remainder of that line, closed by the same zero.
  const char* rest = word.data() + word.size();
  // The block's own fields are tried before the keyword map, so a word present in both is taken as
  // a field here.
  for (int i = 0; i < count; ++i) {
    const PropertyField& field = fields[i];
    if (word != field.name)
      continue;
    const Words values = SplitWords(rest);
    const std::string_view value = values.empty() ? std::string_view() : values[0];
    // target carries no type, so kind alone decides the cast: a std::string for kText, a double
    // for kReal, a bool for kBoolean and an int for the others. A field row whose kind does not
    // fit its variable would overwrite memory wrongly.
    switch (field.kind) {
    case PropertyField::kText: {
      char text[256];
      if (ExtractQuotedText(rest, 0, text, sizeof text, nullptr))
        *static_cast<std::string*>(field.target) = text;
      break;
    }
    case PropertyField::kReal: {
      double v = 0.0;
      // A missing value arrives as an empty word and is refused like an unreadable one.
      if (!ParseReal(value, v))
        return Fail("property value that does not read");
      *static_cast<double*>(field.target) = v;
      break;
    }
    case PropertyField::kChoice:
      // A word that is not among the choices leaves the target as it was and does not refuse the
      // file.
      for (int c = 0; c < field.choiceCount; ++c)
        if (value == field.choices[c]) {
          *static_cast<int*>(field.target) = c;
          break;
        }
      break;
    // Anything but the exact word "TRUE" counts as false, a missing value included.
    case PropertyField::kBoolean:
      *static_cast<bool*>(field.target) = value == "TRUE";
      break;
    case PropertyField::kFlag:
      *static_cast<int*>(field.target) = value == "TRUE" ? 1 : 0;
      break;
    case PropertyField::kInteger:
    case PropertyField::kOneBased: {
      int v = 0;
      if (field.kind == PropertyField::kOneBased) {
        if (!TableIndex(value, v))
          return false;
        // The table may be defined further down the file, so its index is noted here and Finish
        // checks that it exists.
        m_namedTables.push_back(v);
      } else if (!ParseInt(value, v)) {
        return Fail("property value that does not read");
      }
      *static_cast<int*>(field.target) = v;
      break;
    }
    default:
      break;
    }
    m_consumed = true;
    return true;
  }
  // A word that is neither a field nor a keyword is skipped and the block goes on.
  if (!IsKeyword(word)) {
    m_consumed = true;
    return true;
  }
  // A keyword starts the next record: the line is left waiting for the dispatch loop, and false
  // ends the block. This false is no failure; only m_failed tells the two apart.
  m_consumed = false;
  return false;
}

// Called with the header line of the property still current. Reads on until a known keyword, the
// end of the input or a failure, and leaves it to ReadRecords to notice the last of these through
// m_failed.
void TStreamFilterSt7::ReadPropertyBlock(std::istream& in, const PropertyField* fields, int count)
{
  m_consumed = true;
  while (ReadLine(in, false) && ReadPropertyLine(in, fields, count)) {
  }
}

} // namespace Tarq
