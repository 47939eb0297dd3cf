/*
 * Keeps groups of reinforcing bars, each with a count, diameter, spacing and thickness, and
 * converts them to and from text, archive records and other arrangements. Thickness 0 means round
 * bars; otherwise the diameter field serves as the width of a flat bar. Parsing and loading fill a
 * separate array and replace the contents only on success. Spreading expands groups to single
 * bars, interleaves them and lets Compact join equal neighbours again, whereas the merging,
 * intersecting and subtracting methods work on counts per diameter.
 */
#include "foundation/RodGroupArray.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <map>

#include "foundation/ClassManager.h"
#include "foundation/Intersections.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Archive.h"

TRodGroupArray::TRodGroupArray(const TRodGroupArray& other) : CNuboArray<SRodGroup>()
{
  *this = other;
}

TRodGroupArray& TRodGroupArray::operator=(const TRodGroupArray& other)
{
  if (&other == this)
    return *this;
  const int n = other.GetSize();
  if (n == 0) {
    SetSize(0, 5);
    return *this;
  }
  SetSize(n, n);
  for (int i = 0; i < n; ++i)
    ElementAt(i) = other.GetAt(i);
  return *this;
}

// The fields must be read in the order they are written. Storing writes the thickness every time;
// loading expects it only from the file version that introduced it.
void TRodGroupArray::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(GetSize());
    for (int i = 0; i < GetSize(); ++i) {
      const SRodGroup& g = ElementAt(i);
      ar << g.Count << g.Diameter << g.Spacing << g.Thickness;
    }
    return;
  }
  const bool withThird = GetClassFileVersion(4) >= kRodGroupThirdFieldVersion;
  std::int32_t count = 0;
  ar >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "negative rod group count");
  // The second argument is the stored size of one record: two 16-bit numbers and a double make 12
  // bytes, and the thickness adds 2.
  ar.CheckCount(count, withThird ? 14 : 12);
  // Read into a copy first: a file that ends half-way changes nothing.
  TRodGroupArray read;
  if (count > 0)
    read.SetSize(count, count);
  for (int i = 0; i < count; ++i) {
    SRodGroup& g = read.ElementAt(i);
    ar >> g.Count >> g.Diameter >> g.Spacing;
    if (withThird)
      ar >> g.Thickness;
  }
  *this = read;
}

namespace {

// The record of one bar of a group, as the spreading and picking use it.
SRodGroup OneBar(const SRodGroup& g)
{
  SRodGroup bar;
  bar.Set(1, g.Diameter, g.Spacing, 0);
  return bar;
}

// The bars of an array one by one, in order.
std::vector<SRodGroup> ExpandBars(const TRodGroupArray& a)
{
  // A group with a count of zero or less yields no bars.
  std::vector<SRodGroup> bars;
  for (int i = 0; i < a.GetSize(); ++i) {
    const SRodGroup g = a.GetAt(i);
    for (int k = 0; k < g.Count; ++k)
      bars.push_back(OneBar(g));
  }
  return bars;
}

void AppendGroup(std::string& text, int count, int diameter)
{
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%d%s%d", text.empty() ? "" : "+", count, kDiameterSign, diameter);
  text += buffer;
}

void AppendFlat(std::string& text, int count, int width, int thickness)
{
  // Three ints of at most 11 characters, three separators and the terminator need 37 bytes, so the
  // buffer cannot cut the text.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%d-%dx%d", text.empty() ? "" : "+", count, width, thickness);
  text += buffer;
}

// Diameters the merged forms count: 1 to 100 millimetres.
constexpr int kMergedDiameters = 100;

std::int16_t Clamp16(long long n)
{
  // Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn negative.
  return static_cast<std::int16_t>(std::clamp<long long>(n, INT16_MIN, INT16_MAX));
}

} // namespace

void SRodGroup::Set(int count, int diameter, double spacing, int thickness)
{
  Count = Clamp16(count);
  Diameter = Clamp16(diameter);
  Spacing = spacing;
  Thickness = Clamp16(thickness);
}

// Dimensions in millimetres give square metres: two 100x10 flats make 2*100*10/1000000 = 0.002.
// Converting Count to double first keeps the product out of int arithmetic, which three large
// 16-bit factors would overflow.
double SRodGroup::GetArea() const
{
  if (Thickness != 0)
    return double(Count) * Diameter * Thickness / 1000000.0;
  return double(Count) * Diameter * Diameter * Geom::kPi / 4000000.0;
}

int TRodGroupArray::GetTotalCount() const
{
  int n = 0;
  for (int i = 0; i < GetSize(); ++i)
    n += GetAt(i).Count;
  return n;
}

double TRodGroupArray::GetTotalArea() const
{
  double area = 0.0;
  for (int i = 0; i < GetSize(); ++i)
    area += GetAt(i).GetArea();
  return area;
}

std::string TRodGroupArray::GetText(int merged) const
{
  std::string text;
  if (GetTotalArea() == 0.0)
    return text;
  // Unmerged text follows the array's order and repeats diameters as they come. The merged form
  // below sorts them: 2ø16, 3ø12, 1ø16 reads 3ø12+3ø16.
  if (merged == 0) {
    for (int i = 0; i < GetSize(); ++i) {
      const SRodGroup g = GetAt(i);
      if (g.Thickness != 0)
        AppendFlat(text, g.Count, g.Diameter, g.Thickness);
      else
        AppendGroup(text, g.Count, g.Diameter);
    }
    return text;
  }
  // Round bars per diameter; flat bars per width and thickness, so that
  // the thickness can still be written. Counters are wide: no wrap at 255.
  std::array<long long, kMergedDiameters + 1> round{};
  std::map<std::pair<int, int>, long long> flat;
  for (int i = 0; i < GetSize(); ++i) {
    const SRodGroup g = GetAt(i);
    // The diameter is the index into round, so values outside 1 to 100 must be left out here.
    if (g.Diameter < 1 || g.Diameter > kMergedDiameters)
      continue;
    if (g.Thickness == 0)
      round[g.Diameter] += g.Count;
    else
      flat[{g.Diameter, g.Thickness}] += g.Count;
  }
  for (int d = 1; d <= kMergedDiameters; ++d) {
    if (round[d] != 0)
      AppendGroup(text, int(round[d]), d);
    // INT16_MIN is the lowest possible thickness, so the search starts at the first flat bar of
    // width d. Flats follow the round bars of the same number, thinnest first.
    for (auto it = flat.lower_bound({d, INT16_MIN}); it != flat.end() && it->first.first == d; ++it)
      if (it->second != 0)
        AppendFlat(text, int(it->second), d, it->first.second);
  }
  return text;
}

// Joins only neighbours, because the order of groups is the order of bars: 2ø16, 1ø16, 1ø20, 1ø16
// becomes 3ø16, 1ø20, 1ø16. Diameter alone decides what belongs to a run, and the run takes the
// spacing of its first group.
void TRodGroupArray::Compact()
{
  const TRodGroupArray runs(*this);
  SetSize(0, 5);
  int i = 0;
  while (i < runs.GetSize()) {
    const SRodGroup first = runs.GetAt(i);
    long long count = 0;
    int j = i;
    for (; j < runs.GetSize() && runs.GetAt(j).Diameter == first.Diameter; ++j)
      count += runs.GetAt(j).Count;
    SRodGroup g;
    g.Set(int(std::clamp<long long>(count, INT16_MIN, INT16_MAX)), first.Diameter, first.Spacing, 0);
    Add(g);
    i = j;
  }
}

// n counts bars from 0 across the groups. With 2ø16 and 3ø20, bars 0 and 1 are ø16 and bars 2 to 4
// are ø20; a negative n gives the first group and one past the end the last. An empty array gives
// a default record.
SRodGroup TRodGroupArray::GetBarRecord(int n) const
{
  if (GetSize() == 0)
    return {};
  int i = 0;
  if (n > 0) {
    long long sum = 0;
    while (i < GetSize() && sum + GetAt(i).Count <= n)
      sum += GetAt(i++).Count;
    if (i == GetSize())
      i = GetSize() - 1;
  }
  return OneBar(GetAt(i));
}

// Appends to what the array already holds, while marks is restarted and gets one entry per bar
// added here, 0 for fixed and 1 for added. The final Compact joins groups but not marks, so marks
// must be read by bar number, not by group index.
void TRodGroupArray::DistributeBars(const TRodGroupArray& fixed, const TRodGroupArray& added,
                                    std::vector<unsigned>& marks)
{
  marks.clear();
  const std::vector<SRodGroup> f = ExpandBars(fixed);
  const std::vector<SRodGroup> a = ExpandBars(added);
  size_t nextAdded = 0;
  auto putFixed = [&](size_t k) {
    Add(f[k]);
    marks.push_back(0);
  };
  auto putAdded = [&](size_t n) {
    for (size_t k = 0; k < n && nextAdded < a.size(); ++k) {
      Add(a[nextAdded++]);
      marks.push_back(1);
    }
  };
  if (f.empty()) {
    putAdded(a.size());
  } else if (f.size() == 1) {
    // Around a single fixed bar the odd one goes in front: three added bars are placed two before
    // and one after.
    putAdded(a.size() - a.size() / 2);
    putFixed(0);
    putAdded(a.size() / 2);
  } else {
    // At least two fixed bars exist here, so the divisor is not zero. The first gaps take one
    // extra bar each until the remainder is gone: 5 bars over 3 gaps go 2, 2, 1.
    const size_t gaps = f.size() - 1;
    size_t remainder = a.size() % gaps;
    for (size_t k = 0; k < gaps; ++k) {
      putFixed(k);
      size_t n = a.size() / gaps;
      if (remainder > 0) {
        ++n;
        --remainder;
      }
      putAdded(n);
    }
    putFixed(gaps);
  }
  Compact();
}

// Appends to target in ascending diameter without looking at its present groups, so a diameter
// already there appears again. Spacing and thickness are written as 0, and diameters outside 1 to
// 100 are left out.
void TRodGroupArray::MergeByDiameter(TRodGroupArray& target) const
{
  std::array<long long, kMergedDiameters + 1> counts{};
  for (int i = 0; i < GetSize(); ++i) {
    const SRodGroup g = GetAt(i);
    if (g.Diameter >= 1 && g.Diameter <= kMergedDiameters)
      counts[g.Diameter] += g.Count;
  }
  for (int d = 1; d <= kMergedDiameters; ++d) {
    if (counts[d] == 0)
      continue;
    SRodGroup g;
    g.Set(int(std::clamp<long long>(counts[d], INT16_MIN, INT16_MAX)), d, 0.0, 0);
    target.Add(g);
  }
}

// The array is emptied before the operands are read, so neither may be this array. Groups of equal
// diameter give the smaller count, 5ø16 with 3ø16 giving 3ø16, and the result tells whether any
// bar area is common.
bool TRodGroupArray::Intersect(const TRodGroupArray& a, const TRodGroupArray& b)
{
  SetSize(0, 5);
  for (int i = 0; i < a.GetSize(); ++i) {
    const SRodGroup x = a.GetAt(i);
    for (int j = 0; j < b.GetSize(); ++j) {
      const SRodGroup y = b.GetAt(j);
      if (x.Diameter != y.Diameter)
        continue;
      SRodGroup g;
      g.Set(std::min(x.Count, y.Count), x.Diameter, 0.0, 0);
      Add(g);
    }
  }
  return GetTotalArea() > 0.0;
}

// Takes bars from the front: 2ø16+4ø16 less 3ø16 uses up the first group, then one bar of the
// second, leaving 3ø16. Bars that find no match are ignored, and the return value is the number of
// groups in other, not of bars taken.
int TRodGroupArray::Subtract(const TRodGroupArray& other)
{
  for (int j = 0; j < other.GetSize(); ++j) {
    const SRodGroup y = other.GetAt(j);
    // The bars of y are used up as they are taken.
    int left = y.Count;
    int i = 0;
    while (left > 0 && i < GetSize()) {
      SRodGroup& x = ElementAt(i);
      if (x.Diameter != y.Diameter || x.Count <= 0) {
        ++i;
        continue;
      }
      const int taken = std::min<int>(x.Count, left);
      x.Count = static_cast<std::int16_t>(x.Count - taken);
      left -= taken;
      // After a removal the next group slides into position i, so i must not advance.
      if (x.Count == 0)
        RemoveAt(i);
      else
        ++i;
    }
  }
  return other.GetSize();
}

bool TRodGroupArray::ParseText(std::string_view text)
{
  return ParseRodItem(*this, text);
}

// Digits are appended to token, so the caller passes an empty one. A bad character is not
// consumed; reading on after kRodTokenBad would return it again.
int ParseRodToken(size_t& pos, std::string_view text, std::string& token)
{
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  if (pos >= text.size())
    return kRodTokenEnd;
  const char c = text[pos];
  if (c == '+') {
    ++pos;
    return kRodTokenPlus;
  }
  if (text.substr(pos, 2) == kDiameterSign) {
    pos += 2;
    return kRodTokenDiameter;
  }
  if (c >= '0' && c <= '9') {
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
      token += text[pos++];
    return kRodTokenNumber;
  }
  return kRodTokenBad;
}

namespace {

// Counts and diameters are stored in 16 bits: 1 to 32767, never wrapped.
bool ReadNotationNumber(const std::string& digits, std::int16_t& value)
{
  long n = 0;
  for (char c : digits) {
    n = n * 10 + (c - '0');
    // Testing after each digit keeps n below 327680 at its highest, so a digit string of any
    // length cannot overflow the long.
    if (n > INT16_MAX)
      return false;
  }
  if (n < 1)
    return false;
  value = static_cast<std::int16_t>(n);
  return true;
}

// Reads count, sign, diameter, with plus signs between groups; expectCount tells which number
// comes next. In "2ø16+ø20" the 2 and 16 fill the first group, the plus stores it, and the sign at
// the start of the second sets its count to 1. Target may hold some groups when false is returned.
bool ParseGroups(TRodGroupArray& target, std::string_view text)
{
  bool expectCount = true;
  bool atGroupStart = true;
  int previous = 0;
  SRodGroup r;
  size_t pos = 0;
  for (;;) {
    std::string token;
    const int kind = ParseRodToken(pos, text, token);
    if (kind == kRodTokenEnd)
      break;
    switch (kind) {
    case kRodTokenNumber: {
      // Two numbers in a row are refused, so "2 16" cannot pass without the diameter sign.
      std::int16_t n = 0;
      if (previous == kRodTokenNumber || !ReadNotationNumber(token, n))
        return false;
      if (expectCount) {
        r.Count = n;
        expectCount = false;
        atGroupStart = false;
      } else {
        r.Diameter = n;
        expectCount = true;
      }
      break;
    }
    case kRodTokenDiameter:
      if (atGroupStart) {
        r.Count = 1;
        atGroupStart = false;
        expectCount = false;
      } else if (previous != kRodTokenNumber || expectCount) {
        // Only after a count: "2ø16ø20" is no notation.
        return false;
      }
      break;
    case kRodTokenPlus:
      if (previous != kRodTokenNumber || !expectCount)
        return false;
      target.Add(r);
      r = SRodGroup();
      atGroupStart = true;
      break;
    default:
      return false;
    }
    previous = kind;
  }
  // The text must end on a diameter: "2ø" fails by its last token, and a lone "16" because it was
  // taken as a count.
  if (previous != kRodTokenNumber || !expectCount)
    return false;
  target.Add(r);
  return true;
}

} // namespace

bool ParseRodItem(TRodGroupArray& target, std::string_view text)
{
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) {
    target.SetSize(0, 5);
    return true;
  }
  // Tabs and line breaks are dropped only at the ends; between tokens just spaces are accepted.
  text = text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
  // A lone zero stands for no bars, and must be caught here because the number reader refuses 0.
  if (text == "0") {
    target.SetSize(0, 5);
    return true;
  }
  // Read aside: a refused text leaves the groups as they were.
  TRodGroupArray read;
  if (ParseGroups(read, text)) {
    target.SetSize(0, 5);
    for (int i = 0; i < read.GetSize(); ++i)
      target.Add(read.ElementAt(i));
    return true;
  }
  Platform::ShowMessage("Errore di sintassi", Platform::MB_OK);
  return false;
}
