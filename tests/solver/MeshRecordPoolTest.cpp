// The pooled storage of the half-edge mesh's records: storage freed by one
// mesh serves the next without a trace of the old, a detached node keeps its
// storage while the pool reuses everything around it, records may be freed
// on another thread than the one that made them, and a pool emptied gives
// its memory back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/MeshRecordPool.h"

using namespace Tarq;

namespace {

// A triangulation of n random points inside the box's enclosing triangle:
// every insertion must succeed.
std::unique_ptr<TGeoMesh2D> Triangulate(int n, unsigned seed)
{
  auto mesh = std::make_unique<TGeoMesh2D>();
  const double box[4] = {0, 0, 10, 10};
  mesh->MakeBoundingTriangle(box);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(0.01, 9.99);
  for (int i = 0; i < n; ++i) {
    TMeshNode* node = nullptr;
    EXPECT_TRUE(mesh->InsertPoint({u(random), u(random), 0}, 1, node));
  }
  return mesh;
}

// Euler's formula for a triangulated triangle with n points inside: n + 3
// nodes, 2n + 1 faces, 3n + 3 edges.
void ExpectSoundTriangulation(const TGeoMesh2D& mesh, int n)
{
  EXPECT_EQ(mesh.CheckInvariants(), "");
  EXPECT_EQ(mesh.Nodes().size(), static_cast<std::size_t>(n + 3));
  EXPECT_EQ(mesh.Faces().size(), static_cast<std::size_t>(2 * n + 1));
  EXPECT_EQ(mesh.Edges().size(), static_cast<std::size_t>(3 * n + 3));
}

template <class T> std::set<const void*> Addresses(const std::vector<T*>& records)
{
  return {records.begin(), records.end()};
}

} // namespace

TEST(MeshRecordPool, StorageOfADroppedMeshServesTheNextOne)
{
  std::set<const void*> oldFaces, oldEdges;
  {
    auto first = Triangulate(400, 1);
    ExpectSoundTriangulation(*first, 400);
    oldFaces = Addresses(first->Faces());
    oldEdges = Addresses(first->Edges());
  }
  auto second = Triangulate(300, 2);
  ExpectSoundTriangulation(*second, 300);
  // Reused storage carries nothing of its old records: every face starts
  // unlisted and unclassified, whatever was there before.
  std::size_t reused = 0;
  for (const TMeshFace* face : second->Faces()) {
    reused += oldFaces.count(face);
    EXPECT_EQ(face->activeIndex, -1);
    EXPECT_EQ(face->state, TMeshFace::kNotAccepted);
    EXPECT_EQ(face->femElement, -1);
  }
  for (const TMeshEdge* edge : second->Edges())
    reused += oldEdges.count(edge);
  EXPECT_GT(reused, 0u);
}

TEST(MeshRecordPool, DetachedNodeKeepsItsStorage)
{
  TMeshNode* detached = nullptr;
  std::set<const void*> laterNodes;
  {
    auto mesh = Triangulate(200, 3);
    const int lone = mesh->AddNode({20, 20, 0.5}, false);
    detached = mesh->Nodes()[lone];
    ASSERT_TRUE(mesh->RemoveNode(detached, false));
    // The mesh drops everything else, then more meshes come and go.
    mesh.reset();
    for (unsigned seed = 4; seed < 7; ++seed) {
      auto other = Triangulate(200, seed);
      ExpectSoundTriangulation(*other, 200);
      for (const TMeshNode* node : other->Nodes())
        laterNodes.insert(node);
    }
  }
  EXPECT_EQ(laterNodes.count(detached), 0u);
  EXPECT_EQ(detached->x, 20);
  EXPECT_EQ(detached->y, 20);
  EXPECT_EQ(detached->spacing, 0.5);
  EXPECT_EQ(detached->index, -1);
  delete detached;
}

TEST(MeshRecordPool, MeshesMadeOnSeveralThreadsAndDroppedOnAnother)
{
  const std::size_t before[3] = {MeshNodePool().Live(), MeshEdgePool().Live(), MeshFacePool().Live()};
  constexpr int kThreads = 4, kPoints = 1500;
  std::vector<std::unique_ptr<TGeoMesh2D>> meshes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&meshes, t] {
      // Each thread also drops a mesh of its own while the others work.
      Triangulate(kPoints / 2, 100 + t).reset();
      meshes[t] = Triangulate(kPoints, 200 + t);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const auto& mesh : meshes)
    ExpectSoundTriangulation(*mesh, kPoints);
  EXPECT_EQ(MeshFacePool().Live(), before[2] + kThreads * (2 * kPoints + 1));
  meshes.clear();
  EXPECT_EQ(MeshNodePool().Live(), before[0]);
  EXPECT_EQ(MeshEdgePool().Live(), before[1]);
  EXPECT_EQ(MeshFacePool().Live(), before[2]);
}

TEST(MeshRecordPool, EmptiedPoolGivesBackAllButAFewBlocks)
{
  TMeshRecordPool pool(56);
  std::vector<void*> records;
  for (int i = 0; i < 100000; ++i)
    records.push_back(pool.Allocate());
  // 5.6 MB of records: far more blocks than are kept.
  EXPECT_GT(pool.BlockCount(), 80u);
  std::vector<void*> sorted = records;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    ASSERT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]), 56);
  for (void* record : records)
    pool.Release(record);
  EXPECT_EQ(pool.Live(), 0u);
  EXPECT_LE(pool.BlockCount(), 32u);
  // And serves again from the kept blocks.
  void* again = pool.Allocate();
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(pool.Live(), 1u);
  pool.Release(again);
}

// A class derived from the face has a size of its own: it takes the heap,
// and deleting it through the base returns it there.
TEST(MeshRecordPool, DerivedFaceGoesToTheHeap)
{
  struct TTaggedFace : TMeshFace {
    double tag[6] = {1, 2, 3, 4, 5, 6};
  };
  const std::size_t live = MeshFacePool().Live();
  std::unique_ptr<TMeshFace> tagged(new TTaggedFace);
  std::unique_ptr<TMeshFace> plain(new TMeshFace(4));
  EXPECT_EQ(MeshFacePool().Live(), live + 1);
  EXPECT_EQ(static_cast<TTaggedFace*>(tagged.get())->tag[5], 6);
  EXPECT_EQ(plain->count, 4);
  tagged.reset();
  plain.reset();
  EXPECT_EQ(MeshFacePool().Live(), live);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MESH_POOL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(MESH_POOL_TEST_ASAN)
#define MESH_POOL_TEST_ASAN 1
#endif

#ifdef MESH_POOL_TEST_ASAN
// Pooled storage is poisoned while free: a face read after its deletion, or
// read past its end, is still reported by the address sanitizer.
TEST(MeshRecordPoolDeathTest, FreedOrOverrunRecordIsReported)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto mesh = Triangulate(50, 9);
  EXPECT_DEATH(
      {
        TMeshFace* face = new TMeshFace(3);
        delete face;
        // Read as bytes: a member access would first trip the vptr check.
        volatile char first = reinterpret_cast<volatile char*>(face)[8];
        (void)first;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        TMeshFace* face = new TMeshFace(3);
        volatile char beyond = reinterpret_cast<volatile char*>(face)[sizeof(TMeshFace) + 4];
        (void)beyond;
      },
      "use-after-poison");
}
#endif
