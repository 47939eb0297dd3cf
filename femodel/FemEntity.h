// The finite-element entities: the common base with number and the chains
// of loads and attributes, the node, and the model's coordinate systems.
#pragma once

#include <string>
#include <vector>

#include "foundation/Entity.h"
#include "foundation/SmallVector.h"
#include "graphics/TrfMatrix.h"

class TForce;
class TFemAttribute;
class TNode;

// An element's node numbers: a plate's four stay inside the element.
using TNodeIndexList = TSmallVector<int, 4>;

// A rectangle in window coordinates.
struct T2DBox {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Bounds included.
  int ContainsPoint(const T2DPoint& p, double tolerance) const
  {
    return p.x >= minX - tolerance && p.x <= maxX + tolerance && p.y >= minY - tolerance &&
           p.y <= maxY + tolerance;
  }
};

// Grow a box or a rectangle (emptied with SetEmpty) to take in a point.
void ExtendBox(T3DBox& box, const T3DPoint& p);
void ExtendRect(T2DRect& rect, const T2DPoint& p);
// The first segment of a fence (a polyline of window points) that meets
// the window segment a-b, collinear overlap included: 1 and, when asked,
// the crossing's share of a-b (its far overlap end for an overlap; 0 when
// a-b has no length). 0 when none meets it.
int CrossFence(const T2DPoint& a, const T2DPoint& b, const std::vector<T2DPoint>& fence, double* share);

class TFemEntity : public TEntity {
  DECLARE_SERIAL(TFemEntity)
public:
  TFemEntity();
  // Deletes the loads, then the attributes of its chains.
  ~TFemEntity() override;

  // The entity data, then the number; both ways the stored number becomes it.
  void Serialize(CArchive& ar) override;
  void Update() override {}

  virtual void DrawForces(IDoubleDC* dc, const void* settings) { (void)dc, (void)settings; }
  // Hands the drawing to every attribute of the chain, in chain order.
  virtual void NotifyAttributes(IDoubleDC* dc, const class CFemViewSetting* settings);

  int GetNumber() const { return m_number; }
  void SetNumber(int number) { m_number = number; }
  int GetStoredNumber() const { return m_storedNumber; }
  void SetStoredNumber(int number) { m_storedNumber = number; }

  // Load chain: 0 when the load is in it already; the entity owns it.
  int AddForce(TForce* force);
  // 1 when it was in the chain; it is not deleted.
  int RemoveForce(TForce* force);
  TForce* GetForces() const { return m_forces; }

  void AddAttribute(TFemAttribute* attribute);
  int RemoveAttribute(TFemAttribute* attribute);
  int HasAttribute(const TFemAttribute* attribute) const;
  TFemAttribute* GetAttributes() const { return m_attributes; }

  // The node of the current model at entry i of the element's node list;
  // null outside the list or the model's node array.
  TNode* GetElementNode(int i) const;

protected:
  // Node indices of plates and bricks (empty for other entities).
  TNodeIndexList m_nodeIndices;

private:
  int m_number = -1;
  TForce* m_forces = nullptr;
  int m_storedNumber = -1;
  TFemAttribute* m_attributes = nullptr;
};

// The restraint symbols of a mask at an origin: +length along x, y, z for
// translation bits 0-2, -length for rotation bits 3-5, turned into the
// axes of `frame` when given.
void GetRestraintSymbolLines(const T3DPoint& origin, int mask, double length, const TTrfMatrix* frame,
                             std::vector<std::pair<T3DPoint, T3DPoint>>& translations,
                             std::vector<std::pair<T3DPoint, T3DPoint>>& rotations);

// Display constants of nodes.
constexpr double kRestraintSymbolSize = 15.0;
constexpr std::uint32_t kTranslationRestraintColour = 0x0000FF;
constexpr std::uint32_t kRotationRestraintColour = 0xFF0000;
constexpr std::uint32_t kNodeColour = 0xFF0000;
// Bit 0 makes nodes drawable; nothing sets it.
int& NodeDisplayFlags();

class TNode : public TFemEntity {
  DECLARE_SERIAL(TNode)
public:
  TNode();
  TNode(double px, double py, double pz);
  // A model holds nodes by the hundred thousand: they come from a pool.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // The entity part, x, y, z, restraint mask, coordinate-system index.
  void Serialize(CArchive& ar) override;
  std::uint32_t GetColor(const IDoubleDC*) const override { return kNodeColour; }
  // Visible while a visible element is linked to it.
  int IsVisible() const override;
  int IsDrawable() const override { return NodeDisplayFlags() & 1; }
  void GetEndPoint(T3DPoint& point, int) const override { point = GetPosition(); }
  int GetInfoLines(std::vector<std::string>* lines) const override;
  // Node snapping (kind bit 0x80): the snap distance of the node point,
  // which replaces best, point and kind when nearer; DBL_MAX otherwise.
  double SnapToNode(const T3DPoint& cursor, int kinds, double& best, T3DPoint& point, int& kind,
                    IViewMapping* view) const;
  // Marker, number label and restraints in the view's node style: 0
  // without settings.
  int DrawNode(class TDoubleDC* dc, const CFemViewSetting* settings);

  T3DPoint GetPosition() const { return {x, y, z}; }
  void SetPosition(const T3DPoint& p)
  {
    x = p.x;
    y = p.y;
    z = p.z;
  }
  void GetRestraintFlags(int out[6]) const;
  // Leaves out as it is; 1 while the current case is a load case.
  int GetDisplacement(double out[3]) const;
  // The direction of restraint symbol i (0-5) of size `length`: +x, +y, +z,
  // -x, -y, -z; the six lines of restrained freedoms, translations first.
  void GetRestraintLines(double length, std::vector<std::pair<T3DPoint, T3DPoint>>& translations,
                         std::vector<std::pair<T3DPoint, T3DPoint>>& rotations,
                         const TTrfMatrix* frame) const;
  // The window position of the node is in the fence: 1 and its position.
  using TEntity::IntersectsFence;
  int IntersectsFence(const T2DBox& fence, const T2DPoint& windowPoint, T3DPoint* out) const;

  double x = 0, y = 0, z = 0;
  int m_restraints = 0;
  int m_coordSystem = -1;
};

class TCoordSystem : public TParameter {
  DECLARE_SERIAL(TCoordSystem)
public:
  TCoordSystem() = default;
  // The matrix as 128 raw bytes, then the tag.
  void Serialize(CArchive& ar) override;
  virtual void Apply(int) {}

  TTrfMatrix m_matrix;
  int m_tag = 0;
};
