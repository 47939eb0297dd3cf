#include "slab/Soil.h"

#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TOrvnSoil, CObject, 1)

TOrvnSoil::TOrvnSoil(const std::string& typeName, double winkler, double allowableStress, int isUser)
  : TypeName(typeName), Name(typeName), Winkler(winkler), AllowableStress(allowableStress), IsUser(isUser)
{
}

void TOrvnSoil::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << TypeName << Name << Winkler << AllowableStress << std::int32_t(IsUser);
    return;
  }
  TOrvnSoil read;
  ar >> read.TypeName >> read.Name >> read.Winkler >> read.AllowableStress;
  std::int32_t isUser = 0;
  ar >> isUser;
  read.IsUser = isUser;
  TypeName = std::move(read.TypeName);
  Name = std::move(read.Name);
  Winkler = read.Winkler;
  AllowableStress = read.AllowableStress;
  IsUser = read.IsUser;
}
