// The database dialog saving a steel into its file and picking it again,
// the new-element dialog, and both opened from the catalogue dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/combobox.h>

#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "materials/ui/CatalogueDatabaseDialogs.h"
#include "materials/ui/CatalogueDialog.h"
#include "materials/ui/CatalogueTreeImages.h"
#include "materials/ui/LimitStatePages.h"
#include "materials/ui/PageTestSupport.h"
#include "sections/GeometryClassManager.h"
#include "support/ScratchFolder.h"

namespace {

using namespace PageTest;
using TestSupport::ScopedEnv;
using TestSupport::ScratchFolder;

// The class managers the program registers at start-up: database files
// name their element class through them.
void EnsureClassManagers()
{
  // Runs for every DatabaseFolder, so it has to stand being repeated: manager 3 is registered only
  // while the lookup finds none under that number.
  EnsureGeometryClassManager();
  EnsureMaterialClassManager();
  if (!GetClassManager(3))
    RegisterClassManager(3, 0x080301, {});
}

// The user's database folder in a scratch folder.
struct DatabaseFolder {
  // The initializer of env reads scratch.Path(), so scratch must stay declared before env. Members
  // are built in declaration order and destroyed in reverse, so env also goes before the folder it
  // names.
  DatabaseFolder() : env("XDG_DATA_HOME", scratch.Path().c_str()) { EnsureClassManagers(); }
  // The name is appended with no separator, so this counts on the folder string already ending in
  // one.
  std::string File(const std::string& name) const { return GetUserDatabaseFolder() + name; }
  ScratchFolder scratch;
  ScopedEnv env;
};

// A database dialog shown modelessly on B450C of "Armature".
struct OpenDatabase {
  // `mode` is kSave or kLoad. The dialog gets the program-wide steel catalogue and its B450C
  // element, and "Materiali" as the group name, which also ends up in the name of the database
  // file.
  explicit OpenDatabase(int mode)
  {
    TReinforcementCatalogue& steels = TheReinforcementCatalogue();
    steels.m_catalogueId = 1;
    dialog = new CDlgCatalogueDatabase(mode, *steels.GetAt(SteelIndex("B450C")), steels, "Materiali");
    EXPECT_TRUE(dialog->Create(nullptr));
    GuiTest::Pump();
  }
  // The dialog outlives its own OK, which only hides it. Tests can therefore still ask IsShown()
  // and GetLoadedElement() after closing it, until this object leaves its scope.
  ~OpenDatabase() { dialog->DestroyWindow(); }
  // The element items under the catalogue item.
  std::vector<std::string> Listed() const
  {
    // Walks root, group, catalogue and element in three nested loops. Each level keeps its own
    // cookie, because GetNextChild continues from the cookie of its own GetFirstChild and a shared
    // one would be overwritten by the inner loop. A catalogue with no elements adds nothing, so an
    // empty database gives an empty vector.
    std::vector<std::string> names;
    CCatalogueTree& tree = *dialog->GetTree();
    wxTreeItemIdValue a, b, c;
    for (wxTreeItemId g = tree.GetFirstChild(tree.GetRootItem(), a); g.IsOk(); g = tree.GetNextChild(tree.GetRootItem(), a))
      for (wxTreeItemId k = tree.GetFirstChild(g, b); k.IsOk(); k = tree.GetNextChild(g, b))
        for (wxTreeItemId e = tree.GetFirstChild(k, c); e.IsOk(); e = tree.GetNextChild(k, c))
          names.push_back(tree.GetItemText(e).utf8_string());
    return names;
  }
  void SelectFirstElement()
  {
    // Needs at least one listed element: it takes the first child at each level without checking
    // that the item is valid. Events are pumped so that the dialog has reacted to the selection
    // before the caller reads it.
    CCatalogueTree& tree = *dialog->GetTree();
    wxTreeItemIdValue a, b, c;
    const wxTreeItemId g = tree.GetFirstChild(tree.GetRootItem(), a);
    const wxTreeItemId k = tree.GetFirstChild(g, b);
    tree.SelectItem(tree.GetFirstChild(k, c));
    GuiTest::Pump();
  }
  CDlgCatalogueDatabase* dialog = nullptr;
};

} // namespace

TEST_F(MaterialPages, DatabaseDialogSavesTheElementAndPicksItAgain)
{
  DisplayUnits units("N");
  DatabaseFolder folder;
  RecordedMessages messages;
  // The file name is the group name followed by the catalogue's name in brackets.
  const std::string file = folder.File("Materiali [Armature].cdb");
  {
    // The save dialog lives in its own block and is destroyed before the load dialog opens, so
    // what the second one lists has to come from the file.
    OpenDatabase save(CDlgCatalogueDatabase::kSave);
    EXPECT_EQ(save.dialog->GetTitle(), "Salva nel database");
    EXPECT_TRUE(std::filesystem::exists(file)); // made empty at opening
    EXPECT_TRUE(save.Listed().empty());
    EXPECT_TRUE(save.dialog->GetDlgItem(IDC_DB_NAME)->IsEnabled());
    EXPECT_EQ(save.dialog->GetDlgItemText(IDC_DB_NAME), "B450C");

    // An empty name is refused with a single message. Nothing reaches the file either: the load
    // dialog further down lists one element, not two.
    save.dialog->SetDlgItemText(IDC_DB_NAME, "");
    save.dialog->SendCommand(Platform::IDOK);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Nome non valido"});
    EXPECT_TRUE(save.dialog->IsShown()); // kept open to type a name

    // The same dialog accepts a second try. The typed name is the one stored, while the steel in
    // the catalogue is still called B450C.
    save.dialog->SetDlgItemText(IDC_DB_NAME, "Mio B450C");
    save.dialog->SendCommand(Platform::IDOK);
    EXPECT_FALSE(save.dialog->IsShown());
  }
  // Drops the expected "Nome non valido", so that the check at the end of the test covers the load
  // half alone.
  messages.texts.clear();
  {
    OpenDatabase load(CDlgCatalogueDatabase::kLoad);
    EXPECT_EQ(load.dialog->GetTitle(), "Seleziona dal database");
    // When loading, the name box only displays: it is disabled, and picking an element fills it.
    EXPECT_FALSE(load.dialog->GetDlgItem(IDC_DB_NAME)->IsEnabled());
    EXPECT_EQ(load.Listed(), std::vector<std::string>{"Mio B450C"});
    load.SelectFirstElement();
    EXPECT_EQ(load.dialog->GetDlgItemText(IDC_DB_NAME), "Mio B450C");
    load.dialog->SendCommand(Platform::IDOK);
    EXPECT_FALSE(load.dialog->IsShown());
    // The element comes back through a base class pointer, so the cast also proves that the file
    // restored the right class. It is read while the dialog still exists.
    const auto* loaded = dynamic_cast<TReinforcement*>(load.dialog->GetLoadedElement());
    ASSERT_NE(loaded, nullptr);
    // Bit 0 is also what a duplicated steel carries in the catalogue dialog, where such elements
    // can be deleted and renamed.
    EXPECT_EQ(loaded->m_attribute & 1, 1);
    // Compared exactly, without a tolerance: writing the strengths to the file and reading them
    // back must not alter them.
    EXPECT_EQ(loaded->GetFyk(), 450e6);
    EXPECT_EQ(loaded->GetFtk(), 540e6);
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(MaterialPages, DatabaseDialogAsksBeforeDeletingAndReportsNothingPicked)
{
  DisplayUnits units("N");
  DatabaseFolder folder;
  RecordedMessages messages;
  {
    OpenDatabase save(CDlgCatalogueDatabase::kSave);
    // No name is typed, so the element is stored under the suggested one, its own name.
    save.dialog->SendCommand(Platform::IDOK); // saved as "B450C"
  }
  OpenDatabase load(CDlgCatalogueDatabase::kLoad);
  // Nothing is selected yet, so only the notice appears and the delete question is not asked.
  load.dialog->SendCommand(IDC_DB_DELETE);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Nessun elemento selezionato"});

  load.SelectFirstElement();
  // With No as the answer the question is still recorded, but the element has to stay in the list.
  messages.answer = Platform::IDNO;
  load.dialog->SendCommand(IDC_DB_DELETE);
  EXPECT_EQ(load.Listed(), std::vector<std::string>{"B450C"});
  // With Yes the element leaves the tree at once, without waiting for OK.
  messages.answer = Platform::IDYES;
  load.dialog->SendCommand(IDC_DB_DELETE);
  EXPECT_TRUE(load.Listed().empty());
  // The recorder has collected the notice and two questions by now, so only the last text is
  // compared.
  EXPECT_EQ(messages.texts.back(), "Vuoi eliminare l'elemento selezionato?");
  {
    // Opened while the first load dialog is still up and has had no OK: an empty list here means
    // the deletion itself already changed the file.
    OpenDatabase again(CDlgCatalogueDatabase::kLoad); // the file was rewritten
    EXPECT_TRUE(again.Listed().empty());
  }

  // OK with nothing selected gives a message but still closes, with a null element as the result.
  // That differs from saving, where an invalid name keeps the dialog open.
  messages.texts.clear();
  load.dialog->SendCommand(Platform::IDOK);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Nessun elemento caricato"});
  EXPECT_FALSE(load.dialog->IsShown());
  EXPECT_EQ(load.dialog->GetLoadedElement(), nullptr);
}

TEST_F(MaterialPages, DatabaseDialogWithAFolderThatCannotBeMadeListsNothingAndStaysOpen)
{
  DisplayUnits units("N");
  // DatabaseFolder would point the variable at a usable folder, so the scratch folder is used
  // directly and the variable is set to a file inside it.
  ScratchFolder scratch;
  // XDG_DATA_HOME under a plain file: the database folder cannot exist.
  const std::string blocker = scratch / "file";
  { std::FILE* f = std::fopen(blocker.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  ScopedEnv env("XDG_DATA_HOME", blocker.c_str());
  // The recorder must exist before the dialog opens: a save dialog makes its file at opening, so
  // the failure can be reported as early as that.
  RecordedMessages messages;
  OpenDatabase save(CDlgCatalogueDatabase::kSave);
  EXPECT_TRUE(save.Listed().empty());
  save.dialog->SendCommand(Platform::IDOK);
  EXPECT_TRUE(save.dialog->IsShown());
  // Neither the wording nor the number of messages is fixed here, only that the user is told
  // something.
  EXPECT_FALSE(messages.texts.empty()); // the file that could not be made is reported
}

TEST_F(MaterialPages, CatalogueDialogAddsAnElementOfTheChosenKindAndImportsFromTheDatabase)
{
  DisplayUnits units("N");
  DatabaseFolder folder;
  RecordedMessages messages;
  RegisterMaterialPageClasses();
  TGroupCatalogueList groups;
  groups.push_back(std::make_unique<TGroupCatalogue>("Materiali"));
  // The list is filled directly instead of through AddCatalogue, so the program-wide catalogue
  // gets no link to a group that dies with this test.
  groups[0]->m_catalogues = {&TheReinforcementCatalogue()};
  // The count before the dialog runs; the last checks expect exactly two more.
  const int steels = TheReinforcementCatalogue().GetItemCount();

  auto* dialog = new CCatalogueDialog();
  dialog->SetGroups(groups);
  dialog->ShowDatabaseButtons(true);
  ASSERT_TRUE(dialog->Create(nullptr));
  GuiTest::Pump();
  EXPECT_TRUE(dialog->GetDlgItem(IDC_CAT_EXPORT)->IsShown());
  EXPECT_TRUE(dialog->GetDlgItem(IDC_CAT_NEW)->IsEnabled());
  const auto selectedText = [&] {
    return dialog->GetTree()->GetItemText(dialog->GetTree()->GetSelection()).utf8_string();
  };

  std::vector<std::string> kinds;
  {
    // The hook is called when a modal dialog is about to be shown. Returning wxID_CANCEL answers
    // for the dialog without showing it, while wxID_NONE lets it run as usual. Unexpected dialogs
    // are cancelled, so the test fails on its checks instead of waiting for a user.
    GuiTest::ModalAnswer answer([&](wxDialog* d) {
      auto* input = dynamic_cast<CInputCatElement*>(d);
      if (!input)
        return int(wxID_CANCEL);
      auto* list = dynamic_cast<wxComboBox*>(input->GetDlgItem(IDC_NEW_ELEMENT_KIND));
      // If the combo box is not found, `kinds` stays empty and the comparison after the block
      // fails, with no null pointer being used.
      for (unsigned i = 0; list && i < list->GetCount(); ++i)
        kinds.push_back(list->GetString(i).utf8_string());
      // CallAfter queues the typing and the OK until the dialog's own event loop is running. Sent
      // straight from the hook, OK would arrive before the dialog had become modal.
      input->CallAfter([input] {
        input->SetDlgItemText(IDC_NEW_ELEMENT_NAME, "S275");
        input->SendCommand(Platform::IDOK);
      });
      return int(wxID_NONE);
    });
    dialog->SendCommand(IDC_CAT_NEW);
  }
  // The group holds one catalogue, so one kind is offered.
  EXPECT_EQ(kinds, std::vector<std::string>{"Acciaio"});
  EXPECT_EQ(selectedText(), "S275");
  EXPECT_TRUE(dialog->GetDlgItem(IDC_CAT_DELETE)->IsEnabled());

  // Exported B450C comes back as B450C-1.
  {
    GuiTest::ModalAnswer answer([](wxDialog* d) {
      auto* database = dynamic_cast<CDlgCatalogueDatabase*>(d);
      if (!database)
        return int(wxID_CANCEL);
      // The suggested name is left alone, so the steel is stored as "B450C", the name that then
      // collides on import.
      database->CallAfter([database] { database->SendCommand(Platform::IDOK); });
      return int(wxID_NONE);
    });
    wxTreeItemIdValue a, b, c;
    CCatalogueTree& tree = *dialog->GetTree();
    // There is one group with one catalogue, so the first child at each level leads to the steels.
    const wxTreeItemId g = tree.GetFirstChild(tree.GetRootItem(), a);
    const wxTreeItemId k = tree.GetFirstChild(g, b);
    for (wxTreeItemId e = tree.GetFirstChild(k, c); e.IsOk(); e = tree.GetNextChild(k, c))
      if (tree.GetItemText(e) == "B450C")
        tree.SelectItem(e);
    GuiTest::Pump();
    dialog->SendCommand(IDC_CAT_EXPORT);
  }
  {
    GuiTest::ModalAnswer answer([](wxDialog* d) {
      auto* database = dynamic_cast<CDlgCatalogueDatabase*>(d);
      if (!database)
        return int(wxID_CANCEL);
      // Selecting and confirming are queued together. The selection comes first, since OK without
      // one loads nothing. The first element is the B450C exported just before, the only one in
      // this fresh folder.
      database->CallAfter([database] {
        CCatalogueTree& tree = *database->GetTree();
        wxTreeItemIdValue a, b, c;
        const wxTreeItemId g = tree.GetFirstChild(tree.GetRootItem(), a);
        tree.SelectItem(tree.GetFirstChild(tree.GetFirstChild(g, b), c));
        database->SendCommand(Platform::IDOK);
      });
      return int(wxID_NONE);
    });
    dialog->SendCommand(IDC_CAT_IMPORT);
  }
  // The name B450C is already taken in the catalogue, so the imported copy gets the suffix "-1"
  // and becomes the selected item.
  EXPECT_EQ(selectedText(), "B450C-1");
  // The new and the imported element exist only in the dialog's working copy until this OK writes
  // them to the program's catalogue.
  dialog->SendCommand(Platform::IDOK);
  dialog->DestroyWindow();
  EXPECT_TRUE(messages.texts.empty());
  // Two more than at the start: S275 from the new-element dialog and B450C-1 from the database.
  ASSERT_EQ(TheReinforcementCatalogue().GetItemCount(), steels + 2);
  ASSERT_NE(TheReinforcementCatalogue().FindByName("S275"), nullptr);
  const TReinforcement* imported = TheReinforcementCatalogue().FindByName("B450C-1");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->GetFyk(), 450e6);
  EXPECT_EQ(imported->m_attribute & 1, 1);
}

// Icons cut from the strips: 16 x 16, light grey transparent; an image
// the strip does not have is refused.
TEST(CatalogueTreeImages, ImagesAreCutFromTheStripsWithTheGreyTransparent)
{
  // The cases sit on the edges of the strips: image 8 is the last one accepted from the material
  // strip and 7 from the section strip, so 9 and 8 are refused. A negative index and an unknown
  // bitmap number are refused as well.
  const struct {
    int bitmap, image;
    bool added;
  } cases[] = {{IDB_MATERIAL_TREE, 2, true},  {IDB_MATERIAL_TREE, 7, true}, {IDB_MATERIAL_TREE, 8, true},
               {IDB_SECTION_TREE, 0, true},   {IDB_SECTION_TREE, 7, true},  {IDB_MATERIAL_TREE, 9, false},
               {IDB_SECTION_TREE, 8, false},  {IDB_SECTION_TREE, -1, false}, {999, 0, false}};
  for (const auto& c : cases) {
    // A fresh list for each case, so an accepted image is always number 0 and a refused one must
    // leave the list empty.
    TTreeImageList images;
    EXPECT_EQ(images.AppendImage(c.bitmap, c.image), c.added) << c.bitmap << " " << c.image;
    ASSERT_EQ(images.GetImageCount(), c.added ? 1 : 0);
    if (!c.added)
      continue;
    const wxBitmap icon = images.GetList().GetBitmap(0);
    EXPECT_EQ(icon.GetWidth(), 16);
    EXPECT_EQ(icon.GetHeight(), 16);
    const wxImage pixels = icon.ConvertToImage();
    // Transparency may come back as a mask or as an alpha channel. Either will do, since
    // IsTransparent looks at both.
    ASSERT_TRUE(pixels.HasMask() || pixels.HasAlpha());
    EXPECT_TRUE(pixels.IsTransparent(0, 0)) << c.bitmap << " " << c.image;   // the grey around
    EXPECT_FALSE(pixels.IsTransparent(7, 9)) << c.bitmap << " " << c.image;  // the drawing
  }
}

// The groups' icons as the program adds them reach the catalogue tree and,
// through an export, the database dialog's tree.
TEST_F(MaterialPages, BothCatalogueTreesShowTheGroupsIcons)
{
  // The export further down opens a database dialog, which needs a folder where it can make its
  // file.
  DatabaseFolder folder;
  RecordedMessages messages;
  RegisterMaterialPageClasses();
  // The program's catalogues join a group of this test only.
  struct Ungroup {
    // Clears what AddCatalogue leaves in the program-wide catalogues. Because `ungroup` is
    // declared before `images` and `groups`, it is destroyed after them, also when an ASSERT
    // returns early, so no catalogue keeps a pointer to a dead group for the next test.
    ~Ungroup()
    {
      for (CBaseCatalogue* catalogue : {static_cast<CBaseCatalogue*>(&TheConcreteCatalogue()),
                                        static_cast<CBaseCatalogue*>(&TheReinforcementCatalogue())}) {
        catalogue->m_group = nullptr;
        catalogue->m_position = -1;
        catalogue->m_imageIndex = -1;
      }
    }
  } ungroup;
  TTreeImageList images;
  TGroupCatalogueList groups;
  groups.push_back(std::make_unique<TGroupCatalogue>("Materiali C.A."));
  // Each call appends one icon, so the order of these three calls decides the indices 0, 1 and 2
  // that are expected in both trees.
  groups[0]->SetImage(images, IDB_MATERIAL_TREE, 2);
  groups[0]->AddCatalogue(&TheConcreteCatalogue(), images, IDB_MATERIAL_TREE, 7);
  groups[0]->AddCatalogue(&TheReinforcementCatalogue(), images, IDB_MATERIAL_TREE, 8);
  ASSERT_EQ(images.GetImageCount(), 3);

  auto* dialog = new CCatalogueDialog();
  dialog->SetGroups(groups);
  dialog->SetTreeImages(&images);
  dialog->ShowDatabaseButtons(true);
  ASSERT_TRUE(dialog->Create(nullptr));
  GuiTest::Pump();
  // Group image 0, concretes 1 (catalogue and elements), steels 2.
  const auto imagesOf = [](CCatalogueTree& tree) {
    // Collects the group's image, then for each catalogue its own and that of its first element
    // only. One group with two filled catalogues gives five numbers; an empty catalogue would add
    // just one.
    std::vector<int> shown;
    wxTreeItemIdValue a, b, c;
    for (wxTreeItemId g = tree.GetFirstChild(tree.GetRootItem(), a); g.IsOk(); g = tree.GetNextChild(tree.GetRootItem(), a)) {
      shown.push_back(tree.GetItemImage(g));
      for (wxTreeItemId k = tree.GetFirstChild(g, b); k.IsOk(); k = tree.GetNextChild(g, b)) {
        shown.push_back(tree.GetItemImage(k));
        wxTreeItemId e = tree.GetFirstChild(k, c);
        if (e.IsOk())
          shown.push_back(tree.GetItemImage(e));
      }
    }
    return shown;
  };
  CCatalogueTree& tree = *dialog->GetTree();
  ASSERT_NE(tree.GetImageList(), nullptr);
  EXPECT_EQ(tree.GetImageList()->GetImageCount(), 3);
  EXPECT_EQ(imagesOf(tree), (std::vector<int>{0, 1, 1, 2, 2}));

  // Export B450C: the database dialog's tree takes a copy of the icons.
  wxTreeItemIdValue a, c;
  // The steels were added second, so they are the last child of the group.
  const wxTreeItemId steels = tree.GetLastChild(tree.GetFirstChild(tree.GetRootItem(), a));
  ASSERT_TRUE(steels.IsOk());
  for (wxTreeItemId e = tree.GetFirstChild(steels, c); e.IsOk(); e = tree.GetNextChild(steels, c))
    if (tree.GetItemText(e) == "B450C")
      tree.SelectItem(e);
  GuiTest::Pump();
  // Starts at -1 so that a hook that never met the database dialog can be told from a tree without
  // an image list, which gives 0.
  int databaseImages = -1;
  std::vector<int> databaseShown;
  {
    // Reads the database dialog's tree before the dialog is shown, then cancels it, so nothing is
    // exported.
    GuiTest::ModalAnswer answer([&](wxDialog* d) {
      auto* database = dynamic_cast<CDlgCatalogueDatabase*>(d);
      if (!database)
        return int(wxID_CANCEL);
      CCatalogueTree& databaseTree = *database->GetTree();
      databaseImages = databaseTree.GetImageList() ? databaseTree.GetImageList()->GetImageCount() : 0;
      wxTreeItemIdValue x, y;
      const wxTreeItemId group = databaseTree.GetFirstChild(databaseTree.GetRootItem(), x);
      // Only the group and the catalogue are read: the database file is new, so there is no
      // element item yet.
      databaseShown = {databaseTree.GetItemImage(group), databaseTree.GetItemImage(databaseTree.GetFirstChild(group, y))};
      return int(wxID_CANCEL);
    });
    dialog->SendCommand(IDC_CAT_EXPORT);
  }
  EXPECT_EQ(databaseImages, 3);
  // The steels keep index 2 although the concretes are not in this tree, which works because the
  // whole list is copied and not just the icons in use.
  EXPECT_EQ(databaseShown, (std::vector<int>{0, 2}));
  dialog->DestroyWindow();
}
