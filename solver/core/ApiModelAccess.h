// Table access shared by the building and query exports: entity and
// property tables by the type codes of the exported interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Tarq {

class TFemAttribute;
class TFemElement;
class TFemModel;
class TFemProperty;
struct ValueTable;

using PropertyList = std::vector<std::unique_ptr<TFemProperty>>;

// What the exports accept, checked before anything is allocated (the
// geometric side holds its vertices to the same 10,000,000): nodes,
// elements of one type and link slots; load cases and freedom cases; points
// of one value table and intervals of the time list.
constexpr int kMaxEntities = 10000000;
constexpr int kMaxCases = 100000;
constexpr int kMaxTablePoints = 10000000;

// The node counts an element of a family (1 beam, 2 plate, 3 brick) can
// be given: a beam two, or three with its reference node; plates 3, 4, 6,
// 8 and 9; bricks 4, 6 and 8.
bool IsConnectableCount(int family, int count);

// 0 when what an attribute names exists: its load case, or the freedom case
// of a restraint or of a beam end release (-1 there meaning every case),
// else 17; the coordinate system of a restraint, spring or mass, else 7.
int CheckAttributeReferences(const TFemModel& model, const TFemAttribute& attribute);

// 0 when count (0 to kMaxTablePoints) time intervals are given, each of
// steps[i] steps (0 or more) of a positive finite increments[i]; else 7.
int CheckTimeTable(int count, const int* steps, const double* increments);
// A value table of the kind (0-6, else 22) with the count points (x[i],
// y[i]); 7 for a negative count, one above kMaxTablePoints or missing
// points, 1 for a point that is not a pair of finite numbers. Nothing is
// allocated for a refused one.
int MakeValueTable(int kind, int count, const double* x, const double* y, std::unique_ptr<ValueTable>& out);

// Whether the count values are all finite numbers: what a model keeps must
// be, or it reaches the solve as a misleading failure.
bool AllFinite(const double* values, int count);

// 0 when a load case's record (accelerations x, y, z, the reference
// temperature, the table index) can be taken: 23 for a table index that is
// not a whole number from -1, 1 for another value that is not finite.
int CheckLoadCaseData(const double* data);

// Sets a property's material and section records (either may be null, not
// both: 1) as the exports take them, `apply` doing what the export does:
// 16 for a material whose codes do not fit, 1 when what the property would
// keep is not all finite numbers (tried on a copy first); the property is
// then left as it was.
int SetPropertyRecords(TFemProperty& property, const double* section, const double* material,
                       void (*apply)(TFemProperty&, const double* section, const double* material,
                                     int sectionType),
                       int sectionType = 0);
// What the exports do with the records of a plate (section: the membrane and
// bending thicknesses), a beam (the section's dimensions of sectionType at
// 11-16 first) and a brick (material alone).
void ApplyPlateRecords(TFemProperty& property, const double* section, const double* material, int);
void ApplyBeamRecords(TFemProperty& property, const double* section, const double* material, int sectionType);
void ApplyBrickRecords(TFemProperty& property, const double* section, const double* material, int);

// The model of the exports; callers have checked that there is one.
TFemModel& ApiModel();

template <class T> int Count(const std::vector<T>& table)
{
  return static_cast<int>(table.size());
}

// 1 beam, 2 plate, 3 brick properties; null for other types.
PropertyList* PropertyTableOf(TFemModel& model, int type);
// The property of a type at a valid position when it is a T; else null.
template <class T> T* PropertyAt(TFemModel& model, int type, int index)
{
  PropertyList* table = PropertyTableOf(model, type);
  if (table == nullptr || index < 0 || index >= Count(*table))
    return nullptr;
  return dynamic_cast<T*>((*table)[index].get());
}
// Entries of entity type 0-4 (links: slots); -1 for other types.
int EntityCount(const TFemModel& model, int type);
// Element of type 1-3 at a valid position (the slot may be empty).
TFemElement* ElementAt(const TFemModel& model, int type, int index);
// At most length - 1 characters and a zero into buffer (nothing when
// length <= 0); 8 when the name did not fit whole, else 0.
int CopyName(const std::string& name, char* buffer, int length);
// Writes the model as an exchange file at path, whole or not at all: 0, or
// the code of what the file could not hold (16 an element's property, 7 an
// element's nodes, 5 anything else and a failed write).
int SaveExchangeFile(TFemModel& model, const char* path);

} // namespace Tarq
