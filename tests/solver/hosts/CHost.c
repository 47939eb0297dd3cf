/* A C11 program linked against the solver library: the exports' header as a
 * C compiler reads it, the records' sizes as C lays them out, null where a
 * C caller may pass it, and a section's constants through the C records.
 * Exits 0 when every check holds; argument 1 is a folder to work in. */
#include "solver/core/TarqSolver.h"

#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int failures = 0;

static void Expect(const char* what, int answer, int wanted)
{
  if (answer != wanted) {
    fprintf(stderr, "C host: %s answered %d, not %d\n", what, answer, wanted);
    ++failures;
  }
}

/* A b x h rectangle about the origin in region 0, spacing h / 4. */
static void Rectangle(double b, double h)
{
  const double corners[4][2] = {{-b / 2, -h / 2}, {b / 2, -h / 2}, {b / 2, h / 2}, {-b / 2, h / 2}};
  int loop[4] = {0, 1, 2, 3};
  Expect("GeoAPI_Init", GeoAPI_Init(), 0);
  Expect("GeoAPI_SetNumElement", GeoAPI_SetNumElement(0, 4), 0);
  for (int i = 0; i < 4; ++i) {
    SVertexCoord vertex = {corners[i][0], corners[i][1], 0.0, h / 4};
    Expect("GeoAPI_SetVertexCoord", GeoAPI_SetVertexCoord(i, &vertex), 0);
  }
  Expect("GeoAPI_SetNumElement", GeoAPI_SetNumElement(2, 1), 0);
  Expect("GeoAPI_AddLoop2", GeoAPI_AddLoop2(0, 4, loop, 1, NULL), 0);
}

int main(int argc, char** argv)
{
  if (argc < 2 || chdir(argv[1]) != 0) {
    fprintf(stderr, "C host: no folder to work in\n");
    return 1;
  }
  /* The records as the header gives them to C: its own static assertions
   * hold, and the members lie where C++ puts them. */
  Expect("offset of SMeshCoord.number", (int)offsetof(SMeshCoord, number), 24);
  Expect("offset of SMeshConnection.marker", (int)offsetof(SMeshConnection, marker), 16);
  Expect("offset of SSteadyData.Iwarp", (int)offsetof(SSteadyData, Iwarp), 80);

  int major = -1, minor = -1, release = -1;
  Expect("ModelAPI_Version", ModelAPI_Version(&major, &minor, &release), 0);
  Expect("ModelAPI_Version's minor", minor, 6);
  char text[64];
  Expect("ModelAPI_ErrorString", ModelAPI_ErrorString(1012, text, (int)sizeof text), 0);
  Expect("the text of 1012", strcmp(text, "Numero di nodi di contorno non corretto"), 0);

  /* A meshed rectangle: its bottom boundary's nodes, the count given by
   * address or not at all. */
  Rectangle(2.0, 1.0);
  Expect("MeshAPI_BuildAll", MeshAPI_BuildAll(1), 0);
  int count = 0;
  Expect("MeshAPI_GetBoundaryNumNode", MeshAPI_GetBoundaryNumNode(0, 1, &count), 0);
  int nodes[64];
  if (count < 2 || count > 64) {
    fprintf(stderr, "C host: %d nodes along the bottom\n", count);
    return 1;
  }
  Expect("MeshAPI_GetBoundaryConnection", MeshAPI_GetBoundaryConnection(0, 1, nodes, &count, 0), 0);
  Expect("MeshAPI_GetBoundaryConnection, count NULL", MeshAPI_GetBoundaryConnection(0, 1, nodes, NULL, 0), 1);
  Expect("MeshAPI_GetBoundaryConnection, one vertex, count NULL",
         MeshAPI_GetBoundaryConnection(2, 2, nodes, NULL, 1), 1);
  SMeshCoord first, last;
  Expect("MeshAPI_GetCoord", MeshAPI_GetCoord(0, nodes[0], &first), 0);
  Expect("MeshAPI_GetCoord", MeshAPI_GetCoord(0, nodes[count - 1], &last), 0);
  if (first.x != -1.0 || first.y != -0.5 || last.x != 1.0 || last.y != -0.5) {
    fprintf(stderr, "C host: the bottom runs from (%g, %g) to (%g, %g)\n", first.x, first.y, last.x, last.y);
    ++failures;
  }
  Expect("GeoAPI_Close", GeoAPI_Close(), 0);

  /* The section constants of the rectangle: area b h, second moments
   * b h^3 / 12 and h b^3 / 12, a record's place NULL refused. */
  Rectangle(2.0, 1.0);
  Expect("NeumannAPI_GetData without its problem", NeumannAPI_GetData(NULL), 1);
  Expect("GeoAPI_SetProblem", GeoAPI_SetProblem(1, 0), 0);
  Expect("NeumannAPI_GetData, record NULL", NeumannAPI_GetData(NULL), 1);
  Expect("GeoAPI_SolveProblem", GeoAPI_SolveProblem("section.shr"), 0);
  SSteadyData data;
  memset(&data, 0, sizeof data);
  Expect("NeumannAPI_GetData", NeumannAPI_GetData(&data), 0);
  const double I11 = fmax(data.I11, data.I22), I22 = fmin(data.I11, data.I22);
  if (fabs(data.Area - 2.0) > 1e-9 || fabs(I11 - 8.0 / 12) > 1e-6 || fabs(I22 - 2.0 / 12) > 1e-6) {
    fprintf(stderr, "C host: area %g, I11 %g, I22 %g\n", data.Area, I11, I22);
    ++failures;
  }
  Expect("GeoAPI_Close", GeoAPI_Close(), 0);
  ModelAPI_CloseResultFile();
  return failures == 0 ? 0 : 1;
}
