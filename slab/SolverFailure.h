// The solver library speaks Italian (its codes' texts, its report of a
// failed solve); the slab's window speaks English. These say the library's
// answers in the window's words, leaving out what they cannot say.
#pragma once

#include <string>

struct SResultReadFailure;

// The library's code, in English; codes the slab's calls cannot receive
// are named by their number.
std::string GetSolverCodeText(int code);

// The library's report of a solve (what it sent to its output since the
// solve began) said in English: each line of its error reports that the
// program knows, one sentence a line; empty when it holds none.
std::string GetSolverReportReason(const std::string& report);

// A solve the library answered `code` to: "Problem not solved!", the code's
// text and the report's reason, each on a line of its own.
std::string GetSolverFailureMessage(int code, const std::string& report = {});

// A solve whose results could not be read while it held them: the
// envelopes were not formed, and the library refused the read said.
std::string GetBlockReadFailureMessage(const SResultReadFailure& failure);
