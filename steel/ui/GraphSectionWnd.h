// The window that draws one cross-section, given directly or as a beam's
// section at a position along it, under up to three text panels: a header
// (beam, property, position), the six forces there, and the shape's
// dimensions with area and principal moments. Without a section it draws a
// placeholder. Its context menu switches each part on and off and exports
// the drawing as DXF with the section at its own size.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/GeometryTypes.h"
#include "graphics/ui/GraphicWnd.h"
#include "steel/ui/SectionWindowSupport.h"

class TBeam;
class TSection;
class TTextFont;

class CGraphSectionWnd : public CGraphicWnd, public TSectionWindowState {
public:
  CGraphSectionWnd();
  ~CGraphSectionWnd() override;

  // The beam's section when a beam is shown (except in display mode 1),
  // else the section given.
  virtual TSection* GetSection();
  virtual void SetSection(TSection* section) { m_section = section; }
  virtual void SetBeam(TBeam* beam) { m_beam = beam; }
  virtual void ReservedHook(int) {}
  // The result quantity whose stresses the section draws (none here) and
  // the forces it draws them for.
  virtual void GetResultComponent(std::string& quantity, double forces[6]);
  // The position's abscissa with a beam, else 0.
  virtual double GetAbscissa();
  // The world rectangle the section's drawing alone covers.
  virtual void GetDrawingExtents(T2DRect& out);
  // Sets the beam (when given) and fits the view to the section.
  virtual void SetBeamAndFit(TBeam* beam, double abscissa);
  // Panels, then the section in the height they leave.
  virtual void DrawSection(TDoubleDC* dc);
  virtual void DrawNoSection(TDoubleDC* dc);
  virtual void DrawGlobalAxes(TDoubleDC* dc);
  virtual void DrawSectionExtras(TDoubleDC*, double) {}
  // Each panel starts at the text cursor and moves it below itself.
  virtual void DrawHeader(TDoubleDC* dc, const T2DRect& window, double textHeight);
  virtual void DrawForces(TDoubleDC* dc, const T2DRect& window, double textHeight);
  virtual void DrawProperties(TDoubleDC* dc, const T2DRect& window, double textHeight);
  virtual void DrawStressPanel(TDoubleDC*, const T2DRect&, double) {}

  void DrawContent(TDoubleDC* dc) override;
  int GetContextMenuId() override { return IDR_SECTION_MENU; }
  void OnSize(int cx, int cy) override;

  const T2DPoint& GetTextCursor() const { return m_cursor; }
  // Writes the picture as an R12 DXF file, the section at its own size.
  int WriteDxf(const std::string& path, std::string& error);

protected:
  // The beam's turn about its axis, 0 without a beam.
  double GetBeamAngle() const;
  // The panels' font, selected with the foreground colours.
  void SelectPanelFont(TDoubleDC* dc);
  // Width of the panels; not positive when there is no room.
  static double PanelWidth(const T2DRect& window, double textHeight)
  {
    return window.GetWidth() - 0.75 * textHeight;
  }
  double RightMargin(double textHeight) const { return (m_displayMode == 1 ? 0.5 : 0.3) * textHeight; }

  T2DPoint m_cursor;
  std::unique_ptr<TTextFont> m_font;
};

// The section window of steel beams: dimension texts in millimetres or
// centimetres when asked; in display mode 1 it shows the section of the
// page (a window around it) it sits on.
class CSteelSectionWnd : public CGraphSectionWnd {
public:
  // What a parent page gives the window in display mode 1.
  struct ISectionSource {
    virtual ~ISectionSource() = default;
    virtual TSection* GetShownSection() = 0;
  };

  TSection* GetSection() override;
  double GetAbscissa() override;
  void DrawSection(TDoubleDC* dc) override;
  void DrawSectionExtras(TDoubleDC*, double) override {}
  // The section itself, whatever the parent shows.
  TSection* GetOwnSection();
};
