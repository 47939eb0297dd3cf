#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "foundation/ClassManager.h"
#include "foundation/ClassManagerFixture.h"
#include "platform/core/Archive.h"
#include "tests/foundation/PartTreeFixture.h"

namespace {

using PartTest = PartTreeFixture;

// Written by hand: name "P", image -1, levels 0/0/1, owns entities, no
// owner, id 5, flags 0x8F, state 0x9F, one entity index 7, one sub-part 6.
const char kFields[] = "0150 FFFFFFFF 00000000 00000000 01000000 01000000 FFFFFFFF 05000000 8F000000 9F000000";
const char kLists[] = "0100 07000000 0100 06000000";

// A part "P" (id 5) holding entity 7 and sub-part 6, in maps of its own.
struct SmallTree {
  TEntityMap entities;
  TPartMap parts;
  TPart p{"P", 5, -1, 1};
  TEntity* e = new TEntity;
  TPart* sub = new TPart("S", 6, 0, 1);
  SmallTree()
  {
    p.SetEntityMap(&entities, 0);
    p.SetPartMap(&parts, 0);
    e->SetId(7);
    p.AddEntity(e);
    p.AddSubPart(sub);
  }
};

TEST_F(PartTest, DefaultAndNamedConstruction)
{
  TPart d;
  EXPECT_EQ(d.GetName(), "Modello");
  EXPECT_EQ(d.GetId(), -1);
  EXPECT_EQ(d.GetImageIndex(), -1);
  EXPECT_EQ(d.GetFlags(), 0x8F);
  EXPECT_EQ(d.GetState(), 0x8F);
  EXPECT_EQ(d.GetColor(), 255);
  TPart n("N", 4, 2, 0);
  EXPECT_EQ(n.GetState(), 0x9F);
  EXPECT_EQ(n.OwnsEntities(), 0);
  EXPECT_EQ(ClassFromId(0x0200000E), RUNTIME_CLASS(TPart));
  EXPECT_EQ(ClassFromId(0x0200000B), RUNTIME_CLASS(TClonePart));
}

TEST_F(PartTest, StoresFieldsThenEntityIndicesThenSubPartIds)
{
  SmallTree t;
  // Not written: an entity without index and one whose class is not serialisable.
  auto* unindexed = new TEntity;
  t.p.AddEntity(unindexed);
  class Transient : public TEntity {
  public:
    const CRuntimeClass* GetRuntimeClass() const override { return &kTransient; }
    const CRuntimeClass kTransient{"Transient", 0xFFFF, nullptr, RUNTIME_CLASS(TEntity)};
  };
  auto* transient = new Transient;
  transient->SetId(8);
  t.p.AddEntity(transient);
  EXPECT_EQ(Store(t.p), HexBytes(std::string(kFields) + kLists));

  t.p.SetFlags(0x8F | pfNoEntityList);
  EXPECT_EQ(Store(t.p), HexBytes("0150 FFFFFFFF 00000000 00000000 01000000 01000000 FFFFFFFF 05000000 "
                                 "8F010000 9F000000 0100 06000000"));
}

TEST_F(PartTest, BothLayoutsReadToTheSamePart)
{
  for (int version : {0x011001, 0x011000}) {
    SCOPED_TRACE(version);
    RegisterPartClassManagers(version);
    const std::string bytes = version >= 0x011001 ? std::string(kFields) + kLists : std::string(kLists) + kFields;
    SmallTree t; // the maps and the objects the references name
    TPart read;
    Load(read, HexBytes(bytes));
    EXPECT_EQ(read.GetName(), "P");
    EXPECT_EQ(read.GetId(), 5);
    EXPECT_EQ(read.GetState(), 0x9F);
    EXPECT_EQ(read.m_allLevels, 1);
    EXPECT_TRUE(read.HasPendingReferences());
    EXPECT_EQ(read.GetEntityCount(0), 0);
    // Resolve against the other tree's maps; then take the objects out of
    // `read` again so that each is deleted once.
    read.SetEntityMap(&t.entities, 0);
    t.parts.erase(5);
    read.SetPartMap(&t.parts, 1);
    read.Notify(5, 0, 0);
    ASSERT_EQ(read.GetEntityCount(0), 1);
    EXPECT_EQ(read.GetFirstEntity(), t.e);
    ASSERT_EQ(read.GetSubPartCount(0), 1);
    EXPECT_EQ(read.GetSubParts().front(), t.sub);
    read.GetSubParts().clear();
    read.RemoveAll(0, 0);
    t.parts[5] = &t.p;
  }
}

TEST_F(PartTest, AFlaggedPartReadsNoEntityListInTheNewLayout)
{
  TPart read;
  Load(read, HexBytes("0150 FFFFFFFF 00000000 00000000 01000000 01000000 FFFFFFFF 05000000 "
                      "8F010000 9F000000 0100 06000000"));
  EXPECT_EQ(read.GetFlags(), 0x18F);
  // The old layout reads the entity list whatever the flags say.
  RegisterPartClassManagers(0x011000);
  TPart old;
  Load(old, HexBytes(std::string("0000 0100 06000000") +
                     "0150 FFFFFFFF 00000000 00000000 01000000 01000000 FFFFFFFF 05000000 8F010000 9F000000"));
  EXPECT_EQ(old.GetId(), 5);
}

TEST_F(PartTest, ResolutionDropsUnknownAndRepeatedReferences)
{
  TEntityMap entities;
  TPartMap parts;
  TEntity e1, e2;
  e1.SetId(1);
  e2.SetId(2);
  entities[1] = &e1;
  entities[2] = &e2;
  TPart read;
  read.SetEntityMap(&entities, 0);
  read.SetPartMap(&parts, 0);
  // owner 9 (absent), entities 2, 5 (absent), 2 again, 1; sub-parts -1, 8 (absent).
  Load(read, HexBytes("0151 FFFFFFFF 00000000 00000000 01000000 00000000 09000000 03000000 8F000000 8F000000 "
                      "0400 02000000 05000000 02000000 01000000 0200 FFFFFFFF 08000000"));
  read.SetPartMap(&parts, 0);
  read.Notify(5, 0, 0);
  EXPECT_EQ(read.GetOwner(), nullptr);
  EXPECT_EQ(read.GetSubPartCount(0), 0);
  const std::list<TEntity*> expected{&e2, &e1};
  EXPECT_EQ(read.GetEntities(), expected);
}

TEST_F(PartTest, UnresolvedOrHalfReadPartsFollowNoReference)
{
  const std::vector<std::uint8_t> bytes = HexBytes(std::string(kFields) + kLists);
  // Destroyed before resolution: the ids are not taken for pointers.
  {
    TPart read;
    Load(read, bytes);
  }
  for (size_t n = 0; n < bytes.size(); ++n) {
    TPart read("keep", 1, 0, 1);
    CArchive ar(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(n)));
    EXPECT_THROW(read.Serialize(ar), CArchiveException);
    EXPECT_EQ(read.GetName(), "keep");
    EXPECT_FALSE(read.HasPendingReferences());
  }
  // A count larger than the bytes left is refused before anything is made.
  TPart read;
  CArchive ar(HexBytes(std::string(kFields) + "FFFF FFFFFF7F"));
  EXPECT_THROW(read.Serialize(ar), CArchiveException);
}

TEST_F(PartTest, SubPartsListedTwiceOrInACycleAreOwnedOnce)
{
  TPartMap parts;
  auto* a = new TPart("A", 1, 0, 1);
  auto* b = new TPart("B", 2, 0, 1);
  // a and b both list b; b lists a.
  Load(*a, HexBytes("0141 FFFFFFFF 00000000 00000000 01000000 01000000 FFFFFFFF 01000000 8F000000 8F000000 "
                    "0000 0100 02000000"));
  TPart c("C", 3, 0, 1);
  Load(c, HexBytes("0143 FFFFFFFF 00000000 00000000 01000000 01000000 FFFFFFFF 03000000 8F000000 8F000000 "
                   "0000 0100 02000000"));
  Load(*b, HexBytes("0142 FFFFFFFF 00000000 00000000 01000000 01000000 FFFFFFFF 02000000 8F000000 8F000000 "
                    "0000 0100 01000000"));
  for (TPart* p : {a, b, &c})
    p->SetPartMap(&parts, 0);
  for (TPart* p : {a, b, &c})
    p->Notify(5, 0, 0);
  EXPECT_EQ(a->GetSubPartCount(0), 1);
  EXPECT_EQ(c.GetSubPartCount(0), 0);
  EXPECT_EQ(b->GetSubPartCount(0), 0);
  delete a; // deletes b, once
  EXPECT_TRUE(parts.count(3));
}

TEST_F(PartTest, ExtentsSkipEmptyResults)
{
  TPart p("P", 1, 0, 1);
  auto* full = new TPart("F", 2, 0, 1);
  auto* empty = new TPart("E", 3, 0, 1);
  p.AddSubPart(full);
  p.AddSubPart(empty);
  auto* a = new TBoxEntity;
  a->at = T3DPoint(1, 2, 3);
  auto* b = new TBoxEntity;
  b->at = T3DPoint(-4, 5, 0);
  auto* none = new TBoxEntity;
  none->empty = true;
  full->AddEntity(a);
  p.AddEntity(b);
  p.AddEntity(none);
  T3DBox box;
  p.GetExtents(box, 0);
  EXPECT_EQ(box.min.x, -4.0);
  EXPECT_EQ(box.min.y, 2.0);
  EXPECT_EQ(box.min.z, 0.0);
  EXPECT_EQ(box.max.x, 1.0);
  EXPECT_EQ(box.max.y, 5.0);
  EXPECT_EQ(box.max.z, 3.0);
  T3DBox nothing;
  empty->GetExtents(nothing, 0);
  EXPECT_TRUE(IsBoxEmpty(nothing));
}

TEST_F(PartTest, MergeGivesEachCreatedPartItsOwnId)
{
  TEntityMap entities;
  TPartMap parts;
  TPart target("Root", 1, 0, 1);
  target.SetEntityMap(&entities, 0);
  target.SetPartMap(&parts, 0);
  auto* existing = new TPart("Travi", 2, 0, 1);
  target.AddSubPart(existing);

  TPart source("Root", 1, 0, 1);
  auto* travi = new TPart("Travi", 7, 0, 1);
  auto* pilastri = new TPart("Pilastri", 8, 3, 1);
  auto* nodi = new TPart("Nodi", 9, 4, 1);
  pilastri->m_levelsDown = 2;
  source.AddSubPart(travi);
  source.AddSubPart(pilastri);
  source.AddSubPart(nodi);
  auto* e = new TEntity;
  e->SetId(3);
  pilastri->AddEntity(e);

  EXPECT_EQ(target.MergePart(&source, 100, 10), 1);
  EXPECT_EQ(source.GetSubPartCount(0), 0);
  TPart* p = target.FindPartByName("Pilastri");
  TPart* n = target.FindPartByName("Nodi");
  ASSERT_TRUE(p && n);
  EXPECT_EQ(p->GetId(), 18);
  EXPECT_EQ(n->GetId(), 19);
  EXPECT_EQ(p->m_levelsDown, 2);
  EXPECT_EQ(parts.at(18), p);
  EXPECT_EQ(parts.at(19), n);
  EXPECT_FALSE(parts.count(0));
  EXPECT_EQ(e->GetId(), 103);
  EXPECT_EQ(entities.at(103), e);
  EXPECT_EQ(e->GetPart(), p);
  // The emptied source sub-parts are the caller's.
  delete travi;
  delete pilastri;
  delete nodi;
}

TEST_F(PartTest, MovesRemovalsAndDetach)
{
  TEntityMap entities;
  TPartMap parts;
  TPart root("Root", 1, 0, 1);
  root.SetEntityMap(&entities, 0);
  root.SetPartMap(&parts, 0);
  auto* a = new TPart("A", 2, 0, 1);
  auto* b = new TPart("B", 3, 0, 1);
  root.AddSubPart(a);
  root.AddSubPart(b);
  auto* e = new TEntity;
  e->SetId(4);
  a->AddEntity(e);
  EXPECT_EQ(root.MoveEntity(b, e), 0); // not root's
  EXPECT_EQ(a->MoveEntity(b, e), 1);
  EXPECT_EQ(e->GetPart(), b);
  EXPECT_EQ(root.GetEntityCount(1), 1);
  EXPECT_EQ(root.FindEntityByIndex(4), e);

  a->SetFlags(0x8E);
  EXPECT_EQ(a->Detach(nullptr, 1), 0); // not dissolvable: nothing changes
  EXPECT_EQ(root.GetSubPartCount(0), 2);
  EXPECT_EQ(b->Detach(a, 0), 1);
  EXPECT_EQ(e->GetPart(), a);
  EXPECT_EQ(root.GetSubPartCount(0), 1);
  EXPECT_FALSE(parts.count(3));
  delete b;

  EXPECT_EQ(a->RemoveEntityByIndex(4, 1), 1);
  EXPECT_FALSE(entities.count(4));
  EXPECT_EQ(a->RemoveEntity(e, 1), 0);
  EXPECT_EQ(root.ContainsPart(a), 1);
  EXPECT_EQ(root.ContainsPart(&root), 0);
}

TEST_F(PartTest, FindPartByNameAndFlagsToSubParts)
{
  TPart root("X", 1, 0, 1);
  auto* sub = new TPart("X", 2, 0, 1);
  auto* y = new TPart("Y", 3, 0, 1);
  root.AddSubPart(sub);
  sub->AddSubPart(y);
  EXPECT_EQ(root.FindPartByName("X"), &root);
  EXPECT_EQ(root.FindPartByName("Y"), y);
  EXPECT_EQ(root.FindPartByName("y"), nullptr);
  root.SetFlags(0x23);
  EXPECT_EQ(root.GetFlags(), 0x8F);
  EXPECT_EQ(sub->GetState(), 0x23);
  EXPECT_EQ(y->GetState(), 0x23);
  EXPECT_EQ(y->GetRootPart(), &root);
}

// Tree: root(e5) -> a(e1, e2) -> aa(e3); root -> b(e4)
struct IterTree {
  TPart root{"root", 1, 0, 1};
  TPart* a = new TPart("a", 2, 0, 1);
  TPart* aa = new TPart("aa", 3, 0, 1);
  TPart* b = new TPart("b", 4, 0, 1);
  TEntity* e[6] = {};
  IterTree()
  {
    root.AddSubPart(a);
    a->AddSubPart(aa);
    root.AddSubPart(b);
    for (int i = 1; i <= 5; ++i) {
      e[i] = new TEntity;
      e[i]->SetId(i);
    }
    a->AddEntity(e[1]);
    a->AddEntity(e[2]);
    aa->AddEntity(e[3]);
    b->AddEntity(e[4]);
    root.AddEntity(e[5]);
  }
};

std::vector<int> Walk(TPartIterator& it)
{
  std::vector<int> ids;
  for (; it.GetEntity(); it.Next())
    ids.push_back(it.GetEntity()->GetId());
  return ids;
}

TEST_F(PartTest, IteratorWalksPostOrderWithinLevelsAndVisibility)
{
  IterTree t;
  struct Case {
    const char* what;
    int allLevels, down, up;
    bool visibleOnly;
    int hideFlagsOf; // 0 none, 2 a, 1 root
    TPart* IterTree::*start;
    std::vector<int> expected;
  } cases[] = {
      {"all levels", 1, 0, 0, false, 0, nullptr, {3, 1, 2, 4, 5}},
      {"limit 0", 0, 0, 0, false, 0, nullptr, {5}},
      {"limit 1", 0, 1, 0, false, 0, nullptr, {1, 2, 4, 5}},
      {"hidden sub-tree", 1, 0, 0, true, 2, nullptr, {4, 5}},
      {"hidden sub-tree, all parts", 1, 0, 0, false, 2, nullptr, {3, 1, 2, 4, 5}},
      {"hidden root", 1, 0, 0, true, 1, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.root.m_allLevels = c.allLevels;
    t.root.m_levelsDown = c.down;
    t.root.m_levelsUp = c.up;
    t.root.SetFlags(0x8F);
    t.a->SetFlags(0x8F);
    if (c.hideFlagsOf == 1)
      t.root.SetFlags(0x8D);
    if (c.hideFlagsOf == 2)
      t.a->SetFlags(0x8D);
    TPartIterator it;
    if (c.visibleOnly)
      it.Init(&t.root, &t.root);
    else
      EXPECT_EQ(it.Reset(&t.root, &t.root), 1);
    EXPECT_EQ(Walk(it), c.expected);
  }
  t.root.SetFlags(0x8F);
  t.a->SetFlags(0x8F);

  // A scope below the root climbs its levelsUp; a short chain leaves the
  // scope's stored levels alone.
  t.aa->m_allLevels = 0;
  t.aa->m_levelsUp = 5;
  t.aa->m_levelsDown = 0;
  TPartIterator it;
  it.Reset(t.aa, t.aa);
  EXPECT_EQ(Walk(it), (std::vector<int>{3, 1, 2, 4, 5}));
  EXPECT_EQ(t.aa->m_levelsUp, 5);
  EXPECT_EQ(it.Reset(t.aa, nullptr), 0);
  EXPECT_EQ(it.GetEntity(), nullptr);
  TPart empty;
  it.Init(&empty, &empty);
  EXPECT_EQ(it.GetEntity(), nullptr);
}

// Records the tree the parts build.
class RecordingTree : public ITreeControl {
public:
  struct Item {
    std::string text;
    int image;
    void* data;
    TTreeItem parent;
    int overlay = 0;
    bool visible = false, selected = false;
    int expanded = 0;
  };
  std::vector<Item> items;
  TTreeItem InsertItem(const std::string& text, int image, int, void* data, TTreeItem parent) override
  {
    items.push_back({text, image, data, parent});
    return TTreeItem(items.size());
  }
  void SetOverlayImage(TTreeItem item, int overlay) override { items[size_t(item - 1)].overlay = overlay; }
  void EnsureVisible(TTreeItem item) override { items[size_t(item - 1)].visible = true; }
  void SelectItem(TTreeItem item) override { items[size_t(item - 1)].selected = true; }
  void Expand(TTreeItem item) override { ++items[size_t(item - 1)].expanded; }
};

TEST_F(PartTest, TreeItemsCarryOverlaysAndClones)
{
  TPart root("Root", 1, 7, 1);
  auto* a = new TPart("A", 2, 3, 1);
  auto* hidden = new TPart("H", 3, 0, 1);
  root.AddSubPart(a);
  root.AddSubPart(hidden);
  hidden->SetFlags(0x8F | pfNotInTree);
  a->SetFlags(0x8B | pfExpanded); // 0x2 set, 0x4 clear: overlay 3
  auto* clone = new TClonePart;
  clone->m_part = hidden;
  a->AddEntity(clone);
  RecordingTree tree;
  root.InsertIntoTree(&tree, a, 0, 0, 0);
  ASSERT_EQ(tree.items.size(), 3u);
  EXPECT_EQ(tree.items[0].text, "Root");
  EXPECT_EQ(tree.items[0].overlay, 5);
  EXPECT_TRUE(tree.items[0].visible);
  EXPECT_EQ(tree.items[1].text, "A");
  EXPECT_EQ(tree.items[1].overlay, 3);
  EXPECT_EQ(tree.items[1].parent, 1);
  EXPECT_TRUE(tree.items[1].selected);
  EXPECT_EQ(tree.items[1].expanded, 2);
  EXPECT_EQ(tree.items[2].text, "H");
  EXPECT_EQ(tree.items[2].data, clone);
  EXPECT_EQ(tree.items[2].parent, 2);
  RecordingTree noEntities;
  root.InsertIntoTree(&noEntities, nullptr, 1, 0, 0);
  EXPECT_EQ(noEntities.items.size(), 2u);
}

TEST_F(PartTest, DrawingNamesThePartAndDescendsByDepth)
{
  TPart root("Root", 1, 0, 1);
  root.SetFlags(0x9F);
  auto* a = new TPart("A", 2, 0, 1);
  root.AddSubPart(a);
  auto* e = new TBoxEntity;
  e->at = T3DPoint(2, 4, 0);
  auto* f = new TBoxEntity;
  f->at = T3DPoint(4, 8, 0);
  root.AddEntity(e);
  a->AddEntity(f);
  EntityDC dc;
  root.Draw(&dc, 1, nullptr);
  const auto texts = dc.Named("DrawText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].values, (std::vector<double>{3, 6, 0}));
  const auto aligns = dc.Named("SetTextAlign");
  ASSERT_EQ(aligns.size(), 2u);
  EXPECT_EQ(aligns[0].flag, 8);
  EXPECT_EQ(aligns[1].flag, 0);
  // Depth 1: the sub-part is not drawn, the own entity is (one colour set).
  EXPECT_EQ(dc.Named("SetColor").size(), 1u);
  EntityDC none;
  root.Draw(&none, 0, nullptr);
  EXPECT_TRUE(none.calls.empty());
}

} // namespace
