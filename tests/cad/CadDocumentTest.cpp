/*
 * Checks the document's bookkeeping in memory: id counters, parts, the entity map, selection, the
 * command journal and the notices sent to views. Light test segments stand on the x axis, so which
 * of them a rectangle or a pick hits can be read from their coordinates. Two parameterized tables
 * run the selection flags against the same starting selection. The journal and view tests supply
 * small implementations of the interfaces the document talks to, and follow one change through
 * deletion, undo, redo or notification.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "cad/CadDocument.h"
#include "foundation/CommandJournal.h"
#include "foundation/Entity.h"
#include "foundation/Part.h"
#include "cad/TestEntities.h"

namespace {

TEST(CadDocumentIds, CountersHandOutTheNextNumbers)
{
  TCadDocument document;
  // The first 41 calls use up 1 to 41, so the next must give 42. Parts have a counter of their
  // own, which is still at its start afterwards.
  for (int i = 0; i < 41; ++i)
    document.AllocateNextId();
  EXPECT_EQ(document.AllocateNextId(), 42);
  EXPECT_EQ(document.AllocateNextId(), 43);
  EXPECT_EQ(document.AllocatePartId(), 1);
  EXPECT_EQ(document.AllocatePartId(), 2);
}

TEST(CadDocumentParts, FindOrCreateAndEntityMap)
{
  TCadDocument document;
  TPart* beams = document.FindOrCreatePart("~~SuperBeam");
  ASSERT_NE(beams, nullptr);
  // The second call with the same name must find the part and not make another.
  EXPECT_EQ(document.FindOrCreatePart("~~SuperBeam"), beams);
  EXPECT_EQ((*document.GetPartMap())[beams->GetId()], beams);

  document.ActivatePartById(beams->GetId(), 0, 0);
  EXPECT_EQ(document.GetActivePartId(), beams->GetId());
  auto* segment = new TestSegment({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(document.AddEntity(segment), 1);
  // AddEntity puts the segment into the active part, so the activation above has to come first.
  EXPECT_EQ(segment->GetPart(), beams);
  EXPECT_EQ(document.FindEntity(segment->GetId()), segment);
  // An entity that comes with an id keeps it and moves the counter past it.
  auto* numbered = new TestSegment({0, 0, 0}, {1, 0, 0});
  numbered->SetId(100);
  document.AddEntity(numbered);
  EXPECT_EQ(document.AllocateNextId(), 101);

  // An unknown part id changes nothing.
  document.ActivatePartById(999, 0, 0);
  EXPECT_EQ(document.GetActivePartId(), beams->GetId());
}

// Three segments: A at x 0..1 and B at x 2..3 start selected, C at 10..11
// does not.
struct ThreeSegments {
  // The segments are added to the document before A and B are selected. Every case builds this
  // state anew, so no case sees the selection of another.
  ThreeSegments()
  {
    for (TestSegment* entity : entities)
      document.AddEntity(entity);
    selection.Select(entities[0], 0, 0);
    selection.Select(entities[1], 0, 0);
  }
  // Turns the selection into letters in index order, for example "AB". On every call it also
  // checks that the selection's own count agrees with the marks on the entities.
  std::string Selected() const
  {
    std::string got;
    for (int i = 0; i < 3; ++i)
      if (entities[i]->IsSelected())
        got += char('A' + i);
    EXPECT_EQ(selection.GetSelectedCount(), int(got.size()));
    return got;
  }
  TCadDocument document;
  TestSegment* entities[3] = {new TestSegment({0, 0, 0}, {1, 0, 0}), new TestSegment({2, 0, 0}, {3, 0, 0}),
                              new TestSegment({10, 0, 0}, {11, 0, 0})};
  // Must be declared after document, because members are initialized in order of declaration and
  // this reference is taken from it.
  TSelectionSet& selection = document.GetSelection();
};

struct SelectCase {
  const char* what;
  int flags;
  // The letters left selected, starting from "AB"; an empty string means nothing stays selected.
  std::string expected;
};

class SelectionFlags : public ::testing::TestWithParam<SelectCase> {};

// The rectangle covers A whole and B's first end.
TEST_P(SelectionFlags, ReplaceAddToggleAndCrossing)
{
  ThreeSegments three;
  // The rectangle spans x from -0.5 to 2.5, so A (0 to 1) lies inside, B (2 to 3) crosses its edge
  // and C (10 to 11) is outside.
  three.selection.SelectInRect(GetParam().flags, T2DPoint(-0.5, -1), T2DPoint(2.5, 1));
  EXPECT_EQ(three.Selected(), GetParam().expected) << GetParam().what;
}

// Without crossing only A counts as hit: replace leaves A, add keeps B beside it, and toggle
// switches A off and leaves B. With crossing B is hit too, so replacing gives both and toggling
// switches both off.
INSTANTIATE_TEST_SUITE_P(Table, SelectionFlags,
                         ::testing::Values(SelectCase{"replace", selReplace, "A"},
                                           SelectCase{"add", selAdd, "AB"},
                                           SelectCase{"crossing", selCrossing, "AB"},
                                           SelectCase{"toggle", selToggle, "B"},
                                           SelectCase{"toggle crossing", selToggle | selCrossing, ""},
                                           SelectCase{"policy click", selReplaceOnly, "A"},
                                           SelectCase{"for an owner", selForOwner, "AB"}));

struct PickCase {
  const char* what;
  int flags;
  double x;
  std::string expected;
};

class PickFlags : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickFlags, OneEntityUnderTheCursor)
{
  ThreeSegments three;
  T3DPoint picked;
  // The point lies 0.05 above the segments, within the reach of 0.1, so x alone decides which one
  // is hit.
  three.selection.PickSelect(GetParam().flags, T3DPoint(GetParam().x, 0.05, 0), 0.1, nullptr, picked);
  EXPECT_EQ(three.Selected(), GetParam().expected) << GetParam().what;
}

// At x = 10 or 11 the cursor is on an end of C, at 2 on the start of B, and at 5 it is 2 away from
// the nearest end. A miss clears the selection when replacing but leaves "AB" when adding.
INSTANTIATE_TEST_SUITE_P(
    Table, PickFlags,
    ::testing::Values(PickCase{"replace", 0, 10, "C"}, PickCase{"add", selAdd, 10, "ABC"},
                      PickCase{"toggle off", selToggle, 2, "A"}, PickCase{"toggle on", selToggle, 11, "ABC"},
                      PickCase{"nothing under it", 0, 5, ""}, PickCase{"nothing, adding", selAdd, 5, "AB"}));

// Gives commands the selection they work on. It only keeps the pointer, so the document that has
// the selection must live as long as the view is used.
class NoteSelection : public ICommandView {
public:
  explicit NoteSelection(ISelectionSet* s) : selection(s) {}
  ISelectionSet* GetCurrentSelection() override { return selection; }
  ISelectionSet* selection;
};

TEST(CadDocumentJournal, DeletedSelectionComesBackWithItsIds)
{
  TCadDocument document;
  TPart* layer = document.FindOrCreatePart("Layer");
  document.ActivatePart(layer);
  auto* a = new TestSegment({0, 0, 0}, {1, 0, 0});
  auto* b = new TestSegment({2, 0, 0}, {3, 0, 0});
  auto* c = new TestSegment({4, 0, 0}, {5, 0, 0});
  document.AddEntity(a);
  document.AddEntity(b);
  document.AddEntity(c);
  // The ids are noted before the deletion, since afterwards the map is asked by number.
  const int idA = a->GetId(), idB = b->GetId();
  document.GetSelection().Select(a, 0, 0);
  document.GetSelection().Select(b, 0, 0);

  NoteSelection view(&document.GetSelection());
  TCommandJournal& journal = document.GetJournal();
  // The delete command is given no entities of its own; it works on the selection of the view set
  // here.
  journal.SetContext(&view);
  TCommandDeleteSelection command;
  ASSERT_EQ(journal.ExecuteAndRecord(&command, 0), 1);
  EXPECT_EQ(document.FindEntity(idA), nullptr);
  EXPECT_EQ(document.FindEntity(idB), nullptr);
  // Only the unselected c is left in the layer.
  EXPECT_EQ(layer->GetEntities().size(), 1u);
  EXPECT_EQ(document.GetSelection().GetSelectedCount(), 0);

  ASSERT_EQ(journal.Undo(&document, &view), 1);
  // Undo must bring back the same objects under their old ids, not copies, and return them to
  // their part.
  EXPECT_EQ(document.FindEntity(idA), a);
  EXPECT_EQ(document.FindEntity(idB), b);
  EXPECT_EQ(a->GetPart(), layer);
  EXPECT_EQ(layer->GetEntities().size(), 3u);

  // Redo and a second undo go over the same record again, so the layer goes from 3 to 1 and back
  // to 3.
  ASSERT_EQ(journal.Redo(&document, &view), 1);
  EXPECT_EQ(document.FindEntity(idA), nullptr);
  EXPECT_EQ(layer->GetEntities().size(), 1u);
  ASSERT_EQ(journal.Undo(&document, &view), 1);
  EXPECT_EQ(document.FindEntity(idB), b);
  // Undo beyond the journal stops at its start.
  EXPECT_EQ(journal.Undo(&document, &view), 0);
  EXPECT_EQ(layer->GetEntities().size(), 3u);
}

// The document tells its views through their interface, naming the view
// that caused the change; with none installed it tells nobody.
class RecordingViews : public IDocumentViews {
public:
  // Keeps the senders in order, so the tests can check both how many notices came and who caused
  // each.
  void OnDocumentUpdate(ICommandView* sender) override { senders.push_back(sender); }
  std::vector<ICommandView*> senders;
};

TEST(CadDocumentViews, UpdatesReachTheViewsAndResetEmptiesTheSelection)
{
  TCadDocument document;
  // No views are installed yet, and the call has to pass without any.
  document.UpdateAllViews(nullptr);
  RecordingViews views;
  document.SetViews(&views);
  NoteSelection sender(&document.GetSelection());
  document.UpdateAllViews(&sender);
  ASSERT_EQ(views.senders.size(), 1u);
  EXPECT_EQ(views.senders[0], &sender);

  // Selecting with a redraw and activating a part with one update them.
  auto* a = new TestSegment({0, 0, 0}, {1, 0, 0});
  document.AddEntity(a);
  document.GetSelection().Select(a, 0, 1);
  EXPECT_EQ(views.senders.size(), 2u);
  TPart* layer = document.FindOrCreatePart("Layer");
  document.ActivatePartById(layer->GetId(), 1, 0);
  EXPECT_EQ(views.senders.size(), 3u);
  // Activating a part by id names no causing view, so the sender is null.
  EXPECT_EQ(views.senders.back(), nullptr);

  document.ResetSelection();
  EXPECT_EQ(document.GetSelection().GetSelectedCount(), 0);
  EXPECT_FALSE(a->IsSelected());
  // Detached before the test ends: views is declared after document and so is destroyed before it.
  // The count staying at 3 also shows that ResetSelection sent no notice.
  document.SetViews(nullptr);
  document.UpdateAllViews(&sender);
  EXPECT_EQ(views.senders.size(), 3u);
}

TEST(CadDocumentSelect, ModesAndHiddenEntities)
{
  TCadDocument document;
  auto* a = new TestSegment({0, 0, 0}, {1, 0, 0});
  document.AddEntity(a);
  TSelectionSet& s = document.GetSelection();
  // Mode 0 selects, 1 deselects and 2 toggles. In these calls the result matches whether the
  // entity ends up selected, so a toggle that switches it off returns 0.
  EXPECT_EQ(s.Select(a, 1, 0), 0); // deselecting what is not selected
  EXPECT_EQ(s.Select(a, 2, 0), 1);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(s.Select(a, 2, 0), 0);
  EXPECT_FALSE(a->IsSelected());
  a->SetVisible(0);
  // A hidden entity can't be selected, and the refused call leaves the count at 0.
  EXPECT_EQ(s.Select(a, 0, 0), 0);
  EXPECT_EQ(s.GetSelectedCount(), 0);
}

} // namespace
