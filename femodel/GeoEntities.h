// The meshing geometry a model can hold besides its elements: vertices and
// planar regions bounded by loops of vertices, as the in-house solver's
// geometric model gives them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "femodel/FemEntity.h"

constexpr std::uint32_t kGeoVertexColour = 0xFF0000;

class CFemViewSetting;
class TDoubleDC;

// Program-wide display of geometric vertices: marker kind, restraint
// symbol factor (times the drawing scale) and the symbol colours.
struct SGeoVertexStyle {
  int markerKind = 1;
  double restraintFactor = 15.0;
  std::uint32_t translationColour = 0x0000FF;
  std::uint32_t rotationColour = 0xFF0000;
};
SGeoVertexStyle& GetGeoVertexStyle();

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

  // Marker and " V<number + 1>" label at the position: 0 without settings.
  int DrawVertex(TDoubleDC* dc, const CFemViewSetting* settings);
  // Translations along +x, +y, +z, rotations along -x, -y, -z, in the
  // axes of the vertex's coordinate system (index above 0 that the model
  // has), from the position in display lengths.
  void DrawRestraints(TDoubleDC* dc) const;
  // A zigzag of the spring vector's length times scale, ending at the
  // vertex from the side the vector points away from.
  void DrawSpring(TDoubleDC* dc, double scale) const;
  // Vertex snapping (kind bit 0x80): the snap distance, DBL_MAX otherwise.
  double TestSnap(const T3DPoint& cursor, int kinds, double& best, T3DPoint& point, int& kind,
                  IViewMapping* view) const;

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
  // Over every loop vertex in display lengths: as the view maps them, or
  // after the matrix. A loop naming a missing vertex adds nothing.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;

  // The attached entity, then each loop as a polyline in the region's
  // colour, closed when the loop is; a loop naming a missing vertex is
  // left out.
  int DrawRegion(TDoubleDC* dc, int flags, const CFemViewSetting* settings);
  // Links the region and every loop vertex both ways: the number of loops.
  int LinkVertices();
  TGeoRegion* SetNumber(int number)
  {
    TFemEntity::SetNumber(number);
    return this;
  }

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
  // The loop's vertex positions; false when one is missing.
  bool GetLoopPoints(const TGeoLoop& loop, std::vector<T3DPoint>& points) const;

  int m_property = -1;
  std::unique_ptr<TEntity> m_attached;
  std::vector<TGeoLoop> m_loops;
  std::vector<std::int32_t> m_innerVertices;
};
