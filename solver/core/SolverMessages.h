// The numbered texts of the solver's messages; a message's number is its
// position in the registry when it was registered.
#pragma once

namespace Tarq {

struct SolverMessage {
  int number;
  const char* text;
};

// Registers the messages first to last (0 to 23) of the library's list.
void RegisterSolverMessages(int first, int last);
void ClearSolverMessageRegistry();
int SolverMessageCount();
// Null outside the registry.
const SolverMessage* GetSolverMessage(int number);

} // namespace Tarq
