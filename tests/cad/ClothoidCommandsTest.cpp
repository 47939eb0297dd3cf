#include <gtest/gtest.h>

#include <cmath>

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
// (5, 5), linked, in the drawing.
class LineIntoArc : public DrawingActionTest<> {
protected:
  void SetUp() override
  {
    DrawingActionTest<>::SetUp();
    line = new TLine(P(-10, 0), P(0, 0), -1);
    arc = new TArc(P(0, 5), P(0, 0), P(5, 5), 1, -1);
    view.document.AddEntity(line);
    view.document.AddEntity(arc);
    line->Connect(arc, 0);
  }
  TLine* line = nullptr;
  TArc* arc = nullptr;
};

// The same with a transition of K = 2 between them.
class ClothoidCommands : public LineIntoArc {
protected:
  void SetUp() override
  {
    LineIntoArc::SetUp();
    clothoid = TClothoid::InsertBetween(line, arc);
    ASSERT_NE(clothoid, nullptr);
    ASSERT_EQ(clothoid->Fit(2, 0), 1);
    view.document.AddEntity(clothoid);
    id = clothoid->GetId();
  }
  TClothoid* Find() { return dynamic_cast<TClothoid*>(view.document.FindEntity(id)); }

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

// The command run straight through the journal, as undo and other callers
// do: K = 20 has no fit after K = 3, so the drawing stays as it was (the
// line ending where the transition starts) and nothing is recorded.
TEST_F(LineIntoArc, ChangeCommandThatCannotFitRecordsNothingAndRestores)
{
  TClothoid* clothoid = TClothoid::InsertBetween(line, arc);
  ASSERT_NE(clothoid, nullptr);
  ASSERT_EQ(clothoid->Fit(3, 0), 1);
  view.document.AddEntity(clothoid);
  const T3DPoint lineEnd = line->GetEnd(), start = clothoid->GetEndPoint2(0), end = clothoid->GetEndPoint2(1);
  const double radius = arc->GetRadius();
  ASSERT_GT(std::abs(lineEnd.x), 0.1);

  SClothoidChange change;
  change.mode = 1;
  change.oldK = 3;
  change.oldRadius = radius;
  change.newK = 20;
  TCommandChangeClothoid command;
  EXPECT_EQ(Journal().ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(clothoid),
                                       reinterpret_cast<std::intptr_t>(&change)),
            0);
  EXPECT_EQ(Journal().GetUndoCount(), 0);
  EXPECT_EQ(Journal().GetStream().GetLength(), 0);
  EXPECT_EQ(clothoid->GetK(), 3);
  ExpectPoint(line->GetEnd(), lineEnd.x, lineEnd.y, 0, 1e-12);
  ExpectPoint(clothoid->GetEndPoint2(0), start.x, start.y, 0, 1e-12);
  ExpectPoint(clothoid->GetEndPoint2(1), end.x, end.y, 0, 1e-12);
  EXPECT_NEAR(arc->GetRadius(), radius, 1e-12);
  EXPECT_EQ(view.document.FindEntity(clothoid->GetId()), clothoid);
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

// Bringing a deleted transition back under an id that another entity has
// taken since (a damaged journal) is refused: the other stays findable.
TEST_F(ClothoidCommands, UndoneDeleteNeverTakesAnIdInUse)
{
  ASSERT_EQ(DeleteClothoid(view.document, clothoid), 1);
  auto* squatter = new TLine(P(20, 20), P(30, 20), -1);
  squatter->SetId(id);
  view.document.AddEntity(squatter);
  Journal().Undo(&view.document, nullptr);
  EXPECT_EQ(view.document.FindEntity(id), squatter);
  EXPECT_TRUE(Placed<TClothoid>().empty());
}

// The same line and arc with nothing between them.
class ClothoidInsertion : public LineIntoArc {
protected:
  void ExpectUntouched()
  {
    EXPECT_TRUE(Placed<TClothoid>().empty());
    EXPECT_EQ(Journal().GetUndoCount(), 0);
    EXPECT_EQ(line->GetNextCurve(), arc);
    ExpectPoint(line->GetEnd(), 0, 0);
    EXPECT_EQ(arc->GetRadius(), 5);
  }
};

// K = 2 gives the fit the dialog shows (R 4.99465074, as scipy); undo puts
// the pair back as it was, redo the transition with its id.
TEST_F(ClothoidInsertion, OneStepThatUndoAndRedoKeepWithItsId)
{
  TClothoid* clothoid = InsertClothoid(view.document, line, arc, 2.0);
  ASSERT_NE(clothoid, nullptr);
  EXPECT_EQ(clothoid->GetK(), 2);
  EXPECT_NEAR(arc->GetRadius(), kRadiusAtK2, 1e-7);
  EXPECT_EQ(UndoNames(), std::vector<std::string>{"Clotoide"});
  const int id = clothoid->GetId();
  ASSERT_EQ(view.document.FindEntity(id), clothoid);
  EXPECT_EQ(line->GetNextCurve(), clothoid);
  EXPECT_EQ(clothoid->GetNextCurve(), arc);
  const T3DPoint lineEnd = line->GetEnd();
  EXPECT_LT(lineEnd.x, 0);

  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_EQ(view.document.FindEntity(id), nullptr);
  EXPECT_TRUE(Placed<TClothoid>().empty());
  EXPECT_EQ(line->GetNextCurve(), arc);
  ExpectPoint(line->GetEnd(), 0, 0);
  EXPECT_NEAR(arc->GetRadius(), 5, 1e-12);

  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  auto* again = dynamic_cast<TClothoid*>(view.document.FindEntity(id));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetK(), 2);
  EXPECT_NEAR(arc->GetRadius(), kRadiusAtK2, 1e-7);
  ExpectPoint(line->GetEnd(), lineEnd.x, lineEnd.y);
  EXPECT_EQ(line->GetNextCurve(), again);
  EXPECT_EQ(again->GetNextCurve(), arc);
  // And it can be taken out again by the delete command.
  ASSERT_EQ(DeleteClothoid(view.document, again), 1);
  EXPECT_EQ(line->GetNextCurve(), arc);
}

// What cannot be fitted says so and leaves the pair, its links and the
// journal as they were.
TEST_F(ClothoidInsertion, RefusedFitsChangeNothing)
{
  TLine apart(P(20, 20), P(30, 20), -1);
  const struct {
    const char* what;
    TEntity1D *in, *out;
    double k;
  } cases[] = {{"K zero", line, arc, 0.0},
               {"K negative", line, arc, -2.0},
               {"K not a number", line, arc, std::nan("")},
               {"K beyond the series", line, arc, 20.0},
               {"one curve twice", line, line, 2.0},
               {"in the wrong order", arc, line, 2.0},
               {"not in the drawing", line, &apart, 2.0},
               {"no curves", nullptr, arc, 2.0}};
  for (const auto& c : cases) {
    trace.sink.lines.clear();
    EXPECT_EQ(InsertClothoid(view.document, c.in, c.out, c.k), nullptr) << c.what;
    ASSERT_FALSE(trace.sink.lines.empty()) << c.what;
    EXPECT_EQ(trace.sink.lines.back(), std::string("\r\n") + transitionFailedText) << c.what;
    ExpectUntouched();
  }
}

// Typed: the two selected curves, in whichever order they were picked,
// and K; without them the command says what it needs and does not start.
TEST_F(ClothoidInsertion, TypedCommandJoinsTheSelectedPair)
{
  TAction* const selection = view.current;
  Type({"Clotoide"});
  EXPECT_EQ(trace.sink.lines.back(), std::string("\r\n") + transitionPairText);
  EXPECT_EQ(view.current, selection);
  ExpectUntouched();

  TSelectionSet& selected = view.document.GetSelection();
  selected.Select(arc, 0, 0);
  selected.Select(line, 0, 0);
  Type({"clotoide"});
  ASSERT_NE(dynamic_cast<TClothoidAction*>(view.current), nullptr);
  EXPECT_EQ(view.line.prompt, "Costante: ");
  Type({"1,1"}); // a point is no K: asked again
  EXPECT_EQ(view.line.prompt, "Costante: ");
  Type({"2"});
  EXPECT_EQ(view.current, selection);
  ASSERT_EQ(Placed<TClothoid>().size(), 1u);
  EXPECT_EQ(Placed<TClothoid>()[0]->GetIncoming(), line);
  EXPECT_NEAR(arc->GetRadius(), kRadiusAtK2, 1e-7);
  EXPECT_EQ(selected.GetSelectedCount(), 0);
  EXPECT_EQ(Journal().GetUndoCount(), 1);
}

} // namespace
