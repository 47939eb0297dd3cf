// Plate and brick elements: node-index lists into the current model and a
// property number. They are rebuilt from the solver whenever a model is
// read, so their archive data is empty. An element whose node count has no
// drawing shape draws nothing and meets no fence or box.
#pragma once

#include <functional>
#include <span>

#include "femodel/FemEntity.h"

class CFemViewSetting;
class TDoubleDC;
class TPlateProperty;
class TColorScale;

// Maps a model point to the window.
using TWindowMapping = std::function<T2DPoint(const T3DPoint&)>;

class TFemElement : public TFemEntity {
  DECLARE_DYNAMIC(TFemElement)
public:
  TFemElement() = default;
  TFemElement(int nodeCount, int property);
  void Serialize(CArchive&) override {}

  TFemElement* SetNumberAndReturn(int n)
  {
    SetNumber(n);
    return this;
  }
  int SetNodes(const int* indices, int count);
  int AssignNodes(const int* indices, int count) { return SetNodes(indices, count); }
  // Two-way links between the element and each of its nodes.
  void LinkNodes();
  int GetPropertyNumber() const { return m_property; }
  void SetPropertyNumber(int property) { m_property = property; }
  int GetNodeCount() const { return int(m_nodeIndices.size()); }
  const TNodeIndexList& GetNodeIndices() const { return m_nodeIndices; }
  TNode* GetNode(int i) const { return GetElementNode(i); }

  std::uint32_t GetColor(const IDoubleDC*) const override { return m_property == 1 ? 0xFF0000 : 0x0000FF; }
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return GetNodeCount(); }
  // Node points transformed by the column-major matrix, then scaled to
  // display lengths. False for an element without its nodes.
  bool GetElementBox(T3DBox& box, const double* matrix) const;
  // Both corners of the box inside, or with `partial` any node (bounds
  // included).
  int IsInsideBoxOf(const T3DBox& box, const double* matrix, int partial) const;
  // Whether every node of the element exists in the current model and the
  // node count has a drawing shape.
  virtual bool HasShape() const = 0;

protected:
  // The node points, or false when one is missing.
  bool GetNodePoints(std::vector<T3DPoint>& points) const;
  int m_property = -1;
};

class TPlate : public TFemElement {
  DECLARE_DYNAMIC(TPlate)
public:
  TPlate() = default;
  // A slab's model holds plates by the hundred thousand: they come from a pool.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  TPlate(int nodeCount, int property) : TFemElement(nodeCount, property) {}
  TNodeIndexList& GetNodeIndices() { return m_nodeIndices; }

  bool HasShape() const override;
  TPlateProperty* GetProperty() const;
  int GetInfoLines(std::vector<std::string>* lines) const override;
  // Flat fill, outline, selection mark and labels: 1.
  int DrawPlate(TDoubleDC* dc, const CFemViewSetting* settings);
  // The cursor lies in the plate as the mapping shows it in the window.
  int IntersectsFenceAt(const T2DPoint& cursor, const TWindowMapping& toWindow) const;
  // A three-node plate only: whether the point, seen through the matrix,
  // lies on the plate, and where the line of sight meets its plane.
  bool PickPoint(const T3DPoint& point, const double* matrix, T3DPoint* out) const;
  // The centre of the plate's drawing shape interpolated from the points.
  static T3DPoint GetShapeCentre(const std::vector<T3DPoint>& points);
  // Node indices in the order the plate's outline passes them: its
  // drawing shape's boundary order.
  static std::span<const int> GetBoundaryOrder(int nodeCount);

private:
  // Triangles around the centre in the legend's colours: through the
  // texture on OpenGL, in bands on any other context.
  void FillResult(TDoubleDC* dc, const std::vector<T3DPoint>& nodes, const T3DPoint& centre,
                  const double* values, int count, TColorScale* legend) const;
};

class TBrick : public TFemElement {
  DECLARE_DYNAMIC(TBrick)
public:
  TBrick() = default;
  TBrick(int nodeCount, int property) : TFemElement(nodeCount, property) {}
  TNodeIndexList& GetNodeIndices() { return m_nodeIndices; }

  bool HasShape() const override;
  // Faces as fans around their centres, edges and labels: 1.
  int DrawBrick(TDoubleDC* dc, const CFemViewSetting* settings);
  // An eight-node brick's faces in the legend's colours of its node
  // values (eight), its edges in black: 0 for other bricks.
  int DrawHexaResult(TDoubleDC* dc, const double* values, TColorScale* legend);
};
