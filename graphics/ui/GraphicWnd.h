// The child window that pictures are drawn on. It owns what one picture
// needs: a view state mapping world coordinates to pixels, a drawing
// database with its scene ambience, an OpenGL rendering context and the
// world rectangle that must stay visible. The OpenGL surface is a canvas
// that fills the window; the window's context menu, commands and messages
// are the window's own. It never draws primitives
// itself: every paint, copy and report picture builds one drawing context
// over the right device and calls DrawContent, which derived windows
// override. With the view state's routing on the picture is drawn by
// OpenGL; with it off it is drawn through the device into a bitmap, which
// reaches the window in one copy.
#pragma once

#include <memory>
#include <string>

#include <wx/window.h>

#include "foundation/GeometryTypes.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/DrawDevice.h"

class wxGLAttributes;
class wxGLCanvas;
class wxImage;
class wxContextMenuEvent;
class TDoubleDC;
class TRtfManager;

// The menu request that the window sends to the main window: the same
// record as the platform's popup-menu request.
namespace Platform {
struct PopupMenuRequest;
}
using TContextMenuRequest = Platform::PopupMenuRequest;

// Command id of the copy command.
enum : int { ID_EDIT_COPY = 0xE122 };

class CGraphicWnd : public wxWindow {
public:
  CGraphicWnd();
  ~CGraphicWnd() override;

  // Creates the window as a child of `parent` and lays out the view for
  // `world`; 0 when the window cannot be created. `style` is a wx window
  // style; hidden windows (report pictures) are created without wxSHOW.
  virtual int CreateGraphic(long style, const CRect& rect, const T2DRect* world, wxWindow* parent, int id,
                            bool show = true);
  // Creates the window and initialises its view (1), or answers 0.
  int Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style = 0);
  // Re-applies the stored world rectangle with a rendering context.
  virtual int InitGraphic();
  // The rectangle the window takes in a report; 0: no report size.
  virtual int GetReportRect(CRect& out);
  // Draws the picture; the base draws the empty scene.
  virtual void DrawContent(TDoubleDC* dc);
  // Menu template of the context menu; 0 and -1 both mean none.
  virtual int GetContextMenuId();
  // What the report code hands to its report control around a copy.
  virtual void* GetReportExtra();

  // Stores the world rectangle as given and shows it fitted to the window.
  int SetWorldWindow(const T2DRect* world);
  void SetupProjection();

  void EnsureGLContext();
  void MakeGLCurrent();
  int ReleaseGLContext();
  void DestroyGLContext();
  // Switches the view state's routing to OpenGL (on) or to the device.
  void SetOpenGLRouting(bool on);
  bool IsOpenGLRouting() const { return m_view.IsOpenGL() != 0; }

  void OnEditCopy();
  // The picture with a black foreground, framed when asked, as a bitmap on
  // the clipboard (1); 0 when it could not be drawn.
  int CopyMetafileToClipboard(int frame);
  // The OpenGL picture, black on white, fitted to exactly the world
  // rectangle, as a bitmap on the clipboard (1).
  int CopyBitmapToClipboard();
  // Appends the picture, drawn at the size of `rect`, to the RTF text as
  // a PNG picture; its shown size is `scale` times its size in 0.01 mm as
  // twips. Always 1.
  int WriteRtfPicture(std::string& rtf, double scale, int frame, CRect rect);
  // The same picture appended to the document's body; 0 without a document.
  int WriteRtfPicture(TRtfManager* rtf, double scale, int frame, CRect rect);

  // Draws the picture at the window's size into an image, as the window
  // shows it (false when it cannot be drawn, as through OpenGL before the
  // window is laid out).
  bool RenderImage(wxImage& image);
  // Whether the window's OpenGL surface has the window's size on the
  // display (not yet, for a moment, when the window is new or resized).
  bool IsLaidOut() const;
  // Reads back what the window shows on the screen.
  bool ReadScreenImage(wxImage& image);

  TDrawData& GetDrawData() { return m_data; }
  TViewState& GetViewState() { return m_view; }
  const T2DRect& GetWorldRect() const { return m_world; }
  const T3DPoint& GetSceneMin() const { return m_sceneMin; }
  const T3DPoint& GetSceneMax() const { return m_sceneMax; }
  // The OpenGL surface (null before creation).
  wxGLCanvas* GetCanvas() const { return m_canvas; }
  // Pixels per inch of the window's screen, for sizes in 0.01 mm.
  wxSize GetPixelsPerInch() const;

protected:
  void OnPaint();
  // Keeps the viewport and world window with the client size.
  virtual void OnSize(int cx, int cy);
  void OnContextMenu(wxContextMenuEvent& event);

private:
  class Context;
  class CanvasDC;

  // Draws the picture into the current back buffer at the viewport's size.
  void DrawWithOpenGL(CDC& device);
  // Draws the picture through the device into an image.
  bool DrawOnDevice(wxImage& image, int width, int height, bool blackOnWhite, int frame);
  // The picture on any device: black on white when asked, then the frame.
  void DrawPicture(CDC& device, bool blackOnWhite, int frame, int width, int height);
  // The copy's scalable form: the drawing as SVG, sized in 0.01 mm.
  std::string DrawSvgPicture(int frame);
  // Puts an image into the back buffer, filling the viewport.
  void PutImage(const wxImage& image);
  bool ReadBackBuffer(wxImage& image);
  // The OpenGL picture of the bitmap copy: black on white, fitted to
  // exactly the world rectangle.
  bool DrawBitmapCopy(wxImage& image);
  void ApplyWorld();
  COLORREF BackgroundColour() const;

  TDrawData m_data;
  TViewState m_view;
  T2DRect m_world{-10, -10, 10, 10};
  T3DPoint m_sceneMin{-1, -1, -1};
  T3DPoint m_sceneMax{1, 1, 1};
  wxGLCanvas* m_canvas = nullptr;
  std::unique_ptr<Context> m_context;
  wxSize m_lastSize{1, 1};
  bool m_painting = false;
  bool m_created = false;
};

// The attributes of the windows' OpenGL surfaces: RGBA, double-buffered,
// 24 colour bits and a depth buffer.
const wxGLAttributes& GraphicWndAttributes();
