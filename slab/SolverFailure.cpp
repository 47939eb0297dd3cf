#include "slab/SolverFailure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "filters/FilterTarq.h"
#include "platform/core/Files.h"

namespace {

struct SCodeText {
  int code;
  const char* text;
};

constexpr SCodeText kCodeTexts[] = {
    {0, "No error"},
    {1, "Unknown error"},
    {2, "The solver model is held by the geometric model"},
    {3, "There is no solver model"},
    {4, "A file could not be read"},
    {5, "A file could not be written"},
    {6, "An entity type the solver does not know"},
    {7, "An entity index the solver model does not hold"},
    {8, "A name was cut short"},
    {9, "An attribute the solver model does not hold"},
    {10, "A problem type the solver does not know"},
    {11, "No problem was set up"},
    {12, "The problem could not be solved"},
    {13, "The result file could not be opened"},
    {14, "The result file could not be closed"},
    {15, "A result the solver does not hold"},
    {16, "A property the solver model does not hold"},
    {17, "A load case the solver model does not hold"},
    {21, "An attribute to remove that the solver model does not hold"},
    {24, "The solver is busy"},
    {25, "A node tie that cannot hold"},
    {26, "Not enough memory"},
    {1000, "A solver model is already set up"},
    {1006, "There is no generated solver model"},
};

// printf into a string.
template <class... Args> std::string Said(const char* format, Args... args)
{
  char text[1024];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// A position the library counts from 0, said from 1 as its lines do.
long long FromOne(int position)
{
  return static_cast<long long>(position) + 1;
}

const char* FamilyName(int type)
{
  switch (type) {
  case 1:
    return "Beam";
  case 2:
    return "Plate";
  case 3:
    return "Brick";
  default:
    return "Element";
  }
}

// " in DZ": the freedom nothing holds, when the library names one.
std::string InFreedom(int freedom)
{
  static const char* const names[] = {"DX", "DY", "DZ", "RX", "RY", "RZ", "P", "T"};
  return freedom >= 0 && freedom < 8 ? std::string(" in ") + names[freedom] : std::string();
}

// ": cause" of the system's error number; the file size limit said as what
// the user can change.
std::string Cause(const STarqFailure& data)
{
  if (data.reason == ModelAPI_FailureImageWrite && data.systemError == EFBIG)
    return ": they passed the file-size limit of this process (ulimit -f)";
  return Platform::CauseOf(data.systemError);
}

// The tie's node and its side's ends, from 1.
std::string TieSentence(const char* format, const STarqFailure& data)
{
  return Said(format, FromOne(data.entity), FromOne(data.ends[0]), FromOne(data.ends[1]));
}

// Every reason the library lists, in English: a sentence a line of its own.
struct SFailureText {
  int reason;
  std::string (*english)(const SSolverFailure&);
};

constexpr SFailureText kFailureTexts[] = {
    {ModelAPI_FailureStopped, [](const SSolverFailure&) { return std::string("The solve was stopped."); }},
    {ModelAPI_FailureSingular,
     [](const SSolverFailure&) {
       return std::string(
           "The stiffness matrix is singular.\nCheck the supports and the material properties.");
     }},
    {ModelAPI_FailureSingularAt,
     [](const SSolverFailure& f) {
       return "The stiffness matrix is singular.\nNothing holds node " +
              std::to_string(FromOne(f.data.entity)) + InFreedom(f.data.freedom) + ".";
     }},
    {ModelAPI_FailureNotFinite,
     [](const SSolverFailure& f) {
       return Said(
           "The solution of load case %lld is not a finite number.\nCheck the loads, the supports and "
           "the material properties.",
           FromOne(f.data.loadCase));
     }},
    {ModelAPI_FailureNotFiniteAtTime,
     [](const SSolverFailure& f) {
       return Said("The solution at time %.4g is not a finite number.", f.data.time);
     }},
    {ModelAPI_FailureNoMemory,
     [](const SSolverFailure& f) {
       const long long equations = f.data.numbers[0], cases = f.data.numbers[1];
       return equations > 0 || cases > 0
                  ? Said("Not enough memory: %lld equations, %lld load cases.", equations, cases)
                  : std::string("Not enough memory.");
     }},
    {ModelAPI_FailureElement,
     [](const SSolverFailure& f) {
       return Said("%s %lld cannot be computed.", FamilyName(f.data.entityType), FromOne(f.data.entity));
     }},
    {ModelAPI_FailureNoProperty,
     [](const SSolverFailure& f) {
       return Said("%s %lld has no property.", FamilyName(f.data.entityType), FromOne(f.data.entity));
     }},
    {ModelAPI_FailureNoElementKind,
     [](const SSolverFailure& f) {
       return Said("%s %lld of %d nodes: no element of the solver serves its property in this analysis.",
                   FamilyName(f.data.entityType), FromOne(f.data.entity), f.data.count);
     }},
    {ModelAPI_FailureLink,
     [](const SSolverFailure& f) { return Said("Link %lld is not valid.", FromOne(f.data.entity)); }},
    {ModelAPI_FailureLinkOnTie,
     [](const SSolverFailure& f) { return Said("Link %lld acts on a tied node.", FromOne(f.data.entity)); }},
    {ModelAPI_FailureTiesOutside,
     [](const SSolverFailure&) { return std::string("Tied nodes lie outside the stiffness matrix."); }},
    {ModelAPI_FailureTieOffSide,
     [](const SSolverFailure& f) {
       return TieSentence("Node %lld is not on the edge of nodes %lld and %lld it is tied to.", f.data);
     }},
    {ModelAPI_FailureTieNoSide,
     [](const SSolverFailure& f) {
       return TieSentence(
           "Node %lld is tied to nodes %lld and %lld, which are not the ends of a plate's edge.", f.data);
     }},
    {ModelAPI_FailureTieConstrained,
     [](const SSolverFailure& f) {
       return TieSentence(
           "Node %lld is tied to the edge of nodes %lld and %lld and has an imposed displacement "
           "or a restraint in axes of its own.",
           f.data);
     }},
    {ModelAPI_FailureTieHeld,
     [](const SSolverFailure& f) {
       return TieSentence(
           "Node %lld is restrained on the edge of nodes %lld and %lld it is tied to, and every "
           "free freedom of that edge is in a link or has an imposed displacement.",
           f.data);
     }},
    {ModelAPI_FailureNoEquation,
     [](const SSolverFailure&) {
       return std::string("There is no equation to solve: every freedom is restrained.");
     }},
    {ModelAPI_FailureNoPattern,
     [](const SSolverFailure& f) {
       return Said("The pattern of the stiffness matrix could not be built: %lld equations.",
                   static_cast<long long>(f.data.numbers[0]));
     }},
    {ModelAPI_FailureNoLoadCase, [](const SSolverFailure&) { return std::string("There is no load case."); }},
    {ModelAPI_FailureResultTooLarge,
     [](const SSolverFailure& f) {
       return Said("The result file would be too large: %lld bytes (at most %lld).",
                   static_cast<long long>(f.data.numbers[0]), static_cast<long long>(f.data.numbers[1]));
     }},
    {ModelAPI_FailureResultWrite,
     [](const SSolverFailure& f) {
       return "The result file " + f.path + " could not be written" + Cause(f.data) + ".";
     }},
    {ModelAPI_FailureImageWrite,
     [](const SSolverFailure& f) {
       return "The results held in memory could not be written" + Cause(f.data) + ".";
     }},
    {ModelAPI_FailureImageMissing,
     [](const SSolverFailure& f) {
       return "No image of the results could be made in memory" + Cause(f.data) + ".";
     }},
    {ModelAPI_FailureFileWrite,
     [](const SSolverFailure& f) {
       return "The file " + f.path + " could not be written" + Cause(f.data) + ".";
     }},
    {ModelAPI_FailureNoMoments,
     [](const SSolverFailure& f) {
       return Said("The results of plate %lld give no moments at its nodes.", FromOne(f.data.entity));
     }},
    {ModelAPI_FailureTiedValue,
     [](const SSolverFailure& f) {
       return Said(
           "Node %lld is tied to a plate's edge: it takes no imposed displacement and no restraint in "
           "axes of its own.",
           FromOne(f.data.entity));
     }},
    {ModelAPI_FailureTiedLink,
     [](const SSolverFailure& f) {
       return Said("Node %lld is tied to a plate's edge: no link can name it.", FromOne(f.data.entity));
     }},
    {ModelAPI_FailureCoupledProperty,
     [](const SSolverFailure& f) {
       return Said("Property %lld of the %s has values a coupled analysis cannot use.",
                   FromOne(f.data.entity), f.data.entityType == 3 ? "bricks" : "plates");
     }},
    {ModelAPI_FailureNoPath,
     [](const SSolverFailure&) { return std::string("No result file was named for the solve."); }},
    // Counted from 0, as the library's line counts them.
    {ModelAPI_FailureElementReferences,
     [](const SSolverFailure& f) {
       return Said("Element %d of type %d names a node or a property the solver model does not hold.",
                   f.data.entity, f.data.entityType);
     }},
};

} // namespace

std::string GetSolverCodeText(int code)
{
  for (const SCodeText& entry : kCodeTexts)
    if (entry.code == code)
      return entry.text;
  return "The solver answered code " + std::to_string(code);
}

std::vector<SSolverFailure> ReadSolverFailures()
{
  std::vector<SSolverFailure> failures;
  int count = 0;
  if (ModelAPI_Failure(0, &count, nullptr, nullptr, 0) != 0)
    return failures;
  for (int n = 0; n < count; ++n) {
    SSolverFailure failure;
    char path[4096] = {};
    if (ModelAPI_Failure(n, nullptr, &failure.data, path, sizeof path) > 8)
      continue;
    failure.path = path;
    failures.push_back(std::move(failure));
  }
  return failures;
}

std::string GetSolverFailureText(const SSolverFailure& failure)
{
  for (const SFailureText& text : kFailureTexts)
    if (text.reason == failure.data.reason)
      return text.english(failure);
  return "The solver reported a failure of kind " + std::to_string(failure.data.reason) + ".";
}

std::string GetSolverFailureMessage(int code, const std::vector<SSolverFailure>& failures)
{
  std::vector<std::string> said;
  for (const SSolverFailure& failure : failures) {
    const std::string text = GetSolverFailureText(failure);
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      const std::string sentence = text.substr(at, end - at);
      if (!sentence.empty() && std::find(said.begin(), said.end(), sentence) == said.end())
        said.push_back(sentence);
      at = end + 1;
    }
  }
  std::string message = "Problem not solved!\n" + GetSolverCodeText(code) + ".";
  for (const std::string& sentence : said)
    message += "\n" + sentence;
  return message;
}

std::string GetBlockReadFailureMessage(const SResultReadFailure& failure)
{
  std::string message = "The results of the solve could not be read: the envelopes were not formed.";
  if (failure.kind != SResultReadFailure::kNone)
    message += std::string("\nThe solver refused the results of ") +
               (failure.kind == SResultReadFailure::kNode ? "node " : "element ") +
               std::to_string(failure.number) + ": " + GetSolverCodeText(failure.code) + ".";
  return message;
}
