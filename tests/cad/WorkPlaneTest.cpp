/*
 * Exercises work planes first as entities on their own, then through the command that creates
 * them. Frame builds the 4x4 matrix a plane is made from, and a recording device context shows
 * what is drawn. For the command, PlaneView lends the action a view state whose model matrix is
 * the view's current plane, to be compared with the placed entity's frame. Creation, undo and redo
 * go through the drawing's journal, whose raw bytes are checked too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cad/DrawingActionFixture.h"
#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/EntityChecks.h"
#include "cad/actions/CurveActions.h"
#include "cad/actions/WorkPlaneAction.h"
#include "cad/entities/WorkPlane.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "foundation/RecordingDoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/core/MessageSink.h"

namespace {

// Elements 8 to 10 hold the z axis and 12 to 14 the origin. x and y keep the identity's axes, so a
// tilted z, or one not of unit length, gives a frame that isn't orthonormal.
TTrfMatrix Frame(const T3DPoint& origin, const T3DPoint& z = P(0, 0, 1))
{
  TTrfMatrix m;
  m.SetIdentity();
  m.m[8] = z.x;
  m.m[9] = z.y;
  m.m[10] = z.z;
  m.m[12] = origin.x;
  m.m[13] = origin.y;
  m.m[14] = origin.z;
  return m;
}

T3DPoint Origin(const TWorkPlane& plane)
{
  T3DPoint p;
  plane.GetEndPoint(p, 5);
  return p;
}

struct NormalCase {
  T3DPoint axis, expected;
};

class WorkPlaneNormals : public ::testing::TestWithParam<NormalCase> {};

TEST_P(WorkPlaneNormals, AreUnitOrZero)
{
  // GetNormal answers 1 even for a z axis without length; only the zero vector tells the caller
  // that there is no direction.
  const TWorkPlane plane(Frame(P(0, 0), GetParam().axis), 1);
  T3DPoint n;
  EXPECT_EQ(plane.GetNormal(n), 1);
  ExpectPoint(n, GetParam().expected.x, GetParam().expected.y, GetParam().expected.z, 1e-15);
}

// (3, 4, 0) has length 5 and gives (0.6, 0.8, 0). A length of 1e-11 counts as zero instead of
// being scaled up to a unit vector.
INSTANTIATE_TEST_SUITE_P(Table, WorkPlaneNormals,
                         ::testing::Values(NormalCase{P(0, 0, 2), P(0, 0, 1)},
                                           NormalCase{P(0, 0, 0), P(0, 0, 0)},
                                           NormalCase{P(3, 4, 0), P(0.6, 0.8, 0)},
                                           NormalCase{P(0, 0, 1e-11), P(0, 0, 0)}));

TEST(WorkPlane, IconKeepsNinetyPixelsAndShowsWhetherItIsCurrent)
{
  TTrfMatrix identity;
  identity.SetIdentity();
  // The frame equals the matrix given to DrawIcon, so the icon takes the current plane's colour;
  // the plane at x = 10 below differs from it and takes the other.
  const TWorkPlane current(identity, 1);
  RecordingDoubleDC dc;
  current.DrawIcon(&dc, identity, 0.5); // 45 world units
  ASSERT_FALSE(dc.calls.empty());
  EXPECT_EQ(dc.calls[0].op, "SetColor");
  EXPECT_EQ(dc.calls[0].values[0], double(kCurrentPlaneColour));
  const auto strokes = dc.Named("DrawPolyline");
  ASSERT_EQ(strokes.size(), 5u);
  ASSERT_EQ(strokes[0].values.size(), 26u); // the outline's 13 vertices
  // The 26 values are x and y in turn, so values 6 and 7 are the fourth vertex, 0.85 * 45 = 38.25
  // up the y axis.
  EXPECT_NEAR(strokes[0].values[0], 0.15 * 45, 1e-12);
  EXPECT_NEAR(strokes[0].values[1], -0.15 * 45, 1e-12);
  EXPECT_NEAR(strokes[0].values[6], 0, 1e-12); // the Y arrow's tip
  EXPECT_NEAR(strokes[0].values[7], 0.85 * 45, 1e-12);

  const TWorkPlane other(Frame(P(10, 0)), 2);
  RecordingDoubleDC silver;
  other.DrawIcon(&silver, identity, 1);
  EXPECT_EQ(silver.calls[0].values[0], double(kOtherPlaneColour));
  EXPECT_NEAR(silver.Named("DrawPolyline")[0].values[0], 10 + 0.15 * 90, 1e-12);
}

TEST(WorkPlane, DrawsBlueOnTheWorldPlaneAndNothingWhenHidden)
{
  TWorkPlane plane;
  RecordingDoubleDC dc;
  EXPECT_EQ(plane.Draw(&dc, 0), 1);
  EXPECT_FALSE(dc.Named("DrawPolyline").empty());
  bool blue = false;
  for (const DrawCall& call : dc.Named("SetColor"))
    blue = blue || call.values[0] == double(kCurrentPlaneColour);
  EXPECT_TRUE(blue);
  plane.SetVisible(0);
  RecordingDoubleDC hidden;
  EXPECT_EQ(plane.Draw(&hidden, 0), 0);
  EXPECT_TRUE(hidden.Named("DrawPolyline").empty());
}

struct OffsetCase {
  const char* name;
  T3DPoint axis;
  bool hasSide;
  T3DPoint side;
  double distance;
  T3DPoint origin;
};

class WorkPlaneOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(WorkPlaneOffsets, MoveTheOriginAlongTheNormal)
{
  const OffsetCase& c = GetParam();
  const TWorkPlane plane(Frame(P(1, 2, 3), c.axis), 4);
  std::unique_ptr<TEntity> made(plane.CreateOffset(c.distance, c.hasSide ? &c.side : nullptr));
  auto* offset = dynamic_cast<TWorkPlane*>(made.get());
  ASSERT_NE(offset, nullptr);
  // The offset plane belongs to the caller and is not in a drawing yet: it has no id and no part.
  EXPECT_EQ(offset->GetId(), -1);
  EXPECT_EQ(offset->GetPart(), nullptr);
  ExpectPoint(Origin(*offset), c.origin.x, c.origin.y, c.origin.z, 1e-12);
  // The axes are copied with their length: a z axis of (0, 0, 2) stays so, and only the origin
  // moves.
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(offset->GetFrame().m[i], plane.GetFrame().m[i]) << i;
}

// The distance is measured along the unit normal: (0, 0, 2) takes z from 3 to 5, not to 7. A side
// point at z = -9 lies below the plane and reverses the move, 3 - 2 = 1; one on the plane leaves
// it along the normal. The tilted (0, 3, 4) has length 5, so a distance of 5 adds exactly (0, 3,
// 4).
INSTANTIATE_TEST_SUITE_P(
    Table, WorkPlaneOffsets,
    ::testing::Values(OffsetCase{"NoSide", P(0, 0, 2), false, {}, 2, P(1, 2, 5)},
                      OffsetCase{"SideAbove", P(0, 0, 1), true, P(0, 0, 9), 2, P(1, 2, 5)},
                      OffsetCase{"SideBelow", P(0, 0, 1), true, P(0, 0, -9), 2, P(1, 2, 1)},
                      OffsetCase{"SideOnThePlane", P(0, 0, 1), true, P(7, 7, 3), 2, P(1, 2, 5)},
                      OffsetCase{"TiltedNormal", P(0, 3, 4), false, {}, 5, P(1, 5, 7)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkPlane, TransformMovesTheFrame)
{
  TWorkPlane plane(Frame(P(1, 0, 0)), 1);
  TTrfMatrix m;
  m.SetIdentity();
  m.Rotate(90, P(0, 0, 1));
  plane.Transform(m, 0);
  ExpectPoint(Origin(plane), 0, 1, 0, 1e-12);
  EXPECT_NEAR(plane.GetFrame().m[1], 1, 1e-12); // the X axis now along Y
}

TEST(WorkPlane, ArchiveHoldsTheFrameAndRefusesNonNumbers)
{
  TWorkPlane plane(Frame(P(1, 2, 3), P(0, 0, 2)), 5);
  const auto bytes = StoreEntity(plane);
  ASSERT_EQ(bytes.size(), size_t(kEntityArchivePart + 128));
  TWorkPlane back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_TRUE(back.GetFrame().IsEqual(plane.GetFrame()));
  std::vector<std::uint8_t> bad = bytes;
  const double nan = std::nan("");
  // Element 13 of the matrix is the origin's y; a single NaN there is enough to refuse the record.
  std::memcpy(bad.data() + kEntityArchivePart + 13 * 8, &nan, 8);
  TWorkPlane refused;
  CArchive damaged(bad);
  EXPECT_THROW(refused.Serialize(damaged), CArchiveException);
  CArchive cut(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));
  EXPECT_THROW(refused.Serialize(cut), CArchiveException);
}

TEST(WorkPlane, FenceMeetsTheIconOutline)
{
  const TWorkPlane plane(Frame(P(100, 0)), 1);
  // Without a view a pixel is a unit: the X arrow runs to x = 100 + 76.5.
  const std::vector<T2DPoint> acrossX = {{150, -20}, {160, -20}, {160, 20}, {150, 20}};
  const std::vector<T2DPoint> away = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  T3DPoint hit;
  ASSERT_EQ(plane.IntersectsFence(acrossX, nullptr, &hit), 1);
  EXPECT_GE(hit.x, 150 - 1e-9);
  EXPECT_LE(hit.x, 160 + 1e-9);
  EXPECT_EQ(plane.IntersectsFence(away, nullptr, nullptr), 0);
}

TEST(WorkPlane, EditingMakesItTheViewsPlane)
{
  TViewState state;
  const TWorkPlane plane(Frame(P(1, 2, 3)), 1);
  EXPECT_EQ(plane.GetDefiningPointCount(), 1);
  TWorkPlane editable(plane.GetFrame(), 2);
  // The edit shows in the view state, whose model matrix takes over the plane's frame.
  ASSERT_EQ(editable.EditProperties(&state), 1);
  TTrfMatrix model;
  state.GetModelMatrix(model);
  EXPECT_TRUE(model.IsEqual(plane.GetFrame()));
}

class PlaneView : public DocumentActionView {
public:
  TViewState* GetActionViewState() override { return &state; }
  TViewState state;
};

class WorkPlaneCommand : public DrawingActionTest<PlaneView> {
protected:
  TTrfMatrix ViewPlane()
  {
    TTrfMatrix m;
    view.state.GetModelMatrix(m);
    return m;
  }
};

TEST_F(WorkPlaneCommand, CreatesRecordsAndMakesThePlaneCurrent)
{
  const TTrfMatrix frame = Frame(P(5, 6, 7));
  auto* action = new TWorkPlaneAction;
  // The frame has to be set before StartAction, because with a create value of 1 the action does
  // its whole work inside that call.
  action->SetFrame(frame);
  TInputValue create;
  create.SetInt(1);
  ASSERT_EQ(StartAction(&view, action, create, TInputValue()), 1);
  // It ran within its start and ended.
  EXPECT_EQ(dynamic_cast<TWorkPlaneAction*>(view.current), nullptr);
  auto planes = Placed<TWorkPlane>();
  ASSERT_EQ(planes.size(), 1u);
  EXPECT_TRUE(planes[0]->GetFrame().IsEqual(frame));
  EXPECT_TRUE(ViewPlane().IsEqual(frame));
  TCommandJournal& journal = Journal();
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"PianoLavoro"});
  // The id is kept because the entity is looked up by it after the redo, when the pointer in
  // planes may no longer hold.
  const int id = planes[0]->GetId();
  // The frame's 128 bytes, then the class by its name (its length first)
  // and the id.
  IJournalStream& stream = journal.GetStream();
  std::vector<std::uint8_t> bytes(size_t(stream.GetLength()));
  stream.Seek(0, IJournalStream::begin);
  stream.Read(bytes.data(), bytes.size());
  // Reading moved the journal's own stream, so it goes back to its end before undo and redo use
  // it.
  stream.Seek(0, IJournalStream::end);
  const std::string recorded(bytes.begin(), bytes.end());
  // Four bytes of length, lowest first, hold 10 for the ten letters that follow. The explicit 14
  // keeps the zero bytes, which would otherwise end the string. The id then lies at name + 14 and
  // ends at name + 18.
  const size_t name = recorded.find(std::string("\x0a\0\0\0TWorkPlane", 14));
  ASSERT_NE(name, std::string::npos);
  EXPECT_GE(name, 128u);
  ASSERT_LE(name + 18, bytes.size());
  std::int32_t storedId = 0;
  std::memcpy(&storedId, bytes.data() + name + 14, 4);
  EXPECT_EQ(storedId, id);

  ASSERT_EQ(journal.Undo(&view.document, nullptr), 1);
  EXPECT_TRUE(Placed<TWorkPlane>().empty());
  EXPECT_TRUE(ViewPlane().IsEqual(frame)); // the view keeps its plane
  ASSERT_EQ(journal.Redo(&view.document, nullptr), 1);
  auto* redone = dynamic_cast<TWorkPlane*>(view.document.FindEntity(id));
  ASSERT_NE(redone, nullptr);
  EXPECT_TRUE(redone->GetFrame().IsEqual(frame));
}

TEST_F(WorkPlaneCommand, WithoutACreateValueItWaits)
{
  // Starting succeeds without a create value too; the action then stays current, with nothing
  // placed or recorded.
  auto* action = new TWorkPlaneAction;
  ASSERT_EQ(StartAction(&view, action, TInputValue(), TInputValue()), 1);
  EXPECT_EQ(view.current, action);
  EXPECT_TRUE(Placed<TWorkPlane>().empty());
  EXPECT_EQ(view.document.GetJournal().GetUndoCount(), 0);
}

} // namespace
