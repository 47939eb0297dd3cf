// The double-precision drawing context through which every picture is drawn
// in world coordinates. While its view state routes to OpenGL, primitives
// become glBegin/glVertex/glEnd and colours glColor; otherwise points are
// projected to pixels by the view state's matrices and drawn on the device
// context, clipped to the coordinate range that devices accept. Subclasses
// measure, record or export a drawing by overriding the operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DoubleDCInterface.h"
#include "foundation/GeometryTypes.h"
#include "platform/core/DrawDevice.h"
#include "platform/core/RuntimeClass.h"

class TViewState;
class TDrawData;
class TTextFont;
class TBlock;
class TMTextParser;
class TLinearQuote;
class TQuoteStyle;
class THatchLines;
class TWEdgeSolid;
class TBSplineHelper;
class TColorScale;

// Private messages to the window of a device: make its OpenGL context
// current, release it.
enum : unsigned { WM_MAKEGLCURRENT = 0x601, WM_RELEASEGLCONTEXT = 0x602 };

struct T4DPoint {
  double x = 0, y = 0, z = 0, w = 1;
};

// A pen description: line type, width in pixels and colour.
struct TPenStyle {
  CPen pen;
  int lineType = 0;
  int width = 0;
  COLORREF colour = 0;
};

// The eleven stock pen styles (red, green, blue solid and dotted, ...).
void CreateStockPens();
void FreeStockPens();
TPenStyle* GetStockPenStyle(int index);

// The 256 indexed colours of the DXF palette, index 7 as black.
COLORREF GetIndexedColor(int index);

// Text of GDI fonts in an OpenGL frame waits in the program-wide placement
// array until the frame is shown. Codes: 0x80000000 text (or, with a font
// copy, a font selection), 0x40000000 | colour a text colour, anything
// smaller an alignment.
struct TTextPlace {
  TTextPlace();
  ~TTextPlace();
  std::string text;
  int x = 0;
  int y = 0;
  std::uint32_t code = 0;
  std::unique_ptr<TTextFont> font;
};
using TArrayTextPlace = std::vector<std::unique_ptr<TTextPlace>>;
TArrayTextPlace& GetTextPlaceArray();
void ClearTextPlaceArray();

class TDoubleDC : public CObject, public IDoubleDC {
  DECLARE_DYNAMIC(TDoubleDC)
public:
  using SceneCallback = int (*)(void*);

  // None of the four is owned; data and rc may be null.
  TDoubleDC(CDC* dc, TViewState* view, TDrawData* data, CRenderingContext* rc);
  ~TDoubleDC() override;
  TDoubleDC(const TDoubleDC&) = delete;
  TDoubleDC& operator=(const TDoubleDC&) = delete;

  // 0 here; 2 recorder, 3 bounding volume, 4 DXF writer.
  virtual int GetKind() const { return 0; }
  virtual int BeginDraw(SceneCallback callback = nullptr, void* data = nullptr);
  virtual int EndDraw();

  // Primitives; 6.105's operations in world coordinates.
  virtual void BeginPrimitive(int mode, double x, double y, double z);
  virtual void BeginPrimitiveAt(int mode, const T3DPoint& p);
  virtual void EndPrimitive();
  virtual void Vertex(double x, double y, double z);
  virtual void VertexAt(const T3DPoint& p);
  virtual void DrawPoint(double x, double y, double z, int option);
  virtual void DrawPointAt(const T3DPoint& p, int option);
  virtual void LineTo(double x, double y, double z);
  virtual void LineToPoint(const T3DPoint& p);
  virtual void DrawLine(const T3DPoint& p1, const T3DPoint& p2);
  virtual void DrawPatternLine(const T3DPoint& p1, const T3DPoint& p2);
  // extra: 0 open, 1 closed; side: 0 centred, 1 left edge, 2 right edge.
  virtual void DrawWidePolyline(const T2DPoint* points, int count, double width, int extra, int side);
  virtual void DrawRect(const T2DPoint& c1, const T2DPoint& c2);
  virtual void DrawRectRecord(const T2DRect& r);
  virtual void FillRectRecord(const T2DRect& r);
  virtual void FillRect(const T2DPoint& c1, const T2DPoint& c2);
  virtual void FillPolygonArray2D(const std::vector<T2DPoint>& points);
  void FillPolygon4D(const double* points, int count, int homogeneous) override;
  void FillPolygon3D(const T3DPoint* points, int count) override;
  virtual void FillPolygon2D(const T2DPoint* points, int count);
  // extra: vertices drawn beyond count, from the start again (1 closes).
  virtual void DrawPolylineArray4D(const std::vector<T4DPoint>& points, int extra, int homogeneous);
  virtual void DrawPolylineArray3D(const std::vector<T3DPoint>& points, int extra);
  virtual void DrawPolylineArray2D(const std::vector<T2DPoint>& points, int extra);
  virtual void DrawPolyline4D(const T4DPoint* points, int count, int extra, int homogeneous);
  virtual void DrawPolyline3D(const T3DPoint* points, int count, int extra);
  virtual void DrawPolyline2D(const T2DPoint* points, int count, int extra);
  virtual void DrawCircle(const T3DPoint& centre, double radius, int filled);
  virtual void DrawCircle2D(const T2DPoint& centre, double radius);
  // The radius is the centre-start distance; counterclockwise from start
  // to end when the direction is set, else from end to start.
  void DrawArcCentreStartEnd(const T2DPoint& centre, const T2DPoint& start, const T2DPoint& end,
                             bool direction) override;
  // unit 1: radians, otherwise degrees.
  virtual void DrawArc(const T2DPoint& centre, double radius, double start, double end, int unit);
  virtual void DrawArc3D(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& p3);
  virtual void DrawConstructionLine(const T3DPoint& p1, const T3DPoint& p2, int ray);
  virtual void FillTriangleArray(const T3DPoint* points);
  virtual void FillTriangle(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& p3);
  virtual void FillQuadArray(const T3DPoint* points);
  virtual void FillQuad(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& p3, const T3DPoint& p4);

  virtual void DrawTextXYZ(double x, double y, double z, const std::string& text);
  void DrawText(const T3DPoint& at, const std::string& text) override;
  virtual void GetTextExtent(T2DPoint& out, const std::string& text);
  // Answers 0 for null, else the font's kind.
  virtual int SelectFont(TTextFont* font);
  virtual void SelectPen(TPenStyle* style);
  virtual void SetStyle(std::uint32_t colour, int lineType, int width);
  // angle in radians; the transform is T(at) S R(angle) T(-base point).
  virtual void DrawBlock(TBlock* block, const T3DPoint& at, double angle, const T3DPoint& scale);
  virtual void DrawBlockByName(const std::string& name, const T3DPoint& at, double angle,
                               const T3DPoint& scale);
  int SetTextAlign(int align) override;
  int SetLineType(int lineType) override;
  virtual int SetLineWidth(int width);
  virtual double SetLineTypeScale(double scale);
  virtual void SetColorRGBA(int kind, float r, float g, float b, float a);
  virtual void SetColorRGB(int kind, int r, int g, int b);
  // kind 1 lines, 2 fills, 3 text; 0xFF000004 changes nothing.
  void SetColor(int kind, std::uint32_t colour) override;
  virtual void SetColorIndex(int kind, int index);
  virtual void SetCurrentLayerByName(const std::string& name, std::uint32_t colour, int lineType);

  // What the framework's geometry draws with.
  void SelectStockObject(int object) override;
  void DrawLine(const T2DPoint& p1, const T2DPoint& p2) override;
  void DrawCircle(const T2DPoint& centre, double radius, bool filled) override;
  void DrawPolylineArray2D(const std::vector<T2DPoint>& points, bool closed) override;
  void DrawScreenAligned(const T2DPoint& p1, const T2DPoint& p2, bool ray) override;
  void FillPolyPolygon(const std::vector<T2DPoint>& points) override;
  void FillPolyPolygons(const std::vector<T2DPoint>& points, const std::vector<int>& counts) override;

  // Records of contexts that write exchange files (the DXF writer); 0
  // here, and the callers draw plain geometry instead. Inside a block
  // definition callers draw plain geometry too, so that blocks never nest.
  virtual int IsWritingBlock() const { return 0; }
  virtual int WriteMText(TMTextParser*) { return 0; }
  // Measured points, dimension-line ends, angle in radians.
  virtual int WriteDimension(const T2DPoint&, const T2DPoint&, const T2DPoint&, const T2DPoint&, double,
                             const std::string&)
  {
    return 0;
  }
  virtual int WriteDimensionEntity(TLinearQuote*, TQuoteStyle*) { return 0; }
  virtual int WriteInsert(const THatchLines*, const T2DRect*) { return 0; }
  virtual int WriteSolid(const TWEdgeSolid*, int) { return 0; }
  // The curve as a SPLINE record of a DXF writer; 0 elsewhere (callers
  // draw its samples instead).
  virtual int DrawSpline(const TBSplineHelper&) { return 0; }
  // Vertices with the bulge of the arc to the next one (tan of a quarter
  // of its signed sweep).
  virtual int WritePolycurve(const std::vector<T3DPoint>&, const std::vector<double>&, int) { return 0; }

  // OpenGL state, as operations so that recording contexts see them; they
  // change nothing on a context that does not render through OpenGL.
  // faces: 1 front, 2 back, 3 both.
  enum TGlState : int {
    kGlLighting = 1,
    kGlLight0,
    kGlLight1,
    kGlPolygonOffsetFill,
    kGlColorMaterial,
    kGlTexture1D,
  };
  virtual void EnableGlState(int state, int on);
  virtual void SetPolygonOffset(double factor, double units);
  // The current colour becomes the ambient and diffuse material of faces.
  virtual void SetColorMaterial(int faces);
  // Ambient and diffuse material of faces in an RGB colour.
  virtual void SetMaterialColor(int faces, std::uint32_t colour);
  // Normal of the vertices that follow.
  virtual void SetNormal(const T3DPoint& normal);
  // A vertex inside a primitive, with the texture coordinate of value when
  // the scale has a value range.
  virtual void EmitVertex(const T3DPoint& p, double value, const TColorScale* scale);
  // Long drawings ask between edges whether to stop; the program's views
  // install the Escape key's state. Without a check nothing stops.
  void SetCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }
  virtual bool IsCancelled() const { return m_cancelCheck && m_cancelCheck(); }

  // Result fills of a frame drawn in order wait, with their edges, for a
  // shared draw (see ElementFill.h); whatever else this context draws
  // through OpenGL draws them first, so that the order stays, and so must
  // drawing code that calls OpenGL itself.
  void DrawWaiting()
  {
    if (m_waiting)
      DrawWaitingNow();
  }
  void SetWaiting(bool waiting) { m_waiting = waiting; }

  int SetKeepBuffers(int keep);
  void SetLineWidthWorld(double width);

  CDC* GetDC() const { return m_dc; }
  TViewState* GetViewState() const { return m_view; }
  TDrawData* GetDrawData() const { return m_data; }
  TTextFont* GetSelectedFont() const { return m_font; }
  TPenStyle* GetSelectedPen() const { return m_penStyle; }
  std::uint32_t GetLineColor() const { return m_lineColour; }
  std::uint32_t GetFillColor() const { return m_fillColour; }
  int GetLineType() const { return m_lineType; }
  int GetLineWidth() const { return m_lineWidth; }
  double GetLineTypeScale() const { return m_lineTypeScale; }
  int GetTextAlign() const { return m_textAlign; }
  const T2DRect& GetClipRect() const { return m_clipRect; }
  int IsDirectGDI() const { return m_directGDI; }
  int GetShadingMode() const { return m_shadingMode; }
  void SetShadingMode(int mode) { m_shadingMode = mode; }
  bool IsOpenGL() const;

  // What the entity drawing set-up reads and changes: the device's raster
  // operation and the drawing data's layer and selection appearance.
  int GetRop2() const override;
  int SetRop2(int rop) override;
  int GetLayerColor(std::uint32_t& colour) const override;
  bool UsesProgramColors() const override;
  SSelectionStyle GetSelectionStyle() const override;
  // The layer becomes current with the colour; a layer the drawing already
  // has keeps its line type, a new one is continuous.
  void SelectDrawingLayer(const std::string& name, std::uint32_t colour) override;
  // A device font of the face, height in model units, owned by the context
  // while it lives; a face the fonts refuse leaves the current font.
  void SelectTextFont(const std::string& face, double height) override;
  // What reinforcement drawings (cut sections) draw through on this
  // context: installed, not owned, by whoever builds the context; it must
  // outlive its use here. Null (the default) offers none.
  void SetReinforcementContext(IHangerDrawContext* context) { m_reinforcement = context; }
  IHangerDrawContext* GetReinforcementContext() override { return m_reinforcement; }

protected:
  COLORREF Resolve(std::uint32_t colour) const;

private:
  void ReplaceBrush(COLORREF colour);
  void RebuildPen();
  void DrawDeferredText();
  void DrawWaitingNow();
  // Device side of the primitives.
  void DeviceSegment(double ax, double ay, double bx, double by);
  void DevicePolyline(const double* xy, int count);
  void DevicePolygon(const double* xy, int count);
  // Contours of points `stride` doubles apart, filled by the odd or the
  // non-zero winding rule.
  void Tessellate(const double* points, int stride, const int* counts, int contours, int vertexKind,
                  bool nonZero);

  int m_shadingMode = 0;
  CDC* m_dc;
  TViewState* m_view;
  TDrawData* m_data;
  CRenderingContext* m_rc;
  TTextFont* m_font = nullptr;
  // Every font made here lives as long as the context: a caller may still
  // hold one it found selected.
  std::vector<std::unique_ptr<TTextFont>> m_ownFonts;
  IHangerDrawContext* m_reinforcement = nullptr;
  TPenStyle* m_penStyle;
  T2DRect m_clipRect;
  std::uint32_t m_lineColour = 0;
  std::uint32_t m_fillColour = 0;
  int m_lineType = 0;
  int m_lineWidth = 0;
  double m_lineTypeScale = 1.0;
  std::unique_ptr<CPen> m_createdPen;
  CPen* m_replacedPen = nullptr;
  std::unique_ptr<CBrush> m_createdBrush;
  CBrush* m_replacedBrush = nullptr;
  std::unique_ptr<CFont> m_createdFont;
  CFont* m_replacedFont = nullptr;
  CBrush m_hollowBrush{BS_NULL, 0};
  double m_pixelX = 0.0;
  double m_pixelY = 0.0;
  int m_savedRouting;
  int m_textAlign = 0;
  int m_directGDI = 0;
  int m_keepBuffers = 0;
  bool m_waiting = false;
  std::function<bool()> m_cancelCheck;
};
