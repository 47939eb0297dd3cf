#include "slab/Soil.h"

#include "platform/core/Archive.h"
#include "slab/RecordValues.h"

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
  // The modulus and the stress divide and scale every plate of the model.
  if (!SlabRecord::Positive(read.Winkler) || !SlabRecord::Positive(read.AllowableStress))
    SlabRecord::Refuse("soil modulus or stress not positive");
  TypeName = std::move(read.TypeName);
  Name = std::move(read.Name);
  Winkler = read.Winkler;
  AllowableStress = read.AllowableStress;
  IsUser = read.IsUser;
}
