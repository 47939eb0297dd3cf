// Pages drawn into a PDF file on a Cairo surface through wxGCDC: GTK's own
// print operation hangs without a real display, so printing to PDF takes
// this way.
#pragma once

#include <functional>
#include <string>

class wxDC;

// A file of pages of the size in points: `prepare` sets the context up and
// answers the page count, `draw` draws one page (from 1). The pages are
// drawn in memory and written as Platform::WriteWholeFile writes, so that a
// file that cannot be written whole leaves the one there as it was. False
// when the file cannot be written; *error (when asked) then holds the
// system's error number, 0 when the drawing itself failed.
bool DrawPdfPages(const std::string& path, double widthPoints, double heightPoints,
                  const std::function<int(wxDC&)>& prepare, const std::function<void(wxDC&, int)>& draw,
                  int* error = nullptr);
