// Straus7 beam cross-section files (*.bxs): a general section meshed into
// plates, read without the vendor library into a general region.
#pragma once

#include "foundation/Polygon.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TGenRegion;

// The region the file's plates cover, in the display length unit, or null
// when the file cannot be read or holds no valid section (no message).
// With keepOrientation the region is turned to the principal-axis angle the
// file stores; without it the contours are built unturned.
std::unique_ptr<TGenRegion> ReadBxsSectionFile(const std::string& path, int keepOrientation);
// The same from the file's bytes.
std::unique_ptr<TGenRegion> ReadBxsSectionData(const std::uint8_t* data, std::size_t size,
                                               int keepOrientation);

// Whether contours can make a region: 0 they can, 1 there is none, 2 a
// contour crosses itself or another.
int CheckSectionContours(const TPolygonArray& contours);
// Marks each contour an outline (counterclockwise) or, inside an odd
// number of others, a hole (clockwise), turning it as needed, outlines
// first. 0 when there is no outline.
int OrientSectionContours(TPolygonArray& contours);
// The general region of the contours; unless keepOrientation it is built
// without turning it onto its principal axes.
std::unique_ptr<TGenRegion> MakeSectionRegion(const TPolygonArray& contours, int keepOrientation);
