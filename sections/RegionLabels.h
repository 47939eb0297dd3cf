// The labelled dimensions of the shapes: texts, formats and dimension lines
// measured in steps of the text height.
#pragma once

#include <string>

#include "sections/Region.h"

// One dimension of a shape's table: measured between vertices a and b
// (contour * 100 + vertex), its line through vertex `ref` moved k steps
// 'b'elow, 'a'bove, 'l'eft or 'r'ight.
struct TLabelRow {
  const char* name;    // the text where names are shown
  const char* pattern; // the value format's pattern; null for the plain format
  int a, b;
  char orientation; // 'H' horizontal, 'V' vertical
  int ref;
  char side;
  double k;
};

class TRegionLabels {
public:
  // mode 1 values, 2 names with values, 3 names, 4 names with 2.5 times
  // the text height; any other mode acts as 1. h 0 takes the default height.
  TRegionLabels(const TRegion& region, IDoubleDC& dc, int mode, double h, double spacing);

  bool Names() const { return m_mode == 3; }
  int Mode() const { return m_mode; }
  // The format of a named dimension: its pattern in mode 2, else plain.
  std::string Format(const char* pattern) const;
  const std::string& Plain() const { return m_plain; }
  // The pattern with the decimals, in any mode.
  std::string NameFormat(const char* pattern) const;
  // One step of the dimension lines.
  double S() const { return m_s; }
  double Length(double v) const { return v * m_unit; }
  T2DPoint V(int j) const { return m_region.GetScaledVertex(0, j); }
  T2DPoint V(int i, int j) const { return m_region.GetScaledVertex(i, j); }
  // Foot of p on the line through a and b.
  static T2DPoint Foot(const T2DPoint& p, const T2DPoint& a, const T2DPoint& b);

  void Horizontal(const T2DPoint& p1, const T2DPoint& p2, double y, const char* name, const std::string& format);
  void Vertical(const T2DPoint& p1, const T2DPoint& p2, double x, const char* name, const std::string& format);
  // offset in steps, positive to the left of p1 -> p2.
  void Aligned(const T2DPoint& p1, const T2DPoint& p2, double steps, const char* name, const std::string& format);
  void AlignedThrough(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& through, const char* name,
                      const std::string& format);

  void Rows(std::initializer_list<TLabelRow> rows);

  // Lets a shape choose its own decimals and which modes show names.
  void SetDecimals(int n);
  void SetNames(bool names) { m_forceNames = names ? 1 : 0; }

private:
  void Draw(const T2DPoint& p1, const T2DPoint& p2, int orientation, const T2DPoint& through, double offset,
            const char* name, const std::string& format);
  const TRegion& m_region;
  IDoubleDC& m_dc;
  int m_mode = 1;
  int m_decimals = 3;
  int m_forceNames = -1;
  double m_t = 0;
  double m_s = 0;
  double m_unit = 1;
  std::string m_plain;
};
