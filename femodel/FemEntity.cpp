/*
 * Implements the common base of the finite-element entities, the node and the coordinate system,
 * with their storage, drawing and the geometry for fences and restraint symbols. An entity owns
 * its loads and attributes in two singly linked chains that run through the items' own m_next, so
 * an item can hang in only one chain at a time. Nodes are found by index in the current model at
 * each call. DrawNode goes from the view's style flags to a position in display units, then draws
 * marker, label and restraints there.
 */
#include "femodel/FemEntity.h"

#include <algorithm>

#include <cfloat>
#include <cstdio>

#include "femodel/CombiManager.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemViewSetting.h"
#include "femodel/Force.h"
#include "foundation/BlockPool.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "femodel/ModelFem.h"
#include "foundation/Intersections.h"
#include "foundation/Units.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TFemEntity, TEntity, 1)
IMPLEMENT_SERIAL(TNode, TFemEntity, 1)
DEFINE_POOLED_ALLOCATION(TNode)
IMPLEMENT_SERIAL(TCoordSystem, TParameter, 1)

TFemEntity::TFemEntity() = default;

TFemEntity::~TFemEntity()
{
  // The successor is read before the delete, since m_next goes with the deleted load.
  while (m_forces) {
    TForce* next = m_forces->m_next;
    delete m_forces;
    m_forces = next;
  }
  while (m_attributes) {
    TFemAttribute* next = m_attributes->m_next;
    delete m_attributes;
    m_attributes = next;
  }
}

void TFemEntity::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << std::int32_t(m_number);
    m_storedNumber = m_number;
    return;
  }
  std::int32_t number;
  ar >> number;
  m_number = m_storedNumber = number;
}

void TFemEntity::NotifyAttributes(IDoubleDC* dc, const CFemViewSetting* settings)
{
  if (!settings)
    return;
  // The next link is read after Draw returns, so a Draw must not take its own attribute out of the
  // chain: RemoveAttribute clears m_next and the walk would end there.
  for (TFemAttribute* a = m_attributes; a; a = a->m_next)
    a->Draw(dc, settings);
}

int TFemEntity::AddForce(TForce* force)
{
  // The walk to the end doubles as the duplicate test and leaves tail at the null link to fill,
  // the head itself for an empty chain. The load must not hang in another entity's chain, because
  // clearing its m_next would cut that chain off behind it.
  TForce** tail = &m_forces;
  for (; *tail; tail = &(*tail)->m_next)
    if (*tail == force)
      return 0;
  *tail = force;
  force->m_next = nullptr;
  return 1;
}

int TFemEntity::RemoveForce(TForce* force)
{
  // link points at the pointer that leads to the load, either the head or the previous m_next, so
  // removing the first one needs no special case. After a removal the caller has to delete the
  // load or chain it elsewhere.
  for (TForce** link = &m_forces; *link; link = &(*link)->m_next)
    if (*link == force) {
      *link = force->m_next;
      force->m_next = nullptr;
      return 1;
    }
  return 0;
}

void TFemEntity::AddAttribute(TFemAttribute* attribute)
{
  // Unlike AddForce there is no duplicate test here: the attribute must not be in a chain yet,
  // which HasAttribute can tell for this entity.
  TFemAttribute** tail = &m_attributes;
  while (*tail)
    tail = &(*tail)->m_next;
  *tail = attribute;
  attribute->m_next = nullptr;
}

int TFemEntity::RemoveAttribute(TFemAttribute* attribute)
{
  for (TFemAttribute** link = &m_attributes; *link; link = &(*link)->m_next)
    if (*link == attribute) {
      *link = attribute->m_next;
      attribute->m_next = nullptr;
      return 1;
    }
  return 0;
}

int TFemEntity::HasAttribute(const TFemAttribute* attribute) const
{
  for (const TFemAttribute* a = m_attributes; a; a = a->m_next)
    if (a == attribute)
      return 1;
  return 0;
}

TNode* TFemEntity::GetElementNode(int i) const
{
  const TModelFem* model = GetCurrentModelFem();
  if (!model || i < 0 || i >= int(m_nodeIndices.size()))
    return nullptr;
  const int index = m_nodeIndices[size_t(i)];
  const auto& nodes = model->GetNodes();
  return index >= 0 && index < int(nodes.size()) ? nodes[size_t(index)] : nullptr;
}

int& NodeDisplayFlags()
{
  static int flags = 0;
  return flags;
}

TNode::TNode()
{
  m_colour = kNodeColour;
}

TNode::TNode(double px, double py, double pz) : TNode()
{
  x = px;
  y = py;
  z = pz;
}

void TNode::Serialize(CArchive& ar)
{
  TFemEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << x << y << z << std::int32_t(m_restraints) << std::int32_t(m_coordSystem);
    return;
  }
  double px, py, pz;
  std::int32_t restraints, system;
  ar >> px >> py >> pz >> restraints >> system;
  x = px;
  y = py;
  z = pz;
  m_restraints = restraints;
  m_coordSystem = system;
}

int TNode::IsVisible() const
{
  if (!HasLinkList())
    return 0;
  // Links may lead to parameters that are no finite-element entities; the cast passes over those.
  // The first visible entity settles the answer.
  for (TParameter* linked : const_cast<TNode*>(this)->GetLinks())
    if (auto* entity = dynamic_cast<TFemEntity*>(linked); entity && entity->IsVisible() == 1)
      return 1;
  return 0;
}

int TNode::GetInfoLines(std::vector<std::string>* lines) const
{
  char text[160];
  // Numbers count from 0 inside and from 1 on display, so node 0 reads as 1; DrawNode's label does
  // the same.
  std::snprintf(text, sizeof text, "Nodo: %d (%lf, %lf, %lf)", GetNumber() + 1, x, y, z);
  lines->push_back(text);
  return 1;
}

double TNode::SnapToNode(const T3DPoint& cursor, int kinds, double& best, T3DPoint& point, int& kind,
                         IViewMapping* view) const
{
  if (!(kinds & 0x80) || !view)
    return DBL_MAX;
  TestSnapPoint(best, point, cursor, GetPosition(), 128, kind, view);
  return best;
}

int TNode::DrawNode(TDoubleDC* dc, const CFemViewSetting* settings)
{
  if (!settings)
    return 0;
  const SNodeStyle& style = settings->m_nodeStyle;
  // A hidden node still answers 1; 0 is kept for missing settings.
  if (settings->m_hideAll || (style.flags & 4))
    return 1;
  TEntity::Draw(dc, 0);
  T3DPoint p = ScaleVector3D(GetDisplayUnitFactor(0), GetPosition());
  if (settings->m_deformationScale != 0) {
    double d[3] = {0, 0, 0};
    GetDisplacement(d);
    p = p.Add(ScaleVector3D(settings->m_deformationScale, T3DPoint(d[0], d[1], d[2])));
  }
  // Style bit 2 draws the node even when no visible entity is linked to it; bit 1 adds the label.
  // With flags 3 each node gets both, with flags 1 only the visible ones do.
  if ((style.flags & 2) || IsVisible()) {
    dc->SetColor(1, style.colour);
    DrawPointMarker(dc, p, style.markerType);
    if (style.flags & 1) {
      dc->SetTextAlign(0);
      dc->SetColor(3, 0xFF000000);
      dc->DrawText(p, " N" + std::to_string(GetNumber() + 1));
    }
    // This attribute lives only for the call and is never put in the chain, whose items the
    // destructor deletes. The owner must be set before Draw, as it tells the drawing which node is
    // meant.
    TFemNodeRestraint restraint;
    restraint.SetOwner(this);
    restraint.Draw(dc, settings);
  }
  return 1;
}

void TNode::GetRestraintFlags(int out[6]) const
{
  // Bit i of the mask becomes entry i: mask 5 gives 1, 0, 1, 0, 0, 0.
  for (int i = 0; i < 6; ++i)
    out[i] = (m_restraints >> i) & 1;
}

int TNode::GetDisplacement(double out[3]) const
{
  (void)out;
  const TModelFem* model = GetCurrentModelFem();
  const TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  return cases && cases->GetCurrentKind() == 0;
}

void ExtendBox(T3DBox& box, const T3DPoint& p)
{
  box.Extend(p);
}

void ExtendRect(T2DRect& rect, const T2DPoint& p)
{
  rect.x1 = std::min(rect.x1, p.x);
  rect.y1 = std::min(rect.y1, p.y);
  rect.x2 = std::max(rect.x2, p.x);
  rect.y2 = std::max(rect.y2, p.y);
}

int CrossFence(const T2DPoint& a, const T2DPoint& b, const std::vector<T2DPoint>& fence, double* share)
{
  // The fence is taken as an open line: its last point is not joined to the first. Written as i +
  // 1 < size, the test also copes with an empty fence, where size - 1 would wrap round.
  for (std::size_t i = 0; i + 1 < fence.size(); ++i) {
    T2DPoint first, second;
    const int result = IntersectSegments2D(a, b, fence[i], fence[i + 1], &first, &second);
    if (result == 0)
      continue;
    // The first segment in fence order wins, even if a later one meets a-b nearer to a. For a =
    // (0, 0), b = (10, 0) and a crossing at (4, 0) the share is 0.4.
    if (share) {
      const double length = (b - a).Length();
      *share = length > 0 ? ((result == 1 ? first : second) - a).Length() / length : 0.0;
    }
    return 1;
  }
  return 0;
}

void GetRestraintSymbolLines(const T3DPoint& origin, int mask, double length, const TTrfMatrix* frame,
                             std::vector<std::pair<T3DPoint, T3DPoint>>& translations,
                             std::vector<std::pair<T3DPoint, T3DPoint>>& rotations)
{
  for (int i = 0; i < 6; ++i) {
    if (!((mask >> i) & 1))
      continue;
    // i % 3 picks the axis and i < 3 the sign and the list. Mask 17 (bits 0 and 4) with length 15
    // gives a translation line to (15, 0, 0) and a rotation line to (0, -15, 0) from the origin.
    const double sign = i < 3 ? 1.0 : -1.0;
    T3DPoint v(i % 3 == 0 ? sign * length : 0, i % 3 == 1 ? sign * length : 0,
               i % 3 == 2 ? sign * length : 0);
    // Only the offset is turned; the origin is added afterwards, so the lines start at the same
    // point with or without a frame.
    if (frame) {
      // Expressed in the axes of the system (no translation).
      const double* m = frame->m;
      v = T3DPoint(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                   m[8] * v.x + m[9] * v.y + m[10] * v.z);
    }
    (i < 3 ? translations : rotations).emplace_back(origin, origin.Add(v));
  }
}

void TNode::GetRestraintLines(double length, std::vector<std::pair<T3DPoint, T3DPoint>>& translations,
                              std::vector<std::pair<T3DPoint, T3DPoint>>& rotations,
                              const TTrfMatrix* frame) const
{
  // The position is converted to display units but length is passed on as it is, so callers give
  // it in display units.
  GetRestraintSymbolLines(ScaleVector3D(GetDisplayUnitFactor(0), GetPosition()), m_restraints, length, frame,
                          translations, rotations);
}

int TNode::IntersectsFence(const T2DBox& fence, const T2DPoint& windowPoint, T3DPoint* out) const
{
  if (!fence.ContainsPoint(windowPoint, 0))
    return 0;
  // The result is the node's model position, not the window point that was tested; on a miss out
  // stays untouched.
  if (out)
    *out = GetPosition();
  return 1;
}

void TCoordSystem::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    m_matrix.Serialize(ar);
    ar << std::int32_t(m_tag);
    return;
  }
  // Both values are read into locals, in the order they were written, and the members change only
  // once both reads have returned.
  TTrfMatrix matrix;
  std::int32_t tag;
  matrix.Serialize(ar);
  ar >> tag;
  m_matrix.CopyFrom(matrix);
  m_tag = tag;
}
