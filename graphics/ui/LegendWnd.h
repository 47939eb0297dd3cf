// The legend of a colour scale inside a graphic window: a small child
// window above the picture that the user can drag, whose context menu
// switches the colouring, and whose settings dialog sets limits, bands,
// colours, title, font and number format.
#pragma once

#include <memory>

#include <wx/window.h>

#include "foundation/ui/DlgKeyControl.h"
#include "graphics/ColorScale.h"

class CColorStatic;
class CUnitEdit;

enum : int {
  IDR_LEGEND_MENU = 775,
  ID_LEGEND_SMOOTHING = 35000,
  ID_LEGEND_COLORS = 35001,
  ID_LEGEND_GREY = 35002,
  ID_LEGEND_BANDS = 35003,
  ID_LEGEND_SETTINGS = 35004,
  IDD_LEGEND = 774,
  IDC_LEGEND_COLORS = 7137,
  IDC_LEGEND_MINIMUM = 7138,
  IDC_LEGEND_GREY = 7139,
  IDC_LEGEND_BANDS = 7140,
  IDC_LEGEND_AUTOMATIC = 7141,
  IDC_LEGEND_CUSTOM = 7142,
  IDC_LEGEND_FONT = 7143,
  IDC_LEGEND_FORMAT = 7144,
  IDC_LEGEND_MAXIMUM = 7145,
  IDC_LEGEND_SMOOTHING = 7146,
  IDC_LEGEND_BAND_A = 7147,
  IDC_LEGEND_BAND_B = 7148,
  IDC_LEGEND_BELOW = 7149,
  IDC_LEGEND_ABOVE = 7150,
  IDC_LEGEND_TITLE = 7151,
  IDC_LEGEND_SHOW_TITLE = 7152,
  IDC_LEGEND_BAND_COUNT = 7153,
};

class CLegendWnd : public wxWindow {
public:
  CLegendWnd();
  ~CLegendWnd() override;

  // Takes the scale; the window sits at the legend's position in the
  // parent (a graphic window), above its picture. Answers 1 when created.
  int CreateLegend(wxWindow* parent, TColorScale* scale);

  TColorScale* GetScale() const { return m_scale.get(); }
  wxPoint GetPosition() const { return m_position; }
  wxSize GetLegendSize() const { return m_size; }

  // The menu's commands (35000 to 35004) and their check marks.
  void OnCommand(int id);
  bool IsCommandChecked(int id) const;
  void ShowContextMenu(const wxPoint& screen);
  // The settings dialog; true after OK.
  bool RunSettings();

private:
  void OnPaint();
  void OnLeftDown(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  // Measures again and takes the new size.
  void Resize();
  // The texture in the parent's rendering context, then the parent drawn again.
  void RebuildTexture();

  std::unique_ptr<TColorScale> m_scale;
  bool m_dragging = false;
  wxPoint m_dragStart;    // screen
  wxPoint m_dragPosition; // window position when the drag began
  wxPoint m_position{10, 10};
  wxSize m_size;
};

class CDialogLegend : public CDlgKeyControl {
public:
  CDialogLegend(TColorScale* scale, wxWindow* parent = nullptr);

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void ReadControls();
  void EnableControls();
  void OnFont();
  void OnFormat();
  CUnitEdit* Edit(int id) const;
  CColorStatic* Swatch(int id) const;

  TColorScale* m_scale;
  CNumString m_formatter;
  LOGFONT m_logFont;
  int m_customLimits = 0;
  int m_colorMode = 0;
  int m_smoothing = 0;
  int m_showTitle = 1;
  std::string m_title;
  std::string m_bandCount;
};

// The legend's menu and dialog templates.
void RegisterLegendTemplates();
