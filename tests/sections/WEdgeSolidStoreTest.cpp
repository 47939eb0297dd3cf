/*
 * Checks the binary form of edge solids: its sizes, the round trip through class identifiers, an
 * older version without face tags, and the refusal of damaged or shortened bytes. Most tests start
 * from the tetrahedron built here, store it into an archive and load the bytes, sometimes patched,
 * into another solid. Offsets into the bytes are counted from the end of the entity part, whose
 * size is measured at run time, so the tests depend on the order and width of the fields that
 * follow it. Copying, transforming and one stored solid that is cut by a plane are covered as
 * well.
 */
#include "foundation/ClassManager.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "sections/WEdgeMesh.h"
#include "tests/sections/SolidChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <functional>
#include <vector>

namespace {

// Unit tetrahedron, faces turning outwards; one feature edge, tagged faces.
void Tetrahedron(TWEdgeSolid& s)
{
  for (const T3DPoint& p : {T3DPoint{0, 0, 0}, T3DPoint{1, 0, 0}, T3DPoint{0, 1, 0}, T3DPoint{0, 0, 1}})
    s.FindOrAddVertex(p, 0);
  // Each edge is run once in each direction, as a closed solid needs: face 1 goes 0 to 1, face 0
  // goes 1 to 0.
  const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
  for (int i = 0; i < 4; ++i) {
    // The tag is set before the face is moved into the solid. Tags run from 10 to 13, so a tag
    // also tells which face it came from.
    auto f = s.NewFace();
    f->tag = 10 + i;
    ASSERT_EQ(s.AddFace(std::move(f), faces[i], 3), 1);
  }
  s.FindHalfEdge(0, 1)->record->SetFlag(TEdge::Feature);
  s.SetReserved(1, 2.5);
  s.GetBoundingBox();
}

// A default archive stores and one built from bytes loads; Serialize serves both directions, which
// is why the solid is not const.
std::vector<std::uint8_t> Store(TWEdgeSolid& s)
{
  CArchive ar;
  s.Serialize(ar);
  return ar.Bytes();
}

// Stores a bare TEntity to learn how many bytes come before the solid's own fields.
std::size_t EntityPartSize()
{
  TEntity e;
  CArchive ar;
  e.Serialize(ar);
  return ar.Bytes().size();
}

// The empty solid still writes its four counts, box and reserved values: 16 + 48 + 24 = 88. The
// tetrahedron adds 112 + 204 + 68 bytes, which makes 472.
TEST(WEdgeSolidStore, FileFormSizes)
{
  TWEdgeSolid empty;
  EXPECT_EQ(empty.GetStoredColor(), 255u) << "red";
  EXPECT_EQ(Store(empty).size() - EntityPartSize(), 88u);
  TWEdgeSolid tetra;
  Tetrahedron(tetra);
  // Counts 16, vertices 4 x 28, half-edges 12 x 17, faces 4 x 17, box 48,
  // reserved 24.
  EXPECT_EQ(Store(tetra).size() - EntityPartSize(), 472u);
}

TEST(WEdgeSolidStore, BothClassesComeBackByTheirIdentifiers)
{
  EnsureGeometryClassManager();
  TWEdgeSolid tetra;
  Tetrahedron(tetra);
  tetra.SetColor(0x00FF00);
  TWEdgeMesh mesh;
  ASSERT_EQ(mesh.CreateSuperTriangle(T2DRect(0, 0, 1, 1)), 1);
  TVertex* v = nullptr;
  ASSERT_EQ(mesh.InsertPoint({0.5, 0.5, 0}, &v), 1);
  // The casts give the list one element type; the objects keep their own classes, which the loop
  // compares after reading.
  for (TWEdgeSolid* s : {static_cast<TWEdgeSolid*>(&tetra), static_cast<TWEdgeSolid*>(&mesh)}) {
    CArchive out;
    WriteObjectById(out, *s);
    CArchive in(out.Bytes());
    auto back = ReadObjectById<TWEdgeSolid>(in, RUNTIME_CLASS(TWEdgeSolid));
    // Nothing may be left over: the reader has to use exactly what the writer wrote.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back->GetRuntimeClass(), s->GetRuntimeClass());
    EXPECT_EQ(back->GetStoredColor(), s->GetStoredColor());
    ASSERT_EQ(back->GetVertexCount(), s->GetVertexCount());
    ASSERT_EQ(back->GetEdgeCount(), s->GetEdgeCount());
    ASSERT_EQ(back->GetFaceCount(), s->GetFaceCount());
    // The tetrahedron is closed, while the mesh is an open sheet with border edges.
    ExpectConsistent(*back, s == &tetra);
    EXPECT_NEAR(Volume(*back), Volume(*s), 1e-15);
    for (int i = 0; i < s->GetFaceCount(); ++i) {
      EXPECT_EQ(back->GetFace(i)->tag, s->GetFace(i)->tag);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(back->GetFace(i)->GetCornerPoint(k), s->GetFace(i)->GetCornerPoint(k));
      }
    }
    for (int i = 0; i < s->GetEdgeCount(); ++i) {
      EXPECT_EQ(back->GetWingedEdge(i)->first.flags, s->GetWingedEdge(i)->first.flags);
    }
    EXPECT_EQ(back->GetReserved()[1], s->GetReserved()[1]);
    EXPECT_EQ(back->GetStoredBox().max.z, s->GetStoredBox().max.z);
    // Stored again, the same bytes.
    EXPECT_EQ(Store(*back), Store(*s));
  }
}

TEST(WEdgeSolidStore, OlderFilesCarryNoFaceTags)
{
  EnsureGeometryClassManager();
  TWEdgeSolid tetra;
  Tetrahedron(tetra);
  std::vector<std::uint8_t> bytes = Store(tetra);
  // Faces start after the counts, vertices and half-edges; each ends with
  // its tag.
  const std::size_t faces = EntityPartSize() + 16 + 4 * 28 + 12 * 17;
  // Last face first, so an erased tag does not shift the ones still to go. In a face the tag
  // follows the count byte and three indices: 1 + 12 = 13.
  for (int f = 3; f >= 0; --f) {
    const auto tag = bytes.begin() + static_cast<std::ptrdiff_t>(faces + f * 17 + 13);
    bytes.erase(tag, tag + 4);
  }
  TClassFileVersionScope scope;
  GetClassManager(kGeometryManagerNumber)->SetFileVersion(0x030728);
  TWEdgeSolid back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  ASSERT_EQ(back.GetFaceCount(), 4);
  // Face 2 was stored with tag 12; a file without tags gives -1.
  EXPECT_EQ(back.GetFace(2)->tag, -1);
  EXPECT_NEAR(Volume(back), 1.0 / 6, 1e-15);
}

// One patch written over good bytes. The length stays the same, so a refusal comes from the values
// and not from a short file.
struct Damage {
  const char* name;
  std::size_t offset; // after the entity part
  std::vector<std::uint8_t> bytes;
};

class DamagedFiles : public ::testing::TestWithParam<Damage> {};

// Offsets: counts 0..16, vertex 0 at 16, half-edge 0 at 128, face 0 at 332.
TEST_P(DamagedFiles, AreRefusedWithNothingChanged)
{
  EnsureGeometryClassManager();
  const Damage& c = GetParam();
  TWEdgeSolid tetra;
  Tetrahedron(tetra);
  std::vector<std::uint8_t> bytes = Store(tetra);
  const std::size_t at = EntityPartSize() + c.offset;
  ASSERT_LE(at + c.bytes.size(), bytes.size());
  std::memcpy(bytes.data() + at, c.bytes.data(), c.bytes.size());
  // The target already holds a solid, so a load that changed it before finding the damage would
  // show.
  TWEdgeSolid target;
  Tetrahedron(target);
  CArchive in(bytes);
  EXPECT_THROW(target.Serialize(in), CArchiveException);
  EXPECT_EQ(target.GetFaceCount(), 4);
  ExpectConsistent(target, true);
}

const std::vector<std::uint8_t> kHuge = {0xFF, 0xFF, 0xFF, 0x7F};
const std::vector<std::uint8_t> kMinusTwo = {0xFE, 0xFF, 0xFF, 0xFF};
// The tetrahedron has half-edges 0 to 11, so 12 is the first index out of range.
const std::vector<std::uint8_t> kTwelve = {12, 0, 0, 0};
const std::vector<std::uint8_t> kNan = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};

// Inside half-edge 0 the vertex is at 128, next at 132, prev at 136, the face at 140 and the flags
// at 144; its second half starts 17 bytes on, with its flags at 145 + 16 = 161. Index 4 is out of
// range for the four vertices and for the four faces. The names become test names, so they must be
// unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    WEdgeSolidStore, DamagedFiles,
    ::testing::Values(Damage{"vertexCountHuge", 0, kHuge}, Damage{"edgeCountHuge", 4, kHuge},
                      Damage{"faceCountHuge", 8, kHuge}, Damage{"spareCountHuge", 12, kHuge},
                      Damage{"negativeCount", 0, kMinusTwo}, Damage{"nonFiniteCoordinate", 16, kNan},
                      Damage{"vertexEdgeOutOfRange", 40, kTwelve},
                      Damage{"halfVertexOutOfRange", 128, {4, 0, 0, 0}},
                      Damage{"nextOutOfRange", 132, kTwelve}, Damage{"prevOutOfRange", 136, kMinusTwo},
                      Damage{"faceOutOfRange", 140, {4, 0, 0, 0}}, Damage{"secondHalfFlagLost", 161, {0}},
                      Damage{"cornerCount255", 332, {255}}, Damage{"cornerCountFour", 332, {4}},
                      Damage{"cornerReferenceOutOfRange", 333, kTwelve},
                      // Another valid half-edge, in the wrong place.
                      Damage{"faceBoundaryBroken", 333, {3, 0, 0, 0}},
                      Damage{"ringBroken", 132, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// Tries every proper prefix, the empty one included. Even when the cut falls after the vertices,
// the target must end up with none.
TEST(WEdgeSolidStore, FilesCutAnywhereAreRefused)
{
  TWEdgeSolid tetra;
  Tetrahedron(tetra);
  const std::vector<std::uint8_t> bytes = Store(tetra);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    TWEdgeSolid target;
    CArchive in(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_THROW(target.Serialize(in), CArchiveException) << n << " bytes";
    EXPECT_EQ(target.GetVertexCount(), 0);
  }
}

TEST(WEdgeSolidStore, RectangleCopyAndTransform)
{
  TWEdgeSolid empty;
  // Not empty beforehand, so the check sees that the call itself empties the rectangle.
  T2DRect r(1, 2, 3, 4);
  empty.GetBoundingRect(r, nullptr);
  EXPECT_TRUE(r.IsEmpty());

  TWEdgeSolid tetra;
  Tetrahedron(tetra);
  tetra.GetBoundingRect(r, nullptr);
  EXPECT_EQ(r.x1, 0);
  EXPECT_EQ(r.y1, 0);
  EXPECT_EQ(r.x2, 1);
  EXPECT_EQ(r.y2, 1);

  tetra.SetColor(0x123456);
  // Given null, CreateCopy makes a new solid that the caller owns; given a target, it fills that
  // one and returns it.
  std::unique_ptr<TWEdgeSolid> copy(tetra.CreateCopy(nullptr));
  ExpectConsistent(*copy, true);
  EXPECT_EQ(copy->GetStoredColor(), 0x123456u);
  EXPECT_EQ(copy->GetFaceCount(), 4);
  EXPECT_EQ(copy->GetFace(3)->tag, 13);
  EXPECT_TRUE(copy->FindHalfEdge(0, 1)->flags & TEdge::Feature);
  EXPECT_EQ(copy->GetReserved()[1], 2.5);
  EXPECT_EQ(Store(*copy), Store(tetra));
  // Into an existing solid, which is emptied first.
  TWEdgeSolid target;
  Tetrahedron(target);
  EXPECT_EQ(tetra.CreateCopy(&target), &target);
  EXPECT_EQ(target.GetVertexCount(), 4);

  // The expected values are simple products and sums: scaling by 2, 3 and 1 turns volume 1/6 into
  // 1, and the shift moves the corner (1, 1, 1) of the box to (2, 3, 4).
  struct Move {
    const char* name;
    std::function<void(TTrfMatrix&)> set;
    double volume;
    T3DPoint max;
  };
  for (const Move& m : {Move{"shift", [](TTrfMatrix& t) { t.Translate(1, 2, 3); }, 1.0 / 6, {2, 3, 4}},
                        Move{"scale", [](TTrfMatrix& t) { t.Scale(2, 3, 1); }, 1.0, {2, 3, 1}},
                        // A mirror turns the faces round: still outwards.
                        Move{"mirror", [](TTrfMatrix& t) { t.Scale(-1, 1, 1); }, 1.0 / 6, {0, 1, 1}}}) {
    SCOPED_TRACE(m.name);
    TWEdgeSolid s;
    Tetrahedron(s);
    TTrfMatrix t;
    t.SetIdentity();
    m.set(t);
    s.Transform(t, 0);
    ExpectConsistent(s, true);
    EXPECT_NEAR(Volume(s), m.volume, 1e-12);
    // The box is read without a GetBoundingBox call after the move, so Transform has to leave it
    // up to date.
    EXPECT_EQ(s.GetStoredBox().max, m.max);
    EXPECT_TRUE(s.FindHalfEdge(0, 1) && (s.FindHalfEdge(0, 1)->flags & TEdge::Feature));
  }
}

} // namespace

namespace {

// A stored solid the fuzzer made: cutting it at its box centre gives a cap
// outline with a point on a corner of the triangulation's enclosing
// triangle. Removing that triangle by position took the outline's own
// vertex and left the outline pointing at freed memory.
TEST(WEdgeSolidStore, CapWithAPointOnTheEnclosingTriangleIsCut)
{
  EnsureGeometryClassManager();
  std::ifstream file(std::string(MIRANDEL_SOURCE_DIR) +
                         "/tests/fuzz/corpus/WEdgeSolidArchive/loop_vertex_on_a_super_corner",
                     std::ios::binary);
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
  // Byte 0 chooses the file version by its lowest bit and the archive starts at byte 1. A file
  // that could not be opened gives no data and stops here.
  ASSERT_GT(data.size(), 1u);
  TClassFileVersionScope scope;
  GetClassManager(kGeometryManagerNumber)->SetFileVersion((data[0] & 1) ? 0x030728 : 0x080215);
  CArchive ar(std::vector<std::uint8_t>(data.begin() + 1, data.end()));
  auto solid = ReadObjectById<TWEdgeSolid>(ar, RUNTIME_CLASS(TWEdgeSolid));
  ASSERT_TRUE(solid);
  const T3DBox box = solid->GetBoundingBox();
  T3DFrame frame;
  SetFrameOrigin(frame, ScaleVector3D(0.5, box.min.Add(box.max)));
  // The cut's result is left open: what counts is that it runs to its end and the solid can still
  // be asked for its counts.
  solid->CutByPlane(frame);
  EXPECT_GE(solid->GetVertexCount(), 0);
}

} // namespace
