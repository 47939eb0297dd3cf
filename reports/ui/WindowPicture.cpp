/*
 * Has a painter draw a window's client area off screen and hands the bitmap to the clipboard.
 */
#include "reports/ui/WindowPicture.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include "platform/ui/Clipboard.h"
#include "platform/ui/WxDC.h"

int CopyWindowMetafileToClipboard(wxWindow& window, CPaintIntoContext& painter)
{
  const wxSize size = window.GetClientSize();
  if (size.x <= 0 || size.y <= 0)
    return 0;
  wxBitmap bitmap(size.x, size.y, 24);
  {
    // The bitmap is selected into this dc; the block ends that before the clipboard takes it.
    wxMemoryDC memory(bitmap);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    CWxDC device(memory, &window);
    painter.PaintInto(device, {0, 0, size.x, size.y});
  }
  return Platform::SetClipboardBitmap(bitmap) ? 1 : 0;
}
