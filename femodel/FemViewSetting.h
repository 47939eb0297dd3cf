// The view settings of finite-element drawings: which results are shown and
// how, five style records, one display record per registered attribute
// type, the largest beam values to be labelled and the colour scales'
// legends. Stored by the window that owns it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "femodel/FemAttribute.h"
#include "foundation/GeometryTypes.h"
#include "graphics/DoubleDC.h"
#include "platform/core/RuntimeClass.h"

class CArchive;
class TColorScale;
class TTextFont;

// A Windows LOGFONT kept as its 60 bytes (the face name in the last 32),
// the int stored with it, and the font the drawing makes from it.
struct SFontRecord {
  static constexpr size_t kLogFontSize = 60;
  static constexpr size_t kFaceOffset = 28;

  SFontRecord();
  ~SFontRecord();
  // The text font is the drawing's: never copied.
  SFontRecord(const SFontRecord& other);
  SFontRecord& operator=(const SFontRecord& other);

  void InitFontRecord();
  void CopyFontRecord(const SFontRecord& other);
  // The 60 bytes raw, then the int; a face read without its NUL is cut
  // at the last byte.
  void SerializeFontRecord(CArchive& ar);
  std::string GetFaceName() const;

  std::array<std::uint8_t, kLogFontSize> logFont{};
  int value = 0;
  std::unique_ptr<TTextFont> textFont;
};

// Style record A: the general style.
struct SGeneralStyle {
  std::uint32_t colour = 0xFFFF;
  // Cleared by the result windows for a new model.
  int modelSwitch = 1;
  int spare = 0;
  SFontRecord font;
};

struct SNodeStyle {
  std::uint32_t colour = 0;
  int markerType = 1;
  // Bit 0 node numbers, bit 1 all nodes, bit 2 nodes hidden.
  int flags = 0;
};

// Style record B: beam results, with the largest values to be labelled.
struct SBeamStyle {
  // -1 none, 0 "Diagrammi", 1 "Contour", 2 "Vettori", 3 "Barre".
  int BeamDisplayMode = -1;
  int lineWidth = 1;
  double DiagramScale = 1;
  // The component the beam bodies are coloured by while no result is
  // shown (a registered one, not owned).
  TElementValue* component = nullptr;
  // Labels of a force's largest and smallest value: 0 none, 1 written
  // beside the diagram, 2 kept in the list of the largest values.
  int Mode = 0;
  // How many of the largest values the list keeps.
  int Count = 4;
  // x, y, z and the value, by ascending absolute value. Filled while the
  // beams draw, which sees the settings read-only.
  mutable std::vector<T4DPoint> extremes;
  int labelInts[4] = {32, 30, 8, 1};
  SFontRecord font;
  // 1 number labels, 2 property labels, 4 local axes, 0x20 solid edges,
  // 0x40 reference-node lines, 0x80 beams hidden.
  int flags = 0;
  std::uint32_t colour = 0xFF;
  std::uint32_t refLineColour = 0x808080;
  std::uint32_t spareColours[3] = {0x8000, 0xFF0000, 0xC0C0C0};

  // Run-time only, neither copied by the record's file form nor stored.
  // 1 solid, 2 the section drawn at mid-length.
  int drawingMode = 0;
  double axisSymbolSize = 20;
  // Verification 1 shows verification values.
  int verification = 0;
  std::uint32_t orientationColours[2] = {0xFF0000, 0xFF};
  std::uint32_t solidEdgeColour = 0;
  // Value labels of diagrams: 0 none, 1 all, 2 sparse, at most
  // labelMaximum of them (1 .. 1024).
  int valueLabels = 0;
  int labelMaximum = 10;

  // Keeps the value at P when it is among the Count largest (absolute,
  // within 2^-23); only in Mode 2.
  void AddExtremeValue(const T3DPoint& at, double value) const;
  void ClearExtremeList() const;
  // -1, 0 or 1: a against b, equal within 2^-23 of b.
  static int CompareExtremes(double a, double b);
};

// Style record C: plate results.
struct SPlateStyle {
  // -1 none, 0 "Contour", 1 "Vettori".
  int PlateDisplayMode = -1;
  // The component plates are coloured by while no result is shown; none
  // fills them flat in the plate colour.
  TElementValue* colourBy = nullptr;
  // Bit 0 element numbers, bit 1 property numbers, bit 4 outlines.
  int PlateFlags = 0x10;
  SFontRecord font;
  // Verification 1 shows verification values.
  int verification = 0;
  std::uint32_t colour = 0xFF0000;
  std::uint32_t outlineColour = 0;
  std::uint32_t spareColours[3] = {255, 0xFFFF, 0xC0C0C0};

  // Run-time only.
  std::uint32_t orientationColours[2] = {0xFF0000, 0xFF};
};

// Style record D: bricks.
struct SBrickStyle {
  // Bit 0 element numbers, bit 1 property numbers, bit 2 edges.
  int flags = 4;
  SFontRecord font;
  std::uint32_t faceColour = 0xFF0000;
  std::uint32_t edgeColour = 0;
};

// Style record E.
struct SStyleRecordE {
  int kind = 2;
  SFontRecord font;
  int spare = 0;
  std::uint32_t colour = 255;
  int values[6] = {0, 0, 0, 0, 0, 0};
};

// A legend of a colour scale; the ui's are windows, the engine's own hold
// the scale alone.
class IFemLegend {
public:
  virtual ~IFemLegend() = default;
  virtual TColorScale* GetScale() const = 0;
};

// Makes the legends of a setting. The ui installs one that makes legend
// windows; without one each legend is its scale alone.
class IFemLegendFactory {
public:
  virtual ~IFemLegendFactory() = default;
  // `parent` is the window the legend belongs to, opaque to the engine.
  virtual std::unique_ptr<IFemLegend> CreateLegend(void* parent, std::unique_ptr<TColorScale> scale) = 0;
};
// Installs a factory (not owned), answering the one it replaces; null
// goes back to scale-only legends.
IFemLegendFactory* SetFemLegendFactory(IFemLegendFactory* factory);

// The registries of beam and plate result components, which the results
// library keeps and installs here.
struct SResultRegistryAccess {
  TElementValue* (*beamAt)(int index) = nullptr;
  TElementValue* (*plateAt)(int index) = nullptr;
};
void SetResultRegistryAccess(const SResultRegistryAccess& access);
// The entries of the beam and the plate registry; null outside them.
TElementValue* GetRegisteredQuantity(int index);
TElementValue* GetRegisteredComponent(int index);

class CFemViewSetting : public CObject {
  DECLARE_SERIAL(CFemViewSetting)
public:
  CFemViewSetting();
  // A window owner calls DeleteOwnedObjects first, while the legend
  // windows' parent still lives.
  ~CFemViewSetting() override;
  CFemViewSetting(const CFemViewSetting&) = delete;
  CFemViewSetting& operator=(const CFemViewSetting&) = delete;

  // A damaged record (a count beyond the bytes, a non-finite number) is
  // refused whole, leaving the setting as it was.
  void Serialize(CArchive& ar) override;
  // Everything stored, but not the extreme list; RangeFlags end cleared.
  virtual void CopyFrom(const CFemViewSetting& other);
  // Makes the attribute arrays the first time, and shows no result.
  virtual void Reset();
  virtual void CreateLegends(void* parent);
  // Empties the extreme list before a drawing (Mode 2 only).
  virtual void ClearExtremes();
  // Writes the kept largest values at their points.
  virtual void DrawExtremes(TDoubleDC* dc);

  void DeleteOwnedObjects();
  void ClearRangeFlags() { RangeFlags[0] = RangeFlags[1] = 0; }
  void AddExtremeValue(const T3DPoint& at, double value) const { BeamResultStyle.AddExtremeValue(at, value); }
  // The scale of the second legend; null until the legends are made.
  TColorScale* GetSettingLegend() const;
  // Copies the registered types' records, whether made before or not.
  void CopyAttributeRecords();
  bool HasAttributeArrays() const { return m_attrArraysMade; }

  int ViewOptions = 1;
  int RunState = 0;
  SGeneralStyle StyleRecord1;
  SBeamStyle BeamResultStyle;
  SPlateStyle PlateResultStyle;
  SBrickStyle StyleRecord4;
  SStyleRecordE StyleRecord5;
  // The beam and plate results shown (registered, not owned); none for
  // the beams draws their axis lines, "Ness. par." shows no result.
  TElementValue* ShownBeamResult = nullptr;
  TElementValue* ShownPlateResult = nullptr;
  // Which element kinds the result dialog offers: bit 0 beams, bit 1 plates.
  int ResultKinds = 7;
  int Value31 = 31;
  double Range[2] = {0, 0};
  // The first: 2 draws both curves of beam forces.
  int RangeFlags[2] = {0, 0};
  // Per entity kind, one display record per registered attribute type.
  std::vector<SFemAttrView> AttributeViews[4];
  int RunValue1 = 0;
  // Raised while beam values are wanted without their sign corrections.
  int EvaluationFlag = 0;
  int RunValue2 = 0;
  std::unique_ptr<IFemLegend> LegendWnd1, LegendWnd2, LegendWnd3;

  // The view's own, neither copied nor stored.
  int m_simplifiedDrawing = 0;
  SNodeStyle m_nodeStyle;
  int m_hideAll = 0;
  double m_deformationScale = 0.0;
  int m_hideLoads = 0;
  // The index of the load case whose loads are drawn.
  int m_loadCaseShown = 0;
  // The load case whose results are shown.
  int m_currentCase = 0;
  // The drawing type the result dialog chose last: -1 none, else the
  // position of the type among the element kind's types.
  int m_drawingType = -1;

private:
  // Every stored member, RangeFlags too.
  void CopyStored(const CFemViewSetting& other);
  void MakeAttributeArrays();

  bool m_attrArraysMade = false;
};

// The program-wide line style of beam diagrams: 0 single line (the curve
// closed at its ends), 1 hatched (a line from the axis at every station).
inline int& BeamDiagramLineStyle()
{
  static int style = 1;
  return style;
}

// The settings of the finite-element view being drawn or picked in (not
// owned; null when none): what entities read when drawn through the
// entity interface.
extern CFemViewSetting* g_femViewSettingInUse;
