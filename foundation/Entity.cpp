/*
 * Implements the shared state of drawable entities and the neutral answers that concrete entities
 * override. Loading takes two stages when owners are stored by id: Serialize keeps the id aside,
 * and Notify with code 5 turns it into a part pointer through the program-wide document. When
 * owners are stored by name, Serialize looks the part up at once. Draw, IsVisible and IsDrawable
 * combine the entity's own flags with those in force on its owning part. The snap helpers share
 * one running best distance, and knots hand geometry exchange on to their entity.
 */
#include "foundation/Entity.h"

#include <cfloat>
#include <cmath>

#include "foundation/CadDocumentInterface.h"
#include "foundation/CommandJournal.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Part.h"
#include "foundation/ViewMapping.h"
#include "platform/core/Archive.h"
#include "platform/core/DrawDevice.h"

IMPLEMENT_SERIAL(TEntity, TParameter, 1)

namespace {
// The stream holds no mark of this mode, so reading needs the same setting as writing.
bool g_ownerByName = false;
// Owner lookups go through this document; while it is null, loaded entities end up without an
// owner.
ICadDocument* g_document = nullptr;
} // namespace

ICadDocument* GetGlobalDocument()
{
  return g_document;
}

void SetGlobalDocument(ICadDocument* document)
{
  g_document = document;
}

TPart* ICadDocument::FindOrCreatePart(const std::string& name)
{
  TPart* root = GetRootPart();
  if (!root)
    return nullptr;
  // An existing part is returned untouched; only a creation allocates an id and marks the document
  // as modified.
  if (TPart* found = root->FindPartByName(name))
    return found;
  auto* part = new TPart(name, AllocatePartId(), 0, 1);
  root->AddSubPart(part);
  SetModifiedFlag(true);
  return part;
}

TDrawingSettings& GetDrawingSettings()
{
  // One instance, built on the first call; it is returned by reference, so a change shows in the
  // next Draw.
  static TDrawingSettings settings;
  return settings;
}

TEntity::TEntity() = default;
TEntity::~TEntity() = default;

void TEntity::SetOwnerByName(bool on)
{
  g_ownerByName = on;
}

bool TEntity::IsOwnerByName()
{
  return g_ownerByName;
}

void TEntity::SetPart(TPart* part)
{
  m_owner = part;
  // Drops any id still waiting from a file, so that a later code 5 cannot replace the part set
  // here.
  m_pendingOwnerId = -1;
}

void TEntity::Serialize(CArchive& ar)
{
  TParameter::Serialize(ar);
  if (ar.IsStoring()) {
    ar << std::int32_t(m_colour) << std::int32_t(m_lineType);
    if (!g_ownerByName) {
      // The mask 0xC1 keeps visible, persistent and not-drawn, and drops the passing states: flags
      // 0x43 (selected) are stored as 0x41.
      ar << std::int32_t(m_flags & efStoredBits) << std::int32_t(m_index)
         << std::int32_t(m_owner ? m_owner->GetId() : -1);
    } else {
      // An entity without owner writes an empty name.
      ar << (m_owner ? m_owner->GetName() : std::string());
    }
    ar << std::uint8_t(m_name ? 1 : 0);
    if (m_name)
      ar << *m_name;
    return;
  }
  // Read everything first: a file that ends half-way leaves the entity as it was.
  std::int32_t colour = 0, lineType = 0, flags = 0, index = -1, ownerId = -1;
  std::string ownerName;
  ar >> colour >> lineType;
  if (!g_ownerByName)
    ar >> flags >> index >> ownerId;
  else
    ar >> ownerName;
  std::uint8_t hasName = 0;
  ar >> hasName;
  std::unique_ptr<std::string> name;
  if (hasName)
    name = std::make_unique<std::string>(ar.ReadString());

  m_colour = std::uint32_t(colour);
  m_lineType = lineType;
  // Flags and index travel only with the id form; after a by-name read both keep the values they
  // had before.
  if (!g_ownerByName) {
    m_flags = flags;
    m_index = index;
    m_owner = nullptr;
    m_pendingOwnerId = ownerId;
  } else {
    TPart* root = g_document ? g_document->GetRootPart() : nullptr;
    m_owner = root ? root->FindPartByName(ownerName) : nullptr;
    m_pendingOwnerId = -1;
  }
  m_name = std::move(name);
}

int TEntity::Notify(int code, int a, std::intptr_t b)
{
  if (code != 5)
    return TParameter::Notify(code, a, b);
  // The id is taken and cleared first, so a second code 5 returns early and keeps the resolved
  // owner. The parts must already be in the map by then: an id not found there leaves the owner
  // null for good.
  const int id = m_pendingOwnerId;
  m_pendingOwnerId = -1;
  if (id == -1)
    return 0;
  m_owner = nullptr;
  TPartMap* map = g_document ? g_document->GetPartMap() : nullptr;
  if (map) {
    const auto it = map->find(id);
    if (it != map->end())
      m_owner = it->second;
  }
  return 0;
}

int TEntity::Draw(IDoubleDC* dc, int stateFlags, int)
{
  // Non-zero state flags replace the entity's own entirely. Passing efSelected alone (2) therefore
  // lacks efVisible, and an entity of a normally drawn part is skipped.
  const int f = stateFlags ? stateFlags : m_flags;
  if (m_owner && !m_owner->IsFlagInForce(pfDrawnNormally)) {
    dc->SetColor(1, kColorGreyed);
    if (f & efSelected)
      dc->SetLineType(GetDrawingSettings().greyedSelectionLineType);
    return 1;
  }
  // An invisible entity leaves the device's operation as it found it.
  if (!(f & efVisible))
    return 0;
  const int entryRop = dc->GetRop2();
  dc->SetColor(1, GetColor(dc));
  dc->SetLineType(m_lineType);
  const bool programWide = dc->UsesProgramColors();
  const SSelectionStyle style = programWide ? GetDrawingSettings().style : dc->GetSelectionStyle();
  // The context ends with the operation in force before the last change.
  int restore = entryRop;
  // With these two values only one step back is remembered. Entering with R2_COPYPEN, an entity
  // both dragged and selected goes to R2_NOTXORPEN, then R2_COPYPEN, and the context is left with
  // R2_NOTXORPEN.
  int current = entryRop;
  auto setRop = [&](int rop) {
    restore = current;
    current = rop;
    dc->SetRop2(rop);
  };
  if (f & efHighlighted) {
    setRop(R2_COPYPEN);
    dc->SetColor(1, style.highlightColour);
  } else if (f & efDragged) {
    setRop(R2_NOTXORPEN);
  }
  // Tested last, so the selection colour and line type win over the highlight.
  if (f & efSelected) {
    setRop(R2_COPYPEN);
    dc->SetColor(1, style.selectionColour);
    dc->SetLineType(style.selectionLineType);
  }
  if (current != entryRop || restore != entryRop)
    dc->SetRop2(restore);
  return 1;
}

std::uint32_t TEntity::GetColor(const IDoubleDC* dc) const
{
  if (!dc)
    return m_colour;
  std::uint32_t layerColour = 0;
  const int layer = dc->GetLayerColor(layerColour);
  if (layer < 0)
    return m_colour;
  // Without a current layer (answer 0) the marker itself is returned, so callers can receive
  // 0xFF000002 instead of a real colour.
  if (m_colour == kColorByLayer)
    return layer > 0 ? layerColour : m_colour;
  if (m_colour == kColorByPart)
    return m_owner ? std::uint32_t(m_owner->GetColor()) : m_colour;
  return m_colour;
}

int TEntity::IsVisible() const
{
  if (!(m_flags & efVisible))
    return 0;
  return !m_owner || m_owner->IsFlagInForce(pfVisible) ? 1 : 0;
}

int TEntity::IsDrawable() const
{
  if (m_owner && !m_owner->IsFlagInForce(pfDrawable))
    return 0;
  // IsVisible is virtual, so an override of it also decides here.
  return IsVisible() && !(m_flags & efNotDrawn) ? 1 : 0;
}

void TEntity::GetEndPoint(T3DPoint& point, int) const
{
  point = T3DPoint();
}

void TEntity::GetBoundingRect(T2DRect& rect, IViewMapping*) const
{
  // Without an override the extent is unbounded, so an overlap test against it does not rule the
  // entity out.
  rect = T2DRect(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX);
}

void TEntity::GetBoundingBox(T3DBox& box, const TTrfMatrix*, int) const
{
  box.min = T3DPoint(-DBL_MAX, -DBL_MAX, -DBL_MAX);
  box.max = T3DPoint(DBL_MAX, DBL_MAX, DBL_MAX);
}

std::uint32_t TEntity::SetColor(std::uint32_t colour)
{
  const std::uint32_t previous = m_colour;
  m_colour = colour;
  return previous;
}

int TEntity::SetLineType(int lineType)
{
  const int previous = m_lineType;
  m_lineType = lineType;
  return previous;
}

TEntity* TEntity::SetSecondFlag(int on)
{
  m_flags = on ? m_flags | efSelected : m_flags & ~efSelected;
  return this;
}

TEntity* TEntity::SetVisible(int on)
{
  m_flags = on ? m_flags | efVisible : m_flags & ~efVisible;
  return this;
}

TEntity* TEntity::CopyAttributesTo(TEntity* other) const
{
  if (!other)
    return nullptr;
  // Line type, flags and index stay the target's own. Only a resolved owner is copied: before code
  // 5 a source loaded by id passes on null.
  other->m_colour = m_colour;
  other->m_owner = m_owner;
  other->m_pendingOwnerId = -1;
  if (m_name && !other->m_name)
    other->m_name = std::make_unique<std::string>(*m_name);
  return other;
}

int TEntity::Trim(const TEntityList*, const T3DPoint&, TEntityList*, IViewMapping*, int)
{
  return 0;
}

int TEntity::Extend(const TEntityList*, const T3DPoint&, TEntity**, IViewMapping*, int)
{
  return 0;
}

void TEntity::DrawGripDrag(IDoubleDC*, const T3DPoint&, int, int) {}

void TEntity::FindSnapPoint(const T3DPoint&, double&, T3DPoint&, IViewMapping*) {}

double TEntity::HitTest(const T3DPoint&, double, IViewMapping*) const
{
  // Negative because 0 would be a hit at distance zero.
  return -1.0;
}

int TEntity::Intersect(const TEntity*, std::vector<T3DPoint>&, int) const
{
  return 0;
}

int TEntity::IntersectsFence(const std::vector<T2DPoint>&, IViewMapping*, T3DPoint*) const
{
  return 0;
}

int TEntity::IsInSelectionBox(const T3DBox&, const TTrfMatrix*, int) const
{
  return 0;
}

int TEntity::GetDistance(const T3DPoint&, double&, T3DPoint*, int) const
{
  return 0;
}

int TEntity::GetNearestPoint(const T3DPoint&, T3DPoint&) const
{
  return 0;
}

int TEntity::IsInsideWindow(const T3DBox&, const TTrfMatrix*, int) const
{
  return 0;
}

int TEntity::TestSnapPoint(double& best, T3DPoint& point, const T3DPoint& cursor, const T3DPoint& candidate,
                           int kind, int& outKind, IViewMapping* view) const
{
  // Both points are rounded to the view's grid, so candidates on the same pixel tie and the first
  // one offered stays.
  const T2DPoint a = view->SnapToPixelGrid(cursor);
  const T2DPoint b = view->SnapToPixelGrid(candidate);
  const double d = std::hypot(a.x - b.x, a.y - b.y);
  // Offsets of 3 and 4 give d = 5, which does not replace a best of 5. The negated form also
  // refuses a NaN distance.
  if (!(d < best))
    return 0;
  best = d;
  // The exact candidate is kept, not its rounded position.
  point = candidate;
  outKind = kind;
  return 1;
}

int TEntity::FindIntersectionSnaps(const TEntityList* entities, const T3DPoint& cursor, double& best,
                                   T3DPoint& point, int& outKind, IViewMapping* view) const
{
  if (!entities)
    return 1;
  for (const TEntity* e : *entities) {
    std::vector<T3DPoint> points;
    // Best carries over from entity to entity, so the nearest intersection of the whole list wins,
    // and the caller's starting value acts as the reach.
    if (Intersect(e, points, 0))
      for (const T3DPoint& p : points)
        TestSnapPoint(best, point, cursor, p, 8, outKind, view);
  }
  return 1;
}

int TEntity::SetName(const std::string& name)
{
  // An empty string still counts as a name: HasName then answers true.
  if (m_name)
    *m_name = name;
  else
    m_name = std::make_unique<std::string>(name);
  return 1;
}

const std::string& TEntity::GetName() const
{
  // Static, because the returned reference must outlive the call.
  static const std::string empty;
  return m_name ? *m_name : empty;
}

int SKnotStruct::Apply(int v, TCommandJournal* journal)
{
  if (journal) {
    // The pair, 8 bytes, goes ahead of whatever the entity writes, so a reader must consume it
    // before the geometry. It holds the entity's id, not its address.
    const std::int32_t record[2] = {1, entity->GetId()};
    journal->Write(record, sizeof record);
  }
  return entity->ExchangeGeometry(v, journal);
}

int TKnotArray::AddKnot(const T3DPoint& point, TEntity* entity, int value, int flags)
{
  // Each knot is allocated separately, so pointers obtained from GetAt stay valid while the array
  // grows.
  auto knot = std::make_unique<SKnotStruct>();
  knot->point = point;
  knot->entity = entity;
  knot->value = value;
  knot->flags = flags;
  m_knots.push_back(std::move(knot));
  return int(m_knots.size()) - 1;
}
