/*
 * Holds the two program-wide material catalogues and fills them with default elements. Each
 * catalogue is a function-local static created on first use, and the build and serialize functions
 * all work on that same object. The build functions add to what is there and do not empty the
 * catalogue first.
 */
#include "materials/MaterialCatalogues.h"

#include <memory>

TReinforcementCatalogue& TheReinforcementCatalogue()
{
  static TReinforcementCatalogue catalogue;
  return catalogue;
}

TConcreteCatalogue& TheConcreteCatalogue()
{
  static TConcreteCatalogue catalogue;
  return catalogue;
}

int BuildDefaultReinforcementCatalogue()
{
  struct Grade {
    const char* name;
    double sigmaAdm, fyk, ftk, a5, gammaS;
  };
  // Stresses are in Pa and a5 is a fraction, so 0.12 is 12 %. The rows are added in this order.
  static const Grade grades[] = {
      {"Feb44k", 255e6, 430e6, 540e6, 0.12, 1.15},
      {"Feb38k", 215e6, 375e6, 450e6, 0.14, 1.15},
      {"Fe510-under40", 240e6, 355e6, 510e6, 0.22, 1.1},
      {"Fe510-over40", 210e6, 315e6, 510e6, 0.22, 1.1},
      {"B450C", 255e6, 450e6, 540e6, 0.12, 1.15},
  };
  TReinforcementCatalogue& catalogue = TheReinforcementCatalogue();
  catalogue.SetName("Armature");
  catalogue.ResetColours();
  for (const Grade& grade : grades) {
    auto steel = std::make_unique<TReinforcement>(grade.sigmaAdm, grade.fyk, grade.ftk, grade.a5, 15);
    // gamma_s is not a constructor argument and is set separately; two of the grades use 1.1
    // instead of 1.15.
    steel->SetGammaS(grade.gammaS);
    steel->m_name = grade.name;
    catalogue.Add(std::move(steel));
  }
  return 1;
}

int BuildDefaultConcreteCatalogue()
{
  TConcreteCatalogue& catalogue = TheConcreteCatalogue();
  catalogue.SetName("Tipo Calcestruzzo");
  catalogue.ResetColours();
  // 30 is added first, ahead of the lower 25. The second constructor argument marks the number as
  // Rck, so 25 gives an fck of 20.75.
  for (int rck : {30, 25, 35, 40}) {
    auto concrete = std::make_unique<TConcrete>(rck, 1);
    concrete->m_name = "Rck" + std::to_string(rck);
    catalogue.Add(std::move(concrete));
  }
  return 1;
}

void SerializeReinforcementCatalogue(CArchive& ar)
{
  TheReinforcementCatalogue().Serialize(ar);
}

void SerializeConcreteCatalogue(CArchive& ar)
{
  TheConcreteCatalogue().Serialize(ar);
}
