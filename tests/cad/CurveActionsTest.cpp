/*
 * Runs the commands for lines, circles, arcs, texts, polycurves and B-splines on a document
 * without a window, and checks what they place, prompt, print and record. A fixture registers the
 * commands, makes its document the global one and starts an idle selection action; typed texts and
 * mouse calls then go to the current action. Mouse places are pixels, ten to a unit with y upwards
 * from 600, so (30, 560) is (3, 4). Undo and Redo run on the document's journal, and entities are
 * looked up again afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "cad/ActionTestSupport.h"
#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/ArcActions.h"
#include "cad/actions/BSplineAction.h"
#include "cad/actions/ClothoidCommands.h"
#include "cad/actions/CurveActions.h"
#include "cad/actions/PolycurveAction.h"
#include "cad/actions/TextAction.h"
#include "cad/entities/Arc.h"
#include "cad/entities/BSpline.h"
#include "platform/core/Archive.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "cad/entities/Text.h"
#include "foundation/CommandJournal.h"
#include "graphics/DrawData.h"
#include "graphics/StrokeRecorder.h"
#include "foundation/Part.h"
#include "graphics/TextFont.h"
#include "platform/core/MessageSink.h"

namespace {

// The document is a member and goes when the view goes, so the fixtures clear the global document
// pointer before that.
class DocumentView : public TestActionView {
public:
  ICadDocument* GetActionDocument() override { return &document; }
  TCadDocument document;
};

// Picks the entities of one class from the active part and keeps the part's order, so the last one
// placed is the last one here. The pointers are bare: after Undo or Redo the tests ask again
// instead of keeping them.
template <class T> std::vector<T*> EntitiesOf(TCadDocument& document)
{
  std::vector<T*> found;
  for (TEntity* e : document.GetActivePart()->GetEntities())
    if (auto* t = dynamic_cast<T*>(e))
      found.push_back(t);
  return found;
}

// With z left at 0, the check also covers that the point stays in the drawing plane.
void ExpectPoint(const T3DPoint& p, double x, double y, double z = 0)
{
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
  EXPECT_NEAR(p.z, z, 1e-12);
}

// The view's Enter with nothing typed.
void PressEnter(TAction* current)
{
  // Enter is handed to the option the action is waiting on, marked as typed and with no real mouse
  // place. Without an active option nothing happens.
  if (TAction* option = current->GetActiveOption())
    option->OnRButtonUp(actionTyped, 0, 0);
}

class CurveActions : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The commands are registered before any is typed, and the global document is set before the
    // first action starts.
    RegisterCurveCommands();
    RegisterCadCommands();
    SetGlobalDocument(&view.document);
    ASSERT_EQ(StartAction(&view, new TestSelection), 1);
    selection = view.current;
  }
  // The view and its document are destroyed after this, so the global pointer must not go on
  // pointing at them.
  void TearDown() override { SetGlobalDocument(nullptr); }

  // Types each text on the command line of the current action.
  void Type(std::initializer_list<const char*> texts)
  {
    for (const char* text : texts)
      view.current->OnCommandText(text);
  }
  TCommandJournal& Journal() { return view.document.GetJournal(); }

  // Stands for the selection action: commands are typed into it, and it is current again once they
  // are cancelled.
  class TestSelection : public TAction {
  public:
    int GetKind() const override { return kindSelection; }
  };

  // Declared before the view, so it is built first and destroyed last, and the view's actions
  // print while it is there.
  Platform::ScopedTraceRecorder trace;
  DocumentView view;
  TAction* selection = nullptr;
};

// Each drawing command shows its own cursor while it runs.
TEST_F(CurveActions, EachCommandShowsItsCursor)
{
  RegisterTextCommand();
  const struct {
    const char* command;
    int cursor;
  } cases[] = {{"Linea", 78}, {"Policurva", 78}, {"BSpline", 78},    {"Cerchio", 74}, {"CerchioCostr", 74},
               {"Arco", 87},  {"Testo", 91},     {"LineaCostr", 75}, {"Punto", 76}};
  for (const auto& c : cases) {
    Type({c.command});
    ASSERT_NE(view.current, selection) << c.command;
    EXPECT_EQ(view.current->GetCursor(), c.cursor) << c.command;
    // One Cancel may leave only a step of the command, so this goes on until the selection action
    // is current again. The next command has to be typed there.
    while (view.current && view.current != selection)
      view.current->Cancel(0);
  }
}

// With every command built, each journal place holds its class, found by
// its name typed in any case, and shows its name in the undo list.
TEST_F(CurveActions, EveryCommandHoldsItsJournalPlace)
{
  RegisterTextCommand();
  const struct {
    int index;
    const char* typed;
    const char* className;
    // The name in the undo list, which need not be the typed one: openfile shows ApriFile, and
    // cerchiocostr shows Cerchio just as cerchio does.
    const char* shown;
  } places[] = {
      {0, "setactivepart", "TCommandSetActivePart", "AttivaParte"},
      {1, "deleteselection", "TCommandDeleteSelection", "CancellaEntit"},
      {2, "openfile", "TCommandOpenFile", "ApriFile"},
      {3, "policurva", "TPolycurveAction", "Policurva"},
      {4, "lineacostr", "TBuildLineAction", "LineaCostr"},
      {5, "CERCHIOCOSTR", "TBuildCircleAction", "Cerchio"},
      {6, "punto", "TBuildPointAction", "Punto"},
      {7, "Linea", "TLineAction", "Linea"},
      {8, "cerchio", "TCircle2Action", "Cerchio"},
      {9, "bspline", "TBSplineAction", "BSpline"},
      {10, "pianolavoro", "TWorkPlaneAction", "PianoLavoro"},
      {11, "testo", "TTextAction", "Testo"},
      {12, "arco", "TArcAction", "Arco"},
      {13, "arcoppr", "TArcPPRAction", "ArcoPPR"},
      {14, "zoom", "TZoomAction", "Zoom"},
      {15, "deleteclothoid", "TCommandDeleteClothoid", "EliminaClotoide"},
      {16, "changeclothoid", "TCommandChangeClothoid", "CambiaClotoide"},
      {17, "clotoide", "TClothoidAction", "Clotoide"},
  };
  for (const auto& p : places) {
    // Each row is walked both ways: from the index to the class, from the typed name to the same
    // class, and from a newly made object back to the index. A command put in at another place
    // fails at least one of these.
    const CRuntimeClass* cls = GetCommandClass(p.index);
    ASSERT_NE(cls, nullptr) << p.index;
    EXPECT_STREQ(cls->m_lpszClassName, p.className) << p.index;
    EXPECT_EQ(FindCommandName(p.typed), cls) << p.typed;
    std::unique_ptr<CObject> object(cls->CreateObject());
    auto* command = dynamic_cast<TCommand*>(object.get());
    ASSERT_NE(command, nullptr) << p.className;
    EXPECT_EQ(command->GetCommandName(), p.shown) << p.className;
    EXPECT_EQ(command->GetClassId(), p.index) << p.className;
  }
}

TEST_F(CurveActions, LineChainClosesBackToItsFirstPoint)
{
  Type({"Linea", "0,0"});
  ASSERT_NE(view.current, selection);
  EXPECT_EQ(view.line.prompt, "Al punto: ");
  Type({"10,0"});
  EXPECT_EQ(Journal().GetStream().GetLength(), 72);
  // C adds the side from the last point (10, 10) back to the first, (0, 0). Each side is a command
  // of its own, so the triangle is 3 undo steps and 3 * 72 bytes.
  Type({"10,10", "C"});
  const auto lines = EntitiesOf<TLine>(view.document);
  ASSERT_EQ(lines.size(), 3u);
  ExpectPoint(lines[2]->GetStart(), 10, 10);
  ExpectPoint(lines[2]->GetEnd(), 0, 0);
  EXPECT_EQ(Journal().GetUndoCount(), 3);
  EXPECT_EQ(Journal().GetStream().GetLength(), 3 * 72);
  // The next point starts a new chain.
  EXPECT_EQ(view.line.prompt, "Dal punto: ");
  Type({"20,0", "30,0"});
  EXPECT_EQ(EntitiesOf<TLine>(view.document).size(), 4u);
  ExpectPoint(EntitiesOf<TLine>(view.document)[3]->GetStart(), 20, 0);
}

TEST_F(CurveActions, OneSegmentCannotBeClosed)
{
  Type({"Linea", "0,0", "10,0", "C"});
  ASSERT_EQ(trace.sink.lines.size(), 1u);
  // Messages are printed with the line break in front, so the text is compared together with it.
  EXPECT_EQ(trace.sink.lines[0], std::string("\r\n") + cannotCloseText);
  EXPECT_EQ(EntitiesOf<TLine>(view.document).size(), 1u);
  // Only "Al punto" is offered: "C" is no keyword any more.
  ASSERT_EQ(view.current->GetOptions().size(), 1u);
  EXPECT_EQ(view.line.prompt, "Al punto: ");
  // With the keyword gone, C is read as a point and refused. The chain is still open, and the next
  // point adds its second side.
  Type({"C"});
  EXPECT_EQ(trace.sink.lines.back(), "\r\nPunto non valido.");
  Type({"10,10"});
  EXPECT_EQ(EntitiesOf<TLine>(view.document).size(), 2u);
}

TEST_F(CurveActions, RepeatedPointMakesNothing)
{
  // A point equal to the last one is dropped and the chain goes on from there: four points typed,
  // one line from (0, 0) to (3, 4).
  Type({"Linea", "0,0", "0,0", "3,4", "3,4"});
  const auto lines = EntitiesOf<TLine>(view.document);
  ASSERT_EQ(lines.size(), 1u);
  ExpectPoint(lines[0]->GetStart(), 0, 0);
  ExpectPoint(lines[0]->GetEnd(), 3, 4);
}

TEST_F(CurveActions, EnterEndsTheChainAndUndoRedoKeepTheId)
{
  Type({"Linea", "0,0", "10,0", "10,10"});
  // The cursor is put well away from the chain, at pixel (300, 300). If Enter took it as a point,
  // a third line would show up.
  view.cursorX = 300, view.cursorY = 300;
  PressEnter(view.current);
  auto lines = EntitiesOf<TLine>(view.document);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(view.line.prompt, "Dal punto: ");
  const int id = lines[1]->GetId();

  // Each side is its own step, so one Undo takes back only the line from (10, 0) to (10, 10).
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_EQ(EntitiesOf<TLine>(view.document).size(), 1u);
  EXPECT_EQ(view.document.FindEntity(id), nullptr);
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  auto* redone = dynamic_cast<TLine*>(view.document.FindEntity(id));
  ASSERT_NE(redone, nullptr);
  ExpectPoint(redone->GetStart(), 10, 0);
  ExpectPoint(redone->GetEnd(), 10, 10);
}

TEST_F(CurveActions, CircleFromCentreAndTypedRadius)
{
  Type({"Cerchio", "0,0"});
  EXPECT_EQ(view.line.prompt, "Raggio: ");
  // Pixel (30, 560) is (3, 4), at distance 5 from the centre. Asking for the text does not fix the
  // radius; the next typed number does.
  EXPECT_EQ(view.current->GetStatusText(30, 560), "Cerchio in: X: 3.00, Y: 4.00, Raggio: 5.00");
  Type({"5"});
  auto circles = EntitiesOf<TCircle>(view.document);
  ASSERT_EQ(circles.size(), 1u);
  ExpectPoint(circles[0]->GetCentre(), 0, 0);
  EXPECT_DOUBLE_EQ(circles[0]->GetRadius(), 5.0);
  ExpectPoint(circles[0]->GetNormalVector(), 0, 0, 1);
  // A circle takes 8 bytes more than a line: centre, normal and radius are seven doubles where two
  // points are six.
  EXPECT_EQ(Journal().GetStream().GetLength(), 80);
  EXPECT_EQ(view.line.prompt, "Centro: ");

  const int id = circles[0]->GetId();
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_TRUE(EntitiesOf<TCircle>(view.document).empty());
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  auto* redone = dynamic_cast<TCircle*>(view.document.FindEntity(id));
  ASSERT_NE(redone, nullptr);
  EXPECT_DOUBLE_EQ(redone->GetRadius(), 5.0);
}

TEST_F(CurveActions, CircleByPointsAndByDiameterWithShift)
{
  Type({"Cerchio"});
  view.current->OnLButtonDown(0, 0, 600);  // centre (0, 0)
  view.current->OnMouseMove(0, 30, 560);   // (3, 4)
  view.current->OnLButtonDown(0, 30, 560); // radius 5
  ASSERT_EQ(EntitiesOf<TCircle>(view.document).size(), 1u);
  EXPECT_DOUBLE_EQ(EntitiesOf<TCircle>(view.document)[0]->GetRadius(), 5.0);

  view.current->OnLButtonDown(0, 0, 600);
  // With Shift the first point is one end of the diameter and not the centre. From (0, 0) to (4,
  // 0) that gives centre (2, 0) and radius 2.
  view.current->OnMouseMove(MK_SHIFT_FLAG, 40, 600); // (4, 0) with Shift
  view.current->OnLButtonDown(MK_SHIFT_FLAG, 40, 600);
  const auto circles = EntitiesOf<TCircle>(view.document);
  ASSERT_EQ(circles.size(), 2u);
  ExpectPoint(circles[1]->GetCentre(), 2, 0);
  EXPECT_DOUBLE_EQ(circles[1]->GetRadius(), 2.0);

  // A radius point on the centre makes no circle.
  view.current->OnLButtonDown(0, 100, 600);
  view.current->OnLButtonDown(0, 100, 600);
  EXPECT_EQ(EntitiesOf<TCircle>(view.document).size(), 2u);
}

// GetAngles gives both angles at once; this and ArcEnd let a check ask for one of them.
double ArcStart(const TArc& arc)
{
  double start = 0, end = 0;
  arc.GetAngles(start, end);
  return start;
}

double ArcEnd(const TArc& arc)
{
  double start = 0, end = 0;
  arc.GetAngles(start, end);
  return end;
}

constexpr double kPi = 3.14159265358979323846;

TEST_F(CurveActions, ArcByCentreAndPointsTurnsWithShift)
{
  Type({"Arco"});
  EXPECT_EQ(view.line.prompt, "Centro: ");
  view.current->OnLButtonDown(0, 0, 600); // centre (0, 0)
  view.current->OnMouseMove(0, 10, 600);  // (1, 0)
  view.current->OnLButtonDown(0, 10, 600);
  EXPECT_EQ(view.line.prompt, "Secondo punto o angolo: ");
  view.current->OnMouseMove(0, 0, 590); // (0, 1)
  view.current->OnLButtonDown(0, 0, 590);
  auto arcs = EntitiesOf<TArc>(view.document);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(ArcStart(*arcs[0]), 0, 1e-12);
  EXPECT_NEAR(ArcEnd(*arcs[0]), kPi / 2, 1e-12);
  EXPECT_NEAR(arcs[0]->GetRadius(), 1, 1e-12);
  EXPECT_EQ(Journal().GetStream().GetLength(), 100);
  EXPECT_EQ(view.line.prompt, "Centro: ");

  view.current->OnLButtonDown(0, 0, 600);
  view.current->OnMouseMove(0, 10, 600);
  view.current->OnLButtonDown(0, 10, 600);
  // Shift takes the arc the other way round: clockwise from (1, 0) to (0, 1) is three quarters of
  // a circle. It is kept with direction 0 and rising angles, pi/2 to 2 pi, so its length at radius
  // 1 is 3 pi / 2.
  view.current->OnMouseMove(MK_SHIFT_FLAG, 0, 590);
  view.current->OnLButtonDown(MK_SHIFT_FLAG, 0, 590);
  arcs = EntitiesOf<TArc>(view.document);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[1]->GetDirection(), 0);
  EXPECT_NEAR(ArcStart(*arcs[1]), kPi / 2, 1e-12);
  EXPECT_NEAR(ArcEnd(*arcs[1]), 2 * kPi, 1e-12);

  // Undo removes that arc by its id; redo brings it back with the id.
  const int id = arcs[1]->GetId();
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_EQ(view.document.FindEntity(id), nullptr);
  EXPECT_EQ(EntitiesOf<TArc>(view.document).size(), 1u);
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  auto* redone = dynamic_cast<TArc*>(view.document.FindEntity(id));
  ASSERT_NE(redone, nullptr);
  EXPECT_EQ(redone->GetDirection(), 0);
  EXPECT_NEAR(redone->GetLength(), 3 * kPi / 2, 1e-12);
}

TEST_F(CurveActions, ArcByTypedAngle)
{
  // 90 is read in degrees, counted from the first point: (2, 0) turned about (0, 0) ends at (0,
  // 2), and the length is 2 * pi/2 = pi.
  Type({"Arco", "0,0", "2,0", "90"});
  const auto arcs = EntitiesOf<TArc>(view.document);
  ASSERT_EQ(arcs.size(), 1u);
  ExpectPoint(arcs[0]->GetEndPoint2(1), 0, 2);
  EXPECT_NEAR(arcs[0]->GetRadius(), 2, 1e-12);
  EXPECT_NEAR(arcs[0]->GetLength(), kPi, 1e-12);
}

TEST_F(CurveActions, ArcCentreIsNoFirstPoint)
{
  // A first point on the centre gives no radius and no starting angle, so it is asked for again.
  // In the same way 3,0 typed a second time is not taken as the end, and no arc is made.
  Type({"Arco", "0,0", "0,0"});
  EXPECT_EQ(view.line.prompt, "Primo punto: ");
  Type({"3,0", "3,0"});
  EXPECT_EQ(view.line.prompt, "Secondo punto o angolo: ");
  EXPECT_TRUE(EntitiesOf<TArc>(view.document).empty());
}

struct RadiusCase {
  // Kept as text because it is typed on the command line as it stands.
  const char* radius;
  // Angles are in radians, and length is the radius times (end - start).
  double cx, cy, start, end, length;
};

class ArcByRadius : public CurveActions, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(ArcByRadius, PutsTheCentreLeftOfTheChord)
{
  const RadiusCase& c = GetParam();
  Type({"ArcoPPR", "0,0", "2,0"});
  EXPECT_EQ(view.line.prompt, "Centro o raggio: ");
  Type({c.radius});
  const auto arcs = EntitiesOf<TArc>(view.document);
  ASSERT_EQ(arcs.size(), 1u);
  ExpectPoint(arcs[0]->GetCentre(), c.cx, c.cy, 0);
  // The tolerance is wider than in the other tests because the table gives some lengths to seven
  // decimals only.
  EXPECT_NEAR(ArcStart(*arcs[0]), c.start, 1e-7);
  EXPECT_NEAR(ArcEnd(*arcs[0]), c.end, 1e-7);
  EXPECT_NEAR(arcs[0]->GetLength(), c.length, 1e-7);
  EXPECT_EQ(Journal().GetStream().GetLength(), 100);
  EXPECT_EQ(view.line.prompt, "Primo punto: ");
}

// The chord from (0, 0) to (2, 0) has half length 1. Radius 1 puts the centre on its middle;
// radius 1.5 puts it sqrt(2.25 - 1) = 1.118 to the left. The arc then sweeps 1.4595 radians, and
// 1.5 * 1.4595 = 2.189. The sign changes nothing: -1.5 gives the same arc.
INSTANTIATE_TEST_SUITE_P(Table, ArcByRadius,
                         ::testing::Values(RadiusCase{"1", 1, 0, -kPi, 0, kPi},
                                           RadiusCase{"1.5", 1, 1.1180339887498949, -2.3005239830218631,
                                                      -0.8410686705679303, 2.1891830},
                                           RadiusCase{"-1.5", 1, 1.1180339887498949, -2.3005239830218631,
                                                      -0.8410686705679303, 2.1891830}));

TEST_F(CurveActions, ArcRadiusShorterThanHalfTheChordIsAskedAgain)
{
  // Half the chord is 1, so no circle of radius 0.5 reaches both points. The two points are kept
  // and only the radius is asked for again, so typing 1 is enough to finish.
  Type({"ArcoPPR", "0,0", "2,0", "0.5"});
  ASSERT_FALSE(trace.sink.lines.empty());
  EXPECT_EQ(trace.sink.lines.back(), std::string("\r\n") + badRadiusText);
  EXPECT_EQ(view.line.prompt, "Centro o raggio: ");
  EXPECT_TRUE(EntitiesOf<TArc>(view.document).empty());
  Type({"1"});
  EXPECT_EQ(EntitiesOf<TArc>(view.document).size(), 1u);
}

} // namespace

namespace {

// A view that also runs the journal's commands, as the CAD view does.
class CommandDocumentView : public DocumentView, public ICommandView {
public:
  // These tests work without a selection, so the view has none to give.
  ISelectionSet* GetCurrentSelection() override { return nullptr; }
  // The text's font must carry this size once the text is placed, and the same size again after
  // Redo.
  double GetPixelSize() const override { return 0.25; }
};

// Works like CurveActions, but its view can also be passed to the journal as the command view. It
// registers no curve commands and records no messages.
class TextActions : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterTextCommand();
    RegisterCadCommands();
    SetGlobalDocument(&view.document);
    ASSERT_EQ(StartAction(&view, new Selection), 1);
  }
  void TearDown() override { SetGlobalDocument(nullptr); }
  void Type(std::initializer_list<const char*> texts)
  {
    for (const char* text : texts)
      view.current->OnCommandText(text);
  }
  // Gives null when the drawing holds no text. With several it would give the last, so it suits
  // tests that place one.
  TText* OnlyText()
  {
    TText* found = nullptr;
    for (TEntity* e : view.document.GetActivePart()->GetEntities())
      if (auto* t = dynamic_cast<TText*>(e))
        found = t;
    return found;
  }

  class Selection : public TAction {
  public:
    int GetKind() const override { return kindSelection; }
  };

  CommandDocumentView view;
};

TEST_F(TextActions, TypedPointHeightAngleAndTextMakeOneUndoableText)
{
  Type({"Testo", "5,5"});
  EXPECT_EQ(view.line.prompt, "Altezza: ");
  Type({"2.5"});
  EXPECT_EQ(view.line.prompt, "Angolo di rotazione: ");
  Type({"30"});
  EXPECT_EQ(view.line.prompt, "Testo: ");
  // The text is the last answer and places the entity; the prompt below then shows the command
  // starting over.
  Type({"Quota"});
  TText* text = OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "Quota");
  EXPECT_EQ(view.document.GetJournal().GetStream().GetLength(), 106);
  EXPECT_EQ(view.line.prompt, "Punto iniziale: ");

  const int id = text->GetId();
  const double pixel = text->GetFont().m_pixelSize;
  EXPECT_EQ(pixel, 0.25);
  // The view is passed on here, where the curve tests pass nullptr.
  ASSERT_EQ(view.document.GetJournal().Undo(&view.document, &view), 1);
  EXPECT_EQ(OnlyText(), nullptr);
  ASSERT_EQ(view.document.GetJournal().Redo(&view.document, &view), 1);
  text = OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetId(), id);
  EXPECT_EQ(text->GetText(), "Quota");
  EXPECT_EQ(text->GetInsertion(), T3DPoint(5, 5, 0));
  EXPECT_DOUBLE_EQ(text->GetFont().m_height, 2.5);
  EXPECT_NEAR(text->GetFont().m_angle, 30.0, 1e-12);
  // Redrawn as it was first drawn.
  EXPECT_EQ(text->GetFont().m_pixelSize, pixel);
}

TEST_F(TextActions, EnterAfterTheTypedCharactersCommitsTheText)
{
  // Height 1 and angle 0 come first, since characters count as text only once the command asks for
  // it. They then go to the action one by one, not as a typed line.
  Type({"Testo", "0,0", "1", "0"});
  for (char c : std::string("Nota"))
    view.current->OnChar(c);
  // The view's Enter with nothing on the command line goes to the option.
  view.current->GetActiveOption()->OnRButtonUp(actionTyped, 0, 0);
  ASSERT_NE(OnlyText(), nullptr);
  EXPECT_EQ(OnlyText()->GetText(), "Nota");
  EXPECT_EQ(OnlyText()->GetFont().m_angle, 0.0);
}

// ---- polycurves

T3DPoint P(double x, double y)
{
  return {x, y, 0};
}

class PolycurveActions : public CurveActions {
protected:
  void SetUp() override
  {
    CurveActions::SetUp();
    // The direction is shared by the polycurve actions and outlives each of them. Without this a
    // test would start with whatever direction the test before it left.
    TPolycurveAction::CurrentDirection() = T3DPoint(1, 0, 0);
  }
  // Gives null when another kind of action is current, so tests check it before use where the
  // command may not have started.
  TPolycurveAction* Action() { return dynamic_cast<TPolycurveAction*>(view.current); }
  std::vector<TPolycurve*> Polycurves() { return EntitiesOf<TPolycurve>(view.document); }
};

TEST_F(PolycurveActions, TwoLinesAreOneCommandThatUndoAndRedoKeepWithTheirIds)
{
  Type({"Policurva", "0,0"});
  ASSERT_NE(Action(), nullptr);
  EXPECT_EQ(view.line.prompt, "Tangente\\Al punto: ");
  EXPECT_EQ(Action()->GetStatusText(30, 560), "Policurva in: X: 3.00, Y: 4.00");
  Type({"10,0", "10,10"});
  // Until Enter the members belong to the action alone, and the drawing holds no polycurve.
  EXPECT_TRUE(Polycurves().empty());
  PressEnter(view.current);
  auto curves = Polycurves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(view.line.prompt, "Dal punto: ");
  EXPECT_EQ(Journal().GetUndoCount(), 1);
  TPolycurve* curve = curves[0];
  ASSERT_EQ(curve->GetMemberCount(), 2u);
  EXPECT_EQ(curve->GetMember(0)->GetNextCurve(), curve->GetMember(1));
  ExpectPoint(curve->GetEndPoint2(1), 10, 10);
  EXPECT_EQ(curve->IsClosed(), 0);
  const int id = curve->GetId();
  // Members have ids of their own and the document finds them by these. Undo must therefore take
  // out the members along with the curve, and Redo must give back all three ids.
  const int first = curve->GetMember(0)->GetId(), second = curve->GetMember(1)->GetId();
  EXPECT_EQ(view.document.FindEntity(first), curve->GetMember(0));

  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_TRUE(Polycurves().empty());
  EXPECT_EQ(view.document.FindEntity(id), nullptr);
  EXPECT_EQ(view.document.FindEntity(first), nullptr);
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  auto* redone = dynamic_cast<TPolycurve*>(view.document.FindEntity(id));
  ASSERT_NE(redone, nullptr);
  ASSERT_EQ(redone->GetMemberCount(), 2u);
  EXPECT_EQ(view.document.FindEntity(first), redone->GetMember(0));
  EXPECT_EQ(view.document.FindEntity(second), redone->GetMember(1));
  ExpectPoint(redone->GetMember(1)->GetEndPoint2(0), 10, 0);
  ExpectPoint(redone->GetEndPoint2(1), 10, 10);
  // The links between neighbours have to be there again after Redo as well, not just the members.
  EXPECT_EQ(redone->GetMember(0)->GetNextCurve(), redone->GetMember(1));
}

TEST_F(PolycurveActions, F4GivesAnArcTangentToTheArrivingDirection)
{
  Type({"Policurva", "0,0", "10,0"});
  EXPECT_EQ(Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind), 1);
  EXPECT_EQ(Action()->GetSegmentKind(), TPolycurveAction::segmentArc);
  // The cursor's last move found another centre; the typed point has its own.
  view.current->OnMouseMove(0, 150, 550); // (15, 5)
  // The chain arrives at (10, 0) along +x, so the centre lies straight above, at (10, k). For the
  // cursor (15, 5) k would be 5. For the typed (20, 10), 100 + (10 - k)^2 = k^2 gives k = 10,
  // which is the centre expected below.
  Type({"20,10"});
  ASSERT_EQ(Action()->GetMemberCount(), 2u);
  auto* arc = dynamic_cast<TArc*>(Action()->GetMember(1));
  ASSERT_NE(arc, nullptr);
  ExpectPoint(arc->GetCentre(), 10, 10);
  EXPECT_NEAR(arc->GetRadius(), 10, 1e-12);
  // Direction 1 is counter-clockwise: the arc leaves (10, 0) to the right and reaches (20, 10)
  // going up.
  EXPECT_EQ(arc->GetDirection(), 1);
  ExpectPoint(arc->GetEndPoint2(0), 10, 0);
  ExpectPoint(arc->GetEndPoint2(1), 20, 10);
  // It arrives going up: a point straight ahead has no tangent arc and is
  // joined by the arcs' limit, a line.
  ExpectPoint(TPolycurveAction::CurrentDirection(), 0, 1);
  Type({"20,30"});
  ASSERT_EQ(Action()->GetMemberCount(), 3u);
  auto* ahead = dynamic_cast<TLine*>(Action()->GetMember(2));
  ASSERT_NE(ahead, nullptr);
  ExpectPoint(ahead->GetStart(), 20, 10);
  ExpectPoint(ahead->GetEnd(), 20, 30);
  // F4 again gives splines, and once more lines.
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  EXPECT_EQ(Action()->GetSegmentKind(), TPolycurveAction::segmentSpline);
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  EXPECT_EQ(Action()->GetSegmentKind(), TPolycurveAction::segmentLine);
  EXPECT_EQ(Action()->GetMemberCount(), 3u); // no spline points: no member
  // A key the action has no use for is answered with 0, while the segment key above gave 1.
  EXPECT_EQ(Action()->OnKeyDown(116), 0);
}

// Spline kind (F4 twice): the points given become one cubic member when
// F4 is pressed again, starting along the way the chain arrived and
// passing through them; the next member starts at the last of them. Undo
// and redo keep it.
TEST_F(PolycurveActions, SplineKindCollectsPointsIntoOneMember)
{
  Type({"Policurva", "0,0", "10,0"});
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  ASSERT_EQ(Action()->GetSegmentKind(), TPolycurveAction::segmentSpline);
  Type({"20,5", "30,0", "40,5"});
  EXPECT_EQ(Action()->GetMemberCount(), 1u);
  // Four and not three, because the chain's end (10, 0) is the first of the spline points.
  ASSERT_EQ(Action()->GetSplinePoints().size(), 4u);
  // A step back takes the last point off.
  EXPECT_EQ(Action()->StepBack(), 1);
  EXPECT_EQ(Action()->GetSplinePoints().size(), 3u);
  Type({"40,5"});
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  EXPECT_EQ(Action()->GetSegmentKind(), TPolycurveAction::segmentLine);
  EXPECT_TRUE(Action()->GetSplinePoints().empty());
  ASSERT_EQ(Action()->GetMemberCount(), 2u);
  auto* spline = dynamic_cast<TBSpline*>(Action()->GetMember(1));
  ASSERT_NE(spline, nullptr);
  ExpectPoint(spline->GetEndPoint2(0), 10, 0);
  ExpectPoint(spline->GetEndPoint2(1), 40, 5);
  T3DPoint start;
  ASSERT_TRUE(spline->GetTangentAtDistance(0, start));
  // Divided by the length, since only the direction of the tangent is checked: flat, and by the
  // next line pointing to +x.
  EXPECT_NEAR(start.y / start.Length(), 0, 1e-9);
  EXPECT_GT(start.x, 0);
  for (const T3DPoint& through : {P(20, 5), P(30, 0)}) {
    // ProjectPoint gives the distance along the curve to the place closest to the point. Reading
    // the curve at that distance must give the point back, which shows that the curve passes
    // through it.
    double s = 0;
    ASSERT_TRUE(spline->ProjectPoint(through, s));
    T3DPoint on;
    ASSERT_TRUE(spline->GetPointAtDistance(s, on));
    EXPECT_LT(on.Subtract(through).Length(), 1e-6);
  }
  Type({"50,5"});
  PressEnter(view.current);
  auto curves = Polycurves();
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0]->GetMemberCount(), 3u);
  ExpectPoint(curves[0]->GetMember(2)->GetEndPoint2(0), 40, 5);
  const double length = curves[0]->GetLength();
  const int id = curves[0]->GetId();
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_TRUE(Polycurves().empty());
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  curves = Polycurves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->GetId(), id);
  // After Redo the middle member must still be a spline, and the equal length below shows that it
  // has kept its shape and is not a straight line between its ends.
  ASSERT_NE(dynamic_cast<TBSpline*>(curves[0]->GetMember(1)), nullptr);
  EXPECT_NEAR(curves[0]->GetLength(), length, 1e-9);
}

// Enter and "Chiudi" in the spline kind make the member of the points
// given; two points only make a line.
TEST_F(PolycurveActions, SplineKindEndsWithTheChain)
{
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "Chiudi" : "Enter");
    Type({"Policurva", "0,0", "10,0"});
    Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
    Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
    Type({"15,8", "5,12"});
    if (close)
      Type({"c"});
    else
      PressEnter(view.current);
    const auto curves = Polycurves();
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0]->GetMemberCount(), 2u);
    ASSERT_NE(dynamic_cast<TBSpline*>(curves[0]->GetMember(1)), nullptr);
    // Closing takes the chain's start (0, 0) as the last point of the spline, so there are still
    // two members and no extra side. With Enter the spline ends at the last typed point, (5, 12).
    ExpectPoint(curves[0]->GetMember(1)->GetEndPoint2(1), close ? 0 : 5, close ? 0 : 12);
    EXPECT_EQ(curves[0]->IsClosed(), close ? 1 : 0);
    // Leaves the command and takes the curve back out, so that the next round starts from the
    // selection action and again finds one curve.
    view.current->GetActiveOption()->Cancel(27);
    ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  }
  Type({"Policurva", "0,0", "10,0"});
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  // The spline points are then only (10, 0) and (10, 10).
  Type({"10,10"});
  PressEnter(view.current);
  const auto curves = Polycurves();
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0]->GetMemberCount(), 2u);
  EXPECT_NE(dynamic_cast<TLine*>(curves[0]->GetMember(1)), nullptr);
}

// A journal whose spline record claims more bytes than it holds is
// refused as a stream error before anything is read or allocated; the
// drawing stays.
TEST_F(PolycurveActions, SplineMemberLongerThanTheJournalIsRefused)
{
  Type({"Policurva", "0,0", "10,0"});
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  Type({"20,5", "30,0", "40,5"});
  PressEnter(view.current);
  ASSERT_EQ(Polycurves().size(), 1u);
  auto* member = dynamic_cast<TBSpline*>(Polycurves()[0]->GetMember(1));
  ASSERT_NE(member, nullptr);
  // The spline is stored on its own to learn its bytes, which are then searched for in the
  // journal. This way the test needs no fixed offset into the record.
  CArchive archive;
  member->GetSpline().Serialize(archive);
  const std::uint32_t size = std::uint32_t(archive.Bytes().size());
  IJournalStream& stream = Journal().GetStream();
  std::vector<std::uint8_t> bytes(size_t(stream.GetLength()));
  stream.Seek(0, IJournalStream::begin);
  stream.Read(bytes.data(), bytes.size());
  // The size field stands just before the curve's own record.
  const auto at = std::search(bytes.begin(), bytes.end(), archive.Bytes().begin(), archive.Bytes().end());
  ASSERT_NE(at, bytes.end());
  const std::int64_t field = (at - bytes.begin()) - 4;
  std::uint32_t stored = 0;
  std::memcpy(&stored, bytes.data() + field, 4);
  // Makes sure that these four bytes really are the size before they are overwritten.
  ASSERT_EQ(stored, size);
  const std::uint32_t damaged = 0xFFFFFF00u;
  stream.Seek(field, IJournalStream::begin);
  stream.Write(&damaged, 4);
  // The seeks above moved the journal's own stream, so it is set to its end again before the
  // journal goes on using it.
  stream.Seek(0, IJournalStream::end);
  EXPECT_THROW(Journal().Undo(&view.document, nullptr), TJournalStreamError);
  EXPECT_EQ(Polycurves().size(), 1u);
}

struct TangentArcCase {
  const char* name;
  T3DPoint direction, to;
  // What TangentArcCentre returns: 0 when it has found a centre, 1 when there is none. Centre and
  // sense are compared only for 0.
  int found;
  T3DPoint centre;
  // 1 turns to the left, counter-clockwise, and 0 to the right.
  int sense;
};

TEST_F(PolycurveActions, TangentArcCentres)
{
  const TangentArcCase cases[] = {
      {"left turn", P(1, 0), P(20, 10), 0, P(10, 10), 1},
      {"right turn", P(1, 0), P(20, -10), 0, P(10, -10), 0},
      {"half turn back", P(0, 1), P(0, 0), 0, P(5, 0), 1},
      {"straight ahead", P(1, 0), P(30, 0), 1, {}, 0},
  };
  // The cases share the start (10, 0). Going up from there and back to (0, 0) is half a circle, so
  // its centre is the middle of the two points, (5, 0).
  Type({"Policurva", "10,0"});
  for (const TangentArcCase& c : cases) {
    // Set directly, which saves drawing a member that arrives in that direction for each case.
    TPolycurveAction::CurrentDirection() = c.direction;
    EXPECT_EQ(Action()->TangentArcCentre(c.to), c.found) << c.name;
    if (c.found == 0) {
      ExpectPoint(Action()->GetArcCentre(), c.centre.x, c.centre.y);
      EXPECT_EQ(Action()->GetArcSense(), c.sense) << c.name;
    }
  }
}

TEST_F(PolycurveActions, TangentKeepsLinesInTheArrivingDirection)
{
  Type({"Policurva", "0,0", "10,0", "T"});
  ASSERT_EQ(trace.sink.lines.size(), 1u);
  EXPECT_EQ(trace.sink.lines[0], "\r\nTangente attiva");
  EXPECT_EQ(Action()->GetTangentFlag(), 1);
  view.current->OnMouseMove(0, 200, 550); // (20, 5)
  // The step from (10, 0) to the cursor (20, 5) is projected on the direction (1, 0), so only its
  // 10 along x are left. The typed 20,5 is treated the same way.
  ExpectPoint(Action()->GetTrackedEnd(), 20, 0);
  Type({"20,5", "T"});
  EXPECT_EQ(trace.sink.lines.back(), "\r\nTangente disattiva");
  ASSERT_EQ(Action()->GetMemberCount(), 2u);
  ExpectPoint(Action()->GetMember(1)->GetEndPoint2(0), 10, 0);
  ExpectPoint(Action()->GetMember(1)->GetEndPoint2(1), 20, 0);
}

TEST_F(PolycurveActions, CloseAddsTheLastSideOrRefusesOneSegment)
{
  Type({"Policurva", "0,0", "10,0", "C"});
  ASSERT_EQ(trace.sink.lines.size(), 1u);
  EXPECT_EQ(trace.sink.lines[0], std::string("\r\n") + cannotCloseText);
  EXPECT_TRUE(Polycurves().empty());
  EXPECT_EQ(view.line.prompt, "Tangente\\Al punto: ");
  // The refused C left the chain open, so another point makes it two segments, and now C is
  // accepted.
  Type({"10,10", "C"});
  const auto curves = Polycurves();
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0]->GetMemberCount(), 3u);
  EXPECT_EQ(curves[0]->IsClosed(), 1);
  // In a closed curve the links form a ring: the last member leads on to the first.
  EXPECT_EQ(curves[0]->GetMember(2)->GetNextCurve(), curves[0]->GetMember(0));
  // Two sides of 10 and the closing diagonal from (10, 10) to (0, 0), which is 10 * sqrt(2).
  EXPECT_NEAR(curves[0]->GetLength(), 20 + 10 * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(view.line.prompt, "Dal punto: ");
}

TEST_F(PolycurveActions, StepBackTakesTheLastMemberOff)
{
  Type({"Policurva", "0,0", "10,0", "10,10"});
  // StepBack takes off the line from (10, 0) to (10, 10) but leaves the direction that line gave,
  // (0, 10). The next point is joined from (10, 0), the end of the member that remains.
  EXPECT_EQ(Action()->StepBack(), 1);
  ASSERT_EQ(Action()->GetMemberCount(), 1u);
  // A line gives its whole vector as the direction.
  ExpectPoint(TPolycurveAction::CurrentDirection(), 0, 10);
  Type({"0,10"});
  PressEnter(view.current);
  const auto curves = Polycurves();
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0]->GetMemberCount(), 2u);
  ExpectPoint(curves[0]->GetMember(1)->GetEndPoint2(0), 10, 0);
  ExpectPoint(curves[0]->GetMember(1)->GetEndPoint2(1), 0, 10);
}

// Taking a step back and leaving the chain each repaint the view, so the
// members it showed for itself go.
TEST_F(PolycurveActions, StepBackAndEscRepaintTheView)
{
  Type({"Policurva", "0,0", "10,0"});
  // Compared as differences, since the steps before this may have repainted the view already.
  const int before = view.invalidations;
  EXPECT_EQ(Action()->StepBack(), 1);
  EXPECT_EQ(view.invalidations, before + 1);
  view.current->Cancel(27);
  EXPECT_EQ(view.invalidations, before + 2);
  EXPECT_EQ(view.current, selection);
}

// Arcs reach the context as 3-D polylines.
class TrackingRecorder : public StrokeRecorder {
public:
  using StrokeRecorder::StrokeRecorder;
  // Keeps a copy of the points, because the tests look at them after the drawing call has
  // returned.
  void DrawPolyline3D(const T3DPoint* points, int count, int extra) override
  {
    strips.emplace_back(points, points + count);
    (void)extra;
  }
};

TEST_F(PolycurveActions, TrackingDrawsTheMembersAndTheRubberBand)
{
  Type({"Policurva", "0,0", "10,0"});
  view.current->OnMouseMove(0, 100, 500); // (10, 10)
  TViewState state;
  TDrawData data;
  CRecordingDC device(200, 200);
  SetPixelView(state, 200, 200);
  TrackingRecorder dc(&device, &state, &data);
  Action()->DrawTracking(&dc);
  // The member, the band from its end to the cursor, and a square of four
  // pixels (0.4 units here) on the chain's first point.
  ASSERT_EQ(dc.strips.size(), 3u);
  ExpectPoint(dc.strips[0].front(), 0, 0);
  ExpectPoint(dc.strips[0].back(), 10, 0);
  ExpectPoint(dc.strips[1].front(), 10, 0);
  ExpectPoint(dc.strips[1].back(), 10, 10);
  // Four corners need five points, as the first is repeated to close the square. With 0.4 units a
  // side, each corner lies 0.2 from the chain's first point (0, 0) in x and in y.
  ASSERT_EQ(dc.strips[2].size(), 5u); // closed
  for (const T3DPoint& corner : dc.strips[2]) {
    EXPECT_NEAR(std::abs(corner.x), 0.2, 1e-12);
    EXPECT_NEAR(std::abs(corner.y), 0.2, 1e-12);
  }

  // In the arc kind the band is the tangent arc to the cursor.
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  view.current->OnMouseMove(0, 200, 500); // (20, 10)
  // A new recorder, since strips pile up in one recorder and the three of the first drawing would
  // be counted again.
  TrackingRecorder arcDc(&device, &state, &data);
  Action()->DrawTracking(&arcDc);
  ASSERT_EQ(arcDc.strips.size(), 3u);
  // A straight band could do with two points; an arc needs more, and each must lie 10 away from
  // the centre (10, 10).
  ASSERT_GE(arcDc.strips[1].size(), 3u);
  for (const T3DPoint& p : arcDc.strips[1])
    EXPECT_NEAR(p.Subtract(P(10, 10)).Length(), 10, 1e-6);
  ExpectPoint(arcDc.strips[1].front(), 10, 0);
  ExpectPoint(arcDc.strips[1].back(), 20, 10);
}

TEST_F(PolycurveActions, EnterWithoutSegmentsMakesNothingAndTheDirectionStays)
{
  // The same point twice makes no segment, so Enter has nothing to place and records no command.
  Type({"Policurva", "0,0", "0,0"});
  PressEnter(view.current);
  EXPECT_TRUE(Polycurves().empty());
  EXPECT_EQ(Journal().GetUndoCount(), 0);
  // A chain that arrived going down leaves that direction to the next one.
  Type({"5,5", "5,0"});
  PressEnter(view.current);
  ASSERT_EQ(Polycurves().size(), 1u);
  view.current->GetActiveOption()->Cancel(27);
  ASSERT_EQ(view.current, selection);
  Type({"Policurva", "0,0"});
  ASSERT_NE(Action(), nullptr);
  Action()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  // The chain before arrived going down, so from (0, 0) the centre lies on the x axis: (k + 10)^2
  // + 100 = k^2 gives k = -10. With the +x set by the fixture it would be (0, -10), so the result
  // tells the two directions apart.
  Type({"-10,-10"});
  auto* arc = dynamic_cast<TArc*>(Action()->GetMember(0));
  ASSERT_NE(arc, nullptr);
  ExpectPoint(arc->GetCentre(), -10, 0);
}

// ---- B-spline

class BSplineActions : public CurveActions {
protected:
  std::vector<TBSpline*> Curves() { return EntitiesOf<TBSpline>(view.document); }
  void Enter()
  {
    // Puts the cursor at (30, 30), away from the points typed in these tests, so that a curve that
    // took it as a last point would fail the checks.
    view.cursorX = 300, view.cursorY = 300;
    PressEnter(view.current);
  }
};

TEST_F(BSplineActions, TwoPointsGiveACubicOnTheirSegment)
{
  Type({"BSpline", "0,0", "3,0"});
  EXPECT_EQ(view.line.prompt, "Interpolazioni\\Chiudi\\Tangente\\Al punto: ");
  Enter();
  ASSERT_EQ(Curves().size(), 1u);
  const TBSplineHelper& s = Curves()[0]->GetSpline();
  // The inner points stand at 0.33333 and 0.666666 of the segment and not at exact thirds: 3 *
  // 0.33333 = 0.99999. The tolerance of 1e-12 holds the code to just these factors.
  const double xs[] = {0, 0.99999, 1.999998, 3};
  ASSERT_EQ(s.GetControlPoints().size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(s.GetControlPoints()[i].x, xs[i], 1e-12);
  EXPECT_EQ(s.GetKnots(), std::vector<double>({0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(view.line.prompt, "Interpolazioni\\Dal punto: ");
}

TEST_F(BSplineActions, ThreePointsGiveAQuadraticOnThemAndAreRecorded)
{
  Type({"BSpline", "0,0", "1,2", "2,0"});
  Enter();
  ASSERT_EQ(Curves().size(), 1u);
  const TBSplineHelper& s = Curves()[0]->GetSpline();
  EXPECT_EQ(s.GetDegree(), 2);
  // Three points are too few for a cubic, so the degree drops to 2, and the curve has 3 + 2 + 1 =
  // 6 knots.
  EXPECT_EQ(s.GetKnots(), std::vector<double>({0, 0, 0, 1, 1, 1}));
  ExpectPoint(Curves()[0]->GetEndPoint2(1), 2, 0);
  EXPECT_EQ(Journal().GetUndoCount(), 1);
  // One id taken, the curve's.
  EXPECT_EQ(view.document.AllocateNextId(), Curves()[0]->GetId() + 1);
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_TRUE(Curves().empty());
}

TEST_F(BSplineActions, FivePointsInterpolatedOrOnTheirPolygon)
{
  const std::vector<T3DPoint> q = {{0, 0, 0}, {3, 4, 0}, {-1, 4, 0}, {-4, 0, 0}, {-4, -3, 0}};
  Type({"BSpline", "0,0", "3,4", "-1,4", "-4,0", "-4,-3"});
  Enter();
  // Interpolated: the book's example, through every point at its chord
  // parameter.
  ASSERT_EQ(Curves().size(), 1u);
  // The chords between the points are 5, 4, 5 and 3 long, 17 in all. The running sums 5, 9 and 14
  // over 17 are the parameters at which the curve must meet the inner points.
  const double t[] = {0, 5.0 / 17, 9.0 / 17, 14.0 / 17, 1};
  for (size_t k = 0; k < q.size(); ++k) {
    const T4DPoint p = Curves()[0]->GetSpline().PointAt(t[k]);
    EXPECT_NEAR(p.x, q[k].x, 1e-12);
    EXPECT_NEAR(p.y, q[k].y, 1e-12);
  }
  // "I" switches to the control polygon, for the next curves too.
  Type({"I"});
  Type({"0,0", "3,4", "-1,4", "-4,0", "-4,-3"});
  Enter();
  ASSERT_EQ(Curves().size(), 2u);
  // Now the typed points are the control points themselves, so the curve need not pass through the
  // inner ones. A cubic on five of them has 5 + 3 + 1 = 9 knots, with a single inner one at 0.5.
  EXPECT_EQ(Curves()[1]->GetSpline().GetKnots(), std::vector<double>({0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  ExpectPoint(CartesianPoint(Curves()[1]->GetSpline().GetControlPoints()[1]), 3, 4);
}

TEST_F(BSplineActions, ClosingNeedsThreePoints)
{
  // Two points cannot be closed, but the refusal keeps them: with (2, 1) and (0, 1.5) added, the
  // same C makes the curve. After the refusal the prompt offers neither Chiudi nor Interpolazioni.
  Type({"BSpline", "0,0", "2,0", "C"});
  ASSERT_FALSE(trace.sink.lines.empty());
  EXPECT_EQ(trace.sink.lines.back(), std::string("\r\n") + cannotCloseText);
  EXPECT_EQ(view.line.prompt, "Tangente\\Al punto: ");
  Type({"2,1", "0,1.5", "C"});
  ASSERT_EQ(Curves().size(), 1u);
  const TBSplineHelper& s = Curves()[0]->GetSpline();
  EXPECT_EQ(s.IsClosedCurve(), 1);
  EXPECT_EQ(s.GetControlPoints().size(), 8u);
  // Eight control points and degree 3 make 8 + 3 + 1 = 12 knots.
  ASSERT_EQ(s.GetKnots().size(), 12u);
  EXPECT_EQ(s.GetKnots().back(), 11.0);
  // A closed curve ends where it starts.
  const T3DPoint a = Curves()[0]->GetEndPoint2(0), b = Curves()[0]->GetEndPoint2(1);
  EXPECT_NEAR(a.Subtract(b).Length(), 0, 1e-12);
}

TEST_F(BSplineActions, UndoRemovesTheCurveAndRedoBringsItBack)
{
  Type({"BSpline", "0,0", "0,0", "1,1", "2,0", "3,1"});
  Enter();
  ASSERT_EQ(Curves().size(), 1u);
  // The repeated first point was not taken.
  EXPECT_EQ(Curves()[0]->GetDefiningPointCount(), 4);
  const int id = Curves()[0]->GetId();
  // Compared after Redo: an equal length shows that the curve came back with its shape and not
  // just its id.
  const double length = Curves()[0]->GetLength();
  ASSERT_EQ(Journal().Undo(&view.document, nullptr), 1);
  EXPECT_EQ(view.document.FindEntity(id), nullptr);
  ASSERT_EQ(Journal().Redo(&view.document, nullptr), 1);
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_EQ(Curves()[0]->GetId(), id);
  EXPECT_NEAR(Curves()[0]->GetLength(), length, 1e-12);
  std::vector<std::string> names;
  Journal().ListCommandNames(names, 1);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "BSpline");
}

// While points are given the view shows the curve they make with the
// cursor, the same curve that Enter would make there.
TEST_F(BSplineActions, PreviewFollowsTheCursor)
{
  Type({"BSpline", "0,0", "2,2", "4,0"});
  auto* action = dynamic_cast<TBSplineAction*>(view.current);
  ASSERT_NE(action, nullptr);
  TViewState state;
  TDrawData data;
  CRecordingDC device(200, 200);
  SetPixelView(state, 200, 200);
  // Draws with a new recorder each time and joins its strips, so a call gives only what the
  // preview shows at that moment.
  const auto drawn = [&] {
    TrackingRecorder dc(&device, &state, &data);
    action->DrawTracking(&dc);
    std::vector<T3DPoint> points;
    for (const auto& strip : dc.strips)
      points.insert(points.end(), strip.begin(), strip.end());
    return points;
  };
  view.current->OnMouseMove(0, 60, 580); // (6, 2)
  const std::vector<T3DPoint> preview = drawn();
  ASSERT_FALSE(preview.empty());
  // Asks for a drawn point at the place itself; 1e-9 is too narrow for a curve that merely passes
  // nearby.
  const auto reaches = [](const std::vector<T3DPoint>& points, double x, double y) {
    return std::any_of(points.begin(), points.end(),
                       [&](const T3DPoint& p) { return p.Subtract(P(x, y)).Length() < 1e-9; });
  };
  EXPECT_TRUE(reaches(preview, 6, 2));
  EXPECT_TRUE(reaches(preview, 0, 0));
  // The curve Enter would make with the cursor at (6, 2): the three typed points and the cursor as
  // the fourth, interpolated. It goes into no document, and the test owns and frees it.
  std::unique_ptr<TBSpline> made(
      TBSplineAction::BuildCurve({{0, 0, 0, 0}, {2, 2, 0, 0}, {4, 0, 0, 0}, {6, 2, 0, 0}}, true, -1));
  ASSERT_NE(made, nullptr);
  T3DPoint middle;
  ASSERT_TRUE(made->GetPointAtDistance(made->GetLength() / 2, middle));
  // The preview's samples lie on that curve: the nearest one is close.
  double nearest = 1e300;
  for (const T3DPoint& p : preview)
    nearest = std::min(nearest, p.Subtract(middle).Length());
  // The preview is drawn as points some way apart, and the middle of the curve may fall between
  // two of them, so the limit is this wide.
  EXPECT_LT(nearest, 0.2);

  view.current->OnMouseMove(0, 80, 600); // (8, 0)
  EXPECT_TRUE(reaches(drawn(), 8, 0));
  // The cursor is one moving last point: its earlier place must be gone from the preview and not
  // stay as a point of the curve.
  EXPECT_FALSE(reaches(drawn(), 6, 2));
  Enter();
  // Enter has ended the chain, so no points are left to preview.
  EXPECT_TRUE(drawn().empty());
}

TEST_F(BSplineActions, StatusTextIsThePolycurves)
{
  Type({"BSpline"});
  // rfind from 0 tests how the text begins; the coordinates after it are not checked.
  EXPECT_EQ(view.current->GetStatusText(0, 0).rfind("Policurva in: X: ", 0), 0u);
}

// The messages the commands print are the program's own Italian texts.
TEST(CurveMessages, AreTheProgramsOwnTexts)
{
  // The other tests compare with these constants and would pass whatever they say, so the words
  // themselves are held here.
  EXPECT_STREQ(cannotCloseText, "Non è possibile chiudere una linea singola");
  EXPECT_STREQ(badRadiusText, "Valore del raggio non ammesso");
  EXPECT_STREQ(transitionFailedText, "Creazione della curva di transizione fallita");
}

TEST(BSplineCurve, FailedInterpolationMakesNothing)
{
  // Four points in one place: no chord length to interpolate along.
  const std::vector<T4DPoint> same(4, T4DPoint{1, 1, 0, 0});
  EXPECT_EQ(TBSplineAction::BuildCurve(same, true, 5), nullptr);
  // A single point spans no curve, and the answer is null as well, so callers have to check for
  // null before they use the result.
  EXPECT_EQ(TBSplineAction::BuildCurve({T4DPoint{1, 1, 0, 0}}, true, 5), nullptr);
}

} // namespace
