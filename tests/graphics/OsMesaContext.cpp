#include "OsMesaContext.h"

#include <GL/osmesa.h>

OsMesaContext::OsMesaContext(int width, int height, int depthBits)
    : m_width(width), m_height(height), m_buffer(size_t(width) * size_t(height) * 4)
{
  m_context = OSMesaCreateContextExt(OSMESA_RGBA, depthBits, depthBits ? 8 : 0, 0, nullptr);
}

OsMesaContext::~OsMesaContext()
{
  if (m_context)
    OSMesaDestroyContext(m_context);
}

bool OsMesaContext::MakeCurrent()
{
  ++makeCurrentCalls;
  return m_context && OSMesaMakeCurrent(m_context, m_buffer.data(), GL_UNSIGNED_BYTE, m_width, m_height);
}

void OsMesaContext::ReleaseCurrent(CDC&)
{
  ++releaseCalls;
  OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
}

COLORREF OsMesaContext::Pixel(int x, int y) const
{
  // OSMesa keeps row 0 at the bottom.
  const std::uint8_t* p = &m_buffer[(size_t(m_height - 1 - y) * size_t(m_width) + size_t(x)) * 4];
  return RGB(p[0], p[1], p[2]);
}

std::vector<std::uint8_t> OsMesaContext::Rgb() const
{
  std::vector<std::uint8_t> rgb(size_t(m_width) * size_t(m_height) * 3);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      const std::uint8_t* p = &m_buffer[(size_t(m_height - 1 - y) * size_t(m_width) + size_t(x)) * 4];
      std::uint8_t* q = &rgb[(size_t(y) * size_t(m_width) + size_t(x)) * 3];
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
    }
  return rgb;
}

// OSMesa keeps the framebuffers it makes for each colour buffer until the
// process ends, and fontconfig its configuration; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libOSMesa.so\nleak:libfontconfig.so\n";
}
