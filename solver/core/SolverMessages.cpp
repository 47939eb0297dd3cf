/*
 * Keeps a fixed table of message texts and a registry of pointers into it, where the index is the
 * message's number. Registration order alone decides the numbers. Table and registry are shared by
 * the process without a lock.
 */
#include "solver/core/SolverMessages.h"

#include <vector>

#include "solver/core/UnloadOwned.h"

namespace Tarq {

namespace {

// The texts as the solver has always written them, the doubled blank of
// "Keyword  not defined" included.
constinit SolverMessage g_messages[24] = {
    {-1, "The method is not present"},
    {-1, "Material cannot be assigned"},
    {-1, "Geometry cannot be assigned"},
    {-1, "Wrong input data"},
    {-1, "Wrong request"},
    {-1, "Wrong integration scheme"},
    {-1, "Wrong input data in section "},
    {-1, "The file does not exist"},
    {-1, "Wrong input data"},
    {-1, ": Keyword not defined"},
    {-1, "Problem type not defined"},
    {-1, "Integration constant not defined"},
    {-1, "Wrong material parameter"},
    {-1, "Wrong material type"},
    {-1, ": Keyword not defined"},
    {-1, "Material type not defined"},
    {-1, "Wrong element type"},
    {-1, "Wrong input data"},
    {-1, "Wrong force type"},
    {-1, "Keyword  not defined"},
    {-1, "Time boundaries not defined"},
    {-1, "Number of rows not defined"},
    {-1, "Time Table definition error"},
    {-1, "Impossibile aprire il file %s"},
};

constinit UnloadOwned<std::vector<SolverMessage*>> g_registryStore;
constinit std::vector<SolverMessage*>& g_registry = *g_registryStore;

} // namespace

// On an empty registry, messages 3 to 5 get the numbers 0, 1 and 2. A message registered twice
// stands in the registry twice and carries the later number; `first` must not be negative.
void RegisterSolverMessages(int first, int last)
{
  for (int k = first; k <= last && k < 24; ++k) {
    g_messages[k].number = static_cast<int>(g_registry.size());
    g_registry.push_back(&g_messages[k]);
  }
}

void ClearSolverMessageRegistry()
{
  for (SolverMessage* message : g_registry)
    message->number = -1;
  // Swapping with an empty vector also gives back the storage, which clear() would keep.
  std::vector<SolverMessage*>().swap(g_registry);
}

int SolverMessageCount()
{
  return static_cast<int>(g_registry.size());
}

// The pointer leads into the static table, so it outlives a clearing of the registry, but its
// number then reads -1.
const SolverMessage* GetSolverMessage(int number)
{
  if (number < 0 || number >= SolverMessageCount())
    return nullptr;
  return g_registry[number];
}

} // namespace Tarq
