/*
 * Finds the Italian text of a result code in a fixed table and holds the one text used for codes
 * the table lacks. The lookup does not substitute that text itself: it answers null, so
 * ModelAPI_ErrorString can tell an unlisted code from a listed one. Nothing here changes at run
 * time, so a lookup needs neither a model nor a turn.
 */
#include "solver/core/ApiErrors.h"

namespace Tarq {

// Visible to other files because the included header declares it extern; a const at namespace
// scope is otherwise local to its file.
const char* const kUndefinedErrorText = "Indice di errore non definito";

namespace {

struct Entry {
  int code;
  const char* text;
};

// Texts in code page 1252; the spelling of code 3 is the library's own.
constexpr Entry kTexts[] = {
    {0, "Nessun errore"},
    {1, "Errore sconosciuto"},
    {2, "Modello FEM bloccato dal modello geometrico"},
    {3, "Modello FEM non iniziolizzato"},
    {4, "Caricamento di file errato"},
    {5, "Problema nel salvataggio del file"},
    {6, "Tipo di entit\xE0"
        " non definito"},
    {7, "Indice dell'entit\xE0"
        " errato"},
    {8, "La stringa \xE8"
        " stata troncata"},
    {9, "Attributo non trovato"},
    {10, "Tipo di problema non definito"},
    {11, "Problema non inizializzato"},
    {12, "Problema non risolto"},
    {13, "Apertura fallita del file dei risultati"},
    {14, "Chiusura fallita del file dei risultati"},
    {15, ""},
    {16, "Tipo o indice di propriet\xE0"
         " non definito"},
    {17, "Tipo o indice di loadcase non definito"},
    {26, "Memoria insufficiente"},
    {1000, "Modello FEM gi\xE0"
           " inizializzato"},
    {1001, "Tipo di entit\xE0"
           " geometrica non definito"},
    {1002, "Indice dell'entit\xE0"
           " geometrica errato"},
    {1003, "Numero di vertici nel loop errato"},
    {1004, "Nessun vertice definito"},
    {1005, "Nessuna regione definita"},
    {1006, "Modello FEM non inizializzato"},
    {1007, "Mesh non generata nella regione"},
    {1008, "Indice di nodo della mesh non valido"},
    {1009, "Indice di elemento della mesh non valido"},
    {1010, "Indice di propriet\xE0"
           " geometrica invalido"},
    {1011, "Estremi del contorno non corretti"},
    {1012, "Numero di nodi di contorno non corretto"},
    {1013, "Spaziatura non corretta"},
    {1014, "Loop non valido"},
    {1015, "Coordinata di vertice duplicato"},
    {2000, "Nessun contorno nella regione"},
    {2001, "Un contorno della regione si interseca con se stesso"},
    {2002, "Il contorno della regione \xE8"
           " aperto"},
    {2003, "Un vertice isolato \xE8"
           " posto fuori dalla regione"},
};

} // namespace

// A linear search, because the codes leave gaps (26 follows 17, then 1000) and cannot serve as
// positions. The caller must not free the text.
const char* ErrorText(int code)
{
  for (const Entry& e : kTexts)
    if (e.code == code)
      return e.text;
  // Reached by 18 to 25, 1016 and 1017, which the enum names but the table omits.
  return nullptr;
}

} // namespace Tarq
