// A view whose world units are the pixels of its viewport, y up, as the
// drawing tests and benchmarks set it up.
#pragma once

#include "graphics/ViewState.h"

inline void SetPixelView(TViewState& view, int width, int height)
{
  view.SetViewport(width, height);
  T2DRect window(0, 0, width, height);
  view.SetWindow(window, false);
  view.MatrixMode(GL_PROJECTION_MODE);
  view.GetCurrentMatrix().SetIdentity();
  view.GetCurrentMatrix().Ortho(0, width, 0, height, -1, 1);
  view.MatrixMode(GL_MODELVIEW_MODE);
  view.GetCurrentMatrix().SetIdentity();
}
