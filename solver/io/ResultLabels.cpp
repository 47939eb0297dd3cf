/*
 * Looks up the label lists of plate and brick results in constant tables and cuts single labels
 * out of their comma-separated text. A caller picks a list by type and column, or by entry, then
 * asks it for a label by number. Indices outside the tables give one shared empty list, whose
 * count of 0 makes GetLabel refuse every number, so callers get a reference in any case.
 */
#include "solver/io/ResultLabels.h"

#include <cstring>

namespace Tarq {

bool ResultLabelList::GetLabel(int n, char* out8) const
{
  std::memset(out8, 0, 8);
  if (n < 0 || n >= m_count)
    return false;
  const char* start = m_text;
  // The range check above keeps strchr from returning null here, since a list of m_count labels
  // has m_count - 1 commas. Label 2 of "11,22,11-xx,VM,TR" starts after the second comma and has
  // length 5.
  for (int i = 0; i < n; ++i)
    start = std::strchr(start, ',') + 1;
  const char* end = std::strchr(start, ',');
  const size_t length = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
  // Seven characters at most, so that the cleared buffer keeps a terminating zero.
  if (length >= 8)
    return false;
  std::memcpy(out8, start, length);
  return true;
}

namespace {

constexpr const char* kLower6 = "xx,yy,zz,xy,xz,yz";
constexpr const char* kUpper6 = "XX,YY,ZZ,XY,XZ,YZ";

constexpr ResultLabelList kEmpty;

// Rows: quantity types 0-5 then 6-9; columns: the four sub-types.
constexpr ResultLabelList kPlateLabels[10][4] = {
    {ResultLabelList(kLower6), ResultLabelList(kUpper6), ResultLabelList(kUpper6),
     ResultLabelList("11,22,11-xx,VM,TR,MC,DP")},
    {ResultLabelList(kLower6), ResultLabelList(kUpper6), ResultLabelList(kUpper6),
     ResultLabelList("11,22,11-xx,VM,TR")},
    {ResultLabelList("xx,yy,xy,xz,yz"), ResultLabelList(kUpper6), ResultLabelList(kUpper6),
     ResultLabelList("11,22,11-xx,VM,TR,MC,DP")},
    {ResultLabelList("xx,yy,xy"), ResultLabelList(kUpper6), ResultLabelList(kUpper6), ResultLabelList()},
    {ResultLabelList(kUpper6), ResultLabelList("xx,yy,xy"), ResultLabelList(kUpper6), ResultLabelList()},
    {ResultLabelList("DX,DY,DZ,RX,RY,RZ"), ResultLabelList("xx,yy,xy"), ResultLabelList(kUpper6),
     ResultLabelList()},
    {ResultLabelList("T"), ResultLabelList("T"), ResultLabelList("T"), ResultLabelList()},
    {ResultLabelList(kLower6), ResultLabelList(kUpper6), ResultLabelList(kUpper6), ResultLabelList()},
    {ResultLabelList(kLower6), ResultLabelList(kUpper6), ResultLabelList(kUpper6), ResultLabelList()},
    {ResultLabelList("xx,yy,Tauxz,Tauyz"), ResultLabelList("XX,YY,TauXZ,TauYZ"),
     ResultLabelList("XX,YY,TauXZ,TauYZ"), ResultLabelList()},
};

// These counts are given by hand and must equal commas + 1, because GetLabel steps over commas on
// their word.
constexpr ResultLabelList kBrickLabels[6] = {
    ResultLabelList(6, "XX,YY,ZZ,XY,YZ,XZ"),    ResultLabelList(6, "XX,YY,ZZ,XY,YZ,XZ"),
    ResultLabelList(6, "XX,YY,ZZ,XY,YZ,XZ"),    ResultLabelList(6, "XX,YY,ZZ,XY,YZ,XZ"),
    ResultLabelList(7, "11,22,33,VM,TR,MC,DP"), ResultLabelList(5, "11,22,33,VM,TR"),
};

} // namespace

const ResultLabelList& PlateLabelList(int type, int column)
{
  if (type < 0 || type > 9 || column < 0 || column > 3)
    return kEmpty;
  return kPlateLabels[type][column];
}

const ResultLabelList& BrickLabelList(int entry)
{
  if (entry < 0 || entry > 5)
    return kEmpty;
  return kBrickLabels[entry];
}

} // namespace Tarq
