#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "foundation/SmallVector.h"

namespace {

using TInts = TSmallVector<int, 4>;

::testing::AssertionResult Same(const TInts& got, const std::vector<int>& want)
{
  if (std::vector<int>(got.begin(), got.end()) == want && got.size() == want.size() &&
      got.empty() == want.empty() && got.capacity() >= got.size())
    return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "got {";
  for (int v : got)
    failure << v << " ";
  failure << "} want {";
  for (int v : want)
    failure << v << " ";
  return failure << "}";
}

// Every operation done alike on a small vector and on std::vector, across
// the step from the values kept in place to the values kept on the heap
// and back through copies and moves: the two must hold the same values.
TEST(SmallVector, BehavesAsAVectorAcrossInlineAndHeapStorage)
{
  std::mt19937 random(20261215);
  TInts small, other;
  std::vector<int> model, otherModel;
  for (int step = 0; step < 20000; ++step) {
    const int value = int(random() % 1000);
    const size_t at = model.empty() ? 0 : random() % (model.size() + 1);
    switch (random() % 12) {
    case 0:
    case 1:
    case 2:
      small.push_back(value), model.push_back(value);
      break;
    case 3:
      small.insert(small.begin() + at, value), model.insert(model.begin() + long(at), value);
      break;
    case 4:
      if (at < model.size())
        small.erase(small.begin() + at), model.erase(model.begin() + long(at));
      break;
    case 5: {
      const size_t last = std::min(model.size(), at + random() % 3);
      small.erase(small.begin() + at, small.begin() + last);
      model.erase(model.begin() + long(at), model.begin() + long(last));
      break;
    }
    case 6:
      other = small, otherModel = model;
      break;
    case 7:
      small = std::move(other), model = std::move(otherModel);
      other.clear(), otherModel.clear();
      break;
    case 8:
      small.swap(other), model.swap(otherModel);
      break;
    case 9:
      small.resize(at % 7, value), model.resize(at % 7, value);
      break;
    case 10:
      // Its own element pushed while the storage moves to the heap.
      if (!model.empty())
        small.push_back(small.front()), model.push_back(model.front());
      break;
    case 11:
      if (random() % 8 == 0)
        small.clear(), model.clear();
      break;
    }
    ASSERT_TRUE(Same(small, model)) << "step " << step;
    ASSERT_TRUE(Same(other, otherModel)) << "step " << step;
  }
}

TEST(SmallVector, CopiesAndMovesLeaveBothSidesWhole)
{
  const struct {
    std::vector<int> values;
  } cases[] = {{{}}, {{1, 2, 3}}, {{1, 2, 3, 4}}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  for (const auto& c : cases) {
    const TInts source(c.values.begin(), c.values.end());
    TInts copied(source);
    EXPECT_TRUE(Same(copied, c.values));
    EXPECT_TRUE(Same(source, c.values));
    copied.push_back(99); // the copy owns its storage
    EXPECT_TRUE(Same(source, c.values));
    TInts moved(std::move(copied));
    EXPECT_TRUE(copied.empty());
    copied.push_back(7); // a moved-from vector is usable
    EXPECT_TRUE(Same(copied, {7}));
    std::vector<int> withExtra = c.values;
    withExtra.push_back(99);
    EXPECT_TRUE(Same(moved, withExtra));
    moved = moved; // assigned to itself
    EXPECT_TRUE(Same(moved, withExtra));
    EXPECT_TRUE(moved == TInts(withExtra.begin(), withExtra.end()));
    EXPECT_FALSE(moved == source);
  }
}

} // namespace
