// The geometric text file: a hand-written plate with a hole using every
// section, the writer's text written out by hand, write/read/write, and
// damaged files refused with the model and time steps left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "solver/core/FemTime.h"
#include "solver/io/GeoStream.h"

namespace fs = std::filesystem;
using namespace Tarq;

namespace {

const std::string kFirst = "[TARQ 1.0 GEOMETRIC DATA EXCHANGE FILE]\n";

// Reads text into the model through a stream of its own, so no parser state passes from one call
// to the next. The model keeps what it held, which lets a test read several files into one model.
// When error is given it is overwritten on success as well as on failure.
bool ReadText(TGeoModel& model, const std::string& text, std::string* error = nullptr)
{
  std::istringstream in(text);
  TGeoStream stream(model);
  const bool read = stream.Read(in);
  if (error)
    *error = stream.Error();
  return read;
}

// The write is checked with EXPECT because gtest's ASSERT macros return without a value and cannot
// stand in a function returning a string. After a failed write the caller still gets the text
// produced so far.
std::string WriteText(TGeoModel& model)
{
  std::ostringstream out;
  TGeoStream stream(model);
  EXPECT_TRUE(stream.Write(out));
  return out.str();
}

// A read puts its transient time steps in the process-wide GlobalTime and not in the model. The
// list is therefore emptied on both sides of each test; otherwise intervals from one test would be
// counted in the next.
class GeoStreamTest : public testing::Test {
protected:
  void SetUp() override { GlobalTime().Clear(); }
  void TearDown() override { GlobalTime().Clear(); }
};

} // namespace

// The file numbers things from 1 and the model indexes them from 0, so the indices expected here
// are one less than the numbers in the file: the edge given as "2 1" is looked up as FindEdge(0,
// 1), and TimeTbl 3 is tables[2].
TEST_F(GeoStreamTest, PlateWithHoleReadsEverySection)
{
  std::ifstream in(fs::path(MIRANDEL_TEST_DATA) / "solver" / "geometric" / "PlateWithHole.txt");
  // Stops here if the data file cannot be opened, so that a wrong data path is not taken for a
  // parser failure.
  ASSERT_TRUE(in);
  TGeoModel model;
  TGeoStream stream(model);
  ASSERT_TRUE(stream.Read(in)) << stream.Error();

  EXPECT_EQ(model.name, "\"Piastra"); // the second word, quote and all
  ASSERT_EQ(model.loadCases.size(), 2u);
  EXPECT_EQ(model.loadCases[0].name, "Peso proprio");
  EXPECT_DOUBLE_EQ(model.loadCases[0].acceleration[2], -9.81);
  EXPECT_DOUBLE_EQ(model.loadCases[0].refTemp, 20.0);
  EXPECT_EQ(model.loadCases[1].name, "Vento");
  EXPECT_DOUBLE_EQ(model.loadCases[1].origin[1], 2.0);
  // An index into model.tables: the third one, checked below to have id 2.
  EXPECT_EQ(model.loadCases[1].timeTable, 2);

  ASSERT_EQ(model.vertices.size(), 8u);
  EXPECT_DOUBLE_EQ(model.vertices[7].x, 3.0);
  EXPECT_DOUBLE_EQ(model.vertices[7].y, 1.5);
  EXPECT_EQ(model.vertices[7].nodeIndex, -1);
  // Freedoms are held as a bit mask, one bit for each named freedom; DX is bit 1, as the edge
  // marked "2 1 DX" shows below.
  EXPECT_EQ(model.vertices[0].freedomMask, 1 | 2);
  EXPECT_EQ(model.vertices[1].freedomMask, 2 | 32 | 64);
  EXPECT_DOUBLE_EQ(model.vertices[0].meshSpace, 0.5);
  EXPECT_DOUBLE_EQ(model.vertices[7].meshSpace, 0.25);
  EXPECT_DOUBLE_EQ(model.vertices[3].meshSpace, 0.0);

  ASSERT_EQ(model.regions.size(), 1u);
  const TGeoRegion& region = model.regions[0];
  // Index of the second property, the Fracture2D one checked further down.
  EXPECT_EQ(region.property, 1);
  ASSERT_EQ(region.loops.size(), 2u);
  EXPECT_EQ(region.loops[0].vertices, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(region.loops[1].vertices, (std::vector<int>{4, 5, 6})); // over two lines
  EXPECT_TRUE(region.loops[1].closed);
  EXPECT_EQ(region.innerVertices, std::vector<int>{7});
  // Four edges round the plate, three round the hole; each corner on two.
  ASSERT_EQ(model.edges.size(), 7u);
  EXPECT_EQ(model.vertices[0].edges.size(), 2u);
  // An inner vertex belongs to the region but to none of its loops, so no edge is built on it.
  EXPECT_EQ(model.vertices[7].edges.size(), 0u);
  // "2 1 DX" marks the edge 1-2 whichever way round; "3 1" names no edge.
  EXPECT_EQ(model.edges[model.FindEdge(0, 1)].freedomMask, 1);
  // The pair "3 1" is a diagonal of the plate. A freedom line for it is passed over and the read
  // still succeeds, whereas a line naming a vertex that does not exist is refused (see
  // DamagedFilesAreRefusedWhole).
  EXPECT_EQ(model.FindEdge(2, 0), -1);

  // The header with trailing blanks is not [VERTEX FORCES], so it is skipped.
  ASSERT_EQ(model.edgeForces.items.size(), 1u);
  const TGeoEdgeForce& force = model.edgeForces.items[0];
  EXPECT_EQ(force.loadCase, 1);
  EXPECT_EQ(force.region, 0);
  EXPECT_EQ(force.loop, 0);
  EXPECT_EQ(force.edge, 2);
  EXPECT_DOUBLE_EQ(force.value, -12.5);

  ASSERT_EQ(model.properties.size(), 2u);
  EXPECT_EQ(model.properties[0].kind, TGeoProperty::Elastic2D);
  EXPECT_EQ(model.properties[0].planeType, 2);
  EXPECT_DOUBLE_EQ(model.properties[0].modulus, 3.1e10);
  EXPECT_DOUBLE_EQ(model.properties[0].poisson, 0.2);
  EXPECT_DOUBLE_EQ(model.properties[0].membraneThickness, 0.25);
  EXPECT_DOUBLE_EQ(model.properties[0].bendingThickness, 0.25);
  EXPECT_EQ(model.properties[1].kind, TGeoProperty::Fracture2D);
  EXPECT_DOUBLE_EQ(model.properties[1].fractureStress, 2.6e6);
  EXPECT_DOUBLE_EQ(model.properties[1].criticalWidth, 1e-4);
  EXPECT_EQ(model.properties[1].modulusTable, 2);

  // TimeTbl 3 on no tables makes a list of three whose third is the table.
  ASSERT_EQ(model.tables.size(), 3u);
  EXPECT_EQ(model.tables[0].type, 2);
  EXPECT_EQ(model.tables[0].points.size(), 1u);
  // A place in the list that no record has filled keeps id -1, while a filled one carries its own
  // index. An id must be checked before a table is used, since the list can have gaps.
  EXPECT_EQ(model.tables[1].id, -1);
  EXPECT_EQ(model.tables[2].id, 2);
  EXPECT_EQ(model.tables[2].type, 1);
  ASSERT_EQ(model.tables[2].points.size(), 2u);
  EXPECT_DOUBLE_EQ(model.tables[2].points[1].first, 10.0);

  // The intervals are found in GlobalTime after the read, not in the model. The size is asserted
  // first because the next lines index both entries.
  ASSERT_EQ(GlobalTime().Intervals().size(), 2u);
  EXPECT_EQ(GlobalTime().Intervals()[0].steps, 10);
  EXPECT_DOUBLE_EQ(GlobalTime().Intervals()[1].stepSize, 2.0);

  ASSERT_EQ(model.links.size(), 1u);
  EXPECT_EQ(model.links[0].vertex, 3);
  EXPECT_EQ(model.links[0].freedomMask, 2);
  EXPECT_DOUBLE_EQ(model.links[0].value, 0.01);
  EXPECT_EQ(model.links[0].number, 0);

  ASSERT_EQ(model.edgeConvections.items.size(), 1u);
  const TGeoEdgeConvection& convection = model.edgeConvections.items[0];
  EXPECT_EQ(convection.edge, 1);
  EXPECT_EQ(convection.loop, 0);
  EXPECT_DOUBLE_EQ(convection.values[0], 15.0);
  EXPECT_DOUBLE_EQ(convection.values[1], 15.0);
  EXPECT_DOUBLE_EQ(convection.values[2], 20.0);
}

// Compares the writer's output with a literal text, character by character, then reads that text
// back and writes it again. A change in spacing, section order or number format shows up here
// first.
TEST_F(GeoStreamTest, WriterTextAndRoundTrip)
{
  // One case, a triangle with an open tail region, each region its own property.
  const std::string file = kFirst + "[LOAD CASE]\nLoadCase 1 \"Carico\"\n"
                                    "[VERTEX]\n1 0 0 0\n2 1.5 0 0\n3 0 2 0.25\n"
                                    "[VERTEX MESHSPACE]\n2 0.1\n"
                                    "[REGION]\nRegion 1 3 1 0 NoPointsInside\nRegionLoop 3 Close\n1 2 3\n"
                                    "Region 2 1 1 1 PointsInside\nRegionLoop 2 Open\n3 1\nInnerVertex 2\n";
  // The regions name properties 3 and 1 though the file lists none. The read accepts this and
  // keeps the numbers less one, which is why property 2 is expected after the round trip.
  TGeoModel model;
  std::string error;
  ASSERT_TRUE(ReadText(model, file, &error)) << error;
  // Some details are easy to lose when changing the writer. Every vertex gets a MESHSPACE line,
  // with 0 where the input gave none, and that section comes after the regions. The closed loop's
  // numbers end in three blanks, the open loop's do not.
  const std::string expected = "[TARQ 1.0 GEOMETRIC DATA EXCHANGE FILE]\n"
                               "FileFormat          1.0.0\n"
                               "\n"
                               "[MODEL INFORMATION]\n"
                               "ModelName           \"Modello geometrico\"\n"
                               "\n"
                               "[LOAD CASE]\n"
                               "\n"
                               "  LoadCase               1  \"Carico\"\n"
                               "\n"
                               "[VERTEX]\n"
                               "\n"
                               "1  0.000000000000e+00  0.000000000000e+00  0.000000000000e+00\n"
                               "2  1.500000000000e+00  0.000000000000e+00  0.000000000000e+00\n"
                               "3  0.000000000000e+00  2.000000000000e+00  2.500000000000e-01\n"
                               "\n"
                               "\n"
                               "[REGION]\n"
                               "   Region 1 3 1 0 NoPointsInside\n"
                               "      RegionLoop 3 Close\n"
                               "\t\t\t1   2   3   \n"
                               "   Region 2 1 1 1 PointsInside\n"
                               "      RegionLoop 2 Open\n"
                               "\t\t\t3   1\n"
                               "      InnerVertex 2\n"
                               "[VERTEX MESHSPACE]\n"
                               "\n"
                               "1  0.000000000000e+00  \n"
                               "2  1.000000000000e-01  \n"
                               "3  0.000000000000e+00  \n"
                               "\n";
  const std::string written = WriteText(model);
  EXPECT_EQ(written, expected);

  TGeoModel again;
  ASSERT_TRUE(ReadText(again, written, &error)) << error;
  // The reader takes one blank-separated word as the name, opening quote included. The last check
  // still expects the same text, so the ModelName line written does not follow model.name.
  EXPECT_EQ(again.name, "\"Modello");
  EXPECT_EQ(again.regions[0].property, 2);
  // The open loop "3 1" as indices. Its order and its open state must both survive, because a
  // loop's vertices are kept in the order given and not sorted.
  EXPECT_EQ(again.regions[1].loops[0].vertices, (std::vector<int>{2, 0}));
  EXPECT_FALSE(again.regions[1].loops[0].closed);
  EXPECT_EQ(WriteText(again), written);
}

// The writer test above has one loop to a region. This one covers a region whose second loop and
// inner vertex must be found again after the first loop, using the larger data file.
TEST_F(GeoStreamTest, RegionWithTwoLoopsAndAnInnerVertexReadsBack)
{
  std::ifstream in(fs::path(MIRANDEL_TEST_DATA) / "solver" / "geometric" / "PlateWithHole.txt");
  TGeoModel model;
  TGeoStream stream(model);
  ASSERT_TRUE(stream.Read(in));
  const std::string written = WriteText(model);
  // The first read left its intervals in GlobalTime. They are cleared after the first text is
  // taken, so that the second read starts from an empty list just as the first did.
  GlobalTime().Clear();
  TGeoModel again;
  ASSERT_TRUE(ReadText(again, written));
  ASSERT_EQ(again.regions.size(), 1u);
  EXPECT_EQ(again.regions[0].loops.size(), 2u);
  EXPECT_EQ(again.regions[0].loops[1].vertices, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(again.regions[0].innerVertices, std::vector<int>{7});
  EXPECT_EQ(again.edges.size(), 7u);
  EXPECT_EQ(WriteText(again), written);
}

// Each text has one defect, and the refusal must name its line and leave both the model and the
// time steps untouched. The texts are put together from the pieces below, so the expected line
// numbers depend on how many lines each piece has.
TEST_F(GeoStreamTest, DamagedFilesAreRefusedWhole)
{
  const std::string kClay = "[REGION PROPERTIES]\nCouple_UP_2D 1 \"Argilla\" \"\"\n  Analysis Strain2D\n";
  const std::string vertices = "[VERTEX]\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";
  const std::string square =
      vertices + "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 4 Close\n1 2 3 4\n";
  const std::string cases = "[LOAD CASE]\nLoadCase 1 \"A\"\n";
  const struct {
    const char* what;
    int line; // the line the refusal names
    std::string text;
  } files[] = {
      {"leading blank on the first line", 1, " " + kFirst},
      {"another first line", 1, "[TARQ 2.0 GEOMETRIC DATA EXCHANGE FILE]\n"},
      {"vertex forces", 7, kFirst + vertices + "[VERTEX FORCES]\n1 DX 5\n"},
      {"unknown region flag", 8,
       kFirst + vertices + "[REGION]\nRegion 1 1 1 0 Inside\nRegionLoop 3 Close\n1 2 3\n"},
      {"not a region line", 8, kFirst + vertices + "[REGION]\nRegione 1 1 1 0 PointsInside\n"},
      {"loop word", 9,
       kFirst + vertices + "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 3 Closed\n1 2 3\n"},
      {"hydrostatic force", 14,
       kFirst + cases + square + "[REGION FORCES]\nBoundaryHydrostatic 1 1 1 1 0\nF 2\n"},
      {"vertices out of order", 4, kFirst + "[VERTEX]\n1 0 0 0\n3 1 0 0\n"},
      {"vertex 0", 3, kFirst + "[VERTEX]\n0 0 0 0\n"},
      {"unreadable coordinate", 3, kFirst + "[VERTEX]\n1 0 1.0x 0\n"},
      {"1e999", 3, kFirst + "[VERTEX]\n1 0 1e999 0\n"},
      {"2147483648", 3, kFirst + "[VERTEX]\n2147483648 0 0 0\n"},
      {"loop naming vertex 9 of 4", 10,
       kFirst + vertices + "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 3 Close\n1 2 9\n"},
      {"loop ends at the next section", 10,
       kFirst + vertices + "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 4 Close\n1 2\n[VERTEX]\n"},
      {"fewer loops than counted", 10,
       kFirst + vertices + "[REGION]\nRegion 1 1 2 0 PointsInside\nRegionLoop 3 Close\n1 2 3\n"},
      {"loop of one vertex twice", 10,
       kFirst + vertices + "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 3 Close\n1 1 2\n"},
      {"force on region 2 of 1", 14,
       kFirst + cases + square + "[REGION FORCES]\nBoundaryForce 1 2 1 1 0\nF 2\n"},
      {"force on case 2 of 1", 14,
       kFirst + cases + square + "[REGION FORCES]\nBoundaryForce 2 1 1 1 0\nF 2\n"},
      {"force on edge 5 of 4", 14,
       kFirst + cases + square + "[REGION FORCES]\nBoundaryForce 1 1 1 5 0\nF 2\n"},
      {"force without its value", 14, kFirst + cases + square + "[REGION FORCES]\nBoundaryForce 1 1 1 1 0\n"},
      {"convection on a region of none", 5, kFirst + cases + "[REGION EDGE CONVECTION]\n1 1 1 10 20\n"},
      {"freedoms of vertex 5 of 4", 8, kFirst + vertices + "[VERTEX FREEDOMS]\n5 DX\n"},
      {"eight freedoms", 8, kFirst + vertices + "[VERTEX FREEDOMS]\n1 DX DY DZ RX RY RZ P DX\n"},
      {"constraint on no vertex", 8, kFirst + vertices + "[VERTEX CONSTRAINTS]\n7 DX 0 1\n"},
      {"TimeTbl 2000000000", 3, kFirst + "[TIME TABLES]\nTimeTbl 2000000000 \"T\"\n0 0\n"},
      {"load factor on table of none", 6,
       kFirst + cases + "[TRANSIENT TIME STEPS]\nTransientLoadFactor\n+ 1 1\n"},
      {"a 256-character case name", 3,
       kFirst + "[LOAD CASE]\nLoadCase 1 \"" + std::string(256, 'n') + "\"\n"},
      {"a 2,000-character line", 3, kFirst + "[VERTEX]\n1 0 0 0" + std::string(2000, ' ') + "\n"},
      // A coupled property's values that no analysis can use, on their own line.
      {"negative permeability", 5, kFirst + kClay + "  Permeability 1e-4 -1e-4 1e-4\n  Porosity 0.4\n"},
      {"porosity of one", 5, kFirst + kClay + "  Porosity 1\n"},
      {"negative porosity", 5, kFirst + kClay + "  Porosity -0.1\n"},
      {"negative modulus", 5, kFirst + kClay + "  Modulus -1e4\n"},
      {"negative fluid weight", 5, kFirst + kClay + "  GammaFluid -9.81\n"},
      {"fluid bulk modulus not a number", 5, kFirst + kClay + "  BulkFluid nan\n"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.what);
    GlobalTime().Clear();
    // A marker interval of 5 steps. With it in place, a refused read that cleared the list or
    // added to it would be noticed below.
    GlobalTime().AddInterval(5, 0.1, 1);
    TGeoModel model;
    // Taken after the marker interval is added, so that this text and the one compared after the
    // refusal are written under the same conditions.
    const std::string empty = WriteText(model);
    std::string error;
    EXPECT_FALSE(ReadText(model, file.text, &error));
    EXPECT_EQ(error.rfind("Geometric file, line " + std::to_string(file.line) + ": ", 0), 0u) << error;
    EXPECT_EQ(WriteText(model), empty);
    // These lists are looked at directly, so the check does not rest on the writer putting them in
    // its text.
    EXPECT_TRUE(model.edges.empty() && model.links.empty() && model.tables.empty() &&
                model.edgeForces.items.empty());
    ASSERT_EQ(GlobalTime().Intervals().size(), 1u);
    EXPECT_EQ(GlobalTime().Intervals()[0].steps, 5);
  }
}

// In the test above the model is empty before each read. Here it already holds a case, vertices, a
// region and an interval, and the second file adds to several of these before its last record
// fails, so the whole addition has to be undone.
TEST_F(GeoStreamTest, AFailedReadLeavesAFilledModelAsItWas)
{
  TGeoModel model;
  ASSERT_TRUE(ReadText(model, kFirst +
                                  "[LOAD CASE]\nLoadCase 1 \"Prima\"\n[VERTEX]\n1 0 0 0\n2 1 0 0\n3 1 1 0\n"
                                  "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 3 Close\n1 2 3\n"
                                  "[TRANSIENT TIME STEPS]\nTransientTimesteps\n5 0.1 1\n"));
  const std::string text = WriteText(model);
  // Everything up to the last record reads; the force names edge 4 of a
  // triangle (on the file's own case 1, the model's second).
  std::string error;
  // The file lists no region of its own, yet the refusal is about the edge: region 1 is found
  // among those the model already held. The triangle has edges 1 to 3, so edge 4 is the first
  // number out of range.
  EXPECT_FALSE(ReadText(model,
                        kFirst + "[LOAD CASE]\nLoadCase 2 \"Seconda\"\n[VERTEX]\n4 0 2 0\n"
                                 "[TRANSIENT TIME STEPS]\nTransientTimesteps\n7 0.2 1\n"
                                 "[VERTEX CONSTRAINTS]\n4 DX 0 1\n[TIME TABLES]\nTimeTbl 1 \"T\"\n0 1\n"
                                 "[REGION FORCES]\nBoundaryForce 1 1 1 4 0\nF 3\n",
                        &error));
  EXPECT_EQ(error, "Geometric file, line 15: no such edge");
  EXPECT_EQ(WriteText(model), text);
  EXPECT_EQ(model.edges.size(), 3u);
  EXPECT_TRUE(model.links.empty() && model.tables.empty() && model.edgeForces.items.empty());
  ASSERT_EQ(GlobalTime().Intervals().size(), 1u);
  EXPECT_EQ(GlobalTime().Intervals()[0].steps, 5);
  // A region holds a pointer back to its model. If a read works on a copy, or puts one back, this
  // pointer has to end up at the caller's object and not at the temporary one.
  EXPECT_EQ(model.regions[0].model, &model);
}

// The lines "1 x" would be refused as vertices, so a successful read shows that "[VERTEX] " with a
// trailing blank and "[Vertex]" in another case are not taken for the real header. Only the last
// section adds a vertex.
TEST_F(GeoStreamTest, SectionsThatReadNothingAndUnknownHeadersAreSkipped)
{
  TGeoModel model;
  std::string error;
  ASSERT_TRUE(ReadText(model,
                       kFirst +
                           "[BOUNDARY PROPERTIES]\nBoundaryHydrostatic 1 2\n[REGION HEAT SOURCES]\n1 2 3\n"
                           "[REGION CONVECTION]\nzz\n[VERTEX] \n1 x\n[Vertex]\n1 x\n[VERTEX]\n1 4 5 6\n",
                       &error))
      << error;
  ASSERT_EQ(model.vertices.size(), 1u);
  EXPECT_DOUBLE_EQ(model.vertices[0].z, 6.0);
}

TEST_F(GeoStreamTest, VerticesAddToThoseTheModelHolds)
{
  TGeoModel model;
  ASSERT_TRUE(ReadText(model, kFirst + "[VERTEX]\n1 0 0 0\n2 1 0 0\n"));
  // Vertex numbers run on from those in the model, which holds 1 and 2, so the next one accepted
  // is 3. The refused file must also leave that count alone, or the next read would fail.
  EXPECT_FALSE(ReadText(model, kFirst + "[VERTEX]\n1 5 5 5\n")); // number 1 is taken
  // The loop joins vertices 1 and 2 from the first read with vertex 3 from this one: unlike load
  // cases and properties, vertex numbers refer to the whole model.
  ASSERT_TRUE(ReadText(model, kFirst + "[VERTEX]\n3 0 1 0\n[REGION]\nRegion 1 1 1 0 PointsInside\n"
                                       "RegionLoop 3 Close\n1 2 3\n"));
  ASSERT_EQ(model.vertices.size(), 3u);
  ASSERT_EQ(model.regions.size(), 1u);
  EXPECT_EQ(model.regions[0].model, &model);
}

// A file numbers the load cases and properties it lists from 1, whatever
// the model held before it: its regions name its own properties, its
// forces, films and load factors its own cases, and a case number past its
// own is refused.
TEST_F(GeoStreamTest, AFileNamesItsOwnLoadCasesAndProperties)
{
  TGeoModel model;
  const std::string triangle = "[VERTEX]\n1 0 0 0\n2 1 0 0\n3 1 1 0\n[REGION]\nRegion 1 1 1 0 PointsInside\n"
                               "RegionLoop 3 Close\n1 2 3\n";
  ASSERT_TRUE(ReadText(model, kFirst + "[LOAD CASE]\nLoadCase 1 \"a\"\nLoadCase 2 \"b\"\n" + triangle +
                                  "[REGION PROPERTIES]\nElastic2D 1\n"));
  EXPECT_EQ(model.regions[0].property, 0);
  // The region stands before the property it names, so at that point the file's property 1 has not
  // been read yet. It must still become index 1, the place after the one property the model
  // already held.
  const std::string second = kFirst + "[LOAD CASE]\nLoadCase 1 \"c\"\nLoadCase 2 \"d\"\n" +
                             "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 3 Close\n1 2 3\n"
                             "[REGION PROPERTIES]\nFracture2D 1\n"
                             "[TIME TABLES]\nTimeTbl 1\n0 0\n1 1\n"
                             "[TRANSIENT TIME STEPS]\nTransientLoadFactor\nx 1 1\n"
                             "[REGION FORCES]\nBoundaryForce 2 1 1 1 0\n  Force 5\n"
                             "[REGION EDGE CONVECTION]\n1 1 2 10 20\n";
  std::string error;
  ASSERT_TRUE(ReadText(model, second, &error)) << error;
  ASSERT_EQ(model.properties.size(), 2u);
  ASSERT_EQ(model.regions.size(), 2u);
  EXPECT_EQ(model.regions[1].property, 1);
  ASSERT_EQ(model.loadCases.size(), 4u);
  // The load factor names the file's case 1. With two cases held before, that is index 2, and it
  // gets table 0; the model's own first case keeps -1, meaning no table.
  EXPECT_EQ(model.loadCases[2].timeTable, 0);
  EXPECT_EQ(model.loadCases[0].timeTable, -1);
  ASSERT_EQ(model.edgeForces.items.size(), 1u);
  // The file's case 2 after two earlier cases: 2 + 2 - 1 = 3.
  EXPECT_EQ(model.edgeForces.items[0].loadCase, 3);
  ASSERT_EQ(model.edgeConvections.items.size(), 1u);
  EXPECT_EQ(model.edgeConvections.items[0].loadCase, 2);
  // Case 3 would be the model's, not this file's.
  const std::string third = kFirst + "[LOAD CASE]\nLoadCase 1 \"e\"\nLoadCase 2 \"f\"\n"
                                     "[REGION FORCES]\nBoundaryForce 3 1 1 1 0\n  Force 5\n";
  // By the time the force is read, the file has listed only two cases, so 3 is refused even though
  // the model held four before. Cases "e" and "f" must go with it, hence the count of four below.
  EXPECT_FALSE(ReadText(model, third, &error));
  EXPECT_EQ(error, "Geometric file, line 6: no such case or region");
  EXPECT_EQ(model.loadCases.size(), 4u);
}

// Checks both directions: the reader collects a loop's numbers over as many lines as it takes, and
// the writer breaks a long loop into lines short enough to be read back.
TEST_F(GeoStreamTest, LongLoopsAreWrittenOnLinesTheReaderTakes)
{
  // 120 vertices round a circle: the loop's numbers go 50 to a line.
  std::string file = kFirst + "[VERTEX]\n";
  std::string loop;
  // Vertex i lies at (i, i*i, 0), so no two coincide. The loop's numbers are broken after every
  // seventh, a different rhythm from the writer's, so the line breaks of the input cannot be what
  // appears in the output.
  for (int i = 1; i <= 120; ++i) {
    file += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i * i) + " 0\n";
    loop += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
  }
  file += "[REGION]\nRegion 1 1 1 0 PointsInside\nRegionLoop 120 Close\n" + loop + "\n";
  TGeoModel model;
  std::string error;
  ASSERT_TRUE(ReadText(model, file, &error)) << error;
  const std::string written = WriteText(model);
  const std::size_t start = written.find("RegionLoop 120 Close\n");
  // Must stop the test here, since substr throws when given npos.
  ASSERT_NE(start, std::string::npos);
  std::string lines = written.substr(start);
  // Cuts at the section written after the regions, leaving just the loop's own lines to compare.
  lines = lines.substr(0, lines.find("[VERTEX MESHSPACE]"));
  std::string expected = "RegionLoop 120 Close\n\t\t\t";
  // Breaks fall after 50 and 100, giving lines of 50, 50 and 20 numbers. Each number has three
  // blanks after it, the last on a line included.
  for (int i = 1; i <= 120; ++i)
    expected += std::to_string(i) + "   " + (i % 50 == 0 && i < 120 ? "\n\t\t\t" : "");
  EXPECT_EQ(lines, expected + "\n");
  TGeoModel again;
  ASSERT_TRUE(ReadText(again, written, &error)) << error;
  EXPECT_EQ(again.regions[0].loops[0].vertices, model.regions[0].loops[0].vertices);
  EXPECT_EQ(again.edges.size(), 120u);
}

// The fuzz target's check on its seeds (and on any crasher kept beside them):
// a file that reads is written, read and written again to the same text.
TEST_F(GeoStreamTest, FuzzSeedsReadBackTheSame)
{
  // The seeds lie in a folder beside the test data directory, so the path goes up one level first.
  const fs::path corpus = fs::path(MIRANDEL_TEST_DATA).parent_path() / "fuzz" / "corpus" / "GeoStream";
  int taken = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses round the first argument are needed: without them the line would
    // declare a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TGeoModel model;
    // A seed may be a damaged file on purpose. One that is refused has nothing to write back, so
    // it is passed over without failing the test.
    if (!ReadText(model, bytes))
      continue;
    ++taken;
    const std::string first = WriteText(model);
    TGeoModel again;
    std::string error;
    ASSERT_TRUE(ReadText(again, first, &error)) << error;
    EXPECT_EQ(WriteText(again), first);
  }
  // Without this the test would pass on an empty folder, or if the reader refused every seed.
  EXPECT_GT(taken, 0);
}
