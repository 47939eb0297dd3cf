// The solver library's answers said in the slab window's English: its
// reports as it prints them (code page 1252, lines after "ERRORE:") give
// English sentences, and nothing Italian reaches the window.
#include <gtest/gtest.h>

#include <string>

#include "slab/SolverFailure.h"

namespace {

TEST(SolverFailure, ReportsOfAFailedSolveAreSaidInEnglish)
{
  const struct {
    const char* what;
    int code;
    std::string report;
    std::string message;
  } cases[] = {
      {"a singular matrix, with the freedom nothing holds", 12,
       "\r\nSolutore lineare statico\r\nCalcolo matrice rigidezza\r\nCalcolo termini noti\r\nSoluzione in "
       "corso..."
       "\r\nERRORE:\r\nMatrice di rigidezza singolare.\r\nNodo 17 - G.d.L. DZ",
       "Problem not solved!\nThe problem could not be solved.\nThe stiffness matrix is singular.\n"
       "Nothing holds node 17 in DZ."},
      {"a singular factorisation", 12,
       "\r\nSoluzione in corso...\r\nERRORE:\r\nMatrice di rigidezza singolare.\r\nControllare vincoli e le "
       "propriet\xE0 del materiale.",
       "Problem not solved!\nThe problem could not be solved.\nThe stiffness matrix is singular.\n"
       "Check the supports and the material properties."},
      {"a result file the disk refused", 12,
       "\r\nScrittura risultati\r\nERRORE:\r\nScrittura del file dei risultati "
       "\"/tmp/mirandel-0/x/Mirandel.lsr\" "
       "fallita: No space left on device.",
       "Problem not solved!\nThe problem could not be solved.\n"
       "The result file /tmp/mirandel-0/x/Mirandel.lsr could not be written: No space left on device."},
      {"a result file refused without a cause", 12,
       "\r\nERRORE:\r\nScrittura del file dei risultati \"/a b/R.lsr\" fallita.",
       "Problem not solved!\nThe problem could not be solved.\nThe result file /a b/R.lsr could not be "
       "written."},
      {"another file of the library", 5,
       "\r\nERRORE:\r\nScrittura del file \"/d/graph.txt\" fallita: Permission denied.",
       "Problem not solved!\nA file could not be written.\nThe file /d/graph.txt could not be written: "
       "Permission "
       "denied."},
      // A solve in blocks keeps its results in an image in memory, which
      // the system counts as a file of the process.
      {"the results in memory past the process's file-size limit", 12,
       "\r\nScrittura risultati\r\nERRORE:\r\nScrittura dell'immagine dei risultati in memoria fallita: File "
       "too large (limite di dimensione dei file del processo).",
       "Problem not solved!\nThe problem could not be solved.\nThe results held in memory could not be "
       "written: "
       "they passed the file-size limit of this process (ulimit -f)."},
      {"the results in memory refused for another cause", 12,
       "\r\nERRORE:\r\nScrittura dell'immagine dei risultati in memoria fallita: Input/output error.",
       "Problem not solved!\nThe problem could not be solved.\nThe results held in memory could not be "
       "written: "
       "Input/output error."},
      {"the results in memory refused without a cause", 12,
       "\r\nERRORE:\r\nScrittura dell'immagine dei risultati in memoria fallita.",
       "Problem not solved!\nThe problem could not be solved.\nThe results held in memory could not be "
       "written."},
      {"no image in memory for the results", 12,
       "\r\nERRORE:\r\nImmagine dei risultati in memoria non disponibile: Too many open files.",
       "Problem not solved!\nThe problem could not be solved.\nNo image of the results could be made in "
       "memory: "
       "Too many open files."},
      {"a result file past its largest size", 12,
       "\r\nERRORE:\r\nFile dei risultati troppo grande: 3000000000 byte (al massimo 2147483647).",
       "Problem not solved!\nThe problem could not be solved.\n"
       "The result file would be too large: 3000000000 bytes (at most 2147483647)."},
      {"memory refused", 26, "\r\nERRORE:\r\nMemoria insufficiente: 120000 equazioni, 640 casi di carico.",
       "Problem not solved!\nNot enough memory.\nNot enough memory: 120000 equations, 640 load cases."},
      {"loads past the arithmetic", 12,
       "\r\nERRORE:\r\nSoluzione non finita nel caso di carico 3.\r\nControllare i carichi, i vincoli e le "
       "propriet\xE0 del materiale.",
       "Problem not solved!\nThe problem could not be solved.\nThe solution of load case 3 is not a finite "
       "number.\n"
       "Check the loads, the supports and the material properties."},
      {"a plate without its property", 12, "\r\nERRORE:\r\nPlate 41: elemento non calcolabile.",
       "Problem not solved!\nThe problem could not be solved.\nPlate 41 cannot be computed."},
      {"a tie off its edge", 25, "\r\nERRORE:\r\nNodo 5 non sul lato dei nodi 2 e 9.",
       "Problem not solved!\nA node tie that cannot hold.\nNode 5 is not on the edge of nodes 2 and 9 it is "
       "tied to."},
      {"a held tie on a moving edge", 12,
       "\r\nERRORE:\r\nNodo 8 vincolato dove il lato dei nodi 3 e 4 a cui \xE8 legato si muove.",
       "Problem not solved!\nThe problem could not be solved.\n"
       "Node 8 is restrained where the edge of nodes 3 and 4 it is tied to moves."},
      {"a tie to nodes of no edge", 12,
       "\r\nERRORE:\r\nNodo 1 legato ai nodi 7 e 12, che non sono gli estremi del lato di una piastra.",
       "Problem not solved!\nThe problem could not be solved.\n"
       "Node 1 is tied to nodes 7 and 12, which are not the ends of a plate's edge."},
      {"two reports, said once each", 12,
       "\r\nERRORE:\r\nLink 2 non valido.\r\nERRORE:\r\nLink 2 non valido.\r\nERRORE:\r\nLink 3 su un nodo "
       "legato.",
       "Problem not solved!\nThe problem could not be solved.\nLink 2 is not valid.\nLink 3 acts on a tied "
       "node."},
      // What the program does not know is left to the trace, never shown in
      // Italian; progress lines before an error are no reason.
      {"an error line of another problem", 12,
       "\r\nERRORE:\r\nPropriet\xE0 1 \"argilla\": coesione negativa.\r\nSoluzione non finita al tempo 0.5.",
       "Problem not solved!\nThe problem could not be solved."},
      {"no error report", 12, "\r\nSoluzione in corso...\r\nScrittura risultati",
       "Problem not solved!\nThe problem could not be solved."},
      {"a line that only begins like a known one", 12,
       "\r\nERRORE:\r\nMatrice di rigidezza singolare. Ma non solo.\r\nLink 4 non valido. Altro\r\n"
       "Scrittura dell'immagine dei risultati in memoria fallita: File too large (altro).",
       "Problem not solved!\nThe problem could not be solved."},
      {"a code without a text of its own", 99, "", "Problem not solved!\nThe solver answered code 99."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetSolverFailureMessage(c.code, c.report), c.message);
  }
}

// Every code the slab's calls can receive has English of its own.
TEST(SolverFailure, CodesAreSaidInEnglish)
{
  for (int code :
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 21, 24, 25, 26, 1000, 1006}) {
    const std::string text = GetSolverCodeText(code);
    SCOPED_TRACE(code);
    EXPECT_EQ(text.find("answered code"), std::string::npos) << text;
    for (const char* italian : {"non ", "errat", "file dei", "Problema", "Memoria", "Nessun"})
      EXPECT_EQ(text.find(italian), std::string::npos) << text;
  }
  EXPECT_EQ(GetSolverCodeText(19), "The solver answered code 19");
}

} // namespace
