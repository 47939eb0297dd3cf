#include "solver/core/FemModel.h"

#include "solver/core/Failures.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemProblem.h"
#include "solver/core/Trace.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/MatrixCache.h"
#include "solver/elements/Property.h"
#include "solver/elements/StreamFilter.h"
#include "solver/elements/ValueTable.h"

namespace Tarq {

namespace {
TFemModel* g_current = nullptr;
TFemModel* g_bound = nullptr;
TFemModel* g_attributeTableModel = nullptr;
} // namespace

TFemModel* CurrentModel()
{
  return g_current;
}

TFemModel* BoundModel()
{
  return g_bound;
}

TFemModel* AttributeTableModel()
{
  return g_attributeTableModel;
}

void SetAttributeTableModel(TFemModel* model)
{
  g_attributeTableModel = model;
}

const ValueTable* BoundValueTable(int index)
{
  if (g_bound == nullptr || index < 0 || index >= static_cast<int>(g_bound->valueTables.size()))
    return nullptr;
  return g_bound->valueTables[index].get();
}

TFemModel::TFemModel()
{
  MatrixCache::Allocate();
  g_current = this;
}

TFemModel::~TFemModel()
{
  m_problem.reset();
  Clear(true);
  ClearAttributeTables(true);
  g_current = nullptr;
  // References to this model's tables would dangle.
  if (g_bound == this)
    g_bound = nullptr;
  if (g_attributeTableModel == this)
    g_attributeTableModel = nullptr;
}

void TFemModel::Clear(bool all)
{
  nodes.clear();
  beams.clear();
  plates.clear();
  bricks.clear();
  links.clear();
  ties.clear();
  tieIndex.Invalidate();
  beamProperties.clear();
  plateProperties.clear();
  brickProperties.clear();
  ClearAttributeTables(false);
  if (all) {
    coordSystems.clear();
    loadCases.clear();
    resultFirstCase = resultCaseCount = 0;
    freedomCases.clear();
    valueTables.clear();
  }
}

void TFemModel::ClearAttributeTables(bool deleteTables)
{
  for (AttributeTableArray& tables : attributeTables) {
    for (auto& table : tables)
      table->Clear();
    if (deleteTables)
      tables.clear();
  }
}

bool TFemModel::Initialize(bool all)
{
  Clear(all);
  // A second initialisation replaces the (empty) tables of the first.
  ClearAttributeTables(true);
  CreateAttributeTables(*this);
  activeCoordSys = 0;
  coordSystems.push_back(std::make_unique<TFemCoordSys>("Global XYZ", 0));
  activeFreedomCase = 0;
  freedomCases.push_back(std::make_unique<TFemFreedomCase>("Freedom Case 1", 0));
  for (int& unit : units)
    unit = 0;
  g_bound = this;
  return true;
}

std::unique_ptr<TFemProblem> TFemModel::SetProblem(std::unique_ptr<TFemProblem> problem, bool deletePrevious)
{
  std::unique_ptr<TFemProblem> previous = std::move(m_problem);
  if (deletePrevious)
    previous.reset();
  m_problem = std::move(problem);
  if (m_problem)
    m_problem->SetModel(this);
  return previous;
}

AttributeTableArray& TFemModel::GetAttributeTables(int type)
{
  switch (type) {
  case kBeamEntity:
  case kPlateEntity:
  case kBrickEntity:
    return attributeTables[type];
  default:
    return attributeTables[kNodeEntity];
  }
}

int TFemModel::GetElementCount(int type) const
{
  const int b = static_cast<int>(beams.size()), p = static_cast<int>(plates.size()),
            k = static_cast<int>(bricks.size());
  switch (type) {
  case kBeamFamily:
    return b;
  case kPlateFamily:
    return p;
  case kBrickFamily:
    return k;
  case -1:
    return b + p + k;
  default:
    return -1;
  }
}

TFemElement* TFemModel::GetElement(int type, int index) const
{
  auto at = [index](const auto& table) -> TFemElement* {
    return index >= 0 && index < static_cast<int>(table.size()) ? table[index].get() : nullptr;
  };
  switch (type) {
  case kBeamFamily:
    return at(beams);
  case kPlateFamily:
    return at(plates);
  case kBrickFamily:
    return at(bricks);
  case -1:
    return GetElementByIndex(index);
  default:
    return nullptr;
  }
}

TFemElement* TFemModel::GetElementByIndex(int index) const
{
  if (index < 0)
    return nullptr;
  if (index < static_cast<int>(beams.size()))
    return beams[index].get();
  index -= static_cast<int>(beams.size());
  if (index < static_cast<int>(plates.size()))
    return plates[index].get();
  index -= static_cast<int>(plates.size());
  if (index < static_cast<int>(bricks.size()))
    return bricks[index].get();
  return nullptr;
}

std::string& TFemModel::GetInfoString(int kind)
{
  return info[kind >= 0 && kind < kInfoTextCount - 1 ? kind : kInfoTextCount - 1];
}

TFemNode* TFemModel::FindNodeNear(const double* p, double radius) const
{
  const double limit = radius * radius;
  for (const auto& node : nodes) {
    const double dx = node->x - p[0], dy = node->y - p[1], dz = node->z - p[2];
    if (dx * dx + dy * dy + dz * dz < limit)
      return node.get();
  }
  return nullptr;
}

bool TFemModel::Read(std::istream& in, TStreamFilter* filter)
{
  if (filter == nullptr) {
    const std::unique_ptr<TStreamFilter> made = MakeDefaultStreamFilter(this);
    return made != nullptr && made->Read(in);
  }
  if (filter->Model() != this)
    return false;
  // The file brings its own cases.
  loadCases.clear();
  resultFirstCase = resultCaseCount = 0;
  freedomCases.clear();
  return filter->Read(in);
}

bool TFemModel::Write(std::ostream& out, TStreamFilter* filter)
{
  if (filter == nullptr) {
    const std::unique_ptr<TStreamFilter> made = MakeDefaultStreamFilter(this);
    return made != nullptr && made->Write(out);
  }
  return filter->Model() == this && filter->Write(out);
}

bool CheckElementReferences(const TFemModel& model)
{
  const int nodes = static_cast<int>(model.nodes.size());
  const int properties[] = {static_cast<int>(model.beamProperties.size()),
                            static_cast<int>(model.plateProperties.size()),
                            static_cast<int>(model.brickProperties.size())};
  for (int type = kBeamFamily; type <= kBrickFamily; ++type)
    for (int i = 0; i < model.GetElementCount(type); ++i) {
      const TFemElement* element = model.GetElement(type, i);
      if (element != nullptr && element->HasValidReferences(nodes, properties[type - kBeamFamily]))
        continue;
      // This line counts from 0.
      ReportFailure(EntityFailure(ModelAPI_FailureElementReferences, type, i), {},
                    "\r\nElemento %d di tipo %d: nodo o proprieta' non definiti", i, type);
      return false;
    }
  return true;
}

void ResetAttributeCursors(int entityType)
{
  AttributeTableIterator it;
  it.Init(0xFFFF, entityType);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    table->cursor = table->Count() == 0 ? -1 : 0;
}

} // namespace Tarq
