// How the construction drawings of concrete members look: the drawing
// flags, the builder's paper parameters, the levels and rectangles a build
// measures, the layers and colours of every kind of line and the text style
// of the result diagrams. Stored by the window that owns it.
#pragma once

#include <cstdint>
#include <string>

#include "femodel/FemViewSetting.h"
#include "foundation/GeometryTypes.h"
#include "rcsection/SectionCutMarker.h"

class CArchive;
class TDrawData;

// Files of class manager 4 older than these lack the result-diagram text
// style and the dimension-style colours.
constexpr int kViewTextStyleVersion = 0x061019;
constexpr int kViewDimColourVersion = 0x050525;

// The text style of the beam result diagrams.
struct TProjTextStyle {
  TProjTextStyle() { SetDefaults(); }

  // Height and height × factor.
  void Set(const std::string& name, int kind, double height, double factor);
  void SetDefaults();
  // A non-finite height is refused with the record unchanged.
  void Serialize(CArchive& ar);

  std::string FontName;
  int FontKind = 2;
  std::uint32_t LabelColour = 0xFF000000;
  double ScaledHeight = 0.1;
  std::uint32_t LineColour = 0x808080;
  double Height = 0.05;
};

// Paper parameters of the builder: heights in millimetres, scales, and
// spacings in metres.
class TProjBuilderData : public CObject {
public:
  TProjBuilderData() = default;
  // A non-finite number is refused with the record unchanged.
  void Serialize(CArchive& ar) override;

  static constexpr int kDoubleCount = 15;

  std::string FontName = "isocp2";
  double RodTextHeight = 2.5;
  double TitleHeight = 4.0;
  double MarkHeight = 2.8;
  double Parameter4 = 5.0;
  double SectionTextHeight = 2.5;
  double DrawingScale = 50;
  double SectionScale = 25;
  double FixedLabelHeight = 0.5;
  double LabelDepthFactor = 2.0;
  double Parameter10 = 0.5;
  double RodZoneSpacing = 0.5;
  double Parameter12 = 0.5;
  double NodeSpacing = 0.3;
  double HangerRowSpacing = 0.5;
  double Parameter15 = 0.5;

private:
  double* Double(int i);
};

// A dimension style's colours: dimension and extension lines, text.
struct SDimStyleColours {
  std::uint32_t line = 0xFF000000;
  std::uint32_t text = 0xFFFF;
};

// The layer names and colours of the drawings.
class TConcreteViewStyle : public CObject {
public:
  TConcreteViewStyle() { InitLayerStyles(); }
  void InitLayerStyles();
  void CopyFrom(const TConcreteViewStyle& other) { *this = other; }
  // Every layer colour (not the dimension styles' pairs) becomes `colour`.
  void SetLayerColours(std::uint32_t colour);
  // The file order is not the member order (see the .cpp). Below the
  // dimension-colour date, in a document, those colours are not read.
  void Serialize(CArchive& ar) override;

  static constexpr int kDimStyleCount = 5;
  // The five dimension styles, in the order of DimStyles.
  static const char* const kDimStyleNames[kDimStyleCount];

  // Elevation formwork.
  std::string FormworkLayer;
  std::uint32_t FormworkColour, FormworkColour2;
  // Cut outlines and hatching of the crossing members.
  std::string CutLayer;
  std::uint32_t CutColour, HatchColour;
  std::string SideLineLayer;
  std::uint32_t SideLineColour;
  std::string BreakLayer;
  std::uint32_t BreakColour;
  // Node bubbles, then their leaders and the axes.
  std::string NodeLayer;
  std::uint32_t NodeColour;
  std::string AxisLayer;
  std::uint32_t LeaderColour, AxisColour;
  // Plan rods: of other sides, top, bottom.
  std::string RodLayer, RodTopLayer, RodBottomLayer;
  std::uint32_t RodColour, RodColour2, RodLabelColour, RodHighlightColour;
  std::string RodDimLayer;
  std::string StirrupLayer, StirrupDimLayer;
  std::uint32_t StirrupColour, StirrupColour2;
  std::string PositionLayer;
  std::uint32_t PositionColour, PositionColour2;
  // The section cuts.
  std::string SectionFormworkLayer;
  std::uint32_t SectionFormworkColour;
  std::string SectionStirrupLayer;
  std::uint32_t SectionStirrupColour;
  std::string SectionPositionLayer;
  std::uint32_t SectionPositionColour, SectionPositionColour2;
  std::string SectionBarLayer;
  std::uint32_t SectionBarColour;
  std::string FormworkDimLayer;
  std::string SectionTitleLayer;
  std::uint32_t SectionTitleColour;
  std::string SectionMarkLayer;
  std::uint32_t SectionMarkColour;
  // The drawing's title.
  std::string TitleLayer;
  std::uint32_t TitleColour;
  // Zone diagrams of the predimensioned reinforcement.
  std::string PredimLayer;
  std::uint32_t PredimColour, PredimColour2, PredimColour3, PredimColour4;
  SDimStyleColours DimStyles[kDimStyleCount];
  // The dimension style of the stirrups' details in the section cuts; not
  // stored (the file form has no place for it), "ARMATURE_1_25" by default.
  std::string ReinforcementDimStyle;

private:
  void SerializeFields(CArchive& ar);
};

class CConcreteViewSetting : public CFemViewSetting, public IHangerViewSetting {
  DECLARE_SERIAL(CConcreteViewSetting)
public:
  // DrawFlags bits.
  enum : int {
    DRAW_SIDE_LINES = 0x1,
    DRAW_WIDTH_DIMENSIONS = 0x2,
    DRAW_SOLID_SECTIONS = 0x4,
    DRAW_RESULT_LINES_1 = 0x8,
    DRAW_RESULT_LINES_2 = 0x10,
    DRAW_OVERALL_DIMENSION = 0x20,
    DRAW_SECTION_MARKS = 0x40,
    DRAW_ZONE_BANDS = 0x100,
    DRAW_RODS_IN_STYLE_COLOUR = 0x400,
    DRAW_SUPPORT_MARKS = 0x800,
    DRAW_REDISTRIBUTION = 0x1000,
    DRAW_RESULTS_ON_DXF = 0x4000,
    DRAW_STIRRUP_SPACING_LABELS = 0x8000,
    DRAW_ROD_SIDE_PREFIX = 0x10000,
  };
  static constexpr int kDefaultDrawFlags = 0x3EE7;
  // OptionFlags bit: labels of FixedLabelHeight.
  static constexpr int OPTION_FIXED_LABEL_HEIGHT = 0x1;

  CConcreteViewSetting();
  ~CConcreteViewSetting() override;
  CConcreteViewSetting(const CConcreteViewSetting&) = delete;
  // Is CopyFrom.
  CConcreteViewSetting& operator=(const CConcreteViewSetting& other);

  // A damaged record (a non-finite number, a string beyond the bytes) is
  // refused whole, leaving the setting as it was.
  void Serialize(CArchive& ar) override;
  // The style and DrawFlags of a concrete setting, then the base's values;
  // the builder data, levels and rectangles stay.
  void CopyFrom(const CFemViewSetting& other) override;
  void Reset() override;
  // Makes the five dimension styles current in turn (created when missing)
  // and gives each its colour pair.
  virtual void ApplyDimensionStyleColors(TDrawData* data);

  // Label height in internal length units: fixed or after the deepest
  // section, at most two metres.
  double GetTextHeight() const;

  // What the section marks of the plan read of this setting: the mark at
  // the mark height on the drawing's scale, the cut's title and labels at
  // the section scale, the marks shown by DRAW_SECTION_MARKS.
  SSectionMarkSettings GetSectionMarkSettings() const;

  // What the stirrup shapes read: the style's reinforcement dimension
  // style, and the section stirrups' layer and colour with the builder's
  // font.
  std::string GetReinforcementDimStyle() const override;
  THangerLayerStyle GetReinforcementStyle() const override;

  char FirstSectionLetter = 'A';
  int DrawFlags = kDefaultDrawFlags;
  int OptionFlags = 0;
  double MarkPosition = 0.5;
  TProjBuilderData BuilderData;
  double MaxDepth = 0;
  double TopLevel = 0;
  double BottomLevel = 0;
  double BaseLevel = 0;
  T2DRect BeamRect;
  T2DRect DrawingRect;
  T2DRect SectionRect;
  // Raised by the bands while a drawing is made.
  mutable double AreaBandHeight = 0;
  int ParamMode = 0;
  int AreaMode = 0;
  TConcreteViewStyle Style;
  TProjTextStyle ParamTextStyle;

private:
  // Everything this class stores, read or written, after the base.
  void SerializeOwn(CArchive& ar, bool readTextStyle);
  void CopyOwnStored(const CConcreteViewSetting& other);
};

// The concrete view setting of the drawing in progress (not owned): set by
// the projection builder and by the drawing actions before snapping.
extern CConcreteViewSetting* CurrentConcreteViewSetting;

// A rectangle as its four doubles (x1, y1, x2, y2). Reading refuses a
// non-finite one with the rectangle unchanged.
void ReadT2DRect(CArchive& ar, T2DRect& rect);
void WriteT2DRect(CArchive& ar, const T2DRect& rect);

// Marks an archive as a document's while it lives: the view settings then
// skip what files older than their dates lack. Other archives (clipboard,
// templates) always hold everything.
class TDocumentArchiveScope {
public:
  explicit TDocumentArchiveScope(const CArchive& ar);
  ~TDocumentArchiveScope();
  TDocumentArchiveScope(const TDocumentArchiveScope&) = delete;
  TDocumentArchiveScope& operator=(const TDocumentArchiveScope&) = delete;

private:
  const CArchive* m_previous;
};
bool IsDocumentArchive(const CArchive& ar);
