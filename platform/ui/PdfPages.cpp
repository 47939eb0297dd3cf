#include "platform/ui/PdfPages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/dc.h>
#include <wx/graphics.h>
// After the graphics context's header.
#include <wx/dcgraph.h>

bool DrawPdfPages(const std::string& path, double widthPoints, double heightPoints,
                  const std::function<int(wxDC&)>& prepare, const std::function<void(wxDC&, int)>& draw)
{
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), widthPoints, heightPoints);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  {
    wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
    wxGCDC dc(gc);
    const int pages = prepare(dc);
    for (int page = 1; page <= pages; ++page) {
      draw(dc, page);
      cairo_show_page(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}
