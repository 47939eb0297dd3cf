// The frame of the model benchmarks: 5 x 5 columns at 6 m with storeys of
// 3.2 m, each storey height of a column in 8 elements and each 6 m span in
// 20, so that ten storeys make 10,000 elements (2,000 + 8,000).
#pragma once

#include <vector>

constexpr int kColumns = 5;
constexpr double kBay = 6.0;
constexpr double kStorey = 3.2;
constexpr int kColumnElements = 8;
constexpr int kSpanElements = 20;

// node(x, y, z) adds a node and answers its index; element(a, b) adds the
// element between two nodes. Column nodes at every floor are shared by the
// columns and the beams; columns come first.
template <class AddNode, class AddElement> void BuildFrameGrid(int storeys, AddNode node, AddElement element)
{
  std::vector<int> floorNode(size_t((storeys + 1) * kColumns * kColumns));
  auto at = [&](int level, int i, int j) -> int& {
    return floorNode[size_t((level * kColumns + i) * kColumns + j)];
  };
  for (int level = 0; level <= storeys; ++level)
    for (int i = 0; i < kColumns; ++i)
      for (int j = 0; j < kColumns; ++j)
        at(level, i, j) = node(i * kBay, j * kBay, level * kStorey);
  for (int i = 0; i < kColumns; ++i)
    for (int j = 0; j < kColumns; ++j)
      for (int level = 0; level < storeys; ++level) {
        int from = at(level, i, j);
        for (int k = 1; k <= kColumnElements; ++k) {
          const int to = k == kColumnElements
                             ? at(level + 1, i, j)
                             : node(i * kBay, j * kBay, (level + double(k) / kColumnElements) * kStorey);
          element(from, to);
          from = to;
        }
      }
  for (int level = 1; level <= storeys; ++level)
    for (int line = 0; line < kColumns; ++line)
      for (int span = 0; span + 1 < kColumns; ++span)
        for (int along = 0; along < 2; ++along) {
          int from = along ? at(level, line, span) : at(level, span, line);
          for (int k = 1; k <= kSpanElements; ++k) {
            const double s = (span + double(k) / kSpanElements) * kBay;
            const int to =
                k == kSpanElements
                    ? (along ? at(level, line, span + 1) : at(level, span + 1, line))
                    : (along ? node(line * kBay, s, level * kStorey) : node(s, line * kBay, level * kStorey));
            element(from, to);
            from = to;
          }
        }
}
