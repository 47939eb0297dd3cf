// The solver library speaks Italian (its codes' texts, its report of a
// failed solve); the slab's window speaks English. These say the library's
// answers in the window's words: a code by its number, a failure by the data
// the library keeps of it (ModelAPI_Failure), never by its Italian text.
#pragma once

#include <string>
#include <vector>

#include "solver/core/TarqSolver.h"

struct SResultReadFailure;

// The library's code, in English; codes the slab's calls cannot receive
// are named by their number.
std::string GetSolverCodeText(int code);

// One failure the library kept, with the file it names (empty: none).
struct SSolverFailure {
  STarqFailure data{};
  std::string path;
};

// The failures the library kept of its last call, in their order.
std::vector<SSolverFailure> ReadSolverFailures();

// A failure in English: a sentence a line of the library's, each ending
// with a full stop.
std::string GetSolverFailureText(const SSolverFailure& failure);

// A solve the library answered `code` to: "Problem not solved!", the code's
// text and each failure's sentences, each on a line of its own, a sentence
// said once.
std::string GetSolverFailureMessage(int code, const std::vector<SSolverFailure>& failures = {});

// A solve whose results could not be read while it held them: the
// envelopes were not formed, and the library refused the read said.
std::string GetBlockReadFailureMessage(const SResultReadFailure& failure);
