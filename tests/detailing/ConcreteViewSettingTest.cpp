/*
 * Checks a concrete view setting's defaults, copying, text height, style colours, section marks
 * and file form. Expected records are built byte by byte and compared with what Serialize writes
 * into an archive, so the order and width of stored fields are pinned as well as their values.
 * Change fills a setting with values unlike the defaults, which the tests then reset, copy, store,
 * read back, cut short or corrupt. The two scope classes switch the length unit or the document
 * version, which is shared state, so each object must end before other checks depend on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "detailing/ConcreteViewSetting.h"
#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "graphics/DrawData.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

namespace {

// Little-endian bytes written by hand, as the files hold them.
struct Bytes {
  std::vector<std::uint8_t> b;
  // The count goes into a single byte, so a string must have fewer than 256 characters: "_ASSI"
  // becomes 5 followed by its five characters. Returning the object lets calls be chained in file
  // order.
  Bytes& Str(const std::string& s)
  {
    b.push_back(std::uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // Shifts instead of copying memory, so the low byte comes first on any machine: 0x8123 gives 23
  // 81 00 00.
  Bytes& Int(std::uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
      b.push_back(std::uint8_t(v >> (8 * i)));
    return *this;
  }
  // Copies the double as the machine holds it, which is the file's byte order only where the
  // machine is little-endian.
  Bytes& Dbl(double v)
  {
    std::uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
    return *this;
  }
};

// The argument is a non-const reference because Serialize both stores and loads, so a temporary
// cannot be passed. A default-constructed archive is one that stores.
template <class T> std::vector<std::uint8_t> Stored(T& object)
{
  CArchive out;
  object.Serialize(out);
  return out.Bytes();
}

// The base unit of lengths, for one test.
class BaseLengthUnit {
public:
  explicit BaseLengthUnit(double metresPerUnit)
  {
    ConstructAppUnitTables(m_tables);
    m_tables.base[0].factor = metresPerUnit;
    // The tables are handed over by address, so they are a member that lives until the destructor
    // withdraws them.
    SetAppUnitTables(&m_tables);
  }
  // Goes back to no tables rather than to the earlier ones, so two of these must not be nested.
  ~BaseLengthUnit() { SetAppUnitTables(nullptr); }

private:
  TAppUnitTables m_tables;
};

// A document of class-manager-4 date `version` being read.
class OldDocument {
public:
  // Members are constructed in declaration order, so m_versions already exists when the body
  // changes the manager's version, and it is destroyed after m_scope.
  OldDocument(CArchive& ar, int version) : m_scope(ar)
  {
    EnsureMaterialClassManager();
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
  }

private:
  TClassFileVersionScope m_versions;
  TDocumentArchiveScope m_scope;
};

// The style in file order: the default layer names and colours by their
// numbers in the member table, numbers 24-27 after 28-30.
Bytes DefaultStyleBytes()
{
  Bytes b;
  const std::uint32_t fg = 0xFF000000;
  b.Str("_CARPENTERIA").Int(fg).Int(0xFFFF);                                // 1-3
  b.Str("_RETINI").Int(0xC0C0C0).Int(0xFF0000);                             // 4-6
  b.Str("_CONNESSIONI").Int(0xFFFF00);                                      // 7-8
  b.Str("_INTERRUZIONE").Int(0xFF0000);                                     // 9-10
  b.Str("_PICCHETTO").Int(0xFF0000);                                        // 11-12
  b.Str("_ASSI").Int(0xC0C0C0).Int(0xFF00FF);                               // 13-15
  b.Str("_ARMATURA").Str("_ARMATURA_SUP").Str("_ARMATURA_INF");             // 16-18
  b.Int(0xFF0000).Int(0xFF).Int(fg).Int(0xFF00);                            // 19-22
  b.Str("_QUOTE_ARMATURA");                                                 // 23
  b.Str("_POSIZIONI").Int(0xFF00).Int(0xFFFF00);                            // 28-30
  b.Str("_STAFFE").Str("_QUOTE_STAFFE").Int(0xFF).Int(0xFFFF);              // 24-27
  b.Str("_CARPENTERIA").Int(fg).Str("_STAFFE").Int(0xFF);                   // 31-34
  b.Str("_POSIZIONI").Int(0xFF00).Int(0xFFFF00);                            // 35-37
  b.Str("_TONDINI").Int(fg).Str("_QUOTE_CARPENTERIA");                      // 38-40
  b.Str("_TITOLI").Int(0xFF00FF).Str("_SEZIONE").Int(0xFF00FF);             // 41-44
  b.Str("_TITOLI").Int(fg);                                                 // 45-46
  b.Str("_PREDIMENSIONAMENTO").Int(0xFFFF).Int(0xFF0000).Int(0xFF).Int(fg); // 47-51
  // Five pairs of line and text colour, 4 + 4 bytes each, end the record: these are the 40 bytes
  // that older documents lack.
  for (std::uint32_t text : {0xFFFFu, 0xFFFF00u, 0xFFFF00u, 0xFFFF00u, 0xFFFFu})
    b.Int(fg).Int(text); // 52-61
  return b;
}

Bytes DefaultTextStyleBytes()
{
  Bytes b;
  // The first double is the product of the height and a factor, and the height itself comes last.
  // The record takes 7 + 4 + 4 + 8 + 4 + 8 = 35 bytes.
  b.Str("isocp2").Int(2).Int(0xFF000000).Dbl(0.1).Int(0x808080).Dbl(0.05);
  return b;
}

Bytes DefaultBuilderBytes()
{
  Bytes b;
  b.Str("isocp2");
  // Fifteen doubles follow the seven bytes of the font name, 127 bytes in all; the seventh double
  // is the section scale.
  for (double v : {2.5, 4.0, 2.8, 5.0, 2.5, 50.0, 25.0, 0.5, 2.0, 0.5, 0.5, 0.5, 0.3, 0.5, 0.5})
    b.Dbl(v);
  return b;
}

// A setting unlike the defaults in every stored member.
void Change(CConcreteViewSetting& s)
{
  s.DrawFlags = 0x8123;
  s.OptionFlags = 1;
  // This name has six characters like the default "isocp2", so the builder record keeps its 127
  // bytes and offsets computed from that size hold for changed settings too.
  s.BuilderData.FontName = "romans";
  s.BuilderData.SectionScale = 20;
  s.BuilderData.Parameter15 = 7;
  s.MaxDepth = 0.9;
  s.BaseLevel = -1.5;
  s.BeamRect = T2DRect(1, 2, 3, 4);
  s.DrawingRect = T2DRect(-1, -2, 5, 6);
  s.SectionRect = T2DRect(0, 0, 0.5, 0.7);
  s.AreaBandHeight = 0.25;
  s.ParamMode = 1;
  s.AreaMode = 1;
  s.Style.RodTopLayer = "TOP";
  s.Style.StirrupColour = 0x123456;
  s.Style.PositionColour2 = 0x654321;
  s.Style.DimStyles[3] = {0x11, 0x22};
  s.ParamTextStyle.Set("simplex", 1, 0.2, 3);
  s.ParamTextStyle.LineColour = 0x42;
  s.ViewOptions = 5;
}

} // namespace

TEST(ConcreteViewSetting, ResetGivesTheDefaults)
{
  CConcreteViewSetting s;
  Change(s);
  // This member and the three after it are not stored, so Change leaves them alone and they are
  // set here to show that Reset covers them.
  s.FirstSectionLetter = 'K';
  s.MarkPosition = 0.8;
  s.TopLevel = 1;
  s.BottomLevel = -1;
  s.Reset();
  EXPECT_EQ(s.DrawFlags, 16103);
  EXPECT_EQ(s.OptionFlags, 0);
  EXPECT_EQ(s.FirstSectionLetter, 'A');
  EXPECT_EQ(s.MarkPosition, 0.5);
  for (double v : {s.MaxDepth, s.TopLevel, s.BottomLevel, s.BaseLevel, s.AreaBandHeight})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(s.ParamMode, 0);
  EXPECT_EQ(s.AreaMode, 0);
  EXPECT_EQ(s.ViewOptions, 5) << "the base keeps what its own Reset keeps";
  EXPECT_EQ(Stored(s.BuilderData), DefaultBuilderBytes().b);
  EXPECT_EQ(Stored(s.Style), DefaultStyleBytes().b);
  EXPECT_EQ(Stored(s.ParamTextStyle), DefaultTextStyleBytes().b);
}

TEST(ConcreteViewSetting, DefaultRecordsHaveTheirKnownBytes)
{
  CConcreteViewSetting s;
  const auto style = Stored(s.Style);
  EXPECT_EQ(style.size(), 413u);
  EXPECT_EQ(style, DefaultStyleBytes().b);
  EXPECT_EQ(Stored(s.BuilderData).size(), 127u);
  EXPECT_EQ(Stored(s.ParamTextStyle).size(), 35u);

  // 22 layer names, 18 of them different.
  CArchive in(style);
  std::vector<std::string> names;
  std::set<std::string> distinct;
  while (in.Remaining()) {
    // Names and colours are told apart by peeking at two bytes: a length from 1 to 31 followed by
    // an underscore is a name. The default colours never match; 0xFFFF starts with 255 and
    // 0xFF0000 with 0. A colour whose first two bytes looked like a name would throw the reading
    // out of step.
    const std::uint8_t length = in.Bytes()[in.Position()];
    if (length > 0 && length < 32 && in.Bytes()[in.Position() + 1] == '_') {
      names.push_back(in.ReadString());
      distinct.insert(names.back());
    } else {
      std::uint32_t colour;
      in >> colour;
    }
  }
  EXPECT_EQ(names.size(), 22u);
  EXPECT_EQ(distinct.size(), 18u);
}

TEST(ConcreteViewSetting, TextHeightFollowsTheDeepestSectionUpToTwoMetres)
{
  struct Case {
    int optionFlags;
    double maxDepth; // metres
    double expected; // metres
  };
  const Case cases[] = {
      {0, 0.7, 1.4}, // beams 0.4 m and 0.7 m deep
      {0, 1.2, 2.0}, // capped
      {1, 0.7, 0.5}, // fixed
      {1, 1.2, 0.5}, {0, 0.0, 0.0},
  };
  for (double unit : {1.0, 0.01}) {
    BaseLengthUnit base(unit);
    // The two-metre limit and the fixed height have to follow the base unit: in centimetres a
    // depth of 120 would double to 240 and is held at 200, and the fixed height is 50.
    const double u = 1 / unit;
    for (const Case& c : cases) {
      CConcreteViewSetting s;
      s.OptionFlags = c.optionFlags;
      s.MaxDepth = c.maxDepth * u;
      EXPECT_NEAR(s.GetTextHeight(), c.expected * u, 1e-12 * u)
          << "unit " << unit << ", flags " << c.optionFlags << ", depth " << c.maxDepth;
    }
  }
}

TEST(ConcreteViewSetting, CopyTakesStyleFlagsAndBaseOnly)
{
  CConcreteViewSetting from;
  Change(from);
  CConcreteViewSetting to;
  to.BuilderData.DrawingScale = 100;
  to.MaxDepth = 0.3;
  to.BaseLevel = 2;
  to.BeamRect = T2DRect(9, 9, 10, 10);
  to.AreaMode = 2;
  to.OptionFlags = 0;
  to = from;
  EXPECT_EQ(to.DrawFlags, 0x8123);
  EXPECT_EQ(Stored(to.Style), Stored(from.Style));
  EXPECT_EQ(to.ViewOptions, 5);
  // The rest stays.
  EXPECT_EQ(to.BuilderData.DrawingScale, 100);
  EXPECT_EQ(to.BuilderData.FontName, "isocp2");
  EXPECT_EQ(to.MaxDepth, 0.3);
  EXPECT_EQ(to.BaseLevel, 2);
  EXPECT_EQ(to.BeamRect.x1, 9);
  EXPECT_EQ(to.AreaMode, 2);
  EXPECT_EQ(to.OptionFlags, 0);
  EXPECT_EQ(to.ParamTextStyle.FontName, "isocp2");

  // From a plain finite-element setting only the base's values come.
  CFemViewSetting fem;
  fem.Reset();
  fem.ViewOptions = 9;
  // A source without the concrete members changes the base's values and leaves this object's own
  // ones, such as DrawFlags, as they were.
  to.CopyFrom(fem);
  EXPECT_EQ(to.ViewOptions, 9);
  EXPECT_EQ(to.DrawFlags, 0x8123);
}

TEST(ConcreteViewSetting, DimensionStylesGetTheirColourPairs)
{
  CConcreteViewSetting s;
  s.Style.DimStyles[1] = {0x010203, 0x040506};
  TDrawData data;
  data.GetQuoteStyle("STAFFE_1_50")->m_textColour = 0x777777; // one there before
  s.ApplyDimensionStyleColors(&data);
  struct Case {
    const char* name;
    std::uint32_t line, text;
  };
  const Case cases[] = {
      {"ARMATURE_1_50", 0xFF000000, 0xFFFF},      {"CARPENTERIA_1_50", 0x010203, 0x040506},
      {"CARPENTERIA_1_25", 0xFF000000, 0xFFFF00}, {"STAFFE_1_50", 0xFF000000, 0xFFFF00},
      {"ARMATURE_1_25", 0xFF000000, 0xFFFF},
  };
  for (const Case& c : cases) {
    const TQuoteStyle* q = data.QuoteStyles().Find(c.name);
    ASSERT_NE(q, nullptr) << c.name;
    // The first colour of a pair goes to both the dimension and the extension lines, the second to
    // the text.
    EXPECT_EQ(q->m_dimLineColour, c.line) << c.name;
    EXPECT_EQ(q->m_extLineColour, c.line) << c.name;
    EXPECT_EQ(q->m_textColour, c.text) << c.name;
  }
  s.ApplyDimensionStyleColors(nullptr);
}

TEST(ConcreteViewSetting, RectanglesAreFourDoubles)
{
  CArchive out;
  WriteT2DRect(out, T2DRect(1, 2, 3, 4));
  EXPECT_EQ(out.Bytes(), Bytes().Dbl(1).Dbl(2).Dbl(3).Dbl(4).b);
  T2DRect r;
  CArchive in(out.Bytes());
  ReadT2DRect(in, r);
  EXPECT_EQ(r.x1, 1);
  EXPECT_EQ(r.y1, 2);
  EXPECT_EQ(r.x2, 3);
  EXPECT_EQ(r.y2, 4);

  T2DRect kept(5, 6, 7, 8);
  CArchive bad(Bytes().Dbl(1).Dbl(std::numeric_limits<double>::quiet_NaN()).Dbl(3).Dbl(4).b);
  EXPECT_THROW(ReadT2DRect(bad, kept), CArchiveException);
  EXPECT_EQ(kept.y1, 6);
}

TEST(ConcreteViewSetting, FileFormFollowsTheBase)
{
  CConcreteViewSetting s;
  Change(s);
  const auto bytes = Stored(s);

  CFemViewSetting base;
  base.Reset();
  base.CopyFrom(s);
  // Set by hand so that the expected base bytes do not depend on whether CopyFrom carries this
  // flag.
  base.RangeFlags[0] = s.RangeFlags[0];
  Bytes own;
  own.b = Stored(base);
  own.Int(0x8123).Int(1).Str("romans");
  for (double v : {2.5, 4.0, 2.8, 5.0, 2.5, 50.0, 20.0, 0.5, 2.0, 0.5, 0.5, 0.5, 0.3, 0.5, 7.0})
    own.Dbl(v);
  own.Dbl(0.9).Dbl(-1.5);
  own.Dbl(1).Dbl(2).Dbl(3).Dbl(4).Dbl(-1).Dbl(-2).Dbl(5).Dbl(6).Dbl(0).Dbl(0).Dbl(0.5).Dbl(0.7);
  own.Dbl(0.25).Int(1).Int(1);
  const auto style = Stored(s.Style);
  own.b.insert(own.b.end(), style.begin(), style.end());
  // Keep the product written as 0.2 * 3: in doubles it is not the same number as 0.6, and the
  // comparison is byte for byte.
  own.Str("simplex").Int(1).Int(0xFF000000).Dbl(0.2 * 3).Int(0x42).Dbl(0.2);
  ASSERT_EQ(bytes.size(), own.b.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    ASSERT_EQ(bytes[i], own.b[i]) << "at " << i << " of " << bytes.size();

  CConcreteViewSetting back;
  back.FirstSectionLetter = 'C';
  back.MarkPosition = 0.3;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(Stored(back), bytes);
  EXPECT_EQ(back.FirstSectionLetter, 'C') << "not stored";
  EXPECT_EQ(back.MarkPosition, 0.3) << "not stored";
}

TEST(ConcreteViewSetting, OldDocumentsLackTheTextStyleAndDimensionColours)
{
  CConcreteViewSetting s;
  Change(s);
  const auto full = Stored(s);
  const auto textStyle = std::ptrdiff_t(Stored(s.ParamTextStyle).size());
  const std::vector<std::uint8_t> noTextStyle(full.begin(), full.end() - textStyle);
  // Cutting from the end works because the text style is the last record and the dimension colours
  // are the last part of the style before it.
  const std::vector<std::uint8_t> noDimColours(full.begin(), full.end() - textStyle - 40);

  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* bytes;
    int version;
    bool textStyleRead;
    bool dimColoursRead;
  };
  // Both dates are inclusive: 0x061019 still reads a text style and 0x061018 does not; 0x050525
  // and 0x050524 do the same for the dimension colours.
  const Case cases[] = {
      {"current", &full, 0x091215, true, true},
      {"at the text-style date", &full, 0x061019, true, true},
      {"before the text style", &noTextStyle, 0x061018, false, true},
      {"at the dimension-colour date", &noTextStyle, 0x050525, false, true},
      {"before the dimension colours", &noDimColours, 0x050524, false, false},
  };
  for (const Case& c : cases) {
    CConcreteViewSetting t;
    // The values set before reading tell two outcomes apart. A missing text style goes back to the
    // defaults, so the font is isocp2 and not txt; missing dimension colours keep what the object
    // had, 0x99.
    t.ParamTextStyle.Set("txt", 3, 1, 1);
    t.Style.DimStyles[3] = {0x99, 0x98};
    CArchive in(*c.bytes);
    {
      OldDocument document(in, c.version);
      t.Serialize(in);
    }
    EXPECT_EQ(in.Remaining(), 0u) << c.what;
    EXPECT_EQ(t.Style.RodTopLayer, "TOP") << c.what;
    EXPECT_EQ(t.ParamTextStyle.FontName, c.textStyleRead ? "simplex" : "isocp2") << c.what;
    EXPECT_EQ(t.ParamTextStyle.Height, c.textStyleRead ? 0.2 : 0.05) << c.what;
    EXPECT_EQ(t.Style.DimStyles[3].line, c.dimColoursRead ? 0x11u : 0x99u) << c.what;
  }

  // Outside a document every record is there, whatever the versions say.
  TClassFileVersionScope versions;
  EnsureMaterialClassManager();
  // This version is older than both dates, yet without a document scope the text style is still
  // expected, and the shortened bytes run out.
  GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x040101);
  CConcreteViewSetting t;
  CArchive in(noTextStyle);
  EXPECT_THROW(t.Serialize(in), CArchiveException);
  EXPECT_EQ(Stored(t), Stored(*std::make_unique<CConcreteViewSetting>()));
}

TEST(ConcreteViewSetting, DamagedRecordLeavesTheSettingUnchanged)
{
  CConcreteViewSetting s;
  Change(s);
  const auto bytes = Stored(s);
  CConcreteViewSetting base;
  base.Style.NodeLayer = "MINE";
  base.MaxDepth = 0.45;
  const auto before = Stored(base);

  // Cut anywhere.
  for (size_t n = 0; n < bytes.size(); ++n) {
    CArchive in(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n));
    EXPECT_THROW(base.Serialize(in), CArchiveException) << n;
    ASSERT_EQ(Stored(base), before) << "cut at " << n;
  }
  // A non-finite number in each of the records after the base.
  CFemViewSetting femPart;
  femPart.Reset();
  femPart.CopyFrom(s);
  const size_t builder = Stored(femPart).size() + 8; // after the two flag words
  const size_t maxDepth = builder + 127;
  const size_t rects = maxDepth + 16;
  // In file order: the first double after the builder's font name, MaxDepth, y1 of the first
  // rectangle, the area band height after three rectangles of 32 bytes, and the text height that
  // ends the file.
  const size_t positions[] = {builder + 7, maxDepth, rects + 8, rects + 96, bytes.size() - 8};
  for (size_t at : positions) {
    auto damaged = bytes;
    const double inf = std::numeric_limits<double>::infinity();
    std::memcpy(damaged.data() + at, &inf, 8);
    CArchive in(damaged);
    EXPECT_THROW(base.Serialize(in), CArchiveException) << at;
    EXPECT_EQ(Stored(base), before) << at;
  }
}

// What the stirrup shapes read of a setting: the reinforcement dimension
// style ("ARMATURE_1_25" by default), which files do not store but copies
// carry, and the cut stirrups' layer and colour with the builder's font.
TEST(ConcreteViewSetting, StirrupsReadTheReinforcementStyle)
{
  CConcreteViewSetting s;
  const IHangerViewSetting& view = s;
  EXPECT_EQ(view.GetReinforcementDimStyle(), "ARMATURE_1_25");
  s.Style.ReinforcementDimStyle = "ARMATURE_1_50";
  s.Style.SectionStirrupLayer = "STIRRUPS";
  s.Style.SectionStirrupColour = 0x456;
  s.BuilderData.FontName = "romans";
  EXPECT_EQ(view.GetReinforcementDimStyle(), "ARMATURE_1_50");
  const THangerLayerStyle style = view.GetReinforcementStyle();
  EXPECT_EQ(style.layer, "STIRRUPS");
  EXPECT_EQ(style.colour, 0x456u);
  EXPECT_EQ(style.fontFace, "romans");

  CConcreteViewSetting copy;
  copy = s;
  EXPECT_EQ(copy.GetReinforcementDimStyle(), "ARMATURE_1_50");
  CConcreteViewSetting read;
  read.Style.ReinforcementDimStyle = "ARMATURE_1_50";
  CConcreteViewSetting defaults;
  CArchive in(Stored(defaults));
  read.Serialize(in);
  EXPECT_EQ(read.GetReinforcementDimStyle(), "ARMATURE_1_50") << "not stored";
  read.Reset();
  EXPECT_EQ(read.GetReinforcementDimStyle(), "ARMATURE_1_25");
}

TEST(ConcreteViewSetting, SectionMarksReadTheBuilderDataAndStyle)
{
  CConcreteViewSetting s;
  s.FirstSectionLetter = 'D';
  s.Style.SectionMarkLayer = "MARKS";
  s.Style.SectionTitleColour = 0x123;
  s.BuilderData.FontName = "romans";
  const SSectionMarkSettings m = s.GetSectionMarkSettings();
  EXPECT_TRUE(m.flags & SSectionMarkSettings::SHOW_SECTION_MARKS);
  EXPECT_EQ(m.firstSectionLetter, 'D');
  // Only the products are compared, 2.8 x 50 = 140 and 5 x 25 = 125, so which factor holds the
  // scale stays open.
  EXPECT_EQ(m.sizeFactorA * m.sizeFactorB, 2.8 * 50);
  EXPECT_EQ(m.textFactorA * m.textFactorB, 5.0 * 25);
  EXPECT_EQ(m.labelTextHeight, 2.5);
  EXPECT_EQ(m.fontFace, "romans");
  EXPECT_EQ(m.markLayer, "MARKS");
  EXPECT_EQ(m.markColour, 0xFF00FFu);
  EXPECT_EQ(m.titleLayer, "_TITOLI");
  EXPECT_EQ(m.titleColour, 0x123u);
  EXPECT_EQ(m.formworkLayer, "_CARPENTERIA");
  EXPECT_EQ(m.stirrupLayer, "_STAFFE");
  EXPECT_EQ(m.stirrupColour, 0xFFu);

  // Clears just this bit; the default flags have it set, as the first check above relies on.
  s.DrawFlags &= ~CConcreteViewSetting::DRAW_SECTION_MARKS;
  EXPECT_FALSE(s.GetSectionMarkSettings().flags & SSectionMarkSettings::SHOW_SECTION_MARKS);
}
