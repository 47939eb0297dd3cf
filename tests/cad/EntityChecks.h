// Small helpers of the entity tests: points, their comparison and an
// entity's archive bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/Entity.h"
#include "platform/core/Archive.h"

// Bytes of the entity part of an archive.
constexpr int kEntityArchivePart = 21;

inline T3DPoint P(double x, double y, double z = 0)
{
  return {x, y, z};
}

inline void ExpectPoint(const T3DPoint& p, double x, double y, double z = 0, double tol = 1e-9)
{
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

inline std::vector<std::uint8_t> StoreEntity(TEntity& entity)
{
  CArchive ar;
  entity.Serialize(ar);
  return ar.Bytes();
}
