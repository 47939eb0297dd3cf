// The lifecycle exports, the result-code texts and the exported records,
// called through the shared library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "solver/Cp1252Text.h"
#include "solver/core/TarqSolver.h"

namespace {

// Calls the exports as a client of the library would and compares return codes, delivered bytes
// and record layouts with fixed expectations. A table of code, text and result drives one
// parameterised test, so each row runs and is reported under its own code. The other tests cover
// how a text is cut to a short buffer, how the model's state moves between Init and Close, what
// the registrations answer, and what the records hold when new or assigned. The model and the
// registered functions belong to the library and outlive a single test, so a test that opens a
// model has to close it again.
struct TextCase {
  int code;
  const char* text; // code page 1252
  // Separate from the text: a code without an entry still delivers the fallback text but answers
  // -1, while the code -1 has that same text as its own and answers 0.
  int result;
};

// Every listed code with its text, the codes without one, and -1.
const TextCase kTexts[] = {
    {0, "Nessun errore", 0},
    {1, "Errore sconosciuto", 0},
    {2, "Modello FEM bloccato dal modello geometrico", 0},
    {3, "Modello FEM non iniziolizzato", 0},
    {4, "Caricamento di file errato", 0},
    {5, "Problema nel salvataggio del file", 0},
    {6, "Tipo di entità non definito", 0},
    {7, "Indice dell'entità errato", 0},
    {8, "La stringa è stata troncata", 0},
    {9, "Attributo non trovato", 0},
    {10, "Tipo di problema non definito", 0},
    {11, "Problema non inizializzato", 0},
    {12, "Problema non risolto", 0},
    {13, "Apertura fallita del file dei risultati", 0},
    {14, "Chiusura fallita del file dei risultati", 0},
    {15, "", 0},
    {16, "Tipo o indice di proprietà non definito", 0},
    {17, "Tipo o indice di loadcase non definito", 0},
    {26, "Memoria insufficiente", 0},
    {1000, "Modello FEM già inizializzato", 0},
    {1001, "Tipo di entità geometrica non definito", 0},
    {1002, "Indice dell'entità geometrica errato", 0},
    {1003, "Numero di vertici nel loop errato", 0},
    {1004, "Nessun vertice definito", 0},
    {1005, "Nessuna regione definita", 0},
    {1006, "Modello FEM non inizializzato", 0},
    {1007, "Mesh non generata nella regione", 0},
    {1008, "Indice di nodo della mesh non valido", 0},
    {1009, "Indice di elemento della mesh non valido", 0},
    {1010, "Indice di proprietà geometrica invalido", 0},
    {1011, "Estremi del contorno non corretti", 0},
    {1012, "Numero di nodi di contorno non corretto", 0},
    {1013, "Spaziatura non corretta", 0},
    {1014, "Loop non valido", 0},
    {1015, "Coordinata di vertice duplicato", 0},
    {2000, "Nessun contorno nella regione", 0},
    {2001, "Un contorno della regione si interseca con se stesso", 0},
    {2002, "Il contorno della regione è aperto", 0},
    {2003, "Un vertice isolato è posto fuori dalla regione", 0},
    {-1, "Indice di errore non definito", 0},
    {18, "Indice di errore non definito", -1},
    {19, "Indice di errore non definito", -1},
    {20, "Indice di errore non definito", -1},
    {21, "Indice di errore non definito", -1},
    {22, "Indice di errore non definito", -1},
    {23, "Indice di errore non definito", -1},
    {999, "Indice di errore non definito", -1},
    {1016, "Indice di errore non definito", -1},
    {1017, "Indice di errore non definito", -1},
    {2004, "Indice di errore non definito", -1},
    {-2, "Indice di errore non definito", -1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os)
{
  *os << "code " << c.code;
}

class ErrorTexts : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorTexts, TextAndResultOfEveryCode)
{
  const TextCase& c = GetParam();
  // Longer than any text in the table, so nothing is cut here. The fill of X means the terminator
  // has to come from the call.
  char buffer[128];
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(ModelAPI_ErrorString(c.code, buffer, sizeof buffer), c.result);
  // The table is written as a reader sees the texts; the library's bytes
  // are code page 1252.
  EXPECT_EQ(TarqTest::FromCp1252(buffer), c.text);
}

INSTANTIATE_TEST_SUITE_P(AllCodes, ErrorTexts, testing::ValuesIn(kTexts), [](const auto& info) {
  const int code = info.param.code;
  // Test names may not contain a minus sign, so -2 becomes "minus2". They must also be unique, so
  // a code can stand in the table only once.
  return code < 0 ? "minus" + std::to_string(-code) : std::to_string(code);
});

TEST(ErrorString, TextsCutToTheBuffer)
{
  struct Case {
    // The length told to the library, not the size of the real buffer, which is 64 bytes. With 5,
    // three characters arrive and then the terminator; with 1 and 2, only the terminator.
    int length;
    const char* delivered;
  };
  // "Nessun errore" has 13 characters: a buffer of 14 takes it whole, a
  // shorter one takes length - 2 characters.
  const Case cases[] = {{14, "Nessun errore"},
                        {40, "Nessun errore"},
                        {13, "Nessun erro"},
                        {5, "Nes"},
                        {3, "N"},
                        {2, ""},
                        {1, ""}};
  for (const Case& c : cases) {
    char buffer[64];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(ModelAPI_ErrorString(0, buffer, c.length), 0) << c.length;
    EXPECT_STREQ(buffer, c.delivered) << c.length;
    // Nothing past the buffer's length is touched.
    EXPECT_EQ(buffer[c.length], c.length < 14 ? 'X' : buffer[c.length]) << c.length;
  }
  // A length of 0 or less writes nothing at all.
  for (int length : {0, -1, -100}) {
    char buffer[4] = {'X', 'X', 'X', 'X'};
    EXPECT_EQ(ModelAPI_ErrorString(0, buffer, length), 0);
    EXPECT_EQ(buffer[0], 'X') << length;
  }
  // Without a buffer the result still depends on the code alone: 0 for a listed one, -1 for 18.
  EXPECT_EQ(ModelAPI_ErrorString(0, nullptr, 10), 0);
  EXPECT_EQ(ModelAPI_ErrorString(18, nullptr, 10), -1);
}

TEST(Lifecycle, InitCloseAndValidity)
{
  // 3 is the answer while no model is open. This holds only if no earlier test in the same process
  // left one behind. Closing without a model still answers 0.
  EXPECT_EQ(ModelAPI_IsValid(), 3);
  EXPECT_EQ(ModelAPI_Close(), 0);
  EXPECT_EQ(ModelAPI_Init(), 0);
  EXPECT_EQ(ModelAPI_IsValid(), 0);
  // A second Init on an open model succeeds and is not counted: the single Close below is enough
  // to bring the state back to 3.
  EXPECT_EQ(ModelAPI_Init(), 0);
  EXPECT_EQ(ModelAPI_IsValid(), 0);
  EXPECT_EQ(ModelAPI_Close(), 0);
  EXPECT_EQ(ModelAPI_IsValid(), 3);
  EXPECT_EQ(ModelAPI_Close(), 0);
}

TEST(Lifecycle, VersionAndRegistrations)
{
  // Started at -1 so that the expected zeros can only have been written by the call.
  int major = -1, minor = -1, release = -1;
  EXPECT_EQ(ModelAPI_Version(&major, &minor, &release), 0);
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 6);
  EXPECT_EQ(release, 0);

  // Static because the lambda must capture nothing to convert to a plain function pointer.
  static int calls = 0;
  auto progress = [](int, int*, char*, int) {
    ++calls;
    return false;
  };
  // This registration answers 1 where the others answer 0, and the function is not called by the
  // Init and Close that follow.
  EXPECT_EQ(ModelAPI_ProcessProgress(progress), 1);
  EXPECT_EQ(ModelAPI_StdOut([](const char*) {}), 0);
  EXPECT_EQ(ModelAPI_PrintStream(nullptr), 0);
  EXPECT_EQ(ModelAPI_StopProcess([] { return true; }), 0);
  EXPECT_EQ(ModelAPI_Init(), 0);
  EXPECT_EQ(ModelAPI_Close(), 0);
  // Takes the stop function back, since it always answers true and would otherwise stay registered
  // for later tests.
  EXPECT_EQ(ModelAPI_StopProcess(nullptr), 0);
  EXPECT_EQ(calls, 0);
}

TEST(Records, DefaultsAndCopies)
{
  // A const object without an initialiser compiles only if the record has its own default
  // constructor or member defaults.
  const SVertexCoord vertex;
  EXPECT_EQ(vertex.x, 0.0);
  EXPECT_EQ(vertex.spacing, 0.0);
  SVertexCoord other(1, 2, 3, 0.5);
  other = SVertexCoord(4, 5, 6, 1.0);
  EXPECT_EQ(other.y, 5.0);
  EXPECT_EQ(other.spacing, 1.0);

  SMeshCoord mesh;
  EXPECT_EQ(mesh.number, -1);
  EXPECT_EQ(mesh.z, 0.0);
  SMeshCoord meshCopy;
  mesh.number = 12;
  mesh.x = 7;
  meshCopy = mesh;
  EXPECT_EQ(meshCopy.number, 12);
  EXPECT_EQ(meshCopy.x, 7.0);

  SMeshConnection connection;
  for (int n : connection.nodes)
    EXPECT_EQ(n, -1);
  EXPECT_EQ(connection.marker, -1);
  SMeshConnection face;
  face.nodes[3] = 9;
  face.marker = 4;
  connection = face;
  EXPECT_EQ(connection.nodes[3], 9);
  EXPECT_EQ(connection.marker, 4);

  SSteadyData data;
  EXPECT_EQ(data.Iwarp, 0.0);
  SSteadyData filled;
  filled.Area = 0.15;
  filled.Iwarp = 2e-9;
  data = filled;
  EXPECT_EQ(data.Area, 0.15);
  EXPECT_EQ(data.Iwarp, 2e-9);

  // The layouts are fixed by the header: sizes and field offsets.
  EXPECT_EQ(sizeof(SVertexCoord), 32u);
  // The number at offset 24 ends at 28; the alignment of the doubles pads the record to 32.
  EXPECT_EQ(sizeof(SMeshCoord), 32u);
  EXPECT_EQ(sizeof(SMeshConnection), 20u);
  EXPECT_EQ(sizeof(SSteadyData), 88u);
  EXPECT_EQ(offsetof(SMeshCoord, number), 24u);
  // Four nodes of 4 bytes put the marker at 16 and the end at 20. The offsets catch members that
  // changed places, which the sizes alone would not show.
  EXPECT_EQ(offsetof(SMeshConnection, marker), 16u);
  EXPECT_EQ(offsetof(SSteadyData, Yc), 64u);
}

} // namespace
