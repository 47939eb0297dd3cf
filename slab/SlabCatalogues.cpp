#include "slab/SlabCatalogues.h"

#include <stdexcept>
#include <string>

namespace {

TDomeCatalogue s_domes;
TDuvraCatalogue s_duvras;
TSoilCatalogue s_soils;

// Every dome model shares the section parameters P and R.
constexpr double kSectionP = 0.05;
constexpr double kSectionR = 4.0;

struct DomeRow {
  const char* name;
  double moduleX, moduleY, height, bearingWidth, fillWeight;
  int isLunetta;
  const T2DPoint* profile; // six vectors
};

// Dome profiles; models of one family share theirs.
const T2DPoint kTessal[6] = {{0.04667, 0}, {0.04667, 0}, {0.04667, 0}, {0.04667, 0}, {0.04667, 0}, {0.04667, 0}};
const T2DPoint kH9_5[6] = {{0.08266, 0.00044},  {0.06584, -0.00154}, {0.06584, -0.00154},
                           {0.04704, -0.00118}, {0.01113, -0.01235}, {0.00858, 0.00003}};
const T2DPoint kH13_5[6] = {{0.08242, -0.00155}, {0.0717, -0.00543},  {0.04784, -0.00556},
                            {0.05673, -0.01018}, {0.00572, -0.00679}, {0.00958, 0}};
const T2DPoint kH20[6] = {{0.0449575, -0.0006086}, {0.0752556, -0.0039314}, {0.0749632, -0.007706},
                          {0.0512717, -0.0074781}, {0.010052, -0.0148069},  {0.0175, 0}};
const T2DPoint kH26_1A[6] = {{0.05, -0.002}, {0.065, -0.006}, {0.068, -0.014},
                             {0.06, -0.016}, {0.011, -0.008}, {0.014, 0}};
const T2DPoint kH26_1B[6] = {{0.0681033, 0},          {0.0577274, -0.0028604}, {0.073679, -0.006172},
                             {0.0442709, -0.0061339}, {0.0232194, -0.0321096}, {0.0115, 0}};
const T2DPoint kH30[6] = {{0.07846, -0.0002},  {0.06724, -0.00269}, {0.06392, -0.00347},
                          {0.04965, -0.00463}, {0.0091, -0.01253},  {0.00866, 0}};
const T2DPoint kH35[6] = {{0.07299, 0},        {0.07008, -0.00223}, {0.05585, -0.00162},
                          {0.04319, -0.00125}, {0.016, -0.01446},   {0.01129, 0}};
const T2DPoint kH40[6] = {{0.0700482, 0},          {0.096154, -0.007257},   {0.0442585, -0.0056073},
                          {0.0253972, -0.0171502}, {0.0211372, -0.0365555}, {0.0170049, 0}};
const T2DPoint kH50[6] = {{0.07345, 0.00017},  {0.07361, -0.00182}, {0.05726, -0.0028},
                          {0.05383, -0.00595}, {0.01583, -0.01605}, {0.00471, 0}};
const T2DPoint kH55[6] = {{0.06906, 0},        {0.1061, -0.00884}, {0.09036, -0.0146},
                          {0.06053, -0.01588}, {0.0164, -0.02671}, {0.01835, 0}};
const T2DPoint kLunetta[6] = {{0.119135, 0},       {0.119135, 0},       {0.01037, -0.0029},
                              {0.00736, -0.00786}, {0.00949, -0.01824}, {0.01949, 0}};

const DomeRow kDomes[] = {
  {"Tessal H5", 0.56, 0.56, 0.005, 0.185, 115.5, 0, kTessal},
  {"Tessal H10", 0.56, 0.56, 0.01, 0.122, 82.8, 0, kTessal},
  {"Orvana H9.5", 0.557, 0.557, 0.095, 0.155, 104.2, 0, kH9_5},
  {"Orvana H13.5", 0.548, 0.548, 0.135, 0.118, 216.2, 0, kH13_5},
  {"Orvana H20", 0.548, 0.548, 0.2, 0.118, 252.2, 0, kH20},
  {"Orvana H26-1A", 0.548, 0.548, 0.26, 0.114, 382, 0, kH26_1A},
  {"Orvana H26-1B", 0.557, 0.557, 0.26, 0.128, 330, 0, kH26_1B},
  {"Orvana H30", 0.557, 0.557, 0.3, 0.134, 312.7, 0, kH30},
  {"Orvana H35", 0.557, 0.557, 0.35, 0.123, 305.3, 0, kH35},
  {"Orvana H40", 0.548, 0.548, 0.4, 0.128, 540.5, 0, kH40},
  {"Orvana H45", 0.548, 0.548, 0.45, 0.11, 565.77, 0, kH40},
  {"Orvana H50", 0.557, 0.557, 0.5, 0.123, 480.3, 0, kH50},
  {"Orvana H55", 0.71, 0.71, 0.55, 0.133, 834.8, 0, kH55},
  {"Orvana H60", 0.71, 0.71, 0.6, 0.125, 846.9, 0, kH55},
  {"Orvana H65", 0.71, 0.71, 0.65, 0.116, 859, 0, kH55},
  {"Orvana H70", 0.71, 0.71, 0.7, 0.085, 883.2, 0, kH55},
  {"Lunetta", 0.57, 0.57, 0.7, 0.107, 171.5, 1, kLunetta},
};

struct DuvraRow {
  std::array<double, 6> values;
  T2DPoint profile[5];
};

const DuvraRow kDuvras[] = {
  {{0.18, 0.1, 0.146, 0.1181, 377.5, 43.75}, {{0.013, -0.045}, {0.01, -0.073}, {0.1, 0}, {0.01, 0.073}, {0.013, 0.045}}},
  {{0.283, 0.2, 0.283, 0.227, 1190, 210},
   {{0.024813591, -0.113855445},
    {0.016695133, -0.113855445},
    {0.200102536, 0},
    {0.016695133, 0.113855445},
    {0.024813591, 0.113855445}}},
};

struct SoilRow {
  const char* typeName;
  double winkler, allowableStress;
  int isUser;
};

const SoilRow kSoils[] = {
  {"Loose Sand", 4800000, 100000, 0},       {"M.C. Sand", 9600000, 120000, 0},
  {"Compact. Sand", 64000000, 150000, 0},   {"M.C. Clayed Sand", 32000000, 150000, 0},
  {"M.C. Silt Sand", 24000000, 130000, 0},  {"Clay (qu<200 kPa)", 12000000, 150000, 0},
  {"Clay (qu>400 kPa)", 48000000, 200000, 0}, {"Gravel", 180000000, 250000, 0},
  {"User1", 10000000, 200000, 1},           {"User2", 10000000, 200000, 1},
  {"User3", 10000000, 200000, 1},
};

template <class List> auto& Entry(List& list, int index, const char* what)
{
  if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[index])
    throw std::invalid_argument(std::string(what) + " index out of range: " + std::to_string(index));
  return *list[index];
}

} // namespace

TDomeCatalogue& GetDomeCatalogue() { return s_domes; }
TDuvraCatalogue& GetDuvraCatalogue() { return s_duvras; }
TSoilCatalogue& GetSoilCatalogue() { return s_soils; }

void BuildDomeCatalogue(TDomeCatalogue& list)
{
  for (const DomeRow& row : kDomes)
    list.push_back(std::make_unique<TOrvanaObject>(row.name, row.moduleX, row.moduleY, row.height, kSectionP,
                                                   kSectionR, row.bearingWidth, row.fillWeight, row.isLunetta,
                                                   std::vector<T2DPoint>(row.profile, row.profile + 6)));
}

void BuildDuvraCatalogue(TDuvraCatalogue& list)
{
  for (const DuvraRow& row : kDuvras)
    list.push_back(
      std::make_unique<TDuvraObject>(row.values, std::vector<T2DPoint>(row.profile, row.profile + 5)));
}

void BuildSoilCatalogue(TSoilCatalogue& list)
{
  for (const SoilRow& row : kSoils)
    list.push_back(std::make_unique<TOrvnSoil>(row.typeName, row.winkler, row.allowableStress, row.isUser));
}

void EnsureSlabCatalogues()
{
  if (s_domes.empty())
    BuildDomeCatalogue(s_domes);
  if (s_duvras.empty())
    BuildDuvraCatalogue(s_duvras);
  if (s_soils.empty())
    BuildSoilCatalogue(s_soils);
}

void ReleaseSlabCatalogues()
{
  s_domes.clear();
  s_duvras.clear();
  s_soils.clear();
}

const TOrvanaObject& GetDomeEntry(int index) { return Entry(s_domes, index, "dome"); }
const TDuvraObject& GetDuvraEntry(int index) { return Entry(s_duvras, index, "secondary element"); }
TOrvnSoil& GetSoilEntry(int index) { return Entry(s_soils, index, "soil"); }

void ResetUserSoils(int standardCode)
{
  double winkler = 10000000.0;
  double stress = 200000.0;
  if (standardCode == kStandardCSA) {
    // 100 lb/in³ and 2500 lb/ft², with the pound of 0.4536 kg.
    const double poundForce = 9.80665 * 0.4536;
    winkler = poundForce / 0.000016387064 * 100.0;
    stress = poundForce / 0.09290304 * 2500.0;
  }
  for (auto& soil : s_soils) {
    if (soil && soil->TypeName.compare(0, 4, "User") == 0) {
      soil->Winkler = winkler;
      soil->AllowableStress = stress;
    }
  }
}
