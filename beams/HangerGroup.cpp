/*
 * Keeps a run of equal stirrups on a concrete beam: loads and saves it, works out its steel areas
 * and places its stirrups along the beam. A loaded group knows its beam only by number until
 * ResolveOwner turns that into a pointer; until then lengths, section type and property come back
 * as 0, -1 and null. The beam's section type picks the catalogue and the group's index the
 * property, whose leg counts enter the area formulas. SHangerDef uses the same formulas with a
 * catalogue number of its own.
 */
#include "beams/HangerGroup.h"

#include <cmath>
#include <cstdlib>

#include "beams/ConcreteBeam.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "materials/CatalogueLinks.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelHangerProperty.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(THangerGroup, TEntity, 1)

namespace {

// acos(0.5) is a third of pi.
const double kPi = 3 * std::acos(0.5);
constexpr double kEpsilon = 1.1920928955078125e-7;

// Offsets after 2005-10-04; group flags after 2005-04-27.
constexpr int kEndOffsetFrom = 0x051004;
constexpr int kGroupFlagsFrom = 0x050427;

double ReadFinite(CArchive& ar)
{
  return ReadFiniteValue(ar, "stirrup group with a value that is not a number");
}

// trunc(v / s - eps) + 1, or false when a damaged spacing, offset or
// length would ask for more stirrups than a group can hold.
bool CountFor(double v, double s, int& n)
{
  // The epsilon keeps an exact multiple from counting one more: v = 1 and s = 0.25 give q just
  // under 4, so n = 4, not 5. The cast truncates toward zero, so v = 0 gives n = 1.
  const double q = v / s - kEpsilon;
  // The negated form also refuses a NaN, for which both comparisons are false. It must precede the
  // cast, since converting a double that int cannot hold is undefined.
  if (!(q > -kMaxStirrupsInGroup && q < kMaxStirrupsInGroup))
    return false;
  n = static_cast<int>(q) + 1;
  return true;
}

// The leg count of a property for a direction, capped when asked.
int Legs(const TSteelHangerProperty& property, int direction, int cap)
{
  int legs = static_cast<std::uint16_t>(direction ? property.m_verticalLegs : property.m_horizontalLegs);
  // A cap of 0 means no cap; zero legs stay zero under any cap.
  return cap > 0 && legs > cap ? cap : legs;
}

double AreaPerLength(const TSteelHangerProperty* property, std::int16_t diameter, double spacing,
                     int direction, bool capAtOne)
{
  if (!property)
    return 0;
  const int legs = Legs(*property, direction, capAtOne ? 1 : 0);
  if (spacing == 0)
    return 0;
  // With the diameter in millimetres, pi * d * d / 4 over a million is one leg in square metres.
  // Diameter 10 with 2 legs gives 200 * pi / 4000000, about 0.000157.
  const double area = double(int(diameter) * int(diameter) * legs) * kPi / 4000000;
  return area / (spacing / GetBaseUnitInverse(0));
}

double LegArea(const TSteelHangerProperty* property, std::int16_t diameter, int direction, bool capAtTwo)
{
  if (!property)
    return 0;
  const int legs = Legs(*property, direction, capAtTwo ? 2 : 0);
  const double u = GetBaseUnitInverse(0);
  // An area takes the length factor squared, whereas AreaPerLength leaves the area in square
  // metres and converts the spacing.
  return u * u * double(int(diameter) * int(diameter) * legs) * kPi / 4000000;
}

TSteelHangerProperty* PropertyAt(int catalogue, int index)
{
  THangerPropertyCatalogue* cat = GetHangerPropertyCatalogue(catalogue);
  // An index of -1, which a group without a property holds, ends here as null.
  if (!cat || index < 0 || index >= cat->GetItemCount())
    return nullptr;
  return dynamic_cast<TSteelHangerProperty*>(cat->GetElementAt(index));
}

// The mark after `text`: a number counts up, a letter steps to the next
// one; anything else (or 'z', 'Z') stays as it is.
std::string NextMark(const std::string& text)
{
  // Fewer than nine digits keep the sum within int. Leading zeros are lost: "007" becomes "8".
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 9)
    return std::to_string(std::atoi(text.c_str()) + 1);
  if (text.size() == 1) {
    const char c = text[0];
    if ((c >= 'a' && c < 'z') || (c >= 'A' && c < 'Z'))
      return std::string(1, char(c + 1));
  }
  return text;
}

bool NameTaken(const std::string& text, const THangerGroupList& list)
{
  // Null entries and nameless groups never block a mark.
  for (const THangerGroup* g : list)
    if (g && g->HasName() && g->GetName() == text)
      return true;
  return false;
}

} // namespace

double ReadFiniteValue(CArchive& ar, const char* what)
{
  double v = 0;
  ar >> v;
  if (!std::isfinite(v))
    throw CArchiveException(CArchiveException::badData, what);
  return v;
}

T3DPoint ReadFinitePoint(CArchive& ar, const char* what)
{
  T3DPoint p;
  p.x = ReadFiniteValue(ar, what);
  p.y = ReadFiniteValue(ar, what);
  p.z = ReadFiniteValue(ar, what);
  return p;
}

void WritePoint(CArchive& ar, const T3DPoint& p)
{
  ar << p.x << p.y << p.z;
}

std::int32_t ReadRecordCount(CArchive& ar, size_t bytesEach, const char* what)
{
  std::int32_t n = 0;
  ar >> n;
  // Dividing the bytes left avoids an overflow in n * bytesEach, and bytesEach must not be zero.
  // With 100 bytes left and 24 for each record, a count of 5 is refused because only 4 fit.
  if (n < 0 || size_t(n) > ar.Remaining() / bytesEach)
    throw CArchiveException(CArchiveException::badData, what);
  return n;
}

bool UnlinkFromConcreteBeams(TParameter& holder)
{
  if (!holder.HasBackLinkList())
    return false;
  // The loop runs over a copy, so a change to the holder's back-links by RemoveLink cannot disturb
  // it.
  const TParameterList holders = holder.GetBackLinks();
  for (TParameter* p : holders)
    if (dynamic_cast<TConcreteBeam*>(p))
      p->RemoveLink(&holder);
  return true;
}

int BeamFileVersion()
{
  return GetClassFileVersion(kMaterialManagerNumber);
}

THangerGroup::THangerGroup()
{
  Reset();
}

void THangerGroup::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TEntity::Serialize(ar);
    // The order here must match the reading below. The owner goes out as its number, since a
    // pointer means nothing in a file.
    ar << m_hangerIndex << std::int32_t(m_ownerBeam ? m_ownerBeam->GetId() : -1) << m_diameter << m_spacing
       << m_startOffset << m_endOffset << m_relStart << m_relEnd << m_groupFlags;
    return;
  }
  // Everything is read before anything is kept: the entity part too, into
  // a scratch group.
  const int version = BeamFileVersion();
  THangerGroup scratch;
  scratch.TEntity::Serialize(ar);
  std::int32_t index = 0, owner = -1, flags = 0;
  std::int16_t diameter = 0;
  ar >> index >> owner >> diameter;
  const double spacing = ReadFinite(ar);
  const double startOffset = ReadFinite(ar);
  // A file too old to hold the end offset leaves the group's present one in place.
  double endOffset = m_endOffset;
  if (version >= kEndOffsetFrom)
    endOffset = ReadFinite(ar);
  const double relStart = ReadFinite(ar);
  const double relEnd = ReadFinite(ar);
  if (spacing < 0)
    throw CArchiveException(CArchiveException::badData, "stirrup group with a negative spacing");
  if (version >= kGroupFlagsFrom) {
    ar >> flags;
  } else {
    std::int32_t list = 0, secondary = 0;
    ar >> list >> secondary;
    // Older files hold the two indices as separate integers: list 2 and secondary 3 pack to
    // 0x0302. The layout flags become 0, so such a group is laid out centred.
    flags = (list & 0xFF) | ((secondary & 0xFF) << 8);
  }
  // From here on nothing is read, so a record refused above has changed nothing. An entity field
  // is kept only if it is copied in this block.
  m_colour = scratch.m_colour;
  m_lineType = scratch.m_lineType;
  TEntity::m_flags = scratch.TEntity::m_flags;
  m_index = scratch.m_index;
  TEntity::m_owner = scratch.TEntity::m_owner;
  m_pendingOwnerId = scratch.m_pendingOwnerId;
  m_name = std::move(scratch.m_name);
  m_hangerIndex = index;
  m_ownerBeam = nullptr;
  m_pendingOwner = owner;
  m_diameter = diameter;
  m_spacing = spacing;
  m_startOffset = startOffset;
  m_endOffset = endOffset;
  m_relStart = relStart;
  m_relEnd = relEnd;
  m_groupFlags = flags;
}

void THangerGroup::ResolveOwner(TConcreteBeam* fallback)
{
  const int number = m_pendingOwner;
  if (number == -1)
    return;
  // The number is used up even when no beam matches, so a second call returns early and leaves the
  // owner alone.
  m_pendingOwner = -1;
  m_ownerBeam = nullptr;
  if (ICadDocument* doc = GetGlobalDocument())
    if (TPart* root = doc->GetRootPart())
      if (TEntityMap* map = root->GetEntityMap()) {
        const auto it = map->find(number);
        if (it != map->end())
          m_ownerBeam = dynamic_cast<TConcreteBeam*>(it->second);
      }
  if (!m_ownerBeam && fallback && fallback->GetId() == number)
    m_ownerBeam = fallback;
}

int THangerGroup::Notify(int code, int a, std::intptr_t b)
{
  OnCatalogueChange(code, a, b);
  if (code == 5)
    ResolveOwner(nullptr);
  if (code == 3 && m_ownerBeam)
    m_ownerBeam->NotifyConnectedBeams(1);
  return TEntity::Notify(code, a, b);
}

int THangerGroup::SaveLinks(TCommandJournal*)
{
  UnlinkFromConcreteBeams(*this);
  return 1;
}

int& THangerGroup::GetSelectionRef(int catalogue)
{
  return HangerGroupCatalogueLinks().IndexRef(catalogue, m_hangerIndex);
}

const std::vector<CElementCatalogue*>& THangerGroup::GetCatalogues() const
{
  return HangerGroupCatalogueLinks().GetCatalogues();
}

const std::vector<const CRuntimeClass*>& THangerGroup::GetElementClasses() const
{
  return HangerGroupCatalogueLinks().GetElementClasses();
}

THangerScheduleGroup THangerGroup::GetScheduleGroup() const
{
  THangerScheduleGroup group;
  group.mark = HasName() ? GetName() : std::string();
  group.diameter = m_diameter;
  group.spacing = m_spacing;
  return group;
}

void THangerGroup::SetRange(double relStart, double relEnd)
{
  m_relStart = relStart;
  m_relEnd = relEnd;
}

double THangerGroup::GetStartAbscissa() const
{
  return m_ownerBeam ? m_ownerBeam->GetLength() * m_relStart : 0.0;
}

double THangerGroup::GetEndAbscissa() const
{
  return m_ownerBeam ? m_ownerBeam->GetLength() * m_relEnd : 0.0;
}

THangerGroupList* THangerGroup::GetOwnerList() const
{
  if (!m_ownerBeam)
    return nullptr;
  auto& lists = m_ownerBeam->GetHangerGroupLists();
  const int i = GetListIndex();
  // The list index is masked to 0..255 and cannot be negative, so only the upper bound needs a
  // test.
  return i < int(lists.size()) ? lists[size_t(i)].get() : nullptr;
}

void THangerGroup::Reset()
{
  m_diameter = 0;
  m_spacing = m_startOffset = m_endOffset = 0.0;
  // The constructor also comes through here, with no owner yet, so the type is -1 and the index is
  // cleared. The range, the flags and the owner are left as they are.
  const int type = GetSectionTypeCode();
  if (type >= 0 && type < 21)
    SetSelection(type, m_hangerIndex, 1);
  else
    m_hangerIndex = -1;
}

int SectionTypeCodeOf(const TConcreteBeam* beam)
{
  const TSection* section = beam ? beam->GetSection() : nullptr;
  const TRegion* region = section ? section->GetRegion() : nullptr;
  return region ? region->GetTypeCode() : -1;
}

int THangerGroup::GetSectionTypeCode() const
{
  return SectionTypeCodeOf(m_ownerBeam);
}

TSteelHangerProperty* THangerGroup::GetHangerProperty() const
{
  if (!m_ownerBeam)
    return nullptr;
  // The section type code serves as the catalogue number.
  return PropertyAt(GetSectionTypeCode(), m_hangerIndex);
}

double THangerGroup::GetAreaPerLength(int direction, bool capAtOne) const
{
  return AreaPerLength(GetHangerProperty(), m_diameter, m_spacing, direction, capAtOne);
}

double THangerGroup::GetLegArea(int direction, bool capAtTwo) const
{
  return LegArea(GetHangerProperty(), m_diameter, direction, capAtTwo);
}

// Fills `out` with distances from the beam's start. Each refusal comes before the first push, so
// false means an empty list. With both series set the result is not in ascending order: the second
// series runs backwards from the end and a middle stirrup comes last.
bool THangerGroup::ComputeStirrupAbscissas(std::vector<double>& out) const
{
  out.clear();
  // Without a beam there is no length to lay out, nor supports to step past.
  if (!m_ownerBeam)
    return false;
  const double xs = GetStartAbscissa(), xe = GetEndAbscissa();
  const double L = xe - xs, s = m_spacing;
  // Also refuses a NaN spacing, and keeps CountFor from dividing by zero.
  if (!(s > 0))
    return false;
  const unsigned f = GetLayoutFlags();
  int n = 0;
  if (!CountFor(L, s, n))
    return false;
  if (!(f & hlAnchored)) {
    // Half of what the n - 1 spaces leave over goes to each end. With L = 1 and s = 0.3, n is 4
    // and off is 0.05, so the stirrups stand at 0.05, 0.35, 0.65 and 0.95 from xs.
    double off = (L - (n - 1) * s) / 2;
    // The epsilon in CountFor can leave a remainder slightly above s; then one more stirrup fits
    // and off drops to nearly zero.
    if (s / 2 < off) {
      ++n;
      off = (L - (n - 1) * s) / 2;
    }
    for (int i = 0; i < n; ++i)
      out.push_back(xs + off + i * s);
    return !out.empty();
  }
  // a is added to xs and b to xe, so the end offset enters negated: offsets of 0.05 and 0.1 give
  // xs + 0.05 and xe - 0.1.
  double a = m_startOffset, b = -m_endOffset;
  if (f & hlAddSupport) {
    if (GetSecondaryIndex() == 0)
      a += m_ownerBeam->GetEndZone(0).SupportLength;
    const THangerGroupList* list = GetOwnerList();
    if (list && GetSecondaryIndex() == int(list->size()) - 1)
      b += m_ownerBeam->GetEndZone(1).SupportLength;
  }
  if ((f & hlFromStart) && (f & hlFromEnd)) {
    int ns = 0, ne = 0;
    // Each series fills its own half of the stretch, less its offset, so the two do not run
    // through each other.
    if (!CountFor(L / 2 - a, s, ns) || !CountFor(L / 2 + b, s, ne))
      return false;
    for (int j = 0; j < ns; ++j)
      out.push_back(xs + a + j * s);
    for (int k = 0; k < ne; ++k)
      out.push_back(xe + b - k * s);
    const double c = L - a + b;
    // c less the spaces already used is the gap between the two series. With L = 2, s = 0.35 and
    // no offsets, they stop at 0.7 and 1.3; the gap of 0.6 exceeds 0.3675, so one stirrup is added
    // at 1.0. The 5 percent margin spares an extra stirrup for a gap barely over s.
    if (1.05 * s < c - (ns + ne - 2) * s)
      out.push_back(xs + a + c / 2);
  } else if (f & hlFromStart) {
    if (!CountFor(L - a + b, s, n))
      return false;
    for (int l = 0; l < n; ++l)
      out.push_back(xs + a + l * s);
  } else if (f & hlFromEnd) {
    if (!CountFor(L - a + b, s, n))
      return false;
    for (int m = 0; m < n; ++m)
      out.push_back(xe + b - m * s);
  }
  // Anchored groups with neither series flag arrive here with nothing placed and give false.
  return !out.empty();
}

THangerGroup* THangerGroup::CreateCopyFor(TConcreteBeam* beam) const
{
  // The type comes from this group's beam, not from the target beam. Outside 0..20 the copy keeps
  // the index -1 its constructor gave it.
  const int type = GetSectionTypeCode();
  auto* copy = new THangerGroup;
  copy->m_diameter = m_diameter;
  copy->m_spacing = m_spacing;
  copy->m_startOffset = m_startOffset;
  copy->m_endOffset = m_endOffset;
  copy->m_relStart = m_relStart;
  copy->m_relEnd = m_relEnd;
  copy->m_groupFlags = m_groupFlags;
  // Of the entity's own fields only the name is carried over.
  if (HasName())
    copy->SetName(GetName());
  copy->SetOwnerBeam(beam);
  if (type >= 0 && type < 21)
    copy->SetSelection(type, m_hangerIndex, 1);
  return copy;
}

// Steps the mark until it is free. With "y" and "z" taken, "y" steps to "z", which cannot step, so
// the number goes on the original text and gives "y1". The list is finite, so the search ends.
std::string THangerGroup::MakeUniqueName(const std::string& text, const THangerGroupList& list)
{
  std::string name = text;
  while (NameTaken(name, list)) {
    const std::string next = NextMark(name);
    if (next == name) {
      // A mark that does not step: the smallest number that makes it unique.
      for (int k = 1;; ++k)
        if (!NameTaken(text + std::to_string(k), list))
          return text + std::to_string(k);
    }
    name = next;
  }
  return name;
}

void SHangerDef::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << m_stored << m_diameter << m_spacing << m_catalogue << m_index;
    return;
  }
  std::int32_t stored = 0, catalogue = -1, index = -1;
  std::int16_t diameter = 0;
  ar >> stored >> diameter;
  // This read can throw, so the members are assigned only after the whole record is in.
  const double spacing = ReadFinite(ar);
  ar >> catalogue >> index;
  m_stored = stored;
  m_diameter = diameter;
  m_spacing = spacing;
  m_catalogue = catalogue;
  m_index = index;
}

TSteelHangerProperty* SHangerDef::GetHangerProperty() const
{
  // A catalogue of -1 marks a definition with no property; its areas are then 0.
  return m_catalogue == -1 ? nullptr : PropertyAt(m_catalogue, m_index);
}

double SHangerDef::GetAreaPerLength(int direction, bool capAtOne) const
{
  return AreaPerLength(GetHangerProperty(), m_diameter, m_spacing, direction, capAtOne);
}

double SHangerDef::GetLegArea(int direction, bool capAtTwo) const
{
  return LegArea(GetHangerProperty(), m_diameter, direction, capAtTwo);
}

namespace {
// Shared by all groups; while it is null, FindPlaneHanger answers null.
TPlaneHangerFinder g_planeHangerFinder = nullptr;
}

void SetPlaneHangerFinder(TPlaneHangerFinder finder)
{
  g_planeHangerFinder = finder;
}

TEntity* THangerGroup::FindPlaneHanger(TPart* part) const
{
  return g_planeHangerFinder ? g_planeHangerFinder(*this, part) : nullptr;
}
