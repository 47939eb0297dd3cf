#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/DrawingActionFixture.h"
#include "cad/EntityChecks.h"
#include "cad/actions/ClothoidCommands.h"
#include "cad/entities/Arc.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Line.h"

namespace {

// Line (-10, 0)-(0, 0) into the counter-clockwise arc about (0, 5) to
// (5, 5), with a transition of K = 2 between them, all in the drawing.
class ClothoidCommands : public DrawingActionTest<> {
protected:
  void SetUp() override
  {
    DrawingActionTest<>::SetUp();
    line = new TLine(P(-10, 0), P(0, 0), -1);
    arc = new TArc(P(0, 5), P(0, 0), P(5, 5), 1, -1);
    view.document.AddEntity(line);
    view.document.AddEntity(arc);
    line->Connect(arc, 0);
    clothoid = TClothoid::InsertBetween(line, arc);
    ASSERT_NE(clothoid, nullptr);
    ASSERT_EQ(clothoid->Fit(2, 0), 1);
    view.document.AddEntity(clothoid);
    id = clothoid->GetId();
  }
  TClothoid* Find() { return dynamic_cast<TClothoid*>(view.document.FindEntity(id)); }

  TLine* line = nullptr;
  TArc* arc = nullptr;
  TClothoid* clothoid = nullptr;
  int id = -1;
};

constexpr double kRadiusAtK2 = 4.99465074;

TEST_F(ClothoidCommands, ChangeRefitsAndUndoRestoresTheOpeningValues)
{
  SClothoidChange change;
  change.mode = 1;
  change.oldK = 2;
  change.oldRadius = kRadiusAtK2;
  change.newK = 1.5;
  ASSERT_EQ(ChangeClothoid(view.document, *clothoid, change), 1);
  EXPECT_EQ(clothoid->GetK(), 1.5);
  const double radiusAt15 = arc->GetRadius();
  EXPECT_GT(radiusAt15, kRadiusAtK2);
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"CambiaClotoide"});
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_EQ(clothoid->GetK(), 2);
  EXPECT_NEAR(arc->GetRadius(), kRadiusAtK2, 1e-7);
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  EXPECT_EQ(clothoid->GetK(), 1.5);
  EXPECT_DOUBLE_EQ(arc->GetRadius(), radiusAt15);
  // With the radius given, K is solved.
  change.mode = 0;
  change.oldK = 1.5;
  change.oldRadius = radiusAt15;
  change.newRadius = kRadiusAtK2;
  ASSERT_EQ(ChangeClothoid(view.document, *clothoid, change), 1);
  EXPECT_NEAR(clothoid->GetK(), 2, 1e-6);
}

TEST_F(ClothoidCommands, FailedChangeRefitsTheOldValuesAndRecordsNothing)
{
  SClothoidChange change;
  change.oldK = 2;
  change.oldRadius = kRadiusAtK2;
  change.newK = 20; // beyond the series' domain
  EXPECT_EQ(ChangeClothoid(view.document, *clothoid, change), 0);
  EXPECT_EQ(trace.sink.lines.back(), std::string("\r\n") + transitionFailedText);
  EXPECT_EQ(Journal().GetUndoCount(), 0);
  EXPECT_EQ(clothoid->GetK(), 2);
  EXPECT_NEAR(arc->GetRadius(), kRadiusAtK2, 1e-7);
  ExpectPoint(line->GetEnd(), -0.39499336, 0, 0, 1e-7);
}

TEST_F(ClothoidCommands, DeleteJoinsThePairAndUndoBringsTheTransitionBack)
{
  ASSERT_EQ(DeleteClothoid(view.document, clothoid), 1);
  EXPECT_EQ(Find(), nullptr);
  ExpectPoint(line->GetEnd(), 0, 0, 0, 1e-12);
  EXPECT_NEAR(arc->GetRadius(), 5, 1e-12);
  EXPECT_EQ(line->GetNextCurve(), arc);
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"EliminaClotoide"});

  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  TClothoid* back = Find();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetK(), 2);
  EXPECT_NEAR(back->GetT2(), 0.22591753, 1e-7);
  ExpectPoint(line->GetEnd(), -0.39499336, 0, 0, 1e-7);
  EXPECT_NEAR(arc->GetRadius(), kRadiusAtK2, 1e-7);
  EXPECT_EQ(line->GetNextCurve(), back);
  EXPECT_EQ(back->GetNextCurve(), arc);
  EXPECT_EQ(back->GetIncoming(), line);

  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  EXPECT_EQ(Find(), nullptr);
  ExpectPoint(line->GetEnd(), 0, 0, 0, 1e-12);
  EXPECT_NEAR(arc->GetRadius(), 5, 1e-12);
  EXPECT_EQ(line->GetNextCurve(), arc);
}

} // namespace
