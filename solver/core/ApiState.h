// The exported interface's one process-wide state: the finite-element
// model the ModelAPI_ functions work on, the lock that the geometric side
// puts on it, and the maps from attribute kind codes to tables.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "solver/core/ApiErrors.h"
#include "solver/core/Failures.h"

namespace Tarq {

class TFemModel;

// The answer of GetKindTable for a type or code without a table.
constexpr int kNoKindTable = 0x7FFFFFFF;

class ApiState {
public:
  constexpr ApiState() = default;
  ~ApiState();
  ApiState(const ApiState&) = delete;
  ApiState& operator=(const ApiState&) = delete;

  static ApiState& Instance();

  // The model the exports work on: the interface's own, or the one the
  // geometric model published; null when there is none.
  TFemModel* Model() const { return m_published != nullptr ? m_published : m_own.get(); }
  bool LockedByGeometry() const { return m_lockedByGeometry; }
  void SetLockedByGeometry(bool locked) { m_lockedByGeometry = locked; }
  // The geometric model's generated model (owned there), or null.
  void PublishModel(TFemModel* model) { m_published = model; }

  // Deletes the interface's model and makes a new one; true when a model
  // exists afterwards.
  bool CreateModel();
  void DeleteModel();
  // Rebuilds the four kind maps (sizes 7, 12, 13, 6) from the registry.
  void FillKindMaps();
  int GetKindTable(int entityType, int code) const;
  const std::vector<int>& KindMap(int entityType) const { return m_kindMaps[entityType]; }

  // Back to the empty state of a freshly loaded library.
  void Reset();

private:
  std::unique_ptr<TFemModel> m_own;
  TFemModel* m_published = nullptr;
  bool m_lockedByGeometry = false;
  std::vector<int> m_kindMaps[4];
};

// The checks every export makes, in this order: the geometric lock (only
// for functions that change the model), the model, the entity type and the
// entity index. Each answers 0 when the check passes.
namespace ApiCheck {
// 2 when locked, else 3 without a model.
int Changeable();
// 3 without a model.
int Readable();
// 6 outside first..last.
int EntityType(int type, int first, int last);
// 7 unless 0 <= index < count.
int Index(int index, int count);
} // namespace ApiCheck

// The interface's turn: one export at a time works on the state. A call
// from another thread waits until the running one returns; an export that
// calls another on its own thread goes on; a call made from inside the
// caller's output or stop function, while the export that called it runs,
// does not get the turn (the running export's model must not change under
// it). A result query is given the turn from inside the caller's block
// function (InResultBlockFunction): it reads what the running solve laid
// out for it and changes nothing the solve holds.
class ApiTurn {
public:
  explicit ApiTurn(bool resultQuery = false);
  ~ApiTurn();
  ApiTurn(const ApiTurn&) = delete;
  ApiTurn& operator=(const ApiTurn&) = delete;

  bool Taken() const { return m_taken; }
  // Taken by the export the caller called, not by one it runs.
  bool Outermost() const { return m_outermost; }

private:
  bool m_taken = false;
  bool m_outermost = false;
};

// Runs an export's body in the interface's turn (24 when the turn is not
// given); a failure to allocate ends the call with code 26 and anything
// else thrown with code 1, instead of crossing the library boundary. The
// export the caller called keeps the failures it told (Failures.h), and
// none when it answers 0.
template <class Body> int GuardedExport(Body&& body, bool resultQuery = false) noexcept
{
  try {
    ApiTurn turn(resultQuery);
    if (!turn.Taken())
      return kErrBusy;
    if (turn.Outermost())
      BeginExportFailures();
    int code = kErrUnknown;
    try {
      code = body();
    } catch (const std::bad_alloc&) {
      code = kErrNoMemory;
    } catch (...) {
      code = kErrUnknown;
    }
    if (turn.Outermost())
      EndExportFailures(code);
    return code;
  } catch (...) {
    return kErrUnknown;
  }
}

// An export that reads the open result file: GuardedExport, and answered
// from inside the caller's block function too.
template <class Body> int GuardedResultQuery(Body&& body) noexcept
{
  return GuardedExport(std::forward<Body>(body), true);
}

} // namespace Tarq
