// Catalogues of materials: names, colours, removal notifications, copies,
// and the holders that select one element per catalogue.
#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "materials/CatalogueLinks.h"
#include "materials/MaterialCatalogues.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"

namespace {

// The default rck of 30 serves the tests that look only at names. The name goes straight into the
// element, so it is still unchecked when Add receives it.
std::unique_ptr<TConcrete> Named(const std::string& name, double rck = 30)
{
  auto c = std::make_unique<TConcrete>(rck, 1);
  c->m_name = name;
  return c;
}

// A holder of one selection in each of two catalogues that records the
// notifications it receives.
class Holder : public TParameter, public TCatalogueManager {
public:
  // The two lists run in parallel: position 0 is concrete and position 1 is steel in both, and a
  // catalogue number means the same entry in either. The catalogues are kept as plain pointers, so
  // the tests declare them before the holder and they are destroyed after it.
  Holder(TConcreteCatalogue& concretes, TReinforcementCatalogue& steels)
      : m_catalogues{&concretes, &steels}, m_classes{RUNTIME_CLASS(TConcrete), RUNTIME_CLASS(TReinforcement)}
  {
  }
  // The notification is recorded before OnCatalogueChange acts on it, so a test sees the arguments
  // as they arrived, and then finds the resulting index in m_selection.
  int Notify(int code, int a, std::intptr_t b) override
  {
    received.emplace_back(code, a, b);
    OnCatalogueChange(code, a, b);
    return TParameter::Notify(code, a, b);
  }
  // at() throws std::out_of_range for a number other than 0 or 1, a negative one included, because
  // it turns into a huge unsigned index.
  int& GetSelectionRef(int catalogue) override { return m_selection.at(catalogue); }
  const std::vector<CElementCatalogue*>& GetCatalogues() const override { return m_catalogues; }
  const std::vector<const CRuntimeClass*>& GetElementClasses() const override { return m_classes; }
  TParameter* GetLinkOwner() override { return this; }

  std::vector<std::tuple<int, int, std::intptr_t>> received;
  // One index per catalogue; -1 means nothing is selected yet, and GetSelectedElement then gives
  // null.
  std::vector<int> m_selection = {-1, -1};

private:
  std::vector<CElementCatalogue*> m_catalogues;
  std::vector<const CRuntimeClass*> m_classes;
};

// Tells whether the element lists this user among its links. An element without a link list counts
// as not linked, and its links are asked for only once the list is known to exist.
bool Linked(TParameter& element, TParameter* user)
{
  if (!element.HasLinkList())
    return false;
  for (TParameter* p : element.GetLinks())
    if (p == user)
      return true;
  return false;
}

} // namespace

// The base colour repeats every six counters and each further round of six has its own shade
// factor: round 1 uses 0.75, round 2 0.875 and round 9 0.5. Counter 7 is round 1, colour 1, so
// blue 255 becomes 191, which is 0xbf; counter 54 is round 9, colour 0, so red becomes 127, which
// is 0x7f.
TEST(CatalogueColours, SequenceOfBaseColoursAndShades)
{
  struct {
    int k, colour;
  } cases[] = {
      {0, 0xff0000},
      {1, 0x0000ff},
      {2, 0x00ff00},
      {3, 0xffff00},
      {4, 0xff00ff},
      {5, 0x00ffff},
      // 255 * 0.75 = 191.25, 255 * 0.875 = 223.125, 255 * 0.5 = 127.5: truncated.
      {6, 0xbf0000},
      {12, 0xdf0000},
      {54, 0x7f0000},
      // 0x0000ff of counter 7 at 0.75; 0xffff00 of counter 9 at 0.75.
      {7, 0x0000bf},
      {9, 0xbfbf00},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CatalogueColour(c.k), c.colour) << c.k;
}

TEST(Catalogues, UniqueNamesAndRename)
{
  TConcreteCatalogue cat;
  // Starts the colour sequence at counter 0, which the check on the third element's colour below
  // depends on.
  cat.ResetColours();
  // A null element is refused with -1 and uses up neither an index nor a colour: the next Add
  // still returns 0, and the element at index 2 still gets the colour of counter 2.
  EXPECT_EQ(cat.Add(nullptr), -1);
  EXPECT_EQ(cat.Add(Named("Rck30")), 0);
  EXPECT_EQ(cat.Add(Named("Rck30-1")), 1);
  // "Rck30" is taken, and so is "Rck30-1" by the element just added, so the suffix moves on to the
  // first free number, 2. The new name must be findable as well as stored.
  EXPECT_EQ(cat.Add(Named("Rck30")), 2);
  EXPECT_EQ(cat.GetAt(2)->m_name, "Rck30-2");
  EXPECT_EQ(cat.FindByName("Rck30-2"), cat.GetAt(2));
  EXPECT_EQ(cat.GetAt(2)->m_colour, 0x00ff00);

  // An empty name and a name held by another element are both refused with 0, and the element
  // keeps the name it had.
  EXPECT_EQ(cat.Rename(0, ""), 0);
  EXPECT_EQ(cat.Rename(0, "Rck30-1"), 0);
  EXPECT_EQ(cat.GetAt(0)->m_name, "Rck30");
  // A successful rename has to move the lookup too: the new name finds the element and the old one
  // finds nothing.
  EXPECT_EQ(cat.Rename(0, "X"), 1);
  EXPECT_EQ(cat.FindByName("X"), cat.GetAt(0));
  EXPECT_EQ(cat.FindByName("Rck30"), nullptr);
  // The old name is free again.
  EXPECT_EQ(cat.Add(Named("Rck30")), 3);
  EXPECT_EQ(cat.GetAt(3)->m_name, "Rck30");

  // The number is written directly into the element without telling the catalogue, so FindById
  // must go by the value the element holds now.
  cat.GetAt(1)->m_number = 17;
  EXPECT_EQ(cat.FindById(17), cat.GetAt(1));
  EXPECT_EQ(cat.FindById(18), nullptr);
}

// A catalogue keyed by number: names repeat, added and renamed alike.
TEST(Catalogues, RepeatingNamesAreKept)
{
  // The second template argument, 1, switches off the unique names that TConcreteCatalogue
  // enforces in the test above.
  CCatalogue<TConcrete, 1> cat;
  cat.ResetColours();
  EXPECT_EQ(cat.Add(Named("C")), 0);
  EXPECT_EQ(cat.Add(Named("C")), 1);
  EXPECT_EQ(cat.Add(Named("D")), 2);
  EXPECT_EQ(cat.GetAt(1)->m_name, "C");
  // With two elements called "C", the lookup by name gives the one with the lower index.
  EXPECT_EQ(cat.FindByName("C"), cat.GetAt(0));
  // Repeats are allowed here, but an empty name is still refused.
  EXPECT_EQ(cat.Rename(2, ""), 0);
  EXPECT_EQ(cat.Rename(2, "C"), 1);
  EXPECT_EQ(cat.GetAt(2)->m_name, "C");
  EXPECT_EQ(cat.FindByName("D"), nullptr);
}

TEST(Catalogues, CopyAndCloneOwnTheirElements)
{
  auto source = std::make_unique<TConcreteCatalogue>();
  source->SetName("Tipo Calcestruzzo");
  source->m_catalogueId = 3;
  source->Add(Named("A", 25));
  source->Add(Named("B", 40));
  TConcreteCatalogue copy;
  // Gives the target an element of its own, to show that CopyFrom replaces the contents and does
  // not append to them.
  copy.Add(Named("old"));
  copy.CopyFrom(*source);
  // Clone(1) brings the elements along, while Clone(0) gives a catalogue of the same type with no
  // elements.
  std::unique_ptr<CBaseCatalogue> clone = source->Clone(1);
  std::unique_ptr<CBaseCatalogue> bare = source->Clone(0);
  // The source goes before any check is made, so a copy that merely shared its elements would now
  // point at destroyed objects.
  source.reset();

  ASSERT_EQ(copy.GetItemCount(), 2);
  EXPECT_EQ(copy.FindByName("old"), nullptr);
  ASSERT_NE(copy.FindByName("B"), nullptr);
  // The strength values travel with the name: for Rck 40, 0.27 * 40^(2/3) = 3.157939 MPa, while
  // GetFctm answers in Pa.
  EXPECT_NEAR(copy.FindByName("B")->GetFctm() / 1e6, 3.157939, 1e-6);
  auto* cloned = dynamic_cast<TConcreteCatalogue*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->GetName(), "Tipo Calcestruzzo");
  EXPECT_EQ(cloned->m_catalogueId, 3);
  EXPECT_EQ(cloned->FindByName("A"), cloned->GetAt(0));
  EXPECT_EQ(dynamic_cast<TConcreteCatalogue*>(bare.get())->GetItemCount(), 0);

  // The duplicate is handed to the caller and not added to the catalogue. The count therefore
  // stays 2, and the name "B" needs no suffix.
  auto dup = copy.Duplicate(1, 0);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup->m_name, "B");
  EXPECT_EQ(copy.GetItemCount(), 2);
}

TEST(Catalogues, RemoveAtNotifiesUsersOfTheElementAndOfTheLaterOnes)
{
  // A catalogue with number -1 identifies itself to its users by element class, one with a real
  // number by that number. Both forms must move the holders in the same way.
  for (int id : {-1, 0}) {
    SCOPED_TRACE(id);
    TConcreteCatalogue cat;
    TReinforcementCatalogue steels;
    cat.m_catalogueId = id;
    for (const char* n : {"a", "b", "c", "d"})
      cat.Add(Named(n));
    Holder users[4] = {{cat, steels}, {cat, steels}, {cat, steels}, {cat, steels}};
    // User i selects element i, so removing element 1 leaves one user before it, one on it and two
    // after it.
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(users[i].SetSelection(0, i, 0), 1);
    EXPECT_EQ(cat.RemoveAt(1), 1);
    EXPECT_EQ(cat.GetItemCount(), 3);
    EXPECT_EQ(cat.FindByName("b"), nullptr);

    // The user of the removed element gets code 1 with the catalogue's number, once.
    ASSERT_EQ(users[1].received.size(), 1u);
    EXPECT_EQ(std::get<0>(users[1].received[0]), 1);
    EXPECT_EQ(std::get<1>(users[1].received[0]), id);
    // Element 0 keeps its index, so its user has nothing to hear about.
    EXPECT_TRUE(users[0].received.empty());
    for (int c : {2, 3}) {
      ASSERT_EQ(users[c].received.size(), 1u);
      const auto [code, value, object] = users[c].received[0];
      // The value sent is the new index, not the old one: elements 2 and 3 are now at 1 and 2.
      EXPECT_EQ(value, c - 1);
      if (id == -1) {
        // Code 4 carries the element class in the last argument, as the catalogue has no number to
        // give.
        EXPECT_EQ(code, 4);
        EXPECT_EQ(object, reinterpret_cast<std::intptr_t>(RUNTIME_CLASS(TConcrete)));
      } else {
        // Code 7 carries the catalogue's number, here 0, in place of the class.
        EXPECT_EQ(code, 7);
        EXPECT_EQ(object, 0);
      }
      // The holder follows its element to the new index.
      EXPECT_EQ(users[c].m_selection[0], c - 1);
      EXPECT_EQ(users[c].GetSelectedElement(0), cat.GetAt(c - 1));
    }
    // Three elements remain, so 3 is one past the last valid index and nothing is removed.
    EXPECT_EQ(cat.RemoveAt(3), 0);
  }
}

TEST(CatalogueManager, SelectionMovesTheLink)
{
  TConcreteCatalogue cat;
  TReinforcementCatalogue steels;
  for (const char* n : {"a", "b", "c", "d", "e"})
    cat.Add(Named(n));
  Holder holder(cat, steels);
  // Five elements have indexes 0 to 4, so 5 is refused and the holder stays without a selection.
  EXPECT_EQ(holder.SetSelection(0, 5, 0), 0);
  EXPECT_EQ(holder.m_selection[0], -1);
  EXPECT_EQ(holder.GetSelectedElement(0), nullptr);
  EXPECT_EQ(holder.SetSelection(0, 1, 0), 1);
  EXPECT_TRUE(Linked(*cat.GetAt(1), &holder));
  // -1 does not clear a selection: it is refused like other indexes out of range, and element 1
  // remains selected.
  EXPECT_EQ(holder.SetSelection(0, -1, 0), 0);
  EXPECT_EQ(holder.m_selection[0], 1);
  // Selecting another element takes the link off the old one as well as adding the new one. A link
  // left behind would send the holder notifications about an element it no longer uses.
  EXPECT_EQ(holder.SetSelection(0, 3, 0), 1);
  EXPECT_FALSE(Linked(*cat.GetAt(1), &holder));
  EXPECT_TRUE(Linked(*cat.GetAt(3), &holder));
  for (int k : {2, 25, -1})
    EXPECT_THROW(holder.GetCatalogue(k), std::invalid_argument) << k;

  // Re-link after a read: the link of the selected element comes back.
  cat.GetAt(3)->RemoveLink(&holder);
  EXPECT_EQ(holder.OnCatalogueChange(5, 0, 0), 1);
  EXPECT_TRUE(Linked(*cat.GetAt(3), &holder));

  // Removal by class: the holder falls back to the first element. An
  // object of no class the holder knows changes nothing.
  TReinforcement stray;
  // The object is cast to CObject* before it becomes an integer. Holder has two bases, so the
  // address of the whole object and that of its CObject part need not be equal.
  EXPECT_EQ(holder.OnCatalogueChange(1, -1, reinterpret_cast<std::intptr_t>(static_cast<CObject*>(&holder))),
            1);
  EXPECT_EQ(holder.m_selection[0], 3);
  EXPECT_TRUE(Linked(*cat.GetAt(3), &holder));
  // The object's class, TConcrete, leads to catalogue 0, whose selection drops from 3 to 0. This
  // is only the notification; the element itself stays in the catalogue.
  holder.OnCatalogueChange(1, -1, reinterpret_cast<std::intptr_t>(static_cast<CObject*>(cat.GetAt(3))));
  EXPECT_EQ(holder.m_selection[0], 0);
  EXPECT_TRUE(Linked(*cat.GetAt(0), &holder));
  (void)stray;
}

TEST(CatalogueManager, EditConfirmationUpdatesTheUsersOnce)
{
  // Static, so that the lambda below can use it without a capture. It keeps its contents if the
  // test runs again in the same process, hence the clear.
  static std::vector<TParameter*> updated;
  updated.clear();
  SetMaterialUserUpdate([](TParameter* user) {
    updated.push_back(user);
    return 1;
  });
  TReinforcementCatalogue steels;
  TConcreteCatalogue cat;
  steels.Add(std::make_unique<TReinforcement>());
  Holder holder(cat, steels);
  // The link made here is how the steel element finds the holder when it is edited.
  holder.SetSelection(1, 0, 0);
  TReinforcement* steel = steels.GetAt(0);
  // Code 3 alone does nothing: without the changed flag the users are not updated.
  steel->Notify(3, 0, 0);
  EXPECT_TRUE(updated.empty());
  // With the flag set, the same code updates each linked user and clears the flag, so confirming
  // again without a new edit would not repeat the update.
  steel->m_attribute |= kCatElementChanged;
  steel->Notify(3, 0, 0);
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0], &holder);
  EXPECT_FALSE(steel->m_attribute & kCatElementChanged);
  // The hook is global and would otherwise go on filling this test's list from later tests.
  SetMaterialUserUpdate(nullptr);
}

TEST(DefaultCatalogues, ElementsInOrderWithTheirColours)
{
  // Both catalogues are shared by the whole process, so they are emptied before the build and
  // again at the end. Leftover elements would shift the indexes and counts checked here.
  TheReinforcementCatalogue().RemoveAll();
  TheConcreteCatalogue().RemoveAll();
  EXPECT_EQ(BuildDefaultReinforcementCatalogue(), 1);
  EXPECT_EQ(BuildDefaultConcreteCatalogue(), 1);
  const auto& steels = TheReinforcementCatalogue();
  const auto& concretes = TheConcreteCatalogue();
  EXPECT_EQ(steels.GetName(), "Armature");
  EXPECT_EQ(concretes.GetName(), "Tipo Calcestruzzo");
  ASSERT_EQ(steels.GetItemCount(), 5);
  ASSERT_EQ(concretes.GetItemCount(), 4);
  // Stresses are in Pa, so 255e6 is 255 MPa. The values are compared exactly, as they must come
  // back just as they were given.
  const struct {
    const char* name;
    double sigmaAdm, fyk, ftk, a5, gammaS;
  } grades[] = {
      {"Feb44k", 255e6, 430e6, 540e6, 0.12, 1.15},       {"Feb38k", 215e6, 375e6, 450e6, 0.14, 1.15},
      {"Fe510-under40", 240e6, 355e6, 510e6, 0.22, 1.1}, {"Fe510-over40", 210e6, 315e6, 510e6, 0.22, 1.1},
      {"B450C", 255e6, 450e6, 540e6, 0.12, 1.15},
  };
  // Both catalogues are checked against the start of this list, so the colours have to begin again
  // at counter 0 for each of them.
  const int colours[] = {0xff0000, 0x0000ff, 0x00ff00, 0xffff00, 0xff00ff};
  for (int i = 0; i < 5; ++i) {
    const TReinforcement* s = steels.GetAt(i);
    EXPECT_EQ(s->m_name, grades[i].name);
    EXPECT_EQ(s->GetAllowableStress(), grades[i].sigmaAdm);
    EXPECT_EQ(s->GetFyk(), grades[i].fyk);
    EXPECT_EQ(s->GetFtk(), grades[i].ftk);
    EXPECT_EQ(s->GetA5(), grades[i].a5);
    EXPECT_EQ(s->GetGammaS(), grades[i].gammaS);
    EXPECT_EQ(s->GetElasticModulus(), 2.06e11);
    EXPECT_EQ(s->GetN(), 15);
    EXPECT_EQ(s->m_colour, colours[i]);
  }
  // The order is not by strength: Rck30 comes ahead of Rck25 and so takes index 0, the index
  // holders fall back to when their element is removed.
  const char* names[] = {"Rck30", "Rck25", "Rck35", "Rck40"};
  const double rck[] = {30, 25, 35, 40};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(concretes.GetAt(i)->m_name, names[i]);
    EXPECT_EQ(concretes.GetAt(i)->GetRck(), rck[i]);
    EXPECT_EQ(concretes.GetAt(i)->m_colour, colours[i]);
  }
  TheReinforcementCatalogue().RemoveAll();
  TheConcreteCatalogue().RemoveAll();
}

namespace {

// A holder of one element index for every section type's catalogue, the
// way stirrup groups, bars and rod-definition groups keep theirs.
class SharedIndexHolder : public TParameter, public TCatalogueManager {
public:
  // The lists are kept by reference and shared among all holders of one kind, so only the index
  // belongs to the holder.
  explicit SharedIndexHolder(TCatalogueLinkLists& lists) : m_lists(lists) {}
  int Notify(int code, int a, std::intptr_t b) override
  {
    OnCatalogueChange(code, a, b);
    return TParameter::Notify(code, a, b);
  }
  // IndexRef gives back m_index for a number the lists have, and the end marker otherwise.
  // Selecting in one catalogue therefore changes the index seen through all the others.
  int& GetSelectionRef(int catalogue) override { return m_lists.IndexRef(catalogue, m_index); }
  const std::vector<CElementCatalogue*>& GetCatalogues() const override { return m_lists.GetCatalogues(); }
  const std::vector<const CRuntimeClass*>& GetElementClasses() const override
  {
    return m_lists.GetElementClasses();
  }
  TParameter* GetLinkOwner() override { return this; }

  int m_index = -1;

private:
  TCatalogueLinkLists& m_lists;
};

// The beam's two indices, one per material.
class BeamHolder : public SharedIndexHolder {
public:
  BeamHolder() : SharedIndexHolder(ConcreteBeamCatalogueLinks()) {}
  // Number 1 takes the steel index and other numbers the inherited one. A number beyond 1 still
  // goes through IndexRef, which answers with the end marker, so the choice here does not matter
  // for it.
  int& GetSelectionRef(int catalogue) override
  {
    return ConcreteBeamCatalogueLinks().IndexRef(catalogue, catalogue == 1 ? m_steel : m_index);
  }
  int m_steel = -1;
};

} // namespace

// Each kind of holder has its lists with catalogue number k at position k,
// and hands out the end marker for a number it does not have.
TEST(CatalogueLinks, ListsOfEveryKindOfHolder)
{
  struct Case {
    const char* name;
    TCatalogueLinkLists& lists;
    int count;
    // A plain function pointer, which lambdas without captures convert to. Each lambda turns its
    // own catalogue type into the common CElementCatalogue*, so one table can hold all kinds.
    CElementCatalogue* (*catalogue)(int);
    // Null for beams, whose two positions have different classes; those are checked one by one
    // after the loop.
    const CRuntimeClass* elementClass;
  };
  const Case cases[] = {
      {"stirrup groups", HangerGroupCatalogueLinks(), 21,
       [](int k) -> CElementCatalogue* { return GetHangerPropertyCatalogue(k); },
       RUNTIME_CLASS(TSteelHangerProperty)},
      {"bars", SteelRodCatalogueLinks(), 21,
       [](int k) -> CElementCatalogue* { return GetRodPropertyCatalogue(k); },
       RUNTIME_CLASS(TSteelRodProperty)},
      {"rod-definition groups", RodDefGroupCatalogueLinks(), 21,
       [](int k) -> CElementCatalogue* { return GetRodPropertyCatalogue(k); },
       RUNTIME_CLASS(TSteelRodProperty)},
      {"beams", ConcreteBeamCatalogueLinks(), 2,
       [](int k) -> CElementCatalogue* {
         // The cast gives both branches a common type; pointers to two unrelated catalogue classes
         // could not be combined in one conditional.
         return k == 0 ? static_cast<CElementCatalogue*>(&TheConcreteCatalogue())
                       : &TheReinforcementCatalogue();
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedIndexHolder holder(c.lists);
    RegisterCatalogues(holder);
    // Registering a second time must not add entries: the counts below would otherwise be 42 or 4
    // and not 21 or 2.
    RegisterCatalogues(holder);
    ASSERT_EQ(holder.GetCatalogues().size(), static_cast<std::size_t>(c.count));
    ASSERT_EQ(holder.GetElementClasses().size(), static_cast<std::size_t>(c.count));
    for (int k = 0; k < c.count; ++k) {
      EXPECT_EQ(holder.GetCatalogue(k), c.catalogue(k)) << k;
      if (c.elementClass) {
        EXPECT_EQ(holder.GetElementClasses()[k], c.elementClass) << k;
      }
    }
    // One past the end, further past it, and negative numbers all give the same marker object,
    // whose value 0x7FFFFFFF is the largest 32-bit int and so no usable index.
    for (int k : {c.count, c.count + 1, -1, -100}) {
      int& ref = holder.GetSelectionRef(k);
      EXPECT_EQ(&ref, &CatalogueEndMarker()) << k;
      EXPECT_EQ(ref, 0x7FFFFFFF) << k;
    }
    EXPECT_EQ(&holder.GetSelectionRef(0), &holder.m_index);
    EXPECT_EQ(&holder.GetSelectionRef(c.count - 1), &holder.m_index);
    // Asking for the catalogue itself throws, where asking for the index only gives the marker.
    EXPECT_THROW(holder.GetCatalogue(c.count), std::invalid_argument);
  }
  EXPECT_EQ(ConcreteBeamCatalogueLinks().GetElementClasses()[0], RUNTIME_CLASS(TConcrete));
  EXPECT_EQ(ConcreteBeamCatalogueLinks().GetElementClasses()[1], RUNTIME_CLASS(TReinforcement));
  BeamHolder beam;
  EXPECT_NE(&beam.GetSelectionRef(0), &beam.GetSelectionRef(1));
  EXPECT_EQ(&beam.GetSelectionRef(2), &CatalogueEndMarker());

  // A stray write through the marker does not outlive the next request.
  CatalogueEndMarker() = 5;
  EXPECT_EQ(beam.GetSelectionRef(2), 0x7FFFFFFF);
}

// Catalogues freed and made again (a new model) are the ones the lists give.
TEST(CatalogueLinks, CataloguesMadeAgainAreFollowed)
{
  SharedIndexHolder holder(HangerGroupCatalogueLinks());
  RegisterCatalogues(holder);
  // The holder is not registered again after this. The lists have to follow the catalogue that the
  // next call makes, since a pointer kept from before would refer to a freed one.
  FreeHangerPropertyCatalogues();
  CElementCatalogue* remade = GetHangerPropertyCatalogue(7);
  EXPECT_EQ(holder.GetCatalogue(7), remade);
  FreeHangerPropertyCatalogues();
}

// A stirrup group's one index moves with selections and notifications in
// whichever section type's catalogue it is asked for.
TEST(CatalogueLinks, StirrupGroupSelectionsAndNotifications)
{
  FreeHangerPropertyCatalogues();
  THangerPropertyCatalogue& cat = *GetHangerPropertyCatalogue(3);
  // Empties the catalogue whatever it was made with, so that the three elements added next have
  // the indexes 0 to 2.
  while (cat.GetItemCount() > 0)
    cat.RemoveAt(0);
  for (int i = 0; i < 3; ++i)
    cat.Add(std::make_unique<TSteelHangerProperty>());
  SharedIndexHolder group(HangerGroupCatalogueLinks());

  struct Step {
    const char* what;
    int element;
    int force;
    int answer;
    int index;
  };
  // The order of the steps matters, as each starts from the index the one before it left. With
  // three elements, 3 and -1 are refused even when forced, and selecting the current element again
  // succeeds with or without force.
  const Step steps[] = {
      {"beyond", 3, 0, 0, -1},           {"first", 1, 0, 1, 1},          {"negative", -1, 0, 0, 1},
      {"negative, forced", -1, 1, 0, 1}, {"beyond, forced", 3, 1, 0, 1}, {"same, not forced", 1, 0, 1, 1},
      {"same, forced", 1, 1, 1, 1},      {"moved", 2, 0, 1, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(group.SetSelection(3, s.element, s.force), s.answer);
    EXPECT_EQ(group.m_index, s.index);
    // After each step exactly the selected element is linked, and none while the index is still
    // -1, even when the step was refused.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Linked(*cat.GetAt(i), &group), i == s.index) << i;
  }
  EXPECT_EQ(group.GetSelectedElement(3), cat.GetAt(2));
  EXPECT_EQ(group.OnSelectionChanged(3), 1);

  // Code 4 names the element class, code 7 the catalogue number.
  EXPECT_EQ(
      group.OnCatalogueChange(4, 0, reinterpret_cast<std::intptr_t>(RUNTIME_CLASS(TSteelHangerProperty))), 1);
  EXPECT_EQ(group.m_index, 0);
  // The selection was made through catalogue 3, yet a notification from number 20, the last of the
  // 21, moves it as well, because the group has one index for them all.
  EXPECT_EQ(group.OnCatalogueChange(7, 2, 20), 1);
  EXPECT_EQ(group.m_index, 2);
  // Number 21 is past the last catalogue: the call still answers 1, but the index stays 2.
  EXPECT_EQ(group.OnCatalogueChange(7, 1, 21), 1);
  EXPECT_EQ(group.m_index, 2);

  // Code 1 for an object of a class no catalogue holds changes nothing;
  // for an element of the stirrup class the group falls back to element 0
  // of the catalogue found first for that class.
  TConcrete stranger(30, 1);
  EXPECT_EQ(group.OnCatalogueChange(1, -1, reinterpret_cast<std::intptr_t>(static_cast<CObject*>(&stranger))),
            1);
  EXPECT_EQ(group.m_index, 2);
  // This call names catalogue 3 by number and passes no object. The index goes from 2 to 0 and the
  // link moves to that catalogue's element 0.
  EXPECT_EQ(group.OnCatalogueChange(1, 3, 0), 1);
  EXPECT_EQ(group.m_index, 0);
  EXPECT_TRUE(Linked(*cat.GetAt(0), &group));

  // Code 5 links the group to its element again after a read.
  cat.GetAt(0)->RemoveLink(&group);
  // Setting the index directly makes no link, so the one found afterwards can only come from code
  // 5.
  group.m_index = 1;
  EXPECT_EQ(group.OnCatalogueChange(5, 0, 0), 1);
  EXPECT_TRUE(Linked(*cat.GetAt(1), &group));
  // The group outlives the elements here, so the links are taken off before the catalogues are
  // freed.
  for (int i = 0; i < 3; ++i)
    cat.GetAt(i)->RemoveLink(&group);
  FreeHangerPropertyCatalogues();
}
