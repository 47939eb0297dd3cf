#include <cmath>
#include <gtest/gtest.h>

#include "cad/ActionTestSupport.h"
#include "cad/CadDocument.h"
#include "cad/ObjectSnap.h"
#include "foundation/Entity.h"
#include "foundation/Part.h"
#include "foundation/ViewMapping.h"
#include "cad/SnapSegment.h"
#include "cad/entities/Line.h"

namespace {

class ObjectSnap : public ::testing::Test {
protected:
  void SetUp() override { GetSnapState() = TSnapState(); }
  void TearDown() override { GetSnapState() = TSnapState(); }
  TPart root{"R", 0, 0, 1};
  PlainMapping mapping;
};

TEST_F(ObjectSnap, NearestPointWinsTiesGoToTheFirst)
{
  // Two short segments sharing the end (1, 0): both lie in the aperture.
  auto* first = new SnapSegment({0, 0, 0}, {1, 0, 0});
  auto* second = new SnapSegment({1, 0, 0}, {2, 0, 0});
  root.AddEntity(first);
  root.AddEntity(second);
  GetSnapState().standingModes = snapEnd | snapMiddle;
  T3DPoint out;
  int kind = 0;
  ASSERT_EQ(SnapPoint(&root, T3DPoint(1.2, 0.1, 0), T3DPoint(), 8, &mapping, out, kind), 1);
  EXPECT_EQ(out.x, 1.0);
  EXPECT_EQ(kind, snapEnd);
  ASSERT_EQ(SnapPoint(&root, T3DPoint(0.45, 0, 0), T3DPoint(), 8, &mapping, out, kind), 1);
  EXPECT_EQ(out.x, 0.5);
  EXPECT_EQ(kind, snapMiddle);
}

TEST_F(ObjectSnap, SwitchModesAndApertureDecide)
{
  root.AddEntity(new SnapSegment({0, 0, 0}, {1, 0, 0}));
  T3DPoint out;
  int kind = 0;
  // No modes: nothing, and the out point is the cursor.
  EXPECT_EQ(SnapPoint(&root, T3DPoint(0.1, 0, 0), T3DPoint(), 8, &mapping, out, kind), 0);
  EXPECT_EQ(out.x, 0.1);

  // One-shot modes are used up by one snap and win over the standing ones.
  GetSnapState().standingModes = snapMiddle;
  GetSnapState().oneShotModes = snapEnd;
  ASSERT_EQ(SnapPoint(&root, T3DPoint(0.1, 0, 0), T3DPoint(), 8, &mapping, out, kind), 1);
  EXPECT_EQ(kind, snapEnd);
  EXPECT_EQ(GetSnapState().oneShotModes, 0);
  ASSERT_EQ(SnapPoint(&root, T3DPoint(0.1, 0, 0), T3DPoint(), 8, &mapping, out, kind), 1);
  EXPECT_EQ(kind, snapMiddle);

  // Too far: the segment's rectangle is not inside the aperture.
  EXPECT_EQ(SnapPoint(&root, T3DPoint(20, 0, 0), T3DPoint(), 8, &mapping, out, kind), 0);
  GetSnapState().enabled = 0;
  EXPECT_EQ(SnapPoint(&root, T3DPoint(0.1, 0, 0), T3DPoint(), 8, &mapping, out, kind), 0);
}

// A line far longer than the aperture is a candidate by crossing it, its
// rectangle being nowhere near inside.
TEST_F(ObjectSnap, LongLineThroughTheApertureIsACandidate)
{
  root.AddEntity(new TLine(T3DPoint(-100, 0, 0), T3DPoint(100, 0, 0), 1));
  GetSnapState().standingModes = snapMiddle;
  T3DPoint out;
  int kind = 0;
  ASSERT_EQ(SnapPoint(&root, T3DPoint(0.3, 0.2, 0), T3DPoint(), 1, &mapping, out, kind), 1);
  EXPECT_EQ(kind, snapMiddle);
  EXPECT_EQ(out.x, 0.0);
  EXPECT_EQ(out.y, 0.0);
  // Off the line by more than the aperture: neither crossing nor inside.
  EXPECT_EQ(SnapPoint(&root, T3DPoint(0.3, 1.5, 0), T3DPoint(), 1, &mapping, out, kind), 0);
}

// The point input takes the snapped point for a click, and a mouse move
// leaves the one-shot modes for the click.
class SnappingView : public TestActionView {
public:
  int SnapPoint(const T3DPoint& cursor, const T3DPoint& reference, T3DPoint& out, int& kind) override
  {
    return ::SnapPoint(document.GetRootPart(), cursor, reference, 8 * GetPixelSize(), &mapping, out, kind);
  }
  TCadDocument document;
  PlainMapping mapping;
};

class SnapRecorder : public TAction {
public:
  int GetKind() const override { return kindDrawing; }
  int OnPointInput(int flags, const TInputValue& value) override
  {
    points.push_back(value.GetPoint());
    return TAction::OnPointInput(flags, value);
  }
  std::vector<T3DPoint> points;
};

TEST_F(ObjectSnap, PointInputTakesTheSnappedPoint)
{
  SnappingView view;
  view.document.AddEntity(new SnapSegment({10, 20, 0}, {11, 20, 0}));
  auto* line = new SnapRecorder;
  ASSERT_EQ(StartAction(&view, line), 1);
  line->SetInputOptions(0, "{{Punto}}", {new TInputPointAction});
  GetSnapState().oneShotModes = snapEnd;
  line->OnMouseMove(0, 102, 401); // near (10, 20)
  EXPECT_EQ(GetSnapState().oneShotModes, snapEnd);
  line->OnLButtonDown(0, 102, 401);
  ASSERT_EQ(line->points.size(), 1u);
  EXPECT_EQ(line->points[0].x, 10.0);
  EXPECT_EQ(line->points[0].y, 20.0);
  EXPECT_EQ(GetSnapState().oneShotModes, 0);
  EXPECT_EQ(line->lastPlanePoint.x, 10.0);
}

} // namespace
