// The catalogue dialog on the groups a frame's post-processing model fills
// for its concrete members: the tree shows the model's bar, stirrup and
// material catalogues with their icons, OK writes into the program's
// catalogues the model lists, and after the model clears them the next
// dialog shows them empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "femodel/BeamProperty.h"
#include "femodel/PostModelFem.h"
#include "materials/MaterialCatalogues.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"
#include "materials/StirrupShapes.h"
#include "materials/ui/CatalogueDialog.h"
#include "materials/ui/CatalogueTreeImages.h"
#include "materials/ui/LimitStatePages.h"
#include "materials/ui/PageTestSupport.h"
#include "rcsection/ConcreteSection.h"
#include "tests/femodel/MaterialClassesTest.h"

using namespace PageTest;

namespace {

class DialogConcreteBeam : public TPostBeam {
  DECLARE_SERIAL(DialogConcreteBeam)
};
IMPLEMENT_SERIAL(DialogConcreteBeam, TPostBeam, 1)

// A post model with one concrete beam, and the program's default
// reinforcement and material catalogues.
class PostModelDialog : public MaterialClassesTest {
protected:
  void SetUp() override
  {
    MaterialClassesTest::SetUp();
    RegisterConcreteSectionClasses();
    RegisterStirrupShapes();
    InstallStirrupShapeHooks();
    RegisterMaterialPageClasses();
    RegisterCatalogueTreeBitmaps();
    SetMaterialClass(MATERIAL_POS_CONCRETE_BEAM, RUNTIME_CLASS(DialogConcreteBeam));
    model.Init("telaio");
    SetCurrentModelFem(&model);
    const int property = model.AddBeamProperty(1);
    model.GetBeamProperties().GetAt(property)->m_material[0] = 3e10;
    model.GetNodes().push_back(new TNode(0, 0, 3));
    model.GetNodes().push_back(new TNode(5, 0, 3));
    model.GetBeams().push_back(new TPostBeam(0, 1, -1, property, 0, 0));
    ASSERT_EQ(model.ConvertBeamsByMaterial(), 1);
    ASSERT_EQ(model.HasMaterial(kMaterialConcrete), 1);
    ASSERT_EQ(BuildDefaultRodCatalogues(0), 1);
    ASSERT_EQ(BuildDefaultHangerCatalogues(0), 1);
    ASSERT_EQ(BuildDefaultConcreteCatalogue(), 1);
    ASSERT_EQ(BuildDefaultReinforcementCatalogue(), 1);
  }
  void TearDown() override
  {
    for (TBeam* beam : model.GetBeams())
      delete beam;
    model.GetBeams().clear();
    for (TNode* node : model.GetNodes())
      delete node;
    model.GetNodes().clear();
    SetCurrentModelFem(nullptr);
    FreeRodPropertyCatalogues();
    FreeHangerPropertyCatalogues();
    TheConcreteCatalogue().RemoveAll();
    TheReinforcementCatalogue().RemoveAll();
    MaterialClassesTest::TearDown();
  }

  TPostModelFem model;
};

// The dialog shown modelessly on what the model fills.
struct ModelDialog {
  explicit ModelDialog(TPostModelFem& model)
  {
    EXPECT_EQ(model.FillCatalogueDialog(kMaterialConcrete, groups, images), 1);
    dialog = new CCatalogueDialog();
    dialog->SetGroups(groups);
    dialog->SetTreeImages(&images);
    EXPECT_TRUE(dialog->Create(nullptr));
    GuiTest::Pump();
  }
  ~ModelDialog()
  {
    if (dialog->IsShown())
      dialog->DestroyWindow();
    GuiTest::Pump();
  }
  // Each item under the root: its text, image and number of children,
  // depth first down to the catalogues.
  struct Item {
    std::string text;
    int image;
    size_t children;
    bool operator==(const Item& o) const
    {
      return text == o.text && image == o.image && children == o.children;
    }
  };
  std::vector<Item> Shown() const
  {
    CCatalogueTree& tree = *dialog->GetTree();
    std::vector<Item> shown;
    wxTreeItemIdValue a, b;
    for (wxTreeItemId g = tree.GetFirstChild(tree.GetRootItem(), a); g.IsOk();
         g = tree.GetNextChild(tree.GetRootItem(), a)) {
      shown.push_back(
          {tree.GetItemText(g).utf8_string(), tree.GetItemImage(g), tree.GetChildrenCount(g, false)});
      for (wxTreeItemId c = tree.GetFirstChild(g, b); c.IsOk(); c = tree.GetNextChild(g, b))
        shown.push_back(
            {tree.GetItemText(c).utf8_string(), tree.GetItemImage(c), tree.GetChildrenCount(c, false)});
    }
    return shown;
  }

  TGroupCatalogueList groups;
  TTreeImageList images;
  CCatalogueDialog* dialog = nullptr;
};

void PrintTo(const ModelDialog::Item& item, std::ostream* os)
{
  *os << "{" << item.text << ", " << item.image << ", " << item.children << "}";
}

TEST_F(PostModelDialog, ShowsTheModelsCataloguesWritesBackAndShowsThemClearedAfterwards)
{
  const auto count = [](int type) { return size_t(GetRodPropertyCatalogue(type)->GetItemCount()); };
  const auto stirrups = [](int type) { return size_t(GetHangerPropertyCatalogue(type)->GetItemCount()); };
  const size_t concretes = size_t(TheConcreteCatalogue().GetItemCount());
  const size_t steels = size_t(TheReinforcementCatalogue().GetItemCount());
  ASSERT_GT(concretes, 0u);
  ASSERT_GT(steels, 0u);
  const std::string concreteName = TheConcreteCatalogue().GetName();
  const std::string steelName = TheReinforcementCatalogue().GetName();
  // The groups' icons come first in their list, then their catalogues'.
  const auto expected = [&](bool filled) {
    const auto n = [filled](size_t k) { return filled ? k : 0u; };
    return std::vector<ModelDialog::Item>{
        {"Barre longit. C.A.", 0, 5},
        {"Rettangolare", 1, n(count(3))},
        {"Sezione a T", 2, n(count(6))},
        {"L retta sx", 3, n(count(19))},
        {"L retta dx", 4, n(count(20))},
        {"Circolare", 5, n(count(1))},
        {"Staffe C.A.", 6, 5},
        {"Rettangolare", 7, n(stirrups(3))},
        {"Sezione a T", 8, n(stirrups(6))},
        {"L retta sx", 9, n(stirrups(19))},
        {"L retta dx", 10, n(stirrups(20))},
        {"Circolare", 11, n(stirrups(1))},
        {"Materiali C.A.", 12, 2},
        {concreteName, 13, n(concretes)},
        {steelName, 14, n(steels)},
    };
  };
  const size_t rectangles = count(3);
  {
    RecordedMessages messages;
    ModelDialog open(model);
    ASSERT_EQ(open.images.GetImageCount(), 15);
    ASSERT_NE(open.dialog->GetTree()->GetImageList(), nullptr);
    EXPECT_EQ(open.dialog->GetTree()->GetImageList()->GetImageCount(), 15);
    EXPECT_EQ(open.Shown(), expected(true));
    // A copy of a rectangle's bar layout, kept by OK in the program's
    // catalogue that the model's group lists.
    const wxTreeItemId layout = [&] {
      CCatalogueTree& tree = *open.dialog->GetTree();
      wxTreeItemIdValue a, b;
      const wxTreeItemId bars = tree.GetFirstChild(tree.GetRootItem(), a);
      return tree.GetFirstChild(tree.GetFirstChild(bars, b), a);
    }();
    ASSERT_TRUE(layout.IsOk());
    open.dialog->GetTree()->SelectItem(layout);
    GuiTest::Pump();
    open.dialog->SendCommand(IDC_CAT_DUPLICATE);
    GuiTest::Pump();
    EXPECT_EQ(count(3), rectangles); // nothing written yet
    open.dialog->SendCommand(Platform::IDOK);
    GuiTest::Pump();
    EXPECT_TRUE(messages.texts.empty());
  }
  EXPECT_EQ(count(3), rectangles + 1);

  // Cleared by the model: the same catalogues, shown empty.
  const size_t sectionI = count(10);
  model.ClearMaterialCatalogues();
  EXPECT_EQ(count(10), sectionI); // in none of the model's groups
  ModelDialog again(model);
  EXPECT_EQ(again.Shown(), expected(false));
}

} // namespace
