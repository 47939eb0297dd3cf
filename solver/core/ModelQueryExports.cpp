// The exports that read the model back, and the element graph's text.
// They never change the model and work on a generated model too.
#include <cerrno>
#include <fstream>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/ElementGraph.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeFactory.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Property.h"

using namespace Tarq;

namespace {

// The element of a connection or property query: the index first, then
// the type; an empty slot answers 1.
int FindElement(int type, int element, TFemElement*& out)
{
  // The readable check is made here, so the exports that go through this function do not repeat
  // it.
  if (const int code = ApiCheck::Readable())
    return code;
  if (element < 0)
    return kErrEntityIndex;
  // The count can only be asked for a known type, so the upper bound is tested under that
  // condition. Type 9 with element -1 answers kErrEntityIndex, and type 9 with element 0 answers
  // kErrEntityType.
  const bool known = type >= kBeamFamily && type <= kBrickFamily;
  if (known && element >= ApiModel().GetElementCount(type))
    return kErrEntityIndex;
  if (!known)
    return kErrEntityType;
  // The pointer is written even when the slot is empty. With kOk it is not null, so callers use it
  // without a test of their own.
  out = ApiModel().GetElement(type, element);
  return out != nullptr ? kOk : kErrUnknown;
}

} // namespace

TARQ_API int ModelAPI_NumElement(int type, int* count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // Type 4, the links, is counted as well; empty link slots left by ModelAPI_SetNumElement are
    // part of that count.
    if (const int code = ApiCheck::EntityType(type, 0, 4))
      return code;
    if (count == nullptr)
      return kErrUnknown;
    *count = EntityCount(ApiModel(), type);
    return kOk;
  });
}

TARQ_API int ModelAPI_NodeCoord(int node, double* xyz)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (const int code = ApiCheck::Index(node, Count(ApiModel().nodes)))
      return code;
    const TFemNode* n = ApiModel().nodes[node].get();
    // The slot and the caller's buffer are both tested before the first write, so the three
    // numbers are written together or not at all.
    if (n == nullptr || xyz == nullptr)
      return kErrUnknown;
    xyz[0] = n->x;
    xyz[1] = n->y;
    xyz[2] = n->z;
    return kOk;
  });
}

// Answers an element's nodes in the form ModelAPI_SetElemConnection takes them. A caller can ask
// with a null list first and then bring an array of the size answered.
TARQ_API int ModelAPI_ElemConnection(int type, int element, int* count, int* nodes)
{
  return GuardedExport([&]() -> int {
    TFemElement* e = nullptr;
    if (const int code = FindElement(type, element, e))
      return code;
    // The node list may be left out to ask for the count alone.
    if (count == nullptr)
      return kErrUnknown;
    // A beam's reference node follows its two ends.
    const int reference = e->GetReferenceNodeIndex();
    const int n = e->GetNodeCount();
    // The reference node is reported only for a two-node beam that has one. Ends 5 and 9 with
    // reference 2 read as a count of 3 and the list 5, 9, 2; a reference of -1 gives a count of 2.
    const bool third = type == kBeamFamily && n == 2 && reference >= 0;
    *count = third ? 3 : n;
    // The null test sits in the loop condition, so without a list no node is written and the count
    // above still stands.
    for (int i = 0; nodes != nullptr && i < n; ++i)
      nodes[i] = e->nodes[i];
    if (nodes != nullptr && third)
      nodes[2] = reference;
    return kOk;
  });
}

TARQ_API int ModelAPI_ElementProperty(int type, int element, int* property)
{
  return GuardedExport([&]() -> int {
    TFemElement* e = nullptr;
    // FindElement has also made the readable check, and the element is not null once this passes.
    if (const int code = FindElement(type, element, e))
      return code;
    if (property == nullptr)
      return kErrUnknown;
    *property = e->propertyIndex;
    return kOk;
  });
}

TARQ_API int ModelAPI_NumProperty(int type, int* count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // A null table means the type has no properties, which is answered as a wrong type and not as
    // a count of 0.
    PropertyList* table = PropertyTableOf(ApiModel(), type);
    if (table == nullptr)
      return kErrEntityType;
    if (count == nullptr)
      return kErrUnknown;
    *count = Count(*table);
    return kOk;
  });
}

// ModelAPI_AddProperty gives out the same number as id and index, so the translation is the
// identity. No type is passed in, so the id is not compared with any table and comes back as
// given.
TARQ_API int ModelAPI_IndexProperty(int id, int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // A property's position is its id.
    if (index == nullptr)
      return kErrUnknown;
    *index = id;
    return kOk;
  });
}

TARQ_API int ModelAPI_NameProperty(int type, int property, char* buffer, int length, int* id)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // A negative index is reported before a wrong type, the same order FindElement keeps.
    if (property < 0)
      return kErrEntityIndex;
    if (const int code = ApiCheck::EntityType(type, kBeamFamily, kBrickFamily))
      return code;
    const TFemProperty* p = PropertyAt<TFemProperty>(ApiModel(), type, property);
    if (p == nullptr)
      return kErrEntityIndex;
    // Name and id can be asked for separately, but a call that wants neither is refused.
    if (buffer == nullptr && id == nullptr)
      return kErrUnknown;
    // The id comes from the property itself and not from the position passed in. It is written
    // before the name is copied, so it is there even if CopyName answers an error.
    if (id != nullptr)
      *id = p->first;
    return buffer != nullptr ? CopyName(p->name, buffer, length) : kOk;
  });
}

// Reads back whichever parts of a beam property the caller gave a pointer for; at least one is
// required. The arrays must be long enough for the whole record, since no length is passed.
TARQ_API int ModelAPI_BeamProperty(int property, int* kind, int* sectionType, double* section,
                                   double* material)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    const auto* p = PropertyAt<TBeamElasticProperty>(ApiModel(), kBeamFamily, property);
    if (p == nullptr)
      return kErrEntityIndex;
    if (kind == nullptr && sectionType == nullptr && section == nullptr && material == nullptr)
      return kErrUnknown;
    // The same number is answered for each beam property, without looking at the property itself.
    if (kind != nullptr)
      *kind = 6;
    if (section != nullptr)
      p->GetSection(section);
    if (material != nullptr)
      p->GetMaterial(material);
    // The section type belongs to the section object inside the property and is asked for
    // separately from the section's numbers.
    if (sectionType != nullptr)
      *sectionType = p->section.GetSectionType();
    return kOk;
  });
}

TARQ_API int ModelAPI_PlateProperty(int property, double* section, double* material)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    const auto* p = PropertyAt<TPlateElasticProperty>(ApiModel(), kPlateFamily, property);
    if (p == nullptr)
      return kErrEntityIndex;
    // Section and material are optional one by one, but one of them must be asked for.
    if (section == nullptr && material == nullptr)
      return kErrUnknown;
    if (section != nullptr)
      p->GetSection(section);
    if (material != nullptr)
      p->GetMaterial(material);
    return kOk;
  });
}

TARQ_API int ModelAPI_BrickProperty(int property, double* material)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    const auto* p = PropertyAt<TElasticProperty>(ApiModel(), kBrickFamily, property);
    if (p == nullptr)
      return kErrEntityIndex;
    // The material is the only thing this query can answer for a brick, so its buffer is required.
    if (material == nullptr)
      return kErrUnknown;
    p->GetMaterial(material);
    return kOk;
  });
}

TARQ_API int ModelAPI_NumLoadCase(int* count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (count == nullptr)
      return kErrUnknown;
    *count = Count(ApiModel().loadCases);
    return kOk;
  });
}

TARQ_API int ModelAPI_LoadCaseData(int loadCase, char* name, int length, double* data)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (const int code = ApiCheck::Index(loadCase, Count(ApiModel().loadCases)))
      return code;
    const TFemLoadCase& kase = *ApiModel().loadCases[loadCase];
    // A caller may want the name or the numbers alone; only a call that asks for neither is
    // refused.
    if (name == nullptr && data == nullptr)
      return kErrUnknown;
    if (data != nullptr)
      kase.GetData(data);
    // The data are written before the name is copied, so CopyName's code decides the answer
    // without holding them back.
    return name != nullptr ? CopyName(kase.name, name, length) : kOk;
  });
}

TARQ_API int ModelAPI_NumFreedomCase(int* count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (count == nullptr)
      return kErrUnknown;
    *count = Count(ApiModel().freedomCases);
    return kOk;
  });
}

TARQ_API int ModelAPI_FreedomCaseData(int freedomCase, char* name, int length, int* data)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (const int code = ApiCheck::Index(freedomCase, Count(ApiModel().freedomCases)))
      return code;
    const TFemFreedomCase& kase = *ApiModel().freedomCases[freedomCase];
    if (name == nullptr && data == nullptr)
      return kErrUnknown;
    // A freedom case has a single number to give, its default freedoms, so data is one integer
    // here and not an array as for a load case.
    if (data != nullptr)
      *data = kase.defaultFreedoms;
    return name != nullptr ? CopyName(kase.name, name, length) : kOk;
  });
}

TARQ_API int ModelAPI_ActiveCoordSys(int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // What is answered is the position last stored by ModelAPI_SetActiveCoordSys, or the model's
    // initial one if that was never called.
    if (index == nullptr)
      return kErrUnknown;
    *index = ApiModel().activeCoordSys;
    return kOk;
  });
}

TARQ_API int ModelAPI_ActiveFreedomCase(int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // The answer is a position in the list of freedom cases, the same number
    // ModelAPI_SetActiveFreedomCase takes.
    if (index == nullptr)
      return kErrUnknown;
    *index = ApiModel().activeFreedomCase;
    return kOk;
  });
}

TARQ_API int ModelAPI_Units(int* units)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (units == nullptr)
      return kErrUnknown;
    // The caller's array must have room for kUnitCount integers; they come in the order
    // ModelAPI_SetUnits took them.
    for (int i = 0; i < kUnitCount; ++i)
      units[i] = ApiModel().units[i];
    return kOk;
  });
}

TARQ_API int ModelAPI_Link(int link, int* kind, int* second, int* third)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (const int code = ApiCheck::Index(link, Count(ApiModel().links)))
      return code;
    const TFemLink* l = ApiModel().links[link].get();
    // A slot left empty holds no link to describe.
    if (l == nullptr || kind == nullptr || second == nullptr || third == nullptr)
      return kErrUnknown;
    // The link describes itself according to its class, and its code is passed on as the result.
    // All three pointers have been required above because they are handed over together.
    return l->Describe(kind, second, third);
  });
}

TARQ_API int ModelAPI_AttributeID(int entity, int index, int kind, int sub, int loadCase, int* id)
{
  return GuardedExport([&]() -> int {
    // Tested before anything else because the next step already writes through it. From then on
    // any failure leaves -1 in the id and never an old value of the caller's.
    if (id == nullptr)
      return kErrUnknown;
    *id = -1;
    if (const int code = ApiCheck::Readable())
      return code;
    if (const int code = ApiCheck::EntityType(entity, 0, 3))
      return code;
    int position = -1;
    // The position found serves as the id, which ModelAPI_AttributeFromID takes to reach the same
    // attribute again.
    if (FindAttribute(ApiModel(), entity, index, kind, sub, loadCase, position) == nullptr)
      return kErrAttributeNotFound;
    *id = position;
    return kOk;
  });
}

namespace {

// What an attribute query writes: the values and flags of the kind's own
// record (a caller's buffers may be as long as that alone), and the table,
// -1 where the kind names none.
void ReadAttribute(const TFemAttribute& attribute, int* sub, int* loadCase, double* values, bool* flags,
                   int* table)
{
  // Set before GetValues, which overwrites it only for a kind that does name a table.
  if (table != nullptr)
    *table = -1;
  // Parts the caller did not ask for go on as null pointers.
  attribute.GetValues(sub, loadCase, values, flags, table);
}

} // namespace

TARQ_API int ModelAPI_Attribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                bool* flags, int* table)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (const int code = ApiCheck::EntityType(entity, 0, 3))
      return code;
    // Sub-entity and case are inputs of this query, so only values, flags and table count as
    // something to answer.
    if (values == nullptr && flags == nullptr && table == nullptr)
      return kErrUnknown;
    int position = -1;
    const TFemAttribute* attribute = FindAttribute(ApiModel(), entity, index, kind, sub, loadCase, position);
    if (attribute == nullptr)
      return kErrAttributeNotFound;
    // The two nulls stand for the sub-entity and case, which the caller already knows from having
    // searched by them.
    ReadAttribute(*attribute, nullptr, nullptr, values, flags, table);
    return kOk;
  });
}

// Reads an attribute by the id from ModelAPI_AttributeID, and unlike ModelAPI_Attribute also
// reports which sub-entity and case it belongs to. The id means a position in the kind's table, or
// the element's own index for kinds stored on the element.
TARQ_API int ModelAPI_AttributeFromID(int entity, int index, int kind, int id, int* sub, int* loadCase,
                                      double* values, bool* flags, int* table)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (const int code = ApiCheck::EntityType(entity, 0, 3))
      return code;
    if (sub == nullptr && loadCase == nullptr && values == nullptr && flags == nullptr && table == nullptr)
      return kErrUnknown;
    TFemModel& model = ApiModel();
    // The sub-entity and case of a kind that has none read -1.
    const auto read = [&](const TFemAttribute& attribute) {
      if (sub != nullptr)
        *sub = -1;
      if (loadCase != nullptr)
        *loadCase = -1;
      // Runs after the defaults are in place, so a kind that has a sub-entity or case replaces its
      // -1.
      ReadAttribute(attribute, sub, loadCase, values, flags, table);
      return kOk;
    };
    const int position = ApiState::Instance().GetKindTable(entity, kind);
    if (position == kStoredOnElement) {
      // The id is the element index, and index names the same element (or
      // is -1, any); an element the model lacks is not read.
      if (index != -1 && index != id)
        return kErrAttributeNotFound;
      int element = -1;
      // The search goes by id, which holds the element index even when index is -1. Sub-entity and
      // case are passed as 0.
      const TFemAttribute* view = FindAttribute(model, entity, id, kind, 0, 0, element);
      if (view == nullptr)
        return kErrAttributeNotFound;
      return read(*view);
    }
    AttributeTableArray& tables = model.GetAttributeTables(entity);
    if (position < 0 || position >= Count(tables))
      return kErrAttributeNotFound;
    const AttributeTable& attributes = *tables[position];
    // A position within the count can still hold no attribute, so the slot itself is tested too
    // before it is used.
    if (id < 0 || id >= attributes.Count() || attributes.At(id) == nullptr)
      return kErrAttributeNotFound;
    const TFemAttribute* attribute = attributes.At(id);
    // The index works as a cross-check: if attribute 7 belongs to entity 3, then 3 and -1 are
    // accepted and 4 answers that nothing was found.
    if (index != -1 && index != attribute->entityIndex)
      return kErrAttributeNotFound;
    return read(*attribute);
  });
}

TARQ_API int ModelAPI_AttrTable(int, int, int*, int**, int)
{
  return kErrUnknown;
}

TARQ_API int ModelAPI_LinkEquation(int, SBParamLink*, SBParamLink**, int*)
{
  return kErrUnknown;
}

TARQ_API int ModelAPI_SaveGraph(const char* path, int option)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (path == nullptr)
      return kErrFileWrite;
    // The graph is built anew from the model on each call, so the text shows the model as it is
    // now.
    TGraphElement graph(&ApiModel());
    graph.Build();
    // A file gets the graph whole or keeps what it held: a write the disk
    // refuses leaves no empty or cut file. A device or a pipe takes it as
    // it is written, there being nothing there to keep.
    if (IsFileOrAbsent(path)) {
      int error = 0;
      // The stream's state after writing is what tells ReplaceFile whether the text is whole.
      const auto write = [&](std::ostream& out) {
        graph.Write(out, option);
        return out.good();
      };
      // The target is replaced only on success; otherwise the system's error number comes back in
      // error for the report.
      if (ReplaceFile(WrittenFile(path), write, &error))
        return kOk;
      ReportFailedWrite(path, error);
      return kErrFileWrite;
    }
    std::ofstream out;
    if (!OpenWrittenFile(out, path, std::ios::binary | std::ios::trunc))
      return kErrFileWrite;
    graph.Write(out, option);
    // The close takes part in the result because buffered text may reach the device only then, and
    // a failure would otherwise pass unseen.
    return CloseWrittenFile(out, path) ? kOk : kErrFileWrite;
  });
}
