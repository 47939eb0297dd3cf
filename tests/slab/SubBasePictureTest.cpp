/*
 * Replays the sub-base picture into a recording device context and reads the recorded calls back
 * as text. The first test walks the calls in order, carrying the pen's style and the last MoveTo
 * point forward, since a LineTo records only its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/RecordingDC.h"
#include "slab/SubBasePicture.h"

namespace {

// The integers of a recorded call, in order.
std::vector<int> Numbers(const std::string& call, size_t from)
{
  std::vector<int> values;
  const char* p = call.c_str() + from;
  // Stopping at the quote keeps digits inside a TextOut string from being taken as coordinates.
  while (*p && *p != '"') {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // No number starts here, so step over one character; otherwise the loop would never advance.
    // "(12,-5)" gives 12 and -5.
    if (end == p)
      ++p;
    else
      values.push_back(int(v)), p = end;
  }
  return values;
}

bool StartsWith(const std::string& s, const char* prefix)
{
  return s.rfind(prefix, 0) == 0;
}

} // namespace

TEST(SubBasePicture, StaysInsideItsControlAndSpreadsAtSixtyDegrees)
{
  for (const auto& [w, h] : {std::pair{280, 160}, std::pair{120, 300}}) {
    SCOPED_TRACE(w);
    CRecordingDC dc(w, h);
    DrawSubBasePicture(dc, {0, 0, w, h});
    int texts = 0, spreads = 0;
    bool dashed = false;
    CPoint from;
    for (const std::string& call : dc.calls) {
      if (StartsWith(call, "SelectPen("))
        dashed = StartsWith(call, "SelectPen(1,");
      const bool point = StartsWith(call, "MoveTo(") || StartsWith(call, "LineTo(") ||
                         StartsWith(call, "Rectangle(") || StartsWith(call, "Polygon(") ||
                         StartsWith(call, "TextOut(");
      if (!point)
        continue;
      const std::vector<int> v = Numbers(call, call.find('('));
      // Values are read as x, y pairs; an odd last one is ignored.
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        EXPECT_GE(v[i], 0) << call;
        EXPECT_LE(v[i], w) << call;
        EXPECT_GE(v[i + 1], 0) << call;
        EXPECT_LE(v[i + 1], h) << call;
      }
      texts += StartsWith(call, "TextOut(");
      if (StartsWith(call, "MoveTo("))
        from = {v[0], v[1]};
      // The two slanted spread lines: run over drop is 1 / tan 60° = 0.577.
      if (dashed && StartsWith(call, "LineTo(") && v[1] != from.y) {
        ++spreads;
        const double ratio = std::fabs(double(v[0] - from.x) / double(v[1] - from.y));
        // The tolerance is one pixel of run over the line's drop, as ends are whole pixels: a drop
        // of 50 allows 0.02.
        EXPECT_NEAR(ratio, 1 / std::tan(M_PI / 3), 1.0 / std::abs(v[1] - from.y)) << call;
      }
    }
    EXPECT_EQ(spreads, 2);
    EXPECT_EQ(texts, 3);
  }
}

TEST(SubBasePicture, TooSmallAControlShowsNothing)
{
  CRecordingDC dc(30, 30);
  DrawSubBasePicture(dc, {0, 0, 30, 30});
  EXPECT_EQ(dc.Count(), 0u);
}
