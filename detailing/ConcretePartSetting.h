// The reinforcement-drawing choices of one structural line: the candidate
// stirrups of the stirrup diagrams, the reference bar diameter of the area
// diagrams and three label seeds. Stored with its line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RodGroupArray.h"
#include "platform/core/RuntimeClass.h"

class CArchive;

// Files of class manager 4 older than this hold the label seeds only.
constexpr int kPartSettingListsVersion = 0x050704;

class TConcretePartSetting : public CObject {
  DECLARE_SERIAL(TConcretePartSetting)
public:
  TConcretePartSetting() = default;

  // A damaged record (a negative count, one beyond the bytes left, a
  // spacing that is not finite) is refused whole, the setting unchanged.
  void Serialize(CArchive& ar) override;

  // The lists as texts: items separated by blanks, commas or semicolons;
  // an item that does not start with a number is skipped. Written back
  // joined by "," (spacings with two decimals).
  std::string GetDiametersText() const;
  void SetDiametersText(const std::string& text);
  std::string GetLegsText() const;
  void SetLegsText(const std::string& text);
  std::string GetSpacingsText() const;
  void SetSpacingsText(const std::string& text);

  // Every (legs, diameter, spacing, 0) in that nesting order, by ascending
  // stirrup area per length.
  void BuildStirrupCandidates(std::vector<SRodGroup>& candidates) const;

  char FirstLetter = 'A';
  std::string FirstRodNumber = "1";
  std::string FirstHangerNumber = "1";
  // Millimetres.
  int ReferenceDiameter = 16;
  std::vector<std::int32_t> StirrupDiameters{6, 8, 10};
  std::vector<std::int32_t> StirrupLegs{2};
  // Metres.
  std::vector<double> StirrupSpacings{0.05, 0.1, 0.15, 0.2};

private:
  void CopyStored(const TConcretePartSetting& other);
};

// Stirrup steel per metre of beam (m²/m) of (legs, diameter in mm, spacing
// in m): 0 for a spacing of 0.
double GetStirrupAreaPerLength(const SRodGroup& stirrup);

// The setting of a structural line, or null for anything else or a line
// without one.
TConcretePartSetting* GetConcretePartSetting(CObject* object);

// Puts the class into its position of class manager 4.
void RegisterConcretePartSetting();
