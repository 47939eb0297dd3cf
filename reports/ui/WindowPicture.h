// Pictures of windows for reports: the window paints itself into a bitmap
// of its client size, which goes to the clipboard (reports paste it).
#pragma once

#include "platform/core/DrawDevice.h"

class wxWindow;

// A window that can paint itself into any drawing device.
class CPaintIntoContext {
public:
  virtual ~CPaintIntoContext() = default;
  virtual void PaintInto(CDC& dc, const CRect& client) = 0;
};

// Paints the window's client area through `painter` on white and puts the
// picture on the clipboard as a bitmap. 0 when the window has no area or
// the clipboard cannot take the picture.
int CopyWindowMetafileToClipboard(wxWindow& window, CPaintIntoContext& painter);
