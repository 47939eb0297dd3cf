// An off-screen OpenGL rendering context (OSMesa) for tests and benchmarks:
// drawing contexts make it current like a window's context, and the
// pixels are read back afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/DrawDevice.h"

struct osmesa_context;

class OsMesaContext : public CRenderingContext {
public:
  // depthBits 0: no depth (nor stencil) buffer.
  OsMesaContext(int width, int height, int depthBits = 24);
  ~OsMesaContext() override;
  OsMesaContext(const OsMesaContext&) = delete;
  OsMesaContext& operator=(const OsMesaContext&) = delete;

  bool IsValid() const { return m_context != nullptr; }
  bool MakeCurrent();
  bool MakeCurrent(CDC&) override { return MakeCurrent(); }
  void ReleaseCurrent(CDC&) override;
  void SwapBuffers(CDC&) override { ++swaps; }

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Colour of a pixel, row 0 at the top as on a device.
  COLORREF Pixel(int x, int y) const;
  // Red, green, blue bytes, rows from the top.
  std::vector<std::uint8_t> Rgb() const;

  int makeCurrentCalls = 0;
  int releaseCalls = 0;
  int swaps = 0;

private:
  osmesa_context* m_context = nullptr;
  int m_width;
  int m_height;
  std::vector<std::uint8_t> m_buffer;
};
