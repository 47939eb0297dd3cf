// Record readers of the exchange file: cases, coordinate systems, nodes,
// elements, links, tables, time steps, and everything attached to nodes
// and elements. File numbers of nodes, elements and tables are shifted by
// what the model already held, so that a file loaded into a model adds to
// it; they must run from 1 in record order and name what exists.
#include <cmath>
#include <cstring>
#include <numbers>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/BrickAttributes.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/StreamText.h"
#include "solver/elements/ValueTable.h"
#include "solver/io/St7Format.h"
#include "solver/io/StreamFilterSt7.h"

namespace Tarq {

// The return value says whether the whole conversion worked. The readers below use a false result
// in two ways: to refuse the file, or to notice that a run of number lines has ended.
bool ParseInt(std::string_view word, int& value);
bool ParseReal(std::string_view word, double& value);
// The words are views, not copies, so they hold good only as long as the text they were cut from.
// Words taken from m_line must not be used once ReadLine has put another line there.
std::vector<std::string_view> SplitWords(const char* text);

namespace {

// Angles are written in degrees and kept in radians: 90 in the file becomes 90 * pi / 180, about
// 1.5708.
constexpr double kDegree = std::numbers::pi / 180.0;

// Gives 0 for a word that names no freedom. Callers lean on that: OR-ing 0 into a mask changes
// nothing, and ReadNodeFreedom takes 0 to mean that the word must be something else, such as a
// value.
int FreedomBitOf(std::string_view word)
{
  const FreedomDescriptor* freedom = FindFreedom(std::string(word));
  return freedom != nullptr ? freedom->bit : 0;
}

} // namespace

// ------------------------------------------------------------ helpers

bool TStreamFilterSt7::FileAttribute(int row, std::unique_ptr<TFemAttribute> attribute)
{
  // The row constant names a class of attribute. Its info gives the kind of entity it belongs to
  // and which of that entity's tables holds it, so a reader needs to know no more than its row.
  const AttributeClassInfo* info = AttributeClassOfRow(row);
  if (info == nullptr)
    return Fail("no table for this record");
  AttributeTableArray& tables = Model()->GetAttributeTables(info->entityType);
  // The index is checked against the tables this model really has, and the slot must be filled,
  // before it is dereferenced. On either refusal the attribute dies with the unique_ptr and
  // nothing has been added.
  if (info->tableIndex < 0 || info->tableIndex >= static_cast<int>(tables.size()) ||
      !tables[info->tableIndex])
    return Fail("no table for this record");
  tables[info->tableIndex]->Add(std::move(attribute));
  // The line counts as used only once the attribute is in its table. Readers that end in
  // FileAttribute therefore need not set the flag themselves.
  m_consumed = true;
  return true;
}

// Hands the link over to the model and marks the line as used. Readers call it last, when every
// field they need has been read, so that a refused record leaves no link behind.
bool TStreamFilterSt7::AddLink(std::unique_ptr<TFemLink> link)
{
  Model()->links.push_back(std::move(link));
  m_consumed = true;
  return true;
}

// Fields of the current record by position; a field that is missing or
// does not read refuses the file.
class RecordFields {
public:
  // Splits the line once. The fields are views into that line, so an object made from m_line is of
  // no use after the next ReadLine; readers of several lines make a new one for each line.
  RecordFields(TStreamFilterSt7& filter, const char* line) : m_filter(filter), m_words(SplitWords(line)) {}
  size_t Size() const { return m_words.size(); }
  // Field 0 is the keyword, so the first datum of a record is field 1. A position past the end
  // gives an empty word instead of failing, which lets callers compare optional words without
  // testing the size first.
  std::string_view operator[](size_t i) const { return i < m_words.size() ? m_words[i] : std::string_view(); }
  bool Int(size_t i, int& v)
  {
    // The order matters: Check refuses a missing field before m_words is indexed, and a word that
    // does not parse then refuses the file with a message of its own.
    return Check(i) && (ParseInt(m_words[i], v) || m_filter.Fail("number that does not read"));
  }
  bool Real(size_t i, double& v)
  {
    return Check(i) && (ParseReal(m_words[i], v) || m_filter.Fail("number that does not read"));
  }
  bool Reals(size_t i, double* v, int n)
  {
    // Stops at the first bad field, so v may be partly overwritten when this returns false.
    // Callers drop the whole record in that case.
    for (int k = 0; k < n; ++k)
      if (!Real(i + k, v[k]))
        return false;
    return true;
  }
  // Reals that may be missing (they stay as they are) but must read.
  bool OptionalReals(size_t i, double* v, int n)
  {
    // The loop ends quietly where the words end, so the caller's starting values serve as
    // defaults. With two words left and n = 3, v[2] keeps what it held; a word that is there but
    // is no number still refuses the file.
    for (int k = 0; k < n && i + k < m_words.size(); ++k)
      if (!Real(i + k, v[k]))
        return false;
    return true;
  }
  // An edge or face number from 1 to 65535, less one.
  bool Side(size_t i, int& v)
  {
    if (!Int(i, v))
      return false;
    // The upper limit keeps the number within 16 bits, because ReadPlateEdgeForce and
    // ReadBrickFace pack a load kind into the bits above it. File edge 1 comes out as 0 and 65535
    // as 65534.
    if (v < 1 || v > 0xFFFF)
      return m_filter.Fail("edge or face out of range");
    --v;
    return true;
  }

private:
  // Relies on Fail giving false, so that one expression both reports the fault and yields the
  // result.
  bool Check(size_t i) { return i < m_words.size() || m_filter.Fail("record cut short"); }

  TStreamFilterSt7& m_filter;
  std::vector<std::string_view> m_words;
};

// ------------------------------------------------------------ cases

bool TStreamFilterSt7::ReadFreedomCase(std::istream&)
{
  RecordFields f(*this, m_line);
  int number = 0;
  if (!f.Int(1, number))
    return false;
  char name[128] = "";
  int position = -1;
  ExtractQuotedText(m_line, 0, name, sizeof name, &position);
  TFemModel& model = *Model();
  const int index = static_cast<int>(model.freedomCases.size());
  auto kase = std::make_unique<TFemFreedomCase>(name, index);
  // Freedom words follow the name.
  const char* rest = m_line;
  // Steps over the name and its two quotes: a name of 4 letters found at position 12 puts rest at
  // 12 + 4 + 2 = 18. Without a quoted name the whole line is searched, which does no harm because
  // words that are not freedoms add 0.
  if (position >= 0)
    rest = m_line + position + std::strlen(name) + 2;
  for (const std::string_view word : SplitWords(rest))
    kase->defaultFreedoms |= FreedomBitOf(word);
  model.freedomCases.push_back(std::move(kase));
  // File numbers of cases need not run in order, so they go through a map to the model's index.
  // Later records that name this case are resolved against it.
  m_freedomCases[number] = index;
  m_consumed = true;
  return true;
}

// Reads the heading line, then the lines that belong to the case until one begins with another
// word. That line stays in m_line without being marked as used, so it can still be taken as the
// next record.
bool TStreamFilterSt7::ReadLoadCase(std::istream& in)
{
  RecordFields f(*this, m_line);
  int number = 0;
  if (!f.Int(1, number))
    return false;
  char name[128] = "";
  ExtractQuotedText(m_line, 0, name, sizeof name, nullptr);
  TFemModel& model = *Model();
  const int index = static_cast<int>(model.loadCases.size());
  // The case enters the model before its sub-lines are read, so it exists with its defaults even
  // when none follow. The reference taken next is to the case itself, not to the slot in the
  // vector.
  model.loadCases.push_back(std::make_unique<TFemLoadCase>(name, index));
  TFemLoadCase& kase = *model.loadCases.back();
  m_loadCases[number] = index;
  m_consumed = true;
  while (ReadLine(in, false)) {
    RecordFields sub(*this, m_line);
    // Set to zero afresh for each line, so components left out count as 0: a line with one number
    // sets the first component and clears the other two.
    double v[3] = {0, 0, 0};
    // Stays null for RefTemp, the one accepted word that takes a single number instead of a
    // vector. The test after the reading tells the two apart by this.
    double* target = nullptr;
    if (sub[0] == "Acceleration")
      target = kase.acceleration;
    else if (sub[0] == "AngVelocity")
      target = kase.angularVelocity;
    else if (sub[0] == "AngAccel")
      target = kase.angularAcceleration;
    else if (sub[0] == "Origin")
      target = kase.origin;
    else if (sub[0] != "RefTemp")
      break; // the next record
    if (!sub.OptionalReals(1, v, 3))
      return false;
    if (target != nullptr)
      std::copy(v, v + 3, target);
    else
      kase.referenceTemperature = v[0];
    m_consumed = true;
  }
  return !m_failed;
}

// ------------------------------------------------------------ coordinate systems

bool TStreamFilterSt7::ReadCoordSysRecord(std::istream& in, bool& more)
{
  // Reads one system and then looks one line ahead. On return m_line holds the line after the
  // record, if there is one, and more says whether that line starts another system.
  RecordFields f(*this, m_line);
  int number = 0;
  if (!f.Int(1, number))
    return false;
  char name[128];
  int position = -1;
  if (!ExtractQuotedText(m_line, 0, name, sizeof name, &position))
    return Fail("coordinate system without a quoted name");
  m_consumed = true;
  more = false;
  // File number 1 maps to index 0 and adds nothing to the model, and its record is taken to have
  // no data lines. Other systems get the next free index, whatever their file number.
  if (number == 1) {
    // The model's own global system.
    m_coordSystems[1] = 0;
  } else {
    const std::vector<std::string_view> after = SplitWords(m_line + position + std::strlen(name) + 2);
    // The position of the type word in kCoordSysWords is the code used from here on: it picks the
    // number of data lines and is what Define receives. It stays -1 when the word is missing or
    // unknown.
    int code = -1;
    for (int c = 0; c < kCoordSysWordCount && !after.empty(); ++c)
      if (after[0] == kCoordSysWords[c])
        code = c;
    if (code < 0)
      return Fail("coordinate system of a type the solver does not define");
    // Room for three points of three coordinates. Line n fills data[3n] to data[3n + 2], and
    // coordinates that are not given stay 0.
    double data[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int line = 0; line < kCoordSysDataLines[code]; ++line) {
      if (!ReadLine(in, false))
        break;
      RecordFields point(*this, m_line);
      double probe = 0.0;
      // Polar systems take their points only while lines begin with one.
      if (code == kPolarXYZ && !ParseReal(point[0], probe))
        break;
      if (!point.OptionalReals(0, data + 3 * line, 3))
        return false;
      m_consumed = true;
    }
    TFemModel& model = *Model();
    const int index = static_cast<int>(model.coordSystems.size());
    auto system = std::make_unique<TFemCoordSys>(name, index);
    // Define works on the points before the system is handed to the model, so a system that is
    // refused never takes up an index.
    if (!system->Define(code, data))
      return Fail("coordinate system that cannot be defined");
    model.coordSystems.push_back(std::move(system));
    m_coordSystems[number] = index;
  }
  // If a polar system stopped early, the line in hand is still unused and is tested as it stands;
  // reading another would lose it. Otherwise the next line is fetched first, and at the end of the
  // file more stays false.
  if (!m_consumed || ReadLine(in, false))
    more = FirstWord() == "CoordSys";
  return !m_failed;
}

bool TStreamFilterSt7::ReadCoordSys(std::istream& in)
{
  // Runs through consecutive systems itself, since ReadCoordSysRecord has already fetched the next
  // heading line by the time it returns.
  bool more = true;
  while (more)
    if (!ReadCoordSysRecord(in, more))
      return false;
  return true;
}

// ------------------------------------------------------------ nodes and elements

bool TStreamFilterSt7::ReadNode(std::istream&)
{
  RecordFields f(*this, m_line);
  int number = 0;
  double xyz[3] = {0, 0, 0};
  // Coordinates may be left out from the end and then count as 0, but the node number must be
  // there.
  if (!f.Int(1, number) || !f.OptionalReals(2, xyz, 3))
    return false;
  // m_read[0] counts the nodes taken from this file, not those of the model. This strict order is
  // what lets a file number be turned into an index by adding a base, without any map.
  if (number != m_read[0] + 1)
    return Fail("node out of order (nodes run from 1)");
  ++m_read[0];
  auto node = std::make_unique<TFemNode>(xyz[0], xyz[1], xyz[2]);
  // The index is taken before push_back, so it equals the node's place in the table. With 100
  // nodes already in the model, file node 1 gets index 100.
  node->index = static_cast<int>(Model()->nodes.size());
  Model()->nodes.push_back(std::move(node));
  m_consumed = true;
  return true;
}

namespace {

// Element records: number, group, property, then the nodes.
template <class Element>
bool ReadElementRecord(TStreamFilterSt7& filter, RecordFields& f, int& counter, int nodeBase,
                       int propertyBase, int wanted, int optional, TVirtualTable<Element>& table, int* nodes)
{
  int number = 0, property = 0;
  if (!f.Int(1, number) || !f.Int(3, property))
    return false;
  if (number != counter + 1)
    return filter.Fail("element out of order (each kind runs from 1)");
  if (property <= 0)
    return filter.Fail("property number below 1");
  // Four words come before the nodes: keyword, number, group and property. A four-node plate thus
  // needs at least eight words. The group is skipped.
  if (f.Size() < static_cast<size_t>(4 + wanted))
    return filter.Fail("element with fewer nodes than its kind");
  // Words beyond the last optional node are ignored. For a beam with six words this gives min(2,
  // 3) = 2, and with seven or more it gives 3.
  const int given = std::min<int>(static_cast<int>(f.Size()) - 4, wanted + optional);
  for (int i = 0; i < given; ++i) {
    if (!f.Int(4 + i, nodes[i]))
      return false;
    if (nodes[i] <= 0)
      return filter.Fail("node number below 1");
    // From a file number counted from 1 to a model index counted from 0: with 100 nodes there
    // before, file node 3 becomes 3 + 100 - 1 = 102.
    nodes[i] += nodeBase - 1;
  }
  // The counter moves on only after the whole record has been read, so it always equals the number
  // of elements of this kind accepted so far.
  ++counter;
  auto element = std::make_unique<Element>();
  element->index = static_cast<int>(table.size());
  element->propertyIndex = propertyBase + property - 1;
  element->SetNodes(nodes, wanted);
  table.push_back(std::move(element));
  return true;
}

} // namespace

bool TStreamFilterSt7::ReadBeam(std::istream&)
{
  RecordFields f(*this, m_line);
  TFemModel& model = *Model();
  int nodes[3] = {-1, -1, -1};
  if (!ReadElementRecord(*this, f, m_read[1], static_cast<int>(m_before->nodes),
                         static_cast<int>(m_before->properties[0]), 2, 1, model.beams, nodes))
    return false;
  // Seven words mean that a third node was given: four leading words, two ends and this one. It
  // has already been shifted to a model index, and it is set on the beam that was just appended.
  if (f.Size() >= 7)
    model.beams.back()->referenceNode = nodes[2];
  m_consumed = true;
  return true;
}

bool TStreamFilterSt7::ReadPlate(std::istream&)
{
  static const std::pair<const char*, int> kinds[] = {
      {"Tri3", 3}, {"Tri6", 6}, {"Quad4", 4}, {"Quad8", 8}, {"Quad9", 9}};
  // The keyword decides how many nodes the record must have. One reader thus serves all five plate
  // shapes, which share a single count and a single run of file numbers.
  const std::string_view word = FirstWord();
  int count = 0;
  for (const auto& [name, n] : kinds)
    if (word == name)
      count = n;
  RecordFields f(*this, m_line);
  TFemModel& model = *Model();
  int nodes[9];
  if (!ReadElementRecord(*this, f, m_read[2], static_cast<int>(m_before->nodes),
                         static_cast<int>(m_before->properties[1]), count, 0, model.plates, nodes))
    return false;
  if (count == 9) {
    // Corners, mid-sides, centre in the file; around the edges in the element.
    static const int order[9] = {0, 4, 1, 5, 2, 6, 3, 7, 8};
    // File nodes 1 to 4 at the corners, 5 to 8 at the mid-sides and 9 at the centre end up as 1 5
    // 2 6 3 7 4 8 9. ReadElementRecord has already set them in file order, so SetNodes must be
    // called again.
    ReorderInts(nodes, order, 9);
    model.plates.back()->SetNodes(nodes, 9);
  }
  m_consumed = true;
  return true;
}

bool TStreamFilterSt7::ReadBrick(std::istream&)
{
  const std::string_view word = FirstWord();
  // A word other than the two named here is read as an eight-node brick.
  const int count = word == "Tetra4" ? 4 : word == "Wedge6" ? 6 : 8;
  RecordFields f(*this, m_line);
  int nodes[8];
  if (!ReadElementRecord(*this, f, m_read[3], static_cast<int>(m_before->nodes),
                         static_cast<int>(m_before->properties[2]), count, 0, Model()->bricks, nodes))
    return false;
  m_consumed = true;
  return true;
}

namespace {

// An element already read, by its file number.
template <class Element>
Element* ElementOf(TStreamFilterSt7& filter, RecordFields& f, size_t field, size_t base,
                   TVirtualTable<Element>& table)
{
  // Returns null after refusing the file, so callers must test the pointer before they go on. The
  // element stays owned by the table.
  int number = 0;
  if (!f.Int(field, number))
    return nullptr;
  // table.size() - base is the number of elements this file has added up to now. An attribute can
  // therefore not reach elements from before the load, nor elements that come later in the file.
  // The test for zero and below must come first, because the cast would turn a negative number
  // into a huge one.
  if (number <= 0 || static_cast<size_t>(number) > table.size() - base) {
    filter.Fail("element that does not exist (yet)");
    return nullptr;
  }
  return table[base + static_cast<size_t>(number) - 1].get();
}

} // namespace

bool TStreamFilterSt7::ReadBeamAngle(std::istream&)
{
  RecordFields f(*this, m_line);
  TFemBeam* beam = ElementOf(*this, f, 1, m_before->beams, Model()->beams);
  double degrees = 0.0;
  // The null test comes first, so a missing element is reported once and the angle is not read
  // after it.
  if (beam == nullptr || !f.Real(2, degrees))
    return false;
  beam->angle = degrees * kDegree;
  m_consumed = true;
  return true;
}

bool TStreamFilterSt7::ReadBeamOffset(std::istream&)
{
  RecordFields f(*this, m_line);
  TFemBeam* beam = ElementOf(*this, f, 1, m_before->beams, Model()->beams);
  // The two offsets are written straight into the beam; here too the null test has to come before
  // beam->offsets is formed.
  if (beam == nullptr || !f.Reals(2, beam->offsets, 2))
    return false;
  m_consumed = true;
  return true;
}

bool TStreamFilterSt7::ReadPlateAngle(std::istream&)
{
  RecordFields f(*this, m_line);
  TFemPlate* plate = ElementOf(*this, f, 1, m_before->plates, Model()->plates);
  double degrees = 0.0;
  if (plate == nullptr || !f.Real(2, degrees))
    return false;
  plate->angle = degrees * kDegree;
  m_consumed = true;
  return true;
}

bool TStreamFilterSt7::ReadPlateOffset(std::istream&)
{
  RecordFields f(*this, m_line);
  TFemPlate* plate = ElementOf(*this, f, 1, m_before->plates, Model()->plates);
  if (plate == nullptr || !f.Real(2, plate->offset))
    return false;
  m_consumed = true;
  return true;
}

// ------------------------------------------------------------ links

bool TStreamFilterSt7::ReadMasterSlaveLink(std::istream&)
{
  RecordFields f(*this, m_line);
  const int base = static_cast<int>(m_before->nodes);
  int master = 0, slave = 0, system = 0;
  // Field 1 is not used. Both nodes and the coordinate system must resolve before anything is
  // stored.
  if (!EntityIndex(f[2], base, master) || !EntityIndex(f[3], base, slave) || !SystemOf(f[4], system))
    return false;
  // sameSign starts with all bits set, and a freedom marked with '-' has its bit cleared. For a
  // freedom whose bit is 4, -1 & ~4 gives -5, while freedoms holds 4. No sign means the same as
  // '+'.
  int freedoms = 0, sameSign = -1;
  for (size_t i = 5; i < f.Size(); ++i) {
    std::string_view word = f[i];
    const bool opposite = word.front() == '-';
    if (word.front() == '+' || word.front() == '-')
      word.remove_prefix(1);
    const int bit = FreedomBitOf(word);
    freedoms |= bit;
    if (opposite)
      sameSign &= ~bit;
  }
  auto link = std::make_unique<TFemMasterSlave>();
  link->Set(master, slave, freedoms, sameSign, system);
  // The nodes are noted only after all fields have been resolved, so a refused record names none.
  m_namedNodes.push_back(master);
  m_namedNodes.push_back(slave);
  return AddLink(std::move(link));
}

bool TStreamFilterSt7::ReadNodeTie(std::istream&)
{
  RecordFields f(*this, m_line);
  const int base = static_cast<int>(m_before->nodes);
  TFemNodeTie tie;
  if (!EntityIndex(f[1], base, tie.node) || !EntityIndex(f[2], base, tie.first) ||
      !EntityIndex(f[3], base, tie.second))
    return false;
  // A tie is kept in a list of the filter and not added to the model's links as the other readers
  // do. Its three nodes start at field 1, one place earlier than in the link records.
  m_ties.push_back(tie);
  m_consumed = true;
  return true;
}

bool TStreamFilterSt7::ReadPinnedLink(std::istream&)
{
  RecordFields f(*this, m_line);
  const int base = static_cast<int>(m_before->nodes);
  int a = 0, b = 0;
  if (!EntityIndex(f[2], base, a) || !EntityIndex(f[3], base, b))
    return false;
  m_namedNodes.push_back(a);
  m_namedNodes.push_back(b);
  return AddLink(std::make_unique<TFemPinnedLink>(a, b));
}

bool TStreamFilterSt7::ReadRigidLink(std::istream&)
{
  static const char* const planes[] = {"XYZ", "XY", "YZ", "XZ"};
  RecordFields f(*this, m_line);
  const int base = static_cast<int>(m_before->nodes);
  int a = 0, b = 0;
  if (!EntityIndex(f[2], base, a) || !EntityIndex(f[3], base, b))
    return false;
  // The position in planes is the code given to the link: XYZ is 0, XY is 1, YZ is 2 and XZ is 3.
  // Changing the order of the words changes the meaning of every link read.
  int plane = -1;
  for (int p = 0; p < 4; ++p)
    if (f[4] == planes[p])
      plane = p;
  m_consumed = true;
  if (plane < 0)
    return Fail("rigid link with an unknown plane");
  m_namedNodes.push_back(a);
  m_namedNodes.push_back(b);
  return AddLink(std::make_unique<TFemRigidLink>(a, b, plane));
}

bool TStreamFilterSt7::ReadCouplingLink(std::istream&)
{
  RecordFields f(*this, m_line);
  const int base = static_cast<int>(m_before->nodes);
  int a = 0, b = 0, c = 0;
  // The nodes are resolved although no link is made from them, so that a record with a bad node
  // number still refuses the file.
  if (!EntityIndex(f[2], base, a) || !EntityIndex(f[3], base, b) || !EntityIndex(f[4], base, c))
    return false;
  m_consumed = true;
  if (f[5] != "Translational" && f[5] != "Rotational" && f[5] != "Both")
    return Fail("coupling link of an unknown kind");
  // Coupling links are checked, never kept: the solver cannot set them up.
  return true;
}

// ------------------------------------------------------------ tables and time steps

bool TStreamFilterSt7::ReadTable(std::istream& in)
{
  const std::string_view word = FirstWord();
  int kind = 0;
  for (int k = 0; k < kTableKindCount; ++k)
    if (word == kTableWords[k])
      kind = k;
  RecordFields f(*this, m_line);
  int index = 0;
  if (!TableIndex(f[1], index))
    return false;
  m_consumed = true;
  auto table = std::make_unique<ValueTable>();
  // The table carries its model index as id and its kind, the place of the keyword in kTableWords,
  // as tag.
  table->id = index;
  table->tag = kind;
  std::vector<ValueTable::Pair> points;
  while (ReadLine(in, false)) {
    const std::vector<std::string_view> words = SplitWords(m_line);
    double x = 0.0, y = 0.0;
    // Points run until a line does not begin with two numbers. That line is not marked as used and
    // is left for whoever reads on.
    if (words.size() < 2 || !ParseReal(words[0], x) || !ParseReal(words[1], y))
      break;
    points.emplace_back(x, y);
    m_consumed = true;
  }
  table->SetPoints(points);
  TFemModel& model = *Model();
  // Tables are placed by index and not appended, so they may come in any order. With 2 tables
  // present, index 4 grows the list to 5 and leaves slots 2 and 3 empty until their own records
  // arrive.
  if (static_cast<int>(model.valueTables.size()) <= index)
    model.valueTables.resize(static_cast<size_t>(index) + 1);
  model.valueTables[static_cast<size_t>(index)] = std::move(table);
  return !m_failed;
}

bool TStreamFilterSt7::ReadTransientTimesteps(std::istream& in)
{
  TFemTime& time = GlobalTime();
  // Steps of an earlier file would otherwise run again with this one's.
  if (!m_timeStepsRead)
    time.Clear();
  m_timeStepsRead = true;
  time.Reset();
  m_consumed = true;
  while (ReadLine(in, false)) {
    const std::vector<std::string_view> words = SplitWords(m_line);
    int steps = 0, weight = 0;
    double size = 0.0;
    // One interval is a number of steps, a step size and a weight. The first line that does not
    // read as these three ends the list without refusing the file.
    if (words.size() < 3 || !ParseInt(words[0], steps) || !ParseReal(words[1], size) ||
        !ParseInt(words[2], weight))
      break;
    time.AddInterval(steps, size, weight);
    m_consumed = true;
  }
  return !m_failed;
}

bool TStreamFilterSt7::ReadTransientLoadFactor(std::istream& in)
{
  m_consumed = true;
  while (ReadLine(in, false)) {
    const std::vector<std::string_view> words = SplitWords(m_line);
    int number = 0;
    // The case number follows a single leading character, which substr(1) drops, so "L3" gives 3.
    // The size test makes sure that something is left to parse. A line of another form ends the
    // record.
    if (words.size() < 2 || words[0].size() < 2 || !ParseInt(words[0].substr(1), number))
      break;
    const int kase = LoadCaseIndex(number);
    int table = 0;
    // Once a line has the right form, a case that was never defined refuses the file instead of
    // ending the record. The check also keeps a negative index away from loadCases below.
    if (kase < 0)
      return Fail("load case never defined");
    if (!TableIndex(words[1], table))
      return false;
    m_namedTables.push_back(table);
    Model()->loadCases[static_cast<size_t>(kase)]->tableIndex = table;
    m_consumed = true;
  }
  return !m_failed;
}

// ------------------------------------------------------------ node attributes

bool TStreamFilterSt7::ReadNodeFreedom(std::istream& in)
{
  int kase = 0, node = 0, system = 0;
  {
    // The fields live in a block of their own because they are views into m_line, which the loop
    // below may overwrite with continuation lines.
    RecordFields f(*this, m_line);
    if (!CaseOf(f[1], false, kase) || !EntityIndex(f[2], static_cast<int>(m_before->nodes), node) ||
        !SystemOf(f[3], system))
      return false;
  }
  m_consumed = true;
  // A freedom starts out as restrained. A value that follows moves it to enforced, so a bit ends
  // up in one of the two masks. A freedom followed by 0.5 is enforced with 0.5; one followed by
  // another freedom stays restrained.
  int restrained = 0, enforced = 0, last = 0;
  std::vector<double> values;
  std::vector<std::string_view> words = SplitWords(m_line);
  // Skips keyword, case, node and coordinate system on the first line. Continuation lines hold
  // none of these and start again at word 0.
  size_t next = 4;
  std::string continuation;
  bool open = true;
  while (open) {
    for (; next < words.size(); ++next) {
      const int bit = FreedomBitOf(words[next]);
      double value = 0.0;
      if (bit != 0) {
        restrained |= bit;
        last = bit;
      } else if (ParseReal(words[next], value) && value != 0.0) {
        // A value belongs to the freedom named last, so one that comes before any freedom has
        // nothing to attach to.
        if (last == 0)
          return Fail("freedom value before any freedom");
        if (static_cast<int>(values.size()) == kMaxFreedomValues)
          return Fail("more than 32 freedom values");
        values.push_back(value);
        enforced |= last;
        restrained &= ~last;
      } else {
        open = false; // a zero or another word ends the record
        break;
      }
    }
    if (!open || !ReadLine(in, false))
      break;
    if (IsKeyword(FirstWord())) {
      break; // left for the dispatch loop
    }
    m_consumed = true;
    // The words to be parsed next point into this copy, not into m_line, so they stay valid for as
    // long as continuation is left alone.
    continuation = m_line;
    words = SplitWords(continuation.c_str());
    next = 0;
  }
  if (m_failed)
    return false;
  auto freedom = std::make_unique<TFemNodeFreedom>();
  freedom->entityIndex = node;
  freedom->restrainedMask = restrained;
  freedom->coordSys = system;
  freedom->freedomCase = kase;
  if (!values.empty())
    freedom->SetEnforced(enforced, values.data(), static_cast<int>(values.size()));
  // Only the bits that remained restrained are noted here; those given a value were taken out of
  // the mask above.
  m_restraints.emplace_back(node, restrained);
  // FileAttribute marks the current line as used, but the line in hand may already be the next
  // record. The state the loop left is put back, or that record would be skipped.
  const bool consumed = m_consumed;
  const bool filed = FileAttribute(kNodeFreedomRow, std::move(freedom));
  m_consumed = consumed;
  return filed;
}

bool TStreamFilterSt7::ReadNodeForce(std::istream&)
{
  RecordFields f(*this, m_line);
  int kase = 0, node = 0;
  double v[3];
  // The flag of CaseOf chooses the kind of case: true for load cases, as here, and false for
  // freedom cases, as in ReadNodeFreedom.
  if (!CaseOf(f[1], true, kase) || !EntityIndex(f[2], static_cast<int>(m_before->nodes), node) ||
      !f.Reals(3, v, 3))
    return false;
  auto force = std::make_unique<TFemNodeForce>();
  force->entityIndex = node;
  force->loadCase = kase;
  force->SetComponents(v, 3, FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ));
  return FileAttribute(kNodeForceRow, std::move(force));
}

bool TStreamFilterSt7::ReadNodeMoment(std::istream&)
{
  RecordFields f(*this, m_line);
  int kase = 0, node = 0;
  double v[3];
  if (!CaseOf(f[1], true, kase) || !EntityIndex(f[2], static_cast<int>(m_before->nodes), node) ||
      !f.Reals(3, v, 3))
    return false;
  auto force = std::make_unique<TFemNodeForce>();
  force->entityIndex = node;
  force->loadCase = kase;
  // Moments go into the same class and the same table as forces. Only this mask of rotational
  // freedoms tells them apart.
  force->SetComponents(v, 3, FreedomBit(kRX) | FreedomBit(kRY) | FreedomBit(kRZ));
  return FileAttribute(kNodeForceRow, std::move(force));
}

namespace {

// Node, optional coordinate system, three values.
template <class Attribute>
std::unique_ptr<Attribute> AxisValues(int node, int system, const double* v, bool rotational)
{
  auto attribute = std::make_unique<Attribute>();
  attribute->entityIndex = node;
  std::copy(v, v + 3, attribute->values);
  attribute->rotational = rotational;
  attribute->coordSys = system;
  return attribute;
}

} // namespace

bool TStreamFilterSt7::ReadNodeStiffness(std::istream&)
{
  RecordFields f(*this, m_line);
  int node = 0, system = 0;
  double v[3];
  if (!EntityIndex(f[1], static_cast<int>(m_before->nodes), node) || !SystemOf(f[2], system) ||
      !f.Reals(3, v, 3))
    return false;
  // Both stiffness keywords lead to this reader, and the R at the end of the word marks the
  // rotational form.
  return FileAttribute(kNodeStiffnessRow,
                       AxisValues<TFemNodeStiffness>(node, system, v, f[0] == "NdStiffnessR"));
}

bool TStreamFilterSt7::ReadNodeDamping(std::istream&)
{
  RecordFields f(*this, m_line);
  int node = 0, system = 0;
  double v[3];
  if (!EntityIndex(f[1], static_cast<int>(m_before->nodes), node) || !SystemOf(f[2], system) ||
      !f.Reals(3, v, 3))
    return false;
  auto damping = std::make_unique<TFemNodeDamping>();
  damping->entityIndex = node;
  std::copy(v, v + 3, damping->values);
  // Damping keeps its coordinate system in extra and sets no rotational flag, which is why it does
  // not go through AxisValues.
  damping->extra = system;
  return FileAttribute(kNodeDampingRow, std::move(damping));
}

bool TStreamFilterSt7::ReadNodeMassT(std::istream&)
{
  RecordFields f(*this, m_line);
  int node = 0;
  double v[3];
  // This record has no coordinate system, so its values start at field 2 and system 0 is filed
  // with them. In ReadNodeMassR field 2 is the system and the values start at 3.
  if (!EntityIndex(f[1], static_cast<int>(m_before->nodes), node) || !f.Reals(2, v, 3))
    return false;
  return FileAttribute(kNodeMassRow, AxisValues<TFemNodeMass>(node, 0, v, false));
}

bool TStreamFilterSt7::ReadNodeMassR(std::istream&)
{
  RecordFields f(*this, m_line);
  int node = 0, system = 0;
  double v[3];
  if (!EntityIndex(f[1], static_cast<int>(m_before->nodes), node) || !SystemOf(f[2], system) ||
      !f.Reals(3, v, 3))
    return false;
  return FileAttribute(kNodeMassRow, AxisValues<TFemNodeMass>(node, system, v, true));
}

bool TStreamFilterSt7::ReadNodeTemperature(std::istream&)
{
  static const char* const kinds[] = {"", "Reference", "Fixed", "Initial", "Table"};
  RecordFields f(*this, m_line);
  int kase = 0, node = 0;
  if (!CaseOf(f[1], true, kase) || !EntityIndex(f[2], static_cast<int>(m_before->nodes), node))
    return false;
  // A record of kind 0 may carry no kind word at all.
  int probe = 0;
  // If field 3 is an integer the kind word was left out and the table number is right there;
  // otherwise it comes one field later. "0 20.5" gives kind 0 and 20.5, while "Fixed 0 20.5" gives
  // kind 2 and the same value.
  const size_t at = ParseInt(f[3], probe) ? 3 : 4;
  int kind = 0;
  for (int k = 1; at == 4 && k < 5; ++k)
    if (f[3] == kinds[k])
      kind = k;
  int number = 0, table = -1;
  double value = 0.0;
  if (!f.Int(at, number) || !f.Real(at + 1, value))
    return false;
  // Table number 0 means no table, and the index stays at -1. Any other number has to resolve, and
  // the table is noted as named.
  if (number != 0) {
    if (!TableIndex(f[at], table))
      return false;
    m_namedTables.push_back(table);
  }
  auto temperature = std::make_unique<TFemNodeTemp>();
  temperature->entityIndex = node;
  temperature->loadCase = kase;
  temperature->temperature = value;
  temperature->tableIndex = table;
  temperature->temperatureKind = kind;
  return FileAttribute(kNodeTempRow, std::move(temperature));
}

// ------------------------------------------------------------ beam attributes

bool TStreamFilterSt7::ReadBeamEndRelease(std::istream&)
{
  RecordFields f(*this, m_line);
  int beam = 0, end = 0;
  if (!EntityIndex(f[1], static_cast<int>(m_before->beams), beam) || !f.Int(2, end))
    return false;
  if (end != 1 && end != 2)
    return Fail("beam end other than 1 or 2");
  double values[3] = {0, 0, 0};
  // flags[0] tells the rotational record from the other; flags[1] to flags[3] mark the directions
  // that are named.
  bool flags[4] = {f[0] == "BmEndReleaseR", false, false, false};
  int last = -1;
  for (size_t i = 3; i < f.Size(); ++i) {
    double value = 0.0;
    // Words are either directions or values, and a value goes to the direction named last. With
    // "K2 500", last becomes 1, flags[2] is set and values[1] is 500. A direction without a value
    // keeps 0.
    if (ParseReal(f[i], value)) {
      if (last < 0)
        return Fail("end-release value before any direction");
      values[last] = value;
    } else {
      const std::string_view code = f[i];
      // The digit is the second character; the size test must come first so that code[1] exists.
      if (code.size() < 2 || code[1] < '1' || code[1] > '3')
        return Fail("end-release direction other than 1 to 3");
      last = code[1] - '1';
      flags[1 + last] = true;
    }
  }
  auto release = std::make_unique<TFemBeamEndRelease>();
  release->entityIndex = beam;
  // The file counts beam ends from 1, the attribute from 0.
  release->SetValues(end - 1, -1, values, flags, 0);
  return FileAttribute(kBeamEndReleaseRow, std::move(release));
}

bool TStreamFilterSt7::ReadBeamSupport(std::istream&)
{
  RecordFields f(*this, m_line);
  auto support = std::make_unique<TFemBeamSupport>();
  if (!EntityIndex(f[1], static_cast<int>(m_before->beams), support->entityIndex) ||
      !f.Reals(2, support->stiffness, 2))
    return false;
  return FileAttribute(kBeamSupportRow, std::move(support));
}

bool TStreamFilterSt7::LoadTarget(size_t base, int& kase, int& entity)
{
  // Reads the head that the element loads share: load case in field 1, element in field 2. The
  // base passed in decides which kind of element the number refers to. Missing words are handed on
  // as empty ones, and m_line must still hold the record.
  const std::vector<std::string_view> words = SplitWords(m_line);
  return CaseOf(words.size() > 1 ? words[1] : std::string_view(), true, kase) &&
         EntityIndex(words.size() > 2 ? words[2] : std::string_view(), static_cast<int>(base), entity);
}

bool TStreamFilterSt7::ReadBeamDistLoad(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemBeamDistForce>();
  if (!LoadTarget(m_before->beams, load->loadCase, load->entityIndex))
    return false;
  const std::string_view direction = f[3];
  const char c = direction.empty() ? '\0' : direction.front();
  // The keyword and the letter must agree: global loads take X to Z, local ones 1 to 3. Both give
  // an axis from 0 to 2, and the global flag is OR-ed in, so Y gives the flag | 1 and local 2
  // gives just 1.
  if (f[0] == "BmDistLoadG" && c >= 'X' && c <= 'Z')
    load->direction = TFemBeamDistForce::kGlobalDirection | (c - 'X');
  else if (f[0] == "BmDistLoadL" && c >= '1' && c <= '3')
    load->direction = c - '1';
  else
    return Fail("distributed load of an unknown direction");
  double v[4] = {0, 0, 0, 0};
  // Eight words mean that the start and end fractions were given as well. With fewer, only the two
  // load values are read and both fractions stay 0.
  if (!f.Reals(4, v, f.Size() >= 8 ? 4 : 2))
    return false;
  load->startValue = v[0];
  load->endValue = v[1];
  load->startFraction = v[2];
  load->endFraction = v[3];
  return FileAttribute(kBeamDistForceRow, std::move(load));
}

bool TStreamFilterSt7::ReadBeamPointLoad(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemBeamPointForce>();
  double v[4];
  if (!LoadTarget(m_before->beams, load->loadCase, load->entityIndex) || !f.Reals(3, v, 4))
    return false;
  std::copy(v, v + 3, load->components);
  load->position = v[3];
  // Four keywords share this reader. The last letter gives the axes and the middle part says force
  // or moment, so a word matching neither line is a local force.
  load->global = f[0] == "BmForceG" || f[0] == "BmMomentG";
  load->moment = f[0] == "BmMomentG" || f[0] == "BmMomentL";
  return FileAttribute(kBeamPointForceRow, std::move(load));
}

bool TStreamFilterSt7::ReadBeamTempGrad(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemBeamTempGrad>();
  if (!LoadTarget(m_before->beams, load->loadCase, load->entityIndex) || !f.Reals(3, load->gradients, 2))
    return false;
  return FileAttribute(kBeamTempGradRow, std::move(load));
}

bool TStreamFilterSt7::ReadBeamPreTension(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemBeamPreTension>();
  if (!LoadTarget(m_before->beams, load->loadCase, load->entityIndex) || !f.Real(3, load->tension))
    return false;
  return FileAttribute(kBeamPreTensionRow, std::move(load));
}

// ------------------------------------------------------------ plate attributes

bool TStreamFilterSt7::ReadPlateFaceSupport(std::istream&)
{
  RecordFields f(*this, m_line);
  auto support = std::make_unique<TFemPlateSupport>();
  if (!EntityIndex(f[1], static_cast<int>(m_before->plates), support->entityIndex) ||
      !f.Real(2, support->modulus))
    return false;
  return FileAttribute(kPlateSupportRow, std::move(support));
}

bool TStreamFilterSt7::ReadPlateEdgeSupport(std::istream&)
{
  RecordFields f(*this, m_line);
  auto support = std::make_unique<TFemEdgeSupport>();
  // Side has already made the edge count from 0, so the attribute stores file edge 1 as 0.
  if (!EntityIndex(f[1], static_cast<int>(m_before->plates), support->entityIndex) ||
      !f.Side(2, support->edge) || !f.Real(3, support->stiffness))
    return false;
  return FileAttribute(kEdgeSupportRow, std::move(support));
}

bool TStreamFilterSt7::ReadPlateEdgeForce(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemPlateEdgeForce>();
  int edge = 0;
  double value = 0.0;
  if (!LoadTarget(m_before->plates, load->loadCase, load->entityIndex) || !f.Side(3, edge) ||
      !f.Real(4, value))
    return false;
  const int kind = f[0] == "PlEdgeShear"      ? TFemPlateEdgeForce::kEdgeShear
                   : f[0] == "PlEdgePressure" ? TFemPlateEdgeForce::kEdgePressure
                                              : TFemPlateEdgeForce::kNormalShear;
  // The kind goes above bit 16 and the edge below it. With a kind of 2, file edge 3 gives (2 <<
  // 16) | 2 = 0x20002. Side keeps the edge within 16 bits, so the two parts cannot overlap.
  load->edgeCode = (kind << 16) | edge;
  // The file gives one value for the edge, and it is stored in both entries.
  load->values[0] = load->values[1] = value;
  return FileAttribute(kPlateEdgeForceRow, std::move(load));
}

bool TStreamFilterSt7::ReadPlatePressure(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemPlateFaceForce>();
  if (!LoadTarget(m_before->plates, load->loadCase, load->entityIndex) || !f.Real(3, load->values[0]))
    return false;
  // Pressure and shear share one class and one table. The type tells which it is, and with it
  // whether one value was read or two.
  load->type = TFemPlateFaceForce::kPressure;
  return FileAttribute(kPlateFaceForceRow, std::move(load));
}

bool TStreamFilterSt7::ReadPlateShear(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemPlateFaceForce>();
  if (!LoadTarget(m_before->plates, load->loadCase, load->entityIndex) || !f.Reals(3, load->values, 2))
    return false;
  load->type = TFemPlateFaceForce::kShear;
  return FileAttribute(kPlateFaceForceRow, std::move(load));
}

bool TStreamFilterSt7::ReadPlateTempGrad(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemPlateTempGrad>();
  if (!LoadTarget(m_before->plates, load->loadCase, load->entityIndex) || !f.Real(3, load->gradient))
    return false;
  return FileAttribute(kPlateTempGradRow, std::move(load));
}

bool TStreamFilterSt7::ReadPlatePreStress(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemPlatePreStress>();
  if (!LoadTarget(m_before->plates, load->loadCase, load->entityIndex) || !f.Reals(3, load->values, 3))
    return false;
  return FileAttribute(kPlatePreStressRow, std::move(load));
}

bool TStreamFilterSt7::ReadPlateHeatFlux(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemPlEdgeHeatFlux>();
  int edge = 0;
  double value = 0.0;
  // Load case, plate, edge, an unused integer, the flux; files of the
  // older writer leave the unused integer out.
  const size_t at = f.Size() >= 6 ? 5 : 4;
  if (!LoadTarget(m_before->plates, load->loadCase, load->entityIndex) || !f.Side(3, edge) ||
      !f.Real(at, value))
    return false;
  // Unlike the edge forces, the heat flux has no kind to pack, so the code is the bare edge
  // number.
  load->edgeCode = edge;
  load->values[0] = load->values[1] = value;
  return FileAttribute(kPlEdgeHeatFluxRow, std::move(load));
}

bool TStreamFilterSt7::ReadPlateHeatSource(std::istream&)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemPlateHeatSource>();
  // The source is taken from field 5, and fields 3 and 4 are passed over unread. A record with
  // fewer than six words is refused.
  if (!LoadTarget(m_before->plates, load->loadCase, load->entityIndex) || !f.Real(5, load->source))
    return false;
  return FileAttribute(kPlateHeatSourceRow, std::move(load));
}

bool TStreamFilterSt7::ReadEdgeExchange(bool radiation)
{
  RecordFields f(*this, m_line);
  // The radiation class derives from the convection class, so one pointer type serves both, and
  // the fields are filled in the same way. Only the object made here and the row at the end
  // differ.
  std::unique_ptr<TFemPlEdgeConvection> load;
  if (radiation)
    load = std::make_unique<TFemPlEdgeRadiation>();
  else
    load = std::make_unique<TFemPlEdgeConvection>();
  int edge = 0, number = 0;
  double v[2];
  if (!LoadTarget(m_before->plates, load->loadCase, load->entityIndex) || !f.Side(3, edge) ||
      !f.Int(4, number) || !f.Reals(7, v, 2))
    return false;
  // The number is first read as a plain integer to find out whether a table is meant at all. With
  // 0 the attribute keeps its own default table index and no table is noted.
  if (number != 0) {
    if (!TableIndex(f[4], load->tableIndex))
      return false;
    m_namedTables.push_back(load->tableIndex);
  }
  load->edgeCode = edge;
  // The first value fills the first two entries, as with the edge forces, and the second value
  // goes into the third. Fields 5 and 6 of the record are not read.
  load->values[0] = load->values[1] = v[0];
  load->values[2] = v[1];
  return FileAttribute(radiation ? kPlEdgeRadiationRow : kPlEdgeConvectionRow, std::move(load));
}

bool TStreamFilterSt7::ReadPlateConvection(std::istream&)
{
  return ReadEdgeExchange(false);
}

bool TStreamFilterSt7::ReadPlateRadiation(std::istream&)
{
  return ReadEdgeExchange(true);
}

// ------------------------------------------------------------ brick attributes

bool TStreamFilterSt7::ReadBrickFaceSupport(std::istream&)
{
  RecordFields f(*this, m_line);
  auto support = std::make_unique<TFemBrickSupport>();
  if (!EntityIndex(f[1], static_cast<int>(m_before->bricks), support->entityIndex) ||
      !f.Side(2, support->face) || !f.Real(3, support->stiffness))
    return false;
  return FileAttribute(kBrickSupportRow, std::move(support));
}

bool TStreamFilterSt7::ReadBrickFace(int kind)
{
  RecordFields f(*this, m_line);
  auto load = std::make_unique<TFemBrickFaceForce>();
  int face = 0;
  // Shear takes two values and pressure one. The kind is passed in by the two readers below, so
  // the keyword is not looked at again here.
  if (!LoadTarget(m_before->bricks, load->loadCase, load->entityIndex) || !f.Side(3, face) ||
      !f.Reals(4, load->values, kind == TFemBrickFaceForce::kShear ? 2 : 1))
    return false;
  // Packed like the plate edge code: kind above bit 16, face counted from 0 below it.
  load->faceCode = (kind << 16) | face;
  return FileAttribute(kBrickFaceForceRow, std::move(load));
}

bool TStreamFilterSt7::ReadBrickPressure(std::istream&)
{
  return ReadBrickFace(TFemBrickFaceForce::kPressure);
}

bool TStreamFilterSt7::ReadBrickShear(std::istream&)
{
  return ReadBrickFace(TFemBrickFaceForce::kShear);
}

} // namespace Tarq
