/*
 * Drives the commands that place construction lines, circles and points, by typed text and by
 * mouse clicks, and checks the entities, prompts, undo names and journal size they leave. Clicks
 * are given in pixels, and the view maps ten pixels to one unit with y upwards from 600, so (30,
 * 560) is (3, 4). A finished entity is one undo step. The line and circle tests keep the id,
 * because Redo must bring the entity back under the same one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/DrawingActionFixture.h"
#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/EntityChecks.h"
#include "cad/actions/ConstructionActions.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/Construction.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "platform/core/MessageSink.h"

namespace {

using ConstructionActions = DrawingActionTest<>;

TEST_F(ConstructionActions, LineIsOneStepAndStartsOver)
{
  Type({"LineaCostr"});
  EXPECT_EQ(view.line.prompt, "Dal punto: ");
  Type({"0,0"});
  EXPECT_EQ(view.line.prompt, "Al punto: ");
  Type({"3,4"});
  auto lines = Placed<TBuildLine>();
  ASSERT_EQ(lines.size(), 1u);
  ExpectPoint(lines[0]->GetBase(), 0, 0);
  ExpectPoint(lines[0]->GetSecond(), 3, 4);
  // The 72 bytes are 48 for two points of three doubles and 24 for the rest of the record. The
  // circle (56 + 24) and the point (24 + 24) below follow the same sum.
  EXPECT_EQ(Journal().GetStream().GetLength(), 72);
  EXPECT_EQ(view.line.prompt, "Dal punto: ");
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"LineaCostr"});

  // A second point on the first makes nothing; the action starts over.
  Type({"1,1", "1,1"});
  EXPECT_EQ(Placed<TBuildLine>().size(), 1u);
  EXPECT_EQ(view.line.prompt, "Dal punto: ");

  // The id is read before Undo, since the pointer is not to be relied on once Undo has taken the
  // line out.
  const int id = lines[0]->GetId();
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_EQ(view.document.FindEntity(id), nullptr);
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  auto* redone = dynamic_cast<TBuildLine*>(view.document.FindEntity(id));
  ASSERT_NE(redone, nullptr);
  ExpectPoint(redone->GetSecond(), 3, 4);
}

TEST_F(ConstructionActions, CircleSpansADiameterWithShift)
{
  Type({"CerchioCostr"});
  view.current->OnLButtonDown(0, 0, 600); // centre (0, 0)
  // With Shift the two clicks are the ends of a diameter: (0, 0) and (4, 0) give centre (2, 0) and
  // radius 2. The same places without Shift give centre (0, 0) and radius 4.
  view.current->OnMouseMove(MK_SHIFT_FLAG, 40, 600);
  view.current->OnLButtonDown(MK_SHIFT_FLAG, 40, 600); // (4, 0)
  view.current->OnLButtonDown(0, 0, 600);
  view.current->OnMouseMove(0, 40, 600);
  view.current->OnLButtonDown(0, 40, 600);
  const auto circles = Placed<TBuildCircle>();
  ASSERT_EQ(circles.size(), 2u);
  ExpectPoint(circles[0]->GetCentre(), 2, 0);
  EXPECT_NEAR(circles[0]->GetRadius(), 2, 1e-12);
  ExpectPoint(circles[1]->GetCentre(), 0, 0);
  EXPECT_NEAR(circles[1]->GetRadius(), 4, 1e-12);
  EXPECT_EQ(Journal().GetStream().GetLength(), 2 * 80);

  const int id = circles[0]->GetId();
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_TRUE(Placed<TBuildCircle>().empty());
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  auto* redone = dynamic_cast<TBuildCircle*>(view.document.FindEntity(id));
  ASSERT_NE(redone, nullptr);
  ExpectPoint(redone->GetCentre(), 2, 0);
  EXPECT_NEAR(redone->GetRadius(), 2, 1e-12);
}

TEST_F(ConstructionActions, EachPointGivenIsPlaced)
{
  Type({"Punto"});
  EXPECT_EQ(view.line.prompt, "Punto: ");
  EXPECT_EQ(view.current->GetStatusText(10, 580), "Punto in: X: 1.00, Y: 2.00");
  Type({"1,2"});
  view.current->OnLButtonDown(0, 30, 560); // (3, 4)
  const auto points = Placed<TBuildPoint>();
  ASSERT_EQ(points.size(), 2u);
  ExpectPoint(points[0]->GetPoint(), 1, 2);
  ExpectPoint(points[1]->GetPoint(), 3, 4);
  EXPECT_EQ(points[1]->GetSymbol(), -1);
  EXPECT_EQ(Journal().GetStream().GetLength(), 2 * 48);
  EXPECT_EQ(view.line.prompt, "Punto: ");
  EXPECT_EQ(UndoNames(), (std::vector<std::string>{"Punto", "Punto"}));

  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_EQ(Placed<TBuildPoint>().size(), 1u);
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  ASSERT_EQ(Placed<TBuildPoint>().size(), 2u);
  ExpectPoint(Placed<TBuildPoint>()[1]->GetPoint(), 3, 4);
}

TEST_F(ConstructionActions, LineStatusShowsTheGridPoint)
{
  Type({"LineaCostr"});
  // Pixel (12, 577) is (1.2, 2.3) before snapping, so the text must come from the snapped point
  // and not from the cursor.
  view.gridSnap = true;
  EXPECT_EQ(view.current->GetStatusText(12, 577), "Linea di costruzione in: X: 1.00, Y: 2.00");
}

} // namespace
