// The catalogue dialog on the concrete and steel catalogues, driven through
// its tree, buttons and pages, with the program-wide catalogues checked
// after OK and Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/ui/ViewDialogs.h"
#include "materials/ui/CatalogueDialog.h"
#include "materials/ui/LimitStatePages.h"
#include "materials/ui/MaterialPages.h"
#include "materials/ui/PageTestSupport.h"

namespace {

using namespace PageTest;

// One group "Materiali" with the concretes (position 0) and the steels (1).
TGroupCatalogueList MaterialGroups()
{
  // The group holds the addresses of the program-wide catalogues, not copies. The dialog edits
  // working copies of them, and the tests compare the two sides before and after OK.
  TGroupCatalogueList groups;
  groups.push_back(std::make_unique<TGroupCatalogue>("Materiali"));
  groups[0]->m_catalogues = {&TheConcreteCatalogue(), &TheReinforcementCatalogue()};
  return groups;
}

// The dialog shown modelessly on the material groups.
struct OpenDialog {
  // `groups` is a member so that it lasts as long as the dialog: the destructor body destroys the
  // window first, and the members go after it.
  OpenDialog() : groups(MaterialGroups())
  {
    // The page classes are registered and the groups set before Create, so that both are there
    // when the window is built.
    RegisterMaterialPageClasses();
    dialog = new CCatalogueDialog();
    dialog->SetGroups(groups);
    EXPECT_TRUE(dialog->Create(nullptr));
    GuiTest::Pump();
  }
  ~OpenDialog() { dialog->DestroyWindow(); }

  wxTreeItemId Find(const std::string& text, wxTreeItemId from = {}) const
  {
    // Searches depth first, testing an item before its children, and returns the first match. An
    // invalid `from` means the root, and an invalid item is returned when nothing matches. Since
    // the group is tested before its elements, an element with the same text as the group would
    // not be reached.
    CCatalogueTree& tree = *dialog->GetTree();
    if (!from.IsOk())
      from = tree.GetRootItem();
    if (tree.GetItemText(from).utf8_string() == text)
      return from;
    // Each level of the recursion has its own cookie, so searching a child's branch does not
    // disturb the walk over its siblings.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(from, cookie); child.IsOk(); child = tree.GetNextChild(from, cookie))
      if (wxTreeItemId found = Find(text, child); found.IsOk())
        return found;
    return {};
  }
  void Select(const std::string& text)
  {
    const wxTreeItemId item = Find(text);
    // A failed ASSERT leaves only this helper, not the test that called it: the failure is
    // recorded and the test goes on with the previous selection.
    ASSERT_TRUE(item.IsOk()) << text;
    dialog->GetTree()->SelectItem(item);
    GuiTest::Pump();
  }
  std::string SelectedText() const
  {
    return dialog->GetTree()->GetItemText(dialog->GetTree()->GetSelection()).utf8_string();
  }
  bool Enabled(int id) const { return dialog->GetDlgItem(id)->IsEnabled(); }
  CCataloguePage* ShownPage() const
  {
    // Gives the page on the selected tab of the visible tab window, or null when no tab window is
    // shown. Tests that may meet that case assert on it first.
    CPropertyTabWnd* tabs = dialog->GetShownTabWindow();
    return tabs ? tabs->GetCataloguePage(tabs->GetSelection()) : nullptr;
  }

  TGroupCatalogueList groups;
  CCatalogueDialog* dialog = nullptr;
};

// Answers the rename box with `typed` and OK.
struct RenameAnswer {
  // The hook captures `this` in order to fill `title` and `shown`, so the object must stay where
  // it was built for as long as the hook can be called.
  explicit RenameAnswer(std::string typed)
      : hook([this, typed](wxDialog* d) {
          auto* box = dynamic_cast<CInputBox*>(d);
          // Any other dialog is cancelled and leaves `title` empty, which the check on the title
          // then shows.
          if (!box)
            return int(wxID_CANCEL);
          // Title and suggested text are read here, before the queued call overwrites the text.
          title = box->GetTitle().utf8_string();
          shown = box->GetDlgItemText(IDC_INPUT_TEXT);
          // Queued so that the typing and OK run inside the box's own modal loop, which wxID_NONE
          // allows to start. `typed` is captured by value, because the call runs after the hook
          // has returned.
          box->CallAfter([box, typed] {
            box->SetDlgItemText(IDC_INPUT_TEXT, typed);
            box->SendCommand(Platform::IDOK);
          });
          return int(wxID_NONE);
        })
  {
  }
  std::string title, shown;
  // Declared after the strings it writes to, so they are built before the hook exists and
  // destroyed after it.
  GuiTest::ModalAnswer hook;
};

} // namespace

TEST(CatalogueTree, ItemDataPacksFourBitGroupsAndCataloguesAndRefusesWhatDoesNotFit)
{
  // Each index is stored plus one: the group in the top four bits, the catalogue in the next four,
  // the element in the low 24. Group 0, catalogue 1, element 4 gives 1, 2 and 5, hence 0x12000005.
  // An index of -1 is stored as 0, meaning the item has no catalogue or no element. A valid group
  // makes the value at least 0x10000000, which leaves 0 free as the mark for refused cases.
  const struct {
    int group, catalogue, element;
    std::uint32_t packed; // 0: refused
  } cases[] = {
      {0, 1, 4, 0x12000005},  {0, -1, -1, 0x10000000}, {2, 0, -1, 0x31000000},
      {14, 14, 0, 0xFF000001}, {0, 0, 0xFFFFFE, 0x11FFFFFF},
      {15, 0, 0, 0},          {0, 15, 0, 0},           {-1, 0, 0, 0},
      {0, -2, 0, 0},          {0, 0, 0xFFFFFF, 0},
  };
  // The refused cases are one step outside each range. Index 15 would be stored as 16, which needs
  // a fifth bit, and element 0xFFFFFF would become 0x1000000 and spill into the catalogue's bits.
  // The group, unlike the other two, may not be -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.catalogue << " " << c.element);
    if (c.packed)
      EXPECT_EQ(CCatalogueTree::EncodeItemData(c.group, c.catalogue, c.element), c.packed);
    else
      EXPECT_THROW(CCatalogueTree::EncodeItemData(c.group, c.catalogue, c.element), std::invalid_argument);
  }

  TGroupCatalogueList groups = MaterialGroups();
  // Decoding takes the one off again: 1, 2 and 5 become group 0, catalogue 1 (the steels) and
  // element 4.
  const TCatalogueRef steel = CCatalogueTree::DecodeItemData(0x12000005, groups);
  EXPECT_EQ(steel.group, groups[0].get());
  EXPECT_EQ(steel.catalogue, &TheReinforcementCatalogue());
  EXPECT_EQ(steel.element, 4);
  // Zero in the catalogue bits means the item is the group itself, so the catalogue pointer is
  // null.
  const TCatalogueRef group = CCatalogueTree::DecodeItemData(0x10000000, groups);
  EXPECT_EQ(group.group, groups[0].get());
  EXPECT_EQ(group.catalogue, nullptr);
  // Zero is not an error when decoding: it gives an empty reference, while a group or catalogue
  // beyond the given list throws.
  EXPECT_EQ(CCatalogueTree::DecodeItemData(0, groups).group, nullptr);
  EXPECT_THROW(CCatalogueTree::DecodeItemData(0x20000000, groups), std::invalid_argument); // group 1
  EXPECT_THROW(CCatalogueTree::DecodeItemData(0x13000000, groups), std::invalid_argument); // catalogue 2
}

TEST(CatalogueTree, TheDialogRefusesMoreGroupsOrCataloguesThanTheTreeHolds)
{
  // Only the counts matter here, so the same catalogue is entered as often as needed.
  const auto make = [](int groupCount, int catalogueCount) {
    TGroupCatalogueList groups;
    for (int g = 0; g < groupCount; ++g) {
      groups.push_back(std::make_unique<TGroupCatalogue>("G" + std::to_string(g)));
      for (int c = 0; c < catalogueCount; ++c)
        groups.back()->m_catalogues.push_back(&TheConcreteCatalogue());
    }
    return groups;
  };
  // The limit follows from the item data: 15 entries have indices 0 to 14, stored as 1 to 15, and
  // a sixteenth would need the value 16 in four bits.
  const struct {
    int groups, catalogues;
    bool accepted;
  } cases[] = {{15, 1, true}, {16, 1, false}, {1, 15, true}, {1, 16, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.groups << " groups of " << c.catalogues);
    TGroupCatalogueList groups = make(c.groups, c.catalogues);
    // The window is never created, so the refusal must come from SetGroups itself and not from
    // filling the tree.
    CCatalogueDialog dialog;
    if (c.accepted) {
      EXPECT_NO_THROW(dialog.SetGroups(groups));
      EXPECT_EQ(dialog.GetWorkingGroups().size(), std::size_t(c.groups));
    } else {
      EXPECT_THROW(dialog.SetGroups(groups), std::invalid_argument);
      // A refusal leaves no working groups behind, not even the ones that would have fitted.
      EXPECT_TRUE(dialog.GetWorkingGroups().empty());
    }
  }
}

TEST_F(MaterialPages, CatalogueDialogShowsOneTabWindowPerElementClass)
{
  DisplayUnits units("N");
  OpenDialog open;
  CCatalogueDialog& dialog = *open.dialog;
  EXPECT_EQ(dialog.GetTitle(), "Catalogo");
  // Tab windows are looked up by the class of the element they edit, and both exist before
  // anything is selected.
  CPropertyTabWnd* concreteTabs = dialog.GetTabWindow(RUNTIME_CLASS(TConcrete));
  CPropertyTabWnd* steelTabs = dialog.GetTabWindow(RUNTIME_CLASS(TReinforcement));
  ASSERT_NE(concreteTabs, nullptr);
  ASSERT_NE(steelTabs, nullptr);
  EXPECT_NE(concreteTabs, steelTabs);
  // Page count 1: only the allowable-stress page.
  EXPECT_EQ(concreteTabs->GetPageCount(), 1u);
  EXPECT_EQ(concreteTabs->GetPageText(0), "Calcestruzzo");
  // The database buttons stay hidden unless ShowDatabaseButtons(true) is called, which OpenDialog
  // does not do.
  EXPECT_FALSE(dialog.GetDlgItem(IDC_CAT_EXPORT)->IsShown());

  open.Select("B450C");
  // Selecting an element switches to the tab window of its class and hides the other one.
  EXPECT_EQ(dialog.GetShownTabWindow(), steelTabs);
  EXPECT_TRUE(steelTabs->IsShown());
  EXPECT_FALSE(concreteTabs->IsShown());
  ASSERT_NE(open.ShownPage(), nullptr);
  EXPECT_EQ(open.ShownPage()->GetDlgItemText(IDC_CAT_NAME), "B450C");
  // A standard element: duplicated, not deleted or renamed.
  EXPECT_FALSE(open.Enabled(IDC_CAT_DELETE));
  EXPECT_FALSE(open.Enabled(IDC_CAT_RENAME));
  EXPECT_TRUE(open.Enabled(IDC_CAT_DUPLICATE));

  // The group item shows the first element of the group's first catalogue.
  open.Select("Materiali");
  EXPECT_EQ(dialog.GetShownTabWindow(), concreteTabs);
  EXPECT_FALSE(steelTabs->IsShown());
  // The current catalogue is the dialog's working copy, so it is compared with GetWorkingGroups()
  // and not with TheConcreteCatalogue().
  EXPECT_EQ(dialog.GetCurrent().catalogue, dialog.GetWorkingGroups()[0]->m_catalogues[0]);
  EXPECT_EQ(dialog.GetCurrent().element, 0);
  EXPECT_EQ(open.ShownPage()->GetDlgItemText(IDC_CAT_NAME), "Rck30");
}

TEST_F(MaterialPages, CatalogueDialogDuplicatesRenamesAndDeletesUserElementsOnlyAtOk)
{
  DisplayUnits units("N");
  RecordedMessages messages;
  // Every question in this test is answered with Yes, so whatever is not deleted was refused by
  // the dialog itself.
  messages.answer = Platform::IDYES;
  const int steels = TheReinforcementCatalogue().GetItemCount();
  {
    OpenDialog open;
    open.Select("B450C");
    open.dialog->SendCommand(IDC_CAT_DUPLICATE);
    GuiTest::Pump();
    // The duplicate gets the first name plus "-1" and becomes the selected item. It is a user
    // element, so the two buttons that are disabled for B450C are now enabled.
    EXPECT_EQ(open.SelectedText(), "B450C-1");
    EXPECT_TRUE(open.Enabled(IDC_CAT_DELETE));
    EXPECT_TRUE(open.Enabled(IDC_CAT_RENAME));

    {
      // A name already in use changes nothing: the box closes and the element keeps the name it
      // had.
      RenameAnswer answer("B450C"); // another element's name
      open.dialog->SendCommand(IDC_CAT_RENAME);
      EXPECT_EQ(answer.title, "Cambia nome");
      EXPECT_EQ(answer.shown, "B450C-1");
    }
    EXPECT_EQ(open.SelectedText(), "B450C-1");
    {
      // Blanks at both ends are dropped, while the one between the words stays.
      RenameAnswer answer("  Mio acciaio ");
      open.dialog->SendCommand(IDC_CAT_RENAME);
    }
    EXPECT_EQ(open.SelectedText(), "Mio acciaio");
    EXPECT_EQ(open.ShownPage()->GetDlgItemText(IDC_CAT_NAME), "Mio acciaio");

    // A standard element is refused after the question.
    open.Select("B450C");
    // Called directly because the delete button is disabled for a standard element. The handler
    // has to refuse by itself, and it does so even after a Yes.
    open.dialog->OnDeleteElement();
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"Vuoi cancellare l'elemento?", "Elemento standard non cancellabile"}));
    EXPECT_TRUE(open.Find("B450C").IsOk());

    EXPECT_EQ(TheReinforcementCatalogue().GetItemCount(), steels); // nothing written yet
    open.dialog->SendCommand(Platform::IDOK);
    GuiTest::Pump();
    EXPECT_FALSE(open.dialog->IsShown());
  }
  // One more than before: the duplicate arrives under its final name, and the refused renaming and
  // deletion left no trace.
  ASSERT_EQ(TheReinforcementCatalogue().GetItemCount(), steels + 1);
  const TReinforcement* mine = TheReinforcementCatalogue().FindByName("Mio acciaio");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->m_attribute & 1, 1);
  EXPECT_EQ(mine->GetFyk(), 450e6);

  // Deleted in a second run: gone from the tree at once, from the
  // catalogue only at OK.
  messages.texts.clear();
  {
    // A new dialog takes its working copy from the program's catalogue, which by now contains the
    // element added in the first run.
    OpenDialog open;
    open.Select("Mio acciaio");
    open.dialog->SendCommand(IDC_CAT_DELETE);
    GuiTest::Pump();
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Vuoi cancellare l'elemento?"});
    EXPECT_FALSE(open.Find("Mio acciaio").IsOk());
    EXPECT_NE(TheReinforcementCatalogue().FindByName("Mio acciaio"), nullptr);
    open.dialog->SendCommand(Platform::IDOK);
  }
  EXPECT_EQ(TheReinforcementCatalogue().FindByName("Mio acciaio"), nullptr);
  EXPECT_EQ(TheReinforcementCatalogue().GetItemCount(), steels);
}

TEST_F(MaterialPages, CatalogueDialogCancelLeavesTheCataloguesAsTheyWere)
{
  DisplayUnits units("N");
  RecordedMessages messages;
  const int steels = TheReinforcementCatalogue().GetItemCount();
  {
    // The working copy keeps the order of the program's catalogue, so an index taken before
    // opening is good for both.
    const int index = ConcreteIndex(30);
    OpenDialog open;
    open.Select("Rck30");
    open.ShownPage()->SetDlgItemText(IDC_CONCRETE_RCK, "33");
    open.Select("B450C"); // the concrete page stores into the working copy
    // The working copy has the same class as the original. The new value is looked for there,
    // because the program's own catalogue must not have it yet.
    const auto* working = dynamic_cast<TConcreteCatalogue*>(open.dialog->GetWorkingGroups()[0]->m_catalogues[0]);
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->GetAt(index)->GetRck(), 33);
    // An added element joins the edited one, so Cancel has to drop both kinds of change.
    open.dialog->SendCommand(IDC_CAT_DUPLICATE);
    open.dialog->SendCommand(Platform::IDCANCEL);
    GuiTest::Pump();
    EXPECT_FALSE(open.dialog->IsShown());
  }
  EXPECT_EQ(TheReinforcementCatalogue().GetItemCount(), steels);
  // ConcreteIndex gives -1 when no concrete has that Rck: 30 must still be found and 33 must not
  // have got through.
  EXPECT_NE(ConcreteIndex(30), -1);
  EXPECT_EQ(ConcreteIndex(33), -1);
  // Cancel asks for no confirmation, even with changes pending.
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(MaterialPages, CatalogueDialogOkWritesThePagesBackOrStaysOpenOnARefusal)
{
  DisplayUnits units("N");
  RecordedMessages messages;
  const int index = ConcreteIndex(30);
  {
    OpenDialog open;
    open.Select("Rck30");
    // Zero is not a valid Rck, so the page refuses it when OK tries to store it.
    open.ShownPage()->SetDlgItemText(IDC_CONCRETE_RCK, "0");
    open.dialog->SendCommand(Platform::IDOK);
    GuiTest::Pump();
    // Refused: the message, the dialog still open on the page with the typed text.
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Valore di Rck non valido"});
    EXPECT_TRUE(open.dialog->IsShown());
    ASSERT_NE(open.ShownPage(), nullptr);
    EXPECT_EQ(open.ShownPage()->GetDlgItemText(IDC_CONCRETE_RCK), "0");
    // The refusal comes before anything is written, so the program's concrete still has 30.
    EXPECT_EQ(TheConcreteCatalogue().GetAt(index)->GetRck(), 30);

    // Correcting the text in the same dialog is enough: nothing from the refused attempt blocks
    // the second OK.
    open.ShownPage()->SetDlgItemText(IDC_CONCRETE_RCK, "32");
    messages.texts.clear();
    open.dialog->SendCommand(Platform::IDOK);
    GuiTest::Pump();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(open.dialog->IsShown());
  }
  const TConcrete& written = *TheConcreteCatalogue().GetAt(index);
  EXPECT_EQ(written.GetRck(), 32);
  // Fck is not typed but follows from the new Rck: 0.83 * 32 = 26.56. The old value would have
  // been 0.83 * 30 = 24.9.
  EXPECT_NEAR(written.GetFck(), 0.83 * 32, 1e-9);
  // Told of the change at OK, which clears the changed flag.
  EXPECT_EQ(written.m_attribute & kCatElementChanged, 0);
}

TEST_F(MaterialPages, CatalogueDialogOkWritesIntoTheProgramsElementsSoHeldPointersStayValid)
{
  DisplayUnits units("N");
  RecordedMessages messages;
  messages.answer = Platform::IDYES;
  const int index = ConcreteIndex(30);
  {
    // The first run only puts a user element, Rck30-1, into the program's catalogue, so that the
    // second run has one it may delete.
    OpenDialog open;
    open.Select("Rck30");
    open.dialog->SendCommand(IDC_CAT_DUPLICATE);
    open.dialog->SendCommand(Platform::IDOK);
    GuiTest::Pump();
  }
  // The pointers and the count are taken after the first OK, so the checks below measure the
  // second run alone.
  TConcrete* held = TheConcreteCatalogue().GetAt(index);
  const TConcrete* user = TheConcreteCatalogue().FindByName("Rck30-1");
  ASSERT_NE(user, nullptr);
  const int count = TheConcreteCatalogue().GetItemCount();
  TParameter beam; // an object that uses the element
  // The link stands for an object elsewhere in the program that holds a pointer to this concrete.
  // Replacing the element instead of writing into it would lose the link and leave that pointer
  // dangling.
  held->AddLink(&beam, 1);
  {
    // Deletes one element and edits another before a single OK, so the write-back has to remove
    // the first without moving or rebuilding the second.
    OpenDialog open;
    open.Select("Rck30-1");
    open.dialog->SendCommand(IDC_CAT_DELETE);
    GuiTest::Pump();
    open.Select("Rck30");
    open.ShownPage()->SetDlgItemText(IDC_CONCRETE_RCK, "32");
    open.dialog->SendCommand(Platform::IDOK);
    GuiTest::Pump();
    EXPECT_FALSE(open.dialog->IsShown());
  }
  // The edited element is the same object (a freed one would trip the
  // address checker here), with the new values, told of them (flag
  // cleared), and its user still linked.
  ASSERT_EQ(TheConcreteCatalogue().GetAt(index), held);
  EXPECT_EQ(held->GetRck(), 32);
  EXPECT_EQ(TheConcreteCatalogue().FindByName(held->GetName()), held);
  EXPECT_EQ(held->m_attribute & kCatElementChanged, 0);
  ASSERT_TRUE(held->HasLinkList());
  EXPECT_EQ(held->GetLinks(), TParameterList{&beam});
  // The deleted one is gone; every other element kept its address.
  EXPECT_EQ(TheConcreteCatalogue().GetItemCount(), count - 1);
  EXPECT_EQ(TheConcreteCatalogue().FindByName("Rck30-1"), nullptr);
  // `user` is compared as an address only and must not be dereferenced, since its element has been
  // deleted.
  for (int e = 0; e < TheConcreteCatalogue().GetItemCount(); ++e)
    EXPECT_NE(TheConcreteCatalogue().GetAt(e), user);
  // `beam` is local while the concrete belongs to the program-wide catalogue, so the link is
  // removed before `beam` goes out of scope.
  held->RemoveLink(&beam);
}
