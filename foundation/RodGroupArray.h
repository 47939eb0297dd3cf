// Bar notation: notation groups such as 2ø16 (count, diameter sign,
// diameter in millimetres) joined by '+', and flat bars 2-50x10 (count,
// width, thickness). A notation is an ordered array of plain records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NuboArray.h"

struct SRodGroup {
  std::int16_t Count = 0;
  // Bar diameter in millimetres; the width of a flat bar.
  std::int16_t Diameter = 0;
  // Pitch of the bars for callers that lay them at one; 0 in notation.
  double Spacing = 0.0;
  // 0 for a round bar; the thickness of a flat bar in millimetres.
  std::int16_t Thickness = 0;

  void Set(int count, int diameter, double spacing, int thickness);
  // Square metres.
  double GetArea() const;
};

// The structure classes' version from which the thickness is stored.
constexpr int kRodGroupThirdFieldVersion = 0x060516;

// The diameter sign of the notation (U+00F8), as the program's UTF-8 text.
inline constexpr const char* kDiameterSign = "\xC3\xB8";

class TRodGroupArray : public CNuboArray<SRodGroup> {
public:
  TRodGroupArray() = default;
  TRodGroupArray(const TRodGroupArray& other);
  TRodGroupArray& operator=(const TRodGroupArray& other);
  void Assign(const TRodGroupArray& other) { *this = other; }

  // Count (int32), then per group int16, int16, double, int16; files of
  // structure classes older than 0x060516 hold no thickness. A count that
  // is negative or larger than the bytes left refuses the file and leaves
  // the array as it was; a count of 0 empties it.
  void Serialize(CArchive& ar) override;

  int GetTotalCount() const;
  double GetTotalArea() const;

  // merged != 0: one group per diameter in ascending order (labels);
  // merged == 0: the records in order (edit controls). Empty when the
  // array has no steel.
  std::string GetText(int merged) const;

  // Merges runs of neighbouring records of equal diameter.
  void Compact();

  // A one-bar record of the group holding bar n (numbered from 0 across
  // the groups); beyond the last bar, the last group.
  SRodGroup GetBarRecord(int n) const;

  // Appends the fixed bars with the added bars spread between them, one
  // record per bar, then compacts; marks gets 0 per fixed bar and 1 per
  // added one, in the order appended.
  void DistributeBars(const TRodGroupArray& fixed, const TRodGroupArray& added, std::vector<unsigned>& marks);

  // Appends to target one record per diameter present.
  void MergeByDiameter(TRodGroupArray& target) const;

  // The bars common to a and b, diameter by diameter; true when any.
  bool Intersect(const TRodGroupArray& a, const TRodGroupArray& b);

  // Takes the bars of other away, diameter by diameter; each bar of other
  // removes at most one bar here. Answers the size of other.
  int Subtract(const TRodGroupArray& other);

  // One notation item (see ParseRodItem).
  bool ParseText(std::string_view text);
};

// Token kinds of the notation.
enum : int {
  kRodTokenNumber = 1,
  kRodTokenDiameter = 2,
  kRodTokenPlus = 3,
  kRodTokenEnd = 4,
  kRodTokenBad = 5
};

// Reads the token at pos (spaces skipped) and moves pos past it; digits
// are appended to token. A character outside the notation answers
// kRodTokenBad and leaves pos on it.
int ParseRodToken(size_t& pos, std::string_view text, std::string& token);

// Parses one notation item ("2ø16+1ø20") into target, which is emptied
// first. An empty text or "0" is no bars. A malformed item shows
// "Errore di sintassi" and answers false, target as it was.
bool ParseRodItem(TRodGroupArray& target, std::string_view text);
