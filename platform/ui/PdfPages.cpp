/*
 * Draws pages into a PDF held in memory and writes the file only after the drawing has succeeded.
 * Cairo passes its output to Collect, which appends it to a byte vector, while the callbacks draw
 * through a wxGCDC on the same Cairo context.
 */
#include "platform/ui/PdfPages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/dc.h>
#include <wx/graphics.h>
// After the graphics context's header.
#include <wx/dcgraph.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/core/Files.h"

namespace {

// Cairo's writer: the bytes go to memory, and a lack of it is an error of
// the stream.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length)
{
  // Cairo is C code, so no exception may pass through it.
  try {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

} // namespace

bool DrawPdfPages(const std::string& path, double widthPoints, double heightPoints,
                  const std::function<int(wxDC&)>& prepare, const std::function<void(wxDC&, int)>& draw,
                  int* error)
{
  int ignored = 0;
  int& failure = error != nullptr ? *error : ignored;
  failure = 0;
  std::vector<std::uint8_t> bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Collect, &bytes, widthPoints, heightPoints);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    failure = ENOMEM;
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  {
    wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
    // The wxGCDC owns gc and frees it at the end of this block, while cr still exists.
    wxGCDC dc(gc);
    const int pages = prepare(dc);
    for (int page = 1; page <= pages; ++page) {
      draw(dc, page);
      cairo_show_page(cr);
    }
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the PDF through Collect, so the bytes are complete and the
  // status is final only after it.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    // Collect reports a lack of memory as a write error, so both codes become ENOMEM.
    failure = status == CAIRO_STATUS_NO_MEMORY || status == CAIRO_STATUS_WRITE_ERROR ? ENOMEM : 0;
    return false;
  }
  std::string message;
  return Platform::WriteWholeFile(path, bytes, message, &failure);
}
