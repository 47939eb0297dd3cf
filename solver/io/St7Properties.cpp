// Property blocks of the exchange file: a header line, then one named
// field per line until the next record's keyword.
#include <cmath>
#include <limits>
#include <vector>

#include "solver/core/FemModel.h"
#include "solver/elements/Property.h"
#include "solver/elements/StreamText.h"
#include "solver/io/St7Format.h"
#include "solver/io/StreamFilterSt7.h"

namespace Tarq {

bool ParseInt(std::string_view word, int& value);
std::vector<std::string_view> SplitWords(const char* text);

namespace {

const char* const kNonLinTypes[] = {"Elastic", "Elasticplastic"};
const char* const kHardening[] = {"Isotropic", "Kinematic", "Takeda"};
const char* const kYieldCriteria[] = {"Tresca", "VonMises", "MohrCoulomb", "DruckerPrager"};
const char* const kAnalysisWords[] = {"NormalAnalysis", "PlaneStress", "PlaneStrain", "Axisymmetric"};
const char* const kPermTypes[] = {"PermLinear", "PermExp", "PermDefault", "PermLog"};

using Fields = std::vector<PropertyField>;

// The descriptor keeps the address of the target, so the property and any local it points at must
// stay in place until ReadPropertyBlock has run.
PropertyField Real(const char* name, double& target)
{
  return {name, PropertyField::kReal, nullptr, 0, &target};
}

template <int N> PropertyField Choice(const char* name, const char* const (&choices)[N], int& target)
{
  return {name, PropertyField::kChoice, choices, N, &target};
}

// The material fields every elastic property has.
void AddMaterial(Fields& fields, TElasticProperty& p)
{
  fields.push_back({"MaterialName", PropertyField::kText, nullptr, 0, &p.materialName});
  fields.push_back(Real("Modulus", p.modulus));
  fields.push_back(Real("Poisson", p.poisson));
  fields.push_back(Real("Density", p.density));
  fields.push_back(Real("Expansion", p.expansion));
  fields.push_back(Real("ThermalCond", p.conductivity));
  fields.push_back(Real("SpecificHeat", p.specificHeat));
  fields.push_back(Choice("NonLinType", kNonLinTypes, p.nonLinearType));
}

void AddPlasticity(Fields& fields, TElasticProperty& p)
{
  fields.push_back(Real("FrictionAngle", p.frictionAngle));
  fields.push_back(Real("Cohesion", p.cohesion));
  fields.push_back(Choice("YieldCriterion", kYieldCriteria, p.yieldCriterion));
}

// Appended after the elastic fields in the two couple readers, so one block fills both the elastic
// and the porous part.
void AddPorous(Fields& fields, TFemPorousProperty& p)
{
  fields.push_back(Real("Porosity", p.porosity));
  fields.push_back(Real("GammaFluid", p.gammaFluid));
  fields.push_back(Real("Ks", p.bulkSolid));
  fields.push_back(Real("Kf", p.bulkFluid));
  fields.push_back(Real("Kx", p.permeability[0]));
  fields.push_back(Real("Ky", p.permeability[1]));
  fields.push_back(Real("Kz", p.permeability[2]));
  fields.push_back(Real("CoeffB", p.coeffB));
  fields.push_back(Real("CoeffC", p.coeffC));
  fields.push_back(Choice("PermType", kPermTypes, p.law));
  fields.push_back({"CoeffD", PropertyField::kInteger, nullptr, 0, &p.law});
}

} // namespace

// Checks the number in the header line held in m_line and hands back the quoted name. Families 0,
// 1 and 2 are beams, plates and bricks, with counters from m_read[4] on; porous couples count with
// the plain properties of their family.
bool TStreamFilterSt7::ReadPropertyHeader(int family, std::string& name)
{
  const std::vector<std::string_view> words = SplitWords(m_line);
  int number = 0;
  if (words.size() < 2 || !ParseInt(words[1], number))
    return Fail("property without a number");
  // With two plate properties read, m_read[5] is 2 and only number 3 passes; a gap, a repeat or a
  // swapped order fails.
  if (number != m_read[4 + family] + 1)
    return Fail("property out of order (each list runs from 1)");
  // The count goes up before the block's fields are read, so a block that fails later has already
  // been counted.
  ++m_read[4 + family];
  char text[128] = "";
  ExtractQuotedText(m_line, 0, text, sizeof text, nullptr);
  name = text;
  return true;
}

namespace {

void AddProperty(std::vector<std::unique_ptr<TFemProperty>>& list, std::unique_ptr<TFemProperty> property,
                 const std::string& name)
{
  property->name = name;
  // The list's size before the push is the new property's zero-based position, so the first one in
  // an empty list gets 0 in both first and second.
  property->first = static_cast<int>(list.size());
  property->second = property->first;
  list.push_back(std::move(property));
}

} // namespace

// Fills a beam property from its block, settles which shear rule holds, lets a named section shape
// recompute the section values and adds the property to the model last.
bool TStreamFilterSt7::ReadBeamProperty(std::istream& in)
{
  std::string name;
  if (!ReadPropertyHeader(0, name))
    return false;
  auto p = std::make_unique<TBeamElasticProperty>();
  // Stays -1 when the block names no section shape, and the section values read are then kept as
  // they are.
  int shape = -1;
  double dims[6] = {0, 0, 0, 0, 0, 0}; // D, B, T1, T2, T3, L
  SectionProperties& section = p->section.region.properties;
  Fields fields;
  AddMaterial(fields, *p);
  // A block giving the shear modulus without saying whether Poisson's
  // ratio rules uses that modulus; one giving neither derives it.
  int usePoisson = -1;
  // NaN marks the modulus as not given, which zero could not do since a file may state zero.
  p->shearModulus = std::numeric_limits<double>::quiet_NaN();
  fields.push_back(Real("ShearMod", p->shearModulus));
  fields.push_back({"UsePoisson", PropertyField::kFlag, nullptr, 0, &usePoisson});
  fields.push_back(Real("Area", section.area));
  fields.push_back(Real("MomentI11", section.i11));
  fields.push_back(Real("MomentI22", section.i22));
  fields.push_back(Real("MomentJ", section.j));
  fields.push_back(Real("ShearArea1", p->section.further[0]));
  fields.push_back(Real("ShearArea2", p->section.further[1]));
  fields.push_back(Choice("Hardening", kHardening, p->hardening));
  fields.push_back({"SectionType", PropertyField::kChoice, kSectionWords, kSectionWordCount, &shape});
  // Nine names share six slots, paired by position in the two arrays: B and B1 both fill dims[1],
  // T and T1 dims[2], L and B2 dims[5].
  const char* const dimNames[] = {"D", "B", "B1", "T", "T1", "T2", "T3", "L", "B2"};
  const int dimSlots[] = {0, 1, 1, 2, 2, 3, 4, 5, 5};
  for (int i = 0; i < 9; ++i)
    fields.push_back(Real(dimNames[i], dims[dimSlots[i]]));
  ReadPropertyBlock(in, fields.data(), static_cast<int>(fields.size()));
  if (m_failed)
    return false;
  const bool shearGiven = !std::isnan(p->shearModulus);
  if (!shearGiven)
    p->shearModulus = 0.0;
  // An explicit UsePoisson decides; otherwise a block with only ShearMod gives false and a block
  // with neither gives true.
  p->usePoisson = usePoisson >= 0 ? usePoisson == 1 : !shearGiven;
  if (shape >= 0) {
    // The reference section points into p->section, which SetSection works on, so the values are
    // copied first and put back when it returns false.
    const SectionProperties read = section;
    // A shape the section computes replaces the values read.
    if (!p->section.SetSection(shape, dims[0], dims[1], dims[2], dims[3], dims[4], dims[5]))
      section = read;
  }
  // Dimensions too large for the section's integrals.
  for (const double v : {section.area, section.i11, section.i22, section.j})
    if (!std::isfinite(v))
      return Fail("section values out of range");
  // Reached only once the checks above have passed, so a failed block leaves the model's list as
  // it was.
  AddProperty(Model()->beamProperties, std::move(p), name);
  return true;
}

// The keyword on the header line sets the analysis, with kNormalAnalysis for any word but the
// three tested; the fields then fill material, plasticity, thicknesses and tables.
bool TStreamFilterSt7::ReadPlateProperty(std::istream& in)
{
  std::string name;
  if (!ReadPropertyHeader(1, name))
    return false;
  const std::string_view word = FirstWord();
  auto p = std::make_unique<TPlateElasticProperty>();
  p->analysis = word == "2DStressProp"   ? kPlaneStress
                : word == "2DStrainProp" ? kPlaneStrain
                : word == "AxiPlateProp" ? kAxisymmetric
                                         : kNormalAnalysis;
  Fields fields;
  AddMaterial(fields, *p);
  AddPlasticity(fields, *p);
  fields.push_back(Real("MemThick", p->membraneThickness));
  fields.push_back(Real("BendThick", p->bendingThickness));
  fields.push_back({"CondVsTempTbl", PropertyField::kOneBased, nullptr, 0, &p->conductivityTable});
  fields.push_back({"SpecHeatVsTempTbl", PropertyField::kOneBased, nullptr, 0, &p->specificHeatTable});
  ReadPropertyBlock(in, fields.data(), static_cast<int>(fields.size()));
  if (m_failed)
    return false;
  AddProperty(Model()->plateProperties, std::move(p), name);
  return true;
}

bool TStreamFilterSt7::ReadBrickProperty(std::istream& in)
{
  std::string name;
  if (!ReadPropertyHeader(2, name))
    return false;
  // Bricks use the plain elastic property: no analysis and no thickness fields are offered.
  auto p = std::make_unique<TElasticProperty>();
  Fields fields;
  AddMaterial(fields, *p);
  AddPlasticity(fields, *p);
  ReadPropertyBlock(in, fields.data(), static_cast<int>(fields.size()));
  if (m_failed)
    return false;
  AddProperty(Model()->brickProperties, std::move(p), name);
  return true;
}

// Reads one block into two properties, elastic and porous, checks them together and joins them in
// a TFemProperty_u_p. It takes the next plate number, as a plain plate property would.
bool TStreamFilterSt7::ReadPlatePorousCouple(std::istream& in)
{
  std::string name;
  if (!ReadPropertyHeader(1, name))
    return false;
  auto elastic = std::make_unique<TPlateElasticProperty>();
  auto porous = std::make_unique<TFemPorousProperty>();
  // Plane strain is only the starting value; an Analysis field in the block can replace it.
  elastic->analysis = kPlaneStrain;
  Fields fields;
  AddMaterial(fields, *elastic);
  AddPlasticity(fields, *elastic);
  fields.push_back(Real("MemThick", elastic->membraneThickness));
  fields.push_back(Real("BendThick", elastic->bendingThickness));
  fields.push_back(Choice("Analysis", kAnalysisWords, elastic->analysis));
  AddPorous(fields, *porous);
  ReadPropertyBlock(in, fields.data(), static_cast<int>(fields.size()));
  if (m_failed)
    return false;
  // A null pointer lets the block through; otherwise the text returned becomes the failure
  // message. The check needs both parts, so it comes before they are moved into the couple.
  if (const char* fault = CoupledValuesFault(*elastic, *porous))
    return Fail(fault);
  elastic->name = name;
  AddProperty(Model()->plateProperties,
              std::make_unique<TFemProperty_u_p>(std::move(elastic), std::move(porous)), name);
  return true;
}

// Follows the steps of ReadPlatePorousCouple for the brick list and counter, without thickness or
// analysis fields.
bool TStreamFilterSt7::ReadBrickPorousCouple(std::istream& in)
{
  std::string name;
  if (!ReadPropertyHeader(2, name))
    return false;
  auto elastic = std::make_unique<TElasticProperty>();
  auto porous = std::make_unique<TFemPorousProperty>();
  Fields fields;
  AddMaterial(fields, *elastic);
  AddPlasticity(fields, *elastic);
  AddPorous(fields, *porous);
  ReadPropertyBlock(in, fields.data(), static_cast<int>(fields.size()));
  if (m_failed)
    return false;
  if (const char* fault = CoupledValuesFault(*elastic, *porous))
    return Fail(fault);
  elastic->name = name;
  AddProperty(Model()->brickProperties,
              std::make_unique<TFemProperty_u_p>(std::move(elastic), std::move(porous)), name);
  return true;
}

} // namespace Tarq
