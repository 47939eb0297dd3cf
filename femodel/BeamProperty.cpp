/*
 * Keeps a beam property's section and material values and makes a TSection from them when one is
 * first asked for. GetSection keeps what it builds until Set, CopyFrom, ReleaseSection or Reset
 * drops it, or SetSection or a load replaces it, and pointers handed out earlier end there.
 * SetSection works the other way and takes the dimensions of a given section into the values. The
 * area and inertia getters look at the values first and turn to the section only for a zero.
 */
#include "femodel/BeamProperty.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "femodel/Beam.h"
#include "femodel/FemClassManager.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "foundation/ClassManager.h"
#include "foundation/SectionProps.h"
#include "platform/core/Archive.h"
#include "sections/HollowRegions.h"
#include "sections/ILTRegions.h"
#include "sections/LippedRegions.h"
#include "sections/PolygonalRegions.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

IMPLEMENT_SERIAL(TBeamProperty, TCatElement, 1)

namespace {

// Turns the region's outline so that its recorded principal-axis angle
// becomes `angle`.
void TurnRegionTo(TRegion& region, double angle)
{
  TPolygonArray* outline = region.GetOutline();
  // Only the difference is turned: a region recorded at 0.2 and wanted at 0.5 turns by 0.3.
  // Recording the new angle afterwards makes a second call with the same angle do nothing.
  const double d = angle - region.GetPropertyBlock()[TSectionProps::Angle];
  if (d == 0 || !outline || outline->empty())
    return;
  // A copy of the block carries the difference to RotatePolygons, so the region's own block is not
  // disturbed.
  TSectionProps turn = region.GetPropertyBlock();
  turn[TSectionProps::Angle] = d;
  RotatePolygons(*outline, turn);
  region.SetPrincipalAxisAngle(angle);
}

// Indexed by element type. Types 3 and 6 share a name, so a name cannot be turned back into a
// type.
const char* const kElementTypeNames[10] = {"Nullo",    "Spring/damper", "Cavo",   "Trave", "Cutoff",
                                           "Contatto", "Trave",         "Utente", "Pipe",  "Connection"};

// Null for a type without a region class here: 0, 14 and whatever lies above 18.
const CRuntimeClass* RegionClassOf(int type)
{
  switch (type) {
  case 1:
    return RUNTIME_CLASS(TCircularSolidRegion);
  case 2:
    return RUNTIME_CLASS(TCircularHollowRegion);
  case 3:
    return RUNTIME_CLASS(TRectSolidRegion);
  case 4:
    return RUNTIME_CLASS(TRectHollowRegion);
  case 5:
    return RUNTIME_CLASS(TSimplexCRegion);
  case 6:
    return RUNTIME_CLASS(TSimplexTRegion);
  case 7:
    return RUNTIME_CLASS(TSimplexLRegion);
  case 8:
    return RUNTIME_CLASS(TLipChannelRegion);
  case 9:
    return RUNTIME_CLASS(TTopHatChannelRegion);
  case 10:
    return RUNTIME_CLASS(TIRegion);
  case 11:
    return RUNTIME_CLASS(TTRegion);
  case 12:
    return RUNTIME_CLASS(TZRegion);
  case 13:
    return RUNTIME_CLASS(TCruciformRegion);
  case 15:
    return RUNTIME_CLASS(TTrapezoidSolidRegion);
  case 16:
    return RUNTIME_CLASS(TTrapezoidHollowRegion);
  case 17:
    return RUNTIME_CLASS(TTriangleSolidRegion);
  case 18:
    return RUNTIME_CLASS(TTriangleHollowRegion);
  default:
    return nullptr;
  }
}

} // namespace

// Meant to run once on a record: for type 4 a second call would take the zero written to entry 13
// for the flange thickness. The array must reach entry 15 for that type.
void ToPropertyDimensions(int sectionType, double* section)
{
  if (sectionType != 3 && sectionType != 4)
    return;
  // All four are read before anything is written, because the results go back into the same
  // entries.
  double depth = section[11], width = section[12];
  const double flanges = section[13], webs = section[14];
  // I11 = B D^3 / 12 with D along axis 2; the record's inertias, when it
  // has them, say which way round its rectangle stands.
  const double i11 = section[1], i22 = section[2];
  // For depth 300 and width 200, upright is 4.5e8 and lying 2e8. A record with I11 = 2e8 and I22 =
  // 4.5e8 describes the lying rectangle, so the two are exchanged. Both inertias must agree on it;
  // otherwise the dimensions stay as given.
  if (sectionType == 3 && i11 > 0 && i22 > 0 && depth > 0 && width > 0 && depth != width) {
    const double upright = width * depth * depth * depth / 12, lying = depth * width * width * width / 12;
    if (std::fabs(i11 - lying) < std::fabs(i11 - upright) &&
        std::fabs(i22 - upright) < std::fabs(i22 - lying))
      std::swap(depth, width);
  }
  section[11] = width;
  section[12] = depth;
  // A hollow rectangle of depth 300, width 200, flanges 10 and webs 8 ends with 200, 300, 0, 10, 8
  // in entries 11 to 15.
  if (sectionType == 4) {
    section[13] = 0.0;
    section[14] = flanges;
    section[15] = webs;
  }
}

std::string GetElementTypeName(int type)
{
  return type >= 0 && type < 10 ? kElementTypeNames[type] : std::string();
}

TBeamProperty::TBeamProperty()
{
  Reset();
}

// The base part is default-constructed, not copied from `other`; only what CopyFrom handles comes
// over.
TBeamProperty::TBeamProperty(const TBeamProperty& other) : TCatElement()
{
  Reset();
  CopyFrom(other);
}

TBeamProperty::~TBeamProperty() = default;

void TBeamProperty::Reset()
{
  m_colour = 255;
  m_attribute = 6;
  m_index = -1;
  m_section.reset();
  m_elementType = m_sectionType = m_sectionOption = 0;
  std::memset(m_values, 0, sizeof m_values);
  std::memset(m_material, 0, sizeof m_material);
}

void TBeamProperty::CopyFrom(const TBeamProperty& other)
{
  // Without this test, assigning a property to itself would lose its index and its section.
  if (&other == this)
    return;
  m_index = -1;
  m_colour = other.m_colour;
  m_attribute = other.m_attribute;
  // The section is not shared or cloned; GetSection makes a new one from the copied values when it
  // is needed.
  m_section.reset();
  m_elementType = other.m_elementType;
  m_sectionType = other.m_sectionType;
  m_sectionOption = other.m_sectionOption;
  std::memcpy(m_values, other.m_values, sizeof m_values);
  std::memcpy(m_material, other.m_material, sizeof m_material);
}

void TBeamProperty::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  // From another kind of catalogue element only the base part is taken.
  if (const auto* o = dynamic_cast<const TBeamProperty*>(&other))
    CopyFrom(*o);
}

// The arrays must hold as many doubles as m_values and m_material. The old section is dropped
// because it was made from the previous values.
TBeamProperty& TBeamProperty::Set(const double* sectionValues, const double* materialValues, int sectionType,
                                  int option, int elementType)
{
  std::memcpy(m_values, sectionValues, sizeof m_values);
  std::memcpy(m_material, materialValues, sizeof m_material);
  m_sectionType = sectionType;
  m_sectionOption = option;
  m_elementType = elementType;
  m_section.reset();
  return *this;
}

TBeamProperty& TBeamProperty::Assign(const TBeamProperty& other)
{
  CopyFrom(other);
  return *this;
}

// Values are compared by absolute difference. The section option, colour, attribute and index do
// not count, so properties differing only in those are the same here.
bool TBeamProperty::Differs(const TBeamProperty& other) const
{
  if (m_elementType != other.m_elementType || m_sectionType != other.m_sectionType)
    return true;
  for (int i = 0; i < kSectionValueCount; ++i)
    if (std::fabs(m_values[i] - other.m_values[i]) >= kPropertyTolerance)
      return true;
  for (int i = 0; i < kMaterialValueCount; ++i)
    if (std::fabs(m_material[i] - other.m_material[i]) >= kPropertyTolerance)
      return true;
  return false;
}

void TBeamProperty::ReleaseSection()
{
  m_section.reset();
}

void TBeamProperty::Update()
{
  if (!HasLinkList())
    return;
  for (TParameter* linked : GetLinks())
    if (auto* beam = dynamic_cast<TBeam*>(linked))
      beam->GetProperty();
}

void TBeamProperty::Serialize(CArchive& ar)
{
  TCatElement::Serialize(ar);
  if (ar.IsStoring()) {
    ar << std::int32_t(m_elementType) << std::int32_t(m_sectionType) << std::int32_t(m_sectionOption);
    ar.Write(m_values, sizeof m_values);
    ar.Write(m_material, sizeof m_material);
    // The flag tells the reader whether a section object follows.
    ar << std::int32_t(m_index) << std::int32_t(m_section ? 1 : 0);
    if (m_section)
      WriteObjectById(ar, *m_section);
    return;
  }
  const int version = GetFemFileVersion();
  // Everything is read into locals and handed over at the end, so a read that throws leaves these
  // members as they were. The option starts from the present one, which stays for files too old to
  // hold it.
  std::int32_t elementType, sectionType, option = m_sectionOption, index, hasSection;
  double values[kSectionValueCount];
  double material[kMaterialValueCount];
  // Older files hold only seven material values; the entries after them keep what the property has
  // now.
  std::memcpy(material, m_material, sizeof material);
  ar >> elementType >> sectionType;
  if (version >= kPropertyOptionFrom)
    ar >> option;
  ar.Read(values, sizeof values);
  ar.Read(material, version >= kPropertyNineMaterialsFrom ? sizeof material : 7 * sizeof(double));
  ar >> index >> hasSection;
  std::unique_ptr<TSection> section;
  if (hasSection)
    section = ReadObjectById<TSection>(ar, RUNTIME_CLASS(TSection));
  m_elementType = elementType;
  m_sectionType = sectionType;
  m_sectionOption = option;
  std::memcpy(m_values, values, sizeof values);
  std::memcpy(m_material, material, sizeof material);
  m_index = index;
  m_section = std::move(section);
  TRegion* region = m_section ? m_section->GetRegion() : nullptr;
  // The turn must come before BuildSolids, so that the solids are made from the turned outline. A
  // region already recorded at the angle is left alone.
  if (region && region->GetCompositionType() > 0 && m_values[10] != 0)
    TurnRegionTo(*region, m_values[10]);
  if (region)
    m_section->BuildSolids();
}

// True only when the type itself is replaced. A false return can still come with a class: type 10
// gives its own class and false, so callers must look at outClass as well.
bool TBeamProperty::MapSectionType(int type, int& outType, const CRuntimeClass*& outClass) const
{
  outType = type;
  outClass = nullptr;
  const bool dimensioned = m_values[13] != 0.0 && m_values[16] != 0.0;
  // These three need both values 13 and 16. Type 11 with value 13 at zero becomes type 6 with that
  // type's class; with both present it gets no class, and no region is made from here.
  if (type == 8 || type == 9 || type == 11) {
    if (dimensioned)
      return false;
    outType = type == 11 ? 6 : 5;
    outClass = RegionClassOf(outType);
    return true;
  }
  if (type == 14 || type > 18 || type < 1)
    return false;
  outClass = RegionClassOf(type);
  return false;
}

std::unique_ptr<TRegion> TBeamProperty::CreateSectionRegion()
{
  int type = m_sectionType;
  const CRuntimeClass* cls = nullptr;
  // The replaced type is kept in the property, so later calls and a save see the simpler one.
  if (MapSectionType(m_sectionType, type, cls))
    m_sectionType = type;
  if (!cls)
    return nullptr;
  std::unique_ptr<CObject> object(cls->CreateObject());
  auto* region = dynamic_cast<TRegion*>(object.get());
  if (!region)
    return nullptr;
  // The first pointer gives up the object only after the cast has succeeded; an object of another
  // class is deleted on return.
  object.release();
  return std::unique_ptr<TRegion>(region);
}

// Both callers run this before BuildSolids. The property's figures replace those the section
// carries.
void TBeamProperty::ApplyValuesToSection(TSection& section) const
{
  section.SetArea(m_values[0]);
  section.SetI11(m_values[1]);
  section.SetI22(m_values[2]);
  section.SetTorsionConstant(m_values[3]);
  section.SetEntry15(m_values[8]);
  section.SetEntry16(m_values[9]);
  section.SetPrincipalAxisAngle(m_values[10]);
}

TSection* TBeamProperty::GetSection()
{
  if (m_section)
    return m_section.get();
  std::unique_ptr<TRegion> region;
  TFilterFem* filter = GetCurrentFilterFem();
  // Without a filter, or with type 0, the section is still made, only without a region, and
  // carries just the property's figures.
  if (m_sectionType != 0 && filter)
    region = filter->CreateSectionRegion(*this, m_values, m_sectionOption);
  if (region)
    TurnRegionTo(*region, m_values[10]);
  // Noted now because the region is moved away below and its pointer is then empty.
  const bool hasRegion = region != nullptr;
  TModelFem* model = GetCurrentModelFem();
  std::unique_ptr<TSection> section =
      model ? model->CreateSection(m_sectionType, std::move(region), m_material[0], kNoForcedMaterial)
            : std::make_unique<TSection>(std::move(region));
  ApplyValuesToSection(*section);
  if (hasRegion && section->GetRegion())
    section->BuildSolids();
  m_section = std::move(section);
  return m_section.get();
}

// With null the section already held is used again. A section without a region returns 0 and
// leaves the values alone, though by then it has replaced the old one.
int TBeamProperty::SetSection(const TSection* section)
{
  if (section)
    m_section = section->Clone();
  if (!m_section || !m_section->GetRegion())
    return 0;
  // Shifted by one, so d[1] is the region's dimension 0.
  double d[7] = {};
  for (int i = 1; i <= 6; ++i)
    d[i] = m_section->GetRegion()->GetDimension(i - 1);
  // Types that fill fewer entries, or none in the switch, must not keep dimensions of an earlier
  // section.
  for (int i = 11; i <= 16; ++i)
    m_values[i] = 0.0;
  double* v = m_values;
  switch (m_sectionType) {
  case 1:
    v[11] = d[1];
    break;
  case 2:
    v[11] = d[1];
    v[14] = d[3];
    break;
  case 3:
    v[11] = d[2];
    v[12] = d[1];
    break;
  case 4:
  case 7:
    v[11] = d[2];
    v[12] = d[1];
    v[14] = d[3];
    v[15] = d[4];
    break;
  case 5:
  case 6:
  case 19:
  case 20:
    v[11] = d[1];
    v[12] = d[2];
    v[14] = d[3];
    v[15] = d[4];
    break;
  case 8:
  case 9:
  case 11:
    v[11] = d[2];
    v[12] = d[1];
    v[13] = d[6];
    v[14] = d[3];
    v[15] = d[4];
    v[16] = d[5];
    break;
  // Region dimensions 300, 150, 10, 8, 12, 200 become 150, 200, 300, 10, 8, 12 in values 11 to 16.
  case 10:
  case 12:
    v[11] = d[2];
    v[12] = d[6];
    v[13] = d[1];
    v[14] = d[3];
    v[15] = d[4];
    v[16] = d[5];
    break;
  default:
    break;
  }
  // Only the dimensions come from the section; its area, inertias and angle are set from the
  // property's own values.
  ApplyValuesToSection(*m_section);
  m_section->BuildSolids();
  return 1;
}

// Does not make a section: without one, or without a region, nothing happens.
void TBeamProperty::RebuildSectionSolids()
{
  if (m_section && m_section->GetRegion())
    m_section->BuildSolids();
}

namespace {
// Zero stands for a value not given. Asking the section may build it on the spot, so a getter can
// change the property and is not const.
double ValueOrSection(TBeamProperty& p, int i, double (TSection::*get)() const)
{
  if (p.m_values[i] != 0.0)
    return p.m_values[i];
  TSection* s = p.GetSection();
  return s ? (s->*get)() : 0.0;
}
} // namespace

double TBeamProperty::GetArea()
{
  return ValueOrSection(*this, 0, &TSection::GetArea);
}
double TBeamProperty::GetInertia1()
{
  return ValueOrSection(*this, 1, &TSection::GetI11);
}
double TBeamProperty::GetInertia2()
{
  return ValueOrSection(*this, 2, &TSection::GetI22);
}
double TBeamProperty::GetTorsionConstant()
{
  return ValueOrSection(*this, 3, &TSection::GetTorsionConstant);
}
