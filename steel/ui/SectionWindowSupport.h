// What the two section windows share: the section position they show, its
// event, the context menu and its commands on the display flags, the texts
// of the forces and dimensions, the measuring of the section's drawing and
// the DXF export.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/event.h>

class CGraphicWnd;
class TBeam;
class TDoubleDC;
class TRegion;
class TSection;
class TVolumeDC;
struct T2DRect;

// Where along a beam a section is shown, with the forces there.
struct TSectionPosition {
  double abscissa = 0.0;
  // V1, M1, V2, M2, N, MT.
  double forces[6] = {};
  // Bit i: force i is taken as zero.
  int zeroMask = 0;
  // Flat index of the load case; -1 for none.
  int caseIndex = -1;
};

// Sent to a section window to show a beam's section at a position.
class CSectionPositionEvent : public wxEvent {
public:
  CSectionPositionEvent(TBeam* beam = nullptr, const TSectionPosition& position = {});
  wxEvent* Clone() const override { return new CSectionPositionEvent(*this); }

  TBeam* GetBeam() const { return m_beam; }
  const TSectionPosition& GetPosition() const { return m_position; }

private:
  TBeam* m_beam;
  TSectionPosition m_position;
};

wxDECLARE_EVENT(EVT_SECTION_POSITION, CSectionPositionEvent);
// Every window under the main window hears when a section window switches
// between local (GetInt() 0) and global (1) abscissae.
wxDECLARE_EVENT(EVT_ABSCISSA_MODE, wxCommandEvent);

// Sends the abscissa-mode event to every descendant of the main window.
void BroadcastAbscissaMode(int global);

// Display flags of the section windows.
enum : unsigned {
  SECTION_ELLIPSE = 0x1,
  SECTION_DIMENSIONS = 0x2,
  SECTION_LABELLED_DIMENSIONS = 0x8,
  SECTION_STRESSES = 0x10,
  SECTION_NO_STRESS_PANEL = 0x40,
  SECTION_NO_AXES = 0x100,
  SECTION_LOCAL_AXES = 0x200,
  SECTION_GLOBAL_AXES = 0x400,
  SECTION_SHAPE = 0x800,
  SECTION_HEADER = 0x1000,
  SECTION_FORCES = 0x2000,
  SECTION_PROPERTIES = 0x4000,
  SECTION_GLOBAL_ABSCISSA = 0x8000,
  SECTION_TEXTS_MM = 0x200000,
  SECTION_TEXTS_CM = 0x400000,
  SECTION_TEXTS_ONE_DECIMAL = 0x800000,
};

// Commands of the section windows' context menu.
enum : int {
  ID_SECTION_HEADER = 35400,
  ID_SECTION_STRESSES = 35401,
  ID_SECTION_SHAPE = 35402,
  ID_SECTION_DIMENSIONS = 35403,
  ID_SECTION_DIMENSION_LABELS = 35404,
  ID_SECTION_ELLIPSE = 35405,
  ID_SECTION_EXPORT_DXF = 35406,
  ID_SECTION_FORCES = 35407,
  ID_SECTION_PROPERTIES = 35408,
  ID_SECTION_LOCAL_AXES = 35409,
  ID_SECTION_GLOBAL_AXES = 35410,
  ID_SECTION_NO_AXES = 35411,
  ID_SECTION_LOCAL_ABSCISSA = 35413,
  ID_SECTION_GLOBAL_ABSCISSA = 35414,
  IDR_SECTION_MENU = 500,
};

// Registers menu 500 once.
void RegisterSectionMenu();
// The flags after a command of the menu; unchanged for other commands.
unsigned ApplySectionCommand(unsigned flags, int command);
// Whether the menu checks the command under the flags.
bool IsSectionCommandChecked(unsigned flags, int command);

// What a window lends the shared command handling.
struct TSectionCommandHooks {
  std::function<unsigned&()> flags;
  std::function<int()> displayMode;
  // The labelled-dimension command exists (enabled only with dimensions).
  bool dimensionLabels = false;
  std::function<void()> exportDxf;
};
// Binds the menu's commands and their update handlers on the window: the
// flag commands redraw; the abscissa commands broadcast in display mode 2.
void BindSectionCommands(wxWindow& window, TSectionCommandHooks hooks);

// What both section windows hold: the section or beam shown, the position
// along the beam, the display flags and mode, and the scale of the last
// drawing.
class TSectionWindowState {
public:
  TBeam* GetBeam() const { return m_beam; }
  // 0: a beam's section; 1: the section given, the header names the
  // beam's part as a group; 2: as 0, and abscissa changes are broadcast.
  void SetDisplayMode(int mode) { m_displayMode = mode; }
  int GetDisplayMode() const { return m_displayMode; }
  const TSectionPosition& GetPosition() const { return m_position; }
  void SetPosition(const TSectionPosition& position) { m_position = position; }
  unsigned GetViewFlags() const { return m_flags; }
  void SetViewFlags(unsigned flags) { m_flags = flags; }
  // 1/s of the last drawing, s the scale the section was drawn under.
  double GetFitDivisor() const { return m_fitDivisor; }

protected:
  explicit TSectionWindowState(unsigned flags) : m_flags(flags) {}
  // The beam's section unless the section given is to be shown.
  TSection* BeamOrOwnSection() const;
  double PositionAbscissa() const { return m_beam ? m_position.abscissa : 0.0; }
  // No result stresses: an empty quantity and zero forces.
  static void NoResultComponent(std::string& quantity, double forces[6]);
  // Binds the menu's commands, the DXF export of the version and the
  // position event, which copies the position and calls `show`.
  void InstallSectionHandlers(CGraphicWnd& window, int dxfVersion, bool dimensionLabels,
                              std::function<void(TBeam*, double)> show);

  TSection* m_section = nullptr;
  TBeam* m_beam = nullptr;
  int m_displayMode = 0;
  TSectionPosition m_position;
  unsigned m_flags;
  double m_fitDivisor = 1.0;
};

// Text of zeroed forces on a background: each channel c moves a quarter
// of the way towards 128 (all the way on black).
std::uint32_t DimmedColour(std::uint32_t background);

// The forces as "%s = %s", or "%s = 0 (%s)" when masked, in display units.
struct TForceText {
  std::string text;
  bool zeroed = false;
};
std::vector<TForceText> FormatSectionForces(const TSectionPosition& position);
// Row and column of each force in the forces panel (two columns).
extern const int kForceCell[6][2];

// "  name = value" of the region's non-zero named dimensions, in display
// lengths with one decimal more than the program's.
std::vector<std::string> FormatRegionDimensions(TRegion& region);
// Area, I11 and I22 in display units, exponent format: (name, " = value").
std::vector<std::pair<std::string, std::string>> FormatSectionProperties(TSection& section);

// " Trave: %d  Prop.: %d  Sez.in: %.2f" of a beam at an abscissa.
std::string FormatBeamHeader(const TBeam& beam, double abscissa);
// The name of the beam's part, empty without one.
std::string BeamPartName(const TBeam& beam);

// The world rectangle that drawing the section covers (label height,
// turn in radians, flags), measured on the window's view; `extra` adds
// what the window draws beside it. `out` is unchanged when nothing is
// drawn.
void MeasureSectionDrawing(CGraphicWnd& window, TSection& section, double labelHeight, double angle,
                           unsigned flags, const std::function<void(TVolumeDC&)>& extra, T2DRect& out);

// Fits the window's world window to the extents the callback measures,
// until the scale settles (0.001 display lengths) or 20 passes have run.
// Answers the passes run.
int FitSectionView(CGraphicWnd& window, const std::function<void(T2DRect&)>& extents);
// Sets the viewport to the client size, starts from the region's box and
// fits; then redraws.
void FitSectionWindow(CGraphicWnd& window, TSection* section, const std::function<void(T2DRect&)>& extents);
// The placeholder of a window without a section: an I profile filled in
// the world rectangle with "Sezione NonStandard" at its centre.
void DrawSectionPlaceholder(TDoubleDC* dc, const T2DRect& world, const std::string& face);
// The global axes X, Y and Z seen along the beam.
void DrawBeamGlobalAxes(TDoubleDC* dc, const TBeam& beam, const std::string& face);

// Writes the window's drawing as a DXF file of the version (0 R12, 1 R14),
// enlarged by the fit divisor so that the section comes out at its own
// size; 1 when written, else 0 with the reason.
int WriteSectionDxf(CGraphicWnd& window, const std::string& path, int version, double fitDivisor,
                    std::string& error);
// Asks for the file and writes it; a write failure is shown.
void ExportSectionDxf(CGraphicWnd& window, int version, double fitDivisor);
