// Result components: the quantities the program shows, colours or verifies
// on plates and beams. Each lives for the whole run in the registry of its
// element kind and reads its values through callbacks into shared buffers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "femodel/FemAttribute.h"

class TPlate;
class TBeam;
class CFemViewSetting;
class TPlateValue;
class TBeamValue;

using TPlateValueFn = int (*)(TPlateValue* component, TPlate& plate, int* count,
                              const CFemViewSetting& settings);
using TPlateRangeFn = int (*)(TPlateValue* component, TPlate& plate, double* max, double* min);
using TBeamValueFn = int (*)(TBeamValue* component, TBeam& beam, int* count, const CFemViewSetting& settings);
using TBeamRangeFn = int (*)(TBeamValue* component, TBeam& beam, double* max, double* min);
using TBeamLegendFn = int (*)(TBeamValue* component, std::vector<std::string>& texts,
                              std::vector<int>& colours);

// Result flags of value and verification callbacks; the beam drawing
// reads the same bits. Plates fill in colours on 4; beams draw a diagram
// on 4 ("Diagrammi") and a line graded in colours on 0x10 ("Contour").
enum : int {
  rfPlain = sdBodyPlain,
  rfVerification = sdBodyVerification,
  rfColours = 4,
  rfDiagram = sdDiagram,
  rfGradedLine = sdGradedLine,
  rfCheckPoints = sdResultSolid,
  rfBothCurves = sdBothCurves,
};

// Component flags.
enum : int {
  cfReverseSign = 0x10000,
  cfTurnedPlane = 0x20000,
  cfOrientationSign = 0x40000,
  cfPostProcessed = 0x80000,
  // Values sagging positive in the beam's design plane: drawn along that
  // plane, sagging on the side it stretches, whatever the turn.
  cfSectionPlane = 0x100000,
};

// The buffers every callback writes and the drawing reads right after.
struct SResultBuffers {
  static constexpr int kValues = 8192;
  static constexpr int kStations = 3072;
  static constexpr int kScratch = 4096;
  double values[kValues];
  double stations[kStations];
  double upper[kStations];
  double lower[kStations];
  int colours[2];
  int colourCount;
  // Raw solver values: one plate read, and beam records (six per station).
  double plateScratch[kScratch];
  double upperRecords[kStations];
  double lowerRecords[kStations];
};
SResultBuffers& GetResultBuffers();

class TPlateValue : public TElementValue {
public:
  // Registers the component under id in the plate registry.
  explicit TPlateValue(int id);
  using TElementValue::Evaluate;
  int Evaluate(const TFemEntity& element, const double* point, double& value) const override;
  int GetElementExtremes(TFemEntity& element, double* max, double* min) override;

  static TPlateValue* Create(int group, const char* names, int id, int colour, int unit, int flags);
  // The registered component at id, or none.
  static TPlateValue* Get(int id);
  static int GetRegistrySize();
  static void FreeAll();

  int Evaluate(TPlate& plate, int* count, const CFemViewSetting& settings);
  // Plates only; the values are the shared buffers'.
  int EvaluateElement(TFemEntity& element, const CFemViewSetting& settings, const double** values,
                      int* count) override;
  void SetLinkedComponent(TElementValue* component) override;
  // The item of the names at the reference mode; empty when missing.
  std::string GetComponentName() const;
  void GetGroupSiblings(std::vector<TElementValue*>& list) const;

  TPlateValueFn m_valueFn = nullptr;
  TPlateValueFn m_verificationFn = nullptr;
  TPlateRangeFn m_rangeFn = nullptr;
  int m_referenceMode = 0;
  int m_resultOption = 0;
  TPlateValue* m_colouring = nullptr;
};

class TBeamValue : public TElementValue {
public:
  explicit TBeamValue(int id);
  using TElementValue::Evaluate;
  int Evaluate(const TFemEntity& element, const double* point, double& value) const override;
  int GetElementExtremes(TFemEntity& element, double* max, double* min) override;

  static TBeamValue* Create(int group, const char* names, int id, int colour, int unit, int flags);
  // Group, names, colour, unit and flags of a component made by a subclass.
  void Describe(int group, const char* names, int colour, int unit, int flags);
  static TBeamValue* Get(int id);
  static int GetRegistrySize();
  static void FreeAll();

  int Evaluate(TBeam& beam, int* count, const CFemViewSetting& settings);
  // Beams only; the stations are the shared buffers'.
  int EvaluateStations(TFemEntity& element, const CFemViewSetting& settings, SStationValues& out) override;
  // The colouring component: it gives the beam body its colours.
  TElementValue* GetLinkedComponent() const override { return m_colouring; }
  void SetVerificationCallback(TBeamValueFn fn) { m_verificationFn = fn; }
  void SetLegendCallback(TBeamLegendFn fn) { m_legendFn = fn; }

  TBeamValueFn m_valueFn = nullptr;
  TBeamValueFn m_verificationFn = nullptr;
  TBeamRangeFn m_rangeFn = nullptr;
  TBeamLegendFn m_legendFn = nullptr;
  TBeamValue* m_colouring = nullptr;
};

inline void SetResultValuesCallback(TPlateValue* c, TPlateValueFn fn)
{
  c->m_valueFn = fn;
}
inline void SetResultRangeCallback(TPlateValue* c, TPlateRangeFn fn)
{
  c->m_rangeFn = fn;
}
inline void SetResultValuesCallback(TBeamValue* c, TBeamValueFn fn)
{
  c->m_valueFn = fn;
}
inline void SetResultRangeCallback(TBeamValue* c, TBeamRangeFn fn)
{
  c->m_rangeFn = fn;
}
