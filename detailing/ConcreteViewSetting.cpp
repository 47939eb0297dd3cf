/*
 * Holds the flags, sizes, layer names and colours that a concrete drawing is drawn with, sets
 * their defaults and stores them. The Io overloads write or read one value by the archive's
 * direction, so a single list of calls serves both ways and its order is the file format. Records
 * are read into a copy that replaces the original only after the last value. File versions are
 * consulted only while a TDocumentArchiveScope marks the archive as the document's; another
 * archive is taken to hold the full record.
 */
#include "detailing/ConcreteViewSetting.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "graphics/DrawData.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(CConcreteViewSetting, CFemViewSetting, 1)

CConcreteViewSetting* CurrentConcreteViewSetting = nullptr;

namespace {

constexpr std::uint32_t kForeground = 0xFF000000;

void RequireFinite(double v)
{
  if (!std::isfinite(v))
    throw CArchiveException(CArchiveException::badData, "concrete view setting: a number that is not finite");
}

// Doubles come here and not to the template below, since a plain function wins over an equally
// good template. v changes only once the number read has proved finite.
void Io(CArchive& ar, double& v)
{
  if (ar.IsStoring()) {
    ar << v;
  } else {
    double read;
    ar >> read;
    RequireFinite(read);
    v = read;
  }
}

// Flags, modes and colours travel as 32-bit integers. The colour 0xFF000000 is written as
// -16777216, and the cast back restores the same bits. A float would match here too and lose its
// fraction, so it would need an overload of its own.
template <class T> void Io(CArchive& ar, T& v)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(v);
  } else {
    std::int32_t raw;
    ar >> raw;
    v = T(raw);
  }
}

void Io(CArchive& ar, std::string& text)
{
  if (ar.IsStoring())
    ar << text;
  else
    ar >> text;
}

// Stores the record, or reads it into a copy so that a damaged record
// changes nothing.
template <class T, class Body> void SerializeWhole(CArchive& ar, T& record, Body body)
{
  if (ar.IsStoring()) {
    body(record);
    return;
  }
  // Begun from the present record, so a field the file does not hold, such as DimStyles in older
  // documents, keeps its value.
  T read = record;
  body(read);
  record = read;
}

const CArchive*& DocumentArchive()
{
  static const CArchive* archive = nullptr;
  return archive;
}

// Whether a record that files got at `date` is there to read.
bool HasRecordOf(const CArchive& ar, int date)
{
  // Outside the document's archive the left side is already true, and the file version is not
  // asked.
  return !IsDocumentArchive(ar) || GetClassFileVersion(kMaterialManagerNumber) >= date;
}

} // namespace

// The previous archive is saved before the body replaces it, so scopes can nest: with B opened
// inside A, leaving B makes A the document archive again. They have to end in reverse order.
TDocumentArchiveScope::TDocumentArchiveScope(const CArchive& ar) : m_previous(DocumentArchive())
{
  DocumentArchive() = &ar;
}

TDocumentArchiveScope::~TDocumentArchiveScope()
{
  DocumentArchive() = m_previous;
}

bool IsDocumentArchive(const CArchive& ar)
{
  // Compared by address, so only the archive of the innermost scope counts.
  return DocumentArchive() == &ar;
}

void ReadT2DRect(CArchive& ar, T2DRect& rect)
{
  // All four numbers must be read and finite before rect changes. The order x1, y1, x2, y2 has to
  // match WriteT2DRect.
  T2DRect read;
  for (double* v : {&read.x1, &read.y1, &read.x2, &read.y2}) {
    ar >> *v;
    RequireFinite(*v);
  }
  rect = read;
}

void WriteT2DRect(CArchive& ar, const T2DRect& rect)
{
  ar << rect.x1 << rect.y1 << rect.x2 << rect.y2;
}

// --- TProjTextStyle --------------------------------------------------------

void TProjTextStyle::Set(const std::string& name, int kind, double height, double factor)
{
  FontName = name;
  FontKind = kind;
  Height = height;
  // The factor itself is not kept, so a later change of Height alone leaves ScaledHeight as it
  // was. The defaults below give 0.05 · 2 = 0.1.
  ScaledHeight = height * factor;
}

void TProjTextStyle::SetDefaults()
{
  LabelColour = kForeground;
  LineColour = 0x808080;
  Set("isocp2", 2, 0.05, 2);
}

void TProjTextStyle::Serialize(CArchive& ar)
{
  SerializeWhole(ar, *this, [&ar](TProjTextStyle& s) {
    Io(ar, s.FontName);
    Io(ar, s.FontKind);
    Io(ar, s.LabelColour);
    Io(ar, s.ScaledHeight);
    Io(ar, s.LineColour);
    Io(ar, s.Height);
  });
}

// --- TProjBuilderData ------------------------------------------------------

double* TProjBuilderData::Double(int i)
{
  // The position in this table is the position in the file, so entries must keep their order;
  // Double(5) is DrawingScale. There is no range check: i must be from 0 to kDoubleCount - 1.
  double* const all[kDoubleCount] = {
      &RodTextHeight,  &TitleHeight,  &MarkHeight,       &Parameter4,       &SectionTextHeight,
      &DrawingScale,   &SectionScale, &FixedLabelHeight, &LabelDepthFactor, &Parameter10,
      &RodZoneSpacing, &Parameter12,  &NodeSpacing,      &HangerRowSpacing, &Parameter15};
  return all[i];
}

void TProjBuilderData::Serialize(CArchive& ar)
{
  SerializeWhole(ar, *this, [&ar](TProjBuilderData& s) {
    Io(ar, s.FontName);
    for (int i = 0; i < kDoubleCount; ++i)
      Io(ar, *s.Double(i));
  });
}

// --- TConcreteViewStyle ----------------------------------------------------

const char* const TConcreteViewStyle::kDimStyleNames[kDimStyleCount] = {
    "ARMATURE_1_50", "CARPENTERIA_1_50", "CARPENTERIA_1_25", "STAFFE_1_50", "ARMATURE_1_25"};

void TConcreteViewStyle::InitLayerStyles()
{
  FormworkLayer = "_CARPENTERIA";
  FormworkColour = kForeground;
  FormworkColour2 = 0xFFFF;
  CutLayer = "_RETINI";
  CutColour = 0xC0C0C0;
  HatchColour = 0xFF0000;
  SideLineLayer = "_CONNESSIONI";
  SideLineColour = 0xFFFF00;
  BreakLayer = "_INTERRUZIONE";
  BreakColour = 0xFF0000;
  NodeLayer = "_PICCHETTO";
  NodeColour = 0xFF0000;
  AxisLayer = "_ASSI";
  LeaderColour = 0xC0C0C0;
  AxisColour = 0xFF00FF;
  RodLayer = "_ARMATURA";
  RodTopLayer = "_ARMATURA_SUP";
  RodBottomLayer = "_ARMATURA_INF";
  RodColour = 0xFF0000;
  RodColour2 = 0xFF;
  RodLabelColour = kForeground;
  RodHighlightColour = 0xFF00;
  RodDimLayer = "_QUOTE_ARMATURA";
  StirrupLayer = "_STAFFE";
  StirrupDimLayer = "_QUOTE_STAFFE";
  StirrupColour = 0xFF;
  StirrupColour2 = 0xFFFF;
  PositionLayer = "_POSIZIONI";
  PositionColour = 0xFF00;
  PositionColour2 = 0xFFFF00;
  SectionFormworkLayer = "_CARPENTERIA";
  SectionFormworkColour = kForeground;
  SectionStirrupLayer = "_STAFFE";
  SectionStirrupColour = 0xFF;
  SectionPositionLayer = "_POSIZIONI";
  SectionPositionColour = 0xFF00;
  SectionPositionColour2 = 0xFFFF00;
  SectionBarLayer = "_TONDINI";
  SectionBarColour = kForeground;
  FormworkDimLayer = "_QUOTE_CARPENTERIA";
  SectionTitleLayer = "_TITOLI";
  SectionTitleColour = 0xFF00FF;
  SectionMarkLayer = "_SEZIONE";
  SectionMarkColour = 0xFF00FF;
  TitleLayer = "_TITOLI";
  TitleColour = kForeground;
  PredimLayer = "_PREDIMENSIONAMENTO";
  PredimColour = 0xFFFF;
  PredimColour2 = 0xFF0000;
  PredimColour3 = 0xFF;
  PredimColour4 = kForeground;
  // Entry i belongs to kDimStyleNames[i]. Lines get the foreground and texts this colour, so
  // CARPENTERIA_1_50 at index 1 has texts in 0xFFFF00.
  const std::uint32_t texts[kDimStyleCount] = {0xFFFF, 0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF};
  for (int i = 0; i < kDimStyleCount; ++i)
    DimStyles[i] = {kForeground, texts[i]};
  ReinforcementDimStyle = kDimStyleNames[kDimStyleCount - 1];
}

void TConcreteViewStyle::Serialize(CArchive& ar)
{
  SerializeWhole(ar, *this, [&ar](TConcreteViewStyle& t) { t.SerializeFields(ar); });
}

// A field moved or inserted here would shift everything after it in existing files.
// ReinforcementDimStyle is not in the record, so a read leaves it alone.
void TConcreteViewStyle::SerializeFields(CArchive& ar)
{
  TConcreteViewStyle& t = *this;
  // The stirrup layers and colours follow the position ones in files.
  Io(ar, t.FormworkLayer);
  Io(ar, t.FormworkColour);
  Io(ar, t.FormworkColour2);
  Io(ar, t.CutLayer);
  Io(ar, t.CutColour);
  Io(ar, t.HatchColour);
  Io(ar, t.SideLineLayer);
  Io(ar, t.SideLineColour);
  Io(ar, t.BreakLayer);
  Io(ar, t.BreakColour);
  Io(ar, t.NodeLayer);
  Io(ar, t.NodeColour);
  Io(ar, t.AxisLayer);
  Io(ar, t.LeaderColour);
  Io(ar, t.AxisColour);
  Io(ar, t.RodLayer);
  Io(ar, t.RodTopLayer);
  Io(ar, t.RodBottomLayer);
  Io(ar, t.RodColour);
  Io(ar, t.RodColour2);
  Io(ar, t.RodLabelColour);
  Io(ar, t.RodHighlightColour);
  Io(ar, t.RodDimLayer);
  Io(ar, t.PositionLayer);
  Io(ar, t.PositionColour);
  Io(ar, t.PositionColour2);
  Io(ar, t.StirrupLayer);
  Io(ar, t.StirrupDimLayer);
  Io(ar, t.StirrupColour);
  Io(ar, t.StirrupColour2);
  Io(ar, t.SectionFormworkLayer);
  Io(ar, t.SectionFormworkColour);
  Io(ar, t.SectionStirrupLayer);
  Io(ar, t.SectionStirrupColour);
  Io(ar, t.SectionPositionLayer);
  Io(ar, t.SectionPositionColour);
  Io(ar, t.SectionPositionColour2);
  Io(ar, t.SectionBarLayer);
  Io(ar, t.SectionBarColour);
  Io(ar, t.FormworkDimLayer);
  Io(ar, t.SectionTitleLayer);
  Io(ar, t.SectionTitleColour);
  Io(ar, t.SectionMarkLayer);
  Io(ar, t.SectionMarkColour);
  Io(ar, t.TitleLayer);
  Io(ar, t.TitleColour);
  Io(ar, t.PredimLayer);
  Io(ar, t.PredimColour);
  Io(ar, t.PredimColour2);
  Io(ar, t.PredimColour3);
  Io(ar, t.PredimColour4);
  // Writing always includes the colour pairs. An older document lacks them, and reading them
  // anyway would consume the bytes of whatever follows.
  if (ar.IsStoring() || HasRecordOf(ar, kViewDimColourVersion)) {
    for (SDimStyleColours& pair : t.DimStyles) {
      Io(ar, pair.line);
      Io(ar, pair.text);
    }
  }
}

// --- CConcreteViewSetting --------------------------------------------------

CConcreteViewSetting::CConcreteViewSetting()
{
  Reset();
}

// Keeps the global pointer from dangling. A setting that is not the current one, such as the
// temporary copy in Serialize, leaves it alone.
CConcreteViewSetting::~CConcreteViewSetting()
{
  if (CurrentConcreteViewSetting == this)
    CurrentConcreteViewSetting = nullptr;
}

CConcreteViewSetting& CConcreteViewSetting::operator=(const CConcreteViewSetting& other)
{
  if (this != &other)
    CopyFrom(other);
  return *this;
}

void CConcreteViewSetting::Reset()
{
  CFemViewSetting::Reset();
  DrawFlags = kDefaultDrawFlags;
  OptionFlags = 0;
  FirstSectionLetter = 'A';
  MaxDepth = TopLevel = BottomLevel = BaseLevel = 0;
  AreaBandHeight = 0;
  ParamMode = AreaMode = 0;
  MarkPosition = 0.5;
  BuilderData = TProjBuilderData();
  Style.InitLayerStyles();
  ParamTextStyle.SetDefaults();
}

void CConcreteViewSetting::CopyFrom(const CFemViewSetting& other)
{
  if (&other == this)
    return;
  // A plain CFemViewSetting has no style or draw flags to give, so only the base share is copied
  // then. This is less than CopyOwnStored takes over, and assignment comes through here as well.
  if (const auto* concrete = dynamic_cast<const CConcreteViewSetting*>(&other)) {
    Style.CopyFrom(concrete->Style);
    DrawFlags = concrete->DrawFlags;
  }
  CFemViewSetting::CopyFrom(other);
}

// Names the same fields as SerializeOwn and has to stay so: a field read there but missing here
// would be lost with the temporary copy in Serialize.
void CConcreteViewSetting::CopyOwnStored(const CConcreteViewSetting& o)
{
  DrawFlags = o.DrawFlags;
  OptionFlags = o.OptionFlags;
  BuilderData = o.BuilderData;
  MaxDepth = o.MaxDepth;
  BaseLevel = o.BaseLevel;
  BeamRect = o.BeamRect;
  DrawingRect = o.DrawingRect;
  SectionRect = o.SectionRect;
  AreaBandHeight = o.AreaBandHeight;
  ParamMode = o.ParamMode;
  AreaMode = o.AreaMode;
  Style = o.Style;
  ParamTextStyle = o.ParamTextStyle;
}

void CConcreteViewSetting::SerializeOwn(CArchive& ar, bool readTextStyle)
{
  Io(ar, DrawFlags);
  Io(ar, OptionFlags);
  BuilderData.Serialize(ar);
  Io(ar, MaxDepth);
  Io(ar, BaseLevel);
  for (T2DRect* rect : {&BeamRect, &DrawingRect, &SectionRect}) {
    if (ar.IsStoring())
      WriteT2DRect(ar, *rect);
    else
      ReadT2DRect(ar, *rect);
  }
  Io(ar, AreaBandHeight);
  Io(ar, ParamMode);
  Io(ar, AreaMode);
  Style.Serialize(ar);
  // Without a text style in the file the defaults apply, not the values held before; the DimStyles
  // of an older document, by contrast, stay as they were.
  if (ar.IsStoring() || readTextStyle)
    ParamTextStyle.Serialize(ar);
  else
    ParamTextStyle.SetDefaults();
}

void CConcreteViewSetting::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    CFemViewSetting::Serialize(ar);
    SerializeOwn(ar, true);
    return;
  }
  // Read into a copy, so that a record damaged anywhere changes nothing.
  CConcreteViewSetting loaded;
  // The qualified call reaches the base class's version, not the override above. Starting from the
  // present values lets fields that the reading does not set keep them.
  loaded.CFemViewSetting::CopyFrom(*this);
  loaded.CopyOwnStored(*this);
  loaded.CFemViewSetting::Serialize(ar);
  loaded.SerializeOwn(ar, HasRecordOf(ar, kViewTextStyleVersion));
  const int rangeFlags[2] = {loaded.RangeFlags[0], loaded.RangeFlags[1]};
  CFemViewSetting::CopyFrom(loaded);
  // Set after the base copy, so both flags end as they were read, whatever that copy does with
  // them.
  RangeFlags[0] = rangeFlags[0];
  RangeFlags[1] = rangeFlags[1];
  CopyOwnStored(loaded);
}

void CConcreteViewSetting::ApplyDimensionStyleColors(TDrawData* data)
{
  if (!data)
    return;
  for (int i = 0; i < TConcreteViewStyle::kDimStyleCount; ++i) {
    // The colours go to whichever style is current, so each is selected first. The last one stays
    // selected at the end, and drawing code has to select the style it needs.
    data->SetCurrentQuoteStyle(TConcreteViewStyle::kDimStyleNames[i]);
    const SDimStyleColours& pair = Style.DimStyles[i];
    data->GetCurrentQuoteStyle()->SetColors(pair.line, pair.line, pair.text);
  }
}

double CConcreteViewSetting::GetTextHeight() const
{
  const double u = GetBaseUnitInverse(0);
  const double h = (OptionFlags & OPTION_FIXED_LABEL_HEIGHT) ? u * BuilderData.FixedLabelHeight
                                                             : BuilderData.LabelDepthFactor * MaxDepth;
  // Capped at two base units. With u 1 and LabelDepthFactor 0.1, a MaxDepth of 0.6 gives 0.06, and
  // one of 30 gives 3, cut to 2. Reset sets MaxDepth to 0, which makes the depth-based height 0
  // too.
  return std::min(h, 2 * u);
}

std::string CConcreteViewSetting::GetReinforcementDimStyle() const
{
  return Style.ReinforcementDimStyle;
}

THangerLayerStyle CConcreteViewSetting::GetReinforcementStyle() const
{
  return {Style.SectionStirrupLayer, Style.SectionStirrupColour, BuilderData.FontName};
}

SSectionMarkSettings CConcreteViewSetting::GetSectionMarkSettings() const
{
  SSectionMarkSettings s;
  s.flags = DrawFlags;
  s.firstSectionLetter = FirstSectionLetter;
  // The A and B factors come in pairs: MarkHeight with DrawingScale, Parameter4 with SectionScale.
  s.sizeFactorA = BuilderData.MarkHeight;
  s.sizeFactorB = BuilderData.DrawingScale;
  s.textFactorA = BuilderData.Parameter4;
  s.textFactorB = BuilderData.SectionScale;
  s.labelTextHeight = BuilderData.SectionTextHeight;
  s.fontFace = BuilderData.FontName;
  s.markLayer = Style.SectionMarkLayer;
  s.markColour = Style.SectionMarkColour;
  s.titleLayer = Style.SectionTitleLayer;
  s.titleColour = Style.SectionTitleColour;
  s.formworkLayer = Style.SectionFormworkLayer;
  s.formworkColour = Style.SectionFormworkColour;
  s.stirrupLayer = Style.SectionStirrupLayer;
  s.stirrupColour = Style.SectionStirrupColour;
  s.positionLayer = Style.SectionPositionLayer;
  s.positionColour = Style.SectionPositionColour;
  s.positionTextColour = Style.SectionPositionColour2;
  s.barLayer = Style.SectionBarLayer;
  s.barColour = Style.SectionBarColour;
  return s;
}

void TConcreteViewStyle::SetLayerColours(std::uint32_t colour)
{
  // Covers the colours that InitLayerStyles sets by name; a new colour field needs an entry here
  // too. Layer names and the DimStyles pairs stay as they are.
  for (std::uint32_t* c : {&FormworkColour,
                           &FormworkColour2,
                           &CutColour,
                           &HatchColour,
                           &SideLineColour,
                           &BreakColour,
                           &NodeColour,
                           &LeaderColour,
                           &AxisColour,
                           &RodColour,
                           &RodColour2,
                           &RodLabelColour,
                           &RodHighlightColour,
                           &StirrupColour,
                           &StirrupColour2,
                           &PositionColour,
                           &PositionColour2,
                           &SectionFormworkColour,
                           &SectionStirrupColour,
                           &SectionPositionColour,
                           &SectionPositionColour2,
                           &SectionBarColour,
                           &SectionTitleColour,
                           &SectionMarkColour,
                           &TitleColour,
                           &PredimColour,
                           &PredimColour2,
                           &PredimColour3,
                           &PredimColour4})
    *c = colour;
}
