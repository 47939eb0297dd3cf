// A section window whose data panels are drawn tables stacked from the top
// of the window; the section is scaled into the area the tables leave.
// Derived windows replace the extents, the section drawing and the table
// of properties.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/CadTable.h"
#include "graphics/TreeRect.h"
#include "graphics/ui/GraphicWnd.h"
#include "steel/ui/SectionWindowSupport.h"

class TBeam;
class TSection;
class TTextFont;
class TVolumeDC;

class CGraphSectionWnd2 : public CGraphicWnd, public TSectionWindowState {
public:
  // Display flags: 0x2 dimensions, 0x200 local orientation, 0x400 global
  // axes, 0x800 the section, 0x1000 header, 0x2000 forces, 0x4000 properties.
  enum : unsigned {
    kDimensions = 0x2,
    kLocalAxes = 0x200,
    kGlobalAxes = 0x400,
    kSection = 0x800,
    kHeader = 0x1000,
    kForces = 0x2000,
    kProperties = 0x4000,
  };
  // The window's context menu template.
  enum : int { IDR_SECTION_MENU = 500 };

  CGraphSectionWnd2();
  ~CGraphSectionWnd2() override;

  // The beam's section when a beam is shown (except in display mode 1),
  // else the section given.
  virtual TSection* GetSection();
  // The section (not owned) and its turn in radians.
  virtual void SetSection(TSection* section, double angle);
  // The beam (not owned) whose section is shown; null for none.
  virtual void SetBeam(TBeam* beam) { m_beam = beam; }
  // The position's abscissa with a beam, else 0.
  virtual double GetAbscissa();
  // The result quantity whose stresses the section draws (none here) and
  // the forces it draws them for.
  virtual void GetResultComponent(std::string& quantity, double forces[6]);
  // The beam's turn; without a beam the stored turn, or the region's
  // principal angle when that is 0.
  virtual double GetSectionAngle();
  // Sets the beam (when given) and fits the view to the section.
  virtual void SetBeamAndFit(TBeam* beam, double abscissa);
  // The global axes seen along the beam.
  virtual void DrawGlobalAxes(TDoubleDC* dc);
  // The world rectangle the section's own drawing covers, with what
  // MeasureExtras adds.
  virtual void GetDrawingExtents(T2DRect& out);
  // Adds to the measure what the window draws beside the section.
  virtual void MeasureExtras(TVolumeDC&) {}
  // The section scaled into the free area.
  virtual void DrawSection(TDoubleDC* dc);
  virtual void DrawSectionExtras(TDoubleDC*) {}
  virtual void DrawNoSection(TDoubleDC* dc);
  // Rebuilds every table and stacks them from the top.
  virtual void BuildLayout(TDoubleDC* dc);
  virtual void StackTables(TDoubleDC* dc);
  // Each appends one entry to the table list: a table, or null when off.
  virtual int BuildHeaderTable(TDoubleDC* dc);
  virtual int BuildForcesTable(TDoubleDC* dc);
  virtual int BuildPropertiesTable(TDoubleDC* dc);
  virtual int BuildStressTable(TDoubleDC* dc);
  virtual int BuildExtraTable(TDoubleDC* dc);

  void DrawContent(TDoubleDC* dc) override;
  int GetContextMenuId() override { return IDR_SECTION_MENU; }
  // Report pictures are 320 x 400 pixels.
  int GetReportRect(CRect& out) override;
  void OnSize(int cx, int cy) override;
  // The size handling at the current client size.
  void Refit();

  // The colour of zeroed forces (program-wide).
  static std::uint32_t s_dimmedColour;
  // Writes the picture as an R14 DXF file, the section at its own size.
  int WriteDxf(const std::string& path, std::string& error);

  const std::vector<std::unique_ptr<TCADTable>>& GetTables() const { return m_tables; }
  // The band a table was stacked in; null when it has none.
  TTreeRectNode* GetTableNode(const TCADTable* table) const;
  // The area left under the tables (the whole window without tables).
  const T2DRect& GetFreeRect() const;

protected:
  // Height of the section's dimension texts drawn under the scale.
  double GetLabelHeight(double scale);
  // The lines of the properties table: the region's type name, then its
  // non-zero named dimensions packed into lines narrower than the table.
  std::vector<std::string> BuildHeaderLines(TDoubleDC* dc);
  // Area, I11 and I22 of the section in display units, exponent format.
  std::vector<std::pair<std::string, std::string>> GetSectionPropertyRows();
  // The name of the record's load case in group mode; empty without one.
  std::string GetCaseName();
  // A new table in the window's cell format, with the table font selected.
  TCADTable* AddTable(TDoubleDC* dc);
  // Fills the properties table: header lines, then the property rows; the
  // value cells take `valueAlignment`. Answers the table.
  TCADTable* FillPropertyTable(TDoubleDC* dc, const std::vector<std::string>& lines,
                               const std::vector<std::pair<std::string, std::string>>& rows,
                               int valueAlignment);

  double m_angle = 0.0;
  TCellFormat m_cellFormat;
  double m_margin = 0.0;
  double m_rowHeight = 0.0;
  double m_tableWidth = 0.0;
  T2DRect m_window;
  TTreeRect m_tree;
  TTreeRectNode* m_free = nullptr;
  std::vector<std::unique_ptr<TCADTable>> m_tables;
  std::map<const TCADTable*, TTreeRectNode*> m_nodes;
  std::unique_ptr<TTextFont> m_tableFont;
};

// Packs texts greedily into lines narrower than `width` as `measure` gives
// them; a text wider than the width on its own takes a line of its own.
// Lines are trimmed on the left.
std::vector<std::string> PackTextLines(const std::vector<std::string>& texts, double width,
                                       const std::function<double(const std::string&)>& measure);
