/*
 * Converts picture sizes between pixels, hundredths of a millimetre and twips, and writes a PNG
 * into RTF text as a hexadecimal picture group.
 */
#include "graphics/RtfPicture.h"

#include <cmath>

int PixelsToHimetric(int pixels, int pixelsPerInch)
{
  if (pixelsPerInch <= 0)
    return 0;
  // At 96 pixels per inch, 48 pixels give 1270.
  return static_cast<int>(std::lround(double(pixels) * 2540.0 / pixelsPerInch));
}

int HimetricToTwips(double himetric)
{
  // 1440 twips and 2540 hundredths of a millimetre to the inch.
  return static_cast<int>(std::lround(himetric * 1440.0 / 2540.0));
}

void AppendRtfPngPicture(std::string& rtf, const std::vector<std::uint8_t>& png, int widthPixels,
                         int heightPixels, int himetricWidth, int himetricHeight, double scale)
{
  rtf += "{\\pict\\pngblip";
  rtf += "\\picw" + std::to_string(widthPixels);
  rtf += "\\pich" + std::to_string(heightPixels);
  rtf += "\\picwgoal" + std::to_string(HimetricToTwips(scale * himetricWidth));
  rtf += "\\pichgoal" + std::to_string(HimetricToTwips(scale * himetricHeight));
  rtf += "\r\n";
  static const char digits[] = "0123456789ABCDEF";
  // Two digits a byte plus the closing brace, so the appending below needs no further allocation.
  rtf.reserve(rtf.size() + png.size() * 2 + 1);
  for (std::uint8_t byte : png) {
    rtf += digits[byte >> 4];
    rtf += digits[byte & 0x0F];
  }
  rtf += "}";
}
