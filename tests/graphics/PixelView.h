// A view whose world units are the pixels of its viewport, y up, as the
// drawing tests and benchmarks set it up; or a world window of the given
// size stretched over the viewport.
#pragma once

#include "graphics/ViewState.h"

inline void SetWorldView(TViewState& view, int width, int height, double worldWidth, double worldHeight)
{
  view.SetViewport(width, height);
  T2DRect window(0, 0, worldWidth, worldHeight);
  view.SetWindow(window, false);
  view.MatrixMode(GL_PROJECTION_MODE);
  view.GetCurrentMatrix().SetIdentity();
  view.GetCurrentMatrix().Ortho(0, worldWidth, 0, worldHeight, -1, 1);
  view.MatrixMode(GL_MODELVIEW_MODE);
  view.GetCurrentMatrix().SetIdentity();
}

inline void SetPixelView(TViewState& view, int width, int height)
{
  SetWorldView(view, width, height, width, height);
}
