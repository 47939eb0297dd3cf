/*
 * Derives a concrete's stresses, strengths and moduli from Rck or fck, and stores, copies and
 * names the result. SetRck and SetFck set both strengths first and then run the two Compute
 * methods, which read them. The getters answer with the stored values unless a design-code rule is
 * passed, in which case the rule answers. Loading fills a temporary concrete and takes over its
 * values only after they have been checked.
 */
#include "materials/Concrete.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "materials/Reinforcement.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TConcrete, TCatElement, 1)

namespace {

// Manager-4 files from this date on hold the second fck value.
constexpr int kFckCopyFrom = 0x050525;
// fck of the cylinder from Rck of the cube.
constexpr double kCylinderToCube = 0.83;

} // namespace

std::string IConcreteMaterialRule::GetName(const TConcrete& concrete) const
{
  return concrete.GetName();
}

double IConcreteMaterialRule::GetFctm(const TConcrete& concrete) const
{
  // The default bodies read the stored field directly. Calling concrete.GetFctm(this) here would
  // come straight back to this method without end, and the same holds for an override.
  return concrete.m_fctm;
}

double IConcreteMaterialRule::GetFcfm(const TConcrete& concrete) const
{
  return 1.2 * concrete.m_fctm;
}

double IConcreteMaterialRule::GetThirdTensileValue(const TConcrete& concrete) const
{
  // Computed from Rck on each call and not stored: Rck 30 gives 9.655 / 28, about 0.345 MPa.
  return std::pow(concrete.m_rck, 2.0 / 3.0) / 28 * 1e6;
}

double IConcreteMaterialRule::GetTauRd(const TConcrete& concrete) const
{
  return concrete.m_tauRd;
}

double IConcreteMaterialRule::GetModulusValue(const TConcrete& concrete, int index) const
{
  return concrete.m_modulus[index];
}

double IConcreteMaterialRule::GetE(const TConcrete& concrete) const
{
  return concrete.m_e;
}

double IConcreteMaterialRule::GetGammaC() const
{
  // A rule is not given the concrete here, so this default is 1.6 whatever gamma_c the concrete
  // itself holds.
  return 1.6;
}

TConcrete::TConcrete()
{
  SetRck(30);
  // Must follow SetRck, which sets the copy to 0.83 * 30 = 24.9 together with fck; only the copy
  // gets the rounded 25.
  m_fckCopy = 25;
}

TConcrete::TConcrete(double value, int isRck)
{
  if (isRck)
    SetRck(value);
  else
    SetFck(value);
}

void TConcrete::SetRck(double rck)
{
  m_rck = rck;
  m_fck = m_fckCopy = kCylinderToCube * rck;
  ComputeAllowableStresses();
  ComputeStrengthValues();
}

void TConcrete::SetFck(double fck)
{
  m_fck = m_fckCopy = fck;
  // The inverse of SetRck: fck 25 gives Rck 30.12. Rck has to be set before the Compute methods,
  // which take most of their values from it.
  m_rck = fck / kCylinderToCube;
  ComputeAllowableStresses();
  ComputeStrengthValues();
}

void TConcrete::SetGammaC(double value)
{
  // The floor of 0.1 keeps gamma_c positive, as GetFcd and GetFctd divide by it.
  m_gammaC = std::max(0.1, value);
}

void TConcrete::ComputeAllowableStresses()
{
  // Compression is negative, the two shear stresses positive. Rck 30 gives -9.75, 0.6 and about
  // 1.83 MPa, each scaled to Pa.
  m_allowable[0] = -(6 + (m_rck - 15) / 4) * 1e6;
  m_allowable[1] = (0.4 + (m_rck - 15) / 75) * 1e6;
  m_allowable[2] = (1.4 + (m_rck - 15) / 35) * 1e6;
  // An E given by the user survives a change of strength; otherwise Rck 30 gives about 31220 MPa.
  if (IsModulusComputed())
    m_e = 5700 * std::sqrt(m_rck) * 1e6;
}

void TConcrete::ComputeStrengthValues()
{
  // For Rck 30 and gamma_c 1.6: fctm is about 2.61 MPa, tauRd 0.25 * 0.7 * 2.61 / 1.6, about 0.285
  // MPa, and the moduli about 30.4 and 19.0 GPa. fctm comes first because tauRd reads it back
  // through GetFctm.
  m_fctm = 0.27 * std::pow(m_rck, 2.0 / 3.0) * 1e6;
  m_tauRd = 0.25 * (0.7 * GetFctm()) / GetGammaC();
  m_modulus[0] = 9.5 * std::cbrt(m_fck + 8) * 1e9;
  m_modulus[1] = m_modulus[0] / m_gammaC;
}

double TConcrete::GetFctm(const IConcreteMaterialRule* rule) const
{
  return rule ? rule->GetFctm(*this) : m_fctm;
}

double TConcrete::GetFcfm(const IConcreteMaterialRule* rule) const
{
  // The factor 1.2 also stands in the rule's default GetFcfm; change both together, or a default
  // rule would answer differently from no rule.
  return rule ? rule->GetFcfm(*this) : 1.2 * m_fctm;
}

double TConcrete::GetTauRd(const IConcreteMaterialRule* rule) const
{
  return rule ? rule->GetTauRd(*this) : m_tauRd;
}

double TConcrete::GetModulusValue(int index, const IConcreteMaterialRule* rule) const
{
  return rule ? rule->GetModulusValue(*this, index) : m_modulus[index];
}

double TConcrete::GetE(const IConcreteMaterialRule* rule) const
{
  return rule ? rule->GetE(*this) : m_e;
}

double TConcrete::GetGammaC(const IConcreteMaterialRule* rule) const
{
  return rule ? rule->GetGammaC() : m_gammaC;
}

std::string TConcrete::GetName() const
{
  // No rule is passed, so a rule's GetName may call this without being called back.
  return GetStyledName(kNameStyle);
}

std::string TConcrete::GetStyledName(int style, const IConcreteMaterialRule* rule) const
{
  if (style != 4 && style != 6)
    return TCatElement::GetName();
  if (rule)
    return rule->GetName(*this);
  char text[64];
  // An empty precision counts as zero, so the values are rounded to whole numbers: 24.9 and 30
  // give "C25/30".
  std::snprintf(text, sizeof text, "C%.lf/%.lf", m_fck, m_rck);
  return text;
}

int TConcrete::Notify(int code, int a, std::intptr_t b)
{
  if (code == 3 && (m_attribute & kCatElementChanged)) {
    // The flag is cleared before the users are updated, so a second notification with code 3 does
    // nothing here unless the element was changed again in between. The base class does not see
    // the handled case.
    m_attribute &= ~kCatElementChanged;
    UpdateMaterialUsers(*this);
    return 0;
  }
  return TCatElement::Notify(code, a, b);
}

void TConcrete::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TCatElement::Serialize(ar);
    // This order is the file format and must match the reads below; the fck copy stands last
    // because older files end before it.
    ar << m_rck << m_e << m_allowable[0] << m_allowable[1] << m_allowable[2] << m_gammaC << m_fck << m_fctm
       << m_tauRd << m_modulus[0] << m_modulus[1] << m_fckCopy;
    return;
  }
  // Reading into a temporary leaves this concrete untouched when the archive throws or a check
  // below fails.
  TConcrete read;
  read.TCatElement::Serialize(ar);
  ar >> read.m_rck >> read.m_e >> read.m_allowable[0] >> read.m_allowable[1] >> read.m_allowable[2] >>
      read.m_gammaC >> read.m_fck;
  // Stands in for the second fck value when the file is too old to hold one.
  read.m_fckCopy = read.m_fck;
  ar >> read.m_fctm >> read.m_tauRd >> read.m_modulus[0] >> read.m_modulus[1];
  if (GetClassFileVersion(kMaterialManagerNumber) >= kFckCopyFrom)
    ar >> read.m_fckCopy;
  // Has to come before the gamma_c test: a NaN compares false with everything and would pass "<=
  // 0".
  for (double v : {read.m_rck, read.m_e, read.m_allowable[0], read.m_allowable[1], read.m_allowable[2],
                   read.m_gammaC, read.m_fck, read.m_fctm, read.m_tauRd, read.m_modulus[0], read.m_modulus[1],
                   read.m_fckCopy})
    if (!std::isfinite(v))
      throw CArchiveException(CArchiveException::badData, "concrete record with a value that is not a number");
  // gamma_c divides the design strengths.
  if (read.m_gammaC <= 0)
    throw CArchiveException(CArchiveException::badData, "concrete record with a zero or negative gamma_c");
  CopyValues(read, 0);
  // CopyValues leaves the fck copy out, so the value read has to be taken over separately.
  m_fckCopy = read.m_fckCopy;
}

void TConcrete::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  // An element of another class hands over only what the base class copies; the concrete values
  // then stay as they are.
  const auto* concrete = dynamic_cast<const TConcrete*>(&other);
  if (!concrete)
    return;
  m_rck = concrete->m_rck;
  m_e = concrete->m_e;
  std::copy(std::begin(concrete->m_allowable), std::end(concrete->m_allowable), m_allowable);
  m_gammaC = concrete->m_gammaC;
  m_fck = concrete->m_fck;
  m_fctm = concrete->m_fctm;
  m_tauRd = concrete->m_tauRd;
  std::copy(std::begin(concrete->m_modulus), std::end(concrete->m_modulus), m_modulus);
}

namespace {
// Shared by all concretes, not kept per element.
const CRuntimeClass* g_pageClasses[2] = {nullptr, nullptr};
} // namespace

void SetConcretePageClass(int index, const CRuntimeClass* page)
{
  if (index == 0 || index == 1)
    g_pageClasses[index] = page;
}

const CRuntimeClass* TConcrete::GetPageClass(int index) const
{
  return index == 0 || index == 1 ? g_pageClasses[index] : nullptr;
}
