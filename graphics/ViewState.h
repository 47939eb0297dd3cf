// The matrix state of one view: a software copy of OpenGL's viewport,
// modelview and projection matrices with their stacks, the world-to-window
// matrix derived from them, a work-plane matrix and a plain 2-D window
// mapping. While routing is on, matrix operations go to the current OpenGL
// context and the copy is read back when a projection is asked for.
#pragma once

#include "foundation/GeometryTypes.h"
#include "foundation/ViewMapping.h"
#include "graphics/MatrixStack.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/DrawDevice.h"

class CArchive;

class TViewState : public IViewMapping {
public:
  TViewState();
  ~TViewState() override;
  TViewState(const TViewState&) = delete;
  TViewState& operator=(const TViewState&) = delete;

  // Makes this (new) view a pixel overlay over another: the other's
  // viewport and modelview, an orthographic pixel projection.
  void ConstructPixelView(const TViewState& other);

  void MatrixMode(int mode);
  int GetMatrixMode() const { return m_matrixMode; }
  TTrfMatrix& GetCurrentMatrix() { return *m_current; }
  void PushMatrix();
  // An unpaired pop on an empty stack changes nothing.
  void PopMatrix();

  // Answers 1 when the routing changed.
  int SetOpenGL(int flag, int sync);
  int IsOpenGL() const { return m_openGL; }
  void SyncWithGL(int flag);
  void Update();
  bool IsCombinedValid() const { return m_combinedValid != 0; }

  void SetViewport(int width, int height);
  int GetViewportWidth() const { return m_width; }
  int GetViewportHeight() const { return m_height; }
  // The rectangle is written back widened to what is shown when centring.
  void SetWindow(T2DRect& rect, bool centre);
  // Answers the scroll position of the new view inside the window rectangle.
  CPoint SetVisibleRect(const T2DRect& rect);
  void SetKeepAspect(int keep) { m_keepAspect = keep; }

  void SetModelMatrix(const TTrfMatrix& matrix) { m_model.Assign(matrix); }
  void GetModelMatrix(TTrfMatrix& out) const { out.CopyFrom(m_model); }
  T3DPoint TransformPoint(const T2DPoint& p) const;

  CPoint WorldToWindow(const T3DPoint& p);
  CPoint WorldToWindowXYZ(double x, double y, double z) { return WorldToWindow(T3DPoint(x, y, z)); }
  // The same pixel as WorldToWindow, kept in doubles so that points far
  // beyond the integer range can still be clipped.
  void WorldToWindowD(const T3DPoint& p, double& px, double& py);
  CPoint WorldToWindow2D(const T2DPoint& p) const;
  T2DPoint WindowToWorld2D(const CPoint& pixel) const;
  // A plane point through the pixel grid of the 2-D window mapping and back:
  // what the entity snap test measures with.
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return WindowToWorld2D(WorldToWindow2D(T2DPoint(p.x, p.y))); }
  T2DPoint ProjectToPlane(const T3DPoint& p);
  // Work-plane coordinates of a pixel; (0, 0) when the plane is seen edge-on.
  T2DPoint WindowToWorld(const CPoint& pixel);
  int CanUnproject();
  T2DRect WindowRectToWorld(const CRect& rect);

  // Refuses (CArchiveException, bad data) a stored state that cannot be
  // used, and then leaves this one as it was.
  void Serialize(CArchive& ar);

  const TTrfMatrix& GetModelview() const { return m_modelview; }
  const TTrfMatrix& GetProjection() const { return m_projection; }
  const TTrfMatrix& GetCombined() const { return m_combined; }
  const TTrfMatrix& GetWindowMapping() const { return m_windowMapping; }
  const T2DRect& GetVisibleRect() const { return m_visible; }
  const T2DRect& GetWindowRect() const { return m_windowRect; }
  T2DPoint GetOrigin() const { return {m_originX, m_originY}; }
  double GetScaleX() const { return m_scaleX; }
  double GetScaleY() const { return m_scaleY; }
  int GetStackDepth() const { return m_currentStack->GetCount(); }

private:
  void SetMatrixMode(int mode);
  // Scales and origin that show the rectangle (ordered, and answered).
  T2DRect MapRect(const T2DRect& rect);
  void UpdateVisibleRect();
  void ProjectD(const T3DPoint& p, double& x, double& y);

  double m_originX = 0.0;
  double m_originY = 0.0;
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  int m_width = 1;
  int m_height = 1;
  T2DRect m_visible;
  T2DRect m_windowRect;
  int m_keepAspect = 1;
  int m_matrixMode = GL_MODELVIEW_MODE;
  int m_openGL = 0;
  int m_combinedValid = 0;
  TTrfMatrix m_windowMapping;
  TTrfMatrix m_modelview;
  TTrfMatrix m_projection;
  TTrfMatrix m_combined;
  TTrfMatrix m_model;
  TTrfMatrix* m_current;
  CStack<TTrfMatrix> m_modelviewStack;
  CStack<TTrfMatrix> m_projectionStack;
  CStack<TTrfMatrix>* m_currentStack;
};
