/*
 * Checks how groups collect catalogues, give them positions and image indices, and are copied and
 * freed. A fake catalogue writes its copies, releases and deletions to a log and counts its live
 * instances, and a fake image list records what is appended, so ownership and order can be
 * compared exactly. CopyCatalogueGroups is tried in both modes: with 0 it builds new groups
 * holding clones, with 1 it writes the contents into the catalogues the target already has.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/BaseCatalogue.h"
#include "foundation/CatElement.h"
#include "foundation/ImageList.h"

namespace {

// Records what it is asked to append; bitmap 0 has no images.
class TRecordingImageList : public TImageList {
public:
  void EnsureCreated() override { ++creations, created = true; }
  int GetImageCount() const override { return static_cast<int>(images.size()); }
  bool AppendImage(int bitmapId, int imageNumber) override
  {
    if (bitmapId == 0)
      return false;
    images.emplace_back(bitmapId, imageNumber);
    return true;
  }
  bool created = false;
  int creations = 0;
  std::vector<std::pair<int, int>> images;
};

// A catalogue of numbers that logs its copies, releases and deletions.
class TFakeCatalogue : public CBaseCatalogue {
public:
  // The log is kept by reference and written to by the destructor, so it must outlive the
  // catalogue.
  TFakeCatalogue(std::string name, std::vector<int> elements, std::vector<std::string>& log)
      : name(std::move(name)), elements(std::move(elements)), m_log(log)
  {
    ++live;
  }
  ~TFakeCatalogue() override
  {
    m_log.push_back("delete " + name);
    --live;
  }
  // The apostrophe added to the name tells a clone from its source in the log. The group is not
  // carried over: it has to be set to the new group by whoever takes the clone.
  std::unique_ptr<CBaseCatalogue> Clone(int withElements) const override
  {
    auto clone =
        std::make_unique<TFakeCatalogue>(name + "'", withElements ? elements : std::vector<int>{}, m_log);
    clone->m_position = m_position;
    clone->m_imageIndex = m_imageIndex;
    return clone;
  }
  // The cast is unchecked, so the other catalogue must be a TFakeCatalogue too. Only the elements
  // are taken; the name stays.
  void CopyFrom(const CBaseCatalogue& other) override
  {
    elements = static_cast<const TFakeCatalogue&>(other).elements;
    m_log.push_back("copy into " + name);
  }
  void RemoveAll() override
  {
    elements.clear();
    m_log.push_back("release " + name);
  }

  std::string name;
  std::vector<int> elements;
  static int live;

private:
  std::vector<std::string>& m_log;
};

int TFakeCatalogue::live = 0;

class CatalogueGroups : public testing::Test {
protected:
  // Two groups: "Materiali" with concrete and steel, "Sezioni" with one.
  CatalogueGroups()
  {
    for (const char* name : {"concrete", "steel", "sections"})
      m_owned.push_back(std::make_unique<TFakeCatalogue>(name, std::vector<int>{1, 2}, log));
    auto materials = std::make_unique<TGroupCatalogue>("Materiali");
    materials->m_groupIndex = 3;
    // The list starts empty, so the group's image gets index 0, concrete 1, steel 2 and sections
    // 3. The second group is given no image of its own and keeps -1.
    materials->SetImage(images, 100, 0);
    materials->AddCatalogue(m_owned[0].get(), images, 100, 1);
    materials->AddCatalogue(m_owned[1].get(), images, 100, 2);
    auto sections = std::make_unique<TGroupCatalogue>("Sezioni");
    sections->AddCatalogue(m_owned[2].get(), images, 200, 0);
    program.push_back(std::move(materials));
    program.push_back(std::move(sections));
    log.clear();
  }
  TFakeCatalogue& Catalogue(TGroupCatalogueList& groups, int g, int c)
  {
    return static_cast<TFakeCatalogue&>(*groups[g]->m_catalogues[c]);
  }

  // Members are destroyed in reverse order: the groups go before the catalogues they point to, and
  // the log goes last because the catalogues still write to it when deleted. Keep this order.
  std::vector<std::string> log;
  TRecordingImageList images;
  std::vector<std::unique_ptr<TFakeCatalogue>> m_owned;
  TGroupCatalogueList program;
};

TEST_F(CatalogueGroups, GroupsAndCataloguesKeepThePositionsOfTheirImages)
{
  EXPECT_TRUE(images.created);
  EXPECT_EQ(images.images, (std::vector<std::pair<int, int>>{{100, 0}, {100, 1}, {100, 2}, {200, 0}}));
  EXPECT_EQ(program[0]->m_imageIndex, 0);
  EXPECT_EQ(program[1]->m_imageIndex, -1);
  const struct {
    int group, index, position, image;
  } cases[] = {{0, 0, 0, 1}, {0, 1, 1, 2}, {1, 0, 0, 3}};
  for (const auto& c : cases) {
    const CBaseCatalogue& catalogue = *program[c.group]->m_catalogues[c.index];
    EXPECT_EQ(catalogue.m_group, program[c.group].get());
    EXPECT_EQ(catalogue.m_position, c.position);
    EXPECT_EQ(catalogue.m_imageIndex, c.image);
  }
}

TEST_F(CatalogueGroups, ImageThatCannotBeHadLeavesNoIndex)
{
  TGroupCatalogue group("Vuoto");
  group.SetImage(images, 0, 5);
  EXPECT_EQ(group.m_imageIndex, -1);
  EXPECT_EQ(images.images.size(), 4u);
}

TEST_F(CatalogueGroups, CatalogueAddedAgainOnlyGetsItsPositionBack)
{
  TGroupCatalogue& materials = *program[0];
  TFakeCatalogue& steel = *m_owned[1];
  // A wrong position, to be put right to 1, steel's place in the group. The image asked for with
  // the second adding, 300 and 7, must not be appended, and index 2 stays.
  steel.m_position = 9;
  materials.AddCatalogue(&steel, images, 300, 7);
  EXPECT_EQ(materials.m_catalogues.size(), 2u);
  EXPECT_EQ(steel.m_position, 1);
  EXPECT_EQ(steel.m_imageIndex, 2);
  EXPECT_EQ(images.images.size(), 4u);
}

TEST_F(CatalogueGroups, DeepCopyIsIndependentAndFreedWhole)
{
  const int live = TFakeCatalogue::live;
  TGroupCatalogueList copy;
  CopyCatalogueGroups(copy, program, 0);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[0]->m_name, "Materiali");
  EXPECT_EQ(copy[0]->m_groupIndex, 3);
  EXPECT_EQ(copy[0]->m_imageIndex, 0);
  EXPECT_EQ(copy[1]->m_name, "Sezioni");
  ASSERT_EQ(copy[0]->m_catalogues.size(), 2u);
  for (int c = 0; c < 2; ++c) {
    TFakeCatalogue& clone = Catalogue(copy, 0, c);
    EXPECT_NE(&clone, m_owned[c].get());
    EXPECT_EQ(clone.m_group, copy[0].get());
    EXPECT_EQ(clone.m_position, c);
    EXPECT_EQ(clone.elements, (std::vector<int>{1, 2}));
  }
  EXPECT_EQ(TFakeCatalogue::live, live + 3);

  // Edits of the copy leave the program's catalogues alone ...
  Catalogue(copy, 0, 0).elements = {5};
  EXPECT_EQ(m_owned[0]->elements, (std::vector<int>{1, 2}));

  // ... and written back in place, they reach them.
  CopyCatalogueGroups(program, copy, 1);
  EXPECT_EQ(m_owned[0]->elements, (std::vector<int>{5}));
  EXPECT_EQ(log, (std::vector<std::string>{"copy into concrete", "copy into steel", "copy into sections"}));

  log.clear();
  // Each clone is released before it is deleted, one catalogue at a time in group order. The live
  // count falls back to where it was, so no clone is leaked.
  FreeCatalogueGroups(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(TFakeCatalogue::live, live);
  EXPECT_EQ(log, (std::vector<std::string>{"release concrete'", "delete concrete'", "release steel'",
                                           "delete steel'", "release sections'", "delete sections'"}));
}

TEST_F(CatalogueGroups, CopyInPlaceStopsWhereTheTargetEnds)
{
  // The target has one group with one catalogue; the source has more.
  std::vector<std::string> targetLog;
  TFakeCatalogue only("only", {}, targetLog);
  TGroupCatalogueList target;
  target.push_back(std::make_unique<TGroupCatalogue>("Materiali"));
  // Placed directly, without AddCatalogue, so no image is appended. The catalogue lives on the
  // stack and is taken out again before the group is destroyed.
  target[0]->m_catalogues.push_back(&only);
  CopyCatalogueGroups(target, program, 1);
  EXPECT_EQ(only.elements, (std::vector<int>{1, 2}));
  // Only concrete has a counterpart here; steel and the whole second group are passed over, and
  // nothing is added to the target.
  EXPECT_EQ(targetLog, std::vector<std::string>{"copy into only"});
  EXPECT_EQ(target[0]->m_catalogues.size(), 1u);
  target[0]->m_catalogues.clear();
}

} // namespace
