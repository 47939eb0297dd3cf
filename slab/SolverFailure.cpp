#include "slab/SolverFailure.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "filters/FilterTarq.h"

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

// The library's report lines with numbers in them: its own printf form
// (in its code page), and the same in English with the same conversions.
struct SReportLine {
  const char* library;
  const char* english;
  int numbers; // leading integers, before an optional word
  bool word;   // a final word (a freedom's name) after them
};

constexpr SReportLine kReportLines[] = {
    {"Matrice di rigidezza singolare.", "The stiffness matrix is singular.", 0, false},
    {"Nodo %d - G.d.L. %63s", "Nothing holds node %d in %s.", 1, true},
    {"Nodo %d - G.d.L.", "Nothing holds node %d.", 1, false},
    {"Controllare vincoli e le propriet\xE0 del materiale.",
     "Check the supports and the material properties.", 0, false},
    {"Controllare i carichi, i vincoli e le propriet\xE0 del materiale.",
     "Check the loads, the supports and the material properties.", 0, false},
    {"Soluzione non finita nel caso di carico %d.", "The solution of load case %d is not a finite number.", 1,
     false},
    {"Memoria insufficiente: %d equazioni, %d casi di carico.",
     "Not enough memory: %d equations, %d load cases.", 2, false},
    {"Beam %d: elemento non calcolabile.", "Beam %d cannot be computed.", 1, false},
    {"Plate %d: elemento non calcolabile.", "Plate %d cannot be computed.", 1, false},
    {"Brick %d: elemento non calcolabile.", "Brick %d cannot be computed.", 1, false},
    {"Element %d: elemento non calcolabile.", "Element %d cannot be computed.", 1, false},
    {"Link %d non valido.", "Link %d is not valid.", 1, false},
    {"Link %d su un nodo legato.", "Link %d acts on a tied node.", 1, false},
    {"Nodi legati fuori dallo schema della matrice.", "Tied nodes lie outside the stiffness matrix.", 0,
     false},
    {"Nodo %d non sul lato dei nodi %d e %d.", "Node %d is not on the edge of nodes %d and %d it is tied to.",
     3, false},
    {"Nodo %d legato ai nodi %d e %d, che non sono gli estremi del lato di una piastra.",
     "Node %d is tied to nodes %d and %d, which are not the ends of a plate's edge.", 3, false},
    {"Nodo %d legato al lato dei nodi %d e %d con uno spostamento imposto o un vincolo in assi propri.",
     "Node %d is tied to the edge of nodes %d and %d and has an imposed displacement or a restraint in axes "
     "of its "
     "own.",
     3, false},
    {"Nodo %d vincolato dove il lato dei nodi %d e %d a cui \xE8 legato si muove.",
     "Node %d is restrained where the edge of nodes %d and %d it is tied to moves.", 3, false},
    {"File dei risultati troppo grande: %lld byte (al massimo %lld).",
     "The result file would be too large: %lld bytes (at most %lld).", -2, false},
};

// A line the library printed in one of the forms above, said in English;
// empty when it is none of them.
std::string TranslateNumbered(const std::string& line)
{
  for (const SReportLine& form : kReportLines) {
    const std::string pattern = std::string(form.library) + "%n";
    long long big[2] = {};
    int small[3] = {};
    char word[64] = {};
    int used = -1;
    if (form.numbers < 0)
      std::sscanf(line.c_str(), pattern.c_str(), &big[0], &big[1], &used);
    else if (form.word)
      std::sscanf(line.c_str(), pattern.c_str(), &small[0], word, &used);
    else if (form.numbers == 0)
      std::sscanf(line.c_str(), pattern.c_str(), &used);
    else if (form.numbers == 1)
      std::sscanf(line.c_str(), pattern.c_str(), &small[0], &used);
    else if (form.numbers == 2)
      std::sscanf(line.c_str(), pattern.c_str(), &small[0], &small[1], &used);
    else
      std::sscanf(line.c_str(), pattern.c_str(), &small[0], &small[1], &small[2], &used);
    if (used != int(line.size()))
      continue;
    char text[512];
    if (form.numbers < 0)
      std::snprintf(text, sizeof text, form.english, big[0], big[1]);
    else if (form.word)
      std::snprintf(text, sizeof text, form.english, small[0], word);
    else
      std::snprintf(text, sizeof text, form.english, small[0], small[1], small[2]);
    return text;
  }
  return {};
}

// The library's line on a file it could not write: `Scrittura del file
// [dei risultati ]"path" fallita[: cause].`, the cause being the C
// library's English text.
std::string TranslateFailedWrite(const std::string& line)
{
  static const struct {
    const char* prefix;
    const char* subject;
  } kinds[] = {{"Scrittura del file dei risultati \"", "The result file "},
               {"Scrittura del file \"", "The file "}};
  for (const auto& kind : kinds) {
    if (line.rfind(kind.prefix, 0) != 0)
      continue;
    const size_t from = std::strlen(kind.prefix);
    const size_t close = line.rfind("\" fallita");
    if (close == std::string::npos || close < from)
      return {};
    const std::string path = line.substr(from, close - from);
    std::string rest = line.substr(close + 9);
    if (!rest.empty() && rest.back() == '.')
      rest.pop_back();
    std::string cause;
    if (rest.rfind(": ", 0) == 0)
      cause = rest.substr(2);
    else if (!rest.empty())
      return {};
    return kind.subject + path + " could not be written" + (cause.empty() ? "" : ": " + cause) + ".";
  }
  return {};
}

// The library's lines on the image in memory that a solve in blocks keeps
// its results in: `Scrittura dell'immagine dei risultati in memoria
// fallita[: cause].`, or `Immagine dei risultati in memoria non
// disponibile: cause.`. The system counts the image as a file: past the
// process's file size limit it is refused as "File too large", which the
// library says with the limit beside it.
std::string TranslateImageLine(const std::string& line)
{
  static const std::string written = "Scrittura dell'immagine dei risultati in memoria fallita",
                           made = "Immagine dei risultati in memoria non disponibile: ",
                           limit = "File too large (limite di dimensione dei file del processo).";
  if (line == written + ".")
    return "The results held in memory could not be written.";
  if (line == written + ": " + limit)
    return "The results held in memory could not be written: they passed the file-size limit of this "
           "process (ulimit -f).";
  for (const std::string* prefix : {&written, &made}) {
    const std::string start = *prefix == written ? written + ": " : made;
    if (line.size() <= start.size() + 1 || line.rfind(start, 0) != 0 || line.back() != '.')
      continue;
    const std::string cause = line.substr(start.size(), line.size() - start.size() - 1);
    // A cause of the C library's has no parenthesis: anything else is a
    // line this program does not know.
    if (cause.find('(') != std::string::npos)
      return {};
    return (*prefix == written ? "The results held in memory could not be written: "
                               : "No image of the results could be made in memory: ") +
           cause + ".";
  }
  return {};
}

} // namespace

std::string GetSolverCodeText(int code)
{
  for (const SCodeText& entry : kCodeTexts)
    if (entry.code == code)
      return entry.text;
  return "The solver answered code " + std::to_string(code);
}

std::string GetSolverReportReason(const std::string& report)
{
  // Only what follows the library's error mark: its progress lines say
  // nothing of why a solve failed.
  const size_t first = report.find("ERRORE:");
  if (first == std::string::npos)
    return {};
  std::vector<std::string> said;
  size_t at = first;
  while (at < report.size()) {
    const size_t end = report.find_first_of("\r\n", at);
    const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? report.size() : end + 1;
    std::string english = TranslateFailedWrite(line);
    if (english.empty())
      english = TranslateImageLine(line);
    if (english.empty())
      english = TranslateNumbered(line);
    if (!english.empty() && std::find(said.begin(), said.end(), english) == said.end())
      said.push_back(english);
  }
  std::string reason;
  for (const std::string& sentence : said)
    reason += (reason.empty() ? "" : "\n") + sentence;
  return reason;
}

std::string GetSolverFailureMessage(int code, const std::string& report)
{
  const std::string reason = GetSolverReportReason(report);
  return "Problem not solved!\n" + GetSolverCodeText(code) + "." + (reason.empty() ? "" : "\n" + reason);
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
