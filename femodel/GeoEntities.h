// The meshing geometry a model can hold besides its elements: vertices and
// planar regions bounded by loops of vertices, as the in-house solver's
// geometric model gives them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "femodel/FemEntity.h"

constexpr std::uint32_t kGeoVertexColour = 0xFF0000;

class TGeoVertex : public TFemEntity {
  DECLARE_SERIAL(TGeoVertex)
public:
  TGeoVertex() { m_colour = kGeoVertexColour; }
  TGeoVertex(double px, double py, double pz) : TGeoVertex()
  {
    x = px;
    y = py;
    z = pz;
  }

  // The entity part, position, restraints, spring and the further double;
  // the coordinate system and mesh spacing are not kept.
  void Serialize(CArchive& ar) override;
  std::uint32_t GetColor(const IDoubleDC*) const override { return kGeoVertexColour; }
  int IsVisible() const override { return 1; }
  int IsDrawable() const override { return 0; }
  void GetEndPoint(T3DPoint& point, int) const override { point = {x, y, z}; }

  // out[i] = bit i of the restraints (translations x, y, z, rotations).
  int GetRestraintFlags(int out[6]) const;

  double x = 0, y = 0, z = 0;
  int m_restraints = 0;
  int m_coordSystem = -1;
  double m_spring[3] = {0, 0, 0};
  double m_extra = 0;
  double m_meshSpacing = 0;
};

struct TGeoLoop {
  std::vector<int> vertices; // positions in the model's geometric-vertex array
  std::uint8_t closed = 0;
};

class TGeoRegion : public TFemEntity {
  DECLARE_SERIAL(TGeoRegion)
public:
  TGeoRegion() = default;
  ~TGeoRegion() override;

  // Regions are rebuilt from the solver's model: nothing is stored.
  void Serialize(CArchive& ar) override { (void)ar; }
  std::uint32_t GetColor(const IDoubleDC*) const override { return m_property == 1 ? 0xFF0000 : 0x0000FF; }
  // Vertex `which` of the first loop; callers ask GetPointCount first.
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return GetPointCount(); }

  // Keeps the low byte of closed.
  void AddLoop(const std::vector<int>& vertices, int closed);
  void AddInnerVertex(int index) { m_innerVertices.push_back(index); }
  // Vertex j of loop i through the current model; null when out of range.
  TGeoVertex* GetLoopVertex(int i, int j) const;
  int GetPointCount() const { return m_loops.empty() ? 0 : int(m_loops.front().vertices.size()); }
  int GetPropertyNumber() const { return m_property; }
  void SetPropertyNumber(int property) { m_property = property; }
  int DetachEntity();
  void AttachEntity(std::unique_ptr<TEntity> entity) { m_attached = std::move(entity); }

  const std::vector<TGeoLoop>& GetLoops() const { return m_loops; }
  const std::vector<std::int32_t>& GetInnerVertices() const { return m_innerVertices; }

private:
  int m_property = -1;
  std::unique_ptr<TEntity> m_attached;
  std::vector<TGeoLoop> m_loops;
  std::vector<std::int32_t> m_innerVertices;
};
