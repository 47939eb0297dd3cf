/*
 * Holds the single state object behind the exports: their model, the geometry lock and the maps
 * from attribute codes to tables. ApiTurn admits one thread at a time, until its outermost export
 * ends. CreateModel refills the maps and Reset empties them; the ApiCheck functions turn state and
 * arguments into result codes.
 */
#include "solver/core/ApiState.h"

#include <mutex>
#include <new>

#include "solver/core/ApiErrors.h"
#include "solver/core/Callbacks.h"
#include "solver/core/FemModel.h"
#include "solver/core/UnloadOwned.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeTable.h"

namespace Tarq {

namespace {
constinit UnloadOwned<ApiState> g_stateStore;
constinit ApiState& g_state = *g_stateStore;
// Held by the thread whose export is running; how deep its exports nest.
constinit std::mutex g_turn;
// Kept per thread because std::mutex is not recursive: a nested export must see that its own
// thread already holds the lock.
thread_local int t_turnDepth = 0;
} // namespace

ApiTurn::ApiTurn(bool resultQuery)
{
  if (t_turnDepth > 0) {
    // Refuses a call back from the caller's function, except a result query made inside a result
    // block function.
    if (InCallerFunction() && !(resultQuery && InResultBlockFunction()))
      return;
  } else {
    g_turn.lock();
    m_outermost = true;
  }
  ++t_turnDepth;
  m_taken = true;
}

ApiTurn::~ApiTurn()
{
  // A refused turn never raised the depth; lowering it here could release the lock under the
  // export still running.
  if (!m_taken)
    return;
  if (--t_turnDepth == 0)
    g_turn.unlock();
}

ApiState::~ApiState() = default;

ApiState& ApiState::Instance()
{
  return g_state;
}

// The old model goes first, so a failed allocation leaves none.
bool ApiState::CreateModel()
{
  DeleteModel();
  m_own.reset(new (std::nothrow) TFemModel);
  FillKindMaps();
  return m_own != nullptr;
}

void ApiState::DeleteModel()
{
  m_own.reset();
}

void ApiState::FillKindMaps()
{
  for (int type = 0; type < 4; ++type) {
    std::vector<int>& map = m_kindMaps[type];
    map.assign(static_cast<size_t>(KindCodeCount(type)), kUnusedKind);
    for (int code = 0; code < static_cast<int>(map.size()); ++code) {
      const int row = KindCodeRow(type, code);
      if (row == kStoredOnElement) {
        map[code] = kStoredOnElement;
      } else if (row >= 0) {
        const AttributeClassInfo* info = AttributeClassOfRow(row);
        if (info != nullptr)
          map[code] = info->tableIndex;
      }
    }
  }
}

// A code inside the map but without a class gives kUnusedKind; one outside it gives kNoKindTable,
// as every code does after Reset.
int ApiState::GetKindTable(int entityType, int code) const
{
  if (entityType < 0 || entityType > 3)
    return kNoKindTable;
  const std::vector<int>& map = m_kindMaps[entityType];
  if (code < 0 || code >= static_cast<int>(map.size()))
    return kNoKindTable;
  return map[code];
}

void ApiState::Reset()
{
  // Only the interface's own model is deleted: a published one belongs to
  // the geometric model.
  DeleteModel();
  m_published = nullptr;
  m_lockedByGeometry = false;
  for (std::vector<int>& map : m_kindMaps)
    std::vector<int>().swap(map);
}

namespace ApiCheck {

int Changeable()
{
  const ApiState& state = ApiState::Instance();
  if (state.LockedByGeometry())
    return kErrLockedByGeometry;
  return Readable();
}

int Readable()
{
  return ApiState::Instance().Model() == nullptr ? kErrNoModel : kOk;
}

int EntityType(int type, int first, int last)
{
  return type < first || type > last ? kErrEntityType : kOk;
}

int Index(int index, int count)
{
  return index < 0 || index >= count ? kErrEntityIndex : kOk;
}

} // namespace ApiCheck

} // namespace Tarq
