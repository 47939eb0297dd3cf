// Pictures in RTF text: a PNG image as "{\pict\pngblip ...}" with its bytes
// in hexadecimal, the way reports embed the pictures of graphic windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels to hundredths of a millimetre at the given resolution, rounded.
int PixelsToHimetric(int pixels, int pixelsPerInch);

// Hundredths of a millimetre to twips, rounded.
int HimetricToTwips(double himetric);

// Appends "{\pict\pngblip\picwW\pichH\picwgoalGW\pichgoalGH" with the size
// in pixels and the shown size (scale x the size in 0.01 mm, in twips), a
// line break, the PNG's bytes as upper-case hexadecimal
// digits without separators, and "}".
void AppendRtfPngPicture(std::string& rtf, const std::vector<std::uint8_t>& png, int widthPixels,
                         int heightPixels, int himetricWidth, int himetricHeight, double scale);
