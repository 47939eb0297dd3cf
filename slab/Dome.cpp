#include "slab/Dome.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Archive.h"
#include "slab/ProjectFileVersion.h"

IMPLEMENT_SERIAL(TOrvanaObject, CObject, 1)
IMPLEMENT_SERIAL(TDuvraObject, CObject, 1)

namespace {
// Project files from this version on carry the dome's name.
constexpr int kVersionDomeName = 264;
} // namespace

TOrvanaObject::TOrvanaObject()
  : Name("Orvana 26"), ModuleX(0.5415), ModuleY(0.5415), Height(0.164), SectionP(0.023), SectionR(0.0),
    BearingWidth(0.0), FillWeight(412.5), IsLunetta(0)
{
}

TOrvanaObject::TOrvanaObject(const std::string& name, double moduleX, double moduleY, double height,
                             double sectionP, double sectionR, double bearingWidth, double fillWeight,
                             int isLunetta, const std::vector<T2DPoint>& profile)
  : Name(name), ModuleX(moduleX), ModuleY(moduleY), Height(height), SectionP(sectionP), SectionR(sectionR),
    BearingWidth(bearingWidth), FillWeight(fillWeight), IsLunetta(isLunetta), Profile(profile)
{
}

void TOrvanaObject::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << ModuleX << ModuleY << Height << SectionP << SectionR << BearingWidth << FillWeight << Name;
    return;
  }
  // Read into scratch values so that a short record changes nothing.
  double values[7];
  for (double& v : values)
    ar >> v;
  std::string name;
  if (GetProjectFileVersion() >= kVersionDomeName)
    ar >> name;
  ModuleX = values[0];
  ModuleY = values[1];
  Height = values[2];
  SectionP = values[3];
  SectionR = values[4];
  BearingWidth = values[5];
  FillWeight = values[6];
  Name = GetProjectFileVersion() >= kVersionDomeName ? name : BuildLegacyName();
}

double TOrvanaObject::GetFillWeightPerArea() const { return FillWeight / (ModuleX * ModuleY); }

std::string TOrvanaObject::BuildLegacyName() const
{
  if (IsLunetta)
    return "Lunetta";
  const double x = Height * 100.0;
  char text[64];
  // Whole centimetres print without decimals ("Orvana26"), others with one.
  if (std::fabs(x - std::trunc(x)) < std::ldexp(1.0, -23))
    std::snprintf(text, sizeof text, "Orvana%.0f", x);
  else
    std::snprintf(text, sizeof text, "Orvana%.1f", x);
  return text;
}

TDuvraObject::TDuvraObject() : Values{0.18, 0.1, 0.146, 0.1181, 377.5, 43.75} {}

TDuvraObject::TDuvraObject(const std::array<double, 6>& values, const std::vector<T2DPoint>& profile)
  : Values(values), Profile(profile)
{
}

void TDuvraObject::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    for (double v : Values)
      ar << v;
    return;
  }
  std::array<double, 6> values;
  for (double& v : values)
    ar >> v;
  Values = values;
}
