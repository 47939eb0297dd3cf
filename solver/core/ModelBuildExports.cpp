// The exports that build the model: entities, properties, cases,
// coordinate systems, units, links, value tables and attributes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/Failures.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/core/TarqSolver.h"
#include "solver/core/Trace.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeFactory.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/ValueTable.h"

using namespace Tarq;

namespace {

// Changes the model behind ApiModel() one exported call at a time. A call runs inside
// GuardedExport, asks ApiCheck whether the model may be changed or read, checks its arguments, and
// only then stores anything, answering kOk or an error code. Entities refer to each other by
// position, so nodes must exist before elements or links name them, and properties and value
// tables before they are assigned. Attributes are built and checked on their own first, then
// handed to the table of their kind; angles and offsets are written to the element through a view
// instead.
constexpr int kLinkType = 4;

// Fills a table with count default entities whose index equals their position: a count of 3 gives
// 0, 1 and 2, and 0 leaves the table empty. The caller must refuse a negative count, which the
// cast to size_t would turn into a huge reservation.
template <class Entity, class Table> void Refill(Table& table, int count)
{
  // The old entities are deleted with the table's entries.
  table.clear();
  table.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    table.push_back(std::make_unique<Entity>());
    table.back()->index = i;
  }
}

// Makes position a valid slot and leaves entities already there alone. A gap is filled with
// default entities: with 2 in the table, position 4 adds 2, 3 and 4. With a full capacity of 100,
// position 100 reserves max(101, 150) = 150 slots. Nothing here limits the growth, so callers must
// bound position first.
template <class Entity, class Table> void AppendUntil(Table& table, int position)
{
  // Hosts append one entity a call: the table grows by half again, so that
  // appends cost a constant time each, not a copy of the table.
  if (position >= Count(table) && static_cast<size_t>(position) >= table.capacity())
    table.reserve(std::max(static_cast<size_t>(position) + 1, table.capacity() + table.capacity() / 2));
  while (Count(table) <= position) {
    table.push_back(std::make_unique<Entity>());
    // The entity is already in the table here, so its position is the count less one.
    table.back()->index = Count(table) - 1;
  }
}

// The format must hold exactly one integer conversion, as number is the only argument passed:
// "LC%d" with 3 gives "LC3".
std::string CaseName(const char* format, int number)
{
  std::string name;
  FormatString(name, format, number);
  return name;
}

// The active coordinate system or freedom case (the model checked).
int SetActive(const int* index, int count, int& active)
{
  // The index arrives by pointer, so a missing one must be refused before it is read.
  if (index == nullptr)
    return static_cast<int>(kErrUnknown);
  if (const int code = ApiCheck::Index(*index, count))
    return code;
  // Written only after the check, so a refused index leaves the former choice active. The
  // reference is to the model's own field, which makes this assignment the whole change.
  active = *index;
  return static_cast<int>(kOk);
}

// Three points that fix no axes (A on O, or B on the line OA) define no
// user system.
bool DegenerateAxes(int type, const double* p)
{
  // Only the types defined by three points are tested for degenerate axes; for the others the
  // points are left to Define.
  if (type != kRectUCS && type != kPolarUCS && type != kSphereUCS)
    return false;
  double a[3], b[3], n[3];
  // The nine numbers are O in p[0..2], A in p[3..5] and B in p[6..8], so a runs along OA and b
  // along OB.
  SubtractPoints(p + 3, p, a);
  SubtractPoints(p + 6, p, b);
  CrossProduct(a, b, n);
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // The length of the cross product is la * lb * sin(angle), so dividing out la * lb leaves a test
  // on the angle alone, whatever the length unit. OA = (1,0,0) with OB = (2,0,0) gives 0 <= 2e-12
  // and is refused; OB = (0,1,0) gives 1 and passes. Points must be finite on entry, because
  // comparisons with NaN are false and would let them through.
  return la == 0.0 || lb == 0.0 || ln <= 1e-12 * la * lb;
}

// Whether every value an attribute keeps is a finite number: a load, support
// or prescribed value that is not would reach the solution as NaN.
bool KeepsFiniteValues(const TFemAttribute& attribute)
{
  // Slots the attribute does not write stay zero and so count as finite, which lets the whole
  // buffer be tested without knowing how many values the kind keeps. The buffer must stay at least
  // as long as the longest record.
  double kept[256] = {};
  attribute.GetValues(nullptr, nullptr, kept, nullptr, nullptr);
  auto finite = [](double v) { return std::isfinite(v); };
  // Prescribed values are tested on the node freedom itself, in addition to whatever GetValues
  // writes for it.
  if (const auto* freedom = dynamic_cast<const TFemNodeFreedom*>(&attribute))
    if (!std::all_of(freedom->enforcedValues.begin(), freedom->enforcedValues.end(), finite))
      return false;
  return std::all_of(std::begin(kept), std::end(kept), finite);
}

// True when an attribute of the kind (kept in a table) stores values, so
// that one given none would load or support nothing: a new one takes
// zeros, and not nothing.
bool NeedsValues(int entity, int index, int kind, int sub, int loadCase, const bool* flags, int table)
{
  // Works on throwaway attributes that are destroyed on return, so no table and no stored
  // attribute is touched by the question.
  CreatedAttribute trial = CreateAttribute(entity, index, kind);
  if (trial.owned == nullptr)
    return false;
  static const double zeros[128] = {};
  // Both halves are needed. If zeros are refused too, the cause lies in another argument and not
  // in the missing values, so the answer is false. The second attempt uses a fresh attribute,
  // because the first one already holds the zeros and would no longer show what a missing array
  // does.
  return trial.owned->SetValues(sub, loadCase, zeros, flags, table) &&
         !CreateAttribute(entity, index, kind).owned->SetValues(sub, loadCase, nullptr, flags, table);
}

// Angles and offsets go to the element itself through its view: set, read
// back and put back as they were when what the element would keep is not
// finite.
int SetOnElement(TFemAttribute& view, int sub, int loadCase, const double* values, const bool* flags,
                 int table)
{
  // The snapshot must be taken before SetValues, since the view writes straight into the element
  // and there is no separate copy to throw away.
  double before[256] = {}, after[256] = {};
  view.GetValues(nullptr, nullptr, before, nullptr, nullptr);
  if (!view.SetValues(sub, loadCase, values, flags, table))
    return kErrUnknown;
  view.GetValues(nullptr, nullptr, after, nullptr, nullptr);
  // Both buffers start as zeros, so slots the kind does not use pass the test, as in
  // KeepsFiniteValues.
  if (AllFinite(after, 256))
    return kOk;
  // The old values go back with the same sub-entity, case, flags and table, so that they land
  // where the refused ones were written.
  view.SetValues(sub, loadCase, before, flags, table);
  return kErrUnknown;
}

// The graphs of an attached problem refer to the entities being replaced.
void ForgetEntities()
{
  // Without an attached problem there is nothing to release. Callers run this before they replace
  // entities, while the references still point at living objects.
  if (TFemProblem* problem = ApiModel().GetProblem())
    problem->ReleaseModelReferences();
}

} // namespace

// Sets how many entities of a type there are by replacing them all, so data given to the old ones
// are lost even when the count stays the same. A count of 0 empties the table.
TARQ_API int ModelAPI_SetNumElement(int type, int count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    if (const int code = ApiCheck::EntityType(type, 0, 4))
      return code;
    if (count < 0 || count > kMaxEntities)
      return kErrEntityIndex;
    TFemModel& model = ApiModel();
    ForgetEntities();
    // Every entity of the type is replaced: the supports and loads of the
    // old ones would otherwise pass to the new ones at their positions, and
    // the ties and links of old nodes to the new nodes.
    if (type != kLinkType)
      for (auto& table : model.GetAttributeTables(type))
        table->Clear();
    if (type == 0) {
      model.ties.clear();
      model.links.clear();
    }
    // The tie lookup may still answer for the entities about to go, so it is dropped whatever the
    // type.
    model.tieIndex.Invalidate();
    switch (type) {
    case 0:
      Refill<TFemNode>(model.nodes, count);
      break;
    case kBeamFamily:
      Refill<TFemBeam>(model.beams, count);
      break;
    case kPlateFamily:
      Refill<TFemPlate>(model.plates, count);
      break;
    case kBrickFamily:
      Refill<TFemBrick>(model.bricks, count);
      break;
    default:
      // Type 4 ends up here. Links start as empty slots, since the class of a link is settled only
      // when ModelAPI_SetLink fills it. The clear comes first because resize alone would keep the
      // old links at the low positions.
      model.links.clear();
      model.links.resize(static_cast<size_t>(count));
      break;
    }
    return kOk;
  });
}

// Places a node, creating it when needed: node 5 in an empty model makes nodes 0 to 5, of which
// only the last gets these coordinates. A host can therefore add nodes without calling
// ModelAPI_SetNumElement first.
TARQ_API int ModelAPI_SetNodeCoord(int node, double* xyz)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    // The bound is the largest allowed table and not the present count, because the table may grow
    // to reach the node.
    if (node < 0 || node >= kMaxEntities)
      return kErrEntityIndex;
    // A coordinate that is no number would stay unseen until a solve.
    if (xyz == nullptr || !AllFinite(xyz, 3))
      return kErrUnknown;
    TFemModel& model = ApiModel();
    // Growth waits until the coordinates have passed, so a refused call adds no nodes.
    AppendUntil<TFemNode>(model.nodes, node);
    TFemNode* n = model.nodes[node].get();
    if (n == nullptr)
      return kErrUnknown;
    n->x = xyz[0];
    n->y = xyz[1];
    n->z = xyz[2];
    return kOk;
  });
}

// Gives an element its nodes. All checks on the node list come before the beam table grows or the
// element is touched, so a refused list leaves the model as it was.
TARQ_API int ModelAPI_SetElemConnection(int type, int element, int count, int* nodes)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    if (element < 0)
      return kErrEntityIndex;
    TFemModel& model = ApiModel();
    // Beams may be appended here and are bounded only by kMaxEntities. Plates and bricks must
    // already have been made by ModelAPI_SetNumElement, so they are bounded by their count.
    if (type == kBeamFamily) {
      if (element >= kMaxEntities)
        return kErrEntityIndex;
    } else if (type != kPlateFamily && type != kBrickFamily) {
      return kErrEntityType;
    } else if (element >= model.GetElementCount(type)) {
      return kErrEntityIndex;
    }
    // The nodes must be there already and as many as an element of the
    // type takes: the analysis would otherwise fail with no hint of which
    // element.
    if (nodes == nullptr || !IsConnectableCount(type, count))
      return kErrEntityIndex;
    for (int i = 0; i < count; ++i)
      if (const int code = ApiCheck::Index(nodes[i], Count(model.nodes)))
        return code;
    // A beam past the end is created now, along with default beams for any gap before it.
    if (type == kBeamFamily)
      AppendUntil<TFemBeam>(model.beams, element);
    TFemElement* e = model.GetElement(type, element);
    if (e == nullptr)
      return kErrUnknown;
    // Nodes can be tied to the side of a plate, so a changed connection can make the tie lookup
    // stale.
    model.tieIndex.Invalidate();
    // A beam's third node is its reference node, which orients it and is
    // saved as a Beam3.
    if (type == kBeamFamily) {
      // Only the two ends become element nodes. The list 5, 9, 2 with a count of 3 gives ends 5
      // and 9 and reference 2; with a count of 2 the reference is set to -1, which also drops one
      // given earlier.
      e->SetNodes(nodes, 2);
      static_cast<TFemBeam*>(e)->referenceNode = count == 3 ? nodes[2] : -1;
      return kOk;
    }
    e->SetNodes(nodes, count);
    return kOk;
  });
}

// Appends a default property of the class that belongs to the type. ModelAPI_SetBeamProperty,
// ModelAPI_SetPlateProperty and ModelAPI_SetBrickProperty later ask for these same classes, so the
// two sides must be changed together.
TARQ_API int ModelAPI_AddProperty(int type, int* id, int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    PropertyList* table = PropertyTableOf(ApiModel(), type);
    if (table == nullptr)
      return kErrEntityType;
    if (type == kBeamFamily)
      table->push_back(std::make_unique<TBeamElasticProperty>());
    else if (type == kPlateFamily)
      table->push_back(std::make_unique<TPlateElasticProperty>());
    else
      table->push_back(std::make_unique<TElasticProperty>());
    // Id and index are the same number, the position in the type's own table, so the first beam
    // property and the first plate property are both 0. Either pointer may be null.
    const int position = Count(*table) - 1;
    if (id != nullptr)
      *id = position;
    if (index != nullptr)
      *index = position;
    return kOk;
  });
}

TARQ_API int ModelAPI_SetBeamProperty(int property, int, int sectionType, double* section, double* material)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    auto* beam = PropertyAt<TBeamElasticProperty>(ApiModel(), kBeamFamily, property);
    if (beam == nullptr)
      return kErrProperty;
    // Section and material go on untested for null, so how a missing record is treated is up to
    // SetPropertyRecords. The section type travels with them for ApplyBeamRecords.
    return SetPropertyRecords(*beam, section, material, ApplyBeamRecords, sectionType);
  });
}

TARQ_API int ModelAPI_SetPlateProperty(int property, double* section, double* material)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    auto* plate = PropertyAt<TPlateElasticProperty>(ApiModel(), kPlateFamily, property);
    if (plate == nullptr)
      return kErrProperty;
    return SetPropertyRecords(*plate, section, material, ApplyPlateRecords);
  });
}

TARQ_API int ModelAPI_SetBrickProperty(int property, double* material)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    auto* brick = PropertyAt<TElasticProperty>(ApiModel(), kBrickFamily, property);
    if (brick == nullptr)
      return kErrProperty;
    // A brick has no section record, so without a material the call would have nothing to set. The
    // section is passed as null below for the same reason.
    if (material == nullptr)
      return kErrUnknown;
    return SetPropertyRecords(*brick, nullptr, material, ApplyBrickRecords);
  });
}

TARQ_API int ModelAPI_SetNameProperty(int type, int property, const char* name)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    if (const int code = ApiCheck::EntityType(type, kBeamFamily, kBrickFamily))
      return code;
    auto* p = PropertyAt<TFemProperty>(ApiModel(), type, property);
    if (p == nullptr)
      return kErrProperty;
    // A null name is refused and the old name stays; an empty string is accepted and replaces it.
    if (name == nullptr)
      return kErrUnknown;
    p->name = name;
    return kOk;
  });
}

TARQ_API int ModelAPI_SetElementProperty(int type, int element, int property)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    if (const int code = ApiCheck::EntityType(type, kBeamFamily, kBrickFamily))
      return code;
    TFemModel& model = ApiModel();
    if (const int code = ApiCheck::Index(element, model.GetElementCount(type)))
      return code;
    TFemElement* e = model.GetElement(type, element);
    if (e == nullptr)
      return kErrUnknown;
    // The property must be there: a solve would drop the element silently.
    PropertyList* properties = PropertyTableOf(model, type);
    // The list is used without a null test because the type has already been limited to beam,
    // plate and brick. A new element must therefore wait for ModelAPI_AddProperty before it can be
    // assigned a property.
    if (property < 0 || property >= Count(*properties))
      return kErrProperty;
    e->propertyIndex = property;
    return kOk;
  });
}

TARQ_API int ModelAPI_SetPropertyTable(int type, int property, int slot, int table)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // The table is named by its position, the index that ModelAPI_AddTable answered, so it has to
    // be added before a property can use it.
    if (table < 0 || table >= Count(ApiModel().valueTables))
      return kErrTableIndex;
    if (const int code = ApiCheck::EntityType(type, kBeamFamily, kBrickFamily))
      return code;
    auto* p = PropertyAt<TFemProperty>(ApiModel(), type, property);
    if (p == nullptr)
      return kErrProperty;
    // A property has three table slots, 0 to 2.
    if (slot < 0 || slot > 2)
      return kErrProperty;
    p->SetTableIndex(slot, table);
    return kOk;
  });
}

// Appends count load cases to those present, unlike ModelAPI_SetNumFreedomCase, which replaces its
// list.
TARQ_API int ModelAPI_SetNumLoadCase(int count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    TFemModel& model = ApiModel();
    // Written as a subtraction because adding a very large count to the present number could
    // overflow an int and slip under the limit.
    if (count < 0 || count > kMaxCases - Count(model.loadCases))
      return kErrLoadCase;
    // The name counts from 1 within this call while the second argument is the position in the
    // whole list: with 2 cases present, a count of 2 adds "LC1" at position 2 and "LC2" at
    // position 3.
    for (int i = 1; i <= count; ++i)
      model.loadCases.push_back(std::make_unique<TFemLoadCase>(CaseName("LC%d", i), Count(model.loadCases)));
    return kOk;
  });
}

TARQ_API int ModelAPI_SetLoadCaseName(int loadCase, const char* name)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    if (loadCase < 0 || loadCase >= kMaxCases)
      return kErrLoadCase;
    if (name == nullptr)
      return kErrUnknown;
    TFemModel& model = ApiModel();
    // Missing cases are created on the way to the one named. With 1 case present, loadCase 3 adds
    // "LC2", "LC3" and "LC4", and the last of them then takes the given name.
    while (Count(model.loadCases) <= loadCase) {
      const int position = Count(model.loadCases);
      model.loadCases.push_back(std::make_unique<TFemLoadCase>(CaseName("LC%d", position + 1), position));
    }
    model.loadCases[loadCase]->name = name;
    return kOk;
  });
}

TARQ_API int ModelAPI_SetLoadCaseData(int loadCase, double* data)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    TFemModel& model = ApiModel();
    // The case must exist here; only naming a load case creates one.
    if (loadCase < 0 || loadCase >= Count(model.loadCases))
      return kErrLoadCase;
    if (data == nullptr)
      return kErrUnknown;
    // Checked before SetData, so refused data leave the case unchanged.
    if (const int code = CheckLoadCaseData(data))
      return code;
    model.loadCases[loadCase]->SetData(data);
    return kOk;
  });
}

TARQ_API int ModelAPI_SetNumFreedomCase(int count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    if (count < 0 || count > kMaxCases)
      return kErrLoadCase;
    TFemModel& model = ApiModel();
    // The old freedom cases are deleted with their names and settings, and numbering starts again
    // at "FC1" in position 0.
    model.freedomCases.clear();
    for (int i = 1; i <= count; ++i)
      model.freedomCases.push_back(
          std::make_unique<TFemFreedomCase>(CaseName("FC%d", i), Count(model.freedomCases)));
    return kOk;
  });
}

TARQ_API int ModelAPI_SetFreedomName(int freedomCase, const char* name)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    TFemModel& model = ApiModel();
    // Names an existing freedom case only; no case is created here, unlike in
    // ModelAPI_SetLoadCaseName.
    if (freedomCase < 0 || freedomCase >= Count(model.freedomCases))
      return kErrLoadCase;
    if (name == nullptr)
      return kErrUnknown;
    model.freedomCases[freedomCase]->name = name;
    return kOk;
  });
}

TARQ_API int ModelAPI_SetActiveCoordSys(int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    return SetActive(index, Count(ApiModel().coordSystems), ApiModel().activeCoordSys);
  });
}

TARQ_API int ModelAPI_SetActiveFreedomCase(int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    return SetActive(index, Count(ApiModel().freedomCases), ApiModel().activeFreedomCase);
  });
}

// Defines a user coordinate system from nine numbers, three points of three coordinates, and
// appends it to the model.
TARQ_API int ModelAPI_AddUCS(int type, double* points, int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    if (type < kGlobalXYZ || type > kSphereUCS)
      return kErrCoordSysType;
    if (points == nullptr)
      return kErrUnknown;
    auto system = std::make_unique<TFemCoordSys>();
    auto finite = [](double v) { return std::isfinite(v); };
    // The order counts. The points are tested for finite values first, since NaN would pass
    // DegenerateAxes; Define then builds the frame, which is tested as well because finite but
    // huge points can still overflow in it. The system is local until all this has passed, so a
    // refusal leaves the model untouched.
    if (!std::all_of(points, points + 9, finite) || DegenerateAxes(type, points) ||
        !system->Define(type, points) ||
        !std::all_of(std::begin(system->frame), std::end(system->frame), finite))
      return kErrCoordSysDefinition;
    TFemModel& model = ApiModel();
    // Taken before the push, so the id equals the position the system is about to get.
    system->id = Count(model.coordSystems);
    model.coordSystems.push_back(std::move(system));
    if (index != nullptr)
      *index = Count(model.coordSystems) - 1;
    return kOk;
  });
}

TARQ_API int ModelAPI_SetUnits(int* units)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (units == nullptr)
      return kErrUnknown;
    // The caller's array must hold kUnitCount integers, as all of them are read.
    for (int i = 0; i < kUnitCount; ++i)
      ApiModel().units[i] = units[i];
    return kOk;
  });
}

TARQ_API int ModelAPI_SetLink(int link, int kind, int* nodes, int freedoms)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    TFemModel& model = ApiModel();
    // A link may be rewritten or appended directly after the last one, but no gap can be made:
    // with 3 links, 3 appends and 4 is refused.
    if (link < 0 || link > Count(model.links) || link >= kMaxEntities)
      return kErrEntityIndex;
    if (kind != kMasterSlaveLink)
      return kErrEntityType;
    if (nodes == nullptr)
      return kErrUnknown;
    for (int i = 0; i < 2; ++i)
      if (const int code = ApiCheck::Index(nodes[i], Count(model.nodes)))
        return code;
    // A tied node's freedoms are its side's: a link cannot hold them.
    for (int i = 0; i < 2; ++i)
      if (model.tieIndex.IsTied(model, nodes[i])) {
        // The failure record carries the index counted from 0 while the message counts from 1, so
        // node 4 is shown as 5.
        ReportFailure(EntityFailure(ModelAPI_FailureTiedLink, kNodeEntity, nodes[i]), {},
                      "\r\nNodo %d legato al lato di una piastra: un link non lo pu\xF2 nominare.",
                      nodes[i] + 1);
        return kErrNodeTie;
      }
    // An existing link object may be replaced below, so an attached problem has to let go of its
    // references first. This waits until all checks have passed.
    ForgetEntities();
    model.tieIndex.Invalidate();
    // The appended slot is an empty pointer, which the code below fills.
    if (link == Count(model.links))
      model.links.emplace_back();
    // An empty slot, or a link of another kind, becomes a master-slave link.
    auto* masterSlave = dynamic_cast<TFemMasterSlave*>(model.links[link].get());
    // The cast gives null both for an empty slot and for a link of another class, so one branch
    // serves both. A link that is already master-slave is kept and only gets new data.
    if (masterSlave == nullptr) {
      auto created = std::make_unique<TFemMasterSlave>();
      masterSlave = created.get();
      model.links[link] = std::move(created);
    }
    masterSlave->index = link;
    masterSlave->Set(nodes[0], nodes[1], freedoms, -1, 0);
    return kOk;
  });
}

TARQ_API int ModelAPI_AddTable(int kind, int count, double* x, double* y, int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    std::unique_ptr<ValueTable> table;
    // The table is made and checked outside the model, so a refused one never reaches the list.
    if (const int code = MakeValueTable(kind, count, x, y, table))
      return code;
    TFemModel& model = ApiModel();
    // The id is the position the table will take, and it must be set before the move, after which
    // this pointer is empty.
    table->id = Count(model.valueTables);
    model.valueTables.push_back(std::move(table));
    if (index != nullptr)
      *index = Count(model.valueTables) - 1;
    return kOk;
  });
}

TARQ_API int ModelAPI_SetTimeTable(int count, int* steps, double* increments)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // Checked whole first: a refused table leaves the list as it was.
    if (const int code = CheckTimeTable(count, steps, increments))
      return code;
    // The time list is reached through GlobalTime() and not through the model object. Entry i of
    // steps and entry i of increments together make one interval.
    TFemTime& time = GlobalTime();
    time.Reset();
    // Repeated calls within one model add to its list.
    for (int i = 0; i < count; ++i)
      time.AddInterval(steps[i], increments[i]);
    return kOk;
  });
}

// Adds an attribute to an entity along one of two routes: a new object that ends up in the table
// of its kind, or a view that writes to the element itself.
TARQ_API int ModelAPI_AddAttribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                   bool* flags, int table, int*)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    // Only types 0 to 3 carry attributes; links, type 4, do not.
    if (const int code = ApiCheck::EntityType(entity, 0, 3))
      return code;
    TFemModel& model = ApiModel();
    if (const int code = ApiCheck::Index(index, EntityCount(model, entity)))
      return code;
    // Either the number of the table for this kind or the marker kStoredOnElement, for which there
    // is no table to look up.
    const int position = ApiState::Instance().GetKindTable(entity, kind);
    AttributeTableArray& tables = model.GetAttributeTables(entity);
    if (position != kStoredOnElement && (position < 0 || position >= Count(tables)))
      return kErrProperty;
    CreatedAttribute created = CreateAttribute(entity, index, kind);
    // A kind kept in a table needs an object the table can own, so a bare view is not enough
    // there.
    if (created.attribute == nullptr || (position != kStoredOnElement && !created.owned))
      return kErrProperty;
    // Angles and offsets go to the element through its view, which takes
    // no missing values. A new attribute is checked whole before a table
    // takes it.
    if (!created.attribute->ValuesFit(values))
      return kErrUnknown;
    if (position == kStoredOnElement)
      return SetOnElement(*created.attribute, sub, loadCase, values, flags, table);
    // Missing values are allowed for a kind that can do without them, and this trial tells the
    // kinds apart.
    if (values == nullptr && NeedsValues(entity, index, kind, sub, loadCase, flags, table))
      return kErrUnknown;
    created.attribute->SetValues(sub, loadCase, values, flags, table);
    if (!KeepsFiniteValues(*created.attribute))
      return kErrUnknown;
    if (const int code = CheckAttributeReferences(model, *created.attribute))
      return code;
    // Ownership passes to the table here, after the last check, so every refusal above simply
    // destroys the new attribute.
    tables[position]->Add(std::move(created.owned));
    return kOk;
  });
}

// Overwrites an attribute that exists already, found by entity, kind, sub-entity and case; none is
// created when the search fails.
TARQ_API int ModelAPI_SetAttribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                   bool* flags, int table, int)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (const int code = ApiCheck::EntityType(entity, 0, 3))
      return code;
    int position = -1;
    TFemModel& model = ApiModel();
    TFemAttribute* attribute = FindAttribute(model, entity, index, kind, sub, loadCase, position);
    if (attribute == nullptr)
      return kErrAttributeNotFound;
    if (!attribute->ValuesFit(values))
      return kErrUnknown;
    if (ApiState::Instance().GetKindTable(entity, kind) == kStoredOnElement)
      return SetOnElement(*attribute, sub, loadCase, values, flags, table);
    // The new data are tried on a new attribute of the kind first, so that
    // data refused leave the one found as it was.
    if (values == nullptr && NeedsValues(entity, attribute->entityIndex, kind, sub, loadCase, flags, table))
      return kErrUnknown;
    // The trial is made for the entity recorded in the attribute found, so it is tested under the
    // same conditions as the real one.
    CreatedAttribute trial = CreateAttribute(entity, attribute->entityIndex, kind);
    if (trial.owned == nullptr)
      return kErrUnknown;
    trial.owned->SetValues(sub, loadCase, values, flags, table);
    if (!KeepsFiniteValues(*trial.owned))
      return kErrUnknown;
    if (const int code = CheckAttributeReferences(model, *trial.owned))
      return code;
    // The stored attribute changes only here, with the same arguments the trial has just passed.
    attribute->SetValues(sub, loadCase, values, flags, table);
    return kOk;
  });
}

TARQ_API int ModelAPI_RemoveAttribute(int entity, int index, int kind, int sub, int loadCase)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    if (const int code = ApiCheck::EntityType(entity, 0, 3))
      return code;
    TFemModel& model = ApiModel();
    if (const int code = ApiCheck::Index(index, EntityCount(model, entity)))
      return code;
    const int position = ApiState::Instance().GetKindTable(entity, kind);
    // Angles and offsets belong to the element: there is nothing to remove.
    if (position == kStoredOnElement)
      return kErrAttributeToRemove;
    AttributeTableArray& tables = model.GetAttributeTables(entity);
    if (position < 0 || position >= Count(tables))
      return kErrProperty;
    // Only the entity's first attribute of the kind is considered.
    int first = -1;
    // FindFirst also answers the attribute's position in the table through first, which Remove
    // needs.
    TFemAttribute* attribute = tables[position]->FindFirst(index, first);
    // If an entity's first attribute of a kind belongs to case 0 and its second to case 1, asking
    // for case 1 is refused until the first has been removed.
    if (attribute == nullptr || !attribute->Matches(sub, loadCase))
      return kErrAttributeToRemove;
    tables[position]->Remove(first);
    return kOk;
  });
}
