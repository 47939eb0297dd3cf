// The finite-element model: the one container that owns every entity,
// property, attribute, case, coordinate system and value table of an
// analysis, and the attached problem. Entities are addressed by their
// position in the table of their family.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "solver/core/FemObject.h"
#include "solver/core/NodeTies.h"
#include "solver/elements/AttributeTable.h"

namespace Tarq {

class TFemBeam;
class TFemBrick;
class TFemCoordSys;
class TFemElement;
class TFemFreedomCase;
class TFemLink;
class TFemLoadCase;
class TFemNode;
class TFemPlate;
class TFemProblem;
class TFemProperty;
class TStreamFilter;
struct ValueTable;

// The table of one entity family; the model owns what it holds.
template <class T> using TVirtualTable = std::vector<std::unique_ptr<T>>;

// Unit codes of the model, in this order.
enum ModelUnit {
  kLengthUnit,
  kForceUnit,
  kPressureUnit,
  kMassUnit,
  kTemperatureUnit,
  kEnergyUnit,
  kUnitCount
};

// Information texts: model name, title, project, author, reference,
// comments.
constexpr int kInfoTextCount = 6;

class TFemModel : public TFEMObject {
public:
  // Empty; makes sure the matrix cache exists and becomes the current model.
  TFemModel();
  ~TFemModel() override;
  TFemModel(const TFemModel&) = delete;
  TFemModel& operator=(const TFemModel&) = delete;

  // Clears the model (all: also coordinate systems, cases and tables),
  // gives it attribute tables, the coordinate system "Global XYZ" and the
  // freedom case "Freedom Case 1", and binds the process-wide tables.
  bool Initialize(bool all);
  void Clear(bool all);
  void ClearAttributeTables(bool deleteTables);
  // Attaches a problem (null detaches). The previous one is deleted, or
  // handed back when deletePrevious is false.
  std::unique_ptr<TFemProblem> SetProblem(std::unique_ptr<TFemProblem> problem, bool deletePrevious);
  TFemProblem* GetProblem() const { return m_problem.get(); }

  // 1 beams, 2 plates, 3 bricks, any other value nodes.
  AttributeTableArray& GetAttributeTables(int type);
  // 1 beams, 2 plates, 3 bricks, -1 all three; -1 for any other type.
  int GetElementCount(int type) const;
  // -1 takes a running index over beams, plates and bricks.
  TFemElement* GetElement(int type, int index) const;
  TFemElement* GetElementByIndex(int index) const;
  // 0 model name ... 4 reference, any other value comments.
  std::string& GetInfoString(int kind);
  // The first node strictly closer than radius to p.
  TFemNode* FindNodeNear(const double* p, double radius) const;
  // The model from an exchange stream. A given filter replaces the load
  // and freedom cases with the file's; the default exchange filter does so
  // itself and puts the model back when it refuses the file. False, with
  // the model untouched, without any filter or with a filter bound to
  // another model; otherwise the filter's answer.
  bool Read(std::istream& in, TStreamFilter* filter);
  // The model to an exchange stream through the filter, or the default
  // one; false without any or with a filter bound to another model.
  bool Write(std::ostream& out, TStreamFilter* filter);

  TVirtualTable<TFemNode> nodes;
  TVirtualTable<TFemBeam> beams;
  TVirtualTable<TFemPlate> plates;
  TVirtualTable<TFemBrick> bricks;
  TVirtualTable<TFemLink> links; // slots may be empty
  // Nodes that follow a plate side they stand on (NodeTies.h).
  std::vector<TFemNodeTie> ties;
  // Judges new ties; told when nodes, plates or links change.
  mutable TTieIndex tieIndex;
  AttributeTableArray attributeTables[4];
  std::vector<std::unique_ptr<TFemProperty>> plateProperties;
  std::vector<std::unique_ptr<TFemProperty>> beamProperties;
  std::vector<std::unique_ptr<TFemProperty>> brickProperties;
  std::vector<std::unique_ptr<TFemLoadCase>> loadCases;
  // The load cases a linear result file holds: from resultFirstCase,
  // resultCaseCount of them; a count of 0 means every case. A model too
  // large for one file is solved in several, each its own whole file.
  int resultFirstCase = 0;
  int resultCaseCount = 0;
  std::vector<std::unique_ptr<TFemFreedomCase>> freedomCases;
  std::vector<std::unique_ptr<TFemCoordSys>> coordSystems;
  int activeCoordSys = 0;
  int activeFreedomCase = 0;
  int units[kUnitCount] = {0, 0, 0, 0, 0, 0};
  std::vector<std::unique_ptr<ValueTable>> valueTables; // entries may be empty
  std::string info[kInfoTextCount];

private:
  std::unique_ptr<TFemProblem> m_problem;
};

// Process-wide references of the model's objects. The current model is
// the one constructed last (none after any model's destruction); the bound
// model and the attribute-table model are the one initialised last.
TFemModel* CurrentModel();
TFemModel* BoundModel();
TFemModel* AttributeTableModel();
void SetAttributeTableModel(TFemModel* model);
// The bound model's value table at an index; null when there is none.
const ValueTable* BoundValueTable(int index);

// True when every element names nodes and a property the model has;
// otherwise the first element that does not is reported through the
// trace and the answer is false. Analyses check this before they build,
// since the building exports let elements name what comes later.
bool CheckElementReferences(const TFemModel& model);

// Read cursors of every attribute table of an entity type (-1 all) back to
// the start: 0, or -1 for an empty table.
void ResetAttributeCursors(int entityType);

} // namespace Tarq
