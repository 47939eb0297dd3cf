/*
 * Ties a fraction along a concrete beam to the section cut that a drawing shows for it. Reading
 * from an archive yields just the member's identifier; notification 5, sent once loading has
 * finished, turns it into a pointer through SetMember, and from then on the geometry queries can
 * answer. CreateSectionCut places a new cut on a project beam and links it here, and the layout
 * methods find it again through GetSectionCut, so they have nothing to report before a cut exists.
 * The cut in turn reads its member's section, angle and bars through this object.
 */
#include "detailing/PosSection.h"

#include <cmath>

#include "beams/ConcreteBeam.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/Part.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/HangerDCContext.h"

IMPLEMENT_SERIAL(TPosSection, TEntity, 1)

namespace {
constexpr int kPosSectionPosition = 10;
} // namespace

void RegisterPosSectionClass()
{
  SetMaterialClass(kPosSectionPosition, RUNTIME_CLASS(TPosSection));
}

void TPosSection::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TEntity::Serialize(ar);
    // A position saved before its member was resolved writes the stored identifier back, so the
    // reference survives the round trip; with neither, -1 is written.
    const int id = Member ? Member->GetId() : StoredMemberId;
    ar << std::int32_t(id) << RelativeAbscissa;
    return;
  }
  // Everything is read before anything is kept.
  TPosSection scratch;
  scratch.TEntity::Serialize(ar);
  std::int32_t id = -1;
  double x = 0;
  ar >> id >> x;
  // The finite test is needed because a NaN would make both comparisons false and slip through the
  // range check.
  if (!std::isfinite(x) || x < 0 || x > 1)
    throw CArchiveException(CArchiveException::badData, "section position outside its member");
  m_flags = scratch.m_flags;
  m_colour = scratch.m_colour;
  m_lineType = scratch.m_lineType;
  m_name = std::move(scratch.m_name);
  m_index = scratch.m_index;
  m_owner = scratch.m_owner;
  m_pendingOwnerId = scratch.m_pendingOwnerId;
  Member = nullptr;
  StoredMemberId = id;
  RelativeAbscissa = x;
}

int TPosSection::Notify(int code, int a, std::intptr_t b)
{
  // The identifier is cleared before the search, so a further notification 5 does not look it up
  // again, whether or not the beam was found. The cast also rejects an entity with that identifier
  // which is not a concrete beam.
  if (code == 5 && StoredMemberId != -1) {
    const int id = StoredMemberId;
    StoredMemberId = -1;
    TConcreteBeam* found = nullptr;
    if (ICadDocument* doc = GetGlobalDocument())
      if (TPart* root = doc->GetRootPart())
        if (TEntityMap* map = root->GetEntityMap())
          if (const auto it = map->find(id); it != map->end())
            found = dynamic_cast<TConcreteBeam*>(it->second);
    if (found)
      SetMember(found);
  }
  return TEntity::Notify(code, a, b);
}

void TPosSection::SetMember(TConcreteBeam* member)
{
  Member = member;
  StoredMemberId = -1;
  if (member)
    member->AddLink(this, 1);
}

int TPosSection::SaveLinks(TCommandJournal*)
{
  if (!HasBackLinkList())
    return 1;
  // The holders are copied out first, so the loop does not walk the back-link list while
  // RemoveLink is taking links away.
  const std::vector<TParameter*> holders(GetBackLinks().begin(), GetBackLinks().end());
  for (TParameter* holder : holders)
    if (auto* beam = dynamic_cast<TConcreteBeam*>(holder))
      beam->RemoveLink(this);
  return 1;
}

TProjectBeam* TPosSection::GetProjectBeam(const TPart* part)
{
  return Member ? FindProjectBeamFor(*Member, part) : nullptr;
}

TPosConcreteSection* TPosSection::CreateSectionCut(TProjectBeam* beam, const CConcreteViewSetting* settings)
{
  if (!beam)
    return nullptr;
  // A null setting takes its mark values from a default one, copied into the member before the
  // temporary ends.
  MarkSettings =
      settings ? settings->GetSectionMarkSettings() : CConcreteViewSetting().GetSectionMarkSettings();
  // The stirrups read the setting itself while the cut lives.
  MarkSettings.reinforcementView = settings;
  auto* cut = new TPosConcreteSection;
  cut->Place(RelativeAbscissa, this, *beam, MarkSettings);
  // The link goes with the cut: a freed cut is never posed.
  AddLink(cut, 1);
  return cut;
}

TPosConcreteSection* TPosSection::GetSectionCut() const
{
  if (!HasLinkList())
    return nullptr;
  const TParameterList& links = const_cast<TPosSection*>(this)->GetLinks();
  // Links are searched from the newest backwards, which is what makes the latest cut win when
  // several are still linked.
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    if (auto* cut = dynamic_cast<TPosConcreteSection*>(*it))
      return cut;
  return nullptr;
}

T2DPoint TPosSection::GetMarkerPoint(int index) const
{
  T3DPoint p;
  if (const TPosConcreteSection* cut = GetSectionCut())
    cut->GetEndPoint(p, index);
  return {p.x, p.y};
}

T2DPoint TPosSection::GetDrawPosition() const
{
  const TPosConcreteSection* cut = GetSectionCut();
  return cut ? cut->drawingPlace : T2DPoint();
}

void TPosSection::SetDrawPosition(const T2DPoint& p)
{
  if (TPosConcreteSection* cut = GetSectionCut())
    cut->drawingPlace = p;
}

// The measurement uses the settings stored in the cut, not the ones passed in.
bool TPosSection::MeasureSectionCut(TDoubleDC* dc, T2DRect& extent, const CConcreteViewSetting*)
{
  const TPosConcreteSection* cut = GetSectionCut();
  return cut && MeasureDrawnCut(*cut, dc, extent);
}

bool MeasureDrawnCut(const TPosConcreteSection& cut, TDoubleDC* dc, T2DRect& extent)
{
  if (!cut.settings)
    return false;
  if (!dc) {
    // Drawn at the origin with estimated texts, then moved to its place.
    THangerExtentContext estimate;
    T2DRect r;
    if (!cut.DrawSectionCut(estimate, r, *cut.settings) || r.IsEmpty())
      return false;
    r.OffsetByPoint(cut.drawingPlace);
    extent = r;
    return true;
  }
  // Drawn as the sheet draws it: leaders, symbols, dimensions and texts.
  TVolumeDC volume(dc->GetDC(), dc->GetViewState(), dc->GetDrawData());
  volume.BeginDraw();
  int drawn = 0;
  {
    // The inner block ends the context before the volume is closed and its extents are read.
    THangerWindowContext context(volume);
    drawn = cut.DrawSectionOnView(context, *cut.settings);
  }
  volume.EndDraw();
  const T3DBox& box = volume.GetExtents();
  if (!drawn || IsBoxEmpty(box))
    return false;
  // The drawing origin of the context is not the cut's.
  T2DPoint o;
  // Elements 12 and 13 hold the translation of the current matrix. With an origin at x = 100, a
  // box starting at 130 gives an extent starting at 30.
  if (TViewState* view = dc->GetViewState())
    o = {view->GetCurrentMatrix().m[12], view->GetCurrentMatrix().m[13]};
  extent = T2DRect(box.min.x - o.x, box.min.y - o.y, box.max.x - o.x, box.max.y - o.y);
  return true;
}

TConcreteSection* TPosSection::GetSection()
{
  return Member ? Member->GetConcreteSection() : nullptr;
}

double TPosSection::GetMemberSectionAngle()
{
  return Member ? Member->GetSectionAngle() : 0.0;
}

bool TPosSection::IsMemberPillar()
{
  return Member && Member->IsPillar();
}

// The positions stay with the member, which is asked for rods first and stirrups second; the 1
// says just that there is a member.
int TPosSection::GetRodPositionsAt(double abscissa, int)
{
  if (!Member)
    return 0;
  Member->GetRodPositionsAt(abscissa, true, false);
  Member->PrepareSectionStirrupsAt(abscissa);
  return 1;
}
