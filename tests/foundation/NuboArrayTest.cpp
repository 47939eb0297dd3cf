/*
 * Checks how CNuboArray sizes, grows, keeps and frees its storage. A table of step sequences runs
 * on fresh arrays and compares size, capacity, grow-by and element ids. Separate tests cover
 * refused arguments, a constructor that throws during reallocation and deletion through the base
 * class.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "foundation/NuboArray.h"

namespace {

// A plain record whose constructor clears it, like the program's records.
struct SRecord {
  SRecord() : id(0), value(0.0) {}
  SRecord(int i) : id(i), value(i * 0.5) {}
  int id;
  double value;
};

using Array = CNuboArray<SRecord>;

// Element i gets id i + 1.
void Fill(Array& a)
{
  // Ids start at 1, so a filled element can be told from a cleared one, whose id is 0.
  for (int i = 0; i < a.GetSize(); ++i)
    a.ElementAt(i) = SRecord(i + 1);
}

struct GrowthCase {
  const char* what;
  std::function<void(Array&)> steps;
  int size, capacity, growBy;
  std::vector<int> ids; // of elements 0 .. size-1
};

TEST(NuboArray, GrowthCases)
{
  // The expected capacities follow one rule: new storage holds the larger of the size asked and
  // the old capacity plus the grow-by. From empty, 3 gives 5 and 12 gives 12; from capacity 5,
  // asking for 7 gives 10.
  const GrowthCase cases[] = {
      {"new array", [](Array&) {}, 0, 0, 5, {}},
      {"3 on a new array allocates 5 cleared", [](Array& a) { a.SetSize(3); }, 3, 5, 5, {0, 0, 0}},
      {"growing within the capacity exposes cleared elements",
       [](Array& a) { a.SetSize(3), Fill(a), a.SetSize(5); },
       5,
       5,
       5,
       {1, 2, 3, 0, 0}},
      {"12 on a new array allocates exactly 12", [](Array& a) { a.SetSize(12); }, 12, 12, 5,
       std::vector<int>(12, 0)},
      {"7 on size 3 of 5 reallocates to 10",
       [](Array& a) { a.SetSize(3), Fill(a), a.SetSize(7); },
       7,
       10,
       5,
       {1, 2, 3, 0, 0, 0, 0}},
      {"shrink and grow again shows the former values",
       [](Array& a) { a.SetSize(5), Fill(a), a.SetSize(2), a.SetSize(5); },
       5,
       5,
       5,
       {1, 2, 3, 4, 5}},
      {"SetAtGrow(7) on a new array",
       [](Array& a) { a.SetAtGrow(7, SRecord(9)); },
       8,
       8,
       5,
       {0, 0, 0, 0, 0, 0, 0, 9}},
      {"SetAtGrow within the size",
       [](Array& a) { a.SetSize(3), a.SetAtGrow(1, SRecord(9)); },
       3,
       5,
       5,
       {0, 9, 0}},
      {"known final size", [](Array& a) { a.SetSize(4, 4), Fill(a); }, 4, 4, 4, {1, 2, 3, 4}},
      {"grow-by 0 grows to the size asked", [](Array& a) { a.SetSize(1, 0), a.SetSize(2); }, 2, 2, 0, {0, 0}},
      {"RemoveAll keeps a grow-by set", [](Array& a) { a.SetSize(3, 8), a.RemoveAll(); }, 0, 0, 8, {}},
      {"SetSize(0, 5) restores the grow-by", [](Array& a) { a.SetSize(3, 8), a.SetSize(0, 5); }, 0, 0, 5, {}},
      {"storage freed, then allocated anew",
       [](Array& a) { a.SetSize(3), Fill(a), a.RemoveAll(), a.SetSize(2); },
       2,
       5,
       5,
       {0, 0}},
  };
  for (const auto& c : cases) {
    Array a;
    c.steps(a);
    EXPECT_EQ(a.GetSize(), c.size) << c.what;
    EXPECT_EQ(a.GetCapacity(), c.capacity) << c.what;
    EXPECT_EQ(a.GetGrowBy(), c.growBy) << c.what;
    std::vector<int> ids;
    for (int i = 0; i < a.GetSize(); ++i)
      ids.push_back(a.GetAt(i).id);
    EXPECT_EQ(ids, c.ids) << c.what;
  }
}

TEST(NuboArray, NegativeSizeOrIndexIsRefusedAndChangesNothing)
{
  Array a;
  a.SetSize(3);
  Fill(a);
  // In a debug build the statement runs in a child process that must die with this message. With
  // NDEBUG it runs right here and must return, so the checks below then prove that even the
  // grow-by of 9 was not taken.
  EXPECT_DEBUG_DEATH(a.SetSize(-1, 9), "negative");
  EXPECT_DEBUG_DEATH(a.SetAtGrow(-2, SRecord(4)), "out of range");
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a.GetCapacity(), 5);
  EXPECT_EQ(a.GetGrowBy(), 5);
  EXPECT_EQ(a.GetAt(2).id, 3);
}

// A record whose construction fails after a set number of elements, as an
// allocation that runs out of memory would.
struct SFragile {
  SFragile() : id(0)
  {
    // A negative budget never fails. A budget of 4 lets four constructions pass and the fifth
    // throw, which also brings the counter back to -1.
    if (budget >= 0 && budget-- == 0)
      throw std::bad_alloc();
  }
  int id;
  static int budget;
};
int SFragile::budget = -1;

TEST(NuboArray, FailedAllocationKeepsTheArray)
{
  CNuboArray<SFragile> a;
  a.SetSize(3);
  for (int i = 0; i < 3; ++i)
    a.ElementAt(i).id = i + 1;
  SFragile::budget = 4;
  // The throw comes while the new storage is partly built, so the old elements survive only if
  // they are released after the new storage is complete.
  EXPECT_THROW(a.SetSize(7, 20), std::bad_alloc);
  SFragile::budget = -1;
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a.GetCapacity(), 5);
  EXPECT_EQ(a.GetGrowBy(), 20); // given to the same call: already set
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(a.GetAt(i).id, i + 1);
}

TEST(NuboArray, DeletedThroughItsRootObject)
{
  // Deleting through a CObject pointer needs a virtual destructor there; otherwise the behaviour
  // is undefined.
  std::unique_ptr<CObject> a = std::make_unique<Array>();
  static_cast<Array&>(*a).SetSize(4);
  a.reset(); // the leak checker sees the storage go
}

} // namespace
