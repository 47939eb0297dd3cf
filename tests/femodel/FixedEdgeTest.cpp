#include "femodel/FixedEdge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "DrawFixtures.h"
#include "FemBytes.h"
#include "WorldRecorder.h"
#include "cad/Action.h"
#include "cad/CadDocument.h"
#include "cad/ObjectSnap.h"
#include "foundation/ViewMapping.h"
#include "platform/core/Archive.h"

namespace {

// A beam as the edges see it: it keeps its edges among its links and, asked
// to rebuild, deletes them and makes one new edge in their place.
class RecordingBeam : public TParameter, public IFixedEdgeBeam {
public:
  TParameter* GetEdgeLinkHolder() override { return this; }
  void GetFixedEdgeGeometry(TFixedEdge* edge, const TTrfMatrix& camera) override
  {
    picked.push_back(edge);
    cameraZ = camera.m[14];
  }
  void UpdateFixedEdgeGeometry(TPart* part) override
  {
    parts.push_back(part);
    const TParameterList links = GetLinks();
    for (TParameter* link : links)
      if (auto* edge = dynamic_cast<TFixedEdge*>(link)) {
        RemoveLink(edge);
        if (part)
          part->RemoveEntity(edge, 1);
        else
          delete edge;
      }
    auto* fresh = new TFixedEdge({0, 0, 0}, {1, 0, 0}, 0, 0, 0, this, 99);
    if (part)
      part->AddEntity(fresh);
    else
      orphans.emplace_back(fresh);
  }
  std::vector<TFixedEdge*> picked;
  std::vector<TPart*> parts;
  std::vector<std::unique_ptr<TFixedEdge>> orphans;
  double cameraZ = 0;
};

// The CAD view an edge is activated in.
class StubView : public IActionView {
public:
  TAction* GetCurrentAction() const override { return nullptr; }
  void SetCurrentAction(TAction*) override {}
  ICommandLine* GetCommandLine() override { return nullptr; }
  ICadDocument* GetActionDocument() override { return document; }
  TViewState* GetActionViewState() override { return &state; }
  T3DPoint WindowToPlane(int x, int y) override { return T3DPoint(x, y, 0); }
  T3DPoint PlaneToWorld(const T3DPoint& p) override { return p; }
  T3DPoint WorldToPlane(const T3DPoint& p) override { return p; }
  void GetCursorPixel(int& x, int& y) const override { x = y = 0; }
  ICadDocument* document = nullptr;
  TViewState state;
};

std::vector<std::uint8_t> Store(TFixedEdge& edge)
{
  CArchive out;
  edge.Serialize(out);
  return out.Bytes();
}

} // namespace

TEST(FixedEdge, FullConstructorPacksThePositionAndLinksTheBeam)
{
  RecordingBeam beam;
  TFixedEdge edge({1, 2, 3}, {4, 5, 6.5}, 2, 3, 5, &beam, 17);
  EXPECT_DOUBLE_EQ(edge.GetLength(), 5.5);
  EXPECT_EQ(edge.GetOutlinePosition(), 50331653);
  EXPECT_EQ(edge.GetLoopIndex(), 3);
  EXPECT_EQ(edge.GetVertexIndex(), 5);
  EXPECT_EQ(edge.GetKind(), 2);
  EXPECT_EQ(edge.GetId(), 17);
  EXPECT_EQ(edge.GetCurveKind(0), 2);
  EXPECT_EQ(edge.GetBeam(), &beam);
  ASSERT_EQ(beam.GetLinks().size(), 1u);
  EXPECT_EQ(beam.GetLinks()[0], &edge);
  T3DPoint end;
  edge.GetEndPoint(end, 1);
  EXPECT_EQ(end, T3DPoint(4, 5, 6.5));

  // No beam: a plain line, linked to nothing.
  TFixedEdge plain({0, 0, 0}, {1, 0, 0}, 0, 0, 0, nullptr, 3);
  EXPECT_EQ(plain.GetBeam(), nullptr);
  EXPECT_FALSE(plain.HasBackLinkList() && !plain.GetBackLinks().empty());
  EXPECT_EQ(TFixedEdge().GetId(), -1);
}

TEST(FixedEdge, ABeamDeletedFirstIsNoLongerReached)
{
  auto beam = std::make_unique<RecordingBeam>();
  TFixedEdge edge({0, 0, 0}, {1, 0, 0}, 0, 0, 0, beam.get(), 1);
  beam.reset();
  EXPECT_EQ(edge.GetBeam(), nullptr);
  edge.Refresh(TTrfMatrix());
  edge.SetSecondFlag(1);
  EXPECT_TRUE(edge.IsSelected());
}

TEST(FixedEdge, StoredEdgeKeepsItsEndsAndLosesItsBeam)
{
  RecordingBeam beam;
  TFixedEdge edge({1, 2, 3}, {4, 5, 6.5}, 2, 3, 5, &beam, 17);
  edge.SetColor(0x00FF00);
  const Bytes expected = Bytes()
                             .i32(0x00FF00)
                             .i32(0)
                             .i32(efVisible)
                             .i32(17)
                             .i32(-1)
                             .u8(0)
                             .f64(1)
                             .f64(2)
                             .f64(3)
                             .f64(4)
                             .f64(5)
                             .f64(6.5);
  const std::vector<std::uint8_t> bytes = Store(edge);
  EXPECT_EQ(bytes, expected.b);

  CArchive in(bytes);
  TFixedEdge read;
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.GetStart(), T3DPoint(1, 2, 3));
  EXPECT_EQ(read.GetEnd(), T3DPoint(4, 5, 6.5));
  EXPECT_EQ(read.GetStoredColor(), 0x00FF00u);
  EXPECT_EQ(read.GetId(), 17);
  EXPECT_EQ(read.GetKind(), 0);
  EXPECT_EQ(read.GetOutlinePosition(), 0);
  EXPECT_EQ(read.GetBeam(), nullptr);
}

TEST(FixedEdge, DamagedRecordsAreRefusedAndChangeNothing)
{
  TFixedEdge original({1, 2, 3}, {4, 5, 6}, 0, 0, 0, nullptr, 8);
  const std::vector<std::uint8_t> good = Store(original);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  auto withCoordinate = [&good](size_t k, double v) {
    std::vector<std::uint8_t> b = good;
    const Bytes value = Bytes().f64(v);
    std::copy(value.b.begin(), value.b.end(), b.end() - 48 + std::ptrdiff_t(8 * k));
    return b;
  };
  const Case cases[] = {
      {"ends half-way through the points", std::vector<std::uint8_t>(good.begin(), good.end() - 9)},
      {"ends inside the entity", std::vector<std::uint8_t>(good.begin(), good.begin() + 6)},
      {"start x not a number", withCoordinate(0, nan)},
      {"end z infinite", withCoordinate(5, inf)},
      {"end y minus infinite", withCoordinate(4, -inf)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFixedEdge edge({7, 7, 7}, {8, 8, 8}, 1, 0, 0, nullptr, 42);
    edge.SetColor(0x123456);
    CArchive in(c.bytes);
    EXPECT_THROW(edge.Serialize(in), CArchiveException);
    EXPECT_EQ(edge.GetStart(), T3DPoint(7, 7, 7));
    EXPECT_EQ(edge.GetEnd(), T3DPoint(8, 8, 8));
    EXPECT_EQ(edge.GetId(), 42);
    EXPECT_EQ(edge.GetStoredColor(), 0x123456u);
  }
}

TEST(FixedEdge, DrawnRedInTheWorkPlaneElseInItsOwnColour)
{
  struct Case {
    const char* name;
    double workPlaneZ;
    T3DPoint start, end;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"both ends in the plane z = 0", 0, {0, 0, 0}, {3, 4, 0}, 0x0000FF},
      {"one end 1e-6 off it", 0, {0, 0, 0}, {3, 4, 1e-6}, 0x00FF00},
      {"one end 1e-8 off it", 0, {0, 0, 0}, {3, 4, 1e-8}, 0x0000FF},
      {"in the view's shifted work plane", 2.5, {0, 0, 2.5}, {3, 4, 2.5}, 0x0000FF},
      {"in z = 0 with the plane shifted", 2.5, {0, 0, 0}, {3, 4, 0}, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldRecorder dc;
    TTrfMatrix camera;
    camera.Translate(0, 0, c.workPlaneZ);
    dc.GetViewState()->SetModelMatrix(camera);
    TFixedEdge edge(c.start, c.end, 0, 0, 0, nullptr, 1);
    edge.SetColor(0x00FF00);
    EXPECT_EQ(edge.Draw(&dc, 0), 1);
    ASSERT_EQ(dc.lines.size(), 1u);
    EXPECT_EQ(dc.lines[0].colour, c.colour);
    EXPECT_EQ(dc.lines[0].a, c.start);
    EXPECT_EQ(dc.lines[0].b, c.end);
    // The style is back to the context's own colour, plain and thin.
    EXPECT_EQ(dc.GetLineColor(), 0xFF000000u);
    EXPECT_EQ(dc.GetLineType(), 0);
  }
  WorldRecorder dc;
  TFixedEdge hidden({0, 0, 0}, {1, 0, 0}, 0, 0, 0, nullptr, 1);
  hidden.SetVisible(0);
  EXPECT_EQ(hidden.Draw(&dc, 0), 0);
  EXPECT_TRUE(dc.lines.empty());
}

TEST(FixedEdge, OneSelectedEdgePerBeamThroughTheDocumentSelection)
{
  TCadDocument document;
  SetGlobalDocument(&document);
  RecordingBeam first, second;
  auto* a = new TFixedEdge({0, 0, 0}, {1, 0, 0}, 0, 0, 0, &first, -1);
  auto* b = new TFixedEdge({0, 1, 0}, {1, 1, 0}, 1, 0, 0, &first, -1);
  auto* c = new TFixedEdge({0, 2, 0}, {1, 2, 0}, 0, 0, 0, &second, -1);
  for (TEntity* e : {static_cast<TEntity*>(a), static_cast<TEntity*>(b), static_cast<TEntity*>(c)})
    document.AddEntity(e);
  TSelectionSet& selection = document.GetSelection();
  selection.Select(a, 0, 0);
  selection.Select(c, 0, 0);
  selection.Select(b, 0, 0);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_TRUE(c->IsSelected());
  // The deselected edge left the set too.
  const std::vector<TEntity*> expected = {c, b};
  EXPECT_EQ(selection.GetEntities(), expected);
  selection.ClearSelection();
  SetGlobalDocument(nullptr);

  // Without a document the flags alone follow the rule.
  a->SetSecondFlag(1);
  b->SetSecondFlag(1);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
}

TEST(FixedEdge, ObjectSnapOffersItsPointsByFlag)
{
  ZoomMapping view(1);
  TFixedEdge edge({0, 0, 0}, {2, 0, 0}, 0, 0, 0, nullptr, 1);
  struct Case {
    int modes;
    T3DPoint cursor, reference;
    T3DPoint point;
    int kind;
  };
  const Case cases[] = {
      {snapEnd | snapMiddle, {0.1, 0.2, 0}, {}, {0, 0, 0}, snapEnd},
      {snapEnd | snapMiddle, {1.9, -0.2, 0}, {}, {2, 0, 0}, snapEnd},
      {snapEnd | snapMiddle, {1.1, 0.1, 0}, {}, {1, 0, 0}, snapMiddle},
      {snapMiddle, {0.1, 0.1, 0}, {}, {1, 0, 0}, snapMiddle},
      {snapNearest, {1.5, 0.4, 0}, {}, {1.5, 0, 0}, snapNearest},
      {snapPerpendicular, {0.5, 0.3, 0}, {0.7, 5, 0}, {0.7, 0, 0}, snapPerpendicular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modes " << c.modes << " at " << c.cursor.x << ", " << c.cursor.y);
    T3DPoint out;
    int kind = 0;
    const double d = edge.FindSnapPoint({&edge, {}, 0}, c.cursor, c.reference, &view, c.modes, out, kind, {});
    EXPECT_NEAR(d, c.point.Subtract(c.cursor).Length(), 1e-12);
    EXPECT_EQ(out, c.point);
    EXPECT_EQ(kind, c.kind);
  }
  T3DPoint out;
  int kind = 0;
  EXPECT_LT(edge.FindSnapPoint({&edge, {}, 0}, {1, 1, 0}, {}, &view, snapCentre, out, kind, {}), 0);
}

TEST(FixedEdge, SnappedThroughTheDrawingsObjectSnap)
{
  // Two crossing edges in a part: the drawing's snap finds their crossing.
  TPart part("Spigoli", 1, 0, 1);
  part.AddEntity(new TFixedEdge({0, 0, 0}, {2, 2, 0}, 0, 0, 0, nullptr, -1));
  part.AddEntity(new TFixedEdge({0, 2, 0}, {2, 0, 0}, 0, 0, 0, nullptr, -1));
  ZoomMapping view(1);
  GetSnapState().standingModes = snapIntersection;
  T3DPoint out;
  int kind = 0;
  EXPECT_EQ(SnapPoint(&part, {1.05, 0.98, 0}, {}, 0.2, &view, out, kind), 1);
  GetSnapState().standingModes = 0;
  EXPECT_EQ(kind, snapIntersection);
  EXPECT_NEAR(out.x, 1, 1e-12);
  EXPECT_NEAR(out.y, 1, 1e-12);
}

TEST(FixedEdge, FenceCrossings)
{
  TFixedEdge edge({0, 0, 0}, {4, 0, 2}, 0, 0, 0, nullptr, 1);
  const T3DPoint middle(2, 0, 1);
  for (const double zoom : {1.0, 0.01, 250.0}) {
    SCOPED_TRACE(zoom);
    ZoomMapping view(zoom);
    // A fence across the projected edge at its middle.
    const std::vector<T2DPoint> fence = {{2 * zoom, -zoom}, {2 * zoom, zoom}};
    T3DPoint at;
    EXPECT_EQ(edge.IntersectsFence(fence, &view, &at), 1);
    EXPECT_NEAR(at.x, middle.x, 1e-9);
    EXPECT_NEAR(at.z, middle.z, 1e-9);
    EXPECT_EQ(edge.IntersectsFence(fence, &view, nullptr), 1);
  }
  ZoomMapping view(1);
  // Running along the edge, from x 1 to 3: a crossing, at the overlap's far end.
  T3DPoint at;
  EXPECT_EQ(edge.IntersectsFence({{1, 0}, {3, 0}}, &view, &at), 1);
  EXPECT_NEAR(at.x, 3, 1e-9);
  // The second segment of the fence crosses; the first does not.
  EXPECT_EQ(edge.IntersectsFence({{1, 5}, {1, 1}, {1, -1}}, &view, &at), 1);
  EXPECT_NEAR(at.x, 1, 1e-9);
  EXPECT_EQ(edge.IntersectsFence({{1, 5}, {3, 5}, {3, 1}}, &view, &at), 0);

  // Seen end-on, the edge is a point: its start.
  TFixedEdge vertical({1, 1, 0}, {1, 1, 3}, 0, 0, 0, nullptr, 1);
  at = T3DPoint(9, 9, 9);
  EXPECT_EQ(vertical.IntersectsFence({{0, 0}, {2, 2}}, &view, &at), 1);
  EXPECT_EQ(at, T3DPoint(1, 1, 0));
}

TEST(FixedEdge, BoundingRectangleAndPick)
{
  TFixedEdge edge({3, -1, 5}, {1, 2, 0}, 0, 0, 0, nullptr, 1);
  T2DRect r;
  edge.GetBoundingRect(r, nullptr);
  EXPECT_EQ(r.x1, 1);
  EXPECT_EQ(r.y1, -1);
  EXPECT_EQ(r.x2, 3);
  EXPECT_EQ(r.y2, 2);
  ZoomMapping view(10);
  edge.GetBoundingRect(r, &view);
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.y2, 20);

  TFixedEdge flat({0, 0, 0}, {4, 0, 0}, 0, 0, 0, nullptr, 1);
  EXPECT_DOUBLE_EQ(flat.HitTest({2, 0.3, 0}, 0.5, nullptr), 0.3);
  EXPECT_DOUBLE_EQ(flat.HitTest({5, 0, 0}, 1.5, nullptr), 1);
  EXPECT_LT(flat.HitTest({2, 0.6, 0}, 0.5, nullptr), 0);
}

TEST(FixedEdge, PickedEdgeHasItsBeamRebuildTheEdges)
{
  TCadDocument document;
  SetGlobalDocument(&document);
  RecordingBeam beam;
  auto* part = new TFixedEdgePart("Spigoli", document.GetRootPart());
  auto* picked = new TFixedEdge({0, 0, 0}, {1, 0, 0}, 0, 0, 0, &beam, -1);
  auto* other = new TFixedEdge({0, 1, 0}, {1, 1, 0}, 1, 0, 0, &beam, -1);
  part->AddEntity(picked);
  part->AddEntity(other);
  document.GetSelection().Select(picked, 0, 0);

  StubView view;
  view.document = &document;
  TTrfMatrix camera;
  camera.Translate(0, 0, 4);
  view.state.SetModelMatrix(camera);
  // The edge is deleted by its beam while it is activated.
  document.GetSelection().ActivatePicked(&view);
  ASSERT_EQ(beam.picked.size(), 1u);
  EXPECT_EQ(beam.picked[0], picked);
  EXPECT_EQ(beam.cameraZ, 4);
  ASSERT_EQ(beam.parts.size(), 1u);
  EXPECT_EQ(beam.parts[0], part);
  EXPECT_EQ(part->GetEntityCount(0), 1);
  EXPECT_EQ(document.GetSelection().GetSelectedCount(), 0);
  SetGlobalDocument(nullptr);

  // Without a beam, or in no view, nothing is asked.
  TFixedEdge plain({0, 0, 0}, {1, 0, 0}, 0, 0, 0, nullptr, 1);
  plain.Activate(&view);
  plain.Refresh(TTrfMatrix());
  EXPECT_EQ(beam.picked.size(), 1u);
}

TEST(FixedEdgePart, StoresWhatAPartStores)
{
  TPart root("Root", 0, 0, 1);
  auto* part = new TFixedEdgePart("Spigoli", &root);
  EXPECT_EQ(part->GetOwner(), &root);
  EXPECT_EQ(root.GetSubPartCount(0), 1);
  EXPECT_EQ(part->GetImageIndex(), 0);
  EXPECT_EQ(part->OwnsEntities(), 1);
  TPart plain("Spigoli", -1, 0, 1);
  root.AddSubPart(&plain);
  CArchive a, b;
  part->Serialize(a);
  plain.Serialize(b);
  EXPECT_EQ(a.Bytes(), b.Bytes());
  root.GetSubParts().remove(&plain);
}
