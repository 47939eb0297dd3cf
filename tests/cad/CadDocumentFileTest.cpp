/*
 * Exercises saving and opening CAD drawings, both as files on disk and as bytes in an archive. A
 * fixture swaps the entity classes into the process-wide geometry table, because reading a record
 * back depends on the class found there, and gives each test its own folder. The tests draw into
 * one document, store it, load the result into a second one and compare entities, parts, links,
 * ids and stored bytes. The refusal tests damage or distort what was stored, and expect an
 * exception or an error message with the receiving document unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cad/CadDocument.h"
#include "cad/drawing/DrawingFile.h"
#include "cad/entities/Arc.h"
#include "cad/entities/BSpline.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Construction.h"
#include "cad/entities/Ellipse.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "cad/entities/Text.h"
#include "cad/entities/WorkPlane.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "graphics/TextFont.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"

namespace {

// The program's own class places for the three entities, put back after.
class DrawingFile : public ::testing::Test {
protected:
  // The table outlives a single test, so each old class is read before its place is overwritten.
  // The folder name joins the process id and the test name, which keeps test processes running
  // side by side out of each other's files.
  void SetUp() override
  {
    EnsureGeometryClassManager();
    for (const auto& [position, cls] : m_classes) {
      // The old classes are kept in the order of m_classes, and TearDown pairs the two lists by
      // index. Neither list may be reordered in between.
      m_old.push_back(GetGeometryClass(position));
      SetGeometryClass(position, cls);
    }
    m_dir = std::filesystem::temp_directory_path() /
            ("drawing-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override
  {
    // The loop runs over m_old and not m_classes, so only places that SetUp really replaced are
    // put back.
    for (size_t i = 0; i < m_old.size(); ++i)
      SetGeometryClass(m_classes[i].first, m_old[i]);
    std::filesystem::remove_all(m_dir);
  }

  // Part "Travi" with a line and a circle (active), the root with a text.
  // The entities a drawing file holds, -1 when it does not open.
  static int SavedEntities(const std::string& path)
  {
    // Reads into a fresh document, so the count comes from the file alone. Since -1 can't be a
    // real count, a file that fails to open also fails a comparison with an expected count.
    TCadDocument read;
    std::string error;
    return OpenDrawingFile(read, path, error) ? read.GetRootPart()->GetEntityCount(1) : -1;
  }
  void Draw(TCadDocument& document)
  {
    // The order of the additions fixes the ids the tests rely on. The text goes in while the root
    // is still active and becomes entity 1, then "Travi" is created as part 1 and activated, and
    // it receives the line as 2 and the circle as 3. An id of -1 asks the document to allocate
    // one.
    TTextFont font;
    // A failed ASSERT here leaves only this helper; the calling test goes on with an empty
    // document.
    ASSERT_EQ(font.Create("Arial", TTextFont::kindGdi, 2.5, 0.1, 30, 0x30000), 1);
    document.AddEntity(new TText("Pilastro €", T3DPoint(5, 6, 0), font, T3DPoint(0, 0, 1), -1));
    TPart* beams = document.FindOrCreatePart("Travi");
    document.ActivatePart(beams);
    document.AddEntity(new TLine(T3DPoint(0, 0, 0), T3DPoint(10, 20, 0), -1));
    document.AddEntity(new TCircle(T3DPoint(3, 4, 0), 2.5, T3DPoint(0, 0, 1), -1));
  }

  std::vector<std::uint8_t> Saved()
  {
    // Stores straight to memory, which gives the damage tests bytes to alter without going through
    // a file.
    TCadDocument document;
    Draw(document);
    CArchive ar;
    document.Store(ar);
    return ar.Bytes();
  }

  std::filesystem::path m_dir;

private:
  // Pairs each table position with the class that must stand there while a test runs. An entity
  // kind that a test stores and loads needs its pair here.
  std::vector<std::pair<int, const CRuntimeClass*>> m_classes{
      {GEOMETRY_POS_LINE, RUNTIME_CLASS(TLine)},
      {GEOMETRY_POS_CIRCLE, RUNTIME_CLASS(TCircle)},
      {GEOMETRY_POS_TEXT, RUNTIME_CLASS(TText)},
      {GEOMETRY_POS_ARC, RUNTIME_CLASS(TArc)},
      {GEOMETRY_POS_POLYCURVE, RUNTIME_CLASS(TPolycurve)},
      {GEOMETRY_POS_ELLIPSE, RUNTIME_CLASS(TEllipse)},
      {GEOMETRY_POS_BSPLINE, RUNTIME_CLASS(TBSpline)},
      {GEOMETRY_POS_CLOTHOID, RUNTIME_CLASS(TClothoid)},
      {GEOMETRY_POS_BUILD_LINE, RUNTIME_CLASS(TBuildLine)},
      {GEOMETRY_POS_BUILD_CIRCLE, RUNTIME_CLASS(TBuildCircle)},
      {GEOMETRY_POS_BUILD_POINT, RUNTIME_CLASS(TBuildPoint)},
      {GEOMETRY_POS_WORK_PLANE, RUNTIME_CLASS(TWorkPlane)}};
  std::vector<const CRuntimeClass*> m_old;
};

// A drawing that holds one line of its own, to see that a refused file
// leaves it alone.
void ExpectUntouched(TCadDocument& document, TLine* own)
{
  // The count of 1 shows that nothing from the refused file was merged in. The pointer comparisons
  // show that the line is the same object as before, still in the document's present root, and not
  // an equal one built anew.
  EXPECT_EQ(document.GetRootPart()->GetEntityCount(1), 1);
  EXPECT_EQ(document.FindEntity(own->GetId()), own);
  EXPECT_EQ(own->GetPart(), document.GetRootPart());
}

TEST_F(DrawingFile, SavedDrawingOpensWithItsPartsEntitiesAndIds)
{
  TCadDocument written;
  Draw(written);
  const std::string path = (m_dir / "pianta.mcd").string();
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(written, path, error)) << error;
  // A successful save has to clear the modified mark, and the opened drawing must start without it
  // as well.
  EXPECT_FALSE(written.IsModified());

  TCadDocument read;
  // This line takes id 1 in the reading document, the same id the text has in the file. Opening
  // must therefore replace the old content and not add to it. The line is also selected, to show
  // that the selection doesn't keep an entity of the replaced drawing.
  auto* own = new TLine(T3DPoint(0, 0, 0), T3DPoint(1, 1, 0), -1);
  read.AddEntity(own);
  read.GetSelection().Select(own, 0, 0);
  ASSERT_TRUE(OpenDrawingFile(read, path, error)) << error;
  EXPECT_EQ(read.GetSelection().GetSelectedCount(), 0);
  EXPECT_FALSE(read.IsModified());

  TPart* root = read.GetRootPart();
  // With 0 the count covers the root's own entities, here the text; with 1 it takes in the parts
  // below, so 1 + 2 = 3.
  EXPECT_EQ(root->GetEntityCount(0), 1);
  EXPECT_EQ(root->GetEntityCount(1), 3);
  TPart* beams = root->FindPartByName("Travi");
  ASSERT_NE(beams, nullptr);
  EXPECT_EQ(beams->GetOwner(), root);
  // The part that was active when the drawing was saved is active again after opening, found
  // through the file and not by default, since the default would be the root.
  EXPECT_EQ(read.GetActivePart(), beams);
  EXPECT_EQ((*read.GetPartMap())[beams->GetId()], beams);

  auto* text = dynamic_cast<TText*>(read.FindEntity(1));
  auto* line = dynamic_cast<TLine*>(read.FindEntity(2));
  auto* circle = dynamic_cast<TCircle*>(read.FindEntity(3));
  ASSERT_TRUE(text && line && circle);
  // The euro sign lies outside ASCII, so this also checks that the text's encoding survives the
  // trip.
  EXPECT_EQ(text->GetText(), "Pilastro €");
  EXPECT_EQ(text->GetInsertion().x, 5.0);
  EXPECT_EQ(text->GetPart(), root);
  EXPECT_EQ(line->GetEnd().y, 20.0);
  EXPECT_EQ(line->GetPart(), beams);
  EXPECT_EQ(circle->GetRadius(), 2.5);
  EXPECT_EQ(circle->GetCentre().x, 3.0);
  EXPECT_EQ(circle->GetPart(), beams);
  // Saved again, the same bytes.
  CArchive first, second;
  // Comparing whole archives covers stored fields that the getters above don't look at. It comes
  // before the allocations below, which move the counters of the document being compared.
  written.Store(first);
  read.Store(second);
  EXPECT_EQ(first.Bytes(), second.Bytes());
  // New entities and parts get numbers after those of the file.
  EXPECT_EQ(read.AllocateNextId(), 4);
  EXPECT_EQ(read.AllocatePartId(), 2);
}

// One entity of every kind the drawing has, beside the line, circle and
// text: each opens under its id as its own class, and the opened drawing
// stores the same bytes.
TEST_F(DrawingFile, EveryKindOfEntitySavesAndOpensWhole)
{
  TCadDocument written;
  // Draw leaves "Travi" active, so the entities added below go into that part and continue the
  // numbering from 4 for the arc to 11 for the work plane.
  Draw(written);
  written.AddEntity(new TArc(T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), T3DPoint(0, 1, 0), 1, -1));
  written.AddEntity(new TEllipse(T3DPoint(1, 2, 0), T2DPoint(2, 0), 0.5, 0.25, 3, T3DPoint(0, 0, 1), -1));
  auto* spline =
      new TBSpline({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}, {3, 1, 0, 0}, {4, 0, 0, 0}}, true, -1);
  written.AddEntity(spline);
  auto* clothoid = new TClothoid;
  clothoid->SetCurve(T3DPoint(5, 5, 0), 0.3, 2, -1, 0.1, 0.4);
  written.AddEntity(clothoid);
  written.AddEntity(new TBuildLine(T3DPoint(0, 0, 0), T3DPoint(1, 1, 0), -1));
  written.AddEntity(new TBuildCircle(T3DPoint(2, 2, 0), 3, T3DPoint(0, 0, 1), -1));
  written.AddEntity(new TBuildPoint(T3DPoint(7, 8, 9), -1, 1));
  TTrfMatrix frame;
  frame.SetIdentity();
  frame.Translate(1, 2, 3);
  written.AddEntity(new TWorkPlane(frame, -1));
  const std::string path = (m_dir / "tutto.mcd").string();
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(written, path, error)) << error;

  TCadDocument read;
  ASSERT_TRUE(OpenDrawingFile(read, path, error)) << error;
  EXPECT_EQ(read.GetRootPart()->GetEntityCount(1), written.GetRootPart()->GetEntityCount(1));
  // Ids 1 to 3 come from Draw and 4 to 11 from the additions above. Adding another kind to this
  // test means raising the limit, or the new entity's class goes unchecked.
  for (int id = 1; id <= 11; ++id) {
    TEntity* before = written.FindEntity(id);
    TEntity* after = read.FindEntity(id);
    ASSERT_TRUE(before && after) << id;
    // Runtime classes are compared for identity, so an entity that came back as a base or sibling
    // class would fail even if its data matched.
    EXPECT_EQ(after->GetRuntimeClass(), before->GetRuntimeClass()) << id;
  }
  auto* splineBack = dynamic_cast<TBSpline*>(read.FindEntity(spline->GetId()));
  ASSERT_NE(splineBack, nullptr);
  EXPECT_NEAR(splineBack->GetLength(), spline->GetLength(), 1e-12);
  auto* clothoidBack = dynamic_cast<TClothoid*>(read.FindEntity(clothoid->GetId()));
  ASSERT_NE(clothoidBack, nullptr);
  // The 2 and -1 given to SetCurve must come back exactly, without a tolerance.
  EXPECT_EQ(clothoidBack->GetK(), 2.0);
  EXPECT_EQ(clothoidBack->GetTurn(), -1);
  CArchive first, second;
  written.Store(first);
  read.Store(second);
  EXPECT_EQ(first.Bytes(), second.Bytes());
}

TEST_F(DrawingFile, EmptyDrawingRoundTrips)
{
  TCadDocument empty;
  CArchive out;
  empty.Store(out);
  TCadDocument read;
  CArchive in(out.Bytes());
  // Loads through LoadDrawing directly, with no file involved. With no other part to activate, the
  // root has to be the active one.
  LoadDrawing(read, in);
  EXPECT_EQ(read.GetRootPart()->GetEntityCount(1), 0);
  EXPECT_EQ(read.GetActivePart(), read.GetRootPart());
}

// Every damage is refused whole, with the drawing as it was.
TEST_F(DrawingFile, DamagedFileIsRefusedWhole)
{
  const std::vector<std::uint8_t> good = Saved();
  // The label and the size of the bytes are printed on failure; the size is what tells the many
  // "cut" cases apart.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Works on a copy of the good bytes, so each patched case differs from a valid drawing in
  // exactly one byte.
  auto patched = [&](size_t offset, std::uint8_t value) {
    std::vector<std::uint8_t> b = good;
    b[offset] = value;
    return b;
  };
  cases.push_back({"empty", {}});
  // Offset 0 lies in the magic and offset 8 in the layout number, so these two cases must fail
  // before any entity is read.
  cases.push_back({"other magic", patched(0, 'X')});
  cases.push_back({"other layout", patched(8, 2)});
  // The drawing itself is complete here; the loader must also insist that the archive ends where
  // the drawing does.
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  cases.push_back({"a byte after the end", trailing});
  // Takes the lengths 1, 4, 7 and so on, below the full size, so the undamaged drawing can't slip
  // in among the cuts.
  for (size_t cut = 1; cut < good.size(); cut += 3)
    cases.push_back({"cut", std::vector<std::uint8_t>(good.begin(), good.begin() + cut)});
  // The first entity record: its part id, then its class identifier.
  const std::vector<std::uint8_t> identifier = {0x01, 0x00, 0x00, 0x02};
  const auto at = std::search(good.begin(), good.end(), identifier.begin(), identifier.end());
  ASSERT_NE(at, good.end());
  // The part id takes the four bytes before the class identifier, hence the step back by 4. The
  // good drawing has only the root and part 1, so a part id patched to 99 belongs to nobody.
  const size_t record = size_t(at - good.begin()) - 4;
  cases.push_back({"entity in no part", patched(record, 99)});
  cases.push_back({"class that names nothing", patched(record + 4, 0x30)});

  for (const Case& c : cases) {
    // A new document for each case keeps one failure from spoiling the next. The line added here
    // is what has to survive the refused load.
    TCadDocument document;
    auto* own = new TLine(T3DPoint(0, 0, 0), T3DPoint(1, 1, 0), -1);
    document.AddEntity(own);
    CArchive ar(c.bytes);
    EXPECT_THROW(LoadDrawing(document, ar), CArchiveException) << c.what << " " << c.bytes.size();
    ExpectUntouched(document, own);
  }
}

TEST_F(DrawingFile, DuplicateIdsAreRefused)
{
  // Two entities with one id, and two parts with one id.
  TCadDocument twice;
  // An entity that arrives with an id keeps it, which makes 7 available for the clash below.
  twice.AddEntity(new TLine(T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), 7));
  twice.FindOrCreatePart("A");
  twice.FindOrCreatePart("B");
  for (TPart* part : twice.GetRootPart()->GetSubParts())
    part->SetId(5);
  // Pushing straight into the part's list goes round AddEntity, so the second id 7 reaches the
  // archive as it is. The owner must then be set by hand, because AddEntity isn't there to do it.
  twice.GetRootPart()->GetEntities().push_back(new TLine(T3DPoint(0, 0, 0), T3DPoint(2, 0, 0), 7));
  twice.GetRootPart()->GetEntities().back()->SetPart(twice.GetRootPart());
  CArchive out;
  twice.Store(out);
  TCadDocument read;
  CArchive in(out.Bytes());
  EXPECT_THROW(LoadDrawing(read, in), CArchiveException);
  // Neither "A" nor "B" may remain in the receiving document after the refusal.
  EXPECT_EQ(read.GetRootPart()->GetSubPartCount(1), 0);
}

TEST_F(DrawingFile, ChainLinksLoadBackAndOneSidedOnesAreRefused)
{
  TCadDocument chained;
  // The first line ends at (1, 0, 0), where the second starts, so Connect can join them. The two
  // lines get ids 1 and 2, which the byte pattern further down depends on.
  auto* first = new TLine(T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), -1);
  auto* second = new TLine(T3DPoint(1, 0, 0), T3DPoint(2, 0, 0), -1);
  chained.AddEntity(first);
  chained.AddEntity(second);
  ASSERT_EQ(first->Connect(second, 0), 1);
  ASSERT_EQ(first->GetNextCurve(), second);
  CArchive out;
  chained.Store(out);

  TCadDocument read;
  CArchive in(out.Bytes());
  LoadDrawing(read, in);
  auto* readFirst = dynamic_cast<TLine*>(read.FindEntity(first->GetId()));
  auto* readSecond = dynamic_cast<TLine*>(read.FindEntity(second->GetId()));
  ASSERT_TRUE(readFirst && readSecond);
  // The link is checked from both ends, since a chain is only valid when next and previous answer
  // each other.
  EXPECT_EQ(readFirst->GetNextCurve(), readSecond);
  EXPECT_EQ(readSecond->GetPreviousCurve(), readFirst);

  // The second line's record ends its entity part with id 2, owner 0, no
  // name, no next, previous 1: cut the previous, and the first line's next
  // is answered by nothing. Freed in either order, a kept link would be
  // followed after its curve was gone.
  std::vector<std::uint8_t> bytes = out.Bytes();
  // The 17 bytes are id (4), owner (4), name (1), next (4) and previous (4). They are copied from
  // integers in the machine's own byte order, so the search matches only where the archive uses
  // the same order.
  std::vector<std::uint8_t> tail(17);
  const std::int32_t fields[] = {2, 0};
  const std::int32_t links[] = {TEntity1D::kNoLink, 1};
  std::memcpy(tail.data(), fields, 8);
  tail[8] = 0;
  std::memcpy(tail.data() + 9, links, 8);
  const auto at = std::search(bytes.begin(), bytes.end(), tail.begin(), tail.end());
  ASSERT_NE(at, bytes.end());
  const std::int32_t none = TEntity1D::kNoLink;
  // The previous link starts at 8 + 1 + 4 = 13 within the match. The 1 there becomes kNoLink,
  // while the first line's record still names 2 as its next.
  std::memcpy(&*(at + 13), &none, 4);
  TCadDocument refused;
  CArchive damaged(bytes);
  EXPECT_THROW(LoadDrawing(refused, damaged), CArchiveException);
  EXPECT_EQ(refused.GetRootPart()->GetEntityCount(1), 0);
}

TEST_F(DrawingFile, PolycurvesOpenWithTheirMembersInTheEntityMap)
{
  TCadDocument written;
  // The global document is set only while the polycurves are built and is cleared before the save,
  // so neither saving nor opening can lean on it.
  SetGlobalDocument(&written);
  std::vector<std::unique_ptr<TEntity1D>> members;
  members.push_back(std::make_unique<TLine>(T3DPoint(0, 0, 0), T3DPoint(10, 0, 0), written.AllocateNextId()));
  members.push_back(std::make_unique<TArc>(T3DPoint(10, 10, 0), T3DPoint(10, 0, 0), T3DPoint(20, 10, 0), 1,
                                           written.AllocateNextId()));
  auto curve = TPolycurve::ConstructFromList(std::move(members), written.AllocateNextId());
  // The ids are read now because release() below leaves curve empty.
  const int id = curve->GetId(), lineId = curve->GetMember(0)->GetId(), arcId = curve->GetMember(1)->GetId();
  written.AddEntity(curve.release());
  // The last point repeats the first, which makes this a closed polycurve of three sides.
  written.AddEntity(TPolycurve::ConstructFromPolygon(
                        {T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), T3DPoint(1, 1, 0), T3DPoint(0, 0, 0)},
                        written.AllocateNextId())
                        .release());
  SetGlobalDocument(nullptr);
  const std::string path = (m_dir / "policurve.mcd").string();
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(written, path, error)) << error;

  TCadDocument read;
  ASSERT_TRUE(OpenDrawingFile(read, path, error)) << error;
  auto* opened = dynamic_cast<TPolycurve*>(read.FindEntity(id));
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->GetMemberCount(), 2u);
  // Members must be findable by id and be the very objects the polycurve holds, not second copies
  // of them.
  EXPECT_EQ(read.FindEntity(lineId), opened->GetMember(0));
  EXPECT_EQ(read.FindEntity(arcId), opened->GetMember(1));
  EXPECT_NE(dynamic_cast<TArc*>(opened->GetMember(1)), nullptr);
  EXPECT_EQ(opened->GetMember(0)->GetNextCurve(), opened->GetMember(1));
  // The line is 10 long. The arc has its centre at (10, 10) and runs from (10, 0) to (20, 10), a
  // quarter circle of radius 10, so it adds 10 * pi / 2 = 5 * pi.
  EXPECT_NEAR(opened->GetLength(), 10 + 5 * 3.14159265358979323846, 1e-12);
  // Only the two polycurves count as entities of the part; their members are in the map but not in
  // the part's list.
  EXPECT_EQ(read.GetRootPart()->GetEntityCount(1), 2);
  // The second polycurve closed, its members' ids taken into account by
  // the counter.
  int highest = 0;
  for (TEntity* e : read.GetRootPart()->GetEntities())
    if (auto* polycurve = dynamic_cast<TPolycurve*>(e)) {
      highest = std::max(highest, polycurve->GetId());
      for (size_t i = 0; i < polycurve->GetMemberCount(); ++i)
        highest = std::max(highest, polycurve->GetMember(i)->GetId());
      if (polycurve != opened) {
        EXPECT_EQ(polycurve->IsClosed(), 1);
      }
    }
  // Were the counter to consider only the entities in the part's list, a new entity could receive
  // the id of a polycurve member.
  EXPECT_GT(read.AllocateNextId(), highest);

  // Deleting the polycurve takes its members out of the map.
  read.GetRootPart()->RemoveEntity(opened, 1);
  // Uses the ids kept from before the removal, as the opened polycurve must not be followed any
  // more.
  EXPECT_EQ(read.FindEntity(lineId), nullptr);
  EXPECT_EQ(read.FindEntity(arcId), nullptr);
}

TEST_F(DrawingFile, LineLinkedToAPolycurveMemberIsRefused)
{
  // A line ending where a closed polycurve's first member starts, linked
  // to it: the member answers its own chain only.
  TCadDocument written;
  auto* line = new TLine(T3DPoint(-1, 0, 0), T3DPoint(0, 0, 0), -1);
  written.AddEntity(line);
  SetGlobalDocument(&written);
  auto curve = TPolycurve::ConstructFromPolygon(
      {T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), T3DPoint(1, 1, 0), T3DPoint(0, 0, 0)}, written.AllocateNextId());
  SetGlobalDocument(nullptr);
  // Connect accepts this link in memory, so the mismatch only comes to light when the stored
  // drawing is loaded. It has to be called before release() empties curve.
  ASSERT_EQ(line->Connect(curve->GetMember(0), 0), 1);
  written.AddEntity(curve.release());
  CArchive out;
  written.Store(out);

  TCadDocument read;
  auto* own = new TLine(T3DPoint(0, 0, 0), T3DPoint(1, 1, 0), -1);
  read.AddEntity(own);
  CArchive in(out.Bytes());
  EXPECT_THROW(LoadDrawing(read, in), CArchiveException);
  ExpectUntouched(read, own);
}

TEST_F(DrawingFile, FileErrorsAreToldAndChangeNothing)
{
  TCadDocument document;
  Draw(document);
  std::string error;
  // The missing folder makes the write fail whatever the drawing holds.
  EXPECT_FALSE(SaveDrawingFile(document, (m_dir / "no-such-folder" / "a.mcd").string(), error));
  EXPECT_NE(error.find("Impossibile scrivere"), std::string::npos) << error;

  // Cleared so that the text checked next can't be left over from the previous step.
  error.clear();
  EXPECT_FALSE(OpenDrawingFile(document, (m_dir / "missing.mcd").string(), error));
  EXPECT_NE(error.find("Impossibile aprire"), std::string::npos) << error;

  // A damaged file on disk: the message names it, the drawing stays.
  const std::string path = (m_dir / "rotto.mcd").string();
  std::vector<std::uint8_t> bytes = Saved();
  bytes.resize(bytes.size() / 2);
  // The stream is a temporary that is destroyed at the end of this statement, so the bytes are
  // flushed and the file closed before it is opened below.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  error.clear();
  EXPECT_FALSE(OpenDrawingFile(document, path, error));
  EXPECT_NE(error.find("danneggiato"), std::string::npos) << error;
  // Still the text, line and circle from Draw: neither the missing file nor the damaged one
  // replaced them.
  EXPECT_EQ(document.GetRootPart()->GetEntityCount(1), 3);

  // A save writes through a temporary of the program's own: what the user
  // has at the drawing's name with ".tmp" (here a folder, which once made
  // the save fail) is left alone, and the save goes through.
  const std::string kept = (m_dir / "kept.mcd").string();
  ASSERT_TRUE(SaveDrawingFile(document, kept, error)) << error;
  const int before = SavedEntities(kept);
  std::filesystem::create_directory(kept + ".tmp");
  std::ofstream(kept + ".tmp/notes.txt") << "the user's";
  document.AddEntity(new TLine(T3DPoint(0, 0, 0), T3DPoint(1, 1, 0), -1));
  EXPECT_TRUE(SaveDrawingFile(document, kept, error)) << error;
  EXPECT_TRUE(std::filesystem::exists(kept + ".tmp/notes.txt"));
  // One line was added after the first save, so a count one higher proves that the second save
  // replaced the file and didn't leave the old one standing.
  EXPECT_EQ(SavedEntities(kept), before + 1);
}

// Two writers saving over one drawing at once never share a temporary:
// whichever renames last, the file is a whole drawing of one of them, and
// nothing of theirs is left beside it.
TEST_F(DrawingFile, TwoWritersAtOnceLeaveAWholeDrawing)
{
  TCadDocument few, many;
  Draw(few);
  Draw(many);
  // The 200 extra lines make the two drawings tell apart by count alone, which the check after
  // each round needs.
  for (int i = 0; i < 200; ++i)
    many.AddEntity(new TLine(T3DPoint(i, 0, 0), T3DPoint(i, 1, 0), -1));
  const std::string path = (m_dir / "shared.mcd").string();
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(few, path, error)) << error;
  const int fewSaved = SavedEntities(path);
  ASSERT_TRUE(SaveDrawingFile(many, path, error)) << error;
  const int manySaved = SavedEntities(path);
  ASSERT_EQ(manySaved, fewSaved + 200);
  for (int round = 0; round < 20; ++round) {
    // Each thread writes only its own result and error text and saves its own document; the path
    // is the only thing they share, and neither changes it. The results are read after both joins.
    std::string errors[2];
    bool saved[2] = {};
    std::thread first([&] { saved[0] = SaveDrawingFile(few, path, errors[0]); });
    std::thread second([&] { saved[1] = SaveDrawingFile(many, path, errors[1]); });
    first.join();
    second.join();
    ASSERT_TRUE(saved[0] && saved[1]) << errors[0] << errors[1];
    const int count = SavedEntities(path);
    // A file that can't be opened counts as -1 and matches neither number, so a torn or mixed file
    // fails here as well.
    EXPECT_TRUE(count == fewSaved || count == manySaved) << count;
  }
  for (const auto& entry : std::filesystem::directory_iterator(m_dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

} // namespace
