/*
 * Offers one set of drawing calls that go either to a GDI device or to OpenGL, as the view's
 * routing flag says at the time of the call. BeginDraw and EndDraw enclose an OpenGL frame. GDI
 * text cannot be mixed into it, so fonts, colours and alignments for such text are queued as
 * records in one process-wide list and replayed in order after the buffers are swapped. On a
 * device, changes of colour, line type or width build new pens and brushes, and the device's
 * original objects are kept for the destructor to select again.
 */
#include "graphics/DoubleDC.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

#include "foundation/FrameworkShutdown.h"
#include "graphics/DrawData.h"
#include "graphics/ElementFill.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"

IMPLEMENT_DYNAMIC(TDoubleDC, CObject)

namespace {

// acos(0.5) is a third of pi.
const double pi = std::acos(0.5) * 3;

// Red is in the low byte, so entry 1 is red and entry 5 blue. From 10 to 249 each group of ten
// holds one hue in five falling brightnesses, each followed by a paler version; 250 to 255 are
// greys up to white.
const COLORREF g_indexedColours[256] = {
    0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000000, 0x808080, 0xC0C0C0,
    0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F, 0x00004C, 0x26264C, 0x000026, 0x131326,
    0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F4C, 0x000926, 0x131726,
    0x007FFF, 0x7FBFFF, 0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26394C, 0x001326, 0x131C26,
    0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5, 0x005F7F, 0x3F6F7F, 0x00394C, 0x26424C, 0x001C26, 0x132126,
    0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F, 0x004C4C, 0x264C4C, 0x002626, 0x132626,
    0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42, 0x00261C, 0x132621,
    0x00FF7F, 0x7FFFBF, 0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13261C,
    0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567, 0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x132617,
    0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F, 0x004C00, 0x264C26, 0x002600, 0x132613,
    0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26, 0x092600, 0x172613,
    0x7FFF00, 0xBFFF7F, 0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,
    0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552, 0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613,
    0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F, 0x4C4C00, 0x4C4C26, 0x262600, 0x262613,
    0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226, 0x261C00, 0x262113,
    0xFF7F00, 0xFFBF7F, 0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,
    0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752, 0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713,
    0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F, 0x4C0000, 0x4C2626, 0x260000, 0x261313,
    0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F, 0x260009, 0x261317,
    0xFF007F, 0xFF7FBF, 0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x26131C,
    0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291, 0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x261321,
    0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F, 0x4C004C, 0x4C264C, 0x260026, 0x261326,
    0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C, 0x1C0026, 0x211326,
    0x7F00FF, 0xBF7FFF, 0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39264C, 0x130026, 0x1C1326,
    0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5, 0x1F007F, 0x4F3F7F, 0x13004C, 0x2F264C, 0x090026, 0x171326,
    0x333333, 0x5B5B5B, 0x848484, 0xADADAD, 0xD6D6D6, 0xFFFFFF,
};

// Indexed by line type. Type 0 is solid and switches stippling off, so its pattern is not loaded;
// 0x0F0F gives four pixels on and four off.
const GLushort g_stipple[5] = {0xFFFF, 0x00FF, 0x0F0F, 0x18FF, 0x66FF};

// The line type serves both ways of drawing: it indexes the stipple patterns for OpenGL and is
// passed to CPen as the pen style.
struct StockPens {
  std::array<TPenStyle, 11> styles;
  StockPens()
  {
    const struct {
      int type;
      COLORREF colour;
    } table[11] = {{0, 0x0000FF}, {2, 0x0000FF}, {0, 0x00FF00}, {2, 0x00FF00}, {0, 0xFF0000}, {2, 0xFF0000},
                   {2, 0xFFFF00}, {0, 0xFFFFFF}, {0, 0x000000}, {2, 0x808080}, {0, 0x808080}};
    for (int i = 0; i < 11; ++i) {
      styles[size_t(i)].lineType = table[i].type;
      styles[size_t(i)].colour = table[i].colour;
    }
  }
};

// Holding a pointer lets the table be freed at shutdown and built again if it is asked for later.
std::unique_ptr<StockPens>& StockPenTable()
{
  static std::unique_ptr<StockPens> table;
  return table;
}

} // namespace

void CreateStockPens()
{
  if (!StockPenTable()) {
    StockPenTable() = std::make_unique<StockPens>();
    // The framework frees them with its other tables at exit.
    SetFrameworkCleanup(fcDrawingTables, &FreeDrawingTables);
  }
}

// Pointers from GetStockPenStyle end here, and a drawing context keeps one, so no context may
// still use its stock pen after this.
void FreeStockPens()
{
  StockPenTable().reset();
}

// Creates the table on first use. Indexes run from 0 to 10, others give null; index 8, a solid
// black line, is a new context's pen.
TPenStyle* GetStockPenStyle(int index)
{
  if (index < 0 || index >= 11)
    return nullptr;
  CreateStockPens();
  return &StockPenTable()->styles[size_t(index)];
}

COLORREF GetIndexedColor(int index)
{
  return index >= 0 && index < 256 ? g_indexedColours[index] : 0;
}

TTextPlace::TTextPlace() = default;
TTextPlace::~TTextPlace() = default;

// One list serves all contexts: beginning a frame or destroying a context empties it, so two
// frames with queued text must not overlap.
TArrayTextPlace& GetTextPlaceArray()
{
  static TArrayTextPlace places;
  return places;
}

void ClearTextPlaceArray()
{
  GetTextPlaceArray().clear();
}

// Settles how the context draws. With a rendering context it stays on OpenGL; without one the view
// is switched to software drawing, with or without a window's help. The view's old routing is
// saved first, because the destructor puts it back.
TDoubleDC::TDoubleDC(CDC* dc, TViewState* view, TDrawData* data, CRenderingContext* rc)
    : m_dc(dc), m_view(view), m_data(data), m_rc(rc), m_penStyle(GetStockPenStyle(8))
{
  m_replacedFont = dc->GetCurrentFont();
  m_savedRouting = view->IsOpenGL();
  if (view->IsOpenGL()) {
    if (rc) {
      rc->MakeCurrent(*dc);
    } else if (CMessageTarget* window = dc->GetWindow()) {
      // Without a rendering context of its own the context draws in
      // software; the window's context lends OpenGL's matrices.
      window->SendMessage(WM_MAKEGLCURRENT, 0, 0);
      // Stands between the two messages so that the switch happens while the window's OpenGL
      // context is current.
      view->SetOpenGL(0, 1);
      window->SendMessage(WM_RELEASEGLCONTEXT, 0, 0);
    } else {
      view->SetOpenGL(0, 0);
    }
  }
  CRect clip;
  dc->GetClipBox(clip);
  // Converted after the routing is settled, so the view's final mode is the one in use.
  m_clipRect = view->WindowRectToWorld(clip);
}

// Puts the view and the device back as they were found. Elements and text still waiting are
// dropped, not drawn; EndDraw has to be called for them to appear.
TDoubleDC::~TDoubleDC()
{
  DiscardElementBatch(this);
  m_view->SetOpenGL(m_savedRouting, 0);
  // The old objects are selected before the created ones are deleted below, since a GDI object
  // must not be deleted while a device still has it selected.
  if (m_replacedPen)
    m_dc->SelectObject(m_replacedPen);
  if (m_replacedBrush)
    m_dc->SelectObject(m_replacedBrush);
  // m_replacedFont is set from the start, so m_createdFont tells whether a font was really
  // exchanged.
  if (m_createdFont && m_replacedFont)
    m_dc->SelectObject(m_replacedFont);
  m_createdPen.reset();
  m_createdBrush.reset();
  m_createdFont.reset();
  ClearTextPlaceArray();
}

bool TDoubleDC::IsOpenGL() const
{
  return m_view->IsOpenGL() != 0;
}

// Without drawing data there is nothing to look special codes up in, so the top byte is cut off:
// 0xFF000000 becomes black.
COLORREF TDoubleDC::Resolve(std::uint32_t colour) const
{
  return m_data ? m_data->ResolveColor(colour) : colour & 0xFFFFFF;
}

int TDoubleDC::BeginDraw(SceneCallback callback, void* data)
{
  if (!IsOpenGL())
    return 1;
  // Puts text calls back into recording mode for the frame.
  m_directGDI = 0;
  if (m_rc)
    m_rc->MakeCurrent(*m_dc);
  // Switches off a stipple left over from earlier drawing.
  SetLineType(0);
  ClearTextPlaceArray();
  GetTextPlaceArray().reserve(256);
  BeginElementBatch(this);
  // A callback takes over the whole preparation: clearing, depth test, draw buffer and fill mode
  // are then its own concern.
  if (callback) {
    callback(data);
  } else {
    if (!m_keepBuffers)
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDrawBuffer(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  return 1;
}

// The order matters: waiting elements are drawn first, then the buffers are swapped, and text
// comes last. GDI writes to the visible surface, so text drawn before the swap would be covered by
// it.
int TDoubleDC::EndDraw()
{
  if (!IsOpenGL())
    return 1;
  DrawElementBatch(this);
  if (!m_view->IsCombinedValid())
    m_view->Update();
  glFlush();
  GLint buffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  // A scene drawn to the front buffer is visible already and must not be swapped away.
  if (buffer == GL_BACK && m_rc)
    m_rc->SwapBuffers(*m_dc);
  DrawDeferredText();
  return 1;
}

void TDoubleDC::DrawWaitingNow()
{
  DrawOrderedFills(this);
}

void TDoubleDC::DrawDeferredText()
{
  // Keeps SelectFont and SetTextAlign from queuing new records, which would grow the list while
  // the loop below walks through it.
  m_directGDI = 1;
  TArrayTextPlace& places = GetTextPlaceArray();
  if (!places.empty()) {
    // The context is released while GDI draws on the same device and made current again
    // afterwards.
    if (m_rc)
      m_rc->ReleaseCurrent(*m_dc);
    // The font copies die with their records: the caller's font is the
    // selected one again afterwards.
    TTextFont* callerFont = m_font;
    for (const auto& place : places) {
      // The font is tested first because its record has the top bit set, just like text. Otherwise
      // a set top bit means text, 0x40000000 and up a colour, and smaller codes an alignment:
      // 0x400000FF sets red.
      if (place->font)
        SelectFont(place->font.get());
      else if (place->code > 0x3FFFFFFF && (place->code & 0x80000000u))
        m_dc->TextOut(place->x, place->y, place->text);
      else if (place->code > 0x3FFFFFFF)
        m_dc->SetTextColor(place->code & 0xFFFFFF);
      else
        SetTextAlign(int(place->code));
    }
    m_font = callerFont;
    if (m_rc)
      m_rc->MakeCurrent(*m_dc);
    places.clear();
  }
  m_directGDI = 0;
}

void TDoubleDC::ReplaceBrush(COLORREF colour)
{
  // The original brush goes back in before the assignment deletes the previous one. SelectObject
  // then returns that original again, so m_replacedBrush never points to a brush made here.
  if (m_replacedBrush)
    m_dc->SelectObject(m_replacedBrush);
  m_createdBrush = std::make_unique<CBrush>(colour);
  m_replacedBrush = m_dc->SelectObject(m_createdBrush.get());
}

void TDoubleDC::RebuildPen()
{
  if (m_replacedPen)
    m_dc->SelectObject(m_replacedPen);
  // A GDI pen cannot be altered, so a change of type, width or colour needs a new one made from
  // all three.
  m_createdPen = std::make_unique<CPen>(m_lineType, m_lineWidth, Resolve(m_lineColour));
  m_replacedPen = m_dc->SelectObject(m_createdPen.get());
}

// Kind 1 is the line colour, 2 the fill and 3 the text. On a device each has its own object;
// OpenGL has a single current colour, so there the latest call wins.
void TDoubleDC::SetColor(int kind, std::uint32_t colour)
{
  // This value means no change: the current colours stay.
  if (colour == 0xFF000004)
    return;
  const COLORREF c = Resolve(colour);
  if (IsOpenGL()) {
    if (kind == 1)
      m_lineColour = c;
    else if (kind == 2)
      m_fillColour = c;
    else if (kind == 3 && m_font && m_font->GetKind() == TTextFont::kindGdi) {
      // Queued instead of applied, so the colour takes effect between the same texts as in the
      // order of calls.
      auto place = std::make_unique<TTextPlace>();
      place->code = 0x40000000u | c;
      GetTextPlaceArray().push_back(std::move(place));
      return;
    }
    glColor3ub(GLubyte(GetRValue(c)), GLubyte(GetGValue(c)), GLubyte(GetBValue(c)));
    return;
  }
  switch (kind) {
  case 1:
    m_lineColour = c;
    RebuildPen();
    break;
  case 2:
    m_fillColour = c;
    ReplaceBrush(c);
    break;
  case 3:
    m_dc->SetTextColor(c);
    break;
  default:
    break;
  }
}

// Through OpenGL the stored line and fill colours are not updated, so SetStyle goes on comparing
// with the earlier line colour.
void TDoubleDC::SetColorRGB(int kind, int r, int g, int b)
{
  if (IsOpenGL()) {
    if (kind == 3) {
      auto place = std::make_unique<TTextPlace>();
      place->code = 0x40000000u | RGB(r, g, b);
      GetTextPlaceArray().push_back(std::move(place));
    } else {
      glColor3ub(GLubyte(r), GLubyte(g), GLubyte(b));
    }
    return;
  }
  SetColor(kind, RGB(r, g, b));
}

void TDoubleDC::SetColorRGBA(int kind, float r, float g, float b, float a)
{
  // Components run from 0 to 1 and are cut, not rounded: 0.5 gives 127. Alpha has an effect only
  // on OpenGL drawing that is not text.
  const COLORREF c = RGB(int(r * 255), int(g * 255), int(b * 255));
  if (IsOpenGL()) {
    if (kind == 3) {
      auto place = std::make_unique<TTextPlace>();
      place->code = 0x40000000u | c;
      GetTextPlaceArray().push_back(std::move(place));
    } else {
      const GLfloat rgba[4] = {r, g, b, a};
      glColor4fv(rgba);
    }
    return;
  }
  SetColor(kind, c);
}

void TDoubleDC::SetColorIndex(int kind, int index)
{
  // Index 7 and indexes from 256 up bypass the table, leaving the actual colour to Resolve. A
  // negative index gives black.
  SetColor(kind, index == 7 || index >= 256 ? 0xFF000000u : GetIndexedColor(index));
}

void TDoubleDC::SelectPen(TPenStyle* style)
{
  if (!style)
    return;
  // Only the pointer is kept, so the style must live as long as it is selected.
  m_penStyle = style;
  SetColor(1, style->colour);
  // SetColor stored the resolved colour; the style's own value replaces it for later comparisons.
  m_lineColour = style->colour;
  if (style->lineType != m_lineType)
    SetLineType(style->lineType);
}

int TDoubleDC::SetLineType(int lineType)
{
  const int previous = m_lineType;
  m_lineType = lineType;
  if (IsOpenGL()) {
    // Types 1 to 4 have a pattern; others are drawn solid through OpenGL.
    if (lineType != 0 && lineType >= 0 && lineType < 5) {
      glEnable(GL_LINE_STIPPLE);
      glLineStipple(1, g_stipple[lineType]);
    } else {
      glDisable(GL_LINE_STIPPLE);
    }
    return previous;
  }
  // Setting the same colour again rebuilds the pen, which now takes the new line type.
  SetColor(1, m_lineColour);
  return previous;
}

int TDoubleDC::SetLineWidth(int width)
{
  const int previous = m_lineWidth;
  m_lineWidth = width;
  // OpenGL rejects a width of 0, so it is drawn as 1.
  if (IsOpenGL())
    glLineWidth(width ? GLfloat(width) : 1.0f);
  else
    SetColor(1, m_lineColour);
  return previous;
}

void TDoubleDC::SetLineWidthWorld(double width)
{
  // The scale is world units per pixel: a width of 5 at 2 units per pixel gives 2 pixels. Results
  // below 1 become 0, the thinnest line.
  SetLineWidth(int(width / m_view->GetScaleY()));
}

// Applies only what differs, which saves rebuilding a device pen for each element of the same
// style.
void TDoubleDC::SetStyle(std::uint32_t colour, int lineType, int width)
{
  if (colour != m_lineColour)
    SetColor(1, colour);
  // The colour is kept as the caller gave it, so the same code compares equal next time.
  m_lineColour = colour;
  if (lineType != m_lineType)
    SetLineType(lineType);
  if (width != m_lineWidth)
    SetLineWidth(width);
}

double TDoubleDC::SetLineTypeScale(double scale)
{
  const double previous = m_lineTypeScale;
  m_lineTypeScale = scale;
  return previous;
}

int TDoubleDC::SelectFont(TTextFont* font)
{
  m_font = font;
  if (!font)
    return 0;
  if (font->GetKind() != TTextFont::kindGdi)
    return font->GetKind();
  if (IsOpenGL() && !m_directGDI) {
    // A copy is queued because the caller's font may change or be gone before the text is drawn in
    // EndDraw.
    auto place = std::make_unique<TTextPlace>();
    place->font = std::make_unique<TTextFont>();
    place->font->CopyFrom(*font);
    place->code = 0x80000000u;
    GetTextPlaceArray().push_back(std::move(place));
  }
  // The original font is selected before the assignment deletes the created one. This part also
  // runs in OpenGL mode, so the device has the font at once.
  if (m_createdFont)
    m_dc->SelectObject(m_replacedFont);
  m_createdFont = font->CreateGdiFont();
  m_replacedFont = m_dc->SelectObject(m_createdFont.get());
  return font->GetKind();
}

int TDoubleDC::SetTextAlign(int align)
{
  // Devices have no vertical centre; the font moves the text instead.
  m_dc->SetTextAlign((align & 0x38) == 0x28 ? (align & 7) | TA_BOTTOM : align);
  const int previous = m_textAlign;
  m_textAlign = align;
  if (IsOpenGL() && !m_directGDI) {
    auto place = std::make_unique<TTextPlace>();
    // The mask keeps the code below 0x40000000, the range that replay reads as an alignment.
    place->code = std::uint32_t(align) & 0x3FFFFFFF;
    GetTextPlaceArray().push_back(std::move(place));
  }
  return previous;
}

// Without a selected font nothing is drawn, and GetTextExtent answers zero.
void TDoubleDC::DrawText(const T3DPoint& at, const std::string& text)
{
  if (m_font)
    m_font->DrawText(this, text, at, m_textAlign);
}

void TDoubleDC::DrawTextXYZ(double x, double y, double z, const std::string& text)
{
  DrawText(T3DPoint(x, y, z), text);
}

void TDoubleDC::GetTextExtent(T2DPoint& out, const std::string& text)
{
  out = m_font ? m_font->GetTextExtent(this, text) : T2DPoint(0.0, 0.0);
}

void TDoubleDC::DrawBlock(TBlock* block, const T3DPoint& at, double angle, const T3DPoint& scale)
{
  if (!block)
    return;
  // The push and the pop below must stay paired, or the block's placement would carry over to
  // whatever is drawn next.
  m_view->PushMatrix();
  TTrfMatrix& m = m_view->GetCurrentMatrix();
  if (!(at == T3DPoint(0, 0, 0)))
    m.Translate(at);
  if (!(scale == T3DPoint(1, 1, 1)))
    m.Scale(scale.x, scale.y, scale.z);
  // The angle comes in radians and Rotate takes degrees: pi / 2 becomes 90.
  if (angle != 0.0)
    m.Rotate(angle * 180.0 / pi, T3DPoint(0, 0, 1));
  // Given last so that it acts first on the block: its base point moves to the origin, and turning
  // and scaling then happen around it.
  if (!(block->GetBasePoint() == T3DPoint(0, 0, 0)))
    m.Translate(block->GetBasePoint().Negate());
  block->SetColor(m_lineColour);
  block->Draw(this, 0);
  m_view->PopMatrix();
}

void TDoubleDC::DrawBlockByName(const std::string& name, const T3DPoint& at, double angle,
                                const T3DPoint& scale)
{
  // A name that is not found may give null, which DrawBlock ignores.
  if (m_data)
    DrawBlock(m_data->FindBlock(name), at, angle, scale);
}

void TDoubleDC::SetCurrentLayerByName(const std::string& name, std::uint32_t colour, int lineType)
{
  if (m_data)
    m_data->SetCurrentLayer(name, colour, lineType);
}

void TDoubleDC::SelectDrawingLayer(const std::string& name, std::uint32_t colour)
{
  if (!m_data)
    return;
  // A known layer keeps its line type when it is selected again; a new one starts with type 0.
  const TLayer* known = m_data->Layers().Find(name);
  SetCurrentLayerByName(name, colour, known ? known->m_lineType : 0);
}

void TDoubleDC::SelectTextFont(const std::string& face, double height)
{
  auto font = std::make_unique<TTextFont>();
  const double pixel = m_view && m_view->GetScaleY() > 0 ? m_view->GetScaleY() : 1.0;
  // Written as a negation so that a NaN height is refused too. On failure the font selected before
  // stays.
  if (!(height > 0) || !font->Create(face, TTextFont::kindGdi, height, pixel, 0.0, 0, m_dc))
    return;
  SelectFont(font.get());
  // m_font is a plain pointer, so the context holds on to each font made here instead of letting
  // it die at the return.
  m_ownFonts.push_back(std::move(font));
}

int TDoubleDC::SetKeepBuffers(int keep)
{
  const int previous = m_keepBuffers;
  m_keepBuffers = keep;
  return previous;
}

void TDoubleDC::SelectStockObject(int object)
{
  m_dc->SelectStockObject(object);
}

int TDoubleDC::GetRop2() const
{
  return m_dc ? m_dc->GetROP2() : R2_COPYPEN;
}

int TDoubleDC::SetRop2(int rop)
{
  // Through OpenGL the device never sees the pixels: the same raster
  // operation becomes the frame buffer's logical operation.
  if (m_view && IsOpenGL()) {
    // 0 can stand for no operation because none of the OpenGL constants below is 0. Other raster
    // operations switch logical drawing off, which gives plain copying.
    GLenum op = 0;
    switch (rop) {
    case R2_NOTXORPEN:
      op = GL_EQUIV;
      break;
    case R2_XORPEN:
      op = GL_XOR;
      break;
    case R2_NOT:
      op = GL_INVERT;
      break;
    case R2_BLACK:
      op = GL_CLEAR;
      break;
    case R2_WHITE:
      op = GL_SET;
      break;
    default:
      break;
    }
    if (op) {
      glEnable(GL_COLOR_LOGIC_OP);
      glLogicOp(op);
    } else {
      glDisable(GL_COLOR_LOGIC_OP);
    }
  }
  // The device is set in both modes, and its former operation is returned so that the caller can
  // restore it.
  return m_dc ? m_dc->SetROP2(rop) : R2_COPYPEN;
}

// Answers 1 with the colour filled in, 0 without a current layer and -1 without drawing data; in
// the last two cases the argument is left untouched.
int TDoubleDC::GetLayerColor(std::uint32_t& colour) const
{
  if (!m_data)
    return -1;
  const TLayer* layer = m_data->GetCurrentLayer();
  if (!layer)
    return 0;
  colour = layer->m_colour;
  return 1;
}

bool TDoubleDC::UsesProgramColors() const
{
  // Without drawing data the program's colours apply.
  return !m_data || m_data->m_useProgramColours;
}

SSelectionStyle TDoubleDC::GetSelectionStyle() const
{
  return m_data ? m_data->m_selectionStyle : SSelectionStyle();
}
