// Checks every winged-edge test shares: the ring and face relations, and
// an empty-circle test independent of the code under test.
#pragma once

#include "sections/WEdgeSolid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Enclosed volume by the divergence theorem (faces turning outwards).
inline double Volume(const TWEdgeSolid& s)
{
  double v = 0;
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    const TFace* f = s.GetFace(i);
    v += f->GetCornerPoint(0).Dot(f->GetCornerPoint(1).CrossProduct(f->GetCornerPoint(2))) / 6;
  }
  return v;
}

inline int RingSize(const TWEdgeSolid& s, int v)
{
  const TEdge* start = s.GetVertex(v)->edge;
  int n = 0;
  for (const TEdge* e = start; e; e = e->next) {
    ++n;
    if (e->next == start || n > 1000)
      break;
  }
  return n;
}

// The ring and face relations every topological operation keeps; on a
// closed solid every half-edge has a face.
inline void ExpectConsistent(const TWEdgeSolid& s, bool closed)
{
  int ringTotal = 0;
  for (int v = 0; v < s.GetVertexCount(); ++v)
    if (s.GetVertex(v)->edge) {
      EXPECT_EQ(s.GetVertex(v)->edge->vertex, v);
      ringTotal += RingSize(s, v);
    }
  EXPECT_EQ(ringTotal, 2 * s.GetEdgeCount()) << "every half-edge in exactly one ring";
  for (int i = 0; i < s.GetEdgeCount(); ++i)
    for (const TEdge* h : {&s.GetWingedEdge(i)->first, &s.GetWingedEdge(i)->second}) {
      ASSERT_NE(h->next, nullptr);
      EXPECT_EQ(h->next->prev, h);
      EXPECT_EQ(h->next->vertex, h->vertex);
      if (closed) {
        EXPECT_NE(h->face, nullptr);
      }
    }
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    const TFace* f = s.GetFace(i);
    const int n = f->GetCount();
    for (int k = 0; k < n; ++k) {
      const TEdge* h = f->GetEdge(k);
      EXPECT_EQ(h->face, f);
      EXPECT_EQ(h->EndVertex(), f->GetCorner((k + 1) % n));
      EXPECT_EQ(h->next, f->GetEdge((k + n - 1) % n)->Twin());
      EXPECT_EQ(h->Twin()->prev, f->GetEdge((k + 1) % n));
    }
  }
}

// d strictly inside the circle through the counterclockwise a, b, c, by
// the angle sum at the opposite corners (no determinant shared with the
// code under test).
inline bool OppositeAnglesExceedPi(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c, const T3DPoint& d)
{
  auto angle = [](const T3DPoint& at, const T3DPoint& p, const T3DPoint& q) {
    const T3DPoint u = p.Subtract(at), v = q.Subtract(at);
    return std::acos(std::clamp(u.Dot(v) / (u.Length() * v.Length()), -1.0, 1.0));
  };
  // The edge is a-b, its opposite corners c and d.
  return angle(c, a, b) + angle(d, a, b) > M_PI + 1e-9;
}
