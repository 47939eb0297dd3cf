// The drawing entities that a construction drawing makes from the concrete
// members of a structural part: the member's edges, outline, end-face
// positions and project nodes in drawing coordinates. Rebuilt by every
// build, so only the common entity part is stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Entity.h"
#include "foundation/GeometryTypes.h"
#include "foundation/Polygon.h"

class TConcreteBeam;
class TProjectNode;
class CConcreteViewSetting;
class TDoubleDC;

class TProjectEntity : public TEntity {
  DECLARE_SERIAL(TProjectEntity)
public:
  TProjectEntity();
  TProjectEntity(TConcreteBeam* beam, const T3DFrame& frame, int index);
  ~TProjectEntity() override;

  // The entity part only: the drawing is rebuilt from the structure.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  // Drawing entities are not edited as geometry.
  int IsEditable() const override { return 0; }
  // The outline's box; the view is not asked.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  T2DRect GetBoundingRect() const;
  // End for end: the nodes' order and the two origins; the drawn points
  // stay as they are.
  virtual void Reverse();

  // Grows the array (with nulls) when index lies beyond it.
  void SetNode(int index, TProjectNode* node);
  TProjectNode* GetFirstNode() const;
  TProjectNode* GetLastNode() const;
  TProjectNode* GetNode(int index) const;
  int GetNodeCount() const { return int(Nodes.size()); }

  T2DPoint GetStartOrigin() const { return StartOrigin; }
  T2DPoint GetEndOrigin() const { return EndOrigin; }
  const T3DFrame& GetProjectionFrame() const { return ProjectionFrame; }
  TConcreteBeam* GetSourceBeam() const { return SourceBeam; }
  void SetOutline(const std::vector<T2DPoint>& points);
  void SetSegments(const std::vector<T2DSegment>& segments);
  const std::vector<T2DSegment>& GetSegments() const { return Segments; }
  const TPolygon2D& GetOutline() const { return Outline; }
  // The kind bits of the drawing (TEntity's own flags keep their names).
  void SetKindFlags(int flags) { Flags = flags; }
  int GetKindFlags() const { return Flags; }
  // The edges on the formwork layer in its first colour.
  void DrawSegments(TDoubleDC* dc, const CConcreteViewSetting* settings) const;

  T3DFrame ProjectionFrame;
  TConcreteBeam* SourceBeam = nullptr;
  T2DPoint StartOrigin;
  T2DPoint EndOrigin;
  std::vector<TProjectNode*> Nodes;
  std::vector<T2DSegment> Segments;
  TPolygon2D Outline;
  // 1 cut outline, 2 seen from the side, 4 cut outline hatched.
  int Flags = 0;
};

class CConcreteViewSetting;
class TDoubleDC;

// Plane vectors of the elevation entities.
inline T2DPoint LeftNormal2D(const T2DPoint& v)
{
  return {-v.y, v.x};
}
inline double Dot2D(const T2DPoint& a, const T2DPoint& b)
{
  return a.x * b.x + a.y * b.y;
}
// The zero vector stays zero.
T2DPoint UnitVector2D(const T2DPoint& v);

// What a project beam asks of the plan entities that hang off it.
class IPlanReinforcement {
public:
  virtual ~IPlanReinforcement() = default;
  // 1 a plan rod, 2 a stirrup set.
  virtual int GetPlanReinforcementKind() const = 0;
};

// The layers of the concrete view style that project entities draw on.
enum class EProjectLayer { Formwork, Section, Connection, Interruption, Bubble, Axes };

struct SProjectLayerStyle {
  std::string name;
  std::uint32_t colour;
  std::uint32_t secondColour;
};

// The layer and its colours in the settings' style (the style's defaults
// without settings).
SProjectLayerStyle GetProjectLayerStyle(const CConcreteViewSetting* settings, EProjectLayer layer);
// The settings' drawing flags, the default word without settings.
int GetProjectDrawFlags(const CConcreteViewSetting* settings);
// Makes the layer current and sets the line colour to its first colour.
void SelectProjectLayer(TDoubleDC* dc, const CConcreteViewSetting* settings, EProjectLayer layer);
// Every project entity leaves the context with the foreground colour and
// the plain line.
void ResetProjectStyle(TDoubleDC* dc);
// One metre in the base length unit.
double GetProjectMetre();
// The concrete view setting of the drawing in progress, or null.
const CConcreteViewSetting* GetCurrentProjectSettings();

// The paper parameters of the drawing that project entities read.
struct SProjectPaper {
  std::string fontName;
  double drawingScale; // 1:50 elevations
  double titleHeight;  // paper millimetres
};
SProjectPaper GetProjectPaper(const CConcreteViewSetting* settings);
