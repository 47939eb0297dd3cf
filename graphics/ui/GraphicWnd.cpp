/*
 * Shows a scene in a window with an OpenGL canvas as its child, and makes copies of it for the
 * clipboard and for reports. Each picture comes from DrawContent through a TDoubleDC; m_view
 * decides whether it goes through OpenGL or onto a bitmap with the view's own matrices.
 * m_lastSize, m_world and m_view are shared by all these outputs, so a method that changes them
 * for one picture puts them back. The OpenGL context is made current for a piece of work and
 * released afterwards. OpenGL pictures must be read from the back buffer before any swap.
 */
#include "graphics/ui/GraphicWnd.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/glcanvas.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include "graphics/DoubleDC.h"
#include "graphics/RtfPicture.h"
#include "graphics/SvgDC.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScreenImage.h"
#include "reports/RtfManager.h"
#include "platform/ui/SystemIds.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"

using namespace Platform;

const wxGLAttributes& GraphicWndAttributes()
{
  // Built on first use and then shared by all canvases. EndList has to close the chain, since it
  // terminates the attribute list.
  static const wxGLAttributes attributes = [] {
    wxGLAttributes a;
    a.PlatformDefaults().RGBA().DoubleBuffer().MinRGBA(8, 8, 8, 0).Depth(24).EndList();
    return a;
  }();
  return attributes;
}

// The window's rendering context. A swap asked for while a frame is being
// painted waits until the frame's text is on it.
namespace {

// Long drawings on screen stop while the user holds Escape down. The key
// state is a round trip to the display, so it is asked at most every few
// milliseconds; once seen, the drawing stays cancelled.
std::function<bool()> EscapePoll()
{
  using Clock = std::chrono::steady_clock;
  // Held through a shared_ptr because std::function copies its lambda; all copies then share one
  // timer and one cancelled flag.
  struct State {
    Clock::time_point next{};
    bool held = false;
  };
  auto state = std::make_shared<State>();
  return [state] {
    if (state->held)
      return true;
    const Clock::time_point now = Clock::now();
    if (now < state->next)
      return false;
    // After a query at 0 ms, calls before 20 ms return false without asking the display. The first
    // call always asks, as next starts at the clock's epoch.
    state->next = now + std::chrono::milliseconds(20);
    state->held = wxGetKeyState(WXK_ESCAPE);
    return state->held;
  };
}

} // namespace

// Adapts wxGLContext to the interface TDoubleDC draws through. The CDC arguments are ignored
// because the context is tied to one canvas.
class CGraphicWnd::Context : public CRenderingContext {
public:
  explicit Context(wxGLCanvas* canvas) : m_canvas(canvas), m_gl(std::make_unique<wxGLContext>(canvas)) {}
  ~Context() override { Release(); }

  bool IsOk() const { return m_gl->IsOK(); }
  // A context can be made current only on a window that exists on the
  // display (a hidden window's picture goes through the device).
  bool MakeCurrent()
  {
    if (!m_canvas->GetXWindow() || !m_gl->SetCurrent(*m_canvas))
      return false;
    // OpenGL state can be set only while a context is current, so it is set on the first success.
    // The flag belongs to this object, so a context made anew gets the same state.
    if (!m_initialised) {
      m_initialised = true;
      glEnable(GL_DEPTH_TEST);
      glFrontFace(GL_CCW);
      // Together with GL_CCW as the front face, this drops polygons whose corners run clockwise as
      // seen by the viewer.
      glEnable(GL_CULL_FACE);
      // Chosen before GL_COLOR_MATERIAL is enabled, as enabling it at once applies the current
      // colour to whichever material properties are selected.
      glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
      glClearColor(1, 1, 1, 1);
    }
    return true;
  }
  // Releases whatever context is current on this thread, not just this object's. The test avoids
  // calling GLX with a null display when none is current.
  static void Release()
  {
    if (glXGetCurrentContext())
      glXMakeCurrent(glXGetCurrentDisplay(), None, nullptr);
  }

  bool MakeCurrent(CDC&) override { return MakeCurrent(); }
  void ReleaseCurrent(CDC&) override { Release(); }
  void SwapBuffers(CDC&) override
  {
    // DrawWithOpenGL sets the deferral and OnPaint carries out the noted swap. The image methods
    // ignore the request and read the back buffer instead.
    if (m_deferSwap)
      m_swapRequested = true;
    else
      m_canvas->SwapBuffers();
  }

  bool m_deferSwap = false;
  bool m_swapRequested = false;

private:
  // Not owned: the canvas is a child window of the CGraphicWnd.
  wxGLCanvas* m_canvas;
  std::unique_ptr<wxGLContext> m_gl;
  bool m_initialised = false;
};

// The device of an OpenGL frame: text drawn on it after the frame waits
// and is laid over the picture before the frame is shown.
class CGraphicWnd::CanvasDC : public CMeasureOnlyDC {
public:
  CanvasDC(CGraphicWnd* window, int width, int height)
      : m_measure(wxSize(1, 1)), m_measureDC(m_measure), m_device(m_measureDC, window)
  {
    // No bitmap of the frame's size stands behind this device, so the clip box is what carries the
    // size.
    m_clipBox = {0, 0, width, height};
  }

  CSize GetTextExtent(const std::string& text) const override { return m_device.GetTextExtent(text); }
  CMessageTarget* GetWindow() const override { return m_device.GetWindow(); }
  bool HasText() const { return !m_texts.empty(); }

  // The waiting text as colours and coverage, rows from the top.
  void RenderText(int width, int height, std::vector<unsigned char>& rgba) const
  {
    // Neither bitmap has alpha. The text is drawn twice, once in its own colours and once in white
    // on black, and the brightness of the second gives the coverage.
    wxBitmap colourBitmap(width, height, 24), maskBitmap(width, height, 24);
    {
      wxMemoryDC colourDC(colourBitmap), maskDC(maskBitmap);
      for (wxMemoryDC* dc : {&colourDC, &maskDC}) {
        dc->SetBackground(*wxBLACK_BRUSH);
        dc->Clear();
      }
      CWxDC colour(colourDC), mask(maskDC);
      for (const Text& t : m_texts) {
        CFont font;
        font.CreateFontIndirect(t.font);
        for (CWxDC* device : {&colour, &mask}) {
          device->SelectObject(&font);
          device->SetTextAlign(t.align);
          device->SetBkMode(TRANSPARENT);
          device->SetTextColor(device == &mask ? 0xFFFFFF : t.colour);
          device->TextOut(t.x, t.y, t.text);
          // Lets go of the font before the local CFont is destroyed at the end of this pass.
          device->SelectStockObject(SYSTEM_FONT);
        }
      }
    }
    // Done after the block above has closed the memory DCs, so that the bitmaps are no longer
    // selected when they are converted.
    const wxImage colour = colourBitmap.ConvertToImage(), mask = maskBitmap.ConvertToImage();
    rgba.resize(size_t(width) * size_t(height) * 4);
    const unsigned char* c = colour.GetData();
    const unsigned char* m = mask.GetData();
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
      rgba[i * 4] = c[i * 3];
      rgba[i * 4 + 1] = c[i * 3 + 1];
      rgba[i * 4 + 2] = c[i * 3 + 2];
      // One channel of the mask is enough for alpha: 0 where there is no text, 255 where it covers
      // the pixel fully.
      rgba[i * 4 + 3] = m[i * 3];
    }
  }

protected:
  // Figures never reach this device (OpenGL draws them): only its texts.
  void OnTextOut(int x, int y, const std::string& text) override
  {
    // Font, colour and alignment are recorded with the text, because the drawing may change them
    // before RenderText runs.
    m_texts.push_back({x, y, text, GetCurrentFont()->m_logFont, GetTextColor(), GetTextAlign()});
  }
  // Keeps the measuring device on the same font, so that GetTextExtent answers for the font in
  // use.
  void OnSelectFont(const CFont& font) override { m_device.SelectObject(const_cast<CFont*>(&font)); }

private:
  struct Text {
    int x, y;
    std::string text;
    LOGFONT font;
    COLORREF colour;
    int align;
  };
  // A 1 x 1 bitmap, just enough to have a device to measure with. These three members are built in
  // this order, each from the one before, so their declarations must not be rearranged.
  wxBitmap m_measure;
  wxMemoryDC m_measureDC;
  mutable CWxDC m_device;
  std::vector<Text> m_texts;
};

namespace {

// Pixels of an image as OpenGL takes them: rows from the bottom.
std::vector<unsigned char> BottomUp(const unsigned char* data, int width, int height, int channels)
{
  const size_t row = size_t(width) * size_t(channels);
  std::vector<unsigned char> out(row * size_t(height));
  // With a height of 3, row 0 goes to row 2 and row 1 stays. Applying it twice restores the input,
  // so ReadBackBuffer uses it for the opposite direction.
  for (int y = 0; y < height; ++y)
    std::copy_n(data + size_t(y) * row, row, out.data() + size_t(height - 1 - y) * row);
  return out;
}

// Draws pixels over the whole viewport, rows from the top, blending by
// their alpha when they have one.
void DrawPixels(const unsigned char* data, int width, int height, bool alpha)
{
  // Saves the enables, blending, viewport and matrix mode that are changed below. The matrices are
  // not attributes, so they are pushed separately.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  // Texturing would also apply to the fragments glDrawPixels makes, so an enabled texture could
  // recolour the image.
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  if (alpha) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Under the projection above this is the lower left corner. The identity matrices matter: a
  // raster position that gets clipped is invalid, and glDrawPixels then draws nothing.
  glRasterPos2i(0, 0);
  // Rows are packed without padding. With the default alignment of 4, a row of 5 RGB pixels would
  // be read as 16 bytes instead of 15. This setting is client state, which glPopAttrib does not
  // restore.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const std::vector<unsigned char> rows = BottomUp(data, width, height, alpha ? 4 : 3);
  glDrawPixels(width, height, alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
}

bool EncodePng(wxImage& image, std::vector<std::uint8_t>& png)
{
  // The handler is registered once, on first need, and wxImage owns it from then on.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
    wxImage::AddHandler(new wxPNGHandler);
  // A report's pictures are runs of a few flat colours, which compress as
  // well unfiltered: the search for each row's best filter is saved.
  constexpr int kPngFilterNone = 0x08; // libpng's PNG_FILTER_NONE
  image.SetOption(wxIMAGE_OPTION_PNG_FILTER, kPngFilterNone);
  wxMemoryOutputStream stream;
  // On failure png keeps its former content.
  if (!image.SaveFile(stream, wxBITMAP_TYPE_PNG))
    return false;
  png.resize(stream.GetSize());
  stream.CopyTo(png.data(), png.size());
  return true;
}

} // namespace

CGraphicWnd::CGraphicWnd()
{
  // There is no canvas yet, so EnsureGLContext would return at once; this only sets up the view's
  // matrices.
  SetWorldWindow(&m_world);
}

CGraphicWnd::~CGraphicWnd()
{
  // The context goes while its canvas still exists, as the base class destroys the child windows
  // later.
  DestroyGLContext();
}

int CGraphicWnd::CreateGraphic(long style, const CRect& rect, const T2DRect* world, wxWindow* parent, int id,
                               bool show)
{
  if (!show)
    Hide(); // created hidden
  const wxSize size(rect.right - rect.left, rect.bottom - rect.top);
  if (!wxWindow::Create(parent, CreationId(id), wxPoint(rect.left, rect.top), size,
                        style | wxFULL_REPAINT_ON_RESIZE))
    return 0;
  SetId(id);
  m_canvas = new wxGLCanvas(this, GraphicWndAttributes(), wxID_ANY, wxPoint(0, 0), size);
  // Stops the background from being erased before each paint, which would flicker under the
  // swapped frames.
  m_canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_canvas->SetCursor(wxCursor(wxCURSOR_ARROW));
  // Set once the canvas exists; until then EnsureGLContext refuses to make a context.
  m_created = true;
  m_canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
    const wxSize client = GetClientSize();
    // The canvas is resized first, so the refresh that ends OnSize repaints it at its new size.
    m_canvas->SetSize(client);
    OnSize(client.x, client.y);
  });
  Bind(wxEVT_CONTEXT_MENU, &CGraphicWnd::OnContextMenu, this);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnEditCopy(); }, ID_EDIT_COPY);
  BindMessage(*this, WM_MAKEGLCURRENT, [this](WPARAM, LPARAM) {
    MakeGLCurrent();
    return LRESULT(1);
  });
  BindMessage(*this, WM_RELEASEGLCONTEXT, [this](WPARAM, LPARAM) {
    ReleaseGLContext();
    return LRESULT(1);
  });
  m_view.SetOpenGL(0, 1);
  if (world)
    m_world = *world;
  // At least 1 x 1, so the viewport is never empty: a rectangle of zero width is recorded as 1.
  m_lastSize = wxSize(std::max(1, rect.right - rect.left), std::max(1, rect.bottom - rect.top));
  m_view.SetViewport(m_lastSize.x, m_lastSize.y);
  SetWorldWindow(&m_world);
  m_data.CreateDefaults();
  return 1;
}

int CGraphicWnd::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
  const CRect rect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  if (!CreateGraphic(style, rect, &m_world, parent, id))
    return 0;
  InitGraphic();
  return 1;
}

// Finds out whether a context can be made current and returns that as 1 or 0. Routing stays off in
// both cases; SetOpenGLRouting turns it on.
int CGraphicWnd::InitGraphic()
{
  EnsureGLContext();
  const bool current = m_context && m_context->MakeCurrent();
  m_view.SetOpenGL(0, current ? 1 : 0);
  SetWorldWindow(&m_world);
  Context::Release();
  return current ? 1 : 0;
}

int CGraphicWnd::GetReportRect(CRect&)
{
  return 0;
}

// This version draws no figures: it sets up the scene from the ambience and ends it. The ambience
// is handed over by address for the callback.
void CGraphicWnd::DrawContent(TDoubleDC* dc)
{
  TAmbient& ambient = m_data.GetAmbient();
  dc->SetShadingMode(ambient.GetShadingMode());
  dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
  dc->SetColor(1, CLR_FOREGROUND);
  dc->EndDraw();
}

int CGraphicWnd::GetContextMenuId()
{
  // OnContextMenu takes 0 as no menu.
  return 0;
}

void* CGraphicWnd::GetReportExtra()
{
  return nullptr;
}

// Null keeps the current rectangle and only applies it again. The result is that of
// ReleaseGLContext: 1 with OpenGL routing, 0 without.
int CGraphicWnd::SetWorldWindow(const T2DRect* world)
{
  if (world)
    m_world = *world;
  MakeGLCurrent();
  ApplyWorld();
  return ReleaseGLContext();
}

void CGraphicWnd::ApplyWorld()
{
  // Works on a copy, so that m_world keeps the rectangle as requested; DrawBitmapCopy needs it in
  // that form.
  T2DRect fitted = m_world;
  m_view.SetWindow(fitted, true);
  m_view.SetWindow(fitted, false);
  m_sceneMin.x = fitted.x1;
  m_sceneMin.y = fitted.y1;
  m_sceneMax.x = fitted.x2;
  m_sceneMax.y = fitted.y2;
  SetupProjection();
}

// Rebuilds the projection from the stored scene box, starting from identity so that nothing
// accumulates. It ends in modelview mode. DrawBitmapCopy calls it to undo its own projection.
void CGraphicWnd::SetupProjection()
{
  m_view.MatrixMode(GL_PROJECTION_MODE);
  m_view.GetCurrentMatrix().SetIdentity();
  m_view.GetCurrentMatrix().Ortho(m_sceneMin.x, m_sceneMax.x, m_sceneMin.y, m_sceneMax.y, m_sceneMin.z,
                                  m_sceneMax.z);
  m_view.MatrixMode(GL_MODELVIEW_MODE);
  m_view.Update();
}

// Makes sure a context exists but leaves none current, so callers must make it current themselves.
// If the second attempt fails too, routing stays off and later drawing goes through the device.
void CGraphicWnd::EnsureGLContext()
{
  if (!m_created)
    return;
  if (!m_context)
    m_context = std::make_unique<Context>(m_canvas);
  if (m_view.IsOpenGL() && !m_context->MakeCurrent()) {
    // A context that no longer takes the window is made again, once.
    m_view.SetOpenGL(0, 0);
    DestroyGLContext();
    m_context = std::make_unique<Context>(m_canvas);
    if (m_context->MakeCurrent())
      m_view.SetOpenGL(1, 1);
  }
  Context::Release();
}

// Does nothing while drawing goes through the device. Work that follows is closed with
// ReleaseGLContext.
void CGraphicWnd::MakeGLCurrent()
{
  if (!m_view.IsOpenGL())
    return;
  EnsureGLContext();
  if (m_context)
    m_context->MakeCurrent();
}

int CGraphicWnd::ReleaseGLContext()
{
  if (!m_view.IsOpenGL())
    return 0;
  Context::Release();
  // Matrix changes made while the context was current can leave the combined matrix out of date,
  // so it is recomputed here.
  if (!m_view.IsCombinedValid())
    m_view.Update();
  return 1;
}

void CGraphicWnd::DestroyGLContext()
{
  Context::Release();
  m_context.reset();
}

void CGraphicWnd::SetOpenGLRouting(bool on)
{
  if (on == IsOpenGLRouting())
    return;
  if (!on) {
    // OpenGL's matrices come back when there is a context to read them from.
    EnsureGLContext();
    const bool current = m_context && m_context->MakeCurrent();
    m_view.SetOpenGL(0, current ? 1 : 0);
    Context::Release();
    return;
  }
  EnsureGLContext();
  // Routing is turned on only when a context really becomes current; otherwise the view goes on
  // using the device. ApplyWorld then sets the window and projection under the new routing.
  if (m_context && m_context->MakeCurrent()) {
    m_view.SetOpenGL(1, 1);
    ApplyWorld();
  }
  ReleaseGLContext();
}

COLORREF CGraphicWnd::BackgroundColour() const
{
  return m_data.GetAmbient().GetBackgroundColor();
}

wxSize CGraphicWnd::GetPixelsPerInch() const
{
  const wxSize ppi = wxScreenDC().GetPPI();
  // Falls back to 96 when the display reports no usable resolution, since picture sizes are
  // divided by these values.
  return wxSize(ppi.x > 0 ? ppi.x : 96, ppi.y > 0 ? ppi.y : 96);
}

// Needs an existing m_context that can be made current, which callers check first. It leaves the
// finished frame in the back buffer, unswapped and with the context current.
void CGraphicWnd::DrawWithOpenGL(CDC& device)
{
  const wxSize size = m_lastSize;
  m_context->m_deferSwap = true;
  m_context->m_swapRequested = false;
  {
    TDoubleDC dc(&device, &m_view, &m_data, m_context.get());
    if (m_painting)
      dc.SetCancelCheck(EscapePoll());
    DrawContent(&dc);
  }
  // The inner block has ended the TDoubleDC, which may have released the context through
  // ReleaseCurrent, so it is made current again for the text.
  m_context->MakeCurrent();
  if (auto* canvas = dynamic_cast<CanvasDC*>(&device); canvas && canvas->HasText()) {
    std::vector<unsigned char> rgba;
    canvas->RenderText(size.x, size.y, rgba);
    // The scene may have left another draw buffer selected. The text must go to the back buffer
    // with the frame, and the former choice is restored afterwards.
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    glDrawBuffer(GL_BACK);
    DrawPixels(rgba.data(), size.x, size.y, true);
    glDrawBuffer(GLenum(buffer));
  }
  glFlush();
  m_context->m_deferSwap = false;
}

bool CGraphicWnd::DrawOnDevice(wxImage& image, int width, int height, bool blackOnWhite, int frame)
{
  if (width <= 0 || height <= 0)
    return false;
  // The device draws with the view state's own matrices.
  const bool routing = IsOpenGLRouting();
  // Switched back on after drawing, so the caller finds the routing as it was.
  if (routing)
    SetOpenGLRouting(false);
  wxBitmap bitmap(width, height, 24);
  {
    wxMemoryDC memory(bitmap);
    const COLORREF background = blackOnWhite ? 0xFFFFFF : BackgroundColour();
    memory.SetBackground(
        wxBrush(wxColour(GetRValue(background), GetGValue(background), GetBValue(background))));
    memory.Clear();
    CWxDC device(memory, this);
    DrawPicture(device, blackOnWhite, frame, width, height);
  }
  if (routing)
    SetOpenGLRouting(true);
  image = bitmap.ConvertToImage();
  return image.IsOk();
}

// Draws on a given device without a context. Black on white changes only the foreground here, for
// the length of the drawing; the caller provides the background. A negative frame adds no
// rectangle.
void CGraphicWnd::DrawPicture(CDC& device, bool blackOnWhite, int frame, int width, int height)
{
  TAmbient& ambient = m_data.GetAmbient();
  const COLORREF foreground = ambient.GetForegroundColor();
  if (blackOnWhite)
    ambient.SetForegroundColor(0);
  {
    TDoubleDC dc(&device, &m_view, &m_data, nullptr);
    if (m_painting)
      dc.SetCancelCheck(EscapePoll());
    DrawContent(&dc);
  }
  if (blackOnWhite)
    ambient.SetForegroundColor(foreground);
  if (frame >= 0) {
    // A frame, or an invisible rectangle that fixes the picture's extent.
    // Frame 2 keeps the pen the drawing left.
    device.SelectStockObject(HOLLOW_BRUSH);
    if (frame < 2)
      device.SelectStockObject(frame ? BLACK_PEN : NULL_PEN);
    device.Rectangle(0, 0, width, height);
  }
}

std::string CGraphicWnd::DrawSvgPicture(int frame)
{
  const int width = m_lastSize.x, height = m_lastSize.y;
  const wxSize ppi = GetPixelsPerInch();
  const bool routing = IsOpenGLRouting();
  if (routing)
    SetOpenGLRouting(false);
  wxClientDC client(this);
  CWxDC measure(client);
  // The physical size is in hundredths of a millimetre, 2540 to the inch: 192 pixels at 96 per
  // inch give 5080, or 50.8 mm. The client device is there for measuring and must outlive the
  // drawing.
  CSvgDC svg(width, height, int(std::lround(width * 2540.0 / std::max(1, ppi.x))),
             int(std::lround(height * 2540.0 / std::max(1, ppi.y))), &measure);
  DrawPicture(svg, true, frame, width, height);
  if (routing)
    SetOpenGLRouting(true);
  return svg.GetSvg();
}

// The context must be current and the frame not yet swapped, as a swap leaves the back buffer
// undefined. An OpenGL error still pending from earlier calls also makes the result false.
bool CGraphicWnd::ReadBackBuffer(wxImage& image)
{
  const wxSize size = m_lastSize;
  std::vector<unsigned char> rgb(size_t(size.x) * size_t(size.y) * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // OpenGL delivers the bottom row first and wxImage wants the top one, so the rows are reversed.
  const std::vector<unsigned char> top = BottomUp(rgb.data(), size.x, size.y, 3);
  image.Create(size.x, size.y, false);
  std::copy(top.begin(), top.end(), image.GetData());
  return glGetError() == GL_NO_ERROR;
}

// Fills the back buffer only; the caller makes the context current beforehand and swaps
// afterwards.
void CGraphicWnd::PutImage(const wxImage& image)
{
  glDrawBuffer(GL_BACK);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawPixels(image.GetData(), image.GetWidth(), image.GetHeight(), false);
  glFlush();
}

void CGraphicWnd::OnPaint()
{
  // Constructed before any return, because a paint handler has to create its paint device even
  // when it draws nothing.
  wxPaintDC paint(m_canvas);
  EnsureGLContext();
  if (!m_context || !m_context->MakeCurrent())
    return;
  // Only what goes to the screen can be cut short; pictures, prints and
  // copies are drawn whole.
  m_painting = true;
  // Clears m_painting on every way out, so that an image drawn later is not given the Escape
  // check.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_painting};
  if (m_view.IsOpenGL()) {
    CanvasDC device(this, m_lastSize.x, m_lastSize.y);
    DrawWithOpenGL(device);
    // The swap DrawWithOpenGL held back, done now that the text is on the frame.
    if (m_context->m_swapRequested)
      m_canvas->SwapBuffers();
  } else {
    // Composed off screen and shown in one copy.
    wxImage image;
    if (DrawOnDevice(image, m_lastSize.x, m_lastSize.y, false, -1)) {
      m_context->MakeCurrent();
      PutImage(image);
      m_canvas->SwapBuffers();
    }
  }
  Context::Release();
}

void CGraphicWnd::OnSize(int cx, int cy)
{
  // A minimised window keeps its former size.
  if (cx > 0)
    m_lastSize.x = cx;
  if (cy > 0)
    m_lastSize.y = cy;
  MakeGLCurrent();
  // The viewport is set before the world window, so the world is applied against the new size.
  m_view.SetViewport(m_lastSize.x, m_lastSize.y);
  SetWorldWindow(&m_world);
  ReleaseGLContext();
  // There is no canvas before CreateGraphic. False skips erasing, as the whole picture is redrawn.
  if (m_canvas)
    m_canvas->Refresh(false);
}

void CGraphicWnd::OnContextMenu(wxContextMenuEvent& event)
{
  const int id = GetContextMenuId();
  if (id == 0 || id == -1)
    return;
  std::unique_ptr<wxMenu> menu = LoadPopupMenu(id);
  if (!menu)
    return;
  wxPoint at = event.GetPosition();
  if (at == wxDefaultPosition) // from the keyboard
    at = ClientToScreen(wxPoint(m_lastSize.x / 2, m_lastSize.y / 2));
  // The request and the menu live only in this method. SendMessage returns after the request is
  // handled, so the raw pointers stay valid for as long as they are used.
  PopupMenuRequest request{menu.get(), at.x, at.y, this};
  SendMessage(AfxGetMainWnd(), UM_POPUPMENU, 0, reinterpret_cast<LPARAM>(&request));
}

void CGraphicWnd::OnEditCopy()
{
  if (m_view.IsOpenGL())
    CopyBitmapToClipboard();
  else
    CopyMetafileToClipboard(1);
}

int CGraphicWnd::CopyMetafileToClipboard(int frame)
{
  wxImage image;
  // If the drawing fails, the clipboard keeps its content.
  if (!DrawOnDevice(image, m_lastSize.x, m_lastSize.y, true, frame))
    return 0;
  // The bitmap, and the same drawing in a scalable form beside it.
  return SetClipboardPicture(wxBitmap(image, 24), DrawSvgPicture(frame)) ? 1 : 0;
}

int CGraphicWnd::CopyBitmapToClipboard()
{
  wxImage image;
  if (!DrawBitmapCopy(image))
    return 0;
  SetClipboardBitmap(wxBitmap(image, 24));
  return 1;
}

bool CGraphicWnd::IsLaidOut() const
{
  // A window just made gets its size on the display when the toolkit next
  // lays out its parent; until then its surface keeps the size it was
  // made with (1 x 1), and what OpenGL draws there is lost.
  Display* display = wxGetX11Display();
  const Window xid = m_canvas ? m_canvas->GetXWindow() : 0;
  if (!display || !xid)
    return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // Compares the size on the display with the size the window believes it has. Any failure to find
  // out counts as not laid out.
  if (!XGetGeometry(display, xid, &root, &x, &y, &width, &height, &border, &depth))
    return false;
  return int(width) == m_lastSize.x && int(height) == m_lastSize.y;
}

bool CGraphicWnd::DrawBitmapCopy(wxImage& image)
{
  // MakeCurrent is tested last, so the context becomes current only when OpenGL will be used. The
  // fallback gives the same black on white through the device.
  if (!m_view.IsOpenGL() || !IsLaidOut() || !m_context || !m_context->MakeCurrent())
    return DrawOnDevice(image, m_lastSize.x, m_lastSize.y, true, -1);
  // The world rectangle exactly as asked for fills the picture.
  m_view.SyncWithGL(0);
  T2DRect world;
  // Puts the corners in ascending order, so a world given backwards does not mirror the picture.
  world.SetNormalized(m_world.x1, m_world.y1, m_world.x2, m_world.y2);
  m_view.MatrixMode(GL_PROJECTION_MODE);
  m_view.GetCurrentMatrix().SetIdentity();
  m_view.GetCurrentMatrix().Ortho(world.x1, world.x2, world.y1, world.y2, m_sceneMin.z, m_sceneMax.z);
  m_view.MatrixMode(GL_MODELVIEW_MODE);
  m_view.Update();
  TAmbient& ambient = m_data.GetAmbient();
  const COLORREF foreground = ambient.GetForegroundColor(), background = ambient.GetBackgroundColor();
  // Black on white for the copy alone; both colours are put back once the pixels have been read.
  ambient.SetForegroundColor(0);
  ambient.SetBackgroundColor(0xFFFFFF);
  CanvasDC device(this, m_lastSize.x, m_lastSize.y);
  DrawWithOpenGL(device);
  m_context->MakeCurrent();
  const bool read = ReadBackBuffer(image);
  ambient.SetForegroundColor(foreground);
  ambient.SetBackgroundColor(background);
  // Returns to the fitted scene box, replacing the projection made for the copy.
  SetupProjection();
  ReleaseGLContext();
  m_canvas->Refresh(false); // the screen gets the window's own picture back
  return read;
}

// Gives the picture in the window's own colours. With OpenGL routing it fails, rather than falling
// back to the device, when the window is not laid out or no context can be made current.
bool CGraphicWnd::RenderImage(wxImage& image)
{
  if (!m_view.IsOpenGL())
    return DrawOnDevice(image, m_lastSize.x, m_lastSize.y, false, -1);
  if (!IsLaidOut() || !m_context || !m_context->MakeCurrent())
    return false;
  CanvasDC device(this, m_lastSize.x, m_lastSize.y);
  DrawWithOpenGL(device);
  m_context->MakeCurrent();
  const bool read = ReadBackBuffer(image);
  ReleaseGLContext();
  return read;
}

bool CGraphicWnd::ReadScreenImage(wxImage& image)
{
  // What the display shows of the canvas, as a screenshot takes it.
  const unsigned long xid = m_canvas ? m_canvas->GetXWindow() : 0;
  // Without a window on the display there is nothing to read.
  if (!xid)
    return false;
  const wxSize size = m_canvas->GetClientSize();
  return Platform::ReadXWindowImage(xid, 0, 0, size.x, size.y, image);
}

int CGraphicWnd::WriteRtfPicture(std::string& rtf, double scale, int frame, CRect rect)
{
  const wxSize saved = m_lastSize;
  const int width = std::max(1, rect.right - rect.left), height = std::max(1, rect.bottom - rect.top);
  // Gives the window the picture's size for the drawing, which also refits the world to it; the
  // last OnSize restores the former size.
  OnSize(width, height);
  const wxSize ppi = GetPixelsPerInch();
  wxImage image;
  // Report pictures are drawn through the device, as the window's copy
  // for a report always was.
  if (DrawOnDevice(image, width, height, false, frame ? 2 : 0)) {
    std::vector<std::uint8_t> png;
    if (EncodePng(image, png))
      AppendRtfPngPicture(rtf, png, width, height, PixelsToHimetric(width, ppi.x),
                          PixelsToHimetric(height, ppi.y), scale);
  }
  OnSize(saved.x, saved.y);
  return 1;
}

int CGraphicWnd::WriteRtfPicture(TRtfManager* rtf, double scale, int frame, CRect rect)
{
  // Tested before the other overload runs, so without a manager the window is not resized for
  // nothing.
  if (!rtf)
    return 0;
  std::string picture;
  WriteRtfPicture(picture, scale, frame, rect);
  rtf->AppendString(picture);
  return 1;
}
