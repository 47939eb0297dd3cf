/*
 * Keeps the strength values of a reinforcing steel, turns a strain into a stress from them, and
 * saves and loads them. A load goes into a scratch element, supplies what older files lack, checks
 * the numbers and only then copies them over. When an edit is confirmed through Notify, an
 * installed handler is called for each parameter linked to the steel.
 */
#include "materials/Reinforcement.h"

#include <cmath>

#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "materials/Concrete.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TReinforcement, TCatElement, 1)

namespace {

// Files of manager 4 older than these dates lack the smooth-bar switch and
// the alternative factor.
constexpr int kSmoothBarsFrom = 0x050525;
constexpr int kAlternativeFactorFrom = 0x090114;
// Older files tell smooth bars by their allowable stress.
constexpr double kSmoothBarMaxStress = 3.75e8;

TMaterialUserUpdate g_userUpdate = nullptr;

} // namespace

void SetMaterialUserUpdate(TMaterialUserUpdate update)
{
  g_userUpdate = update;
}

void UpdateMaterialUsers(TParameter& element)
{
  if (!g_userUpdate || !element.HasLinkList())
    return;
  // The handler may change links: walk a copy.
  const TParameterList users = element.GetLinks();
  for (TParameter* user : users)
    g_userUpdate(user);
}

TReinforcement::TReinforcement() = default;

TReinforcement::TReinforcement(double sigmaAdm, double fyk, double ftk, double a5, double n)
{
  Init(sigmaAdm, fyk, ftk, a5, n);
}

void TReinforcement::Init(double sigmaAdm, double fyk, double ftk, double a5, double n)
{
  // The elastic modulus, gamma_s and the alternative factor are not set here and keep their
  // earlier values.
  m_sigmaAdm = sigmaAdm;
  m_fyk = fyk;
  m_ftk = ftk;
  m_a5 = a5;
  m_n = n;
  m_smoothBars = 0;
}

void TReinforcement::SetAllowableStress(double value)
{
  if (value != 0)
    m_sigmaAdm = value;
}

double TReinforcement::GetStress(double strain, int alternative) const
{
  const double unit = GetBaseUnitInverse(5);
  double plateau, limit;
  if (alternative) {
    plateau = m_fyk / m_alternativeFactor * unit;
    limit = m_fyk / m_alternativeFactor / m_es;
  } else {
    plateau = GetFyd() * unit;
    limit = GetYieldStrain();
  }
  if (std::fabs(strain) > limit)
    return plateau;
  return strain * plateau / limit;
}

int TReinforcement::Notify(int code, int a, std::intptr_t b)
{
  if (code == 3 && (m_attribute & kCatElementChanged)) {
    // Cleared before the users are updated, so a code 3 sent back during the update goes to the
    // base class instead of starting it again.
    m_attribute &= ~kCatElementChanged;
    UpdateMaterialUsers(*this);
    return 0;
  }
  return TCatElement::Notify(code, a, b);
}

void TReinforcement::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TCatElement::Serialize(ar);
    ar << m_es << m_n << m_sigmaAdm << m_fyk << m_ftk << m_gammaS << m_a5
       << static_cast<std::int32_t>(m_smoothBars) << m_alternativeFactor;
    return;
  }
  // Read into a scratch element so that a refused record changes nothing.
  TReinforcement read;
  read.TCatElement::Serialize(ar);
  ar >> read.m_es >> read.m_n >> read.m_sigmaAdm >> read.m_fyk >> read.m_ftk >> read.m_gammaS >> read.m_a5;
  const int version = GetClassFileVersion(kMaterialManagerNumber);
  if (version >= kSmoothBarsFrom) {
    std::int32_t smooth;
    ar >> smooth;
    read.m_smoothBars = smooth;
  } else {
    // An allowable stress of 255e6 is not above 3.75e8, so such an old record becomes smooth bars.
    read.m_smoothBars = read.m_sigmaAdm <= kSmoothBarMaxStress ? 1 : 0;
  }
  if (version >= kAlternativeFactorFrom)
    ar >> read.m_alternativeFactor;
  // Must come before the sign test below, which a NaN would pass because every ordered comparison
  // with it is false.
  for (double v : {read.m_es, read.m_n, read.m_sigmaAdm, read.m_fyk, read.m_ftk, read.m_gammaS, read.m_a5,
                   read.m_alternativeFactor})
    if (!std::isfinite(v))
      throw CArchiveException(CArchiveException::badData, "steel record with a value that is not a number");
  // They divide the strengths of the stress law.
  if (read.m_es <= 0 || read.m_gammaS <= 0 || read.m_alternativeFactor <= 0)
    throw CArchiveException(CArchiveException::badData, "steel record with a zero or negative modulus or factor");
  CopyValues(read, 0);
}

void TReinforcement::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  const auto* steel = dynamic_cast<const TReinforcement*>(&other);
  // Another kind of element gives only its base values.
  if (!steel)
    return;
  m_es = steel->m_es;
  m_n = steel->m_n;
  m_sigmaAdm = steel->m_sigmaAdm;
  m_fyk = steel->m_fyk;
  m_ftk = steel->m_ftk;
  m_gammaS = steel->m_gammaS;
  m_a5 = steel->m_a5;
  m_smoothBars = steel->m_smoothBars;
  m_alternativeFactor = steel->m_alternativeFactor;
}

namespace {
const CRuntimeClass* g_pageClasses[2] = {nullptr, nullptr};
} // namespace

void SetReinforcementPageClass(int index, const CRuntimeClass* page)
{
  if (index == 0 || index == 1)
    g_pageClasses[index] = page;
}

const CRuntimeClass* TReinforcement::GetPageClass(int index) const
{
  return index == 0 || index == 1 ? g_pageClasses[index] : nullptr;
}
