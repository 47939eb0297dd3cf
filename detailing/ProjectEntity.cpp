/*
 * Holds the state common to the drawn concrete members and gives the project entities one place to
 * turn a view setting into layers, colours, flags and paper sizes. A builder fills in outline,
 * segments and nodes through the setters, and drawing and bounding boxes then read them back.
 * Nodes and the source beam are plain pointers that are not deleted here. The style helpers accept
 * null settings and fall back to default-constructed styles. They change the drawing context as
 * they go, so a drawing method ends with the style reset.
 */
#include "detailing/ProjectEntity.h"

#include <algorithm>

#include "detailing/ConcreteViewSetting.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"

IMPLEMENT_SERIAL(TProjectEntity, TEntity, 1)

TProjectEntity::TProjectEntity() = default;

// The frame is copied but the beam is kept as a pointer, so the beam must outlive this entity. The
// index serves as the entity id.
TProjectEntity::TProjectEntity(TConcreteBeam* beam, const T3DFrame& frame, int index)
    : ProjectionFrame(frame), SourceBeam(beam)
{
  SetId(index);
}

TProjectEntity::~TProjectEntity() = default;

void TProjectEntity::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
}

T2DRect TProjectEntity::GetBoundingRect() const
{
  // With no outline points the loop does not run and the rectangle stays as SetEmpty left it.
  T2DRect rect;
  rect.SetEmpty();
  for (const T2DPoint& p : Outline) {
    rect.x1 = std::min(rect.x1, p.x);
    rect.y1 = std::min(rect.y1, p.y);
    rect.x2 = std::max(rect.x2, p.x);
    rect.y2 = std::max(rect.y2, p.y);
  }
  return rect;
}

void TProjectEntity::GetBoundingRect(T2DRect& rect, IViewMapping*) const
{
  rect = GetBoundingRect();
}

void TProjectEntity::Reverse()
{
  // The first node becomes the last, which also decides the side on which
  // TProjectNode::GetLinkedBeam finds this beam.
  std::reverse(Nodes.begin(), Nodes.end());
  std::swap(StartOrigin, EndOrigin);
}

void TProjectEntity::SetNode(int index, TProjectNode* node)
{
  if (index < 0)
    return;
  // Setting node 3 in an empty array makes four entries with nulls at 0 to 2, so GetFirstNode can
  // return null while the count is not zero.
  if (std::size_t(index) >= Nodes.size())
    Nodes.resize(std::size_t(index) + 1, nullptr);
  Nodes[std::size_t(index)] = node;
}

TProjectNode* TProjectEntity::GetFirstNode() const
{
  return Nodes.empty() ? nullptr : Nodes.front();
}

TProjectNode* TProjectEntity::GetLastNode() const
{
  return Nodes.empty() ? nullptr : Nodes.back();
}

TProjectNode* TProjectEntity::GetNode(int index) const
{
  return index >= 0 && std::size_t(index) < Nodes.size() ? Nodes[std::size_t(index)] : nullptr;
}

void TProjectEntity::SetOutline(const std::vector<T2DPoint>& points)
{
  Outline.Items() = points;
}

void TProjectEntity::SetSegments(const std::vector<T2DSegment>& segments)
{
  // Passing back the result of GetSegments needs no copy.
  if (&segments != &Segments)
    Segments = segments;
}

SProjectLayerStyle GetProjectLayerStyle(const CConcreteViewSetting* settings, EProjectLayer layer)
{
  static const TConcreteViewStyle defaults;
  const TConcreteViewStyle& style = settings ? settings->Style : defaults;
  switch (layer) {
  case EProjectLayer::Formwork:
    return {style.FormworkLayer, style.FormworkColour, style.FormworkColour2};
  case EProjectLayer::Section:
    return {style.CutLayer, style.CutColour, style.HatchColour};
  case EProjectLayer::Connection:
    return {style.SideLineLayer, style.SideLineColour, style.SideLineColour};
  case EProjectLayer::Interruption:
    return {style.BreakLayer, style.BreakColour, style.BreakColour};
  case EProjectLayer::Bubble:
    return {style.NodeLayer, style.NodeColour, style.NodeColour};
  case EProjectLayer::Axes:
    return {style.AxisLayer, style.LeaderColour, style.AxisColour};
  }
  // A layer value outside the enumeration is drawn as formwork.
  return {style.FormworkLayer, style.FormworkColour, style.FormworkColour2};
}

int GetProjectDrawFlags(const CConcreteViewSetting* settings)
{
  return settings ? settings->DrawFlags : CConcreteViewSetting::kDefaultDrawFlags;
}

void SelectProjectLayer(TDoubleDC* dc, const CConcreteViewSetting* settings, EProjectLayer layer)
{
  const SProjectLayerStyle style = GetProjectLayerStyle(settings, layer);
  dc->SetCurrentLayerByName(style.name, 0, 0);
  dc->SetColor(1, style.colour);
}

void ResetProjectStyle(TDoubleDC* dc)
{
  dc->SetStyle(0xFF000000, 0, 0);
}

double GetProjectMetre()
{
  return GetBaseUnitInverse(0);
}

const CConcreteViewSetting* GetCurrentProjectSettings()
{
  return CurrentConcreteViewSetting;
}

SProjectPaper GetProjectPaper(const CConcreteViewSetting* settings)
{
  static const TProjBuilderData defaults;
  const TProjBuilderData& data = settings ? settings->BuilderData : defaults;
  return {data.FontName, data.DrawingScale, data.TitleHeight};
}

T2DPoint UnitVector2D(const T2DPoint& v)
{
  // The length test avoids a division by zero; (3, 4) has length 5 and gives (0.6, 0.8).
  const double length = v.Length();
  return length > 0 ? ScaleVector2D(1 / length, v) : T2DPoint();
}

void TProjectEntity::DrawSegments(TDoubleDC* dc, const CConcreteViewSetting* settings) const
{
  // The layer and colour stay selected on return, so the caller has to call ResetProjectStyle when
  // its own drawing is done.
  SelectProjectLayer(dc, settings, EProjectLayer::Formwork);
  for (const T2DSegment& s : Segments)
    dc->DrawLine(s.start, s.GetEndPoint());
}
