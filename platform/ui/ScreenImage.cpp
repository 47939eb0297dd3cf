/*
 * Copies an area of an X window into a wxImage pixel by pixel, over the display connection that wx
 * already holds.
 */
#include "platform/ui/ScreenImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wx/image.h>
#include <wx/utils.h>

namespace Platform {

bool ReadXWindowImage(unsigned long xid, int x, int y, int width, int height, wxImage& image)
{
  auto* display = static_cast<Display*>(wxGetX11Display());
  if (!display || width <= 0 || height <= 0)
    return false;
  const Window window = xid ? Window(xid) : DefaultRootWindow(display);
  XImage* shot = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!shot)
    return false;
  // The new image is not cleared, since the loops write every pixel.
  image.Create(width, height, false);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(shot, column, row);
      // Red is taken from bits 16 to 23, green from 8 to 15, blue from 0 to 7: 0xFF8040 gives 255,
      // 128, 64.
      image.SetRGB(column, row, static_cast<unsigned char>((pixel & shot->red_mask) >> 16),
                   static_cast<unsigned char>((pixel & shot->green_mask) >> 8),
                   static_cast<unsigned char>(pixel & shot->blue_mask));
    }
  XDestroyImage(shot);
  return true;
}

} // namespace Platform
