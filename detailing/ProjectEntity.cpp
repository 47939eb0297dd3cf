#include "detailing/ProjectEntity.h"

#include <algorithm>

IMPLEMENT_SERIAL(TProjectEntity, TEntity, 1)

TProjectEntity::TProjectEntity() = default;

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
  std::reverse(Nodes.begin(), Nodes.end());
  std::swap(StartOrigin, EndOrigin);
}

void TProjectEntity::SetNode(int index, TProjectNode* node)
{
  if (index < 0)
    return;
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
  if (&segments != &Segments)
    Segments = segments;
}

#include "foundation/Units.h"
#include "graphics/DoubleDC.h"

namespace {
constexpr int kDefaultDrawFlags = 0x3EE7;
} // namespace

SProjectLayerStyle GetProjectLayerStyle(const CConcreteViewSetting*, EProjectLayer layer)
{
  switch (layer) {
  case EProjectLayer::Formwork:
    return {"_CARPENTERIA", 0xFF000000, 0xFFFF};
  case EProjectLayer::Section:
    return {"_RETINI", 0xC0C0C0, 0xFF0000};
  case EProjectLayer::Connection:
    return {"_CONNESSIONI", 0xFFFF00, 0xFFFF00};
  case EProjectLayer::Interruption:
    return {"_INTERRUZIONE", 0xFF0000, 0xFF0000};
  case EProjectLayer::Bubble:
    return {"_PICCHETTO", 0xFF0000, 0xFF0000};
  case EProjectLayer::Axes:
    return {"_ASSI", 0xC0C0C0, 0xFF00FF};
  }
  return {"0", 0xFF000000, 0xFF000000};
}

int GetProjectDrawFlags(const CConcreteViewSetting*)
{
  return kDefaultDrawFlags;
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
  return nullptr;
}

SProjectPaper GetProjectPaper(const CConcreteViewSetting*)
{
  return {"isocp2", 50, 4.0};
}

T2DPoint UnitVector2D(const T2DPoint& v)
{
  const double length = v.Length();
  return length > 0 ? ScaleVector2D(1 / length, v) : T2DPoint();
}

void TProjectEntity::DrawSegments(TDoubleDC* dc, const CConcreteViewSetting* settings) const
{
  SelectProjectLayer(dc, settings, EProjectLayer::Formwork);
  for (const T2DSegment& s : Segments)
    dc->DrawLine(s.start, s.GetEndPoint());
}
