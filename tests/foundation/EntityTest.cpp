/*
 * Checks an entity's stored form, its link to the owning part, and how it is drawn, snapped to and
 * copied. Store and Load turn entities into bytes and back, and the expected bytes are written by
 * hand. An owner is stored as an id, which stays pending until a notification finds the part in
 * the current document, or as a name, which is looked up during loading. Drawing tests read back
 * the calls logged by EntityDC. Owner mode and drawing settings are shared state, so a test that
 * sets them affects more than its own entity.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "foundation/ClassManagerFixture.h"
#include "foundation/ViewMapping.h"
#include "platform/core/Archive.h"
#include "tests/foundation/PartTreeFixture.h"

namespace {

using EntityTest = PartTreeFixture;

// The stored form, written by hand: colour, line type, flags & 0xC1,
// index, owner id, name byte, name "A".
const char kEntityBytes[] = "FF000000 02000000 C1000000 07000000 03000000 01 0141";

// A plain entity has no geometry: its box spans the whole range of double, and its hit test
// answers -1 instead of a distance.
TEST_F(EntityTest, NewEntityIsVisibleDefaultColouredWithoutIndexNameOrOwner)
{
  TEntity e;
  EXPECT_EQ(e.GetFlags(), 0x1);
  EXPECT_EQ(e.GetStoredColor(), 0xFF000000u);
  EXPECT_EQ(e.GetId(), -1);
  EXPECT_FALSE(e.HasName());
  EXPECT_EQ(e.GetPart(), nullptr);
  EXPECT_EQ(e.IsVisible(), 1);
  EXPECT_EQ(e.IsDrawable(), 1);
  T3DBox box;
  e.GetBoundingBox(box, nullptr, 0);
  EXPECT_EQ(box.min.x, -DBL_MAX);
  EXPECT_EQ(box.max.z, DBL_MAX);
  EXPECT_EQ(e.HitTest(T3DPoint(), 1.0, nullptr), -1.0);
}

TEST_F(EntityTest, StoresOnlyThePersistentFlagsAndTheOwnerId)
{
  TPart owner("P", 3, 0, 0);
  TEntity e;
  e.SetColor(0x0000FF);
  e.SetLineType(2);
  e.SetFlags(0xFF);
  e.SetId(7);
  e.SetName("A");
  owner.AddEntity(&e);
  EXPECT_EQ(Store(e), HexBytes(kEntityBytes));
  // The entity is a local that is destroyed before the part, so it is taken out first; otherwise
  // the part would be left with a dangling pointer.
  owner.RemoveEntity(&e, 0);
}

TEST_F(EntityTest, OwnerIdIsResolvedThroughTheDocumentsPartMap)
{
  TEntity read;
  Load(read, HexBytes(kEntityBytes));
  EXPECT_EQ(read.GetFlags(), 0xC1);
  EXPECT_EQ(read.GetId(), 7);
  EXPECT_EQ(read.GetStoredColor(), 0x0000FFu);
  EXPECT_EQ(read.GetLineType(), 2);
  EXPECT_EQ(read.GetName(), "A");
  // Until resolved the owner is no pointer at all.
  EXPECT_EQ(read.GetPart(), nullptr);
  EXPECT_EQ(read.GetPendingOwnerId(), 3);

  TestDocument doc;
  TPart owner("P", 3, 0, 0);
  doc.parts[3] = &owner;
  {
    CurrentDocument current(&doc);
    // This notification makes the entity look up its pending id 3. It needs a current document,
    // that document's part map and an entry for the id; the cases below take away one of these at
    // a time, and the owner stays null.
    EXPECT_EQ(read.Notify(5, 0, 0), 0);
  }
  EXPECT_EQ(read.GetPart(), &owner);

  struct Case {
    const char* what;
    bool document;
    bool partMap;
    int mapId;
  } cases[] = {{"no document", false, true, 3},
               {"document without part map", true, false, 3},
               {"id not in the map", true, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEntity e;
    Load(e, HexBytes(kEntityBytes));
    TestDocument d;
    d.withPartMap = c.partMap;
    d.parts[c.mapId] = &owner;
    CurrentDocument current(c.document ? &d : nullptr);
    e.Notify(5, 0, 0);
    EXPECT_EQ(e.GetPart(), nullptr);
  }
}

TEST_F(EntityTest, ATruncatedRecordLeavesTheEntityAsItWas)
{
  const std::vector<std::uint8_t> bytes = HexBytes(kEntityBytes);
  // Tries each proper prefix of the 23 bytes, from none to 22. A load that fails in the last field
  // must not have changed the name, index or owner id read earlier.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TEntity e;
    e.SetName("keep");
    EXPECT_THROW(Load(e, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(n))), CArchiveException);
    EXPECT_EQ(e.GetName(), "keep");
    EXPECT_EQ(e.GetId(), -1);
    EXPECT_EQ(e.GetPendingOwnerId(), -1);
  }
}

TEST_F(EntityTest, OwnerByNameWritesTheNameAndFindsThePartFromTheRoot)
{
  // The switch is static, so it applies to all entities. In this mode the record has neither flags
  // nor index, and the owner is written as a length and a name: 05, then the five letters of
  // "Travi".
  TEntity::SetOwnerByName(true);
  TPart root("Root", 1, 0, 0);
  auto* sub = new TPart("Travi", 2, 0, 0);
  root.AddSubPart(sub);
  TEntity e;
  sub->AddEntity(&e);
  // colour, line type, owner name "Travi", no name.
  EXPECT_EQ(Store(e), HexBytes("000000FF 00000000 05 5472617669 00"));
  sub->RemoveEntity(&e, 0);
  // Without owner the name is empty.
  EXPECT_EQ(Store(e), HexBytes("000000FF 00000000 00 00"));

  TestDocument doc;
  doc.root = &root;
  {
    CurrentDocument current(&doc);
    TEntity read;
    Load(read, HexBytes("000000FF 00000000 05 5472617669 00"));
    // The owner is found during Load itself, with no notification, so the document has to be
    // current by then. The orphan below is loaded without one and stays without owner.
    EXPECT_EQ(read.GetPart(), sub);
  }
  TEntity orphan;
  Load(orphan, HexBytes("000000FF 00000000 05 5472617669 00"));
  EXPECT_EQ(orphan.GetPart(), nullptr);
}

// The two markers stand for a colour held elsewhere. By layer needs drawing data with a layer
// state of 1, by part needs drawing data and an owner; if either is lacking, the marker itself
// comes back.
TEST_F(EntityTest, ColourMarkersResolveOnlyWithDrawingData)
{
  TPart owner("P", 3, 0, 0);
  owner.SetColor(0x00CC00);
  TEntity e;
  EntityDC dc;
  e.SetColor(kColorByLayer);
  EXPECT_EQ(e.GetColor(&dc), 0x123456u);
  dc.layerState = 0;
  EXPECT_EQ(e.GetColor(&dc), kColorByLayer);
  dc.layerState = -1;
  EXPECT_EQ(e.GetColor(&dc), kColorByLayer);
  EXPECT_EQ(e.GetColor(nullptr), kColorByLayer);
  dc.layerState = 1;
  e.SetColor(kColorByPart);
  EXPECT_EQ(e.GetColor(&dc), kColorByPart);
  owner.AddEntity(&e);
  EXPECT_EQ(e.GetColor(&dc), 0x00CC00u);
  EXPECT_EQ(e.GetColor(nullptr), kColorByPart);
  owner.RemoveEntity(&e, 0);
}

TEST_F(EntityTest, DrawingSetUpFollowsTheStateFlags)
{
  // Three values for the rows with program colours: the highlight colour, the selection colour and
  // the selection line type.
  GetDrawingSettings().style = {0x111111, 0x222222, 9};
  struct Case {
    const char* what;
    int flags;
    bool programColours;
    int result;
    std::uint32_t colour; // last colour set
    int lineType;         // last line type set
    std::vector<int> rops;
  } cases[] = {
      {"plain", 0x1, false, 1, 0x0000FF, 2, {}},
      {"invisible", 0x0, false, 0, 0, -1, {}},
      {"highlighted", 0x5, false, 1, 0x00AA00, 2, {13, 7}},
      {"highlighted, program colours", 0x5, true, 1, 0x111111, 2, {13, 7}},
      {"dragged", 0x9, false, 1, 0x0000FF, 2, {10, 7}},
      {"selected", 0x3, false, 1, 0xBB0000, 5, {13, 7}},
      {"selected, program colours", 0x3, true, 1, 0x222222, 9, {13, 7}},
      // Both changes: the operation before the last one stays.
      {"dragged and selected", 0xB, false, 1, 0xBB0000, 5, {10, 13, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEntity e;
    e.SetColor(0x0000FF);
    e.SetLineType(2);
    e.SetFlags(c.flags); // a state of 0 means the entity's own flags
    EntityDC dc;
    // A starting operation that no state sets itself, so a 7 at the end of the list means it was
    // put back.
    dc.rop = 7;
    dc.programColours = c.programColours;
    EXPECT_EQ(e.Draw(&dc, c.flags), c.result);
    EXPECT_EQ(dc.rops, c.rops);
    const auto colours = dc.Named("SetColor");
    const auto lineTypes = dc.Named("SetLineType");
    // The colour 0 and line type -1 of the invisible row are fillers and are not compared.
    if (c.result) {
      ASSERT_FALSE(colours.empty());
      EXPECT_EQ(std::uint32_t(colours.back().values[0]), c.colour);
      ASSERT_FALSE(lineTypes.empty());
      EXPECT_EQ(lineTypes.back().flag, c.lineType);
    } else {
      EXPECT_TRUE(colours.empty());
    }
  }
  // The settings are shared, so the defaults go back for the tests that follow.
  GetDrawingSettings() = TDrawingSettings();
}

TEST_F(EntityTest, AnEntityOfAGreyedPartIsDrawnLightGreyEvenWhenInvisible)
{
  TPart owner("P", 3, 0, 0);
  owner.SetFlags(0x87); // not drawn normally
  TEntity e;
  e.SetColor(0x0000FF);
  owner.AddEntity(&e);
  EntityDC dc;
  // The state lacks the visible bit 0x1, which makes Draw return 0 for an entity without a greyed
  // part. Here it draws, and the grey replaces both the entity's own colour and the selection
  // colour.
  EXPECT_EQ(e.Draw(&dc, 0x2), 1); // selected, not visible
  ASSERT_EQ(dc.Named("SetColor").size(), 1u);
  EXPECT_EQ(std::uint32_t(dc.Named("SetColor")[0].values[0]), 0xF0F0F0u);
  ASSERT_EQ(dc.Named("SetLineType").size(), 1u);
  EXPECT_EQ(dc.Named("SetLineType")[0].flag, GetDrawingSettings().greyedSelectionLineType);
  owner.RemoveEntity(&e, 0);
}

TEST_F(EntityTest, VisibilityAndDrawabilityFollowTheOwnersFlagsInForce)
{
  TPart owner("P", 3, 0, 0);
  TEntity e;
  owner.AddEntity(&e);
  EXPECT_EQ(e.IsVisible(), 1);
  // Only the part changes here. The entity keeps its own visible flag and still reports 0, because
  // the owner's flags count as well.
  owner.SetStateFlag(0, pfVisible);
  EXPECT_EQ(e.IsVisible(), 0);
  owner.SetStateFlag(1, pfVisible);
  owner.SetFlags(owner.GetFlags() & ~pfDrawable);
  EXPECT_EQ(e.IsVisible(), 1);
  EXPECT_EQ(e.IsDrawable(), 0);
  owner.SetFlags(0x8F);
  e.SetFlags(0x81);
  EXPECT_EQ(e.IsDrawable(), 0);
  owner.RemoveEntity(&e, 0);
}

// A view whose pixels are 1 unit wide, with the origin on a pixel corner.
class UnitPixels : public IViewMapping {
public:
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return T2DPoint(std::floor(p.x), std::floor(p.y)); }
};

TEST_F(EntityTest, SnapTestTakesOnlyAStrictlyNearerCandidate)
{
  TEntity e;
  UnitPixels view;
  double best = 5.0;
  T3DPoint point(9, 9, 9);
  int kind = 0;
  // (3.7, 4.2) lies on pixel (3, 4): 5 pixels from the cursor's (0, 0).
  EXPECT_EQ(e.TestSnapPoint(best, point, T3DPoint(0.5, 0.5, 0), T3DPoint(3.7, 4.2, 1), 2, kind, &view), 0);
  EXPECT_EQ(best, 5.0);
  EXPECT_EQ(point.x, 9.0);
  EXPECT_EQ(kind, 0);
  // This candidate lies on pixel (3, 0), 3 pixels away and so nearer than 5. The distance is
  // measured between pixels, but the point handed back is the exact candidate, including its z.
  EXPECT_EQ(e.TestSnapPoint(best, point, T3DPoint(0.5, 0.5, 0), T3DPoint(3.7, 0.2, 1), 2, kind, &view), 1);
  EXPECT_EQ(best, 3.0);
  EXPECT_EQ(point.x, 3.7);
  EXPECT_EQ(point.z, 1.0);
  EXPECT_EQ(kind, 2);
}

// Crosses every other entity at (1, 1) and (2, 2).
class CrossingEntity : public TEntity {
public:
  // The farther point comes first, so a search that keeps the first point it meets would give the
  // wrong answer.
  int Intersect(const TEntity*, std::vector<T3DPoint>& points, int) const override
  {
    points = {T3DPoint(2, 2, 0), T3DPoint(1, 1, 0)};
    return 1;
  }
};

TEST_F(EntityTest, IntersectionSnapsOfferEveryPointAsKind8)
{
  CrossingEntity e;
  TEntity other;
  UnitPixels view;
  double best = 100.0;
  T3DPoint point;
  int kind = 0;
  const TEntityList others{&other};
  // (2, 2) beats the starting 100 with about 2.83, then (1, 1) beats that with about 1.41.
  EXPECT_EQ(e.FindIntersectionSnaps(&others, T3DPoint(0, 0, 0), best, point, kind, &view), 1);
  EXPECT_EQ(kind, 8);
  EXPECT_EQ(point.x, 1.0);
  EXPECT_DOUBLE_EQ(best, std::sqrt(2.0));
  // A null list is accepted and gives 1 as well, so the result alone does not say that a point was
  // taken.
  EXPECT_EQ(e.FindIntersectionSnaps(nullptr, T3DPoint(), best, point, kind, &view), 1);
}

// Colour and owner are always copied here, the name only to a target that has none. The copied
// name is independent: renaming the source later does not reach it.
TEST_F(EntityTest, CopyAttributesKeepsTheTargetsOwnName)
{
  TPart owner("P", 3, 0, 0);
  TEntity source, named, unnamed;
  source.SetColor(0x00FF00);
  source.SetName("sorgente");
  owner.AddEntity(&source);
  named.SetName("mio");
  EXPECT_EQ(source.CopyAttributesTo(&named), &named);
  EXPECT_EQ(named.GetName(), "mio");
  EXPECT_EQ(named.GetStoredColor(), 0x00FF00u);
  EXPECT_EQ(named.GetPart(), &owner);
  source.CopyAttributesTo(&unnamed);
  EXPECT_EQ(unnamed.GetName(), "sorgente");
  source.SetName("altro");
  EXPECT_EQ(unnamed.GetName(), "sorgente");
  EXPECT_EQ(source.CopyAttributesTo(nullptr), nullptr);
  owner.RemoveEntity(&source, 0);
}

} // namespace
