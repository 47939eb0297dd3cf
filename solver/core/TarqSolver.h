// TarqSolver: the exported functions and records of the solver library.
// Every function returns an int32 result code, 0 for success; the texts of
// the codes come from ModelAPI_ErrorString. Texts that cross the boundary
// are in code page 1252.
//
// Threads. The library keeps one model (and one geometric model) per
// process, and runs every export on the caller's thread. The exports that
// read or change the models or their results take turns: one called while
// another runs on a second thread waits until that one returns (a solve
// too: it then begins once the running one has ended), so that none sees
// the other's work half done. ModelAPI_Version, ModelAPI_ErrorString and
// the registrations (ModelAPI_StdOut, ModelAPI_PrintStream,
// ModelAPI_StopProcess, ModelAPI_ProcessProgress, ModelAPI_SolveProgress)
// never wait: a stop function registered or cleared during a solve is
// asked from its next poll. The registered output, stop and solve progress
// functions are called on the thread of the export that runs; an export
// called from inside them answers 24 (busy) and does nothing. The block
// function of ModelAPI_SolveProblemInBlocks is called the same way; only
// the result queries answer from inside it. The turns
// keep the library's memory sound; a host whose threads build or read one
// model at the same time still gets the calls in whatever order its
// threads make them, so the program keeps to one thread.
//
// Arguments. Every count and position is checked before anything is
// allocated or changed: entities of one type (nodes, beams, plates, bricks,
// link slots) at most 10,000,000; load and freedom cases at most 100,000;
// points of a value table and intervals of the time list at most
// 10,000,000. The checks come in this order: the geometric lock (2, for the
// functions that change the model), the model (3), the entity type (6), the
// entity index (7), then each function's own. A refused call changes
// nothing. Pointers must not be null unless a comment says otherwise; a
// query writes each output given, and one given no output at all answers 1
// (the result functions 15). A null pointer answers 1 ("Errore
// sconosciuto"), 15 in the result functions, 7 for an element's node list,
// 1002 for a vertex record, and for a path the code of a file that cannot
// be read or written (4, 5, 12 a solve's, 13 a result file's);
// MeshAPI_GetBoundaryConnection's count and NeumannAPI_GetData's record
// null answer 1 (C++ callers may pass them by reference through the
// overloads at the end of this file). Functions kept for callers of
// the interface that do nothing (GeoAPI_SetLink, GeoAPI_SetNameProperty,
// MeshAPI_Smooth, MeshAPI_Init, MeshAPI_Build, ModelAPI_AttrTable,
// ModelAPI_LinkEquation) answer 1.
//
// Codes and the texts ModelAPI_ErrorString gives them:
//    0 "Nessun errore"                       success
//    1 "Errore sconosciuto"                  a null pointer, values a kind cannot hold
//    2 "Modello FEM bloccato dal modello geometrico"  the geometric side holds the model
//    3 "Modello FEM non iniziolizzato"       no model
//    4 "Caricamento di file errato"          a file that cannot be read
//    5 "Problema nel salvataggio del file"   a file that cannot be written
//    6 "Tipo di entità non definito"         an entity type
//    7 "Indice dell'entità errato"           an entity index, a count past its cap
//    8 "La stringa è stata troncata"         a name cut to the buffer, too many beam stations
//    9 "Attributo non trovato"               no attribute matches
//   10 "Tipo di problema non definito"       a problem kind, or none attached
//   11 "Problema non inizializzato"          a solve without a problem
//   12 "Problema non risolto"                a solve that failed
//   13 "Apertura fallita del file dei risultati"  no result file open, or one that does not open
//   14 "Chiusura fallita del file dei risultati"  no result file to close
//   15 ""                                    (empty) a result block, quantity or output not there
//   16 "Tipo o indice di proprietà non definito"  a property, an attribute kind, a material code
//   17 "Tipo o indice di loadcase non definito"   a load, freedom or result case
//   26 "Memoria insufficiente"               not enough memory: an allocation refused anywhere
//                                            in a solve (its arrays, the factorisation, the
//                                            results) or in any other export; a solve that
//                                            answers it takes away its result files as 12 does
// Codes without a text of their own (ModelAPI_ErrorString answers -1 with
// "Indice di errore non definito", as for any code not listed):
//   18 a plate result label the lists do not hold
//   19 a coordinate system that cannot be defined
//   20 a coordinate-system type
//   21 an attribute to remove not found
//   22 a value-table kind
//   23 a value table the model does not hold
//   24 busy: called from inside the library's call of an output or stop function
//   25 a node tie that cannot hold (ModelAPI_AddTie)
// The geometric side:
//   1000 "Modello FEM già inizializzato"     a model of ModelAPI_Init or ModelAPI_Load is set
//   1001 "Tipo di entità geometrica non definito"
//   1002 "Indice dell'entità geometrica errato"
//   1003 "Numero di vertici nel loop errato"
//   1004 "Nessun vertice definito"
//   1005 "Nessuna regione definita"
//   1006 "Modello FEM non inizializzato"      no generated model
//   1007 "Mesh non generata nella regione"
//   1008 "Indice di nodo della mesh non valido"
//   1009 "Indice di elemento della mesh non valido"
//   1010 "Indice di proprietà geometrica invalido"
//   1011 "Estremi del contorno non corretti"
//   1012 "Numero di nodi di contorno non corretto"
//   1013 "Spaziatura non corretta"
//   1014 "Loop non valido"
//   1015 "Coordinata di vertice duplicato"
//   1016 (no text) a loop index
//   1017 (no text) a geometric attribute not accepted
//   2000 "Nessun contorno nella regione"
//   2001 "Un contorno della regione si interseca con se stesso"
//   2002 "Il contorno della regione è aperto"
//   2003 "Un vertice isolato è posto fuori dalla regione"
//
// Languages. A C (C11) caller includes this header as a C++ one does: the
// records are plain structs there, bool is C's, and the parts only C++ has
// (the records' constructors, the reference forms of two exports) stand
// behind __cplusplus.
#pragma once

#include <stdint.h>
#if !defined(__cplusplus)
#include <assert.h>
#include <stdbool.h>
#endif

#if defined(__cplusplus)
#define TARQ_LINKAGE extern "C"
#else
#define TARQ_LINKAGE extern
#endif
#if defined(TARQ_BUILDING_LIBRARY)
#define TARQ_API TARQ_LINKAGE __attribute__((visibility("default")))
#define TARQ_RECORD __attribute__((visibility("default")))
#else
#define TARQ_API TARQ_LINKAGE
#define TARQ_RECORD
#endif

typedef void (*TarqOutputFunction)(const char* text);
typedef bool (*TarqStopFunction)(void);
typedef bool (*TarqProgressFunction)(int, int*, char*, int);
typedef void (*TarqSolveProgressFunction)(int done, int total);
// Called after each block of load cases of ModelAPI_SolveProblemInBlocks
// is solved, with the model's first case of the block and its count.
// While it runs, the result queries (ModelAPI_IsOpenResultFile,
// ModelAPI_NumResultCase, ModelAPI_ResultCaseData, ModelAPI_NodeResult,
// ModelAPI_PlateResult, ModelAPI_PlateResultValid, ModelAPI_PlateVIDLabel,
// ModelAPI_BrickResult, ModelAPI_BrickResultValid,
// ModelAPI_BrickResultLabel and the ModelAPI_Beam... result queries)
// answer for the block's cases exactly as for a result file written by
// ModelAPI_SolveProblem and opened after ModelAPI_SetResultCases(firstCase,
// caseCount): case index 0..caseCount-1 is the model's case firstCase +
// index, its values bit for bit the file's. Every other export answers 24
// from inside it. Answer 0 to go on, any other value to stop the solve.
typedef int (*TarqResultBlockFunction)(int firstCase, int caseCount);
// Called for each load case of ModelAPI_SolveProblemForPlates, in the order
// of the cases, with the model's case and, valid while it runs:
// nodeValues, six doubles a node of the model (in its order), the node's
// values as ModelAPI_NodeResult(node, 0, kase) gives them from a result
// file; nodeMoments, three a node, the plates' bending moments xx, yy and
// xy in global axes smoothed at the node (values 0, 1 and 3 of a corner's
// row of ModelAPI_PlateResult(plate, 3, -1, 1, kase, 3, 0) at that node),
// 0 at a node of no plate; plateMeans, three a plate, the plate's mean of
// the same moments (values 0, 1 and 3 of its kind 1 row). Every value is
// bit for bit the one the queries give from a result file of the solve.
// context is the caller's pointer given to the solve, handed back as it
// came. Every export answers 24 from inside it. Answer 0 to go on, any
// other value to stop the solve.
typedef int (*TarqPlateCaseFunction)(int kase, const double* nodeValues, const double* nodeMoments,
                                     const double* plateMeans, void* context);

// ---------------------------------------------------------------- lifecycle

// Deletes the current model and creates an empty one with the coordinate
// system "Global XYZ" and the freedom case "Freedom Case 1"; 2 while the
// geometric side holds the model.
TARQ_API int ModelAPI_Init(void);
// Deletes the model (0 also when there was none); 2 while the geometric
// side holds it.
TARQ_API int ModelAPI_Close(void);
// 0 with a model, 3 without, 2 while the geometric model holds the lock.
TARQ_API int ModelAPI_IsValid(void);
// Writes 0, 6 and 0 into the outputs given (each may be null); 1 with none.
TARQ_API int ModelAPI_Version(int* major, int* minor, int* release);
// Copies the text of a code into buffer (length bytes, the terminating
// zero included); a text that does not fit is cut to length - 2
// characters. Nothing is written when length is 0 or less or buffer is
// null. Answers 0 for a listed code and for -1, and -1 with the text
// "Indice di errore non definito" for a code without a text.
TARQ_API int ModelAPI_ErrorString(int code, char* buffer, int length);

// ---------------------------------------------------------- registrations

// The function that receives every text the solver writes (null: none).
// The registrations answer 0.
TARQ_API int ModelAPI_StdOut(TarqOutputFunction function);
TARQ_API int ModelAPI_PrintStream(TarqOutputFunction function);
// Asked before each element of an assembly, and through every stage of
// MeshAPI_BuildAll (see there); true stops the analysis or the mesh.
TARQ_API int ModelAPI_StopProcess(TarqStopFunction function);
// Kept but never called; answers 1.
TARQ_API int ModelAPI_ProcessProgress(TarqProgressFunction function);
// The function told how far a linear static solve (ModelAPI_SolveProblem,
// ModelAPI_SolveProblemInFiles, ModelAPI_SolveProblemInBlocks,
// ModelAPI_SolveProblemForPlates) has come, each time its count grows: done
// of total, total twice the load cases: a case counts once when its
// displacements are solved and once when its results are formed. Called on
// the thread of the export that solves, between the stop function's
// questions (null: none). Answers 0.
TARQ_API int ModelAPI_SolveProgress(TarqSolveProgressFunction function);

// ----------------------------------------------------------------- failures
//
// An export that fails tells its output function why: the error mark
// "\r\nERRORE:" and Italian lines. What those lines say is kept as data as
// well, one record a failure, for a host to read and say in its own words.
// Every export that works on the models (not the version, the texts of the
// codes, the registrations nor ModelAPI_Failure itself) begins with no
// failure kept, and keeps none when it answers 0; the records hold the code
// it answered. They are the process's, as the model is: with two threads
// calling, those of the call that ran last. A linear static solve
// (ModelAPI_SolveProblem, ModelAPI_SolveProblemInFiles,
// ModelAPI_SolveProblemInBlocks, ModelAPI_SolveProblemForPlates) that
// answers 12 or 26 keeps one at least.

typedef struct STarqFailure STarqFailure;
struct STarqFailure {
  int32_t reason;      // what failed: one of ModelAPI_Failure... below
  int32_t code;        // the code the export answered
  int32_t entityType;  // 0 node, 1 beam, 2 plate, 3 brick, 4 link; -1 none
  int32_t entity;      // its position from 0; -1 none
  int32_t ends[2];     // the ends of a tied node's side, from 0; -1 none
  int32_t freedom;     // 0-5 DX, DY, DZ, RX, RY, RZ, 6 pore pressure, 7 temperature; -1 none
  int32_t loadCase;    // from 0; -1 none
  int32_t systemError; // the system's error number (errno) of a file or of memory; 0 none
  int32_t count;       // the element's node count (ModelAPI_FailureNoElementKind); 0 else
  int64_t numbers[2];  // equations and load cases (ModelAPI_FailureNoMemory, [0] of
                       // ModelAPI_FailureNoPattern), the bytes and the most a result file
                       // holds (ModelAPI_FailureResultTooLarge); 0 else
  double time;         // the time of ModelAPI_FailureNotFiniteAtTime; 0 else
};
static_assert(sizeof(STarqFailure) == 64, "STarqFailure");

// The reasons, with the lines the output receives (%d numbers from 1).
enum {
  // "Soluzione interrotta su richiesta.": the stop function asked it, or the
  // block or plate case function's answer.
  ModelAPI_FailureStopped = 1,
  // "Matrice di rigidezza singolare." "Controllare vincoli e le proprietà
  // del materiale.": the factorisation or the solution of the system failed.
  ModelAPI_FailureSingular = 2,
  // "Matrice di rigidezza singolare." "Nodo %d - G.d.L. %s": nothing holds
  // the node (entity) in the freedom.
  ModelAPI_FailureSingularAt = 3,
  // "Soluzione non finita nel caso di carico %d." and "Controllare i
  // carichi, i vincoli e le proprietà del materiale.": loadCase.
  ModelAPI_FailureNotFinite = 4,
  // "Soluzione non finita al tempo %.4g.": time.
  ModelAPI_FailureNotFiniteAtTime = 5,
  // "Memoria insufficiente: %d equazioni, %d casi di carico.": numbers; or
  // "Memoria insufficiente." where an allocation was refused with no count
  // at hand (numbers 0). systemError ENOMEM.
  ModelAPI_FailureNoMemory = 6,
  // "Beam|Plate|Brick|Element %d: elemento non calcolabile.": entityType,
  // entity (its collapsed geometry or property cannot be integrated).
  ModelAPI_FailureElement = 7,
  // "Trave|Piastra|Brick %d senza proprietà.": entityType, entity.
  ModelAPI_FailureNoProperty = 8,
  // "Trave|Piastra|Brick %d di %d nodi: nessun elemento per la sua
  // proprietà in questa analisi.": entityType, entity, count.
  ModelAPI_FailureNoElementKind = 9,
  // "Link %d non valido.": entity (type 4).
  ModelAPI_FailureLink = 10,
  // "Link %d su un nodo legato.": entity (type 4).
  ModelAPI_FailureLinkOnTie = 11,
  // "Nodi legati fuori dallo schema della matrice."
  ModelAPI_FailureTiesOutside = 12,
  // A node tie that no longer holds (ModelAPI_AddTie), entity the tied node
  // and ends its side's: "Nodo %d non sul lato dei nodi %d e %d.",
  ModelAPI_FailureTieOffSide = 13,
  // "Nodo %d legato ai nodi %d e %d, che non sono gli estremi del lato di
  // una piastra.",
  ModelAPI_FailureTieNoSide = 14,
  // "Nodo %d legato al lato dei nodi %d e %d con uno spostamento imposto o
  // un vincolo in assi propri.",
  ModelAPI_FailureTieConstrained = 15,
  // "Nodo %d vincolato sul lato dei nodi %d e %d: ogni grado di libertà
  // libero del lato è in un link o ha uno spostamento imposto."
  ModelAPI_FailureTieHeld = 16,
  // "Nessuna equazione da risolvere: ogni grado di libertà è vincolato."
  ModelAPI_FailureNoEquation = 17,
  // "Schema della matrice di rigidezza non costruito: %d equazioni.": numbers[0].
  ModelAPI_FailureNoPattern = 18,
  // "Nessun caso di carico."
  ModelAPI_FailureNoLoadCase = 19,
  // "File dei risultati troppo grande: %lld byte (al massimo %lld).": numbers.
  ModelAPI_FailureResultTooLarge = 20,
  // "Scrittura del file dei risultati \"%s\" fallita[: cause].": the path,
  // systemError.
  ModelAPI_FailureResultWrite = 21,
  // "Scrittura dell'immagine dei risultati in memoria fallita[: cause]." (a
  // solve in blocks): systemError, EFBIG for the process's file size limit.
  ModelAPI_FailureImageWrite = 22,
  // "Immagine dei risultati in memoria non disponibile: cause.": systemError.
  ModelAPI_FailureImageMissing = 23,
  // "Scrittura del file \"%s\" fallita[: cause].": the path, systemError.
  ModelAPI_FailureFileWrite = 24,
  // "Piastra %d: i suoi risultati non danno i momenti ai nodi."
  // (ModelAPI_SolveProblemForPlates): entity (type 2).
  ModelAPI_FailureNoMoments = 25,
  // Refused with 25: "Nodo %d legato al lato di una piastra: non ammette uno
  // spostamento imposto né un vincolo in assi propri." (entity the node),
  ModelAPI_FailureTiedValue = 26,
  // and "Nodo %d legato al lato di una piastra: un link non lo può nominare."
  ModelAPI_FailureTiedLink = 27,
  // "Proprietà %d \"%s\": %s.": a coupled property whose values cannot be
  // used; entityType the property type (2 plate, 3 brick), entity its position.
  ModelAPI_FailureCoupledProperty = 28,
  // "Nessun file dei risultati indicato.": a solve given no path.
  ModelAPI_FailureNoPath = 29,
  // "Elemento %d di tipo %d: nodo o proprieta' non definiti": an element
  // (entityType its family, entity its position, both as the line says
  // them, from 0) naming a node the model does not hold, or no property.
  ModelAPI_FailureElementReferences = 30,
};

// Failure n (from 0) of the last export: count receives how many it kept,
// failure the record, path (length bytes) the file it names, empty when it
// names none, cut as the names of the model queries are (8). Each may be
// null, not all (1); 7 for an n it did not keep when failure or path is
// given. Answers 24 from inside the caller's output or stop function.
TARQ_API int ModelAPI_Failure(int n, int* count, STarqFailure* failure, char* path, int length);

// ----------------------------------------------------------- model building
//
// Entity types: 0 nodes, 1 beams, 2 plates, 3 bricks, 4 links; property
// types: 1 beam, 2 plate, 3 brick. Entities, properties, cases, tables and
// coordinate systems are addressed by their position from 0. Attributes
// take: entity type, entity index, kind code, sub-entity number, case
// number, values, flags and a table argument.

// Replaces the table of a type with count new default entities (links:
// count empty slots); the attributes of the entities replaced go with
// them, so that none passes to the new entity at its position; new nodes
// take the node ties and the links with them. 6 for a type other than 0-4, 7
// for a count below 0 or above 10,000,000.
TARQ_API int ModelAPI_SetNumElement(int type, int count);
// Appends default nodes until the node exists, then sets its coordinates;
// 7 for a node below 0 or at 10,000,000 and past, 1 for null xyz or a
// coordinate that is not a finite number (nothing is appended then). A
// host may append node after node: each append takes a constant time (the
// table grows by half again when full), as does a beam appended by
// ModelAPI_SetElemConnection.
TARQ_API int ModelAPI_SetNodeCoord(int node, double* xyz);
// The element's node positions; beams are appended on demand (up to the
// cap), plates and bricks must exist. 7 when the list is missing, names a
// node the model does not hold yet, or holds a count that no element of
// the type takes (beams 2, or 3 with the reference node; plates 3, 4, 6, 8,
// 9; bricks 4, 6, 8); 6 for a type other than 1-3.
TARQ_API int ModelAPI_SetElemConnection(int type, int element, int count, int* nodes);
// id and index may be null; 6 for a type other than 1-3.
TARQ_API int ModelAPI_AddProperty(int type, int* id, int* index);
// section[11..16] are the dimensions D, B, T, T2, T3, L of sectionType.
// section or material may be null (that part is left as it was), not
// both (1). The same holds for ModelAPI_SetPlateProperty. 16 for a
// property the model does not hold, or a material (128 doubles) whose
// codes are not whole numbers among theirs: material[9] the non-linear
// type 0-1, [10] the yield criterion 0-3; beams [4] 0 or 1 and [8] the
// hardening -1 to 2; plates [13] the analysis -1 to 3; 1 when a value the
// property keeps of either record is not a finite number (a modulus, a
// Poisson's ratio, a density, a thickness, a section constant or
// dimension). The property is then left as it was.
// ModelAPI_SetBrickProperty takes the same record.
TARQ_API int ModelAPI_SetBeamProperty(int property, int unused, int sectionType, double* section,
                                      double* material);
// section[0] the membrane, section[1] the bending thickness.
TARQ_API int ModelAPI_SetPlateProperty(int property, double* section, double* material);
TARQ_API int ModelAPI_SetBrickProperty(int property, double* material);
TARQ_API int ModelAPI_SetNameProperty(int type, int property, const char* name);
// 6 for a type other than 1-3, 7 for an element the model does not hold,
// 16 for a property of the type that the model does not hold yet.
TARQ_API int ModelAPI_SetElementProperty(int type, int element, int property);
// slot 0, 1 or 2 selects which table link of the property is set (16 for
// another slot, or a property the model does not hold); 23 for a table
// the model does not hold, 6 for a type other than 1-3.
TARQ_API int ModelAPI_SetPropertyTable(int type, int property, int slot, int table);
// Appends count load cases "LC1" ... "LCn"; 17 for a negative count or
// one that would pass 100,000 cases.
TARQ_API int ModelAPI_SetNumLoadCase(int count);
// Appends default cases until the case exists; 17 for a case below 0 or at
// 100,000 and past.
TARQ_API int ModelAPI_SetLoadCaseName(int loadCase, const char* name);
// Acceleration x, y, z, reference temperature and table index; 17 for a
// case the model does not hold, 23 for a table index (data[4]) that is not
// a whole number from -1 (none), 1 for an acceleration or reference
// temperature that is not a finite number.
TARQ_API int ModelAPI_SetLoadCaseData(int loadCase, double* data);
// Replaces every freedom case with count cases "FC1" ... "FCn"; 17 for a
// count below 0 or above 100,000.
TARQ_API int ModelAPI_SetNumFreedomCase(int count);
// 17 for a case the model does not hold.
TARQ_API int ModelAPI_SetFreedomName(int freedomCase, const char* name);
// 7 for an index the model does not hold. Not refused while the geometric
// side holds the model (they set the generated model's), as
// ModelAPI_SetPropertyTable, ModelAPI_SetAttribute, ModelAPI_AddTable,
// ModelAPI_SetTimeTable and ModelAPI_SetUnits.
TARQ_API int ModelAPI_SetActiveCoordSys(int* index);
TARQ_API int ModelAPI_SetActiveFreedomCase(int* index);
// A user coordinate system of a type (0-10, else 20) from three points (9
// values; 19 when they define no axes or one is not a finite number, for
// every type); index may be null.
TARQ_API int ModelAPI_AddUCS(int type, double* points, int* index);
// Length, force, pressure, mass, temperature and energy unit codes.
TARQ_API int ModelAPI_SetUnits(int* units);
// A master-slave link (kind 1) between nodes[0] (master) and nodes[1] in
// the freedoms of the mask; link may be the link count to append one (7
// past it). 6 for another kind, 7 for a node the model does not hold, 25
// for a tied node (ModelAPI_AddTie).
TARQ_API int ModelAPI_SetLink(int link, int kind, int* nodes, int freedoms);
// Ties a node to the straight plate side from `first` to `second` that it
// stands on: a corner of smaller plates in the middle of a larger plate's
// side (a hanging node) then follows that side as the larger plate moves,
// and a mesh refined in places stays whole. The node's free freedoms become
// those of the side at its place: DX, DY and RZ linear between the ends;
// DZ the cubic that the ends' deflections and their slopes along the side
// fix (the slope of an end is sy·RX - sx·RY, s the side's direction), the
// slope along the side that cubic's, the slope across it (the turn about
// the side) linear: the edge of the four-node plate. A freedom the ends hold
// counts as still. The side must be level (its ends at one Z), the node on it
// strictly between its ends within 1e-7 of its length. One level only: a
// tied node is no end of a tie, an end is not tied. The linear static
// problem eliminates the tied freedoms as it assembles the system (no
// multiplier rows; the system stays positive definite) and gives the tied
// node the displacements of the side; the other problems refuse a model with
// ties (10). Ties stay until ModelAPI_Init, ModelAPI_Close or new nodes
// (ModelAPI_SetNumElement); ModelAPI_Save writes them (in comment lines,
// which other readers of the format pass over) and ModelAPI_Load reads them
// back. The side must be one of a plate's, between two of its corners, and
// the node a corner of every plate it belongs to (one at least) and of none
// with that side. A restraint of a tied node in global axes holds where the
// side holds still too (every freedom of the ends that the side's value
// there takes is restrained); where the side moves, the solve keeps the
// side's value at the node at nought (one free freedom of the ends follows
// from the others), so that the node and its side stand still together. The
// freedom taken is never one that a link or an enforced value names; where
// every free freedom of the side's value at the node is named by one, the
// solve fails (12, "Nodo N vincolato sul lato ..."). The reactions of a tied
// model (ModelAPI_NodeResult, block 1) are the supports' alone: what a tied
// node's free freedoms carry passes to its side's ends, and a restrained
// tied node carries what it holds its side there with, so that the nodes no
// support holds (tied nodes and ends among them) carry nothing and the
// reactions balance the loads. An enforced value or a restraint in axes of
// its own on a tied node answers 25
// (ModelAPI_AddAttribute, ModelAPI_SetAttribute), as a link naming it
// (ModelAPI_SetLink), each with a line naming the node; one given before the tie fails the solve (12). A solve
// whose tie no longer holds (a node moved off its side or gone, a side no
// longer a plate's) fails (12), each with its text. Codes: 7 for a node the
// model does not hold; 25 for an end named twice, the node on neither, a
// node off its side or its side not level, a side no plate has, a node not
// a corner of its plates or of a plate with the side, a node tied already,
// an end tied, a tied node as an end, or a node a link names. index may be
// null.
TARQ_API int ModelAPI_AddTie(int node, int first, int second, int* index);
// 22 for a kind other than 0-6; 7 for a negative count, one above
// 10,000,000 or missing points; 1 for a point whose x or y is not a
// finite number; index may be null.
TARQ_API int ModelAPI_AddTable(int kind, int count, double* x, double* y, int* index);
// Codes as GeoAPI_SetTimeTable's.
TARQ_API int ModelAPI_SetTimeTable(int count, int* steps, double* increments);
// 6 for an entity type other than 0-3, 7 for an index the model does not
// hold, 16 for a kind with no attribute class; 17 for a load in a load case the model does not hold, a
// restraint in a freedom case it does not hold, or a beam end release in either (-1 there: every freedom
// case); 7 for a restraint, spring or mass in a coordinate system (the table argument) the model does not
// hold (0, the global one, always); 23 for a node temperature or plate edge film naming a value table the
// model does not hold (-1: none); 1 for a kind that keeps values given none, and for values the kind cannot
// hold: a value it keeps that is not a finite number (a load, its place, a support, a prescribed value), a
// node force (kind 5) whose count values[1] is not the number of freedoms of its mask values[0] (1 to 4095),
// a node temperature kind values[0] not 0-4, a beam distributed load direction values[0] not 0-2 or 128-130,
// a plate face load type values[0] not 1 or 2, a plate point load code values[0] not a whole number an int
// holds. 25 for an enforced value or a restraint in a coordinate system of its own on a tied node
// (ModelAPI_AddTie). Beam and plate kinds 0 and 1 (angle and offset) go to the element itself. flags may be
// null where the kind has none; id is not written.
TARQ_API int ModelAPI_AddAttribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                   bool* flags, int table, int* id);
// With the checks of ModelAPI_AddAttribute on the new data: a refused
// change leaves the attribute as it was. 9 when none matches, an element
// the model does not hold among them.
TARQ_API int ModelAPI_SetAttribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                   bool* flags, int table, int unused);
// Removes the entity's first attribute of the kind when it matches; 21
// when there is none, and for the angles and offsets of beams and plates,
// which belong to the element.
TARQ_API int ModelAPI_RemoveAttribute(int entity, int index, int kind, int sub, int loadCase);

// ------------------------------------------------------------ model queries
//
// Names are copied into the caller's buffer of length bytes: at most
// length - 1 characters and a terminating zero (nothing when length is 0
// or less); the result is 8 when the name did not fit whole.

typedef struct SBParamLink SBParamLink;

// 6 for a type other than 0-4.
TARQ_API int ModelAPI_NumElement(int type, int* count);
// 7 for a node the model does not hold.
TARQ_API int ModelAPI_NodeCoord(int node, double* xyz);
// nodes may be null to ask for the count alone; 6 for a type other than
// 1-3, 7 for an element the model does not hold.
TARQ_API int ModelAPI_ElemConnection(int type, int element, int* count, int* nodes);
TARQ_API int ModelAPI_ElementProperty(int type, int element, int* property);
TARQ_API int ModelAPI_NumProperty(int type, int* count);
TARQ_API int ModelAPI_IndexProperty(int id, int* index);
TARQ_API int ModelAPI_NameProperty(int type, int property, char* buffer, int length, int* id);
// kind is always 6; section (20 doubles) and material (128 doubles) are
// the property records.
TARQ_API int ModelAPI_BeamProperty(int property, int* kind, int* sectionType, double* section,
                                   double* material);
TARQ_API int ModelAPI_PlateProperty(int property, double* section, double* material);
TARQ_API int ModelAPI_BrickProperty(int property, double* material);
TARQ_API int ModelAPI_NumLoadCase(int* count);
TARQ_API int ModelAPI_LoadCaseData(int loadCase, char* name, int length, double* data);
TARQ_API int ModelAPI_NumFreedomCase(int* count);
// 10 for a kind with no problem.
TARQ_API int ModelAPI_SetProblem(int kind, int mask);
// Solves the attached problem into the result file at path: 11 without a
// problem, 12 for a null path or a solve that fails (a stop asked among
// them, and a solution that is not a finite number: loads beyond the
// arithmetic's range), 26 for one that found not enough memory (never 12
// then); either takes away the result file it made or rewrote there.
TARQ_API int ModelAPI_SolveProblem(const char* path);
// The load cases the next linear result file holds, written or opened:
// count cases from first (the file's case i is the model's case first + i);
// count 0 sets every case again. Refused while a result file is open, and
// for a slice past the model's cases.
TARQ_API int ModelAPI_SetResultCases(int first, int count);
// Solves the attached linear static problem once (one assembly, one
// factorisation) and writes its results into `files` result files, for a
// model whose results pass one file's limit: file i holds counts[i]
// cases, those after the cases of the files before it, every case of the
// model in all. Each file is then read after ModelAPI_SetResultCases of
// its slice; the model's result cases are left at every case. 17 for
// slices that do not cover the cases, 10 for another kind of problem, 12
// when the solve or a file fails, 26 when it found not enough memory
// (files already written are left to the caller).
TARQ_API int ModelAPI_SolveProblemInFiles(int files, const char* const* paths, const int* counts);
// Solves the attached linear static problem with the stiffness assembled
// and factorised once, and hands its results to `function` a block of load
// cases at a time, in the order of the cases, every case of the model in
// all (whatever ModelAPI_SetResultCases set, which it leaves as it was).
// The cases are solved in blocks of as many as keep their right-hand
// sides, solutions and node forces within budgetBytes (one group of the
// sides the solver solves together at least), and the results of each such
// block are formed and handed over in blocks of as many as keep their
// results within budgetBytes, one case at least; 0 takes 256 MiB. The
// memory the solve takes beyond the factors is thus about twice the
// budget at most. No result
// file is written, and none is open once it has solved or failed to (a
// refused call leaves an open result file as it was). 11 without a problem,
// 10 for another kind of problem, 1 for a null function or a budget below
// 0, 12 for a solve that fails or is stopped (by the stop function or by
// the block function's answer), 26 for one that found not enough memory
// (never 12 then).
TARQ_API int ModelAPI_SolveProblemInBlocks(long long budgetBytes, TarqResultBlockFunction function);
// Solves the attached linear static problem as ModelAPI_SolveProblemInBlocks
// does, but hands `function` every load case's node values and plate
// bending moments (see TarqPlateCaseFunction), with `context`, instead of
// results to query: the element results of each block of cases are formed
// once and the moments taken from them as they are formed; no result file
// is written, and none is open once it has solved or failed to (a refused
// call leaves an open result file as it was). The cases whose moments are
// formed at a time are as many as keep them within budgetBytes (0 takes
// 256 MiB), one at least. 11 without a problem, 10 for another kind of problem, 1 for a
// null function or a budget below 0, 12 for a solve that fails or is
// stopped (by the stop function or by the function's answer) and for a
// plate whose records give no moments at its nodes, 26 for one that found
// not enough memory (never 12 then).
TARQ_API int ModelAPI_SolveProblemForPlates(long long budgetBytes, TarqPlateCaseFunction function,
                                            void* context);
// The result file stays open for the queries below until
// ModelAPI_CloseResultFile, a new solve or a new problem.
// Opens a result file through the attached problem's results (a problem
// not yet run reads it as a file of its own kind), or, with no problem
// attached, through a new reading problem of the kind (0 static, 7 steady
// field, 9 quasi-static, 8 transient heat); *cases (when not null)
// receives the number of the file's result cases. 13 when it does not
// open: a problem not yet run stays without results, and no problem is
// left attached where none was. A file refused, whether it does not open or
// opens but is not a result file of this model and problem (another
// model's, a cut one, not one at all), leaves the result file open before
// open and readable: it is read again from its path.
TARQ_API int ModelAPI_OpenResultFile(const char* path, int kind, int* cases);
// 14 when no result file is open (a second close among them).
TARQ_API int ModelAPI_CloseResultFile(void);
TARQ_API int ModelAPI_IsOpenResultFile(bool* open);
TARQ_API int ModelAPI_NumResultCase(int* count);
// The result functions answer 10 with no problem attached, 13 when no
// result file is open (after ModelAPI_CloseResultFile too), 17 for a case
// the results do not hold, 7 for an element or node that the model or the
// results do not hold (a beam of a model without beams among them), 15 for
// a block, quantity or output buffer that is not there; never 0 with
// nothing written (a count of 0 points is written).
// values holds 8 doubles (a linear file gives 6); 4 when the file no longer
// gives them (cut or changed by another writer while open).
TARQ_API int ModelAPI_NodeResult(int node, int block, int kase, double* values);
// component -1 (every value) to 7, sub-type 0-3, kind 0 (at the points), 1
// (mean), 2 (at the nodes) or 3 (smoothed), surface 0-2; codes may be null.
// values and codes hold 27 points of 8 values (216). A quantity the file
// holds nothing of for the plate answers 0 with 0 points, which the
// program's filter reads as nothing to show.
TARQ_API int ModelAPI_PlateResult(int plate, int selector, int component, int subType, int kase, int kind,
                                  int surface, int* points, int* valuesPerPoint, int* codes, double* values);
// The label of a result case, cut to length - 1 characters (result 8).
TARQ_API int ModelAPI_ResultCaseData(int kase, char* name, int length);
// kind 0-2, sub-type 0-3; values as ModelAPI_PlateResult's (216 doubles),
// and as there 0 points for a quantity the file holds nothing of.
TARQ_API int ModelAPI_BrickResult(int brick, int block, int subType, int kase, int kind, int* points,
                                  int* valuesPerPoint, double* values);
// Beam results compare the case with the model's load cases; positions
// are distances from the beam's first node, six forces per position. The
// caller's buffers hold ModelAPI_MaxBeamStations positions and six times
// as many values: a beam whose stations (the ends, its load stations and
// count uniform ones) pass it answers 8 with no points, writing nothing; a
// beam the file gives nothing for 15.
enum { ModelAPI_MaxBeamStations = 512 };
TARQ_API int ModelAPI_BeamResult(int beam, int block, int kase, int count, int* points, int* valuesPerPoint,
                                 double* positions, double* values);
// The six forces at count given positions (0 to ModelAPI_MaxBeamStations,
// else 15): values holds 6 × count doubles.
TARQ_API int ModelAPI_BeamPosResult(int beam, int block, int kase, int count, double* positions,
                                    double* values);
// The twelve end forces' release flags and values (12 each).
TARQ_API int ModelAPI_BeamEndRelResult(int beam, int kase, bool* released, double* values);
// The displacements at count positions evenly from the first node to the
// second (1 to ModelAPI_MaxBeamStations, else 15; one: the first node):
// local and global each hold 6 × count doubles.
TARQ_API int ModelAPI_BeamDispl(int beam, int kase, int count, double* unused, double* local, double* global);
// At a distance from the first node: local and global hold 6 doubles each.
TARQ_API int ModelAPI_BeamPosDispl(int beam, int kase, double position, double* local, double* global);
// The quantity ids of both blocks, sorted; ids holds one int per element.
TARQ_API int ModelAPI_PlateResultValid(int plate, int* ids, int* count);
TARQ_API int ModelAPI_BrickResultValid(int brick, int* ids, int* count);
// Label n (from 0) of column 0-3 of the selector's list into label (8
// bytes); 18 for a column or label the list does not hold.
TARQ_API int ModelAPI_PlateVIDLabel(int selector, int column, int n, char* label);
// count receives the number of labels of the block's sub-type, label their
// comma-separated list: 21 bytes at most, the terminating zero included.
TARQ_API int ModelAPI_BrickResultLabel(int brick, int block, int subType, int* count, char* label);
// name as the names above; data receives one int, the case's default
// freedom mask.
TARQ_API int ModelAPI_FreedomCaseData(int freedomCase, char* name, int length, int* data);
TARQ_API int ModelAPI_ActiveCoordSys(int* index);
TARQ_API int ModelAPI_ActiveFreedomCase(int* index);
TARQ_API int ModelAPI_Units(int* units);
TARQ_API int ModelAPI_Link(int link, int* kind, int* second, int* third);
// The number of node ties, and a tie's node and side ends (nodes[0..2]; 7
// for a tie the model does not hold).
TARQ_API int ModelAPI_NumTie(int* count);
TARQ_API int ModelAPI_Tie(int tie, int* nodes);
// The first attribute of the kind that matches (sub, case), 9 when there
// is none (id -1). Beam and plate kinds 0 and 1 are the element's own angle
// and offset: their id is the element's index, and an element the model
// does not hold answers 9.
TARQ_API int ModelAPI_AttributeID(int entity, int index, int kind, int sub, int loadCase, int* id);
// values receives the values of the kind's record, at most 14 doubles (a
// node force: its mask, its count and up to 12 components; a restraint:
// the 12 values it holds its freedoms at, 0 where restrained), flags those
// of its record, at most 12 (a restraint: its 12 freedoms, each set where
// it holds it, restrained or at a value; a force, a soil, a pressure and a
// spring's stiffness have none and write none), and table one int, always
// written: the coordinate system of a restraint, spring or mass, -1 for a
// kind that names none. Any of them may be null, not all (1).
TARQ_API int ModelAPI_Attribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                bool* flags, int* table);
// The attribute at position id among the kind's attributes (the id
// ModelAPI_AttributeID gives; beam and plate kinds 0 and 1: the element's
// index), which must belong to entity index, or to any entity when index
// is -1; 9 when there is none at id, it belongs to another entity, or the
// element is one the model does not hold. sub and loadCase receive the
// attribute's sub-entity and case, -1 for a kind without one; values, flags
// and table as ModelAPI_Attribute's.
TARQ_API int ModelAPI_AttributeFromID(int entity, int index, int kind, int id, int* sub, int* loadCase,
                                      double* values, bool* flags, int* table);
// No table access is offered: answers 1.
TARQ_API int ModelAPI_AttrTable(int, int, int*, int**, int);
TARQ_API int ModelAPI_LinkEquation(int, SBParamLink*, SBParamLink**, int*);
// Writes the element graph (option 0 adjacency lists, 1 pairs) to path;
// 5 when the file cannot be written, once the output has been told the
// path and the system's cause. A file there gets the graph whole or keeps
// what it held (a write the disk refuses leaves no empty or cut file); a
// device or a pipe takes it as it is written.
TARQ_API int ModelAPI_SaveGraph(const char* path, int option);
// Reads a Straus7 text exchange file into the model: its cases replace the
// model's, and its time steps the time list that time-stepping analyses
// walk; the rest is added. 4 for a file that cannot be read, that holds no
// record of the format (an empty file, text of another kind) or that the
// reader refuses: the model and the time list are then left as they were.
TARQ_API int ModelAPI_Load(const char* path, int unused);
// Writes the model as a Straus7 text exchange file, only what
// ModelAPI_Load reads back: 16 for a plate property of no known analysis
// (material[13] not 0-3) or an element without a property, 7 for an
// element naming a node that does not exist or with a node count no record
// holds, 5 for a coordinate that is not a number or a file that cannot be
// written whole. Node ties (ModelAPI_AddTie), which the format has no record
// for, go in comment lines "/NodeTie node first second" (numbers from 1) that
// other readers pass over. The file is written beside the path and renamed over it,
// which must be absent or a regular file: a symbolic link, a device, a
// folder or a pipe there answers 5. On any refusal the file at the path is
// left as it was.
TARQ_API int ModelAPI_Save(const char* path, int unused);

// ------------------------------------------------- geometric model and mesh
//
// Entity types: 0 vertices, 2 regions. Between GeoAPI_Init and GeoAPI_Close
// the ModelAPI_ functions that change a model answer 2, except
// ModelAPI_SetActiveCoordSys, ModelAPI_SetActiveFreedomCase,
// ModelAPI_SetPropertyTable, ModelAPI_SetAttribute, ModelAPI_AddTable,
// ModelAPI_SetTimeTable and ModelAPI_SetUnits, which change the generated
// model (3 before there is one); after a successful MeshAPI_BuildAll the
// ModelAPI_ functions work on the model generated from the mesh.

typedef struct SVertexCoord SVertexCoord;
typedef struct SMeshCoord SMeshCoord;
typedef struct SMeshConnection SMeshConnection;

// 1000 when a finite-element model of ModelAPI_Init is set.
TARQ_API int GeoAPI_Init(void);
// Empties the geometric model; a model of ModelAPI_Init is left alone.
TARQ_API int GeoAPI_Close(void);
// Replaces the time list that time-stepping analyses walk with count
// intervals (steps[i] steps of increments[i]); GeoAPI_Init empties it. 7 for
// a negative count or one above 10,000,000, a missing array, a negative
// step count or an increment not positive and finite: the list is then left
// as it was.
TARQ_API int GeoAPI_SetTimeTable(int count, int* steps, double* increments);
// Replaces the vertices (type 0; their loops go too) or regions (type 2)
// with count new ones; 1002 for a negative count or one above 10,000,000
// vertices or 1,000,000 regions.
TARQ_API int GeoAPI_SetNumElement(int type, int count);
TARQ_API int GeoAPI_NumElement(int type, int* count);
// 1002 for a vertex the model does not hold or a null record, 1 for a
// coordinate that is not a finite number.
TARQ_API int GeoAPI_SetVertexCoord(int vertex, SVertexCoord* coord);
TARQ_API int GeoAPI_VertexCoord(int vertex, SVertexCoord* coord);
// One vertex: an inner vertex of the region (1015 when one there lies at
// its place); more: a loop of the listed vertices, closed when closed != 0.
// 1003 for a count below 1 or above 10,000,000, 1002 for a missing list or
// a vertex the model does not hold, 1014 for a loop that cannot be one.
TARQ_API int GeoAPI_AddLoop2(int region, int count, int* vertices, int closed, int* unused);
// As GeoAPI_AddLoop2 with an open loop when surface is 0; otherwise the
// polygon joins the region's surface: counter-clockwise loops are united
// with it, clockwise ones cut from it (1014 when the result does not close).
TARQ_API int GeoAPI_AddLoop(int region, int count, int* vertices, int surface, int* unused);
// Each region's surface, when changed since, becomes closed boundary loops
// in place of those it made before (MeshAPI_BuildAll does the same).
TARQ_API int GeoAPI_SurfaceToLoop(void);
TARQ_API int GeoAPI_GetRegionLoop(int region, int* loops, int* largest, int* flag);
// vertices (as many as the loop's, GeoAPI_GetRegionLoop's largest at most)
// or kind (1 closed) may be null, not both.
TARQ_API int GeoAPI_GetLoop(int region, int loop, int* unused, int* vertices, int* kind);
// Region properties only (type 2, else 1); id and index may be null.
TARQ_API int GeoAPI_AddProperty(int type, int* id, int* index);
// A plate property (section and material values as ModelAPI_SetPlateProperty
// takes them) that the region property's plates receive; section or
// material may be null (that part keeps its default), not both (1). 1010
// for a property not added, 16 for a material refused as
// ModelAPI_SetPlateProperty refuses it, and 1 for a value not finite there.
TARQ_API int GeoAPI_SetRegionProperty(int property, double* section, double* material);
// Type 2: a region's property (1010 for one not added). There are no
// boundary properties: type 1 answers 1010.
TARQ_API int GeoAPI_SetElementProperty(int type, int element, int property);
// Load cases copied into every generated model, at most 100,000 (17); 17
// for a case not added, 1 for a missing name or data, 23 for a table index
// (data[4]) that is not a whole number from -1, and 1 for another value
// that is not a finite number, as ModelAPI_SetLoadCaseData.
TARQ_API int GeoAPI_AddLoadCase(int* unused);
TARQ_API int GeoAPI_SetLoadCaseName(int loadCase, const char* name);
TARQ_API int GeoAPI_SetLoadCaseData(int loadCase, double* data);
// A value table (kinds 0-6, else 22) copied into every generated model; 7
// and 1 as ModelAPI_AddTable.
TARQ_API int GeoAPI_AddTable(int kind, int count, double* x, double* y, int* index);
// Links a table (23 when it does not exist) to slot 0, 1 or 2 of a region
// property's plate property (16 without one, or for another slot; type 1:
// no boundary properties).
TARQ_API int GeoAPI_SetPropertyTable(int type, int property, int slot, int table);
TARQ_API int GeoAPI_GenerateFem(void);
// The generated model as an exchange file, with the codes of
// ModelAPI_Save (1006 without a generated model).
TARQ_API int GeoAPI_ExportFemModel(const char* path, int unused);
// Reads a geometric text file into the geometric model: 4 for a file that
// cannot be read whole, that does not open with the header line or that
// holds a line of more than 1023 characters; the model is then unchanged.
TARQ_API int GeoAPI_Load(const char* path);
// Kept for callers of the interface: they change nothing and answer 1.
TARQ_API int GeoAPI_SetLink(int, int, int*, int);
TARQ_API int GeoAPI_SetNameProperty(int, int, const char*, int);
// A restraint or load on the geometric model, added to every model generated
// from it: entity 0 vertex (kind 0 freedom: 12 values and flags as
// ModelAPI_AddAttribute's node freedom; 1 force: mask, count, components;
// 2 temperature), 1 boundary (numbered as the loops made them; kind 0
// freedom on all its nodes, ends included), 2 region edge `sub`, counted
// through the region's loops (kind 0 pressure values[0], negative pulls;
// 1 heat flux at the edge's start and end values[0..1], or with `table` 1
// or 2 the flexure flux of a unit shear force along x or y by the region's
// Poisson's ratio; 2 convection and 3 radiation: coefficients at the two
// ends values[0..1], ambient values[2], with flags[0] its value table
// values[3]). 1001 entity type, 1002 index or an edge no loop holds, 1017
// kind. What would load or hold nothing, or hold it elsewhere, is refused:
// 17 for a load in a case not added or a restraint in a freedom case other
// than 0 (generated models have one), 1017 for a restraint in a coordinate
// system other than 0 (they have the global one alone) or a force whose
// component count is not that of the freedoms of its mask (1 to 4095), 23
// for a temperature's table (values[2], -1 none) or a film's (values[3])
// not added, 1 for a load given no values or a restraint no flag set.
TARQ_API int GeoAPI_AddAttribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                 bool* flags, int table);
// Gives new values to the attribute added with the same entity, index and
// kind (and for loads the same case and region edge); the next generated
// model takes them. Codes as GeoAPI_AddAttribute; 9 when there is none, and
// nothing is added then.
TARQ_API int GeoAPI_SetAttribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                 bool* flags, long table);
// Flags: 1 refinement to the vertex spacings, 2 at least two segments a
// boundary, 4 six-node triangles, 8 quadrilaterals (a front of
// quadrilaterals from the rim inwards, then split and smoothed), 16
// eight-node quadrilaterals, 32 quadrilaterals (split only); 1 for any
// other bit. 1005 without a region, 1013 for a mesh of more than 4,000,000
// triangles or 250,000 boundary segments (from the spacings: a region's
// triangles from its area at its smallest spacing and from its boundary
// segments and inner vertices, a boundary one segment at least; refused at
// once, before any work and with the stop function not asked), 1000 while
// a model of ModelAPI_Init or ModelAPI_Load is set. The stop function
// (ModelAPI_StopProcess) is asked in every stage of the build, each time
// 20 ms of its work have passed since it was last asked (before each
// region is refined too, and every 256 points while it is refined): a stop
// answers 1007 and leaves no mesh. The generated model is the geometric side's until GeoAPI_Close,
// also on a road that did not begin with GeoAPI_Init: ModelAPI_Init and the changing ModelAPI_
// functions answer 2 meanwhile.
TARQ_API int MeshAPI_BuildAll(int flags);
TARQ_API int MeshAPI_GetNumCoord(int region, int* count);
TARQ_API int MeshAPI_GetNumElement(int region, int* count);
TARQ_API int MeshAPI_GetCoord(int region, int node, SMeshCoord* coord);
TARQ_API int MeshAPI_GetConnection(int region, int face, SMeshConnection* connection, int global);
TARQ_API int MeshAPI_GetBoundaryNumNode(int vertex1, int vertex2, int* count);
// count holds the number of nodes MeshAPI_GetBoundaryNumNode gave (1012
// for another), nodes as many.
TARQ_API int MeshAPI_GetBoundaryConnection(int vertex1, int vertex2, int* nodes, int* count, int global);
// Kept for callers of the interface: they change nothing and answer 1.
TARQ_API int MeshAPI_Smooth(int, double*);
TARQ_API int MeshAPI_Init(int);
TARQ_API int MeshAPI_Build(int);

// ---------------------------------------------------------------- records

struct TARQ_RECORD SVertexCoord {
  double x, y, z;
  double spacing; // mesh spacing wanted at the vertex
#if defined(__cplusplus)
  SVertexCoord();
  SVertexCoord(double x, double y, double z, double spacing);
  SVertexCoord(const SVertexCoord&) = default;
  SVertexCoord& operator=(const SVertexCoord& other);
#endif
};

struct TARQ_RECORD SMeshCoord {
  double x, y, z;
  int32_t number; // global number of the mesh node, -1 when none
#if defined(__cplusplus)
  SMeshCoord();
  SMeshCoord(const SMeshCoord&) = default;
  SMeshCoord& operator=(const SMeshCoord& other);
#endif
};

struct TARQ_RECORD SMeshConnection {
  int32_t nodes[4]; // the fourth -1 for a triangle
  int32_t marker;
#if defined(__cplusplus)
  SMeshConnection();
  SMeshConnection(const SMeshConnection&) = default;
  SMeshConnection& operator=(const SMeshConnection& other);
#endif
};

// Section constants of the torsion-and-shear analysis.
typedef struct SSteadyData SSteadyData;
struct TARQ_RECORD SSteadyData {
  double Area, I11, I22, J, Xg, Yg, Angle, Xc, Yc, Const, Iwarp;
#if defined(__cplusplus)
  SSteadyData();
  SSteadyData(const SSteadyData&) = default;
  SSteadyData& operator=(const SSteadyData& other);
#endif
};

static_assert(sizeof(SVertexCoord) == 32, "SVertexCoord");
static_assert(sizeof(SMeshCoord) == 32, "SMeshCoord");
static_assert(sizeof(SMeshConnection) == 20, "SMeshConnection");
static_assert(sizeof(SSteadyData) == 88, "SSteadyData");

// Attaches an analysis to the geometric model, replacing the one before:
// code 0 the mesh spacing adapted to a static solve's stress error, 1 the
// section's torsion and shear constants, 2 transient heat over the time
// list of GeoAPI_SetTimeTable, 4 quasi-static over that list (a fracture
// analysis when a region's property is a fracture one); 10 for a code with
// no analysis, 1000 while a model of ModelAPI_Init is set.
TARQ_API int GeoAPI_SetProblem(int code, int unused);
// Runs the attached analysis, results to the path, meshed with the flags of
// the last mesh build (six-node triangles after a section solve). The
// section problem meshes the section in its principal frame and writes
// "~tmpNeumann.shr" in the folder of the path (the current directory when
// the path names no folder). 1000 as GeoAPI_SetProblem, 11 without a
// problem, 12 for a missing path, a model that cannot be analysed (a
// section without area, a time-stepping analysis whose time list holds no
// step), or when meshing or the solve fails; a solve that fails takes away
// the result file it made or rewrote.
TARQ_API int GeoAPI_SolveProblem(const char* path);
// The eleven section constants (zeros before a solve); 1 when the attached
// problem is another.
TARQ_API int NeumannAPI_GetData(SSteadyData* data);

#if defined(__cplusplus)
// The reference forms of MeshAPI_GetBoundaryConnection and
// NeumannAPI_GetData, for C++ callers.
inline int MeshAPI_GetBoundaryConnection(int vertex1, int vertex2, int* nodes, int& count, int global)
{
  return MeshAPI_GetBoundaryConnection(vertex1, vertex2, nodes, &count, global);
}

inline int NeumannAPI_GetData(SSteadyData& data)
{
  return NeumannAPI_GetData(&data);
}
#endif
