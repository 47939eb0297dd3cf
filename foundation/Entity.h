// The base of every drawable, serialisable model entity: flags, colour,
// line type, optional name, its index in the part tree's entity map and
// its owning part, and the operations that concrete entities override.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/ItemControls.h"
#include "foundation/Parameter.h"

class IDoubleDC;
class IViewMapping;
class TCommandJournal;
class TPart;
class TTrfMatrix;
class TEntity;
using TEntityList = std::vector<TEntity*>;

// Entity flag bits.
enum : int {
  efVisible = 0x1,
  efSelected = 0x2,
  efHighlighted = 0x4,
  efDragged = 0x8,
  efPersistent = 0x40,
  efNotDrawn = 0x80,
  efStoredBits = 0xC1,
};

// Colour markers.
constexpr std::uint32_t kColorDefault = 0xFF000000;
constexpr std::uint32_t kColorByLayer = 0xFF000002;
constexpr std::uint32_t kColorByPart = 0xFF000003;
constexpr std::uint32_t kColorGreyed = 0xF0F0F0;

class TEntity : public TParameter {
  DECLARE_SERIAL(TEntity)
public:
  TEntity();
  ~TEntity() override;

  // How entities write their owner: by id (off, the default) or by name.
  static void SetOwnerByName(bool on);
  static bool IsOwnerByName();

  void Serialize(CArchive& ar) override;
  // Code 5 resolves the owner read from a file.
  int Notify(int code, int a, std::intptr_t b) override;

  // Drawing set-up: colour, line type and raster operation from the state
  // flags (the entity's own flags when 0). 0 when the entity is not drawn.
  virtual int Draw(IDoubleDC* dc, int stateFlags, int unused = 0);
  // The by-layer and by-part markers resolved; a null context (or one
  // without drawing data) gives the stored value.
  virtual std::uint32_t GetColor(const IDoubleDC* dc) const;
  virtual int GetLineType() const { return m_lineType; }
  virtual std::string GetTypeName() const { return {}; }
  virtual int IsVisible() const;
  virtual int IsSelectable() const { return 1; }
  virtual int IsDrawable() const;
  virtual int IsEditable() const { return 1; }
  // which: 0 start, 1 end.
  virtual void GetEndPoint(T3DPoint& point, int which) const;
  virtual int GetDefiningPointCount() const { return 0; }
  virtual void GetBoundingRect(T2DRect& rect, IViewMapping* view) const;
  virtual void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const;
  virtual void Activate(void* window) { (void)window; }
  virtual int GetNormal(T3DPoint& normal) const { (void)normal; return 0; }
  virtual int GetInfoText(std::string& text) const { (void)text; return 0; }
  virtual int GetInfoLines(std::vector<std::string>* lines) const { (void)lines; return 0; }
  // Both answer the previous value.
  virtual std::uint32_t SetColor(std::uint32_t colour);
  virtual int SetLineType(int lineType);
  virtual TEntity* SetSecondFlag(int on);
  virtual TEntity* SetVisible(int on);
  // Puts the entity into a tree control under parent: 1.
  virtual int InsertIntoTree(ITreeControl* tree, TTreeItem parent) { (void)tree; (void)parent; return 1; }
  virtual int SaveLinks(TCommandJournal* journal) { (void)journal; return 1; }
  virtual int LoadLinks(TCommandJournal* journal) { (void)journal; return 1; }
  virtual int GetCurveKind(int which) const { (void)which; return 0; }
  // Colour, owner and (when the target has none) the name: the target.
  virtual TEntity* CopyAttributesTo(TEntity* other) const;
  virtual void Transform(const TTrfMatrix& matrix, int flags) { (void)matrix; (void)flags; }
  virtual int Offset(double distance, const T3DPoint& side) { (void)distance; (void)side; return 0; }
  virtual int Trim(const TEntityList* entities, const T3DPoint& pick, TEntityList* out, IViewMapping* view,
                   int flags);
  virtual int Extend(const TEntityList* entities, const T3DPoint& pick, TEntity** out, IViewMapping* view,
                     int flags);
  // Records the geometry into the journal or reads it back; knots call it.
  virtual int ExchangeGeometry(int value, TCommandJournal* journal) { (void)value; (void)journal; return 1; }
  virtual void AddGripPoints(std::vector<std::unique_ptr<class TKnotArray>>& grips, int flags)
  {
    (void)grips;
    (void)flags;
  }
  virtual void DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int unused, int index);
  virtual void FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out, IViewMapping* view);
  // Distance of a hit, -1 when not hit.
  virtual double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const;
  virtual int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const;
  virtual int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const;
  virtual int EditProperties(void* view) { (void)view; return 0; }
  virtual int IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const;
  virtual int GetDistance(const T3DPoint& p, double& distance, T3DPoint* nearest, int flags) const;
  virtual int LiesInPlane(const TTrfMatrix& plane) const { (void)plane; return 0; }
  virtual int GetNearestPoint(const T3DPoint& p, T3DPoint& nearest) const;
  virtual int IsInsideWindow(const T3DBox& window, const TTrfMatrix* matrix, int crossing) const;
  virtual void ReadTextRecord(std::istream& in) { (void)in; }
  virtual void WriteTextRecord(std::ostream& out) const { (void)out; }

  // d = plane distance of cursor and candidate after the view's pixel grid;
  // when d < best (strictly) it replaces best, point and kind: 1; else 0.
  int TestSnapPoint(double& best, T3DPoint& point, const T3DPoint& cursor, const T3DPoint& candidate, int kind,
                    int& outKind, IViewMapping* view) const;
  // Every intersection with the listed entities offered as snap kind 8: 1.
  int FindIntersectionSnaps(const TEntityList* entities, const T3DPoint& cursor, double& best, T3DPoint& point,
                            int& outKind, IViewMapping* view) const;

  int SetName(const std::string& name);
  // Empty for an unnamed entity.
  const std::string& GetName() const;
  bool HasName() const { return m_name != nullptr; }
  std::uint32_t GetStoredColor() const { return m_colour; }
  int GetFlags() const { return m_flags; }
  void SetFlags(int flags) { m_flags = flags; }
  int IsSelected() const { return (m_flags & efSelected) != 0; }
  // The entity's key in its part tree's entity map, -1 when none.
  int GetId() const { return m_index; }
  void SetId(int index) { m_index = index; }
  TPart* GetPart() const { return m_owner; }
  void SetPart(TPart* part);
  // The owner id read from a file and not resolved yet (-1 when none).
  int GetPendingOwnerId() const { return m_pendingOwnerId; }

protected:
  int m_flags = efVisible;
  std::uint32_t m_colour = kColorDefault;
  int m_lineType = 0;
  std::unique_ptr<std::string> m_name;
  int m_index = -1;
  TPart* m_owner = nullptr;
  // Kept apart from the owner pointer, so that an unresolved reference is
  // never taken for a part.
  int m_pendingOwnerId = -1;
};

// A knot of a curve, as the interactive tools handle it.
struct SKnotStruct {
  T3DPoint point;
  TEntity* entity = nullptr;
  int value = 0;
  int flags = 0;

  virtual ~SKnotStruct() = default;
  // Records the knot's entity in the journal (when given), then lets the
  // entity exchange its geometry.
  virtual int Apply(int value, TCommandJournal* journal);
};

class TKnotArray {
public:
  int AddKnot(const T3DPoint& point, TEntity* entity, int value, int flags);
  int GetSize() const { return int(m_knots.size()); }
  SKnotStruct* GetAt(int i) const { return m_knots[size_t(i)].get(); }

private:
  std::vector<std::unique_ptr<SKnotStruct>> m_knots;
};
