// The view settings of finite-element drawings: the members that the
// model's entities, loads and attributes read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "femodel/FemAttribute.h"
#include "foundation/GeometryTypes.h"

class TColorScale;
class TPlateValue;

struct SNodeStyle {
  std::uint32_t colour = 0;
  int markerType = 1;
  // Bit 0 node numbers, bit 1 all nodes, bit 2 nodes hidden.
  int flags = 0;
};

struct SPlateStyle {
  // Bit 0 element numbers, bit 1 property numbers, bit 4 outlines.
  int flags = 0x10;
  std::uint32_t colour = 0xFF0000;
  std::uint32_t outlineColour = 0;
  // Result display: 1 "Contour"; verification 1 shows verification values.
  int displayMode = 0;
  int verification = 0;
  std::uint32_t orientationColours[2] = {0xFF0000, 0xFF};
  // The component plates are coloured by while no result is shown; none
  // fills them flat in the plate colour.
  TElementValue* colourBy = nullptr;
};

struct SBrickStyle {
  // Bit 0 element numbers, bit 1 property numbers, bit 2 edges.
  int flags = 4;
  std::uint32_t faceColour = 0xFF0000;
  std::uint32_t edgeColour = 0;
};

// Where labels of a view that keeps only some of them go: each label
// at its model point, with its value.
class IBeamLabelDrawer {
public:
  virtual ~IBeamLabelDrawer() = default;
  virtual void AddLabel(const T3DPoint& at, double value, const std::string& text) = 0;
};

struct SBeamStyle {
  // 1 number labels, 2 property labels, 4 local axes, 0x20 solid edges,
  // 0x40 reference-node lines, 0x80 beams hidden.
  int flags = 0;
  // 1 solid, 2 the section drawn at mid-length.
  int drawingMode = 0;
  int lineWidth = 1;
  double axisSymbolSize = 20;
  double diagramScale = 1;
  // Results: -1 none, 0 "Diagrammi", 1 "Contour", 2 "Vettori", 3 "Barre".
  int displayMode = -1;
  // Verification 1 shows verification values; curve option 2 draws both
  // curves; a nonzero sign switch keeps the solver's signs.
  int verification = 0;
  std::uint32_t colour = 0xFF;
  std::uint32_t orientationColours[2] = {0xFF0000, 0xFF};
  int curveOption = 0;
  int signSwitch = 0;
  // Labels of a force's largest and smallest value: 0 none, 1 written
  // beside the diagram, else handed to the label drawer.
  int labelMode = 0;
  IBeamLabelDrawer* labelDrawer = nullptr;
  std::uint32_t refLineColour = 0x808080;
  std::uint32_t solidEdgeColour = 0;
  // Value labels of diagrams: 0 none, 1 all, 2 sparse, at most
  // labelMaximum of them (1 .. 1024).
  int valueLabels = 0;
  int labelMaximum = 10;
};

// The program-wide line style of beam diagrams: 0 single line, 1 hatched.
inline int& BeamDiagramLineStyle()
{
  static int style = 0;
  return style;
}

class CFemViewSetting {
public:
  SBeamStyle m_beamStyle;
  int m_simplifiedDrawing = 0;
  SPlateStyle m_plateStyle;
  SBrickStyle m_brickStyle;
  SNodeStyle m_nodeStyle;
  int m_hideAll = 0;
  double m_deformationScale = 0.0;
  int m_hideLoads = 0;
  // The index of the load case whose loads are drawn.
  int m_loadCaseShown = 0;
  // Per entity kind, one display record per registered attribute type.
  std::vector<SFemAttrView> m_attrViews[4];

  // Copies the registered types' records (the settings of a new view).
  void CopyAttributeRecords();

  // The plate colour scale: the scale of the setting's second legend,
  // which the window that shows the setting makes; null until then.
  TColorScale* GetSettingLegend() const { return m_settingLegend; }
  void SetSettingLegend(TColorScale* scale) { m_settingLegend = scale; }

  // General style: colour, a switch the result windows clear for a new
  // model, and a spare word.
  int m_generalStyle[3] = {0xFFFF, 1, 0};
  // The plate result shown (a registered component, not owned).
  TPlateValue* m_shownPlateResult = nullptr;
  // -1 no plate result drawn, 0 contour map, 1 vectors.
  int m_plateDisplayMode = -1;
  // The load case whose results are shown.
  int m_currentCase = 0;
  // The plate component the elements draw themselves with; none is the
  // root component "Ness. par.".
  TElementValue* m_plateComponent = nullptr;
  // The beam component the beams draw themselves with; none draws their
  // axis lines.
  TElementValue* m_beamComponent = nullptr;
  // Which element kinds the result dialog offers: bit 0 beams, bit 1 plates.
  int m_elementKinds = 7;
  // The drawing type the result dialog chose last: -1 none, else the
  // position of the type among the element kind's types.
  int m_drawingType = -1;

private:
  TColorScale* m_settingLegend = nullptr;
};

// The settings of the finite-element view being drawn or picked in (not
// owned; null when none): what entities read when drawn through the
// entity interface.
extern CFemViewSetting* g_femViewSettingInUse;
